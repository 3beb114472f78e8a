// The history of a wine says when another user moved bottles, and reads its
// lines again only when asked.
#include "ConsultTest.h"
#include "app/AvisChangements.h"

namespace {

using namespace consultation;

TEST_F(Fvadu40Test, HistoryToldOfAnotherUsersMovementsAndReadAgainWhenAsked)
{
    ++gNivPile;
    gPile[gNivPile] = QStringLiteral("5");
    const int32_t sol = Ligne("Pins Parasols", "2022", "Rosé");
    gSolIdSel = sol;
    Fvadu40 f;
    f.Load();
    f.show();
    auto* avis = f.findChild<AvisChangements*>();
    ASSERT_NE(avis, nullptr);
    EXPECT_FALSE(avis->isVisible());
    const int avant = f.List1->count();
    ASSERT_GT(avant, 0);

    // Another user undoes the wine's exits.
    {
        adodb::Connection autre;
        autre.Open(gFicPath);
        autre.Execute(QStringLiteral("DELETE FROM Sortie WHERE Cru_Id = (SELECT Cru_Id FROM Solde WHERE Sol_Id = ?)"),
                      {sol});
    }
    AvisChangements::Changees({QStringLiteral("sortie")});
    EXPECT_TRUE(avis->isVisible());
    // Over the window's controls, the whole width.
    EXPECT_EQ(avis->width(), f.width());
    EXPECT_EQ(f.List1->count(), avant);

    avis->Rafraichir->click();
    EXPECT_FALSE(avis->isVisible());
    EXPECT_LT(f.List1->count(), avant);
    f.Unload();
    --gNivPile;
}

}  // namespace
