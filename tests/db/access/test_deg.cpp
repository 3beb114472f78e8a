/*
 * Stores, finds, updates and deletes rows of Deg in a test cellar and checks both the table and
 * the state left in gEtatDeg. Each test builds a record with Fiche, then sets the global selection
 * or the current records, because the finds take their key from those globals. Fin is 0 when a row
 * was reached and -1 when none was, while Nb counts the rows. The globals outlive a test, so the
 * selection is cleared before the cellar is torn down.
 */
#include "RngCave.h"
#include "db/access/App.h"
#include "db/access/Categ.h"
#include "db/access/Cru.h"
#include "db/access/Mill.h"
#include "db/access/Terroir.h"
#include "db/TableSet.h"

namespace cave {
namespace {

class DegTest : public RngCave {
protected:
    void TearDown() override
    {
        Selection_Clear();
        RngCave::TearDown();
    }
    static Rec_Deg Fiche(int cli, Vin v, int pay = kFrance)
    {
        Rec_Deg r;
        r.Cli_Id = cli, r.Pay_Id = pay, r.Ter_Id = kBordeaux, r.Cat_Id = v.cat;
        r.App_Id = kMedoc, r.Cru_Id = v.cru, r.Mil_Id = v.mil;
        return r;
    }
    static void Selection(int cli, Vin v)
    {
        gCliId = cli, gPayId = kFrance, gTerId = kBordeaux, gCatId = v.cat;
        gAppId = kMedoc, gCruId = v.cru, gMilId = v.mil;
    }
};

TEST_F(DegTest, EmptyTableFindsNothing)
{
    Selection(kDupont, {});
    Rec_Deg r = Fiche(kDupont, {});
    // Set before the find so that its clearing shows: a miss must wipe the id and the marks as
    // well as the key.
    r.Deg_Id = 3;
    r.Check[0] = true;
    Deg_FindByKey(r);
    EXPECT_EQ(gEtatDeg.Fin, -1);
    EXPECT_EQ(r.Deg_Id, 0);
    EXPECT_EQ(r.Cru_Id, 0);
    EXPECT_FALSE(r.Check[0]);
    EXPECT_TRUE(gEtatDeg.Rs->Filter().empty());
}

TEST_F(DegTest, MarksAreStoredOneByOne)
{
    Rec_Deg r = Fiche(kDupont, {});
    r.Check[0] = r.Check[4] = r.Check[63] = true;
    Deg_AddNew(r);
    EXPECT_GT(r.Deg_Id, 0);
    EXPECT_EQ(gEtatDeg.Fin, 0);
    EXPECT_EQ(gEtatDeg.Nb, 1);
    // Check[i] goes to the column numbered i + 1, so 0, 4 and 63 are Check01, Check05 and Check64,
    // and three marks add up to -3.
    EXPECT_EQ(SqlValeur("SELECT Check01 + Check05 + Check64 FROM Deg").toInt(), -3);  // Yes is -1

    // The key comes from the selection, not from the record.
    Rec_Deg autre = Fiche(kMartin, {});
    Deg_AddNew(autre);
    Selection(kDupont, {});
    // No row has this key, so a find that used the record would end with Fin at -1.
    Rec_Deg lu = Fiche(kMartin, {kBlanc, kMargaux, k2018});
    Deg_FindByKey(lu);
    ASSERT_EQ(gEtatDeg.Fin, 0);
    EXPECT_EQ(lu.Cli_Id, kDupont);
    for (size_t i = 0; i < 64; ++i)
        EXPECT_EQ(lu.Check[i], i == 0 || i == 4 || i == 63) << i + 1;

    lu.Check[4] = false;
    lu.Check[31] = true;
    Deg_Update(lu);
    EXPECT_EQ(SqlValeur("SELECT Check05 FROM Deg WHERE Cli_Id = ?", {kDupont}), QVariant(0));
    EXPECT_EQ(SqlValeur("SELECT Check32 FROM Deg WHERE Cli_Id = ?", {kDupont}).toInt(), -1);
}

TEST_F(DegTest, FindWithoutTheCountry)
{
    Sql("INSERT INTO Pays (PayLib, PayLAb, Pay_Id, PayMaj) VALUES ('Italie', ' ', 2, 'x')");
    Rec_Deg r = Fiche(kMartin, {}, 2);
    Deg_AddNew(r);
    gClient.Cli_Id = kMartin;
    gTerroir.Ter_Id = kBordeaux;
    gCateg.Cat_Id = kRouge;
    gApp.App_Id = kMedoc;
    gCru.Cru_Id = kLatour;
    gMill.Mil_Id = k2015;
    Deg_FindByKeyNoPays(gDegNouv);
    EXPECT_EQ(gEtatDeg.Fin, 0);
    EXPECT_EQ(gDegNouv.Deg_Id, r.Deg_Id);
    // The vintage alone changes, which is enough to miss: leaving out the country loosens no other
    // part of the key.
    gMill.Mil_Id = k2018;
    Deg_FindByKeyNoPays(gDegNouv);
    EXPECT_EQ(gEtatDeg.Fin, -1);
}

TEST_F(DegTest, DeleteByIdLeavesTheChangeFlag)
{
    Rec_Deg r = Fiche(kDupont, {});
    Deg_AddNew(r);
    // Reset after the add, so that what is read below can only come from the delete.
    gModifBase = "0";
    Deg_Delete(r);
    EXPECT_EQ(gModifBase, "0");
    EXPECT_EQ(gEtatDeg.Nb, 0);
    EXPECT_EQ(gEtatDeg.Fin, -1);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Deg").toInt(), 0);
}

}  // namespace
}  // namespace cave
