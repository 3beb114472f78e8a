/*
 * Checks the appellation functions against a data file: adding, finding, updating, deleting and
 * filling lists. Fixture helpers plant the rows, the functions move a Rec_App and the shared
 * gEtatApp, and SqlValeur reads the table itself to confirm what was stored. In gEtatApp, Nb is
 * the row count and Fin turns -1 when a move or find has no row to give. Names are stored with #
 * for an apostrophe, so the tests plant the stored form and expect the typed one back.
 */
#include <gtest/gtest.h>

#include "base/MVadu1.h"
#include "db/TableSet.h"
#include "db/access/App.h"
#include "db/access/Client.h"
#include "db/access/Pays.h"
#include "db/access/Terroir.h"
#include "platform/ui/ListSink.h"
#include "test_cru_cellier.h"

namespace {

Rec_App Appellation(const QString& nom, int pay, int ter)
{
    Rec_App a;
    a.AppLib = nom;
    a.Pay_Id = pay;
    a.Ter_Id = ter;
    return a;
}

TEST_F(CellierTest, AppellationAddNewDefaultsAndReload)
{
    const int fr = pays("France");  // country 1
    const int it = pays("Italie");
    const int ter = terroir("Bourgogne", fr);

    Rec_App a = Appellation("Pernand-Vergelesses", 0, ter);
    // Five characters with stray blanks: the add trims them to PV, then pads to the column's 8
    // characters, giving PV and six blanks.
    a.AppLab = "  PV ";
    App_AddNew(a);
    EXPECT_EQ(a.Pay_Id, 1);
    EXPECT_GT(a.App_Id, 0);
    EXPECT_EQ(a.AppLab.str(), "PV      ");
    EXPECT_EQ(gEtatApp.Nb, 1);
    EXPECT_EQ(gModifBase, "1");
    EXPECT_EQ(SqlValeur("SELECT Pay_Id FROM App WHERE App_Id = ?", {a.App_Id}).toInt(), 1);
    EXPECT_EQ(SqlValeur("SELECT length(AppMaj) FROM App WHERE App_Id = ?", {a.App_Id}).toInt(), 16);

    // The same name and region under another country: the record gets the row just added.
    Rec_App b = Appellation("Pernand-Vergelesses", it, ter);
    App_AddNew(b);
    EXPECT_NE(b.App_Id, a.App_Id);
    EXPECT_EQ(b.Pay_Id, it);
    EXPECT_EQ(gEtatApp.Nb, 2);

    // An empty short code is stored as 8 blanks.
    Rec_App c = Appellation("Chablis", fr, ter);
    App_AddNew(c);
    EXPECT_EQ(SqlValeur("SELECT AppLab FROM App WHERE App_Id = ?", {c.App_Id}).toString(), QString(8, ' '));
}

TEST_F(CellierTest, AppellationFindsByNameAndRegion)
{
    const int fr = pays("France");
    const int bdx = terroir("Bordeaux", fr);
    const int sw = terroir("Sud-Ouest", fr);
    const int vide = terroir("Corse", fr);
    const int a1 = app("Côtes d#Auvergne", fr, bdx);
    const int a2 = app("Côtes d#Auvergne", fr, sw);
    app("Médoc", fr, bdx);

    // Both rows carry this name and their order is left open, so either id is accepted first and
    // the walk must then give the other.
    Rec_App a = Appellation("côtes d'auvergne", 0, 0);
    App_FindByLib(a);
    EXPECT_TRUE(a.App_Id == a1 || a.App_Id == a2);
    EXPECT_EQ(a.AppLib.trimmed(), "Côtes d'Auvergne");
    // The filter of the name stays: MoveNext reaches the other region, then the end.
    const int premier = a.App_Id;
    App_MoveNext(a);
    EXPECT_EQ(a.App_Id, premier == a1 ? a2 : a1);
    App_MoveNext(a);
    EXPECT_EQ(gEtatApp.Fin, -1);

    for (int ter : {bdx, sw}) {
        Rec_App t = Appellation("Côtes d'Auvergne", 0, ter);
        App_FindByLibTer(t);
        EXPECT_EQ(t.App_Id, ter == bdx ? a1 : a2);
        EXPECT_EQ(t.Ter_Id, ter);
    }

    // Médoc exists, but in Bordeaux: with Corse asked for, the find fails and empties the record,
    // so Ter_Id drops from vide to 0.
    Rec_App n = Appellation("Médoc", fr, vide);
    App_FindByLibTer(n);
    EXPECT_EQ(gEtatApp.Fin, -1);
    EXPECT_TRUE(n.AppLib.estVide());
    EXPECT_EQ(n.Ter_Id, 0);

    // Update keeps the name as typed in the record and does not re-read the table.
    Rec_App m = Appellation("Médoc", 0, bdx);
    App_FindByLibTer(m);
    m.AppLib = "Haut-Médoc d'or";
    App_Update(m);
    EXPECT_EQ(m.AppLib.trimmed(), "Haut-Médoc d'or");
    EXPECT_EQ(SqlValeur("SELECT AppLib FROM App WHERE App_Id = ?", {m.App_Id}).toString(), "Haut-Médoc d#or");
}

TEST_F(CellierTest, AppellationLists)
{
    const int fr = pays("France");
    const int bdx = terroir("Bordeaux", fr);
    const int vide = terroir("Corse", fr);
    const int tit = titre(".");
    const int art = article(" ");
    const int pauillac = app("Pauillac", fr, bdx);
    const int margaux = app("Margaux", fr, bdx);
    app("Graves", fr, bdx);
    const int stj = app("Saint-Julien d#Or", fr, bdx);
    solde(1, cru("Latour", pauillac, tit, art), 0);  // owner 1, no bottle left
    solde(2, cru("Palmer", margaux, tit, art), 6);   // owner 2
    const int gruaud = cru("Gruaud", stj, tit, art);
    solde(1, gruaud, 2);
    solde(1, gruaud, 1, 2);  // a second container of the same wine
    ouvre();

    gClient.Cli_Id = 1;
    gPays.Pay_Id = fr;
    gTerroir.Ter_Id = bdx;
    ui::StringListSink l;
    l.AddItem("old");
    // Owner 1 has Pauillac at balance 0 and Saint-Julien in two containers: a line at 0 still
    // counts, and an appellation with several lines appears once.
    ListeAppCli(l);  // clears first
    EXPECT_EQ(l.texts, (QStringList{"Pauillac", "Saint-Julien d'Or"}));

    l.Clear();
    // Here the balance matters and the owner does not: Pauillac, at 0, drops out and Margaux, held
    // by owner 2, comes in.
    ListeAppTerSol(l);
    EXPECT_EQ(l.texts, (QStringList{"Margaux", "Saint-Julien d'Or"}));

    l.Clear();
    // Called twice to show that it adds to the list without clearing. Graves has no wine at all
    // and is still listed, first by name though planted third.
    ListeAppTer(l);
    ListeAppTer(l);
    const QStringList tous{"Graves", "Margaux", "Pauillac", "Saint-Julien d'Or"};
    EXPECT_EQ(l.texts, tous + tous);

    gTerroir.Ter_Id = vide;
    l.Clear();
    ListeAppTer(l);
    EXPECT_TRUE(l.texts.isEmpty());
}

TEST_F(CellierTest, DeletingTheLastAppellation)
{
    const int fr = pays("France");
    app("Fitou", fr, terroir("Languedoc", fr));
    Rec_App a = Appellation("Fitou", 0, 0);
    App_FindByLib(a);
    // Takes no record: it deletes the row that App_FindByLib made current, so the find has to come
    // first.
    App_Delete();
    EXPECT_EQ(gEtatApp.Nb, 0);
    EXPECT_EQ(gEtatApp.Fin, -1);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM App").toInt(), 0);
    App_MoveFirst(a);
    EXPECT_EQ(gEtatApp.Fin, -1);
    // The name filter set by the find must be gone, or rows added later could stay hidden behind
    // it.
    EXPECT_TRUE(gEtatApp.Rs->Filter().empty());
}

}  // namespace
