/*
 * Checks how containers are added, found, renamed and listed, then which of them appear for an
 * owner's stock. Names pass through a record whose apostrophes are stored as "#" and turned back
 * on reading, so both the record and the raw column are compared. The stock lists take no criteria
 * as arguments: they read the owner, wine, category and vintage from the global records, which
 * must be set first.
 */
#include "test_categ_cave.h"

namespace {

using ContTest = famb::Cave;

TEST_F(ContTest, ContainerNamesCodesAndVolumes)
{
    struct Cas {
        const char* nom;
        const char* code;
        float vol;
        const char* stocke;
    };
    const Cas cas[] = {
        {"Pot d'un litre", "d'or", 1.0f, "Pot d#un litre"},
        {"Demi", "", 0.375f, "Demi"},
        {"", "X", 3.0f, "                                "},  // found again by its blank name
    };
    for (const Cas& k : cas) {
        Rec_Cont c;
        c.CntLib = k.nom;
        c.CntLAb = k.code;
        c.CntVol = k.vol;
        Cont_AddNew(c);
        EXPECT_EQ(gEtatCont.Fin, 0) << k.nom;
        EXPECT_GT(c.Cnt_Id, 0);
        // Exact comparison holds because 1, 0.375 and 3 have exact binary forms as floats.
        EXPECT_EQ(c.CntVol, k.vol);
        EXPECT_EQ(c.CntLAb.trimmed(), k.code);
        EXPECT_EQ(SqlValeur("SELECT CntLib FROM Cont WHERE Cnt_Id = ?", {c.Cnt_Id}).toString(), k.stocke);
    }
    // Found by the name as typed or as stored.
    for (const char* nom : {"pot d'un litre", "Pot d#un litre"}) {
        Rec_Cont c;
        c.CntLib = nom;
        Cont_FindByLib(c);
        EXPECT_EQ(gEtatCont.Fin, 0) << nom;
        EXPECT_EQ(c.CntLib.trimmed(), "Pot d'un litre");
        EXPECT_EQ(c.CntLAb.trimmed(), "d'or");
    }
    ui::StringListSink l;
    ListeCnt(l);
    EXPECT_EQ(l.texts, (QStringList{"", "Demi", "Pot d'un litre"}));

    // A rename leaves the recordset as it was, and the new name is found.
    Rec_Cont c;
    c.CntLib = "Demi";
    Cont_FindByLib(c);
    // The record still carries the id and volume read by the find, so finding 0.375 under the new
    // name shows that the same row was renamed.
    c.CntLib = "Fillette";
    Cont_Update(c);
    Rec_Cont t;
    t.CntLib = "Fillette";
    Cont_FindByLib(t);
    EXPECT_EQ(gEtatCont.Fin, 0);
    EXPECT_EQ(t.CntVol, 0.375f);
}

TEST_F(ContTest, ContainersOfTheOwnersStock)
{
    Sql("INSERT INTO Cont (CntLib, CntLAb, CntVol, CntMaj) VALUES ('Bouteille', ' ', 0.75, 'x')");
    Sql("INSERT INTO Cond (CndLib, CndLab, QtéCnd, Cnt_Id, CndMaj) VALUES ('Carton', ' ', 6, 1, 'x')");
    // The first row of a table that starts empty; the packaging row above already refers to it as
    // 1.
    const int bouteille = 1;
    const int magnum = cont("Magnum d#or", 1.5);
    const int jero = cont("Jéroboam", 3);
    // No stock line uses this one, so neither list may show it.
    cont("Nabuchodonosor", 15);
    const int cli = client("Dupont");
    const int autre = client("Martin");
    const int rouge = categ("Rouge");
    const int v15 = mill("2015"), v16 = mill("2016");
    const int france = pays("France");
    const int latour = cru("Latour", app("Pauillac", france, terroir("Bordeaux", france)));
    solde(cli, latour, rouge, v15, bouteille, 0);  // a zero balance counts
    solde(cli, latour, rouge, v15, magnum);
    solde(cli, latour, rouge, v16, magnum);  // listed once
    solde(cli, latour, rouge, v16, jero);
    solde(autre, latour, rouge, v15, cont("Balthazar", 12));

    Cond_Open();
    EXPECT_EQ(gEtatCond.Nb, 1);
    EXPECT_EQ(gEtatCond.Fin, 0);
    gClient.Cli_Id = cli;
    gCru.Cru_Id = latour;
    gCateg.Cat_Id = rouge;
    gMill.Mil_Id = v15;
    ui::StringListSink l;
    ListeCntMil(l);
    // Jéroboam is missing because its only line is for 2016.
    EXPECT_EQ(l.texts, (QStringList{"Bouteille", "Magnum d'or"}));
    l.Clear();
    ListeCntCru(l);
    // The vintage is still set to 2015, yet Jéroboam appears: this list covers all the wine's
    // vintages. The order is by name, not by volume, and Balthazar stays out as another owner's.
    EXPECT_EQ(l.texts, (QStringList{"Bouteille", "Jéroboam", "Magnum d'or"}));
    Cond_Close();
    EXPECT_EQ(gEtatCond.Ouvert, 0);
}

}  // namespace
