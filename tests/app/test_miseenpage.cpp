#include <QtCore/QTemporaryDir>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "app/MiseEnPage.h"
#include "platform/print/PaintPrinter.h"
#include "platform/print/PrintDialog.h"
#include "platform/print/RecordingPrinter.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Error.h"

using print::RecordingPrinter;

namespace {

RecordingPrinter& installe(double largeur, double hauteur, int orientation = print::vbPRORPortrait)
{
    auto p = std::make_unique<RecordingPrinter>(QSizeF(largeur, hauteur));
    p->SetOrientation(orientation);
    RecordingPrinter& r = *p;
    print::SetPrinter(std::move(p));
    return r;
}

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

// Without stored calibration the printable area is the printer's page.
TEST_F(MiseEnPageTest, InitImprimanteScalesTheColumnsToThePage)
{
    struct Cas {
        double largeur, hauteur;
        int orientation;
        Rec_MiseEnPage m;
    };
    // Haut, Gauche, Droite, Bas, Echelle;
    // LargPays, LargTer, LargCat, LargApp, LargCru, LargCnt, LargMil,
    // PosEmpl, LargEmpl, PosQte, LargQte, PosPrix, LargPrix;
    // PosFiche0, PosFiche1, LargFiche1, ... PosFiche5, LargFiche5.
    // clang-format off
    const Cas cas[] = {
        {10635, 14610, 1, {630, 630, 11265, 15240, 10635.0f / 13300,
                           800, 880, 1199, 1487, 2807, 816, 552,
                           9170, 840, 10010, 456, 10465, 800,
                           870, 3197, 576, 3773, 576, 4348, 800, 5148, 1199, 6347, 3406}},
        // Halves go to the even neighbour.
        {3325, 5000, 1,    {630, 630, 3955, 5630, 0.25f,
                           250, 275, 375, 465, 878, 255, 172,
                           3300, 262, 3562, 142, 3705, 250,
                           705, 1432, 180, 1612, 180, 1792, 250, 2042, 375, 2418, 1065}},
        {13300, 16000, 1, {630, 630, 13930, 16630, 1.0f,
                           1000, 1100, 1500, 1860, 3510, 1020, 690,
                           11310, 1050, 12360, 570, 12930, 1000,
                           930, 3840, 720, 4560, 720, 5280, 1000, 6280, 1500, 7780, 4260}},
        // Landscape: the scale comes from the printable height, the frame is not exchanged.
        {11906, 16838, 2, {630, 630, 17468, 12536, 11906.0f / 13300,
                           895, 985, 1343, 1665, 3142, 913, 618,
                           10191, 940, 11131, 510, 11641, 895,
                           899, 3504, 645, 4148, 645, 4793, 895, 5688, 1343, 7031, 3814}},
    };
    // clang-format on
    for (const Cas& c : cas) {
        SCOPED_TRACE(testing::Message()
                     << c.largeur << " x " << c.hauteur << " orientation " << c.orientation);
        installe(c.largeur, c.hauteur, c.orientation);
        gMiseEnPage = Rec_MiseEnPage();
        Init_Imprimante();
        const Rec_MiseEnPage& m = gMiseEnPage;
        const Rec_MiseEnPage& a = c.m;
        EXPECT_EQ(m.Haut, a.Haut);
        EXPECT_EQ(m.Gauche, a.Gauche);
        EXPECT_EQ(m.Droite, a.Droite);
        EXPECT_EQ(m.Bas, a.Bas);
        EXPECT_FLOAT_EQ(m.Echelle, a.Echelle);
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
        EXPECT_TRUE(std::equal(std::begin(obtenu), std::end(obtenu), std::begin(attendu)))
            << testing::PrintToString(obtenu) << " expected " << testing::PrintToString(attendu);
    }
}

TEST_F(MiseEnPageTest, InitImprimanteLeavesPrinterAndRangeErrorsToTheCaller)
{
    installe(40000, 16838);
    EXPECT_EQ(erreurDe(Init_Imprimante), vb::ErrOverflow);
    print::SetPrinter(std::make_unique<print::SystemPrinter>("No such printer"));
    EXPECT_EQ(erreurDe(Init_Imprimante), print::ErrPrinter);
}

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
    EXPECT_DOUBLE_EQ(r.Width(), 11906);             // A5 across
}

TEST_F(MiseEnPageTest, ChoixImprimantePrintingToAFileMakesThePdfTheCurrentPrinter)
{
    installe(11906, 16838);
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
    print::Printer& p = print::CurrentPrinter();
    EXPECT_EQ(p.OutputFile(), fichier);
    p.Print("Inventaire");
    p.EndDoc();
    EXPECT_TRUE(QFile::exists(fichier));
}

}  // namespace
