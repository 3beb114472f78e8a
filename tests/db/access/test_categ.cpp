/*
 * Checks the colour and classification functions, their lists, and what opening does to a file
 * whose classification table is missing, empty or of another shape. The fixture writes rows
 * directly with Sql; the functions then work on a record plus the shared state gEtatCateg or
 * gEtatClassement, whose Fin is -1 when no row was reached. Lists depend on globals too: the
 * current owner, wine and place, and the ids of the selection. Update and Delete act on the row
 * last reached, so a find, move or add precedes them.
 */
#include "test_categ_cave.h"

#include "db/Connexion.h"
#include "db/TableSet.h"

namespace {

using CategTest = famb::Cave;
using ClassementTest = famb::Cave;

TEST_F(CategTest, EmptyTablesGiveNoRowAndNoFilter)
{
    Rec_Categ c;
    using OpC = void (*)(Rec_Categ&);
    for (OpC op : {OpC(Categ_MoveFirst), OpC(Categ_FindById), OpC(Categ_FindByLib)}) {
        // Filled again before each call, because the call empties the record; without this a later
        // function could pass by leaving it untouched.
        c.Cat_Id = 3;
        c.CatLib = "Rouge";
        op(c);
        EXPECT_EQ(gEtatCateg.Fin, -1);
        EXPECT_EQ(c.Cat_Id, 0);
        EXPECT_TRUE(c.CatLib.estVide());
        EXPECT_TRUE(gEtatCateg.Rs->Filter().empty());
    }
    Sql("DELETE FROM Classement");
    Rec_Classement k;
    using OpK = void (*)(Rec_Classement&);
    for (OpK op : {OpK(Classement_MoveFirst), OpK(Classement_FindById), OpK(Classement_FindByLib)}) {
        k.Cla_Id = 3;
        k.ClaLib = "Cru classé";
        op(k);
        EXPECT_EQ(gEtatClassement.Fin, -1);
        EXPECT_EQ(k.Cla_Id, 0);
        EXPECT_TRUE(k.ClaLib.estVide());
    }
}

TEST_F(CategTest, NamesWithApostrophesAndShortCodes)
{
    Rec_Categ c;
    c.CatLib = "Rosé d'Anjou";
    c.CatLAb = "";
    const int avant = gEtatCateg.Nb;
    Categ_AddNew(c);
    EXPECT_GT(c.Cat_Id, 0);
    EXPECT_EQ(gEtatCateg.Nb, avant + 1);
    EXPECT_EQ(c.CatLib.trimmed(), "Rosé d'Anjou");
    EXPECT_FALSE(c.CatMaj.estVide());
    EXPECT_EQ(gModifBase, "1");
    EXPECT_EQ(SqlValeur("SELECT CatLib FROM Categ WHERE Cat_Id = ?", {c.Cat_Id}).toString(), "Rosé d#Anjou");
    EXPECT_EQ(SqlValeur("SELECT CatLAb FROM Categ WHERE Cat_Id = ?", {c.Cat_Id}).toString(), QString(8, ' '));

    Rec_Categ t;
    // Upper case throughout, so É has to match the stored é; a comparison that folds only ASCII
    // letters would miss the row.
    t.CatLib = "ROSÉ D'ANJOU";
    Categ_FindByLib(t);
    EXPECT_EQ(gEtatCateg.Fin, 0);
    EXPECT_EQ(t.Cat_Id, c.Cat_Id);
    EXPECT_EQ(t.CatLib.trimmed(), "Rosé d'Anjou");
    EXPECT_EQ(t.CatLAb.str(), QString(8, ' '));

    // The record keeps the name as typed.
    t.CatLib = "Clairet d'été";
    Categ_Update(t);
    EXPECT_EQ(t.CatLib.trimmed(), "Clairet d'été");
    // Reading the row back shows that the apostrophe survives storage, which the record left by
    // the update cannot show.
    Categ_FindById(t);
    EXPECT_EQ(t.CatLib.trimmed(), "Clairet d'été");

    ui::StringListSink l;
    ListeCat(l);
    EXPECT_EQ(l.texts, QStringList{"Clairet d'été"});

    Categ_Delete();
    EXPECT_EQ(gEtatCateg.Nb, 0);
    EXPECT_EQ(gEtatCateg.Fin, -1);
}

// Stock built so that the filters show in the answers: Dupont holds Latour in red and rosé,
// Chevalier in white and Castello in red and a nameless colour, while Martin's white Latour must
// stay out of Dupont's lists.
class CategListesTest : public famb::Cave {
protected:
    void SetUp() override
    {
        Cave::SetUp();
        dupont = client("Dupont");
        const int autre = client("Martin");
        rouge = categ("Rouge");
        blanc = categ("Blanc");
        rose = categ("Rosé d#été");
        const int mil = mill("2015");
        const int cnt = cont("Bouteille");
        france = pays("France");
        bordeaux = terroir("Bordeaux", france);
        medoc = app("Médoc", france, bordeaux);
        graves = app("Graves", france, bordeaux);
        latour = cru("Latour", medoc);
        const int chevalier = cru("Chevalier", graves);
        italie = pays("Italie");
        const int toscane = terroir("Toscane", italie);
        const int chianti = cru("Castello", app("Chianti", italie, toscane));
        solde(dupont, latour, rouge, mil, cnt, 0);  // a zero balance counts
        solde(dupont, latour, rose, mil, cnt);
        solde(dupont, chevalier, blanc, mil, cnt);
        solde(dupont, chianti, rouge, mil, cnt);
        solde(dupont, chianti, categ(QString(32, u' ')), mil, cnt);  // a colour without a name
        solde(autre, latour, blanc, mil, cnt);
        // The lists take the owner and place from these global records, so they have to be set
        // before a list is filled.
        gClient.Cli_Id = dupont;
        gCru.Cru_Id = latour;
        gPays.Pay_Id = france;
        gTerroir.Ter_Id = bordeaux;
        gApp.App_Id = medoc;
        Categ_Open();
    }
    int dupont = 0, rouge = 0, blanc = 0, rose = 0, france = 0, bordeaux = 0, medoc = 0, graves = 0;
    int latour = 0, italie = 0;
};

TEST_F(CategListesTest, ColoursOfTheOwnersStockLines)
{
    ui::StringListSink l;
    l.AddItem("déjà là");
    // Adds to what the list holds, so the old entry stays; ListeCatCruCli below replaces the
    // content instead.
    ListeCatCru(l);
    l.texts.sort();
    EXPECT_EQ(l.texts, (QStringList{"Rosé d'été", "Rouge", "déjà là"}));

    ListeCatCruCli(l);
    EXPECT_EQ(l.texts, (QStringList{"Rosé d'été", "Rouge"}));

    struct Cas {
        int pay, ter, app, cru;
        QStringList attendu;  // sorted
    };
    // Names as the other lists show them: apostrophes back, trimmed.
    const Cas cas[] = {
        {0, 0, 0, 0, {"", "Blanc", "Rosé d'été", "Rouge"}},  // nothing chosen: every colour of the owner
        {1, 0, 0, 0, {"Blanc", "Rosé d'été", "Rouge"}},      // France only
        {1, 1, 0, 1, {"Blanc", "Rosé d'été", "Rouge"}},      // a wine without appellation narrows nothing
        {1, 1, 1, 0, {"Rosé d'été", "Rouge"}},               // Médoc
        {1, 1, 1, 1, {"Rosé d'été", "Rouge"}},               // Latour
        {0, 1, 1, 1, {"", "Blanc", "Rosé d'été", "Rouge"}},  // no country: the chain stops there
    };
    for (const Cas& k : cas) {
        gPayId = k.pay;
        gTerId = k.ter;
        gAppId = k.app;
        gCruId = k.cru;
        // The choices narrow from country down to wine and stop at the first 0. With 1, 1, 0, 1
        // the wine is ignored, so Chevalier's white stays; with 1, 1, 1, 0 only Médoc is left and
        // white goes.
        ListeCatCruCli2(l);
        QStringList t = l.texts;
        t.sort();
        EXPECT_EQ(t, k.attendu) << k.pay << k.ter << k.app << k.cru;
    }
    // Italy alone
    gPays.Pay_Id = italie;
    gPayId = italie;
    // The last case left region, appellation and wine at 1; a region of 0 stops the chain before
    // the other two.
    gTerId = 0;
    ListeCatCruCli2(l);
    l.texts.sort();
    EXPECT_EQ(l.texts, (QStringList{"", "Rouge"}));
    Selection_Clear();

    // The combo's entry finds the colour again (the find stores its apostrophes).
    Rec_Categ c;
    c.CatLib = "Rosé d'été";
    Categ_FindByLib(c);
    EXPECT_EQ(c.Cat_Id, rose);
}

TEST_F(ClassementTest, OlderFileGainsClassificationTable)
{
    VADU_FICHIER_SEUL("an older file without classifications");
    retire("Classement");
    Classement_Open();
    EXPECT_EQ(gEtatClassement.Ouvert, -1);
    EXPECT_EQ(gEtatClassement.Nb, 1);
    EXPECT_EQ(gEtatClassement.Fin, 0);
    EXPECT_EQ(gModifBase, "1");
    EXPECT_GT(gClassement.Cla_Id, 0);
    EXPECT_EQ(gClassement.ClaLib.trimmed(), "Divers");
    // Divers has six letters, so two blanks fill the 8-character code.
    EXPECT_EQ(gClassement.ClaLab.str(), "Divers  ");
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Classement").toInt(), 1);

    // Opened again on the same file: nothing more is created.
    Classement_Close();
    Classement_Open();
    EXPECT_EQ(gEtatClassement.Nb, 1);
}

TEST_F(ClassementTest, ClassificationTableThatExistsIsNeverRecreated)
{
    // Empty: stays empty.
    Classement_Open();
    // No Divers row here: the default row belongs to creating a missing table, not to finding one
    // empty.
    EXPECT_EQ(gEtatClassement.Nb, 0);
    EXPECT_EQ(gEtatClassement.Fin, -1);
    EXPECT_EQ(gModifBase, "0");
    Classement_Close();

    // Present but unreadable: the failure reaches the caller, nothing is dropped or added.
    VADU_FICHIER_SEUL("an older file's table in another shape");
    retire("Classement");
    Sql("CREATE TABLE Classement (Autre INTEGER)");
    Sql("INSERT INTO Classement VALUES (7)");
    EXPECT_ANY_THROW(Classement_Open());
    EXPECT_EQ(gEtatClassement.Ouvert, 0);
    EXPECT_EQ(SqlValeur("SELECT Autre FROM Classement").toInt(), 7);
}

TEST_F(ClassementTest, ClassificationUpdateRewritesTheRowLastReached)
{
    for (const char* nom : {"Grand cru", "Cru bourgeois"}) {
        Rec_Classement k;
        k.ClaLib = nom;
        Classement_AddNew(k);
    }
    Rec_Classement k;
    Classement_MoveFirst(k);
    // Walks go by name, so the row added second comes first, and the next move reaches Grand cru,
    // the one to be rewritten.
    EXPECT_EQ(k.ClaLib.trimmed(), "Cru bourgeois");
    Classement_MoveNext(k);
    k.ClaLib = "Grand cru d'Alsace";
    k.ClaLab = "GC";
    Classement_Update(k);
    EXPECT_EQ(k.ClaLib.trimmed(), "Grand cru d'Alsace");
    EXPECT_EQ(SqlValeur("SELECT ClaLib FROM Classement WHERE ClaLab = 'GC'").toString(),
              "Grand cru d#Alsace");
    // A write to the wrong row would have replaced this one.
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Classement WHERE ClaLib = 'Cru bourgeois'").toInt(), 1);

    Rec_Classement t;
    t.ClaLib = "Grand cru d'Alsace";
    Classement_FindByLib(t);
    EXPECT_EQ(t.ClaLab.trimmed(), "GC");
    ui::StringListSink l;
    ListeCla(l);
    EXPECT_EQ(l.texts, (QStringList{"Cru bourgeois", "Grand cru d'Alsace"}));
}

}  // namespace
