// The stock sheet and the cellar book say when another user changed what
// they show, and read it again only when asked, keeping what the user chose
// and typed.
#include <QtCore/QDeadlineTimer>

#include "ConsultTest.h"
#include "app/AvisChangements.h"

namespace {

using namespace consultation;

// Another user's statement on the cellar.
void Ailleurs(const QString& sql, const QVariantList& valeurs = {})
{
    adodb::Connection autre;
    autre.Open(gFicPath);
    autre.Execute(sql, valeurs);
}

TEST_F(ConsultTest, StockSheetReadsTheLineAgainOnlyWhenAskedKeepingTheChoices)
{
    const int32_t sol = Ligne("Haut-Pradelles", "2016");
    Selectionne(sol);
    Fvadu4 f(true);
    f.Load();
    f.show();
    auto* avis = f.findChild<AvisChangements*>();
    ASSERT_NE(avis, nullptr);
    EXPECT_FALSE(avis->isVisible());
    ASSERT_EQ(f.Etiquette10->text(), QStringLiteral("5"));
    QStringList choix;
    for (QComboBox* c : {f.LPays, f.LTer, f.LApp, f.LCru, f.LCat, f.LMil, f.LCnt})
        choix << c->currentText();

    // Another user's change of a table the sheet does not show tells nothing.
    AvisChangements::Changees({QStringLiteral("Met")});
    EXPECT_FALSE(avis->isVisible());

    Ailleurs(QStringLiteral("UPDATE Solde SET QtéCnt = QtéCnt + 12, Apres = 202901 WHERE Sol_Id = ?"), {sol});
    AvisChangements::Changees({QStringLiteral("solde")});
    EXPECT_TRUE(avis->isVisible());
    EXPECT_EQ(avis->width(), f.width());
    EXPECT_EQ(f.Etiquette10->text(), QStringLiteral("5"));
    EXPECT_EQ(f.Apres->text(), QStringLiteral("01/2026"));

    avis->Rafraichir->click();
    EXPECT_FALSE(avis->isVisible());
    EXPECT_EQ(f.Etiquette10->text(), QStringLiteral("17"));
    EXPECT_EQ(f.Apres->text(), QStringLiteral("01/2029"));
    EXPECT_TRUE(f.Garde->isEnabled());
    QStringList ensuite;
    for (QComboBox* c : {f.LPays, f.LTer, f.LApp, f.LCru, f.LCat, f.LMil, f.LCnt})
        ensuite << c->currentText();
    EXPECT_EQ(ensuite, choix);

    // The container renamed meanwhile: the new name is read, the line stays on show.
    Ailleurs(QStringLiteral("UPDATE Cont SET CntLib = 'Jéroboam renommé' WHERE Cnt_Id = ?"), {gSolde.Cnt_Id});
    AvisChangements::Changees({QStringLiteral("Cont")});
    ASSERT_TRUE(avis->isVisible());
    avis->Rafraichir->click();
    EXPECT_EQ(f.LMil->currentText(), choix[5]);
    EXPECT_EQ(f.LCnt->currentText(), QStringLiteral("Jéroboam renommé"));
    EXPECT_EQ(f.Etiquette10->text(), QStringLiteral("17"));
    f.Unload();
}

TEST_F(ConsultTest, CellarBookReadsTheLineAgainWhenAskedAndKeepsNotesNotYetSaved)
{
    const int32_t sol = Ligne("Pins Parasols", "2022", "Rosé");
    gSolId = sol;
    FvaduM f;
    f.Load();
    f.show();
    auto* avis = f.findChild<AvisChangements*>();
    ASSERT_NE(avis, nullptr);
    const QString solde = f.Solde->text();
    const int lignes = f.ListView1->topLevelItemCount();
    f.Txt->setPlainText(QStringLiteral("Bu avec Paul, parfait."));
    ASSERT_TRUE(f.Enre->isEnabled());

    // Another user undoes the wine's exits and adds bottles.
    gSolId = 0;  // whatever the windows beneath hand over meanwhile
    Ailleurs(QStringLiteral("DELETE FROM Sortie WHERE Cru_Id = (SELECT Cru_Id FROM Solde WHERE Sol_Id = ?)"),
             {sol});
    Ailleurs(QStringLiteral("UPDATE Solde SET QtéCnt = QtéCnt + 12 WHERE Sol_Id = ?"), {sol});
    AvisChangements::Changees({QStringLiteral("Sortie"), QStringLiteral("Solde")});
    ASSERT_TRUE(avis->isVisible());
    EXPECT_EQ(f.Solde->text(), solde);
    EXPECT_EQ(f.ListView1->topLevelItemCount(), lignes);

    avis->Rafraichir->click();
    EXPECT_FALSE(avis->isVisible());
    EXPECT_NE(f.Solde->text(), solde);
    EXPECT_LT(f.ListView1->topLevelItemCount(), lignes);
    EXPECT_EQ(f.Txt->toPlainText(), QStringLiteral("Bu avec Paul, parfait."));
    EXPECT_TRUE(f.Enre->isEnabled());
    f.Unload();
}

// Opened over the history, the cellar book is the modal on top: its own
// notice shows at once, while the windows beneath wait for it to close.
TEST_F(ConsultTest, TheModalCellarBookIsToldAtOnceTheWindowsBeneathOnceItCloses)
{
    const int32_t sol = Ligne("Pins Parasols", "2022", "Rosé");
    ++gNivPile;
    gPile[gNivPile] = QStringLiteral("5");
    gSolIdSel = sol;
    Fvadu40 histoire;
    histoire.Load();
    histoire.show();
    auto* dessous = histoire.findChild<AvisChangements*>();
    ASSERT_NE(dessous, nullptr);
    gSolId = sol;
    bool vue = false;
    {
        ui::ModalScript script;
        script.window(QStringLiteral("FvaduM"), [&](QWidget* w) {
            vue = true;
            w->setWindowModality(Qt::ApplicationModal);
            w->show();
            AvisChangements::Changees({QStringLiteral("Sortie")});
            auto* avis = w->findChild<AvisChangements*>();
            ASSERT_NE(avis, nullptr);
            EXPECT_TRUE(avis->isVisible());
            EXPECT_FALSE(dessous->isVisible());
            w->hide();
        });
        FvaduM::Ouvre(&histoire, true);
        EXPECT_TRUE(script.done());
    }
    EXPECT_TRUE(vue);
    const QDeadlineTimer limite(30000);
    while (!dessous->isVisible() && !limite.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(dessous->isVisible());
    histoire.Unload();
    --gNivPile;
}

}  // namespace
