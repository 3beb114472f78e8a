#include <QtWidgets/QPushButton>

#include "DegustTest.h"
#include "tasting/Fvadu42.h"
#include "tasting/GrilleDegust.h"

namespace degusttest {
namespace {

class Fvadu42Test : public DegustTest {
protected:
    void SetUp() override
    {
        DegustTest::SetUp();
        Ligne(kDurand, kLatour, kRed, k2018);  // two vintages: the cascade stops before the sheet
        Fiche(kDurand, kLatour, kRed, k2015, {3, 16, 18, 23, 27, 60});
    }
    // What a stock sheet hands over: its line and the sheet of its wine.
    void DepuisFiche()
    {
        gSolIdSel = 1;
        gPayId = 1, gTerId = 1, gAppId = 1, gCruId = kLatour, gCatId = kRed, gMilId = k2015;
        Deg_FindByKey(gDeg);
        ASSERT_NE(gDeg.Deg_Id, 0);
        Selection_Clear();
    }
    QString Table()
    {
        return SqlValeur("SELECT group_concat(Deg_Id || DegMaj || Check03 || Check16) FROM Deg").toString();
    }
};

TEST_F(Fvadu42Test, FromAStockSheetShowsOnlyTheRecordedMarks)
{
    DepuisFiche();
    const QString avant = Table();
    Fvadu42 w;
    w.Load();
    EXPECT_EQ(gPile[gNivPile], "42");
    const char* attendu[][2] = {{"LPays", "France"}, {"LTer", "Bordeaux"}, {"LApp", "Pauillac"},
                                {"LCru", "Latour"},  {"LCou", "Red"},      {"LMil", "2015"}};
    for (const auto& a : attendu)
        EXPECT_EQ(w.findChild<QComboBox*>(QLatin1String(a[0]))->currentText(), QLatin1String(a[1])) << a[0];
    for (int n = 1; n <= 64; ++n) {
        const bool enregistree = n == 3 || n == 18 || n == 23 || n == 27 || n == 60;
        EXPECT_EQ(w.Grille->Marque(n), enregistree) << n;  // 16 gives way to 18
        EXPECT_EQ(w.Grille->CheckN(n)->isEnabled(), enregistree) << n;
    }

    // A vintage without a sheet: every mark clear and disabled.
    w.Choisit(w.LMil, Index(w.LMil, "2018"));
    for (int n = 1; n <= 64; ++n) {
        EXPECT_FALSE(w.Grille->Marque(n)) << n;
        EXPECT_FALSE(w.Grille->CheckN(n)->isEnabled()) << n;
    }
    // Any earlier choice makes every mark settable again; nothing is stored.
    w.Choisit(w.LCou, 0);
    EXPECT_TRUE(w.Grille->CheckN(1)->isEnabled());
    w.Grille->CheckN(1)->click();
    w.Fermer->click();
    EXPECT_EQ(Table(), avant);
    EXPECT_TRUE(
        gCnx->Scalar(QStringLiteral("SELECT SetLib FROM Setting WHERE SetCle = 'Fvad42Top'")).isValid());
    EXPECT_TRUE(
        gCnx->Scalar(QStringLiteral("SELECT SetLib FROM Setting WHERE SetCle = 'Fvadu42H'")).isValid());
}

TEST_F(Fvadu42Test, FromTheMenuNoStaleSheetIsPreselected)
{
    DepuisFiche();
    bool vu = false;
    script->window(QStringLiteral("Fvadu42"), [&vu](QWidget* f) {
        vu = true;
        auto* w = static_cast<Fvadu42*>(f);
        // The single entries are chosen, the two vintages wait for the user.
        EXPECT_EQ(w->LCou->currentText(), "Red");
        EXPECT_EQ(w->LMil->currentIndex(), -1);
        EXPECT_EQ(w->LMil->count(), 2);
        EXPECT_TRUE(w->Grille->CheckN(4)->isEnabled());
    });
    Consulter_Fvadu42();
    EXPECT_TRUE(vu);
    EXPECT_EQ(gSolIdSel, 0);
}

TEST_F(Fvadu42Test, PreselectionStopsAtAValueMissingFromItsList)
{
    // The sheet of a wine whose owner has no stock line of that colour.
    Fiche(kDurand, kLatour, kWhite, k2015, {1});
    gSolIdSel = 1;
    gPayId = 1, gTerId = 1, gAppId = 1, gCruId = kLatour, gCatId = kWhite, gMilId = k2015;
    Deg_FindByKey(gDeg);
    Fvadu42 w;
    w.Load();
    EXPECT_EQ(w.LCru->currentText(), "Latour");
    EXPECT_EQ(w.LCou->currentText(), "Red");  // the only colour, chosen by the cascade
    EXPECT_EQ(w.LMil->currentIndex(), -1);
    EXPECT_FALSE(w.Grille->Marque(1));
    w.Unload();
}

}  // namespace
}  // namespace degusttest
