/*
 * Exercises the dish types and dishes through their open, add, find, update and list functions,
 * then reads the database with SqlValeur to see what was really stored. The functions share global
 * state: gEtatTypMet and gEtatMet hold the open flag, the row count and Fin, which is 0 on a
 * current row and -1 without one. gTypMet and gClient choose what the list fillers return. A dish
 * carries the TMt_Id of its type, so the type is added first.
 */
#include "test_categ_cave.h"

namespace {

using MetTest = famb::Cave;

TEST_F(MetTest, OlderFileGainsEmptyDishTables)
{
    VADU_FICHIER_SEUL("an older file without dish tables");
    // With both tables taken away, the two opens must still end open (Ouvert -1), with no rows and
    // no current row.
    retire("Met");
    retire("TypMet");
    TypMet_Open();
    Met_Open();
    for (Rec_EtatTable* e : {&gEtatTypMet, &gEtatMet}) {
        EXPECT_EQ(e->Ouvert, -1);
        EXPECT_EQ(e->Nb, 0);
        EXPECT_EQ(e->Fin, -1);
    }
    // Opened again: the tables are there now.
    Met_Close();
    famille::Close(gEtatTypMet);
    TypMet_Open();
    Met_Open();
    Rec_TypMet t;
    t.TMtLib = "Plat d'hiver";
    TypMet_AddNew(t);
    // The apostrophe is stored as # and turned back when the list is filled.
    EXPECT_EQ(SqlValeur("SELECT TMtLib FROM TypMet").toString(), "Plat d#hiver");
    ui::StringListSink l;
    ListeTMt(l);
    EXPECT_EQ(l.texts, QStringList{"Plat d'hiver"});
}

TEST_F(MetTest, DishNamesInTheirWideField)
{
    Rec_TypMet t;
    t.TMtLib = "Viandes";
    TypMet_AddNew(t);
    // The text has 48 characters and its first 32 are "Pièce de bœuf en croûte et sauce". The cut
    // falls before the apostrophe, so the stored and reread forms are equal.
    const QString long40 = "Pièce de bœuf en croûte et sauce au vin d'Arbois";
    struct Cas {
        QString nom;
        QString stocke;
        QString relu;
    };
    const Cas cas[] = {
        {"Bœuf bourguignon", "Bœuf bourguignon", "Bœuf bourguignon"},
        {"Coq l'ancienne", "Coq l#ancienne", "Coq l'ancienne"},
        {"", QString(32, u' '), ""},
        {long40, long40.left(32).trimmed(), long40.left(32).trimmed()},  // cut at the column's width
    };
    for (const Cas& k : cas) {
        Rec_Met m;
        m.MetLib = k.nom;
        m.TMt_Id = t.TMt_Id;
        Met_AddNew(m);
        EXPECT_EQ(gEtatMet.Fin, 0) << k.nom.toStdString();
        EXPECT_GT(m.Met_Id, 0);
        // The record pads the name to 64 characters although the column keeps 32, so the expected
        // text is widened too.
        EXPECT_EQ(m.MetLib.str(), vb::Fixed(k.relu, 64));
        EXPECT_EQ(SqlValeur("SELECT MetLib FROM Met WHERE Met_Id = ?", {m.Met_Id}).toString(), k.stocke);
        EXPECT_TRUE(SqlValeur("SELECT MetRec FROM Met WHERE Met_Id = ?", {m.Met_Id}).isNull());
    }

    // A successful find leaves the recipe of the record alone; a failed one empties it.
    Rec_Met m;
    // The capitals and the typed apostrophe must both still lead to the row stored as "Coq
    // l#ancienne".
    m.MetLib = "COQ L'ANCIENNE";
    m.MetRec = "notes";
    Met_FindByLib(m);
    EXPECT_EQ(gEtatMet.Fin, 0);
    EXPECT_EQ(m.MetRec, "notes");
    EXPECT_EQ(m.TMt_Id, t.TMt_Id);
    m.MetLib = "Absent";
    Met_FindByLib(m);
    EXPECT_EQ(gEtatMet.Fin, -1);
    EXPECT_TRUE(m.MetRec.isEmpty());
    EXPECT_EQ(m.MetLib.str(), QString(64, u' '));

    gTypMet.TMt_Id = t.TMt_Id;
    ui::StringListSink l;
    ListeMetTMt(l);
    EXPECT_EQ(l.texts.size(), 4);
    // In name order the empty name comes first and "Bœuf bourguignon" second, which puts this one
    // at index 2.
    EXPECT_EQ(l.texts.value(2), "Coq l'ancienne");
    // No dish has this type id, so the filler adds nothing, and the four names already in the sink
    // stay.
    gTypMet.TMt_Id = t.TMt_Id + 1;
    ListeMetTMt2(l);
    EXPECT_EQ(l.texts.size(), 4);
}

TEST_F(MetTest, RecipeOfTheCurrentRowIsKeptOnClose)
{
    Rec_TypMet t;
    t.TMtLib = "Poissons";
    TypMet_AddNew(t);
    Rec_Met m;
    m.MetLib = "Sole meunière";
    m.TMt_Id = t.TMt_Id;
    Met_AddNew(m);
    Met_FindById(m);
    // The recipe is set straight on the recordset with no update call, so Met_Close has to save
    // the pending edit.
    gEtatMet.Rs->Fields(QStringLiteral("MetRec")) = QStringLiteral("{\\rtf1 Beurre}");
    Met_Close();
    EXPECT_EQ(SqlValeur("SELECT MetRec FROM Met").toString(), "{\\rtf1 Beurre}");

    // A rename leaves the recipe alone.
    Met_FindById(m);
    m.MetLib = "Sole";
    // A find does not load the recipe into m, so an update that wrote MetRec would wipe the
    // column.
    Met_Update(m);
    EXPECT_EQ(SqlValeur("SELECT MetRec FROM Met").toString(), "{\\rtf1 Beurre}");
}

TEST_F(MetTest, DishTypesOfTheOwnersPairings)
{
    const int cli = client("Dupont");
    const int autre = client("Martin");
    const int rouge = categ("Rouge");
    const int mil = mill("2015");
    const int france = pays("France");
    const int ter = terroir("Bordeaux", france);
    const int pauillac = app("Pauillac", france, ter);
    const int latour = cru("Latour", pauillac);
    const int margaux = cru("Margaux", pauillac);
    const int viandes = ajoute("TypMet", "TMtLib, TMtMaj", {"Viandes", "x"}, "TMt_Id");
    const int gibier = ajoute("TypMet", "TMtLib, TMtMaj", {"Gibier", "x"}, "TMt_Id");
    ajoute("TypMet", "TMtLib, TMtMaj", {"Desserts", "x"}, "TMt_Id");
    const int agneau = ajoute("Met", "MetLib, TMt_Id, MetMaj", {"Agneau", viandes, "x"}, "Met_Id");
    const int boeuf = ajoute("Met", "MetLib, TMt_Id, MetMaj", {"Bœuf", viandes, "x"}, "Met_Id");
    const int lievre = ajoute("Met", "MetLib, TMt_Id, MetMaj", {"Lièvre", gibier, "x"}, "Met_Id");
    auto accord = [&](int cruId, int met, int tmt, int c) {
        ajoute("CruMet", "Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, Met_Id, TMt_Id, Cli_Id, CMtMaj",
               {france, ter, rouge, pauillac, cruId, mil, met, tmt, c, "x"}, "CMt_Id");
    };
    accord(latour, agneau, viandes, cli);
    accord(latour, boeuf, viandes, cli);
    accord(margaux, agneau, viandes, cli);
    accord(margaux, lievre, gibier, autre);

    TypMet_Open();
    gClient.Cli_Id = cli;
    ui::StringListSink l;
    ListeTMtCli(l);
    // Three pairings of this owner lead to "Viandes", which is listed once. "Gibier" is paired
    // only by the other owner and "Desserts" by nobody.
    EXPECT_EQ(l.texts, QStringList{"Viandes"});
}

}  // namespace
