/*
 * Drives two selection windows, FvaduA with its numbered filters and Fvadu8 with its period, as a
 * user would, then checks the globals they leave for the report. Each test stocks a cellar, calls
 * Ouvre, then builds and loads a window, sets its controls and validates. An accepted choice
 * writes the shared filter and reference globals and calls the window's gSuite hook, which is
 * replaced here by a counter. A refused choice shows a message, leaves those globals alone and
 * does not reach the hook.
 */
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>

#include "EtatCave.h"
#include "reports/Fvadu8.h"
#include "reports/FvaduA.h"
#include "reports/Requetes.h"

using namespace etat;

namespace {

int gSuitesSelection = 0;
// Keeps the argument of the latest Fvadu8::gSuite call. SetUp does not reset it, so read it only
// after a validation that went through.
bool gVersRapport = false;

class Selection : public EtatCave {
protected:
    void SetUp() override
    {
        EtatCave::SetUp();
        // The expected values derive from this fixed day: 201405 as year and month, 2014 as the
        // year, and 15 May 2014 as the period's end.
        vb::setToday(QDate(2014, 5, 15));
        gSuitesSelection = 0;
        FvaduA::gSuite = [] { ++gSuitesSelection; };
        Fvadu8::gSuite = [](bool rapport) {
            ++gSuitesSelection;
            gVersRapport = rapport;
        };
    }
    void TearDown() override
    {
        // The fixture owns both windows, and deleting a null pointer does nothing, so a test may
        // create just one. They go before the base class takes down the rest.
        delete a;
        delete h;
        vb::setToday(QDate());
        EtatCave::TearDown();
    }
    FvaduA* a = nullptr;
    Fvadu8* h = nullptr;
};

// GoogleTest ties a suite name to one fixture class, so these empty classes give each window its
// own suite over the same setup.
class FvaduATest : public Selection {};
class Fvadu8Test : public Selection {};

TEST_F(FvaduATest, ToDrinkFilterListsItsLines)
{
    const int avril = Stock({.avant = 201404, .apres = 201301});
    const int mai = Stock({.cru = kVignes, .avant = 201405, .apres = 201401});
    const int pic = Stock({.cru = kOrme, .pic = 2010.2016});
    const int pic1998 = Stock({.mil = k2018, .pic = 1998.2016});
    const int pic2000 = Stock({.cru = kVignes, .mil = k2018, .pic = 2000.2016});
    const int garde2013 = Stock({.cru = kOrme, .mil = k2018, .garde = 2013});
    const int garde2014 = Stock({.cru = kClassico, .garde = 2014, .pic = 2025.2030});
    Ouvre();
    a = new FvaduA;
    a->Load();
    struct Cas {
        QRadioButton* option;
        const char* filtre;
        int debut, fin;
        std::vector<int> lignes;
    };
    // With the reference at 201405, mai (201401 to 201405) is still current and comes under "1",
    // while avril, ended in 201404, comes under "6". Filter "2" takes both, their last months
    // being no later than 201405. The ids are sorted before the comparison, so each list must be
    // in rising id order, which is the order of the Stock calls.
    const Cas cas[] = {
        {a->Option1, "1", 201405, 0, {mai}},
        {a->Option2, "2", 0, 201405, {avril, mai}},
        {a->Option4, "4", 2014, 0, {pic}},
        {a->Option5, "5", 0, 0, {avril, mai, pic1998, garde2013}},
        {a->Option3, "3", 0, 0, {pic, pic1998, pic2000, garde2013, garde2014}},
        {a->Option6, "6", 201405, 0, {avril}},
        {a->Option7, "7", 201405, 0, {}},
        {a->Option10, "8", 2014, 0, {garde2013}},
    };
    for (const Cas& c : cas) {
        // Activation puts the window back on Option1 and empties the month box, so no round
        // inherits the choice of the one before.
        a->Form_Activate();
        c.option->click();
        // Option2 alone needs a typed month: "05/2014" becomes 201405 in gRefFin, and gRefDebut
        // stays 0.
        if (c.option == a->Option2) {
            EXPECT_TRUE(a->Dat1->isVisibleTo(a));
            a->Dat1->setText("05/2014");
        }
        a->Valider_Click();
        EXPECT_EQ(gFiltreBoire, c.filtre);
        EXPECT_EQ(gRefDebut, c.debut) << c.filtre;
        EXPECT_EQ(gRefFin, c.fin) << c.filtre;
        qqEtat_Std(0);
        auto ids = Ids();
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.lignes) << "filter " << c.filtre;
    }
    // One call of the hook for each of the eight rows.
    EXPECT_EQ(gSuitesSelection, 8);
    EXPECT_FALSE(gAffValeur);
    a->Option9->click();
    a->Valider_Click();
    EXPECT_TRUE(gAffValeur);
    // Coming back: "now" again, the month box hidden and reset, the price choice kept.
    a->Form_Activate();
    EXPECT_TRUE(a->Option1->isChecked());
    EXPECT_FALSE(a->Dat1->isVisibleTo(a));
    EXPECT_EQ(a->Dat1->text(), "__/____");
    EXPECT_TRUE(a->Option9->isChecked());
}

TEST_F(FvaduATest, ToDrinkMonthMustBeComplete)
{
    Ouvre();
    a = new FvaduA;
    a->Load();
    // No option in the filter table writes "0", so finding it afterwards shows that the refusal
    // came before the filter was stored.
    gFiltreBoire = "0";
    // In turn: a month above 12, a month of zero, an untouched mask and a year with two digits
    // missing.
    for (const char* mois : {"13/2014", "00/2014", "__/____", "05/20__"}) {
        ui::ModalScript script;
        script.message(ui::vbOK, "Please type a valid month as mm/yyyy.");
        a->Option2->click();
        a->Dat1->setText(mois);
        a->Valider_Click();
        EXPECT_TRUE(script.done()) << mois;
        EXPECT_EQ(gFiltreBoire, "0") << mois;
        EXPECT_EQ(gRefFin, 0) << mois;
    }
    EXPECT_EQ(gSuitesSelection, 0);
}

// Dates typed digit by digit into the masks: the typing aid puts the
// slashes in and the focus moves on once the box is full.
TEST_F(Selection, DatesTypedIntoTheMasks)
{
    Ouvre();
    auto tape = [](QLineEdit* b, const char* chiffres) {
        for (const char* c = chiffres; *c; ++c) {
            // Qt numbers its digit keys consecutively, so '3' gives Key_0 + 3. The event also
            // carries the character as text, which is what a line edit inserts.
            QKeyEvent e(QEvent::KeyPress, Qt::Key_0 + (*c - '0'), Qt::NoModifier, QString(QLatin1Char(*c)));
            QApplication::sendEvent(b, &e);
        }
    };
    gModeEtat = "1";
    h = new Fvadu8;
    h->Load();
    h->Option2->click();
    for (QLineEdit* b : {h->DTdu, h->DTau}) {
        b->setCursorPosition(b->text().size());  // wherever the caret was
        QFocusEvent f(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(b, &f);
        // Runs whatever the focus event may have queued before the selection is read. The whole
        // text must end up selected, so that typing replaces it.
        QApplication::processEvents();
        EXPECT_EQ(b->selectedText(), b->text());
    }
    tape(h->DTdu, "01012014");
    EXPECT_EQ(h->DTdu->text(), "01/01/2014");
    // Load has already put today's date in this box, so it must be selected for the digits to
    // replace it.
    h->DTau->selectAll();
    // Seven digits out of eight: the last place of the year keeps its underscore.
    tape(h->DTau, "3112201");
    EXPECT_EQ(h->DTau->text(), "31/12/201_");

    a = new FvaduA;
    a->Load();
    a->Option2->click();
    tape(a->Dat1, "052014");
    EXPECT_EQ(a->Dat1->text(), "05/2014");
}

TEST_F(Fvadu8Test, PeriodDatesMustBeInTheCalendar)
{
    // Replaces the fixture's day and must come before Load, which copies today into DTau. It is
    // also the latest date the rows below may use.
    vb::setToday(QDate(2024, 6, 15));
    Ouvre();
    gModeEtat = "1";
    h = new Fvadu8;
    h->Load();
    EXPECT_TRUE(h->Option1->isChecked());
    EXPECT_FALSE(h->DTdu->isEnabled());
    EXPECT_EQ(h->DTau->text(), "15/06/2024");
    EXPECT_EQ(h->DTdu->text(), "__/__/____");
    // Dates written day first; each is typed in both orders.
    struct Cas {
        const char* du;
        const char* au;
        QDate debut;  // invalid: refused
    };
    // The rows probe the limits: 29 February exists in 2016 but not in 2015 or 1900, the year 1800
    // is accepted and 1799 refused, and today is accepted but tomorrow refused. The same rules
    // hold for both boxes.
    const Cas cas[] = {
        {"29/02/2015", "01/03/2015", {}},
        {"29/02/2016", "01/03/2016", {2016, 2, 29}},
        {"29/02/1900", "01/03/1900", {}},
        {"31/04/2014", "01/05/2014", {}},
        {"01/01/1799", "01/01/1800", {}},
        {"01/01/1800", "02/01/1800", {1800, 1, 1}},
        {"01/01/1800", "01/01/1799", {}},
        {"15/06/2024", "15/06/2024", {2024, 6, 15}},
        {"16/06/2024", "15/06/2024", {}},
        {"01/06/2024", "16/06/2024", {}},
        {"01/05/2014", "31/04/2014", {}},
        {"01/05/2014", "30/02/2014", {}},
        {"__/__/____", "15/06/2024", {}},
        {"01/05/2014", "__/__/____", {}},
        {"", "15/06/2024", {}},
        {"14/05/2014", "01/05/2014", {2014, 5, 14}},  // a start after the end is an empty report
    };
    // Swaps day and month: "31/04/2014" becomes "04/31/2014". An empty text or a blank mask has no
    // leading digit and comes back unchanged.
    auto moisDabord = [](const QString& t) {
        return t.size() == 10 && t[0].isDigit() ? t.mid(3, 3) + t.left(3) + t.mid(6) : t;
    };
    for (const char* ordre : {"E", "U"}) {
        for (const Cas& c : cas) {
            const bool u = QString(ordre) == "U";
            const QString du = u ? moisDabord(c.du) : c.du;
            const QString au = u ? moisDabord(c.au) : c.au;
            SCOPED_TRACE(testing::Message() << ordre << " " << du.toStdString() << " " << au.toStdString());
            gFmtDate = ordre;
            gSuitesSelection = 0;
            // A value no accepted row gives, so a refused period is seen to have left gRefDebut
            // untouched.
            gRefDebut = -1;
            h->Option2->click();
            h->DTdu->setText(du);
            h->DTau->setText(au);
            ui::ModalScript script;
            if (!c.debut.isValid())
                script.message(ui::vbOK, "This date is not valid");
            h->OK_Click();
            EXPECT_TRUE(script.done());
            EXPECT_EQ(gSuitesSelection, c.debut.isValid() ? 1 : 0);
            if (c.debut.isValid()) {
                EXPECT_EQ(gRefDebut, int(vb::toOle(c.debut)));
                EXPECT_EQ(gDateDebutEtat, vb::toOle(c.debut));
                EXPECT_TRUE(gVersRapport);
            } else {
                EXPECT_EQ(gRefDebut, -1);
                // The refused box has the focus.
                const bool debutRefuse = !QDate::fromString(c.du, "dd/MM/yyyy").isValid() ||
                                         QDate::fromString(c.du, "dd/MM/yyyy") > QDate(2024, 6, 15) ||
                                         QDate::fromString(c.du, "dd/MM/yyyy").year() < 1800;
                // The start is judged first, from the day-first text of the row whatever order was
                // typed. With 01/05/2014 and 31/04/2014 the start is good, so the focus must be on
                // DTau.
                EXPECT_EQ(h->focusWidget() == h->DTdu, debutRefuse);
                EXPECT_EQ(h->focusWidget() == h->DTau, !debutRefuse);
            }
        }
    }
    // Typed month first, a day-first date with a day above 12 is no date.
    gFmtDate = "U";
    h->Option2->click();
    h->DTdu->setText("13/02/2014");
    h->DTau->setText("02/14/2014");
    ui::ModalScript script;
    script.message(ui::vbOK, "This date is not valid");
    h->OK_Click();
    EXPECT_TRUE(script.done());
    // The format is a global that outlives the test, so day first is put back.
    gFmtDate = "E";
}

TEST_F(Fvadu8Test, WholePeriodStartsAtTheEarliestMovement)
{
    const etat::Ligne l{};
    Stock(l);
    Mouvement(true, l, 41700.5);
    Mouvement(true, l, 41600.25);
    Mouvement(false, l, 41750);
    Mouvement(false, l, 41650.75);  // inserted after, earlier in date
    Ouvre();
    struct Cas {
        const char* mode;
        int debut;
        bool rapport;
    };
    // Modes "1" and "3" start from the movements stocked with true, whose earliest is 41600.25,
    // and "2" and "4" from the others, with 41650.75. The time of day is dropped, giving 41600 and
    // 41650. The flag given to the hook is true for "1" and "2" only.
    for (const Cas& c : {Cas{"1", 41600, true}, Cas{"2", 41650, true}, Cas{"3", 41600, false}, Cas{"4", 41650, false}}) {
        // Set before the window is built and loaded, so that each round opens in its own mode.
        gModeEtat = c.mode;
        h = new Fvadu8;
        h->Load();
        h->OK_Click();
        EXPECT_EQ(gRefDebut, c.debut) << c.mode;
        EXPECT_EQ(gRefFin, int(vb::toOle(QDate(2014, 5, 15)))) << c.mode;
        EXPECT_EQ(gVersRapport, c.rapport) << c.mode;
        h->Unload();
        delete h;
        // Without this, TearDown would delete the last window a second time.
        h = nullptr;
    }
}

}  // namespace
