/*
 * Checks how the page layout is computed from the current printer and the stored calibration, and
 * how the print dialog changes that printer. The tests install a RecordingPrinter of a chosen
 * paper size, because Init_Imprimante and ChoixImprimante work on the one current printer, and
 * then read gMiseEnPage or the printer back. The calibration tests also need an open database for
 * the PrinterWidth and PrinterHeight settings. Dialog tests register a script first, since the
 * dialog is modal and has to be answered while the call runs.
 */
#include <QtCore/QTemporaryDir>
#include <array>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <gtest/gtest.h>

#include "DbSupport.h"
#include "TestSupport.h"
#include "app/MiseEnPage.h"
#include "db/Connexion.h"
#include "db/access/Setting.h"
#include "db/TableSet.h"
#include "db/cellar/Ouverture.h"
#include "platform/print/PaintPrinter.h"
#include "platform/print/PrintDialog.h"
#include "platform/print/RecordingPrinter.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Error.h"

using print::RecordingPrinter;

namespace {

// Gives the printer to print::SetPrinter and returns a reference to it, taken before the move
// empties p. The reference is good only while this printer stays installed.
RecordingPrinter& installe(double largeur, double hauteur, int orientation = print::vbPRORPortrait)
{
    auto p = std::make_unique<RecordingPrinter>(QSizeF(largeur, hauteur));
    p->SetOrientation(orientation);
    RecordingPrinter& r = *p;
    print::SetPrinter(std::move(p));
    return r;
}

// Returns the number of the vb::Error that f throws, or 0 when it returns normally. Any other
// exception passes through and fails the test.
long erreurDe(const std::function<void()>& f)
{
    try {
        f();
    } catch (const vb::Error& e) {
        return e.number;
    }
    return 0;
}

class MiseEnPageTest : public ::testing::Test {
protected:
    void TearDown() override { print::SetPrinter(nullptr); }
};

// The calibration settings over a real database.
class CalibrageTest : public testsupport::BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        // The base class comes first because it provides the database; the tables are opened on
        // it, and then the settings that Tailles reads and writes.
        Ouvrir_Tables();
        Setting_Open();
    }
    void TearDown() override
    {
        print::SetPrinter(nullptr);
        BaseTest::TearDown();
    }
    // Stores the width and height, or removes them (nullptr).
    void Tailles(const char* largeur, const char* hauteur)
    {
        // Both rows go first, so a case never inherits a size from the one before. A nullptr then
        // leaves its key absent, whereas an empty string is still stored as a value.
        gCnx->Execute("DELETE FROM Setting WHERE SetCle IN ('PrinterWidth', 'PrinterHeight')");
        // The DELETE goes through the connection and not through the recordset, so an open
        // recordset has to be queried again before Setting_Save uses it.
        if (gEtatSetting.Ouvert != 0)
            gEtatSetting.Rs->Requery();
        if (largeur)
            Setting_Save(gSetting, "PrinterWidth", largeur);
        if (hauteur)
            Setting_Save(gSetting, "PrinterHeight", hauteur);
    }
};

TEST_F(CalibrageTest, InitImprimanteScalesTheColumnsToTheCalibratedWidth)
{
    // A nullptr size means the setting is absent, and m holds the whole layout expected. The third
    // case has a width of 13300 and so a scale of 1: its columns are the unscaled values from
    // which the others can be worked out.
    struct Cas {
        double largeur, hauteur;
        int orientation;
        const char *largeurCalibree, *hauteurCalibree;
        Rec_MiseEnPage m;
    };
    // Haut, Gauche, Droite, Bas, Echelle;
    // LargPays, LargTer, LargCat, LargApp, LargCru, LargCnt, LargMil,
    // PosEmpl, LargEmpl, PosQte, LargQte, PosPrix, LargPrix;
    // PosFiche0, PosFiche1, LargFiche1, ... PosFiche5, LargFiche5.
    // clang-format off
    const Cas cas[] = {
        {11906, 16838, 1, "10635", "14610", {630, 630, 11265, 15240, 10635.0f / 13300,
                           800, 880, 1199, 1487, 2807, 816, 552,
                           9170, 840, 10010, 456, 10465, 800,
                           870, 3197, 576, 3773, 576, 4348, 800, 5148, 1199, 6347, 3406}},
        // Halves go to the even neighbour.
        {11906, 16838, 1, "3325", "5000", {630, 630, 3955, 5630, 0.25f,
                           250, 275, 375, 465, 878, 255, 172,
                           3300, 262, 3562, 142, 3705, 250,
                           705, 1432, 180, 1612, 180, 1792, 250, 2042, 375, 2418, 1065}},
        {14000, 17000, 1, "13300", "16000", {630, 630, 13930, 16630, 1.0f,
                           1000, 1100, 1500, 1860, 3510, 1020, 690,
                           11310, 1050, 12360, 570, 12930, 1000,
                           930, 3840, 720, 4560, 720, 5280, 1000, 6280, 1500, 7780, 4260}},
        // Landscape: the scale comes from the calibrated height, the frame
        // stays the portrait one (the printouts exchange it).
        {11906, 16838, 2, nullptr, nullptr, {630, 630, 11265, 15450, 14820.0f / 13300,
                           1114, 1226, 1671, 2073, 3911, 1137, 769,
                           12531, 1170, 13701, 635, 14336, 1114,
                           964, 4207, 802, 5009, 802, 5811, 1114, 6926, 1671, 8597, 4747}},
    };
    // clang-format on
    for (const Cas& c : cas) {
        SCOPED_TRACE(testing::Message()
                     << c.largeur << " x " << c.hauteur << " orientation " << c.orientation);
        installe(c.largeur, c.hauteur, c.orientation);
        Tailles(c.largeurCalibree, c.hauteurCalibree);
        // Cleared for each case, so that a field left unset cannot pass with the value of the
        // previous one.
        gMiseEnPage = Rec_MiseEnPage();
        Init_Imprimante();
        const Rec_MiseEnPage& m = gMiseEnPage;
        const Rec_MiseEnPage& a = c.m;
        EXPECT_EQ(m.Haut, a.Haut);
        EXPECT_EQ(m.Gauche, a.Gauche);
        EXPECT_EQ(m.Droite, a.Droite);
        EXPECT_EQ(m.Bas, a.Bas);
        // For the first case 10635 / 13300 is about 0.7996, which takes a column of 1000 to 800.
        // Positions scale only their distance from the left margin: at 0.25, PosEmpl is 630 +
        // (11310 - 630) * 0.25 = 3300.
        EXPECT_FLOAT_EQ(m.Echelle, a.Echelle);
        // Both arrays list the fields in the same order, and a field added to one must be added at
        // the same place in the other. PosPrix is not the sum of rounded values: at 0.25 it is
        // 3705, while 3562 + 142 gives 3704.
        const int16_t obtenu[] = {m.LargPays,   m.LargTer,    m.LargCat,    m.LargApp,   m.LargCru,
                                  m.LargCnt,    m.LargMil,    m.PosEmpl,    m.LargEmpl,  m.PosQte,
                                  m.LargQte,    m.PosPrix,    m.LargPrix,   m.PosFiche0, m.PosFiche1,
                                  m.LargFiche1, m.PosFiche2,  m.LargFiche2, m.PosFiche3, m.LargFiche3,
                                  m.PosFiche4,  m.LargFiche4, m.PosFiche5,  m.LargFiche5};
        const int16_t attendu[] = {a.LargPays,   a.LargTer,    a.LargCat,    a.LargApp,   a.LargCru,
                                   a.LargCnt,    a.LargMil,    a.PosEmpl,    a.LargEmpl,  a.PosQte,
                                   a.LargQte,    a.PosPrix,    a.LargPrix,   a.PosFiche0, a.PosFiche1,
                                   a.LargFiche1, a.PosFiche2,  a.LargFiche2, a.PosFiche3, a.LargFiche3,
                                   a.PosFiche4,  a.LargFiche4, a.PosFiche5,  a.LargFiche5};
        // With three iterators std::equal takes the length from obtenu, so attendu must be at
        // least as long.
        EXPECT_TRUE(std::equal(std::begin(obtenu), std::end(obtenu), std::begin(attendu)))
            << testing::PrintToString(obtenu) << " expected " << testing::PrintToString(attendu);
    }
}

// A missing size is the one the calibration stores for "H"; the right and
// bottom limits never pass the printable area.
TEST_F(CalibrageTest, InitImprimanteDefaultsToTheCalibrationAndStaysOnThePaper)
{
    struct Cas {
        const char* quoi;
        double largeur, hauteur;
        int orientation;
        double marge;  // unprintable, each side
        const char *largeurCalibree, *hauteurCalibree;
        int droite, bas;
        float echelle;
    };
    // On A4 the default width is 10635, so the right limit is 630 + 10635 = 11265. A stored 20000
    // is held at the paper edge, 11906, and the scale uses what is left: 11906 - 630 = 11276.
    // Margins of 300 on each side lower that edge to 11906 - 600 = 11306. Across, the scale comes
    // from the height: 16238 - 630 = 15608.
    const Cas cas[] = {
        {"A4, no keys", 11906, 16838, 1, 0, nullptr, nullptr, 11265, 15450, 10635.0f / 13300},
        {"A4 across, no keys", 11906, 16838, 2, 0, nullptr, nullptr, 11265, 15450, 14820.0f / 13300},
        {"Letter, no keys", 12240, 15840, 1, 0, nullptr, nullptr, 11610, 14460, 10980.0f / 13300},
        {"zero and negative are missing", 11906, 16838, 1, 0, "0", "-40", 11265, 15450, 10635.0f / 13300},
        {"not a number is missing", 11906, 16838, 1, 0, "abc", "", 11265, 15450, 10635.0f / 13300},
        {"wider and higher than the paper", 11906, 16838, 1, 0, "20000", "30000", 11906, 16838,
         11276.0f / 13300},
        {"inside the unprintable margins", 11906, 16838, 1, 300, "11000", "16000", 11306, 16238,
         10676.0f / 13300},
        {"across, inside the margins", 11906, 16838, 2, 300, "11000", "16000", 11306, 16238,
         15608.0f / 13300},
        {"calibrated sizes kept", 11906, 16838, 1, 0, "9000", "12000", 9630, 12630, 9000.0f / 13300},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        // Built here rather than with installe, which has no parameter for the unprintable
        // margins.
        auto p = std::make_unique<RecordingPrinter>(QSizeF(c.largeur, c.hauteur),
                                                    QMarginsF(c.marge, c.marge, c.marge, c.marge));
        p->SetOrientation(c.orientation);
        print::SetPrinter(std::move(p));
        Tailles(c.largeurCalibree, c.hauteurCalibree);
        gMiseEnPage = Rec_MiseEnPage();
        Init_Imprimante();
        EXPECT_EQ(gMiseEnPage.Gauche, 630);
        EXPECT_EQ(gMiseEnPage.Haut, 630);
        EXPECT_EQ(gMiseEnPage.Droite, c.droite);
        EXPECT_EQ(gMiseEnPage.Bas, c.bas);
        EXPECT_FLOAT_EQ(gMiseEnPage.Echelle, c.echelle);
        // A default is not stored: another paper has its own.
        if (!c.largeurCalibree) {
            EXPECT_FALSE(Setting_Existe("PrinterWidth"));
        }
    }
}

// The calibration stores what Init_Imprimante takes as its default.
TEST(Calibrage, LettersGiveEdgesCutToFifteenTwips)
{
    // The four edges are the places of the letters counted from A = 0, so 7 is H and 25 is Z. They
    // follow the argument order of CalibrageDe: top, bottom, left, right.
    struct Cas {
        double largeur, hauteur;
        int haut, bas, gauche, droite;
        Calibrage attendu;
    };
    // Seven letters make 630 twips, 90 for each. With H on both sides the width is 11906 - 630 -
    // 630 = 10646, cut to 709 * 15 = 10635. With A on the right it is 11276, cut to 11265. Going
    // from H to Z at the bottom takes 18 * 90 = 1620 off the height.
    const Cas cas[] = {
        {11906, 16838, 7, 7, 7, 7, {630, 630, 10635, 14820}},
        {11906, 16838, 7, 7, 7, 0, {630, 630, 11265, 14820}},
        {11906, 16838, 7, 25, 7, 7, {630, 630, 10635, 13200}},
        {11906, 16838, 0, 0, 0, 0, {0, 0, 11895, 16080}},
    };
    for (const Cas& c : cas) {
        const Calibrage r = CalibrageDe(c.largeur, c.hauteur, c.haut, c.bas, c.gauche, c.droite);
        EXPECT_EQ((std::array{r.haut, r.gauche, r.largeur, r.hauteur}),
                  (std::array{c.attendu.haut, c.attendu.gauche, c.attendu.largeur, c.attendu.hauteur}));
    }
}

TEST_F(MiseEnPageTest, InitImprimanteLeavesPrinterAndRangeErrorsToTheCaller)
{
    // A paper 40000 twips wide goes past 32767, the largest 16-bit value.
    installe(40000, 16838);
    EXPECT_EQ(erreurDe(Init_Imprimante), vb::ErrOverflow);
    // The unknown name is accepted when the printer is built and installed, both outside erreurDe.
    // The error appears only once Init_Imprimante uses the printer.
    print::SetPrinter(std::make_unique<print::SystemPrinter>("No such printer"));
    EXPECT_EQ(erreurDe(Init_Imprimante), print::ErrPrinter);
}

// Reports a window of another type as a failure but still returns, because the ASSERT_ macros
// cannot be used in a function that returns a value.
QPrintDialog* dialogueDe(QWidget* w)
{
    auto* d = qobject_cast<QPrintDialog*>(w);
    EXPECT_NE(d, nullptr);
    return d;
}

TEST_F(MiseEnPageTest, ChoixImprimanteCancelChangesNothing)
{
    RecordingPrinter& r = installe(11906, 16838);
    ui::ModalScript script;
    script.window(print::kPrintDialogName, [](QWidget* w) {
        QPrintDialog* d = dialogueDe(w);
        // Changes the printer of the dialog before cancelling, so the checks below prove that the
        // 4 copies never reach the current printer.
        d->printer()->setCopyCount(4);
        d->reject();
    });
    ChoixImprimante(nullptr);
    EXPECT_EQ(&print::CurrentPrinter(), &r);
    EXPECT_EQ(r.Copies(), 1);
    EXPECT_EQ(r.Orientation(), print::vbPRORPortrait);
    EXPECT_FALSE(r.TrackDefault());
}

TEST_F(MiseEnPageTest, ChoixImprimanteKeepsThePrinterAndTakesTheSettings)
{
    RecordingPrinter& r = installe(11906, 16838);
    r.SetDuplex(print::vbPRDPShortEdge);
    ui::ModalScript script;
    script.window(print::kPrintDialogName, [](QWidget* w) {
        QPrintDialog* d = dialogueDe(w);
        QPrinter* p = d->printer();
        // Prefilled from the current printer.
        EXPECT_EQ(p->pageLayout().pageSize().id(), QPageSize::A4);
        p->setOutputFormat(QPrinter::PdfFormat);
        // No file name is given, so the choice only copies settings and the same printer object
        // stays installed. The next test gives a name and gets another result.
        p->setOutputFileName({});
        p->setCopyCount(3);
        p->setPageOrientation(QPageLayout::Landscape);
        p->setPageSize(QPageSize(QPageSize::A5));
        d->done(QDialog::Accepted);
    });
    ChoixImprimante(nullptr);
    EXPECT_EQ(&print::CurrentPrinter(), &r);
    EXPECT_EQ(r.Copies(), 3);
    EXPECT_EQ(r.Orientation(), print::vbPRORLandscape);
    EXPECT_EQ(r.PaperSize(), print::vbPRPSA5);
    EXPECT_EQ(r.Duplex(), print::vbPRDPShortEdge);  // a file keeps it
    // The long side of A5 is 210 mm, or 11906 twips, and lies across in landscape. A4 upright has
    // the same width, so only the PaperSize check above shows that the paper changed.
    EXPECT_DOUBLE_EQ(r.Width(), 11906);             // A5 across
}

TEST_F(MiseEnPageTest, ChoixImprimantePrintingToAFileMakesThePdfTheCurrentPrinter)
{
    installe(11906, 16838);
    // Deletes the folder and the PDF in it when the test body ends.
    QTemporaryDir dir;
    const QString fichier = dir.filePath("cave.pdf");
    ui::ModalScript script;
    script.window(print::kPrintDialogName, [&](QWidget* w) {
        QPrinter* p = dialogueDe(w)->printer();
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(fichier);
        dialogueDe(w)->done(QDialog::Accepted);
    });
    ChoixImprimante(nullptr);
    // Fetched after the choice, since the printer that installe put in place is no longer the
    // current one.
    print::Printer& p = print::CurrentPrinter();
    EXPECT_EQ(p.OutputFile(), fichier);
    p.Print("Inventaire");
    // Ends the document, so that the file is complete before its existence is checked.
    p.EndDoc();
    EXPECT_TRUE(QFile::exists(fichier));
}

}  // namespace
