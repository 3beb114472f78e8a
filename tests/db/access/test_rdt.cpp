/*
 * Follows bottles between stock lines and rack cells. A cell (RDt) joins a rack, through Rng_Id,
 * to a stock line, through Sol_Id. The tests place cells, then check the rack content, the finds
 * by cell, the move of cells to another line, the lists of a line and its storage place. Most
 * calls take their input from the globals gRDt, gRng, gSolde and gCliId and leave results there,
 * so these must be set first, and one call can prepare the next.
 */
#include "RngCave.h"
#include "platform/ui/ListSink.h"

namespace cave {
namespace {

// Adds makers of wines and of cell records to the rack fixture.
class RDtTest : public RngCave {
protected:
    // A wine of the Médoc with its title, article and name; its id.
    int Vin(const QString& nom, int tit = 1, int art = 1)
    {
        Sql("INSERT INTO Cru (CruLib, CruLab, CruCom, Pay_Id, Ter_Id, App_Id, Tit_Id, Art_Id, Eff_Chk, "
            "CruMaj) "
            "VALUES (?, ' ', ' ', 1, 1, 1, ?, ?, 0, 'x')",
            {nom, tit, art});
        // The highest id is that of the row just inserted, as long as nothing else adds a wine in
        // between.
        return SqlValeur("SELECT max(Cru_Id) FROM Cru").toInt();
    }
    // Sol_Id is not set here, so a test that adds the cell has to supply it.
    static Rec_RDt Case(const char* lig, const char* col, int rng)
    {
        Rec_RDt c;
        c.Lig = lig;
        c.Col = col;
        c.Rng_Id = rng;
        return c;
    }
};

TEST_F(RDtTest, RackContentShowsEachBottleWithItsWine)
{
    // The ids are given explicitly because the cases below refer to titles, articles and vintages
    // by number.
    Sql("INSERT INTO Titre (TitLib, Tit_Id, TitMaj) VALUES ('Château', 2, 'x')");
    Sql("INSERT INTO Art (ArtLib, Art_Id, ArtMaj) VALUES ('la', 2, 'x')");
    Sql("INSERT INTO Art (ArtLib, Art_Id, ArtMaj) VALUES ('l''', 3, 'x')");
    Sql("INSERT INTO Mill (MilLib, Mil_Id, MilMaj) VALUES ('.', 3, 'x')");
    struct Cas {
        const char* col;
        const char* cru;
        int tit, art, mil;
        const char* nom;
    };
    // The expected name is built from appellation, title, article, wine and vintage. The article
    // takes a capital when no title precedes it: "La Lagune", but "Château la Tour". The article
    // "l'" joins the wine without a space, and the vintage "." is left out.
    const Cas cas[] = {
        {"1", "Latour", 1, 1, k2015, "Médoc Latour 2015, Rouge, Bouteille"},
        {"2", "Palmer", 2, 1, k2015, "Médoc Château Palmer 2015, Rouge, Bouteille"},
        {"3", "Lagune", 1, 2, k2015, "Médoc La Lagune 2015, Rouge, Bouteille"},
        {"4", "Tour", 2, 2, k2018, "Médoc Château la Tour 2018, Rouge, Bouteille"},
        {"5", "Sans année", 1, 1, 3, "Médoc Sans année, Rouge, Bouteille"},
        {"6", "L#Eglise", 1, 1, k2015, "Médoc L'Eglise 2015, Rouge, Bouteille"},
        {"7", "Évangile-Neuf", 2, 3, k2015, "Médoc Château l'Évangile-Neuf 2015, Rouge, Bouteille"},
    };
    const int rack = Rack("Cave");
    const int vide = Rack("Vide");
    // Placed out of order: the query gives them by row label and column.
    for (int i = 6; i >= 0; --i) {
        // Latour is already in the fixture, so its id is used instead of adding a second wine of
        // that name.
        const int cru =
            QString::fromUtf8(cas[i].cru) == "Latour" ? kLatour : Vin(cas[i].cru, cas[i].tit, cas[i].art);
        Cellule(rack, Ligne(kDupont, {kRouge, cru, cas[i].mil}), "A", cas[i].col);
    }
    gRng.Rng_Id = vide;
    RngVin_FindByRngId(gRng);
    EXPECT_EQ(gEtatRngVin.Fin, -1);
    EXPECT_EQ(gEtatRngVin.Nb, 0);

    gRng.Rng_Id = rack;
    RngVin_FindByRngId(gRng);
    EXPECT_EQ(gEtatRngVin.Nb, 7);
    // Each move fills both gRDt and gNomVin, which the loop compares with the cases in column
    // order.
    RngVin_MoveFirst(gRDt);
    for (const Cas& k : cas) {
        ASSERT_EQ(gEtatRngVin.Fin, 0);
        EXPECT_EQ(gRDt.Col.trimmed(), k.col);
        EXPECT_EQ(gRDt.CatLib.trimmed(), "Rouge");
        EXPECT_EQ(gRDt.Rng_Id, rack);
        EXPECT_EQ(gNomVin, QString::fromUtf8(k.nom));
        RngVin_MoveNext(gRDt);
    }
    EXPECT_EQ(gEtatRngVin.Fin, -1);
    // Stepping past the last bottle also empties the wine name, so the previous one does not
    // linger.
    EXPECT_TRUE(gNomVin.isEmpty());
}

TEST_F(RDtTest, CellsAreStoredTrimmedFoundAndFreed)
{
    const int rack = Rack("Cave");
    const int sol = Ligne(kDupont, {});
    // The stray spaces are dropped in storage, giving "B" and "12", while the record's row label
    // is padded to four characters.
    gRDt = Case(" B", "12 ", rack);
    gRDt.Sol_Id = sol;
    RDt_AddNew(gRDt);
    EXPECT_GT(gRDt.RDt_Id, 0);
    EXPECT_EQ(gRDt.Lig.str(), "B   ");
    EXPECT_EQ(gEtatRDt.Nb, 1);
    EXPECT_EQ(SqlValeur("SELECT Lig || '|' || Col FROM RDt").toString(), "B|12");

    Rec_RDt vide = Case("", "1", rack);
    vide.Sol_Id = sol;
    gRDt = vide;
    RDt_AddNew(gRDt);
    // An empty row label is stored as four spaces, and the same empty label must find it again
    // below.
    EXPECT_EQ(SqlValeur("SELECT Lig FROM RDt WHERE Col = '1'").toString(), "    ");

    gRDt = Case("  B", " 12", rack);
    RDt_FindByCell(gRDt);
    ASSERT_EQ(gEtatRDt.Fin, 0);
    EXPECT_EQ(gRDt.Sol_Id, sol);
    // The deletion takes no argument and removes the current row, so the find has to come first.
    RDt_Delete();
    gRDt = Case("", "1", rack);
    RDt_FindByCell(gRDt);
    ASSERT_EQ(gEtatRDt.Fin, 0);
    // This time the rack content query is closed before the deletion, which must work all the
    // same.
    RngVin_Close();
    RDt_Delete();
    EXPECT_EQ(gEtatRDt.Nb, 0);
    EXPECT_EQ(gEtatRDt.Fin, -1);
    // The rack-content query was re-read by the deletion.
    gRng.Rng_Id = rack;
    RngVin_FindByRngId(gRng);
    EXPECT_EQ(gEtatRngVin.Nb, 0);
}

TEST_F(RDtTest, StockLineOfACell)
{
    const int rack = Rack("Cave d'en bas");
    const int sol = Ligne(kDupont, {kRouge, kMargaux, k2018});
    Cellule(rack, sol, "C", "3");
    Rng_Open();
    gCliId = kDupont;
    gRng.Nom = "Cave d'en bas";
    gRDt = Case("C", "3", rack);
    // The search takes no argument: the owner comes from gCliId, the rack from gRng and the cell
    // from gRDt.
    Solde_FindByCell();
    EXPECT_EQ(gEtatSolde.Fin, 0);
    EXPECT_EQ(gSolde.Sol_Id, sol);
    EXPECT_EQ(gSolde.Cru_Id, kMargaux);

    // An empty cell: no line, gSolde untouched, no engine error.
    gRDt = Case("C", "4", rack);
    Solde_FindByCell();
    EXPECT_EQ(gEtatSolde.Fin, -1);
    EXPECT_EQ(gSolde.Sol_Id, sol);
    EXPECT_EQ(gSolde.Cru_Id, kMargaux);
}

TEST_F(RDtTest, ChangeSolMovesEveryCellAndDropsTheOldLineWhenNoEntryHasIt)
{
    // The first pass has no entry for the old line, the second has one. Only in the second may the
    // line outlive the move.
    for (bool entree : {false, true}) {
        Sql("DELETE FROM RDt");
        Sql("DELETE FROM Entree");
        Sql("DELETE FROM Rng");
        Sql("DELETE FROM Solde");
        // The tables are closed after the direct deletions so that the second pass does not work
        // on rows read in the first.
        Solde_Close();
        Entree_Close();
        RDt_Close();
        const int ancien = Ligne(kDupont, {kRouge, kLatour, k2015});
        const int nouveau = Ligne(kDupont, {kRouge, kLatour, k2018});
        const int autre = Ligne(kDupont, {kRouge, kMargaux, k2015});
        // The entry has the same owner, category, wine and vintage as the old line, which is what
        // keeps that line in use.
        if (entree)
            Mouvement("Entree", kDupont, {kRouge, kLatour, k2015});
        const int r1 = Rack("Un"), r2 = Rack("Deux");
        Cellule(r1, ancien, "A", "1");
        Cellule(r2, ancien, "A", "2");
        Cellule(r1, autre, "A", "3");
        Cellule(r2, ancien, "B", "1");

        gSolde.Sol_Id = ancien;
        Solde_FindById(gSolde);
        // Changing a line to itself must leave its three cells in place.
        RDt_ChangeSol(ancien, ancien);
        EXPECT_EQ(SqlValeur("SELECT count(*) FROM RDt WHERE Sol_Id = ?", {ancien}).toInt(), 3);

        // The three cells lie in two racks and all follow, while the cell of the other wine stays
        // on its own line.
        RDt_ChangeSol(ancien, nouveau);
        EXPECT_EQ(SqlValeur("SELECT count(*) FROM RDt WHERE Sol_Id = ?", {nouveau}).toInt(), 3);
        EXPECT_EQ(SqlValeur("SELECT count(*) FROM RDt WHERE Sol_Id = ?", {autre}).toInt(), 1);
        EXPECT_EQ(SqlValeur("SELECT count(*) FROM Solde WHERE Sol_Id = ?", {ancien}).toInt(), entree ? 1 : 0);
    }
}

TEST_F(RDtTest, ListsOfAStockLine)
{
    const int sol = Ligne(kDupont, {});
    const int seul = Ligne(kDupont, {kRouge, kMargaux});
    const int zeta = Rack("Zeta"), alpha = Rack("Alpha");
    Cellule(zeta, sol, "B", "2");
    Cellule(alpha, sol, "C", "1");
    Cellule(zeta, sol, "A", "7");
    Rng_Open();
    gSolde.Sol_Id = sol;
    gSolde.Cli_Id = kDupont;

    ui::StringListSink cellules;
    ListeRDtSolCli(cellules);
    // The order is by row label and not by rack name, otherwise "C,1" in Alpha would come first.
    EXPECT_EQ(cellules.texts, QStringList({"A,7", "B,2", "C,1"}));
    // gRng is left on the rack of the first cell listed, "A,7" in Zeta. The next filler relies on
    // it and gives only the cells of that rack.
    EXPECT_EQ(gRng.Rng_Id, zeta);
    EXPECT_EQ(gRng.Nom.trimmed(), "Zeta");

    ui::StringListSink dansRack;
    ListeRDtSolRng(dansRack);
    EXPECT_EQ(dansRack.texts, QStringList({"A, 7", "B, 2"}));

    ui::StringListSink racks;
    racks.AddItem("ancien");
    ListeRngSol2(racks);
    // Zeta holds two cells of the line but appears once, and "ancien" is gone because this filler
    // clears the sink first.
    EXPECT_EQ(racks.texts, QStringList({"Alpha", "Zeta"}));

    // A line with no bottle placed.
    gSolde.Sol_Id = seul;
    ListeRngSol2(racks);
    EXPECT_EQ(racks.Count(), 0);
    racks.AddItem("reste");
    ListeRngSol(racks);
    // Unlike ListeRngSol2, this filler keeps what the sink already holds.
    EXPECT_EQ(racks.texts, QStringList({"reste"}));
    gRng.Rng_Id = alpha;
    ListeRDtSolCli(cellules);
    // With no cell to list, the three earlier entries and the current rack are both left as they
    // were.
    EXPECT_EQ(cellules.Count(), 3);
    EXPECT_EQ(gRng.Rng_Id, alpha);
}

TEST_F(RDtTest, StoragePlaceFollowsTheRackOfTheCell)
{
    const int sol = Ligne(kDupont, {});
    const int rack = Rack("Cave d'en bas");
    Cellule(rack, sol, "A", "1");
    gRDt = Case("A", "1", rack);
    // The find fills in Sol_Id, which tells the next call which stock line to update.
    RDt_FindByCell(gRDt);
    MajEmplRDt(gRDt);
    EXPECT_EQ(SqlValeur("SELECT Empl FROM Solde WHERE Sol_Id = ?", {sol}).toString(), "Cave d'en bas");
    // Already there: nothing written.
    Sql("UPDATE Solde SET SolMaj = 'avant' WHERE Sol_Id = ?", {sol});
    // The marker was written by direct SQL, so the table is closed to have the next call read the
    // row afresh. The marker surviving shows that no write took place.
    Solde_Close();
    MajEmplRDt(gRDt);
    EXPECT_EQ(SqlValeur("SELECT SolMaj FROM Solde WHERE Sol_Id = ?", {sol}).toString(), "avant");
}

TEST_F(RDtTest, RacksHoldingALineCountTheOwnersBottles)
{
    const int sol = Ligne(kDupont, {});
    const int mien = Rack("Mien"), sien = Rack("Sien", kMartin);
    Cellule(mien, sol, "A", "1");
    Cellule(mien, sol, "A", "2");
    Cellule(sien, sol, "A", "1");
    gSolde.Sol_Id = sol;
    gSolde.Cli_Id = kDupont;
    RngSol_Open();
    // Three cells hold the line, but the one in Martin's rack is not counted for Dupont.
    EXPECT_EQ(gEtatRngSol.Nb, 2);
    EXPECT_EQ(gEtatRngSol.Fin, 0);
    // Open already: the old result stays until it is closed.
    Cellule(mien, sol, "A", "3");
    RngSol_Open();
    EXPECT_EQ(gEtatRngSol.Nb, 2);
    gEtatRngSol.Rs->Requery();
    EXPECT_EQ(gEtatRngSol.Rs->RecordCount(), 3);
    // The query must be closed before gSolde changes, since opening it again while open would keep
    // the result of the previous line.
    RngSol_Close();
    gSolde.Sol_Id = Ligne(kDupont, {kBlanc});
    RngSol_Open();
    EXPECT_EQ(gEtatRngSol.Nb, 0);
    EXPECT_EQ(gEtatRngSol.Fin, -1);
}

}  // namespace
}  // namespace cave
