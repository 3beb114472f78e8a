#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <gtest/gtest.h>

#include "app/Form_ControlPos.h"
#include "base/MVadu1.h"
#include "platform/ui/Twips.h"

using namespace controlpos;

namespace {

struct CasMode {
    int mode;
    bool horizontal;
    int dW, dH;
    double attendu;  // from a stored value of 1000 twips; -1: left alone
};

TEST(ControlPosRegle, EachModeFollowsTheChangeOfClientSize)
{
    const CasMode cas[] = {
        {1, true, 250, 0, 1250},  {3, true, 250, 0, 1200},  {0, true, 250, 0, -1},     {7, true, 250, 0, -1},
        {1, false, 0, 250, 1250}, {3, false, 0, 5, 1002},   {3, false, 0, 3, 1002},    {3, false, 0, -3, 998},
        {3, true, -3, 0, 998},    {2, true, 4000, 0, 2000}, {2, false, 0, -2000, 500},
    };
    for (const CasMode& c : cas) {
        const Ecart e = CalculeEcart(4000, 4000, 4000 + c.dW, 4000 + c.dH);
        const std::optional<double> v = NouvelleValeur(1000, c.mode, c.horizontal, e);
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " dW " << c.dW << " dH " << c.dH);
        if (c.attendu < 0)
            EXPECT_FALSE(v.has_value());
        else
            EXPECT_DOUBLE_EQ(v.value_or(-1), c.attendu);
    }
    // A start size of 0 leaves the ratio undefined: proportional values stay.
    EXPECT_FALSE(NouvelleValeur(1000, 2, true, CalculeEcart(0, 4000, 5000, 5000)).has_value());
    EXPECT_TRUE(NouvelleValeur(1000, 2, false, CalculeEcart(0, 4000, 5000, 5000)).has_value());
}

// A window of 6000 x 4500 twips with one control per mode.
class ControlPosTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_redim = gRedimActif;
        gRedimActif = true;
        fenetre.resize(400, 300);
        for (QLabel* l : {&suit, &quatreCinquiemes, &prop, &fixe, &sansPolice}) {
            l->setParent(&fenetre);
            ui::SetGeometryTw(l, 600, 300, 1500, 450);
            QFont f = l->font();
            f.setPointSizeF(10);
            l->setFont(f);
        }
        fenetre.show();
        pos.Init(&fenetre);
        pos.Add(&suit, 1, 1, 1, 1, false);
        pos.Add(&quatreCinquiemes, 3, 3, 3, 3, false);
        pos.AddProp(&prop);
        pos.Add(&fixe, 0, 0, 0, 0, true);
        pos.Add(&sansPolice, 0, 0, 0, 0, true);
    }
    void TearDown() override { gRedimActif = m_redim; }

    // Geometry in twips.
    static QRect tw(const QWidget& w)
    {
        const QRect g = w.geometry();
        return {g.x() * 15, g.y() * 15, g.width() * 15, g.height() * 15};
    }

    QWidget fenetre;
    QLabel suit, quatreCinquiemes, prop, fixe, sansPolice;
    Form_ControlPos pos;

private:
    bool m_redim = false;
};

TEST_F(ControlPosTest, ResizingMovesAndStretchesByMode)
{
    // Wider by 300 twips, higher by 4500 (the height doubles).
    fenetre.resize(420, 600);
    EXPECT_EQ(tw(suit), QRect(900, 4800, 1800, 4950));
    EXPECT_EQ(tw(quatreCinquiemes), QRect(840, 2550, 1740, 2700));
    EXPECT_EQ(tw(prop), QRect(630, 600, 1575, 900));
    EXPECT_EQ(tw(fixe), QRect(600, 300, 1500, 450));
    // The type follows the smaller change, the width's: its text still fits.
    EXPECT_DOUBLE_EQ(prop.font().pointSizeF(), 10.5);
    // A font flag without a height mode leaves the font alone.
    EXPECT_DOUBLE_EQ(fixe.font().pointSizeF(), 10);
    EXPECT_DOUBLE_EQ(suit.font().pointSizeF(), 10);

    // Back to the start size: every value is the registered one again.
    fenetre.resize(400, 300);
    for (QLabel* l : {&suit, &quatreCinquiemes, &prop, &fixe})
        EXPECT_EQ(tw(*l), QRect(600, 300, 1500, 450));
    EXPECT_DOUBLE_EQ(prop.font().pointSizeF(), 10);
}

TEST_F(ControlPosTest, NothingMovesWhileResizingIsOff)
{
    gRedimActif = false;
    fenetre.resize(500, 400);
    EXPECT_EQ(tw(suit), QRect(600, 300, 1500, 450));
    EXPECT_EQ(tw(prop), QRect(600, 300, 1500, 450));
    EXPECT_DOUBLE_EQ(prop.font().pointSizeF(), 10);

    // The next pass computes from the registered values.
    gRedimActif = true;
    fenetre.resize(800, 300);
    EXPECT_EQ(tw(suit), QRect(6600, 300, 7500, 450));
    EXPECT_EQ(tw(prop), QRect(1200, 300, 3000, 450));
}

TEST_F(ControlPosTest, ANegativeSizeKeepsThePreviousOne)
{
    fenetre.resize(350, 300);  // 750 twips narrower: width 750
    EXPECT_EQ(tw(suit).width(), 750);
    fenetre.resize(200, 300);  // the width would be -1500
    EXPECT_EQ(tw(suit), QRect(600 - 3000, 300, 750, 450));
}

TEST_F(ControlPosTest, InitAgainStartsAnEmptyRegistration)
{
    pos.Init(&fenetre);
    fenetre.resize(500, 400);
    EXPECT_EQ(tw(suit), QRect(600, 300, 1500, 450));
    EXPECT_TRUE(pos.Controles().empty());

    Form_ControlPos sansFenetre;
    sansFenetre.AddProp(&suit);
    EXPECT_TRUE(sansFenetre.Controles().empty());
}

// The window's own resize handling (a minimum size forced with the flag off)
// runs before the controls are placed, and they follow the final size only.
class FenetreMinimum : public QWidget {
protected:
    void resizeEvent(QResizeEvent*) override
    {
        if (width() < 400) {
            gRedimActif = false;
            resize(400, height());
            gRedimActif = true;
        }
    }
};

TEST_F(ControlPosTest, WindowHandlesItsResizeFirst)
{
    FenetreMinimum f;
    f.resize(400, 300);
    QLabel l(&f);
    ui::SetGeometryTw(&l, 600, 300, 1500, 450);
    f.show();
    Form_ControlPos p;
    p.Init(&f);
    p.Add(&l, 1, 1, 1, 1, false);

    f.resize(300, 400);  // too narrow: brought back to 400 wide, 100 higher
    EXPECT_EQ(f.width(), 400);
    EXPECT_EQ(tw(l), QRect(600, 1800, 1500, 1950));
}

}  // namespace
