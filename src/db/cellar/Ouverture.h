#pragma once
// Opening a data file, creating a new one, and the default data of a new file.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <vector>

#include "base/FichiersProgramme.h"

// The owner caption of the windows; empty with no owner.
extern QString gTitreCli;
struct Rec_Client;
// That caption for an owner: "Owner: name first-name address".
QString TitreProprietaire(const Rec_Client& c);

// Opens gFicPath as the current database, or the sample file of the program
// folder when no file is named. A named file that cannot be used (missing, not
// a file, not a cellar) is reported and gFicPath emptied; a read-only cellar is
// opened with a word that changes cannot be saved; its administrator is told
// when other users could have replaced its files. On any failure nothing stays
// open. It reports its failures itself and never raises.
void Ouvrir_Base();
// Opens every family of the table set on the open cellar, upgrading what
// older files lack, and reads the owner and his currency.
void Ouvrir_Tables();
// Closes the database, also when its closing fails: nothing stays open.
void FermeBaseSansErreur();
// The file holds the core tables of a cellar (owners, countries, wines, stock
// lines); read without changing it. Raises when it cannot be read at all.
bool EstUneCave(const QString& chemin);
// What the check of a cellar found before its tables are read.
struct ControleCave {
    // Etrangere: views of another program; Regles: rules, keys or indexes of
    // another program; Inachevee: stopped before its end (more work than a
    // sound file of its size takes, or the end of the program).
    enum class Verdict { Saine, Endommagee, Etrangere, Regles, Inachevee } verdict = Verdict::Saine;
    // The program's sentence of what makes it damaged; the foreign views' names;
    // the foreign rule.
    QString detail;
    // Stopped because the program ends: nothing to tell.
    bool arretDemande = false;
    // Triggers stored in the file: the program makes none.
    QStringList declencheurs;
    // Indexes of the program that the file lacks.
    struct Index {
        QString table, nom;
        QStringList colonnes;
        bool unique = true;
        bool primaire = false;
    };
    std::vector<Index> indexManquants;
    // A table or column that the opening adds is missing.
    bool incomplet = false;
    // The version of its design (db::kVersionDesign's numbering; 0: made before
    // versions were kept). What a later step mends is not counted damage.
    int version = 0;
    // The number columns of each table, as the file names them.
    struct Nombres {
        QString table;
        QStringList colonnes;
    };
    std::vector<Nombres> nombres;
    // Tables whose next row would take an id past the largest the program
    // gives (adodb::kLargestId), as another program left their numbering: the
    // table as the file names it, the number its numbering reached, and the
    // one it may go on from instead (the largest id of its rows or named by
    // another table's; kLargestId or more: none).
    struct Numerotation {
        QString table;
        qint64 atteint = 0;
        qint64 reprise = 0;
    };
    std::vector<Numerotation> numerotations;
};
// What tells a file unchanged since it was read whole: its place, size and
// time, and the change counters the engine keeps in its header ("" when it
// cannot be read).
QString EmpreinteCave(const QString& chemin);

// Reads the schema of a cellar without changing it and without running
// anything stored in it, in bounded time and memory: each table of the
// program it holds is a table with its columns and types, made as the
// program makes it, or as an older design made it that an upgrade step
// mends (no rule, key, collation or index of another program),
// the file passes the engine's check of its pages, numbers hold numbers, and
// no view is there. Raises when the file cannot be read at all. Without
// `complet`, the reading of every page is left out: for a file unchanged
// since it passed. progression is told the share of the work done and stops
// it by answering false.
ControleCave ControleLaCave(const QString& chemin, bool complet = true,
                            const std::function<bool(double)>& progression = {});
// What the reading of every page found, without a text of the language file
// (made on another thread too); TexteConstat gives its sentence.
struct ConstatPages {
    ControleCave::Verdict verdict = ControleCave::Verdict::Saine;
    const char* cle = nullptr;  // the key of the sentence in section MVadu1
    QString un, deux;
    bool arretDemande = false;
};
QString TexteConstat(const ConstatPages& c);

// A cellar found unchanged since it was read whole opens at once; the
// reading of its pages runs meanwhile on a connection of its own, and the
// writes to it wait for that reading's end. Found damaged then, it stays open
// to be read only and the user is told. Started by Ouvrir_Base.
void LanceControleDiffere(const QString& chemin, const std::vector<ControleCave::Nombres>& nombres);
// Waits for that reading and tells its outcome (the tests; its outcome is
// told by the event loop otherwise).
void AttendControleDiffere();
// The cellar closes: the reading stops, its outcome dropped.
void ArreteControleDiffere();
// Changes to the file cannot be saved: it is write-protected, or it or its
// folder is not writable by this user.
bool EnLectureSeule(const QString& chemin);
// A new data file at gFicPath with every table, key and the default data,
// left open. The reference currency is asked first; closing that window
// cancels. A failure is reported; a cancel or a failure leaves no file behind,
// the former cellar open and gFicPath, gFicOuvert naming it; false then.
bool CreeBase();
// A new data file at gFicPath copied from the language's template, its links
// set; the table set is left for the caller to open. A failure is reported,
// the former cellar kept as CreeBase does, and false returned.
bool CreeBaseModele();
// The default rows of a new file (the reference currency asked for first);
// false, with nothing added, when the currency window was closed.
bool InitDonneesBase();
// The same rows with the reference currency given ("EUR" or "USD").
void AjouteDonneesParDefaut();

// The country of the language's own, in a new cellar (none for a language without one).
void AjoutePaysDeLaLangue();

// The template data file of a language (its default rows in the euro), as
// the new-file command copies it.
void CreeModeleLangue(const QString& fichierLangue, const QString& cible);
