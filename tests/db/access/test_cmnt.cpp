/*
 * Saves a wine's free-text comment through the `Cmnt` functions and checks it in two ways: by the
 * globals they fill, and by a direct query on the table. A record names the wine by six ids, the
 * typed text goes in through `gCmntTexte` and comes back in `gComLib`, and `gEtatCmnt` tells
 * whether a row was found and how many there are. A find by key comes before each save.
 */
#include "RngCave.h"

namespace cave {
namespace {

class CmntTest : public RngCave {
protected:
    void SetUp() override
    {
        RngCave::SetUp();
        gPayId = kFrance, gTerId = kBordeaux, gCatId = kRouge, gAppId = kMedoc, gCruId = kLatour,
        gMilId = k2015;
    }
    void TearDown() override
    {
        // The ids chosen in `SetUp` are globals that outlive the fixture.
        Selection_Clear();
        RngCave::TearDown();
    }
    static void CleSelection(Rec_Cmnt& r)
    {
        r.Pay_Id = gPayId, r.Ter_Id = gTerId, r.Cat_Id = gCatId;
        r.App_Id = gAppId, r.Cru_Id = gCruId, r.Mil_Id = gMilId;
    }
};

// Gives exactly `n` characters, for `n` of at least 1. The closing "!" shows that the tail
// survived: for 128, eight motifs make 144 characters, cut to 127 plus the mark.
QString Texte(int n)
{
    const QString motif = QStringLiteral("Vin ample, épicé; ");
    QString t;
    while (t.size() < n)
        t += motif;
    return t.left(n - 1) + u'!';
}

TEST_F(CmntTest, SavedTextsComeBackWholeAcrossPieces)
{
    struct Cas {
        QString saisi;
        QString stocke;
        QString relu;
    };
    const Cas cas[] = {
        {"", " ", " "},  // emptied by the user: one blank replaces the old text
        {"  Souple  ", "Souple", "Souple"},
        {Texte(128), Texte(128), Texte(128)},
        {Texte(129), Texte(129), Texte(129)},
        {Texte(300), Texte(300), Texte(300)},
        {"   ", " ", " "},
        {"Note #1 d'été", "Note #1 d'été", "Note '1 d'été"},
    };
    for (const Cas& k : cas) {
        CleSelection(gCmnt);
        Cmnt_FindByKey(gCmnt);
        gCmntTexte = k.saisi;
        Cmnt_Save();
        EXPECT_TRUE(gCmntTexte.isEmpty());
        EXPECT_EQ(gEtatCmnt.Fin, 0);
        EXPECT_EQ(gComLib, k.relu);
        EXPECT_EQ(SqlValeur("SELECT ComLib FROM Cmnt").toString(), k.stocke);
        // Added once, then updated.
        EXPECT_EQ(SqlValeur("SELECT count(*) FROM Cmnt").toInt(), 1);
        EXPECT_EQ(gEtatCmnt.Nb, 1);
        // A fresh record holding only the wine's ids, so `Com_Id` has to come from the table.
        Rec_Cmnt r;
        CleSelection(r);
        Cmnt_FindByKey(r);
        EXPECT_EQ(gComLib, k.relu) << k.saisi.size();
        EXPECT_EQ(r.Com_Id, gCmnt.Com_Id);
    }
}

TEST_F(CmntTest, CommentFollowsAChangeOfTheWinesIdentity)
{
    CleSelection(gCmnt);
    Cmnt_FindByKey(gCmnt);
    EXPECT_EQ(gEtatCmnt.Fin, -1);
    EXPECT_TRUE(gComLib.isEmpty());
    gCmntTexte = "Garder";
    Cmnt_Save();

    gCmnt.Mil_Id = k2018;
    Cmnt_Update(gCmnt);
    EXPECT_EQ(gComLib, "Garder");
    // Joining the vintage to the text checks in one value that the row moved and kept its comment.
    EXPECT_EQ(SqlValeur("SELECT Mil_Id || ComLib FROM Cmnt").toString(), QString::number(k2018) + "Garder");

    Cmnt_Delete(gCmnt);
    EXPECT_EQ(gEtatCmnt.Nb, 0);
    EXPECT_EQ(gEtatCmnt.Fin, -1);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Cmnt").toInt(), 0);
}

}  // namespace
}  // namespace cave
