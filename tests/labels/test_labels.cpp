// Label windows, the collar window and the printed collars, on the sample cellar.
#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <gtest/gtest.h>

#include "DbSupport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Selection.h"
#include "base/Messages.h"
#include "base/Nombres.h"
#include "db/Connexion.h"
#include "db/TableSet.h"
#include "platform/adodb/Engine.h"
#include "platform/vb/Error.h"
#include "db/cellar/Ouverture.h"
#include "db/access/Setting.h"
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Categ.h"
#include "db/access/Cru.h"
#include "db/access/Etiquet.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/Terroir.h"
#include "db/access/Titre.h"
#include "labels/Collerettes.h"
#include "labels/Etiquette.h"
#include "labels/Filtre.h"
#include "labels/Fvadu52.h"
#include "labels/FvaduH.h"
#include "labels/FvaduN.h"
#include "platform/adodb/Connection.h"
#include "platform/print/PaintPrinter.h"
#include "platform/print/RecordingPrinter.h"
#include "platform/vb/Vb.h"
#include "ui/main/Commandes.h"

namespace {

// A picture of w x h in a format: its left half red, its right half blue,
// stripes over both so that it weighs what a photo does; transparent: its
// corner see-through. quart: the camera was turned a quarter clockwise (an
// Exif orientation of 6 in a JPEG).
QByteArray ImageFichier(int w, int h, const char* format, bool transparente = false, bool quart = false)
{
    // The alpha format is used just for the transparent picture. StoredToFitALabel expects an
    // opaque PNG to come back as JPEG without an alpha channel, so the other pictures must not
    // carry one.
    QImage i(w, h, transparente ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    i.fill(Qt::blue);
    {
        // The painter has a block of its own so that it has ended before setPixel and save touch
        // the same image.
        QPainter p(&i);
        p.fillRect(0, 0, w / 2, h, Qt::red);
        // An alpha of 60 out of 255 tints without hiding: red turns to about (255, 60, 60) and
        // blue to about (60, 60, 255). The leading channel stays at 255, so the colour checks
        // above 200 still tell the two halves apart on a stripe.
        p.setPen(QColor(255, 255, 255, 60));
        for (int y = 0; y < h; y += 7)
            p.drawLine(0, y, w, y + 3);
    }
    if (transparente)
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                i.setPixel(x, y, qRgba(0, 0, 0, 0));
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    // For JPEG, 90 is a high quality; for PNG, Qt reads a high number as light compression. Both
    // give heavy files, which the tests need when they expect the stored picture to weigh less
    // than the source.
    i.save(&buf, format, 90);
    if (quart) {
        // After the JPEG's start: an APP1 segment holding one Exif entry, the orientation.
        const char exif[] = "\xFF\xE1\x00\x22"
                            "Exif\0\0"
                            "II*\0\x08\0\0\0"
                            "\x01\0"
                            "\x12\x01\x03\0\x01\0\0\0\x06\0\0\0"
                            "\0\0\0\0";
        // Offset 2 lies just behind the two-byte start marker of a JPEG. The length is given
        // because the segment holds zero bytes, where a plain C string would end; the minus 1
        // drops the literal's own terminator. The literal is cut into pieces partly because a hex
        // escape takes in each hex digit that follows: "\x22" joined to "Exif" would swallow the
        // E.
        b.insert(2, QByteArray(exif, sizeof exif - 1));
    }
    return b;
}

// A small opaque picture of one colour. It fits a label and is a PNG already, so it is stored byte
// for byte, and tests can compare the stored bytes with what this returned.
QByteArray Png(int w, int h, QColor c)
{
    QImage i(w, h, QImage::Format_RGB32);
    i.fill(c);
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    i.save(&buf, "PNG");
    return b;
}

// Each test works on its own copy of the sample cellar. The windows take their wine from global
// selection variables and the current label from gEtiquet, so the helpers set those globals before
// opening a window. The checks read the database over a separate connection, which shows what was
// written and not what the window holds in memory.
class LabelTest : public testsupport::BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        testsupport::CopieBaseExemple(*folder, folder->file(kBaseExemple));
        gFicPath.clear();  // no file chosen: the sample opens
        Ouvrir_Base();
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on with a
        // cellar that did not open.
        ASSERT_EQ(gBaseOuverte, -1);
        adresses.clear();
        // The addresses the windows want opened are collected in a list the tests can read. The
        // lambda keeps this, so each test's SetUp puts in one that points to its own fixture.
        gOuvreAdresse = [this](const QString& a) { adresses << a; };
        // The searches work through the global record: the name goes in, and the ids are read back
        // from the same record. This way no id of the sample cellar is written into the tests.
        gCru.CruLib = QStringLiteral("Mas des Garrigues");
        Cru_FindByLib(gCru);
        cru = gCru.Cru_Id;
        app = gCru.App_Id;
        pays = gCru.Pay_Id;
        ter = gCru.Ter_Id;
        rouge = Colour("Red");
        blanc = Colour("White");
        // Vintage adds the ones the cellar lacks. It is done before a window opens, because
        // setCurrentText on a list that is not editable changes nothing when the text is absent.
        for (const char* m : {"2003", "2005", "2010"})
            Vintage(m);
    }
    void SansEtiquettes()
    {
        // This deletion goes over a separate connection, past the Etiquet functions, so
        // Etiquet_Close follows it. The same pair stands in
        // SavesNeverOverwriteAnotherVintageAndDeleteShowsTheEarlierOne.
        Sql("DELETE FROM Etiquet");
        Etiquet_Close();
    }
    void TearDown() override
    {
        // A test stopped by an ASSERT leaves its window open; such windows are deleted before the
        // base class cleans up. topLevelWidgets returns a list by value, so deleting inside the
        // loop does not disturb it.
        for (QWidget* w : QApplication::topLevelWidgets())
            delete w;
        BaseTest::TearDown();
    }
    // SQL on the cellar in use.
    void Sql(const QString& sql, const QVariantList& params = {})
    {
        // Each call opens its own connection on gFicPath, the cellar in use, apart from the one
        // the windows work with.
        adodb::Connection c;
        c.Open(gFicPath);
        c.Execute(sql, params);
    }
    QVariant SqlValeur(const QString& sql, const QVariantList& params = {})
    {
        adodb::Connection c;
        c.Open(gFicPath);
        return c.Scalar(sql, params);
    }
    int32_t Colour(const char* lib)
    {
        // The result is read from gCateg after the search, so a call also moves that global
        // record.
        gCateg.CatLib = QString::fromUtf8(lib);
        Categ_FindByLib(gCateg);
        return gCateg.Cat_Id;
    }
    int32_t Vintage(const char* lib)
    {
        gMill.MilLib = QString::fromUtf8(lib);
        Mill_FindByLib(gMill);
        // A Fin other than 0 means that the search found no such vintage. The label is set again
        // before the add, so that the new record carries it whatever the search left in gMill. In
        // both cases the id is then read from gMill.
        if (gEtatMill.Fin != 0) {
            gMill.MilLib = QString::fromUtf8(lib);
            Mill_AddNew(gMill);
        }
        return gMill.Mil_Id;
    }
    // The selection on the wine, in a colour and a vintage.
    void Choisit(int32_t cat, const char* mil)
    {
        // All six ids are set together, so nothing remains of an earlier selection. Stocke calls
        // this too and thereby moves the selection: a window must get its own Choisit after the
        // last Stocke, as OuvreN does.
        gPayId = pays;
        gTerId = ter;
        gAppId = app;
        gCruId = cru;
        gCatId = cat;
        gMilId = Vintage(mil);
    }
    QString Fichier(const char* nom, const QByteArray& octets)
    {
        folder->write(QString::fromUtf8(nom), octets);
        return folder->file(QString::fromUtf8(nom));
    }
    void Stocke(int32_t cat, const char* mil, const QByteArray& octets)
    {
        Choisit(cat, mil);
        // The record starts blank so that no field of the label last handled slips in. gMilId was
        // set by Choisit just above.
        gEtiquet = Rec_Etiquet();
        gEtiquet.Pay_Id = pays;
        gEtiquet.Ter_Id = ter;
        gEtiquet.Cat_Id = cat;
        gEtiquet.App_Id = app;
        gEtiquet.Cru_Id = cru;
        gEtiquet.Mil_Id = gMilId;
        // The picture is handed over through the path in gFicEtiquette, which must therefore be
        // set before Etiquet_AddNew. The file is written anew at each call.
        gFicEtiquette = Fichier("stocke.png", octets);
        Etiquet_AddNew(gEtiquet);
    }
    // The vintage of the label a window shows ("" for none).
    QString Montre(const FEtiquette& f)
    {
        // The delete button serves as the sign that a label is shown. This holds for a window on a
        // complete wine; FvaduH with nothing chosen has the button enabled as well. The label
        // itself is the one in the global gEtiquet, so the window asked must be the last that
        // loaded one.
        if (!f.Suppr->isEnabled())
            return {};
        return SqlValeur("SELECT trim(Mill.MilLib) FROM Etiquet JOIN Mill ON Mill.Mil_Id = Etiquet.Mil_Id "
                         "WHERE Eti_Id = ?",
                         {gEtiquet.Eti_Id})
            .toString();
    }
    FvaduN* OuvreN(int32_t cat, const char* mil)
    {
        // Ouvre gets no wine as a parameter, so the selection has to be in place before the call.
        // gEtiIdSel is cleared so that no label id from an earlier step is still there when the
        // window opens.
        Choisit(cat, mil);
        gEtiIdSel = 0;
        return FvaduN::Ouvre(nullptr);
    }
    // A label window on the red wine of that vintage: FvaduN, or FvaduH through its lists.
    // The only label the 2003 red one, the window on the red 2005 with a new picture chosen.
    FvaduN* OuvreAvecImageChoisie()
    {
        // The window falls back on the 2003 label, the nearest earlier one. Saving then adds a
        // label for 2005 and replaces none, so no question is asked and the count goes from 1 to
        // 2; deleting brings it back to 1.
        SansEtiquettes();
        Stocke(rouge, "2003", Png(60, 30, Qt::blue));
        const QString choisi = Fichier("nouveau.png", Png(30, 30, Qt::green));
        FvaduN* f = OuvreN(rouge, "2005");
        // The answer is put in the script before the click, because the file dialog opens and
        // closes inside click().
        ui::ModalScript s;
        s.openFile(choisi);
        f->Parcourir->click();
        return f;
    }
    FEtiquette* OuvreRouge(bool h, const char* mil)
    {
        if (!h)
            return OuvreN(rouge, mil);
        // A stock line id left here would make FvaduH open on that line's wine; with 0 the lists
        // below decide.
        gSolIdSel = 0;
        auto* f = FvaduH::Ouvre(nullptr);
        // The lists are set from the country down to the vintage, the widest choice first. The
        // wine and the colour are not set by hand; the colour is expected to stand on Red by
        // itself.
        f->LPays->setCurrentText(QStringLiteral("France"));
        f->LTer->setCurrentText(QStringLiteral("Rhône valley"));
        f->LApp->setCurrentText(QStringLiteral("Châteauneuf-du-Pape"));
        f->LMil->setCurrentText(QString::fromLatin1(mil));
        // EXPECT and not ASSERT: gtest's fatal checks return without a value, which a function
        // returning a pointer cannot do.
        EXPECT_EQ(f->LCat->currentText(), QStringLiteral("Red"));
        return f;
    }
    QByteArray Image(const char* mil)
    {
        // The vintage alone picks the label, whatever its wine or colour, so a test using this
        // must keep at most one label per vintage.
        return SqlValeur("SELECT EtiImg FROM Etiquet JOIN Mill ON Mill.Mil_Id = Etiquet.Mil_Id WHERE "
                         "trim(Mill.MilLib) = ?",
                         {QString::fromUtf8(mil)})
            .toByteArray();
    }
    // Counts the labels of the whole cellar, so a test that expects a small number first empties
    // the table with SansEtiquettes.
    int Lignes() { return SqlValeur("SELECT count(*) FROM Etiquet").toInt(); }

    QStringList adresses;
    int32_t cru = 0, app = 0, pays = 0, ter = 0, rouge = 0, blanc = 0;
};

// The words come in the order vintage, title, name, appellation. A "." stands for none and is left
// out along with its separator, whereas an empty name keeps its place: "" and "Pauillac" give
// "+Pauillac". Blanks become "+", a hyphen stays, and other characters are written as their UTF-8
// bytes, so "â" gives %C3%A2 and an apostrophe %27.
TEST(LabelAddress, WordsAreEncodedAndJoined)
{
    struct Cas {
        const char *mil, *titre, *nom, *app, *attendu;
    } cas[] = {
        {".", ".", "Mas des Garrigues", "Châteauneuf-du-Pape", "Mas+des+Garrigues+Ch%C3%A2teauneuf-du-Pape"},
        {"2005", ".", "Mas des Garrigues", "Châteauneuf-du-Pape",
         "2005+Mas+des+Garrigues+Ch%C3%A2teauneuf-du-Pape"},
        {".", ".", "", "Pauillac", "+Pauillac"},
        {"2016", "Chateau", "L'Enclos", "Saint-Émilion grand cru",
         "2016+Chateau+L%27Enclos+Saint-%C3%89milion+grand+cru"},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(AdresseRecherche(QString::fromUtf8(c.mil), QString::fromUtf8(c.titre),
                                   QString::fromUtf8(c.nom), QString::fromUtf8(c.app)),
                  kAdresseImages + QString::fromUtf8(c.attendu));
    // The address must end where the words begin, since they are appended to it directly.
    EXPECT_TRUE(kAdresseImages.endsWith(QLatin1String("/images?q=")));
    // Name and patterns alternate between the bars; each pair becomes one Qt filter, with blanks
    // in place of semicolons. "*.*" turns into "*", which also matches names without a dot.
    EXPECT_EQ(FiltreDialogue(QStringLiteral("Pictures|*.jpg;*.png|All files|*.*")),
              QStringLiteral("Pictures (*.jpg *.png);;All files (*)"));
}

TEST(LabelPreview, KeepsWidthAndProportionsAboveTheCaption)
{
    const QRect boite(420, 0, 211, 285);
    // For 200 x 100 the height is 211 * 100 / 200 = 105.5, rounded to 106, and the top is (286 -
    // 106) / 2 = 90. A picture of 100 x 1000 would need 2110, so the height stops at the caption's
    // 286 while the width stays 211.
    EXPECT_EQ(PlaceApercu(boite, 286, QSize(200, 100)), QRect(420, (286 - 106) / 2, 211, 106));
    EXPECT_EQ(PlaceApercu(boite, 286, QSize(100, 1000)), QRect(420, 0, 211, 286));
}

class FvaduNTest : public LabelTest {};

// The window shows the label of its own vintage or else of the nearest earlier one, in the same
// colour. For 2005, 2003 wins over 2010, and 2010 alone gives nothing. A label without a vintage,
// ".", serves 2005 when no other does, but a window on "." does not take one of 2010.
TEST_F(FvaduNTest, NearestVintageIsShown)
{
    struct Cas {
        std::vector<std::pair<bool, const char*>> stockes;  // (other colour, vintage)
        const char* fenetre;
        const char* montre;
    } cas[] = {
        {{{false, "2003"}, {false, "2010"}}, "2005", "2003"},
        {{{false, "."}}, "2005", "."},
        {{{false, "."}}, ".", "."},
        {{{false, "2010"}}, "2005", ""},
        {{{false, "2010"}}, ".", ""},
        {{{true, "2003"}}, "2005", ""},
    };
    for (const Cas& c : cas) {
        SansEtiquettes();
        for (const auto& [autre, mil] : c.stockes)
            Stocke(autre ? blanc : rouge, mil, Png(40, 20, Qt::red));
        FvaduN* f = OuvreN(rouge, c.fenetre);
        EXPECT_EQ(Montre(*f), QString::fromUtf8(c.montre)) << c.fenetre;
        // The working file exists exactly when a label is shown; a file left by the previous case
        // would fail the cases that show none.
        EXPECT_EQ(QFile::exists(FicEtiquetteTravail()), *c.montre != 0) << c.fenetre;
        f->close();
    }
}

TEST_F(FvaduNTest, SampleCellarHasDrawnLabels)
{
    // The sample's own labels are used here, so the table is not emptied. 2017 has its own label,
    // 2015 falls back on 2012, and nothing is early enough for 2010.
    for (const auto& [mil, montre] :
         std::vector<std::pair<const char*, const char*>>{{"2017", "2017"}, {"2015", "2012"}, {"2010", ""}}) {
        FvaduN* f = OuvreN(rouge, mil);
        EXPECT_EQ(Montre(*f), QString::fromLatin1(montre)) << mil;
        if (*montre) {
            EXPECT_FALSE(f->Im1->pixmap().isNull());
            EXPECT_EQ(TailleImage(gFicEtiquette), QSize(480, 620));
        }
        f->close();
        // The last picture's path is kept on closing.
        if (*montre) {
            EXPECT_EQ(Setting_Get(gSetting, QStringLiteral("EtiPath"), QString()), FicEtiquetteTravail());
        }
    }
    // The preview in the window: the box's width, the picture's proportions,
    // centred above the caption; a tall picture runs down to the caption.
    FvaduN* f = OuvreN(rouge, "2017");
    // The width is taken before the first preview, because a preview must not change it. The
    // tolerance of 1 allows for rounding to whole pixels.
    const int largeur = f->Im1->width();
    ASSERT_TRUE(f->Apercu_Image(Fichier("large.png", Png(400, 200, Qt::gray))));
    EXPECT_EQ(f->Im1->width(), largeur);
    EXPECT_NEAR(f->Im1->height(), largeur / 2.0, 1);
    EXPECT_NEAR(f->Im1->y(), (f->Label5->y() - f->Im1->height()) / 2.0, 1);
    // At 50 x 800 the proportions ask for a height of 16 times the width, so the preview has to
    // stop at the caption.
    ASSERT_TRUE(f->Apercu_Image(Fichier("haute.png", Png(50, 800, Qt::gray))));
    EXPECT_EQ(f->Im1->y(), 0);
    EXPECT_EQ(f->Im1->height(), f->Label5->y());
    f->close();
}

class FvaduHTest : public LabelTest {};

TEST_F(FvaduHTest, FromAStockLineTheListsStandOnItsWine)
{
    gSolIdSel = SqlValeur("SELECT Sol_Id FROM Solde WHERE Cru_Id = ?", {cru}).toInt();
    FvaduH* h = FvaduH::Ouvre(nullptr);
    // Cleared as soon as the window is open, so that the stock line does not carry over into
    // anything opened later.
    gSolIdSel = 0;
    EXPECT_EQ(h->LPays->currentText(), QStringLiteral("France"));
    EXPECT_EQ(h->LApp->currentText(), QStringLiteral("Châteauneuf-du-Pape"));
    EXPECT_EQ(h->LCru->currentText(), QStringLiteral("Mas des Garrigues"));
    EXPECT_EQ(h->Label9->text(), QStringLiteral("Domaine "));
    EXPECT_EQ(h->LMil->currentText(), QStringLiteral("2017"));
    EXPECT_EQ(h->LCat->count(), 1);
    EXPECT_EQ(Montre(*h), QStringLiteral("2017"));
    EXPECT_TRUE(h->Scanner->isEnabled());
    // Nothing new has been chosen, so there is nothing to save, although a label is shown.
    EXPECT_FALSE(h->Enre->isEnabled());
    h->close();
}

TEST_F(FvaduNTest, AStoredLabelThatCannotBeDrawnCanBeDeleted)
{
    SansEtiquettes();
    // Bytes that are no picture are stored unchanged, so they come back as a label the window can
    // find but not draw. It must still count as the label shown: the delete button stays enabled,
    // and the caption differs from the one for no label at all.
    Stocke(rouge, "2003", QByteArray("not a picture"));
    FvaduN* f = OuvreN(rouge, "2005");
    EXPECT_EQ(f->Label5->text(), Lire_Lang(QStringLiteral("FvaduN1056lab")));
    EXPECT_TRUE(f->Im1->pixmap().isNull());
    ASSERT_TRUE(f->Suppr->isEnabled());
    f->Suppr->click();
    EXPECT_EQ(Lignes(), 0);
    EXPECT_EQ(f->Label5->text(), Lire_Lang(QStringLiteral("FvaduN0656lab")));
    f->close();
}

TEST_F(LabelTest, SavesNeverOverwriteAnotherVintageAndDeleteShowsTheEarlierOne)
{
    SansEtiquettes();
    const QByteArray p2003 = Png(60, 30, Qt::blue);
    Stocke(rouge, "2003", p2003);
    // A picture of 1 MiB + 1 byte, stored as it is.
    QByteArray gros = Png(30, 30, Qt::green);
    // The padding goes behind the end of the PNG, where a decoder no longer reads, so the picture
    // can still be drawn. It fits a label and is kept as it is, so the comparison below would
    // catch a store that cuts long data short.
    gros.append(QByteArray(1048577 - gros.size(), 'x'));
    const QString choisi = Fichier("nouveau.png", gros);

    for (int fenetre = 0; fenetre < 2; ++fenetre) {
        // Each round must begin with the 2003 label alone, even if the round before stopped
        // halfway. The 2003 label stays in place, so its bytes are checked against the saves of
        // both windows.
        Sql("DELETE FROM Etiquet WHERE Mil_Id = ?", {Vintage("2005")});
        Etiquet_Close();
        FEtiquette* f = OuvreRouge(fenetre == 1, "2005");
        ASSERT_EQ(Montre(*f), QStringLiteral("2003")) << fenetre;
        {
            Titre_Appli();
            ui::ModalScript s;
            s.openFile(choisi);
            f->Parcourir->click();
            // The window's name and the dialog's words, one blank between.
            ASSERT_EQ(s.shown().size(), 1u);
            EXPECT_EQ(s.shown()[0].text,
                      TitreFenetre(NomIntitule(f) + u' ' + Lire_Lang(f->nom() + "0328tit")));
            EXPECT_FALSE(s.shown()[0].text.contains(QStringLiteral("  ")));
        }
        EXPECT_TRUE(f->Enre->isEnabled());
        f->Enre->click();
        // The window was showing the 2003 label when the save was made. The new picture must go to
        // the window's own vintage as a second row and leave the one shown untouched.
        EXPECT_EQ(Lignes(), 2) << fenetre;
        EXPECT_EQ(Image("2003"), p2003);
        EXPECT_EQ(Image("2005"), gros);
        EXPECT_EQ(Montre(*f), QStringLiteral("2005"));

        f->Suppr->click();
        EXPECT_EQ(Lignes(), 1);
        EXPECT_EQ(Montre(*f), QStringLiteral("2003")) << fenetre;
        f->Scanner->click();
        // The search takes the vintage of the window, 2005, and not that of the label it is
        // showing, which is 2003 again after the deletion.
        EXPECT_TRUE(adresses.last().endsWith(
            QStringLiteral("?q=2005+Domaine+Mas+des+Garrigues+Ch%C3%A2teauneuf-du-Pape")))
            << adresses.last().toStdString();
        f->close();
    }
}

// A label's save or deletion that lost a race against another user's save,
// or its connection while the server answers again, is run again without a
// word and written once.
TEST_F(LabelTest, ALostRaceOrConnectionIsRunAgainWithoutAWord)
{
    // Both are static so that the lambda can use them without capturing anything.
    static adodb::Fault faute;
    static int reste;
    // The hook runs around a commit, and the fault is thrown on the side before it, so the write
    // fails before it is committed. reste counts the failures still to come: with 1, the first
    // attempt fails and the next one passes.
    gAutourCommit = [](bool apres) {
        if (apres || reste <= 0)
            return;
        --reste;
        vb::Error e(vb::ErrDbUnspecified, QStringLiteral("lost"), QStringLiteral("adodb.Connection"));
        e.fault = int(faute);
        e.write = true;
        throw e;
    };
    for (const adodb::Fault f0 : {adodb::Fault::Serialization, adodb::Fault::ConnectionLost}) {
        SCOPED_TRACE(int(f0));
        FvaduN* f = OuvreAvecImageChoisie();
        faute = f0;
        // The order matters: the save adds the 2005 label, giving 2 rows, and the deletion then
        // removes that same label, leaving 1.
        for (QPushButton* b : {f->Enre, f->Suppr}) {
            reste = 1;
            ui::ModalScript aucuneQuestion;
            b->click();
            // At 0 the fault has really been thrown, so the count below proves a second attempt
            // and not an undisturbed first one. A save written twice would give more than 2 rows.
            EXPECT_EQ(reste, 0);
            EXPECT_EQ(Lignes(), b == f->Enre ? 2 : 1);
        }
        f->close();
    }
    // The hook is global and would otherwise stay in place for the tests that follow.
    gAutourCommit = nullptr;
}

// A label the engine refuses to store or delete: told once, nothing changed,
// the picture chosen still ready to be saved.
TEST_F(FvaduNTest, RefusedWritesChangeNoLabel)
{
    FvaduN* f = OuvreAvecImageChoisie();
    // The helper gets the action and a check that must hold while writes are refused: still 1
    // label, with the button enabled. The 2 labels counted just after show that the action went
    // through in the end, with the same picture and no new choice.
    testsupport::VerifieEcrituresRefusees(
        gFicPath, [](ui::ModalScript&) {}, [f] { f->Enre->click(); },
        [this, f] {
            EXPECT_TRUE(f->Enre->isEnabled());
            EXPECT_EQ(Lignes(), 1);
        });
    EXPECT_EQ(Lignes(), 2);
    testsupport::VerifieEcrituresRefusees(
        gFicPath, [](ui::ModalScript&) {}, [f] { f->Suppr->click(); },
        [this, f] { EXPECT_EQ(Montre(*f), QStringLiteral("2005")); });
    EXPECT_EQ(Lignes(), 1);
    f->close();
}

// A label keeps a picture made to fit: the longest side at most 1,600
// pixels, upright, JPEG, or PNG when it has transparency; a picture that
// fits in JPEG, PNG or GIF, or that is no picture, is kept as it is.
TEST(LabelPicture, StoredToFitALabel)
{
    QTemporaryDir dossier;
    // The longest side is brought to 1600: 4000 x 3000 gives 1600 x 1200. The turned 3000 x 2000
    // is first 2000 x 3000 upright, and 2000 * 1600 / 3000 = 1066.7 is cut to 1066. The bitmap has
    // a fitting size but not a format that is kept, so it becomes a JPEG of the same size. A side
    // of exactly 1600 still fits.
    const struct {
        const char* comment;
        QByteArray octets;
        const char* format;  // stored; nullptr: the file's own bytes
        QSize taille;
        bool debout;  // red above blue: turned upright
    } cas[] = {
        {"a phone's photo", ImageFichier(4000, 3000, "JPEG"), "jpeg", {1600, 1200}, false},
        {"a photo taken upright", ImageFichier(3000, 2000, "JPEG", false, true), "jpeg", {1066, 1600}, true},
        {"a large picture with transparency",
         ImageFichier(2400, 1200, "PNG", true),
         "png",
         {1600, 800},
         false},
        {"a large opaque PNG", ImageFichier(2400, 1200, "PNG"), "jpeg", {1600, 800}, false},
        {"a bitmap that fits", ImageFichier(800, 600, "BMP"), "jpeg", {800, 600}, false},
        {"a PNG that fits", ImageFichier(1000, 500, "PNG"), nullptr, {}, false},
        {"a JPEG that fits", ImageFichier(1600, 900, "JPEG"), nullptr, {}, false},
        {"no picture", QByteArray("not a picture"), nullptr, {}, false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.comment);
        // The name has no extension, so the format has to be recognised from the bytes. The same
        // file serves all the cases, and Truncate keeps the tail of a longer one from staying
        // behind.
        const QString fichier = dossier.filePath(QStringLiteral("image"));
        QFile f(fichier);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.octets);
        f.close();
        // The fallback equals the bytes of no case, so a file that could not be read shows up as a
        // mismatch.
        const QByteArray stocke = OctetsEtiquette(fichier).value_or("unread");
        QFile relu(fichier);
        ASSERT_TRUE(relu.open(QIODevice::ReadOnly));
        EXPECT_EQ(relu.readAll(), c.octets);  // the file as it was
        if (!c.format) {
            EXPECT_EQ(stocke, c.octets);
            continue;
        }
        QBuffer b;
        b.setData(stocke);
        QImageReader r(&b);
        r.setAutoTransform(false);  // upright as stored, with no turn left to make
        EXPECT_EQ(r.format(), QByteArray(c.format));
        const QImage image = r.read();
        ASSERT_EQ(image.size(), c.taille);
        // Making a picture fit must also save space, for the bitmap too, whose size in pixels does
        // not change.
        EXPECT_LT(stocke.size(), c.octets.size());
        EXPECT_EQ(image.hasAlphaChannel(), QByteArray(c.format) == "png");
        // One point lies near the top in the right half, the other near the bottom in the left
        // half. In an unturned picture they fall on blue and red. A quarter turn clockwise brings
        // the red left side to the top, so the same points must then give red and blue. The limit
        // of 200 leaves room for JPEG loss.
        const QColor haut = image.pixelColor(image.width() * 3 / 4, 20);
        const QColor bas = image.pixelColor(image.width() / 4, image.height() - 20);
        if (c.debout) {
            EXPECT_GT(haut.red(), 200) << haut.name().toStdString();
            EXPECT_GT(bas.blue(), 200) << bas.name().toStdString();
        } else {
            EXPECT_GT(haut.blue(), 200) << haut.name().toStdString();
            EXPECT_GT(bas.red(), 200) << bas.name().toStdString();
        }
    }
    // A missing file gives no value at all, which can be told apart from a file that was read.
    EXPECT_FALSE(OctetsEtiquette(dossier.filePath(QStringLiteral("absent.jpg"))));
}

// Through the window: the photo chosen is stored made to fit and the file
// on disk is left as it was.
TEST_F(FvaduNTest, APhonesPhotoIsStoredToFitAndItsFileLeftAsItWas)
{
    SansEtiquettes();
    const QByteArray photo = ImageFichier(6000, 4000, "JPEG");
    const QString choisi = Fichier("IMG_0001.JPG", photo);
    // The time is noted before the window opens. Comparing it at the end also catches a file
    // rewritten with the same bytes, which comparing the contents would miss.
    const QDateTime modifie = QFileInfo(choisi).lastModified();
    FvaduN* f = OuvreN(rouge, "2005");
    {
        ui::ModalScript s;
        s.openFile(choisi);
        f->Parcourir->click();
    }
    f->Enre->click();
    ASSERT_EQ(Lignes(), 1);
    const QImage stockee = QImage::fromData(Image("2005"));
    // 4000 * 1600 / 6000 = 1066.7, cut to 1066.
    EXPECT_EQ(stockee.size(), QSize(1600, 1066));
    EXPECT_LT(Image("2005").size(), photo.size() / 4);
    QFile relu(choisi);
    ASSERT_TRUE(relu.open(QIODevice::ReadOnly));
    EXPECT_EQ(relu.readAll(), photo);
    EXPECT_EQ(QFileInfo(choisi).lastModified(), modifie);
    EXPECT_FALSE(f->Im1->pixmap().isNull());
    f->close();
}

// A picture that would replace the label shown asks first: No keeps the
// label and the picture chosen, Yes replaces it. A label of another vintage
// is not replaced, so adding one beside it asks nothing.
TEST_F(LabelTest, ReplacingTheLabelShownAsksFirst)
{
    const QByteArray ancienne = Png(60, 30, Qt::blue);
    const QByteArray nouvelle = Png(30, 30, Qt::green);
    const QString choisi = Fichier("nouvelle.png", nouvelle);
    for (int fenetre = 0; fenetre < 2; ++fenetre) {
        SCOPED_TRACE(fenetre == 0 ? "FvaduN" : "FvaduH");
        // Each window begins again with the old label, since the previous round ended with the new
        // picture stored.
        SansEtiquettes();
        Stocke(rouge, "2005", ancienne);
        FEtiquette* f = OuvreRouge(fenetre == 1, "2005");
        ASSERT_EQ(Montre(*f), QStringLiteral("2005"));
        const QString question = Lire_Lang(f->nom() + QStringLiteral("1058mes"));
        {
            ui::ModalScript s;
            s.openFile(choisi);
            f->Parcourir->click();
            // The question is added once the click on Parcourir has used up the file answer; it
            // then belongs to the save alone. The low four bits of the style hold the set of
            // buttons. The second button is the default, so pressing Enter answers No.
            s.message(ui::vbNo, question, [](const ui::ModalCall& m) {
                EXPECT_EQ(m.style & 0xF, ui::vbYesNo);
                EXPECT_EQ(m.style & ui::vbDefaultButton2, ui::vbDefaultButton2);
            });
            f->Enre->click();
            EXPECT_TRUE(s.done());
        }
        EXPECT_EQ(Image("2005"), ancienne);
        // The chosen picture survives the No, which lets the second save below ask again without
        // another visit to the file dialog.
        EXPECT_TRUE(f->Enre->isEnabled());
        {
            ui::ModalScript s;
            s.message(ui::vbYes, question);
            f->Enre->click();
            EXPECT_TRUE(s.done());
        }
        EXPECT_EQ(Image("2005"), nouvelle);
        // Replacing keeps a single row; it must not add a second label for the same vintage.
        EXPECT_EQ(Lignes(), 1);
        f->close();
    }
}

TEST_F(FvaduHTest, UnreadablePicturesAndIncompleteWinesAreRefused)
{
    SansEtiquettes();
    FvaduN* f = OuvreN(rouge, "2005");
    EXPECT_FALSE(f->Suppr->isEnabled());
    EXPECT_FALSE(QFile::exists(FicEtiquetteTravail()));
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    // The 14 includes the literal's own terminator.
    const QString wmf = Fichier("logo.wmf", QByteArray("\xd7\xcd\xc6\x9a\0\0garbage", 14));
    {
        ui::ModalScript s;
        s.openFile(wmf).message(ui::vbOK, QStringLiteral("logo.wmf"));
        f->Parcourir->click();
        EXPECT_TRUE(s.done());
    }
    EXPECT_FALSE(f->Enre->isEnabled());
    {
        ui::ModalScript s;
        // An empty name is what a cancelled file dialog returns. The save button stays disabled
        // and no message is expected.
        s.openFile(QString());
        f->Parcourir->click();
    }
    EXPECT_FALSE(f->Enre->isEnabled());
    EXPECT_EQ(Lignes(), 0);
    f->close();

    // FvaduH with nothing chosen: its messages, nothing stored.
    gSolIdSel = 0;
    // With all the ids at 0 and no stock line, FvaduH has no wine to start from.
    gPayId = gTerId = gCatId = gAppId = gCruId = gMilId = 0;
    FvaduH* h = FvaduH::Ouvre(nullptr);
    {
        ui::ModalScript s;
        // The script holds a message and no file answer: the window has to refuse before it opens
        // the file dialog.
        s.message(ui::vbOK, Lire_Lang(QStringLiteral("FvaduH1040mes")));
        h->Parcourir->click();
        EXPECT_TRUE(s.done());
    }
    {
        ui::ModalScript s;
        s.message(ui::vbOK, Lire_Lang(QStringLiteral("FvaduH0540mes")));
        // Called directly because the save button is disabled, and click() on a disabled Qt button
        // does nothing. The function must check the wine by itself.
        h->Enregistrer_Etiquette();
        EXPECT_TRUE(s.done());
    }
    // The delete button is enabled here although no label is shown, so on an incomplete wine it
    // says nothing about a label; Montre relies on that difference.
    EXPECT_TRUE(h->Suppr->isEnabled());
    EXPECT_FALSE(h->Enre->isEnabled());
    EXPECT_EQ(Lignes(), 0);
    h->close();
}

TEST_F(LabelTest, ClosingShowsTheWindowOfTheStackTop)
{
    struct Cas {
        const char* code;
        bool n;
    } cas[] = {{"2", true}, {"4", true}, {"41", true}, {"M", true}, {"1", false}, {"5", false}};
    for (const Cas& c : cas) {
        // The caller is a local object that ends with each round, before TearDown deletes the
        // remaining windows. Opening the label window hides it and closing shows it again; each
        // code is tried with the window listed beside it.
        FormBase appelant(QStringLiteral("Appelant"), QString::fromLatin1(c.code));
        appelant.Load();
        appelant.show();
        Choisit(rouge, "2005");
        // Both branches are cast because the conditional operator needs one common type, and the
        // two windows are different classes.
        FormBase* f = c.n ? static_cast<FormBase*>(FvaduN::Ouvre(&appelant))
                          : static_cast<FormBase*>(FvaduH::Ouvre(&appelant));
        EXPECT_FALSE(appelant.isVisible());
        f->close();
        EXPECT_TRUE(appelant.isVisible()) << c.code;
        appelant.Unload();
    }
}

TEST(Collars, CountsColoursAndNameLines)
{
    testsupport::ProgramFolder dossier;
    gFicLang = testsupport::dataDir() + QStringLiteral("/English.lang");
    // Blanks around the number are allowed. Signs, decimals, units and zero all give 0, and so
    // does 99999999999, which is beyond the 2147483647 an int can hold. A result of 0 therefore
    // means that there is nothing to print.
    for (const auto& [texte, n] : std::vector<std::pair<const char*, int>>{{"2", 2},
                                                                           {" 12 ", 12},
                                                                           {"3 btl", 0},
                                                                           {"abc", 0},
                                                                           {"-4", 0},
                                                                           {"0", 0},
                                                                           {"2.5", 0},
                                                                           {"1,5", 0},
                                                                           {"99999999999", 0}})
        EXPECT_EQ(NombreCollerettes(QString::fromLatin1(texte)), n) << texte;
    // The colour is found by a word inside the text and without regard to case, accented letters
    // included. A text without a known colour gives white.
    EXPECT_EQ(CouleurBande(QStringLiteral("Red wine")), print::RGB(255, 0, 0));
    EXPECT_EQ(CouleurBande(QStringLiteral("ROSÉ")), print::RGB(255, 128, 255));
    EXPECT_EQ(CouleurBande(QStringLiteral("White")), print::RGB(255, 255, 128));
    EXPECT_EQ(CouleurBande(QStringLiteral("Sparkling")), print::RGB(255, 255, 255));

    // Width of a text: 100 twips per character.
    auto w = [](const QString& s) { return 100.0 * s.size(); };
    // A name that fits on one line goes to the second of two lines and leaves the first empty.
    EXPECT_EQ(LignesNom(QStringLiteral("Dupont"), w), QStringList({QString(), QStringLiteral("Dupont")}));
    // 20 + 1 + 20 + 1 + 10 = 52 characters make 5200 twips, too wide for one line. The last line
    // may hold 3140, that is 31 characters. Joining the lines with blanks must give the name back,
    // so no word is lost or moved.
    const QString deux = QString(20, u'a') + u' ' + QString(20, u'b') + u' ' + QString(10, u'c');
    const QStringList l2 = LignesNom(deux, w);
    ASSERT_EQ(l2.size(), 2);
    EXPECT_LE(w(l2[1]), 3140);
    EXPECT_EQ(l2.join(u' '), deux);
    // 103 characters make 10300 twips and need a third line. The limit of 3140 again applies to
    // the last line.
    const QString trois =
        QString(30, u'a') + u' ' + QString(30, u'b') + u' ' + QString(20, u'c') + u' ' + QString(20, u'd');
    const QStringList l3 = LignesNom(trois, w);
    ASSERT_EQ(l3.size(), 3);
    EXPECT_LE(w(l3[2]), 3140);
    EXPECT_EQ(l3.join(u' '), trois);
    // A single word too wide for a line is never split, and the loops end.
    EXPECT_EQ(LignesNom(QString(50, u'x'), w), QStringList({QString(50, u'x'), QString()}));
    // The number of lines is left open here; what counts is that the 70 characters come back whole
    // and in order.
    EXPECT_EQ(LignesNom(QString(70, u'x'), w).join(QString()), QString(70, u'x'));
}

class CollarTest : public LabelTest {
protected:
    // Entries of the sample cellar, by wine name.
    int32_t Entree(const char* vin)
    {
        // The order by id makes the choice steady when a wine has several entries.
        return SqlValeur(
                   "SELECT MvE_Id FROM Entree JOIN Cru ON Cru.Cru_Id = Entree.Cru_Id WHERE Cru.CruLib = ? "
                   "ORDER BY MvE_Id",
                   {QString::fromUtf8(vin)})
            .toInt();
    }
    Fvadu52* Ajoute(const std::vector<int32_t>& ids)
    {
        // An open window is used again, so later calls add to its lines. gSolIdSel is 0 while a
        // new one opens, so that opening adds no line by itself. Each id is then passed through
        // that global, and it is cleared at the end because an activation of the window would
        // otherwise try to add the last line again.
        Fvadu52* f = Fvadu52::Instance();
        if (!f) {
            gSolIdSel = 0;
            f = Fvadu52::Ouvre(nullptr);
        }
        for (int32_t id : ids) {
            gSolIdSel = id;
            f->Ajouter_Collerette();
        }
        gSolIdSel = 0;
        return f;
    }
};

class Fvadu52Test : public CollarTest {};

TEST_F(Fvadu52Test, LinesAreAddedOnceMarkedAndEdited)
{
    const int32_t cdp = Entree("Mas des Garrigues");
    const int32_t champ = Entree("Delorme-Aubry Brut Réserve");
    // Set to false first, so that the check below proves that opening the window turns it on.
    gSelCollerettes = false;
    Fvadu52* f = Ajoute({cdp, champ});
    EXPECT_TRUE(gSelCollerettes);
    EXPECT_EQ(f->Flex1->rowCount(), 2);
    EXPECT_EQ(f->Flex1->item(0, 1)->text(),
              QStringLiteral("Châteauneuf-du-Pape 2017 Red Domaine Mas des Garrigues, Rhône valley, France"));
    // Vintage "." is left out.
    EXPECT_TRUE(f->Flex1->item(1, 1)->text().startsWith(QStringLiteral("Champagne Sparkling Maison Delorme")))
        << f->Flex1->item(1, 1)->text().toStdString();
    EXPECT_EQ(f->Flex1->item(0, 2)->text(), QStringLiteral("6"));
    {
        // Chosen again in the report window: one message; the window coming
        // back active after the message adds nothing more.
        ui::ModalScript s;
        s.message(ui::vbOK, Lire_Lang(QStringLiteral("Fvadu521598mes")));
        gSolIdSel = cdp;
        // The first activation finds a line already in the list and gives the message; the second
        // stands for the window coming back once the message is closed. With one message in the
        // script, the second must stay silent.
        for (int i = 0; i < 2; ++i) {
            QEvent activation(QEvent::WindowActivate);
            QApplication::sendEvent(f, &activation);
        }
        gSolIdSel = 0;
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(f->Flex1->rowCount(), 2);
    EXPECT_TRUE(f->Marquee(0) && f->Marquee(1));
    // A double click on the text turns the mark over, while one in the quantity column opens the
    // edit box and leaves the mark alone. Lines start out marked.
    f->Flex1_DblClick(1, 1);
    EXPECT_FALSE(f->Marquee(1));
    f->SelTout->click();
    EXPECT_TRUE(f->Marquee(1));
    f->DSelTout->click();
    EXPECT_FALSE(f->Marquee(0) || f->Marquee(1));
    f->Flex1_DblClick(0, 2);
    // isVisibleTo asks whether the box would show if the window did, so the result does not depend
    // on the window being on screen.
    EXPECT_TRUE(f->Text1->isVisibleTo(f));
    // The cell follows the box as the text changes, with no key or click to confirm it.
    f->Text1->setText(QStringLiteral("4"));
    EXPECT_EQ(f->Flex1->item(0, 2)->text(), QStringLiteral("4"));
    f->close();
    EXPECT_FALSE(gSelCollerettes);
}

TEST_F(Fvadu52Test, MarkedLinesPrintOnThePage)
{
    auto recorder = std::make_unique<print::RecordingPrinter>();
    // The plain pointer is taken before the recorder is moved away, and it holds until another
    // printer is set at the end. doc refers into the same recorder, so neither may be used after
    // that.
    print::RecordingPrinter* rec = recorder.get();
    print::SetPrinter(std::move(recorder));
    const int32_t cdp = Entree("Mas des Garrigues");
    const int32_t champ = Entree("Delorme-Aubry Brut Réserve");
    const int32_t pauillac = Entree("Haut-Pradelles");
    Fvadu52* f = Ajoute({cdp, champ, pauillac});
    f->Flex1->item(0, 2)->setText(QStringLiteral("2"));
    f->Flex1->item(1, 2)->setText(QStringLiteral("1"));
    f->Flex1->item(2, 2)->setText(QStringLiteral("5"));
    // This takes the mark off the third line, so its 5 collars must appear in none of the totals
    // below.
    f->Flex1_DblClick(2, 0);
    // The confirmation speaks of one collar, of one page, or of several: nine to a page.
    struct Cas {
        const char *premiere, *seconde, *cle, *nombre, *pages;
    } cas[] = {{"1", "0", "Fvadu521620mes", "1", "1"},
               {"2", "1", "Fvadu521618mes", "3", "1"},
               {"5", "4", "Fvadu521618mes", "9", "1"},
               {"5", "5", "Fvadu521612mes", "10", "2"}};
    // The totals add the two marked lines: 5 + 4 = 9 still fills one page, and 5 + 5 = 10 needs a
    // second. Cancel answers each confirmation, so the recorder must stay empty. The callback
    // compares the whole text, numbers included.
    for (const Cas& c : cas) {
        f->Flex1->item(0, 2)->setText(QString::fromLatin1(c.premiere));
        f->Flex1->item(1, 2)->setText(QString::fromLatin1(c.seconde));
        ui::ModalScript s;
        s.message(ui::vbCancel, QString(), [&c](const ui::ModalCall& m) {
            EXPECT_EQ(m.text, Lire_Lang(QString::fromLatin1(c.cle),
                                        {{QStringLiteral("|1"), QLatin1String(c.nombre)},
                                         {QStringLiteral("|2"), QLatin1String(c.pages)}}));
        });
        f->Impr->click();
        EXPECT_TRUE(s.done()) << c.nombre;
    }
    EXPECT_TRUE(rec->documents().empty());
    // A count that is no whole number of bottles is told, nothing printed.
    for (const char* faux : {"2,5", "1.5", "3 btl", "1e400"}) {
        f->Flex1->item(0, 2)->setText(QString::fromLatin1(faux));
        ui::ModalScript s;
        s.message(ui::vbOK, MessageBorne(QStringLiteral("MVadu10388mes"), kFormeQuantite));
        f->Impr->click();
        EXPECT_TRUE(s.done()) << faux;
    }
    EXPECT_TRUE(rec->documents().empty());
    f->Flex1->item(0, 2)->setText(QStringLiteral("2"));
    f->Flex1->item(1, 2)->setText(QStringLiteral("8"));
    {
        ui::ModalScript s;
        // 2 + 8 = 10 collars take 2 pages, the number looked for in the confirmation. This time OK
        // lets the printing go on.
        s.message(ui::vbOK, QStringLiteral(" 2 "));
        f->Impr->click();
        EXPECT_TRUE(s.done());
    }
    ASSERT_EQ(rec->documents().size(), 1u);
    const print::RecordedDocument& doc = rec->documents().front();
    EXPECT_EQ(doc.pages, 2);
    // Every collar has one hole, one half circle, one colour band and twelve short marks, so ten
    // collars give 10, 10, 10 and 120. For a circle, x2 and y2 are the radii; for lines and boxes
    // they are the second corner. All measures are in twips.
    int trous = 0, arcs = 0, marques = 0, bandes = 0;
    for (const print::Drawn& d : doc.items) {
        // Nothing leaves the A4 page.
        if (d.kind == print::Drawn::Circle) {
            EXPECT_GE(d.x - d.x2, 0);
            EXPECT_LE(d.x + d.x2, 11906);
            EXPECT_GE(d.y - d.y2, 0);
            if (d.x2 == 900 && !d.arc)
                ++trous;
            // The angle is compared with 3.1416 and not with a finer pi: the difference of about
            // 0.000007 would already exceed the tolerance.
            if (d.x2 == 1600 && d.arc && d.start == 0 && std::abs(d.end - 3.1416) < 1e-9)
                ++arcs;
        }
        if (d.kind == print::Drawn::Line || d.kind == print::Drawn::Box) {
            EXPECT_LE(std::max(d.x, d.x2), 11906);
            EXPECT_LE(std::max(d.y, d.y2), 16838);
        }
        if (d.kind == print::Drawn::Line && std::hypot(d.x2 - d.x, d.y2 - d.y) < 130)
            ++marques;
        if (d.kind == print::Drawn::Box && d.filled) {
            // Counted before the colour check, so bands 1 and 2 are those of the red wine. The
            // width of 3200 is twice the outer radius of 1600.
            ++bandes;
            EXPECT_DOUBLE_EQ(d.y2 - d.y, 420);
            EXPECT_DOUBLE_EQ(d.x2 - d.x, 3200);
            // The first two collars are red wines, the next ones sparkling.
            EXPECT_EQ(d.fillColor, bandes <= 2 ? print::RGB(255, 0, 0) : print::RGB(255, 255, 255));
        }
    }
    EXPECT_EQ(trous, 10);
    // Three rows of three on the first page, down to the foot of the printable page.
    EXPECT_EQ(std::count_if(doc.items.begin(), doc.items.end(),
                            [](const print::Drawn& d) {
                                return d.kind == print::Drawn::Circle && d.x2 == 900 && !d.arc && d.page == 1;
                            }),
              9);
    EXPECT_EQ(arcs, 10);
    EXPECT_EQ(marques, 120);
    EXPECT_EQ(bandes, 10);
    // The first collar: appellation at Y + 1350, centred on X; the name on the second name line.
    const QStringList textes = doc.texts(1);
    EXPECT_TRUE(textes.contains(QStringLiteral("Châteauneuf-du-Pape")));
    EXPECT_TRUE(textes.contains(QStringLiteral("Mas des Garrigues")));
    for (const print::Drawn& d : doc.items)
        if (d.kind == print::Drawn::Text && d.text == QStringLiteral("Châteauneuf-du-Pape")) {
            // The centre of the first collar lies at 630 + 1600 = 2230, which puts the appellation
            // at 3580. The loop stops at the first match, because the second red collar prints the
            // same text elsewhere.
            EXPECT_DOUBLE_EQ(d.y, 630 + 1600 + 1350);
            break;
        }
    print::SetPrinter(nullptr);
    f->close();
}

TEST_F(Fvadu52Test, NothingMarkedOrAFailingPrinterPrintsNothing)
{
    const int32_t cdp = Entree("Mas des Garrigues");
    {
        ui::ModalScript s;
        s.message(ui::vbOK, Lire_Lang(QStringLiteral("Fvadu521610mes")));
        // The first line has a good count but no mark, the second a mark but a count that gives 0.
        // Neither yields a collar, so the message for nothing to print appears.
        Imprimer_Collerettes({{cdp, false, QStringLiteral("3")}, {cdp, true, QStringLiteral("none")}});
        EXPECT_TRUE(s.done());
    }
    print::SetPrinter(std::make_unique<print::SystemPrinter>(QStringLiteral("No such printer")));
    // Set to 0 beforehand, so that the check after the failure shows that the pointer is not left
    // in a waiting state.
    ui::SetMousePointer(0);
    {
        ui::ModalScript s;
        // The first 20 characters of the message are enough to recognise it.
        s.message(ui::vbOK, Lire_Lang(QStringLiteral("Fvadu521614mes")).left(20));
        Imprimer_Collerettes({{cdp, true, QStringLiteral("2")}});
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(ui::MousePointer(), 0);
    print::SetPrinter(nullptr);
}

}  // namespace
