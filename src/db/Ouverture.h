#pragma once
// Opening a data file, creating a new one, and the default data of a new file.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <vector>

// The owner caption of the windows; empty with no owner.
extern QString gTitreCli;

// Opens gFicPath as the current database, or the sample file of the program
// folder when no file is named. A named file that cannot be used (missing, not
// a file, not a cellar) is reported and gFicPath emptied; a read-only cellar is
// opened with a word that changes cannot be saved. On any failure nothing stays
// open. It reports its failures itself and never raises.
void Ouvrir_Base();
// Closes the database, also when its closing fails: nothing stays open.
void FermeBaseSansErreur();
// The file holds the core tables of a cellar (owners, countries, wines, stock
// lines); read without changing it. Raises when it cannot be read at all.
bool EstUneCave(const QString& chemin);
// What the check of a cellar found before its tables are read.
struct ControleCave {
    enum class Verdict { Saine, Endommagee, Etrangere } verdict = Verdict::Saine;
    // The program's sentence of what makes it damaged; the foreign views' names.
    QString detail;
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
};
// Reads the schema of a cellar without changing it and without running
// anything stored in it, in bounded time and memory: each table of the
// program it holds is a table with its columns and types, the file passes
// quick_check, numbers hold numbers, and no view is there. Raises when the
// file cannot be read at all. Without `complet`, the reading of every page
// (quick_check, numbers) is left out: for a file unchanged since it passed.
ControleCave ControleLaCave(const QString& chemin, bool complet = true);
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

// The template data file of a language (its default rows in the euro), as
// the new-file command copies it.
void CreeModeleLangue(const QString& fichierLangue, const QString& cible);

// Name of the sample data file of the program folder.
inline const QString kBaseExemple = QStringLiteral("vadutest.mdb");
