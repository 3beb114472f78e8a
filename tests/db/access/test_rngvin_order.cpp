// The rack-content query walked for one rack: every placed bottle of that rack
// once, by row label then column, with its wine's display name.
#include <sqlite3.h>

#include "RngCave.h"
#include "db/Connexion.h"

namespace cave {
namespace {

using RngVinTest = RngCave;

TEST_F(RngVinTest, OneRackWalkedByRowThenColumnWithItsWines)
{
    const int latour = Ligne(kDupont, {kRouge, kLatour, k2015});
    const int margaux = Ligne(kDupont, {kBlanc, kMargaux, k2018, kMagnum});
    const int cave = Rack("Cave"), cellier = Rack("Cellier");
    struct Place {
        const char *lig, *col;
        int sol;
    };
    // Twelve bottles of the cave placed out of order, the cellier's in between.
    const Place cellules[] = {
        {"C", "2", latour},  {"A", "3", margaux}, {"B", "1", latour}, {"A", "1", latour},
        {"C", "1", margaux}, {"B", "4", margaux}, {"A", "4", latour}, {"B", "2", latour},
        {"C", "4", latour},  {"A", "2", margaux}, {"B", "3", latour}, {"C", "3", margaux},
    };
    for (size_t i = 0; i < std::size(cellules); ++i) {
        Cellule(cave, cellules[i].sol, cellules[i].lig, cellules[i].col);
        if (i % 4 == 0)
            Cellule(cellier, latour, cellules[i].lig, cellules[i].col);
    }

    gRng.Rng_Id = cave;
    RngVin_FindByRngId(gRng);
    EXPECT_EQ(gEtatRngVin.Nb, 12);
    EXPECT_EQ(gEtatRngVin.Fin, 0);

    QStringList ordre;
    for (RngVin_MoveFirst(gRDt); gEtatRngVin.Fin == 0; RngVin_MoveNext(gRDt)) {
        const QString cellule = gRDt.Lig.trimmed() + gRDt.Col.trimmed();
        ordre << cellule;
        SCOPED_TRACE(qPrintable(cellule));
        EXPECT_EQ(gRDt.Rng_Id, cave);
        int sol = 0;
        for (const Place& p : cellules)
            if (cellule == QString::fromUtf8(p.lig) + QString::fromUtf8(p.col))
                sol = p.sol;
        EXPECT_EQ(gRDt.Sol_Id, sol);
        EXPECT_EQ(gNomVin, sol == latour ? QStringLiteral("Médoc Latour 2015, Rouge, Bouteille")
                                         : QStringLiteral("Médoc Margaux 2018, Blanc, Magnum"));
        EXPECT_EQ(gRDt.CatLib.trimmed(), sol == latour ? "Rouge" : "Blanc");
    }
    EXPECT_EQ(ordre, (QStringList{"A1", "A2", "A3", "A4", "B1", "B2", "B3", "B4", "C1", "C2", "C3", "C4"}));

    // The other rack: its own three bottles, in the same order.
    gRng.Rng_Id = cellier;
    RngVin_FindByRngId(gRng);
    EXPECT_EQ(gEtatRngVin.Nb, 3);
    ordre.clear();
    for (RngVin_MoveFirst(gRDt); gEtatRngVin.Fin == 0; RngVin_MoveNext(gRDt))
        ordre << gRDt.Lig.trimmed() + gRDt.Col.trimmed();
    EXPECT_EQ(ordre, (QStringList{"C1", "C2", "C4"}));
}

// A rack's plan reads that rack's bottles alone, not every placed bottle of
// the cellar, and reads them once while the cellar stands: another program's
// change is read at the next opening.
TEST_F(RngVinTest, ARackReadsItsOwnBottlesOnceWhileTheCellarStands)
{
    const int latour = Ligne(kDupont, {kRouge, kLatour, k2015});
    const int petit = Rack("Petit"), grand = Rack("Grand");
    Cellule(petit, latour, "A", "1");
    Cellule(petit, latour, "A", "2");
    for (int i = 1; i <= 40; ++i)
        Cellule(grand, latour, "B", QString::number(i));
    Rec_Rng rng;
    rng.Rng_Id = grand;
    RngVin_FindByRngId(rng);
    ASSERT_EQ(gEtatRngVin.Nb, 40);
    // The rows the engine hands the program's connection to a file (the
    // change mark's own reads left out; a server's are not counted).
    int rangees = 0;
    const bool compte = gCnx->Handle() != nullptr;
    if (compte)
        sqlite3_trace_v2(
            gCnx->Handle(), SQLITE_TRACE_ROW,
            [](unsigned, void* n, void* st, void*) {
                if (!QByteArray(sqlite3_sql(static_cast<sqlite3_stmt*>(st))).startsWith("PRAGMA"))
                    ++*static_cast<int*>(n);
                return 0;
            },
            &rangees);
    const auto plan = [&rng](int casier) {
        rng.Rng_Id = casier;
        RngVin_FindByRngId(rng);
        QStringList cellules;
        for (RngVin_MoveFirst(gRDt); gEtatRngVin.Fin == 0; RngVin_MoveNext(gRDt))
            cellules << gRDt.Lig.trimmed() + gRDt.Col.trimmed();
        return cellules;
    };
    EXPECT_EQ(plan(petit), (QStringList{"A1", "A2"}));
    EXPECT_EQ(rangees, compte ? 2 : 0);
    rangees = 0;
    EXPECT_EQ(plan(petit), (QStringList{"A1", "A2"}));
    EXPECT_EQ(rangees, 0);

    Sql("DELETE FROM RDt WHERE Rng_Id = ? AND Col = '1'", {petit});
    EXPECT_EQ(plan(petit), QStringList{"A2"});
    EXPECT_EQ(gEtatRngVin.Nb, 1);
    EXPECT_EQ(rangees, compte ? 1 : 0);
    if (compte)
        sqlite3_trace_v2(gCnx->Handle(), 0, nullptr, nullptr);
}

}  // namespace
}  // namespace cave
