// Times the stock display of the stock sheet over 1,000 stock lines, and the
// history fill of the wine with most movements (every vintage), beside raw
// SQLite reading the same rows with prepared statements in the same run.
//
//   consult_bench FILE     (FILE made by gen_cellar)
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QListWidget>
#include <chrono>
#include <cstdio>
#include <sqlite3.h>

#include "Mesure.h"
#include "Programme.h"
#include "base/MVadu1.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/access/Setting.h"
#include "db/TableSet.h"
#include "db/access/Client.h"
#include "db/access/Devise.h"
#include "platform/adodb/Connection.h"
#include "ui/consult/Fvadu4.h"
#include "ui/consult/Fvadu40.h"
#include "ui/consult/FvaduM.h"
#include "db/access/Entree.h"
#include "db/access/ListesMvt.h"
#include "db/access/Solde.h"
#include "platform/print/RecordingPrinter.h"

namespace {
// The ids of one stock line, in the column order of the SELECT in main: Sol_Id at 0, then country,
// region, category, App_Id, Cru_Id, vintage and container at 1 to 7. The timed loops index by
// these positions, so the query and the uses change together.
struct Ligne {
    int ids[8];
};

// Runs one statement with bound ints, counting the rows.
long long Lignes(sqlite3_stmt* st, std::initializer_list<long long> valeurs)
{
    // Reset comes before the binds because SQLite refuses to bind a statement that has been
    // stepped and not reset. Parameters left from the previous call are overwritten below, so
    // valeurs must hold a value for each placeholder.
    sqlite3_reset(st);
    int i = 1;
    for (long long v : valeurs)
        sqlite3_bind_int64(st, i++, v);
    long long n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        // The result is more than a row count: it adds the length in bytes of the first column,
        // read as text. Two rows whose first columns are 15 and 2041 give 2 + 4 + 2 = 8. The
        // callers only hand the sum to the sink.
        n += sqlite3_column_bytes(st, 0);
        ++n;
    }
    return n;
}
}  // namespace

// Times three windows in turn (stock sheet, history, cellar book), the program's routine first and
// then raw statements on the same connection. Returns 2 without a usable FILE, 1 when the chosen
// stock line cannot be loaded or an exception arrives, else 0.
int main(int argc, char** argv)
{
    // Set before QApplication is built, since Qt picks its platform plugin in that constructor.
    // The windows then need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString fichier = mesure::Cave(argc, argv, "consult_bench FILE", false);
    if (fichier.isEmpty())
        return 2;
    QTemporaryDir dossier;
    try {
        const int proprietaire = mesure::ProprietairePrincipal(fichier);
        mesure::OuvreProgramme(dossier.path(), fichier, proprietaire);
        gPlan = true;

        std::vector<Ligne> lignes;
        for (const QVariantList& r : gCnx->Query(
                 QStringLiteral("SELECT Sol_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, Cnt_Id FROM "
                                "Solde WHERE Cli_Id = ? ORDER BY Sol_Id LIMIT 1000"),
                 {proprietaire})) {
            // Fewer than 1,000 stock lines simply give a shorter list; the count printed after the
            // timing tells how many were shown.
            Ligne l;
            for (int i = 0; i < 8; ++i)
                l.ids[i] = r[i].toInt();
            lignes.push_back(l);
        }
        Fvadu4 f;
        f.Load();
        const double ours = mesure::bestMs(3, [&] {
            for (const Ligne& l : lignes) {
                // Aff_Stock takes no argument, so the key of the line is put in these globals
                // before the call. ids[0], the Sol_Id, is used by the raw side alone, to look up
                // the racks.
                gPayId = l.ids[1];
                gTerId = l.ids[2];
                gCatId = l.ids[3];
                gAppId = l.ids[4];
                gCruId = l.ids[5];
                gMilId = l.ids[6];
                gCntId = l.ids[7];
                f.Aff_Stock();
            }
        });
        sqlite3* db = gCnx->Handle();
        // Statements are prepared once, outside the timed code, so the raw times hold only binding
        // and stepping. An SQL error is printed and gives a null statement.
        auto prepare = [db](const char* sql) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
                std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
            return st;
        };
        sqlite3_stmt* sol =
            prepare("SELECT * FROM Solde WHERE Cli_Id = ? AND Pay_Id = ? AND Ter_Id = ? AND Cat_Id = ? "
                    "AND App_Id = ? AND Cru_Id = ? AND Mil_Id = ? AND Cnt_Id = ?");
        sqlite3_stmt* rng =
            prepare("SELECT DISTINCT Rng.Nom FROM RDt JOIN Rng ON Rng.Rng_Id = RDt.Rng_Id WHERE "
                    "RDt.Sol_Id = ? ORDER BY Rng.Nom");
        sqlite3_stmt* fou =
            prepare("SELECT DISTINCT f.FouNom, f.FouCPo, f.FouVil FROM Entree e JOIN Fournisseur f ON "
                    "f.Fou_Id = e.Fou_Id WHERE e.Cru_Id = ? AND e.Mil_Id = ? AND e.Cnt_Id = ?");
        const double raw = mesure::bestMs(3, [&] {
            long long n = 0;
            for (const Ligne& l : lignes) {
                // The order of the values follows the placeholders: the owner first, then ids[1]
                // to ids[7]. The two reads after it find the racks by Sol_Id and the suppliers by
                // wine, vintage and container.
                n += Lignes(sol, {proprietaire, l.ids[1], l.ids[2], l.ids[3], l.ids[4], l.ids[5], l.ids[6],
                                  l.ids[7]});
                n += Lignes(rng, {l.ids[0]});
                n += Lignes(fou, {l.ids[5], l.ids[6], l.ids[7]});
            }
            mesure::sink(n);
        });
        std::printf("owner %d: %zu stock lines shown\n", proprietaire, lignes.size());
        mesure::report("Aff_Stock", QStringLiteral("stock display of 1,000 lines"), ours, raw);
        // One list choice: the cascade from the country down.
        {
            // Timed in a single pass: a combo box set to the index it already has emits no change
            // signal, so a second pass would measure no cascade.
            const auto t0 = std::chrono::steady_clock::now();
            if (f.LPays->count() > 0)
                f.LPays->setCurrentIndex(0);
            const std::chrono::duration<double, std::milli> d = std::chrono::steady_clock::now() - t0;
            std::printf("%-52s %9.2f ms\n", "a country chosen in the stock sheet", d.count());
        }
        f.Unload();

        // The wine with most movements, every vintage.
        const QVariantList vin = gCnx->Query(
            QStringLiteral(
                "SELECT Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, count(*) FROM (SELECT Pay_Id, Ter_Id, "
                "Cat_Id, App_Id, Cru_Id "
                "FROM Entree WHERE Cli_Id = ?1 UNION ALL SELECT Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id FROM "
                "Sortie WHERE "
                "Cli_Id = ?1) GROUP BY Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id ORDER BY 6 DESC LIMIT 1"),
            {proprietaire})[0];
        // vin holds the five ids of the wine at 0 to 4 and its number of entries plus exits at 5.
        // Taking row 0 needs an owner with at least one movement.
        Fvadu40 h;
        h.Load();
        h.mSel.Cli_Id = proprietaire;
        h.mSel.Pay_Id = vin[0].toInt();
        h.mSel.Ter_Id = vin[1].toInt();
        h.mSel.Cat_Id = vin[2].toInt();
        h.mSel.App_Id = vin[3].toInt();
        h.mSel.Cru_Id = vin[4].toInt();
        // No single vintage is selected, in step with the "*" put in the list below; the raw
        // statements likewise have no condition on Mil_Id.
        h.mSel.Mil_Id = -1;
        {
            // Signals are blocked while the list is set up, so that the new index does not start a
            // slot of the window before the timed calls.
            const QSignalBlocker b(h.LMil);
            h.LMil->addItem(QStringLiteral("*"));
            h.LMil->setCurrentIndex(0);
        }
        int affichees = 0;
        const double histo = mesure::bestMs(3, [&] {
            h.Remplir_Histo();
            affichees = h.List1->count();
        });
        // The joins are LEFT so that a movement without a matching vintage, container or supplier
        // is still read.
        sqlite3_stmt* ent = prepare("SELECT e.Date, e.QtéCnt, m.MilLib, c.CntLAb, f.FouNom, f.FouCPo, "
                                    "f.FouVil FROM Entree e LEFT JOIN Mill m ON "
                                    "m.Mil_Id = e.Mil_Id LEFT JOIN Cont c ON c.Cnt_Id = e.Cnt_Id LEFT JOIN "
                                    "Fournisseur f ON f.Fou_Id = e.Fou_Id "
                                    "WHERE e.App_Id = ? AND e.Cat_Id = ? AND e.Cru_Id = ? AND e.Cli_Id = ?");
        sqlite3_stmt* sor =
            prepare("SELECT s.Date, s.QtéCnt, m.MilLib, c.CntLAb FROM Sortie s LEFT JOIN Mill m ON "
                    "m.Mil_Id = s.Mil_Id LEFT JOIN Cont c ON c.Cnt_Id = s.Cnt_Id WHERE s.App_Id = ? AND "
                    "s.Cat_Id = ? AND s.Cru_Id = ? AND s.Cli_Id = ?");
        const double histoBrut = mesure::bestMs(3, [&] {
            // The placeholders are App, Cat, Cru, Cli while vin runs Pay, Ter, Cat, App, Cru,
            // hence the indexes 3, 2, 4.
            long long n = Lignes(ent, {vin[3].toInt(), vin[2].toInt(), vin[4].toInt(), proprietaire});
            n += Lignes(sor, {vin[3].toInt(), vin[2].toInt(), vin[4].toInt(), proprietaire});
            mesure::sink(n);
        });
        std::printf("wine %d: %lld movements, %d history lines\n", vin[4].toInt(), vin[5].toLongLong(),
                    affichees);
        mesure::report("ListeHistoVin + Remplir_Histo", QStringLiteral("history of the busiest wine"), histo,
                       histoBrut);
        h.Unload();

        // The cellar book of the stock line with most movements.
        const QVariantList ligne =
            gCnx->Query(QStringLiteral("SELECT s.Sol_Id, count(*) FROM Solde s JOIN Entree e ON e.Cli_Id = "
                                       "s.Cli_Id AND e.Cru_Id = s.Cru_Id AND "
                                       "e.Mil_Id = s.Mil_Id AND e.Cnt_Id = s.Cnt_Id AND e.Cat_Id = s.Cat_Id "
                                       "AND e.App_Id = s.App_Id WHERE "
                                       "s.Cli_Id = ? GROUP BY s.Sol_Id ORDER BY 2 DESC LIMIT 1"),
                        {proprietaire})[0];
        gSolId = ligne[0].toInt();
        // The window reads the line its caller loaded, as the stock sheet does.
        gSolde.Sol_Id = gSolId;
        Solde_FindById(gSolde);
        // Without this stop, the window and the raw statements below would both work from whatever
        // gSolde holds instead of the chosen line.
        if (gEtatSolde.Fin != 0 || gSolde.Sol_Id != gSolId) {
            std::fprintf(stderr, "stock line %d not found for owner %d\n", gSolId, gCliId);
            return 1;
        }
        FvaduM m;
        m.Load();
        int rangees = 0;
        const double livre = mesure::bestMs(3, [&] {
            // The list is built and the window filled within one timing; rangees keeps the number
            // of movements of the last pass for the printed line and for the padding below.
            rangees = int(ListeMvtDetail().size());
            m.RemplirLV1Mvt();
        });
        sqlite3_stmt* det =
            prepare("SELECT QtéCnt, PrixUn, Date FROM Entree WHERE App_Id = ? AND Cat_Id = ? AND "
                    "Cru_Id = ? AND Mil_Id = ? AND Cli_Id = ? AND Cnt_Id = ?");
        sqlite3_stmt* det2 =
            prepare("SELECT QtéCnt, PrixUn, Date FROM Sortie WHERE App_Id = ? AND Cat_Id = ? AND "
                    "Cru_Id = ? AND Mil_Id = ? AND Cli_Id = ? AND Cnt_Id = ?");
        const double livreBrut = mesure::bestMs(3, [&] {
            long long n = 0;
            // Both statements name their placeholders in the same order (App, Cat, Cru, Mil, Cli,
            // Cnt), which lets one list of values serve entries and exits.
            for (sqlite3_stmt* st : {det, det2})
                n += Lignes(st, {gSolde.App_Id, gSolde.Cat_Id, gSolde.Cru_Id, gSolde.Mil_Id, gSolde.Cli_Id,
                                 gSolde.Cnt_Id});
            mesure::sink(n);
        });
        std::printf("stock line %d: %d movements\n", gSolId, rangees);
        mesure::report("ListeMvtDetail + RemplirLV1Mvt", QStringLiteral("cellar book of the busiest line"),
                       livre, livreBrut);
        // Its printout, to the recorder, given 1,000 movements.
        {
            // An existing entry of this wine, vintage and container serves as the model for the
            // added ones. There is one, because the stock line was chosen through a join with
            // Entree on these columns.
            Rec_Entree e;
            e.MvE_Id = gCnx->Query(QStringLiteral(
                                       "SELECT min(MvE_Id) FROM Entree WHERE Cli_Id = ? AND Cru_Id = ? AND "
                                       "Mil_Id = ? AND Cnt_Id = ?"),
                                   {proprietaire, gSolde.Cru_Id, gSolde.Mil_Id, gSolde.Cnt_Id})[0][0]
                           .toInt();
            Entree_FindById(e);
            // The added entries live only inside this transaction: the printout reads them on the
            // same connection, then the rollback removes them. A line with 37 movements gets 963
            // more; one with 1,000 or more gets none.
            gCnx->Execute(QStringLiteral("BEGIN"));
            try {
                for (int i = rangees; i < 1000; ++i) {
                    // A new copy for each insert, so that anything written into the record does
                    // not reach the model e.
                    Rec_Entree n = e;
                    Entree_AddNew(n);
                }
            } catch (...) {
                // The transaction is closed before the exception goes on to the handler at the end
                // of main.
                gCnx->Execute(QStringLiteral("ROLLBACK"));
                throw;
            }
            // The unique_ptr hands the recorder over to the print layer; rec is kept only to read
            // the page count, and is valid as long as that printer stays installed.
            auto* rec = new print::RecordingPrinter;
            print::SetPrinter(std::unique_ptr<print::Printer>(rec));
            // Must run before the rollback, or the sheet would print without the added movements.
            const double impression = mesure::bestMs(1, [&] { m.Imprimer_Fiche(); });
            gCnx->Execute(QStringLiteral("ROLLBACK"));
            std::printf("%-52s %9.2f ms (%d pages)\n", "Imprimer_Fiche, 1,000 movements, to the recorder",
                        impression, rec->documents().empty() ? 0 : rec->documents().back().pages);
        }
        m.Unload();
        // These statements were prepared directly through SQLite, so they are finalized by hand
        // here; SQLite does not fully close a connection while statements remain.
        for (sqlite3_stmt* st : {sol, rng, fou, ent, sor, det, det2})
            sqlite3_finalize(st);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
