/*
 * Tests the rack accessors against the Rng table, with layouts passing through the work file that
 * gFicRngmnt names. Adding or updating a rack stores that file's bytes in the row, and a find
 * called with true writes the row's layout back to the file. Outcomes are read from gEtatRng,
 * where Nb counts the racks and Fin is 0 on a hit and -1 when there is no current rack.
 */
#include "RngCave.h"
#include "platform/ui/ListSink.h"
#include "platform/vb/Error.h"
#include "db/TableSet.h"

namespace cave {
namespace {

using RngTest = RngCave;

Rec_Rng RecRack(const QString& nom, int cli = kDupont)
{
    Rec_Rng r;
    r.Nom = nom;
    r.Cli_Id = cli;
    return r;
}

TEST_F(RngTest, LayoutsTravelByteExactThroughTheWorkFile)
{
    // Sizes around the chunk (16,384) and the one-piece threshold (1,048,576).
    const int tailles[] = {1, 16384, 16384 * 2 + 5, 1048577};
    QList<int> ids;
    for (int i = 0; i < 4; ++i) {
        // The third size, 32,773, is two full chunks plus 5 bytes; the last is one byte past the
        // threshold.
        const QByteArray plan = motif(tailles[i], i);
        ecrit(gFicRngmnt, plan);
        Rec_Rng r = RecRack(QStringLiteral("  Rack %1 ").arg(i));
        Rng_AddNew(r);
        EXPECT_GT(r.Rng_Id, 0);
        EXPECT_EQ(r.Nom.trimmed(), QStringLiteral("Rack %1").arg(i));
        EXPECT_EQ(gEtatRng.Nb, i + 1);
        EXPECT_EQ(lit(gFicRngmnt), plan) << tailles[i];
        ids << r.Rng_Id;
    }
    // Staging a rack rewrites the whole file: a shorter layout after a longer one leaves no tail.
    for (int i : {3, 0, 2, 1}) {
        // A find that misses empties this path, so it is set again before each staging.
        gFicRngmnt = gRepAppli + kFicRngmnt;
        Rec_Rng r = RecRack(QStringLiteral("Rack %1").arg(i));
        Rng_FindByNom(r, true);
        ASSERT_EQ(gEtatRng.Fin, 0);
        EXPECT_EQ(r.Rng_Id, ids[i]);
        EXPECT_EQ(lit(gFicRngmnt), motif(tailles[i], i)) << tailles[i];
    }
    // Without the flag the file is not touched.
    Rec_Rng r;
    r.Rng_Id = ids[3];
    Rng_FindById(r, false);
    EXPECT_EQ(r.Nom.trimmed(), "Rack 3");
    // Rack 1 was the last one staged, so its 16,384 bytes must still be there although the record
    // now holds rack 3.
    EXPECT_EQ(lit(gFicRngmnt), motif(tailles[1], 1));
}

TEST_F(RngTest, UpdateRewritesNameAndLayoutButKeepsTheOwner)
{
    Rack("Cave", kMartin, "ancien plan, plus long");
    Rec_Rng r = RecRack("Cave");
    // The name alone selects the rack: the record carries kDupont, yet kMartin's rack is found.
    Rng_FindByNom(r, true);
    ASSERT_EQ(gEtatRng.Fin, 0);
    // This must follow the find, which has just overwritten the file with the old layout.
    ecrit(gFicRngmnt, "neuf");
    r.Nom = "Cellier";
    r.Cli_Id = kDupont;
    Rng_Update(r);
    EXPECT_EQ(SqlValeur("SELECT Cli_Id FROM Rng WHERE Nom = 'Cellier'").toInt(), kMartin);
    EXPECT_EQ(SqlValeur("SELECT Tab FROM Rng WHERE Nom = 'Cellier'").toByteArray(), QByteArray("neuf"));
    EXPECT_EQ(gModifBase, "1");
}

TEST_F(RngTest, UnknownNameClearsTheRecordAndKeepsTheFile)
{
    Rack("Cave");
    ecrit(gFicRngmnt, "staged");
    Rec_Rng r = RecRack("Grenier");
    // A nonzero id shows that the miss really resets it.
    r.Rng_Id = 9;
    Rng_FindByNom(r, true);
    EXPECT_EQ(gEtatRng.Fin, -1);
    EXPECT_EQ(r.Nom.str(), QString(32, u' '));
    EXPECT_EQ(r.Rng_Id, 0);
    EXPECT_EQ(r.Cli_Id, 0);
    EXPECT_TRUE(gFicRngmnt.isEmpty());
    // The miss emptied gFicRngmnt, so the file is reached by its full path.
    EXPECT_EQ(lit(gRepAppli + kFicRngmnt), QByteArray("staged"));
}

TEST_F(RngTest, NamesWithApostrophesOrHashesRoundTrip)
{
    for (const char* nom : {"Cave d'en bas", "Mur #2", "l'Annexe#"}) {
        ecrit(gFicRngmnt, "p");
        Rec_Rng r = RecRack(QString::fromUtf8(nom));
        Rng_AddNew(r);
        EXPECT_EQ(SqlValeur("SELECT Nom FROM Rng WHERE Rng_Id = ?", {r.Rng_Id}).toString(), nom);
        Rec_Rng t = RecRack(QString::fromUtf8(nom));
        Rng_FindByNom(t, false);
        EXPECT_EQ(gEtatRng.Fin, 0) << nom;
        EXPECT_EQ(t.Nom.trimmed(), nom);
    }
    // The list shows the names as they are found again.
    gClient.Cli_Id = kDupont;
    ui::StringListSink l;
    ListeRngCli(l);
    // The order ignores case: by character code, "Mur #2" would come before "l'Annexe#".
    EXPECT_EQ(l.texts, QStringList({"Cave d'en bas", "l'Annexe#", "Mur #2"}));
}

TEST_F(RngTest, OwnerListAppends)
{
    Rack("B", kDupont);
    Rack("A", kDupont);
    Rack("C", kMartin);
    Rng_Open();  // a filler needs the database open
    ui::StringListSink l;
    l.AddItem("déjà");
    gClient.Cli_Id = kDupont;
    ListeRngCli(l);
    EXPECT_EQ(l.texts, QStringList({"déjà", "A", "B"}));
    // An owner without racks adds no entry and leaves the three existing ones in place.
    gClient.Cli_Id = 99;
    ListeRngCli(l);
    EXPECT_EQ(l.Count(), 3);
}

TEST_F(RngTest, MissingWorkFileStoresNothing)
{
    QFile::remove(gFicRngmnt);
    Rec_Rng r = RecRack("Cave");
    EXPECT_THROW(Rng_AddNew(r), vb::Error);
    EXPECT_EQ(gEtatRng.Nb, 0);
    // Nothing is left pending for a later move to write.
    Rng_MoveFirst(r, false);
    EXPECT_EQ(gEtatRng.Fin, -1);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Rng").toInt(), 0);
}

TEST_F(RngTest, DeleteTakesTheCellsWithIt)
{
    const int sol = Ligne(kDupont, {});
    const int rng = Rack("Cave");
    Cellule(rng, sol, "A", "1");
    Rec_Rng r = RecRack("Cave");
    Rng_FindByNom(r, false);
    // The delete takes no record, so the find before it must make the rack current.
    Rng_Delete();
    EXPECT_EQ(gEtatRng.Nb, 0);
    EXPECT_EQ(gEtatRng.Fin, -1);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM RDt").toInt(), 0);
}

TEST_F(RngTest, ClearKeepsTheOwner)
{
    gRng = RecRack("Cave", kMartin);
    gRng.Rng_Id = 4;
    Rng_Clear();
    EXPECT_EQ(gRng.Cli_Id, kMartin);
    // Only the owner survives; the id, name and stamp return to their blank values.
    EXPECT_EQ(gRng.Rng_Id, 0);
    EXPECT_EQ(gRng.Nom.str(), QString(32, u' '));
    EXPECT_EQ(gRng.RngMaj.str(), "0000000000000000");
}

}  // namespace
}  // namespace cave
