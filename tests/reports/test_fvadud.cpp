/*
 * Checks the window FvaduD, which turns one letter per paper edge into printer margins kept in the
 * settings, and prints a test page of rulers. Charge opens a fresh window, the tests set Lst1 to
 * Lst4 and store them, and S reads back what was written. Because each new window starts from the
 * settings, reloading shows what was really kept. A recording printer takes the place of a real
 * one, so the page can be counted item by item.
 */
#include <QtWidgets/QComboBox>

#include "EtatCave.h"
#include "platform/print/PaintPrinter.h"
#include "platform/print/RecordingPrinter.h"
#include "platform/ui/Modal.h"
#include "reports/FvaduD.h"

using namespace etat;

namespace {

class FvaduDTest : public EtatCave {
protected:
    void SetUp() override
    {
        EtatCave::SetUp();
        Ouvre();
        auto p = std::make_unique<print::RecordingPrinter>();
        // The raw pointer is taken before the move, as SetPrinter then owns the printer. It is
        // valid only until the next SetPrinter call.
        imprimante = p.get();
        print::SetPrinter(std::move(p));
    }
    void TearDown() override
    {
        delete f;
        print::SetPrinter(nullptr);
        EtatCave::TearDown();
    }
    void Charge()
    {
        delete f;
        f = new FvaduD;
        f->Load();
    }
    // A "?" means that the key has never been stored.
    QString S(const char* cle) { return Setting_Get(gSetting, QLatin1String(cle), QStringLiteral("?")); }
    print::RecordingPrinter* imprimante = nullptr;
    FvaduD* f = nullptr;
};

TEST_F(FvaduDTest, LettersGiveTheMargins)
{
    Charge();
    for (QComboBox* l : {f->Lst1, f->Lst2, f->Lst3, f->Lst4})
        EXPECT_EQ(l->currentText(), "H");
    EXPECT_EQ(S("PrinterTop"), "?");  // not created by the opening
    struct Cas {
        const char* haut;
        const char* bas;
        const char* gauche;
        const char* droite;
        const char* attendu[4];
    };
    // Each letter is worth 90, counted from A = 0: H gives 7 x 90 = 630. Moving the right edge
    // from H to A widens the area by 630, from 10635 to 11265; moving the bottom from H to Z takes
    // off 18 x 90 = 1620, from 14820 to 13200.
    const Cas cas[] = {
        {"H", "H", "H", "H", {"630", "630", "10635", "14820"}},
        {"H", "H", "H", "A", {"630", "630", "11265", "14820"}},
        {"H", "Z", "H", "H", {"630", "630", "10635", "13200"}},
    };
    for (const Cas& c : cas) {
        Charge();
        f->Lst1->setCurrentText(c.haut);
        f->Lst2->setCurrentText(c.bas);
        f->Lst3->setCurrentText(c.gauche);
        f->Lst4->setCurrentText(c.droite);
        f->OK_Click();
        EXPECT_EQ((QStringList{S("PrinterTop"), S("PrinterLeft"), S("PrinterWidth"), S("PrinterHeight")}),
                  (QStringList{c.attendu[0], c.attendu[1], c.attendu[2], c.attendu[3]}));
    }
    // Each list shows again the letter of its own edge, under the keys' pairing.
    Charge();
    f->Lst1->setCurrentText("B");
    f->Lst2->setCurrentText("Z");
    f->Lst3->setCurrentText("D");
    f->Lst4->setCurrentText("E");
    f->OK_Click();
    Charge();
    EXPECT_EQ((QStringList{f->Lst1->currentText(), f->Lst2->currentText(), f->Lst3->currentText(),
                           f->Lst4->currentText()}),
              (QStringList{"B", "Z", "D", "E"}));
    // The letter keys follow the list numbers, not the edges: Print_LeftX holds the bottom letter
    // of Lst2 and Print_WidthX the left letter of Lst3. PrinterLeft itself comes from the left
    // edge, D = 3 x 90 = 270.
    EXPECT_EQ((QStringList{S("Print_TopX"), S("Print_LeftX"), S("Print_WidthX"), S("Print_HeightX")}),
              (QStringList{"B", "Z", "D", "E"}));
    EXPECT_EQ(S("PrinterTop"), "90");
    EXPECT_EQ(S("PrinterLeft"), "270");
    // Stores 630 again, so that a wrongly saved B would show as 90 in the checks below.
    f->Lst1->setCurrentText("H");
    f->OK_Click();
    Charge();
    // Closing stores no margin; a list without a letter stores nothing.
    f->Lst1->setCurrentText("B");
    f->Fermer_Click();
    EXPECT_EQ(S("PrinterTop"), "630");
    Charge();
    // Index -1 leaves the list without a letter. The save is all or nothing: even the valid B of
    // Lst1 is not written.
    f->Lst3->setCurrentIndex(-1);
    f->Lst1->setCurrentText("B");
    EXPECT_FALSE(f->EnregistrerCalibrage());
    EXPECT_EQ(S("PrinterTop"), "630");
}

TEST_F(FvaduDTest, TestPageOfFourRulers)
{
    Charge();
    f->ImprimerMire();
    ASSERT_EQ(imprimante->documents().size(), 1u);
    int lignes = 0, lettres = 0;
    for (const print::Drawn& d : imprimante->documents().front().items) {
        lignes += d.kind == print::Drawn::Line;
        // Only one-character texts count as ruler letters; 4 rulers of 26 letters give 104, with
        // one line each.
        lettres += d.kind == print::Drawn::Text && d.text.size() == 1;
    }
    EXPECT_EQ(lignes, 104);
    EXPECT_EQ(lettres, 104);
}

// No printer: a message, nothing stored, nothing printed.
TEST_F(FvaduDTest, NoPrinter)
{
    Charge();
    // This destroys the recording printer, so imprimante must not be used from here on.
    print::SetPrinter(std::make_unique<print::SystemPrinter>("No such printer"));
    ui::ModalScript script;
    script.message(ui::vbOK, "No usable printer");
    EXPECT_FALSE(f->EnregistrerCalibrage());
    // The test page offers the printer choice first, as every printout does.
    script.message(ui::vbOK, Lire_Lang("Mvadu10058mes")).window("PrintDialog", [](QWidget* w) { w->hide(); });
    f->ImprimerMire();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(S("PrinterWidth"), "?");
}

}  // namespace
