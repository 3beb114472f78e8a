#pragma once
// The import of wines and stock from a delimited text file: the pairing of the
// file's columns with the seventeen import fields, the assignment of a line's
// fields to the working records and the storing of a line.
#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "import/PageDeCode.h"

class QSaveFile;

// Help page of the import windows (the file commands' page, which tells of the import).
inline constexpr int kAideImport = 1002;

// The import fields 01 to 17.
inline constexpr int kNbChampsImport = 17;
// Label keys of the import fields, index 1 to 17.
extern const char* const kLibellesImport[kNbChampsImport + 1];

// Run state, shared with the correction window.
extern QString gLigneImport;
extern bool gLigneRejetee;
extern int32_t gNbRejets;
extern int32_t gTFoIdImport;
extern QString gValeurCorrigee;

// Column of each import field (index 1 to 17), -1 when unpaired.
struct Appariement {
    int colonne[kNbChampsImport + 1];
    Appariement() { std::fill(std::begin(colonne), std::end(colonne), -1); }
};

// The volume in litres that a container's name states ("750ml", "1,5 L",
// "Magnum 150cl"); 0 when it states none, or two.
double VolumeDuNom(const QString& nom);

// Words of more than three characters capitalised, shorter ones in lower case.
QString U_Lcase(const QString& texte);

// The answer to a missing value of the line in hand.
struct ReponseImport {
    enum Genre { Valeur, Abandon, Arret };
    Genre genre = Abandon;  // a value given, the line abandoned, or the import stopped here
    QString valeur;
    bool pourTout = false;  // the same answer for every later line with this field empty
};

// What the run asks of the user; by default the program's own windows.
struct DialoguesImport {
    // A value for an empty mandatory field (its label); false when abandoned.
    std::function<bool(const QString& libelle, QString& valeur)> demande;
    // The same, with the answers that can serve every line; used when set.
    std::function<ReponseImport(const QString& libelle)> question;
    // Lines read so far and lines handed to storing.
    std::function<void(int lus, int traites)> progression;
    // True once the user stopped the run: it ends before the next line, as a
    // refused line's Cancel ends it.
    std::function<bool()> arret;
};

// A line of a list known by the values it holds, whatever its place.
using CleLigne = QByteArray;
using ClesComptees = QHash<CleLigne, int>;

struct ParametresImport {
    QString fichier;
    bool titres = true;  // the first line names the columns and is not imported
    int nbColonnes = 0;
    Appariement appariement;
    int32_t cliId = 0;  // owner receiving the lines
    int32_t devId = 0;  // currency the file's prices are written in
    int reprise = 0;    // the first line imported, after a stopped run; 0: from the start
    char separateur = 0;  // the file's separator; 0: the one its first records show
    // The code page its lines that are not UTF-8 are read in, as the window
    // showed them; none: the one they show beyond doubt. Where several pages
    // read them, nothing is stored until one is given; where none does, they
    // are read in Windows-1252 and told before anything is stored.
    std::optional<PageDeCode> page;
    // Lines stored by earlier runs, by key (CleLigne) and how many: the
    // first lines from `reprise` on that hold them are skipped, each once;
    // then, the same way, those found in the stock as a release that kept no
    // key stored them (their keys written with the run's first commit), and
    // the lines correcting stored ones, left as stored.
    ClesComptees passer, anciennes, corrigees;
    // The list the lines are stored as (EtatListe::liste); none: a new one.
    std::optional<qint64> liste;
    bool nouvellesSeules = false;  // the user chose to store the new lines only
    // The lines of the list stored into the cellar as the user was told of
    // them before the run, each key of the list with its count
    // (EtatListe::clesStockees): a commit that finds more of its lines stored,
    // another run stored them meanwhile. None: as the first commit of each
    // line finds them.
    std::optional<ClesComptees> connues;
};

struct ResultatImport {
    bool lance = false;  // false: nothing was read (file unreadable, run abandoned)
    QString erreur;      // the message telling why, when not started; empty when the user cancelled
    bool fermer = false;  // the import window closes (the supplier type of imports cannot be made)
    int lignes = 0;      // physical lines read
    int traites = 0;     // lines handed to storing
    int stockees = 0;    // lines stored (by the runs since the first, when resumed)
    int fusionnees = 0;  // of this run's, lines whose bottles went to a stock line already there
    int passees = 0;     // lines skipped, stored by earlier runs (ParametresImport::passer)
    int gardees = 0;     // corrected lines skipped, the stock keeping the lines they correct
    int32_t rejets = 0;
    // A run stopped (by the user, or by a full disk, then `disquePlein` tells
    // the engine's words) before this line: every line before it is stored or
    // in the reject log, none after it. 0 when the run went to the end.
    int reprise = 0;
    QString disquePlein;
    int converties = 0;    // lines stored whose price was converted from another currency of the cellar
    int autreCodage = 0;   // lines read in the other encoding than the file's (a pasted line)
    int vides = 0;         // rows of empty fields, skipped as blank lines
    int jointes = 0;       // lines of the file a quoted field joined to the line above it
    int coupes = 0;        // names of the lines stored cut to their column's width (each once)
    QString occupee;        // stopped: another program took the cellar, or another user's save won a race
    bool autresUtilisateurs = false;  // stopped: on a server, other users' saves kept winning races
    // Stopped: lines of the run's next commit that another run stored
    // meanwhile (ParametresImport::connues), each stored line counted once.
    int ailleurs = 0;
    int courses = 0;  // races lost to other users' saves on a server, their lines stored again
    QString interruption;   // stopped: the connection to the server went, in the program's words
    QString journal;        // the log of refused lines and notes; empty when it holds nothing
    QString erreurJournal;  // or when it could not be written, and then why
};

// The sample of a file: the fields of its first record, trimmed; the titles
// line when titres is set. An error text when unreadable. The separator given
// in `separateur` (0: the one the file's first records show), and the one used.
// `apercu`, when asked: the code page given in it, or, none given, the one
// guessed for a list that is not all UTF-8 (none for one that is, or when
// several pages read it: then its candidates and the lines they read apart);
// its first lines as they read in it (those beyond ASCII first). A list no
// page offered reads as a language writes is an error, told in words.
inline constexpr int kLignesApercu = 8;
// Several pages read the list plausibly: none is taken (`page` stays empty),
// `candidats` holds them, best first, and `differences` the lines whose
// readings differ, each as it reads in every candidate.
struct Apercu {
    std::optional<PageDeCode> page;
    QStringList lignes;
    bool utf16 = false;  // the list is in UTF-16 (with its mark, when no page)
    std::vector<PageDeCode> candidats;
    QList<QStringList> differences;
    bool aChoisir() const { return !page && candidats.size() > 1; }
};
bool LireEchantillon(const QString& fichier, QStringList& champs, QString& erreur, char* separateur = nullptr,
                     Apercu* apercu = nullptr);

// The whole run. The current owner, its currency and the owner-bound families
// are as before when it returns.
ResultatImport ImporterFichier(const ParametresImport& p, const DialoguesImport& d = {});

// Where the last stopped run on this file into the open cellar stopped, and
// the lines it stored; 0 when there is none to resume.
int RepriseImport(const QString& fichier, int* stockees = nullptr);
// A list against the lines the runs stored into the open cellar, before
// anything is stored (the lines' keys do not depend on the pairing of p,
// the wines they name do).
struct EtatListe {
    // A stopped run on this file: the line it resumes at, the lines it stored,
    // whether the list's lines before it are no longer those it handled, and
    // whether it stored the new lines only.
    int reprise = 0;
    int stockees = 0;
    bool modifiee = false;
    bool nouvellesSeules = false;
    // A run of a list whose lines hold the values the run p reads from the
    // file (whatever its line ends, encoding, separator, quotes, or the way a
    // spreadsheet that saved it again writes its numbers) went to its end into
    // the open cellar: when, and the lines it stored (with the runs it resumed).
    bool faite = false;
    QDateTime quand;
    int stockeesFaite = 0;
    // The list's lines (titles aside) in order: their line, their keys, and
    // whether the cellar holds it (each stored line meets one line): stored
    // by an earlier run, or holding the same values as a line stored from
    // the list it corrects, or found in the stock as a release that kept no
    // key of its lines stored it (`ancienne`: when those found are most of
    // the list's first lines, as that release's stopped and finished runs
    // left them); else whether it corrects a line stored from this same
    // list: naming its wine, container and vintage with other values.
    // A list is this one when it holds at least as many of its lines as
    // written as it would correct.
    struct Ligne {
        int ligne = 0;
        CleLigne cle;
        bool connue = false;
        CleLigne vin;
        bool corrigee = false;
        CleLigne valeurs;
        bool ancienne = false;
    };
    std::vector<Ligne> lignes;
    // Each key of the list's lines and how many times the cellar holds it
    // (0: none), as read (ParametresImport::connues).
    ClesComptees clesStockees;
    // The list whose lines this one holds the most of, when they are half of
    // its lines or more: its lines are stored as that list's (none: as a new
    // list's).
    std::optional<qint64> liste;
    // From line `depuis` on: the lines, those an earlier run stored, those
    // found in the stock as a release before stored them, those corrected,
    // the new ones; and the keys of each kind skipped when only the new ones
    // are stored (ParametresImport::passer, anciennes, corrigees).
    int nombre(int depuis) const;
    int connues(int depuis) const;
    int anciennes(int depuis) const;
    int corrigees(int depuis) const;
    int nouvelles(int depuis) const;
    ClesComptees aPasser(int depuis) const;
    ClesComptees anciennesAPasser(int depuis) const;
    ClesComptees corrigeesAPasser(int depuis) const;
};
EtatListe EtatDeLaListe(const ParametresImport& p);
// Tests: the lines and lists the runs stored into the open cellar forgotten, as for a new cellar.
void OublieLignesStockees();

// Tests: called before the lines waiting are written together, told the first
// of them; may end the connection there.
extern void (*gAvantBlocImport)(int premiereLigne);

// For the tests: the assignment and storing of one line in the run's state.
void AffecterChamp(const QString& texte, int colonne);
void AffecteValeur(int champ, QString valeur);
