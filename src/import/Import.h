#pragma once
// The import of wines and stock from a delimited text file: the pairing of the
// file's columns with the seventeen import fields, the assignment of a line's
// fields to the working records and the storing of a line.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <functional>
#include <optional>

#include "import/PageDeCode.h"

class QDateTime;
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
    // showed them; none: Windows-1252, a guess, whose lines that read as no
    // language writes are refused.
    std::optional<PageDeCode> page;
};

struct ResultatImport {
    bool lance = false;  // false: nothing was read (file unreadable, run abandoned)
    QString erreur;      // the message telling why, when not started; empty when the user cancelled
    bool fermer = false;  // the import window closes (the supplier type of imports cannot be made)
    int lignes = 0;      // physical lines read
    int traites = 0;     // lines handed to storing
    int stockees = 0;    // lines stored (by the runs since the first, when resumed)
    int fusionnees = 0;  // of this run's, lines whose bottles went to a stock line already there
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
    int courses = 0;  // races lost to other users' saves on a server, their lines stored again
    QString interruption;   // stopped: the connection to the server went, in the program's words
    QString journal;        // the log of refused lines and notes; empty when it holds nothing
    QString erreurJournal;  // or when it could not be written, and then why
};

// The sample of a file: the fields of its first record, trimmed; the titles
// line when titres is set. An error text when unreadable. The separator given
// in `separateur` (0: the one the file's first records show), and the one used.
// `page`, when asked: the code page given in it, or, none given, the one
// guessed for a list that is not all UTF-8 (none for one that is); `apercu`
// then its first lines as they read in it (those beyond ASCII first).
inline constexpr int kLignesApercu = 8;
struct Apercu {
    std::optional<PageDeCode> page;
    QStringList lignes;
    bool utf16 = false;  // the list is in UTF-16 (with its mark, when no page)
};
bool LireEchantillon(const QString& fichier, QStringList& champs, QString& erreur, char* separateur = nullptr,
                     Apercu* apercu = nullptr);

// The whole run. The current owner, its currency and the owner-bound families
// are as before when it returns.
ResultatImport ImporterFichier(const ParametresImport& p, const DialoguesImport& d = {});

// Where the last stopped run on this file into the open cellar stopped, and
// the lines it stored; 0 when there is none to resume.
int RepriseImport(const QString& fichier, int* stockees = nullptr);
// A run of a list whose lines hold the values the run p reads from the file
// (whatever its line ends, encoding, separator, quotes, or the way a
// spreadsheet that saved it again writes its numbers) went to its end into
// the open cellar: when, and the lines it stored (with the runs it resumed).
bool ImportFait(const ParametresImport& p, QDateTime& quand, int& stockees);

// Tests: called before the lines waiting are written together, told the first
// of them; may end the connection there.
extern void (*gAvantBlocImport)(int premiereLigne);

// For the tests: the assignment and storing of one line in the run's state.
void AffecterChamp(const QString& texte, int colonne);
void AffecteValeur(int champ, QString valeur);
