// Windows opened by name with the window that asks for them.
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

#include "app/OuvreFenetres.h"
#include "base/Ouvreurs.h"

namespace {

// A caller deleted while the window it asked for is open (closed meanwhile)
// is forgotten: a window opened from there gets no caller, and the opening
// gives nothing back to it.
TEST(OuvreFenetres, ACallerDeletedWhileItsWindowIsOpenIsForgotten)
{
    auto* appelant = new QWidget;
    appelant->show();
    QWidget* recuParDessus = nullptr;
    bool dessusOuvert = false;
    QWidget* recuParSuivante = appelant;
    EnregistreOuvreur(QStringLiteral("Suivante"), [&](QWidget* p) { recuParSuivante = p; });
    EnregistreOuvreur(QStringLiteral("Dessus"), [&](QWidget* p) {
        dessusOuvert = true;
        recuParDessus = p;
        delete appelant;
        // A command of the program opens the next window by its name alone.
        Ouvreur_Ouvre(QStringLiteral("Suivante"));
    });
    EXPECT_TRUE(OuvreFenetre(QStringLiteral("Dessus"), appelant));
    EXPECT_TRUE(dessusOuvert);
    EXPECT_NE(recuParDessus, nullptr);
    EXPECT_EQ(recuParSuivante, nullptr);
    RetireOuvreur(QStringLiteral("Dessus"));
    RetireOuvreur(QStringLiteral("Suivante"));
}

}  // namespace
