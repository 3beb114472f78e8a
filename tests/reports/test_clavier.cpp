// The keyboard of the report road's windows: Escape closes (or cancels),
// Enter confirms, whatever the language's texts made of the buttons.
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>

#include "EtatCave.h"
#include "platform/print/RecordingPrinter.h"
#include "reports/BteAvert.h"
#include "reports/Fvadu50.h"
#include "reports/Fvadu6.h"
#include "reports/Fvadu8.h"
#include "reports/FvaduA.h"
#include "reports/FvaduD.h"

using namespace etat;

namespace {

// Counts the calls the windows make to their gSuite hooks. It is a global so that the hooks need
// no capture from the fixture.
int gSuites = 0;

class Clavier : public EtatCave {
protected:
    void SetUp() override
    {
        EtatCave::SetUp();
        print::SetPrinter(std::make_unique<print::RecordingPrinter>());
        gSuites = 0;
        Fvadu6::gSuite = [] { ++gSuites; };
        Fvadu8::gSuite = [](bool) { ++gSuites; };
        FvaduA::gSuite = [] { ++gSuites; };
        Stock({});
        Ouvre();
    }
    void TearDown() override
    {
        print::SetPrinter(nullptr);
        EtatCave::TearDown();
    }
    // The event goes straight to the window and is handled before sendEvent returns, so the test
    // needs neither focus nor an event loop to see the effect.
    static void Touche(QWidget* w, int touche)
    {
        QKeyEvent e(QEvent::KeyPress, touche, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
};

TEST_F(Clavier, EscapeClosesEnterConfirms)
{
    struct Cas {
        const char* nom;
        std::function<FormBase*()> cree;
        int suites;  // after Enter
    };
    gModeEtat = "1";
    // Fvadu6 has a counting hook too, yet Enter on it as it opens must leave the count at 0.
    // FvaduD and Fvadu50 have no hook set here.
    const Cas cas[] = {
        {"Fvadu8", [] { return new Fvadu8; }, 1},
        {"FvaduA", [] { return new FvaduA; }, 1},
        {"FvaduD", [] { return new FvaduD; }, 0},
        {"Fvadu50", [] { return new Fvadu50; }, 0},
        {"Fvadu6", [] { return new Fvadu6; }, 0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        std::unique_ptr<FormBase> f(c.cree());
        f->Load();
        f->show();
        Touche(f.get(), Qt::Key_Escape);
        EXPECT_FALSE(f->estCharge());
        // Escape unloaded the first window, so Enter is tried on a new one.
        f.reset(c.cree());
        f->Load();
        f->show();
        // Zeroed again so that only calls made by Enter are counted.
        gSuites = 0;
        Touche(f.get(), Qt::Key_Return);
        EXPECT_EQ(gSuites, c.suites);
        // Enter leaves some windows loaded; those are unloaded before the pointer deletes them.
        if (f->estCharge())
            f->Unload();
    }
    // The calibration stored by Enter.
    EXPECT_EQ(Setting_Get(gSetting, "PrinterTop", "?"), "630");

    // The print confirmation: Escape gives up, Enter prints.
    auto* r = new print::RecordingPrinter;
    // SetPrinter takes ownership; r stays usable for reading the documents until another printer
    // is set, here in TearDown.
    print::SetPrinter(std::unique_ptr<print::Printer>(r));
    gModeEtat = "0";
    {
        BteAvert b;
        b.Load();
        b.show();
        Touche(&b, Qt::Key_Escape);
        EXPECT_FALSE(b.estCharge());
    }
    {
        BteAvert b;
        b.Load();
        b.show();
        Touche(&b, Qt::Key_Return);
        EXPECT_FALSE(b.estCharge());
        ASSERT_FALSE(r->documents().empty());
        EXPECT_FALSE(r->documents().back().killed);
        // Killed documents may be present, but exactly one must have been printed to its end.
        EXPECT_EQ(std::count_if(r->documents().begin(), r->documents().end(),
                                [](const print::RecordedDocument& d) { return !d.killed; }),
                  1);
    }
}

class Fvadu6TestClavier : public Clavier {};

TEST_F(Fvadu6TestClavier, CriteriaWindowReopensWhereItWasLeft)
{
    // Its place is kept under keys of its own.
    Fvadu6 f;
    // The key prefix is Fvad6, without the u of the class name.
    EXPECT_EQ(testsupport::ChargeALaPlaceGardee(f, "Fvad6"), QPoint(10, 20));
    f.Unload();
}

}  // namespace
