/*
 * Draws a ProgressBar off its host window's layout and reads pixels of its image to check the
 * fill, colours, caption and orientation. The fixture makes the bar 202 pixels long, so that a
 * value of v fills the columns up to 2 * v, and its helpers turn colours into "filled" and
 * "caption here". The colour thresholds in these helpers depend on how the bar is painted and must
 * follow any change of its shades.
 */
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>
#include <climits>

#include "app/ProgressBar.h"

namespace {

class ProgressBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hote.resize(400, 300);
        hote.show();
        barre.setGeometry(10, 10, 202, 40);  // work surface 202 wide: 2 pixels per percent
    }

    QRgb pixel(int x, int y) const { return barre.Image().pixel(x, y); }
    // A pixel of the bar strip (not the grey empty interior), near the top
    // edge where no caption lies.
    bool rempli(int x, int y = 3) const
    {
        const QRgb p = pixel(x, y);
        // A pixel counts as filled when it has a tint or is a grey lighter than 0x60; what remains
        // is the dark grey of the empty part.
        return !(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) || qRed(p) > 0x60;
    }
    // Columns where the caption's bright pixels lie.
    std::pair<int, int> etendueLegende() const
    {
        // With no bright pixel the result stays {INT_MAX, -1}, so a second value of -1 means that
        // no caption is drawn.
        int min = INT_MAX, max = -1;
        const QImage& img = barre.Image();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGreen(img.pixel(x, y)) > 0xD0) {
                    min = std::min(min, x);
                    max = std::max(max, x);
                }
        return {min, max};
    }

    // Must stay declared before barre, its child. Members are destroyed in reverse order, so barre
    // leaves its parent first; the other way round, hote would try to delete a member.
    QWidget hote;
    ProgressBar barre{&hote};
};

TEST_F(ProgressBarTest, ValueIsClampedAndFillsItsShare)
{
    EXPECT_EQ(barre.height(), ProgressBar::kEpaisseur);
    struct Cas {
        int donnee, stockee, dernierRempli;
    };
    // 50 fills up to column 100 and leaves 101 empty. 150 is stored as 100 and -5 as 0.
    for (const Cas& c : {Cas{150, 100, 200}, Cas{50, 50, 100}, Cas{100, 100, 200}, Cas{-5, 0, 0}}) {
        SCOPED_TRACE(c.donnee);
        barre.SetValue(c.donnee);
        EXPECT_EQ(barre.Value(), c.stockee);
        for (int x : {2, 50, 100, 101, 199, 200})
            EXPECT_EQ(rempli(x), x <= c.dernierRempli) << "x " << x;
    }
    // An empty bar shows no caption.
    barre.SetCaption("0%");
    EXPECT_EQ(etendueLegende().second, -1);
}

TEST_F(ProgressBarTest, ChangeOnlyWhenTheValueChanges)
{
    int changes = 0;
    QObject::connect(&barre, &ProgressBar::Change, [&changes] { ++changes; });
    barre.SetValue(40);
    barre.SetValue(40);
    barre.SetValue(150);
    // 120 is clamped to 100, the value already held, so nothing is signalled. The two changes are
    // 40 and 100.
    barre.SetValue(120);
    EXPECT_EQ(changes, 2);
    barre.SetCaption("100%");
    barre.Clear();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(barre.Value(), 0);
    EXPECT_EQ(barre.Caption(), "");

    // Disabled: the value and caption stay, Clear still empties; the bar is grey.
    barre.SetValue(60);
    barre.SetCaption("60%");
    barre.SetEnabled(false);
    barre.SetValue(80);
    barre.SetCaption("80%");
    EXPECT_EQ(barre.Value(), 60);
    EXPECT_EQ(barre.Caption(), "60%");
    const QRgb p = pixel(50, 15);
    EXPECT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
    barre.Clear();
    EXPECT_EQ(barre.Value(), 0);
    EXPECT_EQ(barre.Caption(), "");
    EXPECT_EQ(changes, 3);
}

TEST_F(ProgressBarTest, BarColourMasksTintTheStrip)
{
    barre.SetValue(50);
    QRgb p = pixel(50, 10);
    EXPECT_GT(qBlue(p), qRed(p));  // the bar's own blue
    barre.SetBarColor(3);
    p = pixel(50, 10);
    EXPECT_EQ(qRed(p), 0);
    EXPECT_EQ(qBlue(p), 0);
    EXPECT_GT(qGreen(p), 0);
    barre.SetBorderDefault(false);
    barre.SetBorderColor(Qt::red);
    EXPECT_EQ(barre.Image().pixelColor(0, 15), QColor(Qt::red));
    barre.SetBorderDefault(true);
    EXPECT_EQ(barre.BorderColor(), ProgressBar::kBorderColorDefaut);
}

TEST_F(ProgressBarTest, CaptionFollowsTheAlignment)
{
    QFont f = barre.font();
    // The caption needs a fixed size for the pixel limits below, and a value above 0, since an
    // empty bar shows none.
    f.setPointSize(12);
    barre.SetFont(f);
    barre.SetValue(50);
    barre.SetCaption("50%");
    barre.SetAlignment(0);
    auto [gauche, fin] = etendueLegende();
    EXPECT_GE(gauche, 3);
    EXPECT_LT(fin, 60);
    barre.SetAlignment(1);
    auto [debut, droite] = etendueLegende();
    EXPECT_GT(debut, 140);
    EXPECT_LE(droite, 198);
    // Alignment 7 centres the caption: its middle must lie within 6 pixels of 100, half of the
    // length.
    barre.SetAlignment(7);
    auto [a, b] = etendueLegende();
    EXPECT_NEAR((a + b) / 2.0, 100, 6);
}

TEST_F(ProgressBarTest, TallerThanWideTurnsVerticalAndFillsFromTheBottom)
{
    barre.setGeometry(10, 10, 40, 202);
    EXPECT_EQ(barre.Orientation(), 1);
    EXPECT_EQ(barre.size(), QSize(ProgressBar::kEpaisseur, 202));
    barre.SetValue(50);
    // Stops the test on a wrong size, as the pixels read below would lie outside the image.
    ASSERT_EQ(barre.Image().size(), QSize(ProgressBar::kEpaisseur, 202));
    // y counts from the top, so the lower half is filled at 50: row 102 is, row 99 is not.
    EXPECT_TRUE(rempli(3, 199));
    EXPECT_TRUE(rempli(3, 102));
    EXPECT_FALSE(rempli(3, 99));
    EXPECT_FALSE(rempli(3, 2));

    barre.SetOrientation(0);
    EXPECT_EQ(barre.size(), QSize(202, ProgressBar::kEpaisseur));
    EXPECT_TRUE(rempli(100));
    EXPECT_FALSE(rempli(101));
}

}  // namespace
