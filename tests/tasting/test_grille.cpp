/*
 * Checks the grid of tasting marks by itself, outside the windows that use it: a grid is built in
 * a plain group box, driven by loads, clicks or a colour name, and read back through its marks,
 * captions and visibility. Loading and storing go through a Rec_Deg, whose Check array starts at 0
 * while marks are numbered from 1. The captions depend on earlier calls as well as on the last
 * one, so the order of calls inside a test is part of what it checks.
 */
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>

#include "DegustTest.h"
#include "base/Langue.h"
#include "tasting/GrilleDegust.h"

namespace degusttest {
namespace {

// The grid alone, its texts from the English file.
class GrilleTest : public testsupport::FrameTest {
protected:
    void SetUp() override
    {
        // The language file is set before the captions are read, so the grid and the texts
        // expected through Lang come from the same file.
        FrameTest::SetUp();
        gFicLang = folder->file(QStringLiteral("English.lang"));
        strFormTrt = QStringLiteral("Fvadu21");
        grille = new GrilleDegust(&frame, true);
        grille->Legendes(QStringLiteral("Fvadu21"));
    }
    static Rec_Deg Avec(std::initializer_list<int> marques)
    {
        // Mark n is held at index n - 1: Avec({5}) sets Check[4].
        Rec_Deg r;
        for (int n : marques)
            r.Check[size_t(n - 1)] = true;
        return r;
    }
    std::vector<int> Allumees()
    {
        // The list is in ascending order, so the marks expected in the tests must be written that
        // way too.
        std::vector<int> v;
        for (int n = 1; n <= 64; ++n)
            if (grille->Marque(n))
                v.push_back(n);
        return v;
    }
    // isVisibleTo tells whether the widget would show once the frame is shown; isVisible would be
    // false in a frame not on screen.
    bool Visible(QWidget* w) { return w->isVisibleTo(&frame); }
    QString Lang(int n) { return Lire_Lang(QStringLiteral("Fvadu21%1lab").arg(n)); }

    QGroupBox frame;
    GrilleDegust* grille = nullptr;
};

TEST_F(GrilleTest, LoadingKeepsTheLastOptionOfARowAndStoresBackWhatIsShown)
{
    // In the fifth case 56 and 58 share a row, as do 61 and 64, so only 58 and 64 are left.
    const struct {
        std::initializer_list<int> stockees;
        std::vector<int> montrees;
    } cas[] = {
        {{16, 18}, {18}},                              // one option per row: the highest wins
        {{}, {}},                                      // nothing at all, Check5 included
        {{5}, {5}},                                    // the hidden fifth option loads
        {{21, 23, 30, 41, 50}, {21, 23, 30, 41, 50}},  // check boxes keep every tick
        {{56, 58, 61, 64}, {58, 64}},
        {{1, 5}, {5}},
    };
    for (const auto& c : cas) {
        // With marks already on, a load that only added its own would fail: the empty case must
        // also turn off the hidden mark 5.
        grille->ChargeMarques(Avec({1, 2, 3, 5, 21, 64}));  // something on before
        grille->ChargeMarques(Avec(c.stockees));
        EXPECT_EQ(Allumees(), c.montrees);
        // Marks 7 and 22 are shown in none of the cases, so storing must write the cleared marks
        // as well as the set ones, and leave the key alone.
        Rec_Deg r = Avec({7, 22});
        r.Deg_Id = 9;
        grille->StockeMarques(r);
        EXPECT_EQ(r.Deg_Id, 9);
        for (int n = 1; n <= 64; ++n)
            EXPECT_EQ(r.Check[size_t(n - 1)],
                      std::find(c.montrees.begin(), c.montrees.end(), n) != c.montrees.end())
                << n;
    }
}

TEST_F(GrilleTest, HiddenFifthOptionStaysUntilAnotherIsChosen)
{
    grille->ChargeMarques(Avec({5}));
    EXPECT_FALSE(grille->CheckN(5)->isVisibleTo(&frame));
    grille->Init_Examens();  // leaves Check5 as it is
    EXPECT_TRUE(grille->Marque(5));
    // Mark 5 is in the same row as 2, so choosing 2 turns it off although the user cannot see it.
    grille->CheckN(2)->click();
    EXPECT_FALSE(grille->Marque(5));
    EXPECT_TRUE(grille->Marque(2));

    // An option can be cleared by code, a grey check box is not ticked.
    grille->SetMarque(2, false);
    EXPECT_FALSE(grille->Marque(2));
    qobject_cast<QCheckBox*>(grille->CheckN(22))->setCheckState(Qt::PartiallyChecked);
    Rec_Deg r;
    grille->StockeMarques(r);
    EXPECT_FALSE(r.Check[21]);
}

TEST_F(GrilleTest, ColourFamiliesChooseTheNuancesAndTheTannins)
{
    EXPECT_FALSE(Visible(grille->CheckN(6)));
    EXPECT_FALSE(Visible(grille->LabelN(18)));
    // A colour of no family, first: the design captions, row 2 shown.
    grille->Nuances(QStringLiteral("Blue"));
    // No known family has replaced the captions yet, which is why the design names can still be
    // read.
    EXPECT_TRUE(Visible(grille->CheckN(6)));
    EXPECT_EQ(grille->CheckN(6)->text(), "Check6");
    EXPECT_EQ(grille->CheckN(10)->text(), "Check10");
    EXPECT_FALSE(Visible(grille->CheckN(51)));

    // Case and surrounding blanks do not count, and an unknown name gives family 0.
    const struct {
        const char* couleur;
        int famille, nuance;
    } cas[] = {
        {"RED", 1, 1834}, {"  rosé ", 2, 1824}, {"Sparkling", 3, 1814}, {"sweet", 3, 1814}, {"Bleu", 0, 0}};
    for (const auto& c : cas) {
        EXPECT_EQ(degust::FamilleCouleur(QString::fromUtf8(c.couleur)), c.famille) << c.couleur;
    }
    grille->Nuances(QStringLiteral("RED"));
    for (int i = 0; i < 5; ++i) {
        // The keys go up by two per mark: 6 reads 1834 and 10 reads 1842.
        EXPECT_EQ(grille->CheckN(6 + i)->text(), Lang(1834 + 2 * i));
        EXPECT_EQ(grille->CheckN(51 + i)->text(), Lang(1884 + 2 * i));
    }
    EXPECT_EQ(grille->LabelN(18)->text(), Lang(1796));
    EXPECT_TRUE(Visible(grille->CheckN(55)));

    // Family 3 changes row 2 only.
    grille->Nuances(QStringLiteral("White"));
    EXPECT_EQ(grille->CheckN(6)->text(), Lang(1814));
    // This caption is the one left by the RED call above.
    EXPECT_EQ(grille->CheckN(51)->text(), Lang(1884));
}

TEST_F(GrilleTest, EffervescenceComesFromRegionAppellationOrWine)
{
    // The two rules differ in strictness: the region "Champ" is enough when judged alone, but
    // beside an appellation it must be the full "Champagne".
    const struct {
        const char* app;
        const char* region;
        bool region_seule, attendu;
    } cas[] = {
        {"", "Champagne", true, true},  // region "champ..."
        {"", "Champ", true, true},
        {"", "Cham", true, false},
        {"CAVA x", "Catalonia", false, true},  // appellation "cava", any case
        {"Champagne brut", "Other", false, true},
        {"Pauillac", "Champagne", false, true},  // region "champagne"
        {"Pauillac", "Champ", false, false},
        {"Cav", "Catalonia", false, false},  // a 3-letter appellation never matches
        {"Champagn", "Reims", false, false},
    };
    for (const auto& c : cas) {
        const QString app = QString::fromUtf8(c.app), ter = QString::fromUtf8(c.region);
        const bool r = c.region_seule ? degust::RegionEffervescente(ter) : degust::AppEffervescente(app, ter);
        EXPECT_EQ(r, c.attendu) << c.app << " / " << c.region;
    }

    // A sparkling wine, then a still white one: row 9 keeps the effervescence.
    grille->Effervescence();
    EXPECT_TRUE(Visible(grille->LabelN(18)));
    EXPECT_EQ(grille->LabelN(18)->text(), Lang(1800));
    grille->Nuances(QStringLiteral("White"));
    EXPECT_EQ(grille->CheckN(51)->text(), Lang(1904));
    EXPECT_TRUE(Visible(grille->CheckN(51)));
    // A red one gives the tannins back.
    grille->Nuances(QStringLiteral("Red"));
    // Row 9 thus depends on what came before: White keeps the row it finds, whereas Red replaces
    // it.
    EXPECT_EQ(grille->CheckN(51)->text(), Lang(1884));
}

}  // namespace
}  // namespace degusttest
