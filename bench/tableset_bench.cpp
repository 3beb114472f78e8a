// Times the opening of the whole table set (Ouvrir_Tables, through the front
// database) on a large cellar, beside raw SQLite reading the row ids of the
// same tables in the order of their recordsets, in the same run.
//
//   tableset_bench FILE     (FILE made by gen_cellar)
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <sqlite3.h>

#include "Mesure.h"
#include "Programme.h"
#include "base/MVadu1.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/cellar/Ouverture.h"
#include "db/access/Setting.h"
#include "db/TableSet.h"
#include "db/access/Entree.h"
#include "platform/vb/Error.h"

namespace {

// Fractional milliseconds from t0 to the moment of the call. The steady clock never goes
// backwards, so a change of the system time cannot distort a measurement.
double ms(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // An empty path ends the run with status 2, before anything is prepared; status 1 is kept for
    // a vb::Error caught below.
    const QString fichier = mesure::Cave(argc, argv, "tableset_bench FILE", false);
    if (fichier.isEmpty())
        return 2;
    // Declared outside the try block, so the folder still exists while a handler runs and is
    // removed when main returns.
    QTemporaryDir dossier;
    try {
        mesure::PrepareProgramme(dossier.path());
        gFicPath = gFicOuvert = fichier;
        // The owner with the most movements.
        sqlite3* db = nullptr;
        // This read-only handle is separate from the program's own connection and stays open until
        // the raw reading at the end.
        sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT Cli_Id FROM Entree GROUP BY Cli_Id ORDER BY count(*) DESC LIMIT 1", -1,
                           &st, nullptr);
        // With 500 entries for owner 3 and 200 for owner 1, the query gives 3. An empty Entree
        // yields no row, and owner 1 is used.
        const int owner = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : 1;
        sqlite3_finalize(st);
        // The same number is bound to the raw queries later, so the setting must be saved before
        // the first opening for both sides to concern one owner.
        Setting_Save(gSetting, QStringLiteral("Owner"), QString::number(owner));
        DB_Close();

        const long avant = mesure::memoireKb("VmRSS:");
        // The huge starting value guarantees that the first measurement replaces it in std::min.
        double ouverture = 1e300;
        double connexion = 1e300;
        double premiere = 0;  // a file made before the movements' key indexes gets them then
        // The fastest of three rounds is kept, to leave out delays from the rest of the machine:
        // 42, 35 and 37 ms give 35.
        for (int i = 0; i < 3; ++i) {
            // Closing comes before the clock starts, so each round opens from a closed state
            // without being charged for it. The last round stays open for the memory reading and
            // the entry count below.
            DB_Close();
            const auto t0 = std::chrono::steady_clock::now();
            zzInitvadu();  // the connection, with the workgroup's password check
            connexion = std::min(connexion, ms(t0));
            const auto t1 = std::chrono::steady_clock::now();
            Ouvrir_Tables();
            ouverture = std::min(ouverture, ms(t1));
            // Counted from t0, not t1, so it covers the connection as well as the tables.
            if (i == 0)
                premiere = ms(t0);
        }
        const long apres = mesure::memoireKb("VmRSS:");
        // The check of the file that comes before its tables are read.
        double controle = 1e300;
        for (int i = 0; i < 3; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            const ControleCave c = ControleLaCave(fichier);
            controle = std::min(controle, ms(t0));
            // A refusal is reported but does not stop the benchmark, and the message is formatted
            // after the time has been taken.
            if (c.verdict != ControleCave::Verdict::Saine)
                std::fprintf(stderr, "the check refuses the file: %s\n", qUtf8Printable(c.detail));
        }
        // The same file unchanged since: its schema only.
        double schema = 1e300;
        for (int i = 0; i < 3; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            ControleLaCave(fichier, false);
            schema = std::min(schema, ms(t0));
        }

        // Raw: the row ids of every table in the order of its recordset.
        const char* requetes[] = {
            "SELECT rowid FROM TypFou",
            "SELECT rowid FROM Fournisseur ORDER BY FouNom",
            "SELECT rowid FROM TypMet",
            "SELECT rowid FROM Pays ORDER BY PayLib",
            "SELECT rowid FROM Terroir ORDER BY TerLib",
            "SELECT rowid FROM App ORDER BY AppLib",
            "SELECT rowid FROM Cru ORDER BY CruLib",
            "SELECT rowid FROM Classement ORDER BY ClaLib",
            "SELECT rowid FROM ClaVin",
            "SELECT rowid FROM Art ORDER BY ArtLib",
            "SELECT rowid FROM Categ ORDER BY CatLib",
            "SELECT rowid FROM Client ORDER BY Nom, Prénom",
            "SELECT rowid FROM Cmnt",
            "SELECT rowid FROM Cond",
            "SELECT rowid FROM Cont ORDER BY CntLib",
            "SELECT rowid FROM Deg",
            "SELECT rowid FROM Devise",
            "SELECT rowid FROM Entree WHERE Cli_Id = ?",
            "SELECT rowid FROM Etiquet",
            "SELECT rowid FROM Mill ORDER BY MilLib",
            "SELECT rowid FROM Solde WHERE Cli_Id = ?",
            "SELECT rowid FROM Sortie WHERE Cli_Id = ?",
            "SELECT rowid FROM Titre ORDER BY TitLib",
            "SELECT rowid FROM Rng",
            "SELECT rowid FROM RDt",
            "SELECT rowid FROM Met",
            "SELECT rowid FROM CruMet",
        };
        double brut = 1e300;
        long long lignes = 0;
        for (int i = 0; i < 3; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            // Reset in each round, so the printed total is that of one pass and not of three.
            lignes = 0;
            for (const char* sql : requetes) {
                sqlite3_stmt* s = nullptr;
                // A query that cannot be prepared, for instance because its table is absent, is
                // skipped and adds nothing to the row total.
                if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
                    continue;
                // Only the Entree, Solde and Sortie queries have a parameter; SQLite numbers
                // parameters from 1.
                if (sqlite3_bind_parameter_count(s) > 0)
                    sqlite3_bind_int(s, 1, owner);
                // The ids are stored rather than just stepped over, so the raw time includes
                // building a list for each table.
                std::vector<sqlite3_int64> ids;
                while (sqlite3_step(s) == SQLITE_ROW)
                    ids.push_back(sqlite3_column_int64(s, 0));
                lignes += static_cast<long long>(ids.size());
                // Each statement must be finalized before the handle is closed, since
                // sqlite3_close refuses while one remains.
                sqlite3_finalize(s);
            }
            brut = std::min(brut, ms(t0));
        }
        sqlite3_close(db);
        std::printf("first opening (connection and table set)              %8.2f ms\n", premiere);
        std::printf("connection (front database, links, password check)   %8.2f ms\n", connexion);
        std::printf("check of the file before its tables (ControleLaCave)  %8.2f ms, unchanged since %8.2f ms\n",
                    controle, schema);
        // The ratio compares the best rounds and leaves out the connection: 30 ms against 12 ms
        // prints 2.50. A raw time of zero prints 0.00 instead of dividing.
        std::printf(
            "Ouvrir_Tables (owner %d, %d entries)   ours %8.2f ms   raw row ids %8.2f ms (%lld rows)   "
            "ratio %5.2f\n",
            owner, gEtatEntree.Nb, ouverture, brut, lignes, brut > 0 ? ouverture / brut : 0.0);
        // The peak is for the whole process, so it also counts the file checks and the raw
        // reading.
        std::printf("resident memory: %ld kB before, %ld kB with the table set open, peak %ld kB\n", avant,
                    apres, mesure::memoireKb("VmHWM:"));
        DB_Close();
    } catch (const vb::Error& e) {
        std::fprintf(stderr, "tableset_bench: %s\n", qPrintable(e.description));
        return 1;
    }
    return 0;
}
