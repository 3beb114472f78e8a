/*
 * Checks that the attribute window FvaduF reaches the two-rack window through its name. The sample
 * database must be open first; then one rack is chosen in both lists, LNRng_Click opens FvaduZ2,
 * and the scripted callback reads the title and closes it.
 */
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include "DbSupport.h"
#include "base/MVadu1.h"
#include "app/OuvreFenetres.h"
#include "db/Connexion.h"
#include "db/cellar/Ouverture.h"
#include "platform/ui/Modal.h"
#include "racks/plans/FvaduZ2.h"
#include "ui/main/Commandes.h"
#include "ui/refdata/FvaduF.h"

class OuvreurDeuxCasiers : public testsupport::BaseTest {};

class FvaduZ2TestOuvreurDeuxCasiers : public OuvreurDeuxCasiers {};

// The attribute-change window opens the two-rack window by name with its two racks.
TEST_F(FvaduZ2TestOuvreurDeuxCasiers, AttributeChangeOpensTheTwoRacks)
{
    testsupport::CopieBaseExemple(*folder, folder->file(kBaseExemple));
    gFicPath = folder->file(kBaseExemple);
    Ouvrir_Base();
    ASSERT_EQ(gBaseOuverte, -1);
    ASSERT_NE(Fvadu1_Ouvreur(QStringLiteral("FvaduZ2")), nullptr);
    FvaduF f;
    f.LRng->addItem(QStringLiteral("Main rack"));
    f.LRng->setCurrentIndex(0);
    f.LNRng->addItem(QStringLiteral("Main rack"));
    f.LNRng->setCurrentIndex(0);
    QString titre;
    ui::ModalScript s;
    // The title is copied out because the window is used only inside this callback, which also
    // closes it so that the modal call returns.
    s.window(QStringLiteral("FvaduZ2"), [&titre](QWidget* w) {
        auto* z = static_cast<FvaduZ2*>(w);
        titre = z->Label1->text();
        z->Fermer()->click();
    });
    f.LNRng_Click();
    EXPECT_TRUE(s.done());
    EXPECT_EQ(titre, QStringLiteral("Main rack <--> Main rack"));
}
