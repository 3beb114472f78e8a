#include <gtest/gtest.h>

#include "CaveTest.h"
#include "base/MVadu1.h"
#include "db/TableSet.h"
#include "db/Connexion.h"
#include "platform/vb/Vb.h"

using namespace cave;

namespace {

class SortieTest : public CaveTest {
protected:
    // An exit table made before the day and month texts.
    void AncienneTable()
    {
        Sql("ALTER TABLE Sortie DROP COLUMN Dat1");
        Sql("ALTER TABLE Sortie DROP COLUMN Dat2");
    }
    // An exit of the Latour 2015 in bottles in such a table; its id.
    int AncienneSortie(int cli, double date)
    {
        Sql("INSERT INTO Sortie (Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, Cnt_Id, Cnd_Id, "
            "QtéCnd, "
            "QtéCnt, PrixUn, PrixUE, DevOri, MntOri, Date, MvSMaj) VALUES "
            "(?,1,1,1,1,1,1,1,0,0,6,10,10,'EUR',0,?,'x')",
            {cli, date});
        return SqlValeur("SELECT max(MvS_Id) FROM Sortie").toInt();
    }
    int Colonnes() { return SqlValeur("SELECT count(*) FROM pragma_table_info('Sortie')").toInt(); }
};

TEST_F(SortieTest, AddNewReloadsTheExitItInserted)
{
    const int premiere = Mouvement("Sortie", kDupont, {});
    Sortie_Open();
    const int nb = gEtatSortie.Nb;

    Rec_Sortie r = Cle<Rec_Sortie>(kDupont, {});
    r.QtéCnt = 2;
    r.Date = 45000;
    r.Dat1 = "20230303";
    r.Fou_Id = 77;
    Sortie_AddNew(r);
    EXPECT_EQ(gEtatSortie.Fin, 0);
    EXPECT_GT(r.MvS_Id, premiere);
    EXPECT_EQ(r.QtéCnt, 2);
    EXPECT_EQ(r.Fou_Id, 77);
    EXPECT_EQ(gEtatSortie.Nb, nb + 1);
    EXPECT_EQ(SqlValeur("SELECT Dat2 FROM Sortie WHERE MvS_Id = ?", {r.MvS_Id}).toString(), "      ");

    // The key find still gives the first exit of the key.
    Rec_Sortie k = Cle<Rec_Sortie>(kDupont, {});
    Sortie_FindByKey(k);
    EXPECT_EQ(k.MvS_Id, premiere);

    // Another owner's exit: stored, reloaded by its id, not counted.
    Rec_Sortie m = Cle<Rec_Sortie>(kMartin, {});
    m.QtéCnt = 3;
    Sortie_AddNew(m);
    EXPECT_EQ(gEtatSortie.Fin, 0);
    EXPECT_GT(m.MvS_Id, r.MvS_Id);
    EXPECT_EQ(gEtatSortie.Nb, nb + 1);
    EXPECT_EQ(SqlValeur("SELECT QtéCnt FROM Sortie WHERE MvS_Id = ?", {m.MvS_Id}).toInt(), 3);

    // The cellar book's entry-shaped record.
    gMvtTmp.Fou_Id = 5;
    gMvtTmp.MvE_Id = r.MvS_Id;
    Sortie_FindById(gMvtTmp);
    EXPECT_EQ(gEtatSortie.Fin, 0);
    EXPECT_EQ(gMvtTmp.QtéCnt, 2);
    EXPECT_EQ(gMvtTmp.Dat1.str(), "20230303");
    EXPECT_EQ(gMvtTmp.Fou_Id, 5);

    r.Pay_Id = kFrance;
    r.Ter_Id = kBourgogne;
    Sortie_Update(r);
    EXPECT_EQ(SqlValeur("SELECT Ter_Id FROM Sortie WHERE MvS_Id = ?", {r.MvS_Id}).toInt(), kBourgogne);
}

TEST_F(SortieTest, OlderTableGetsItsDatesForEveryOwner)
{
    VADU_FICHIER_SEUL("an older file's exit table, without its day and month texts");
    const int avant = Colonnes();
    AncienneTable();
    ASSERT_EQ(Colonnes(), avant - 2);
    const double jour = vb::DateSerial(2014, 3, 7);
    // The current owner has no exit: the table is brought up to date all the same.
    const int e1 = AncienneSortie(kMartin, jour);
    const int e2 = AncienneSortie(kMartin, jour + 30);
    // The design's step of the exits' dates, as the opening runs it.
    ASSERT_TRUE(testsupport::MetAJourDepuis(fichier, 0).fait);
    Sortie_Open();
    EXPECT_EQ(Colonnes(), avant);
    EXPECT_EQ(gEtatSortie.Nb, 0);
    struct Cas {
        int id;
        const char *dat1, *dat2;
    };
    for (const Cas& k : {Cas{e1, "20140307", "201403"}, Cas{e2, "20140406", "201404"}}) {
        EXPECT_EQ(SqlValeur("SELECT Dat1 || '|' || Dat2 FROM Sortie WHERE MvS_Id = ?", {k.id}).toString(),
                  QString::fromUtf8(k.dat1) + u'|' + QString::fromUtf8(k.dat2));
    }
    // Their owner reads them with the columns.
    Sortie_Close();
    Proprietaire(kMartin);
    Rec_Sortie r;
    r.MvS_Id = e2;
    Sortie_FindById(r);
    EXPECT_EQ(r.Dat2.str(), "201404");
}

TEST_F(SortieTest, CurrentTableIsLeftAloneAndOpenLoadsNoRecord)
{
    const int id = Mouvement("Sortie", kDupont, {});
    gSortie = Cle<Rec_Sortie>(kDupont, {kBlanc, kMargaux});
    gSortie.QtéCnt = 4;
    Sortie_Open();
    EXPECT_EQ(gEtatSortie.Nb, 1);
    EXPECT_EQ(gModifBase, "0");
    EXPECT_EQ(SqlValeur("SELECT MvSMaj FROM Sortie WHERE MvS_Id = ?", {id}).toString(), "x");
    // A record being filled for an insertion is not overwritten by the open.
    EXPECT_EQ(gSortie.Cru_Id, kMargaux);
    EXPECT_EQ(gSortie.QtéCnt, 4);

    gSortie.Pay_Id = 9;
    gSortie.Fou_Id = 3;
    Sortie_Clear();
    EXPECT_EQ(gSortie.Pay_Id, 0);
    EXPECT_EQ(gSortie.Fou_Id, 3);
    EXPECT_EQ(gSortie.Dat2.str(), "      ");
    EXPECT_EQ(gSortie.MvSMaj.str(), "0000000000000000");
}

}  // namespace
