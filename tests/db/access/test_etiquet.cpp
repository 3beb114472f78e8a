/*
 * Checks how wine labels are searched, stored and converted, with their pictures passing between
 * the Etiquet table and a work file. gFicEtiquette names the picture file: an add reads the
 * picture from it, and a find that shows a label leaves it naming the work file, or empty when
 * there is no picture. The search for the nearest vintage also depends on gMill.MilLib, which must
 * be set before the call. The last two tests start from an older table that holds paths, and check
 * that an upgrade replaces them with the pictures or, if it fails, leaves them all in place.
 */
#include <QtCore/QRandomGenerator>

#include "RngCave.h"
#include "db/cellar/Upgrade.h"
#include "platform/ui/Modal.h"
#include "db/Schema.h"
#include "db/access/Mill.h"

namespace cave {
namespace {

class EtiquetTest : public RngCave {
protected:
    void SetUp() override
    {
        RngCave::SetUp();
        // Set after the base SetUp and kept for the whole test: the nearest vintage search can
        // then be given a blank record and still find the wine.
        gCatId = kRouge, gAppId = kMedoc, gCruId = kLatour;
    }
    void TearDown() override
    {
        Selection_Clear();
        RngCave::TearDown();
    }
    int Millesime(const QString& lib)
    {
        Sql("INSERT INTO Mill (MilLib, MilMaj) VALUES (?, 'x')", {lib});
        // The highest id is that of the row just inserted, as long as ids grow and nothing else
        // inserts in between.
        return SqlValeur("SELECT max(Mil_Id) FROM Mill").toInt();
    }
    // A label of Latour stored straight in the file; its id.
    int Etiquette(int mil, const QVariant& image)
    {
        // The five fixed ids must be those of the wine that SetUp selects, or the searches would
        // miss these rows. The image may be bytes, a path or null, depending on the form of the
        // table under test.
        Sql("INSERT INTO Etiquet (Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, EtiImg, EtiMaj) "
            "VALUES (1, 1, 1, 1, 1, ?, ?, 'x')",
            {mil, image});
        return SqlValeur("SELECT max(Eti_Id) FROM Etiquet").toInt();
    }
    // The label table of an older file: a path in a text column.
    void TableChemins()
    {
        // Called before any label is inserted, so that the paths go into a text column from the
        // start.
        TableAncienne("Etiquet", [](adodb::TableSpec& forme) {
            for (adodb::ColumnSpec& col : forme.columns)
                if (col.name == "EtiImg")
                    col = {"EtiImg", adodb::adVarWChar, 255, true, false, true};
        });
    }
    static Rec_Etiquet Cle(int mil)
    {
        Rec_Etiquet r;
        r.Pay_Id = kFrance, r.Ter_Id = kBordeaux, r.Cat_Id = kRouge;
        r.App_Id = kMedoc, r.Cru_Id = kLatour, r.Mil_Id = mil;
        return r;
    }
};

TEST_F(EtiquetTest, NearestEarlierVintageShowsItsLabel)
{
    const int m2005 = Millesime("2005"), m2010 = Millesime("2010"), point = Millesime(".");
    const int e2005 = Etiquette(m2005, QByteArray("image 2005"));
    const int e2010 = Etiquette(m2010, QByteArray("image 2010"));
    struct Cas {
        const char* millesime;
        int attendu;  // 0: none
    };
    auto verifie = [&](const Cas& k) {
        SCOPED_TRACE(k.millesime);
        Etiquet_Open();  // the query needs the database open
        gMill.MilLib = k.millesime;
        // The vintage id is 1 in every case while the expected labels differ, so the answer has to
        // come from the text in gMill.MilLib.
        gEtiquet = Cle(1);
        Etiquet_FindNearestMil(gEtiquet);
        EXPECT_EQ(gEtiquet.Eti_Id, k.attendu);
        if (k.attendu) {
            EXPECT_EQ(gEtatEtiquet.Fin, 0);
            EXPECT_EQ(gFicEtiquette, FicEtiquetteTravail());
            EXPECT_EQ(lit(gFicEtiquette),
                      SqlValeur("SELECT EtiImg FROM Etiquet WHERE Eti_Id = ?", {k.attendu}).toByteArray());
        } else {
            EXPECT_EQ(gEtatEtiquet.Fin, -1);
            EXPECT_EQ(gEtiquet.Cru_Id, 0);
            EXPECT_TRUE(gFicEtiquette.isEmpty());
            // An empty name is not enough here. The "2003" case runs right after "2007", which
            // wrote a work file, so the failed search must also remove that file.
            EXPECT_FALSE(QFile::exists(FicEtiquetteTravail()));
        }
    };
    // The latest vintage not after the one asked for wins: 2012 and 2010 give the label of 2010,
    // 2007 falls back to 2005, and 2003 comes before both and gives none.
    for (const Cas& k :
         {Cas{"2012", e2010}, Cas{"2010", e2010}, Cas{"2007", e2005}, Cas{"2003", 0}, Cas{"", 0}})
        verifie(k);
    // "." sorts below every vintage written with digits.
    const int ePoint = Etiquette(point, QByteArray("sans année"));
    // The new row was added by plain SQL, so the family is closed to make the next opening start
    // afresh. With "." in the table, 2003 now has an earlier label where it had none.
    Etiquet_Close();
    for (const Cas& k : {Cas{"2007", e2005}, Cas{"2003", ePoint}})
        verifie(k);
    // Another record is loaded, and the id found is the current label's too.
    gEtiquet = Rec_Etiquet();
    // Both records are blank at this point, so neither can supply the wine that is searched for.
    Rec_Etiquet autre;
    gMill.MilLib = "2012";
    Etiquet_FindNearestMil(autre);
    EXPECT_EQ(gEtiquet.Eti_Id, e2010);
    EXPECT_EQ(autre.Eti_Id, e2010);
    EXPECT_EQ(autre.Mil_Id, m2010);
}

TEST_F(EtiquetTest, PicturesTravelExactlyThroughTheWorkFile)
{
    const int m2018 = k2018;
    const QString choisi = gRepAppli + "choisie.jpg";
    // The large picture has 49159 bytes, three times 16384 plus 7, so a copy made in blocks of
    // 16384 would end on a short one.
    const QByteArray grande = motif(16384 * 3 + 7), petite = motif(10, 3);
    ecrit(choisi, grande);
    gFicEtiquette = choisi;
    gMill.MilLib = "2015";
    gEtiquet = Cle(k2015);
    Etiquet_AddNew(gEtiquet);
    EXPECT_GT(gEtiquet.Eti_Id, 0);
    EXPECT_EQ(gEtatEtiquet.Nb, 1);
    EXPECT_EQ(gEtiquet.Ter_Id, kBordeaux);
    EXPECT_EQ(lit(gFicEtiquette), grande);
    const int premiere = gEtiquet.Eti_Id;

    // The same source file is overwritten with other bytes. The first label must keep its large
    // picture, which is checked further down.
    ecrit(choisi, petite);
    gFicEtiquette = choisi;
    gMill.MilLib = "2018";
    gEtiquet = Cle(m2018);
    Etiquet_AddNew(gEtiquet);
    EXPECT_EQ(gEtatEtiquet.Nb, 2);
    // A smaller picture after a larger one: the work file holds it alone.
    EXPECT_EQ(lit(FicEtiquetteTravail()), petite);

    // Moved to another key with no file named: the stored picture stays.
    gEtiquet.Eti_Id = premiere;
    Etiquet_FindById(gEtiquet);
    // Emptied after the find, which names a picture file, and before the update, which would
    // otherwise have a file to store.
    gFicEtiquette.clear();
    gEtiquet.Cat_Id = kBlanc;
    Etiquet_Update(gEtiquet);
    EXPECT_EQ(SqlValeur("SELECT Cat_Id FROM Etiquet WHERE Eti_Id = ?", {premiere}).toInt(), kBlanc);
    EXPECT_EQ(SqlValeur("SELECT EtiImg FROM Etiquet WHERE Eti_Id = ?", {premiere}).toByteArray(), grande);

    Etiquet_Delete(gEtiquet);
    EXPECT_EQ(gEtatEtiquet.Nb, 1);
}

TEST_F(EtiquetTest, LabelWithoutPictureCountsAsNone)
{
    const int id = Etiquette(k2018, QVariant());
    // A file left over from an earlier label, to see whether a label without a picture touches it.
    ecrit(FicEtiquetteTravail(), "ancienne");
    Rec_Etiquet r;
    r.Eti_Id = id;
    Etiquet_FindById(r);
    // Fin says that nothing was found although the record is filled, so a caller that needs the
    // row itself must look at Eti_Id.
    EXPECT_EQ(gEtatEtiquet.Fin, -1);
    EXPECT_EQ(r.Eti_Id, id);
    EXPECT_EQ(r.Mil_Id, k2018);
    EXPECT_TRUE(gFicEtiquette.isEmpty());
    // Unlike a failed search for the nearest vintage, this find leaves the old work file on disk.
    // Only the empty gFicEtiquette tells that there is nothing to show.
    EXPECT_EQ(lit(FicEtiquetteTravail()), QByteArray("ancienne"));
}

TEST_F(EtiquetTest, OlderFilesGetTheirPicturesFromTheStoredPaths)
{
    VADU_FICHIER_SEUL("an older file's labels, their pictures stored as paths");
    TableChemins();
    const QString ici = gRepAppli + "ici.jpg";
    ecrit(ici, "image ici");
    ecrit(gRepAppli + "deplacee.jpg", "image déplacée");
    const int m1 = Millesime("2001"), m2 = Millesime("2002"), m3 = Millesime("2003"), m4 = Millesime("2004");
    const int a = Etiquette(m1, ici);
    // No file exists at this path, but one of the same name lies under gRepAppli, and the
    // conversion must fall back to it. That means taking the name after the last backslash,
    // whatever the platform.
    const int b = Etiquette(m2, QStringLiteral("C:\\Images\\deplacee.jpg"));
    const int c = Etiquette(m3, QStringLiteral("/nulle/part.jpg"));
    const int d = Etiquette(m4, QVariant());

    // The step of the labels' pictures: the wine whose file is missing told, with its path, and kept in its record.
    const ResultatMiseAJour r = testsupport::MetAJourDepuis(fichier, 3);
    ASSERT_TRUE(r.fait);
    // One notice for four labels: the first path is good, the second is recovered by its file
    // name, and the fourth label never had a path, so only 2003 is reported.
    ASSERT_EQ(r.avis.size(), 1);
    EXPECT_TRUE(r.avis[0].contains("Latour 2003 (/nulle/part.jpg)")) << r.avis[0].toStdString();
    EXPECT_FALSE(r.avis[0].contains("deplacee"));
    EXPECT_TRUE(SqlValeur("SELECT note FROM vadu_upgrade WHERE version = 4").toString().contains("/nulle/part.jpg"));
    Etiquet_Open();
    EXPECT_EQ(gEtatEtiquet.Nb, 4);
    const auto image = [&](int id) { return SqlValeur("SELECT EtiImg FROM Etiquet WHERE Eti_Id = ?", {id}); };
    EXPECT_EQ(image(a).toByteArray(), QByteArray("image ici"));
    EXPECT_EQ(image(b).toByteArray(), QString("image déplacée").toUtf8());
    EXPECT_TRUE(image(c).isNull());
    EXPECT_TRUE(image(d).isNull());
    // Compared with the type of another column rather than with a fixed name, so the check follows
    // the schema if that type changes.
    EXPECT_EQ(SqlValeur("SELECT type FROM pragma_table_info('Etiquet') WHERE name = 'EtiImg'").toString(),
              SqlValeur("SELECT type FROM pragma_table_info('Rng') WHERE name = 'Tab'").toString());

}

// A disk that fills while the pictures are stored: the conversion is undone
// whole, every label keeps its path, and the next opening converts them all.
TEST_F(EtiquetTest, AFullDiskDuringTheConversionKeepsEveryPath)
{
    VADU_FICHIER_SEUL("a full disk while an older file's pictures are stored");
    TableChemins();
    struct Etiq {
        int id;
        QString chemin;
        QByteArray octets;
    };
    std::vector<Etiq> etiquettes;
    for (int i = 0; i < 8; ++i) {
        QByteArray octets(48 * 1024, '\0');
        for (char& o : octets)
            o = char(QRandomGenerator::global()->bounded(256));
        const QString chemin = gRepAppli + QStringLiteral("etiquette%1.jpg").arg(i);
        ecrit(chemin, octets);
        etiquettes.push_back({Etiquette(Millesime(QString::number(2001 + i)), chemin), chemin, octets});
    }
    EXPECT_THROW(testsupport::MetAJourDepuis(fichier, 3, 1,
                                             [](adodb::Connection& c) {
                                                 const int pages = c.Scalar(QStringLiteral("PRAGMA page_count")).toInt();
                                                 // SQLite refuses to grow the file past this many
                                                 // pages. Eight pictures of 48 KiB need 384 KiB; with
                                                 // pages of 4096 bytes, 40 more pages hold 160 KiB,
                                                 // so the write fails after some pictures have gone
                                                 // in.
                                                 c.Scalar(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 40));
                                             }),
                 std::exception);
    // The type is read along with the value, since a path turned into bytes could still look the
    // same as text.
    for (const Etiq& e : etiquettes)
        EXPECT_EQ(SqlValeur("SELECT typeof(EtiImg) || ' ' || EtiImg FROM Etiquet WHERE Eti_Id = ?", {e.id})
                      .toString(),
                  QStringLiteral("text ") + e.chemin);
    // The version must stay at 3, because that is what makes the next upgrade run this step again.
    // The second call sets no page limit and can finish.
    EXPECT_EQ(SqlValeur("SELECT max(version) FROM vadu_schema").toInt(), 3);

    ASSERT_TRUE(testsupport::MetAJourDepuis(fichier, 3).fait);
    Etiquet_Open();
    for (const Etiq& e : etiquettes)
        EXPECT_EQ(SqlValeur("SELECT EtiImg FROM Etiquet WHERE Eti_Id = ?", {e.id}).toByteArray(), e.octets);
}

}  // namespace
}  // namespace cave
