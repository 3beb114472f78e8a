// The exit window on the sample cellar: cascade, stock display, cells and save.
#include <QtCore/QDate>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include "EntreeTest.h"
#include "db/access/Solde.h"
#include "platform/vb/Vb.h"
#include "ui/movements/Fvadu9.h"

using entree::EntreeTest;

namespace {

class SortieTest : public EntreeTest {
protected:
    void TearDown() override
    {
        s9.reset();
        Fvadu9::OuvrirFvaduZ4 = nullptr;
        EntreeTest::TearDown();
    }
    Fvadu9& Ouvre9(int32_t solId = 0)
    {
        gSolIdSel = solId;
        gNbCasesSortie = 0;
        s9 = std::make_unique<Fvadu9>();
        s9->Load();
        return *s9;
    }
    // Down to Pauillac: its single wine, colour, container and vintage choose themselves.
    void ChoisitPauillac()
    {
        Choisit(s9->LPays, "France");
        Choisit(s9->LTer, "Bordeaux");
        Choisit(s9->LApp, "Pauillac");
    }
    long long Solde(int32_t ligne) { return N("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?", {ligne}); }
    std::unique_ptr<Fvadu9> s9;
};

TEST_F(SortieTest, SingleItemsRunDownToTheLine)
{
    Fvadu9& d = Ouvre9();
    EXPECT_EQ(d.Achat->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    ChoisitPauillac();
    EXPECT_EQ(d.LCru->currentText(), QStringLiteral("Haut-Pradelles"));
    EXPECT_EQ(d.LCou->currentText(), QStringLiteral("Red"));
    EXPECT_EQ(d.LMil->currentText(), QStringLiteral("2016"));
    EXPECT_EQ(d.Solde->text(), QStringLiteral("5"));
    EXPECT_EQ(d.PUA->text(), QStringLiteral("62.00"));
    EXPECT_EQ(d.Apres->text(), QStringLiteral("01/2026"));
    EXPECT_EQ(d.Avant->text(), QStringLiteral("12/2040"));
    EXPECT_EQ(d.Apo1->text(), QStringLiteral("2030"));
    EXPECT_EQ(vb::Trim(d.Label8->text()), QStringLiteral("Grand cru classé"));
    EXPECT_EQ(d.LTit->text().trimmed(), QStringLiteral("Chateau"));
    for (const auto& [q, s] : {std::pair{"3", "2"}, {"5", ""}, {"7", "-2"}}) {
        d.Qté->setText(QString::fromLatin1(q));
        d.Qté_LostFocus();
        EXPECT_EQ(d.Solde->text(), QString::fromLatin1(s)) << q;
    }
    // Another country empties everything below it.
    Choisit(d.LPays, "Italy");
    EXPECT_EQ(d.LApp->count(), 0);
    EXPECT_TRUE(d.PUA->text().isEmpty());
    EXPECT_FALSE(d.Enre->isEnabled());
}

TEST_F(SortieTest, SaveLowersTheLine)
{
    const int32_t ligne = LigneHP();
    Fvadu9& d = Ouvre9();
    ChoisitPauillac();
    const long long sorties = N("SELECT count(*) FROM Sortie");
    d.Qté->setText(QStringLiteral("5"));
    d.PUA->setText(QStringLiteral("60,5"));
    ASSERT_TRUE(d.Enre->isEnabled());
    d.Enregistrer_Sortie();
    EXPECT_EQ(N("SELECT count(*) FROM Sortie"), sorties + 1);
    EXPECT_EQ(Solde(ligne), 0);
    EXPECT_EQ(SqlValeur("SELECT PrixUE FROM Sortie ORDER BY MvS_Id DESC LIMIT 1").toDouble(), 60.5);
    EXPECT_DOUBLE_EQ(SqlValeur("SELECT MntOri FROM Solde WHERE Sol_Id = ?", {ligne}).toDouble(), 2030.2036);
    EXPECT_EQ(d.LPays->currentIndex(), -1);
    EXPECT_TRUE(gRafraichirEtat);
    EXPECT_TRUE(d.FichierTravail().Lit().empty());
}

TEST_F(SortieTest, CellsEmptiedWithTheExitOrNothing)
{
    gPlan = true;
    const int32_t ligne = LigneHP();
    Fvadu9& d = Ouvre9();
    ChoisitPauillac();
    EXPECT_EQ(d.Empl->currentText(), QStringLiteral("Main rack"));
    d.Qté->setText(QStringLiteral("2"));
    Fvadu9::OuvrirFvaduZ4 = [](Fvadu9& f) {
        f.LC->clear();
        f.LC->addItems({"A, 2", "A, 3"});
    };
    d.Empl->setCurrentIndex(-1);
    d.Empl->setCurrentIndex(0);
    EXPECT_EQ(gNbCasesSortie, 2);
    // Choosing the same rack again replaces its cells.
    d.Empl->setCurrentIndex(0);
    EXPECT_EQ(gNbCasesSortie, 2);
    d.Enregistrer_Sortie();
    EXPECT_EQ(Solde(ligne), 3);
    EXPECT_EQ(N("SELECT count(*) FROM RDt WHERE Sol_Id = ? AND Lig = 'A' AND Col IN ('2','3')", {ligne}), 0);
    EXPECT_EQ(gNbCasesSortie, 0);

    // A cell already empty: nothing stored, the other cell kept.
    const long long sorties = N("SELECT count(*) FROM Sortie");
    ChoisitPauillac();
    d.Qté->setText(QStringLiteral("2"));
    Fvadu9::OuvrirFvaduZ4 = [](Fvadu9& f) {
        f.LC->clear();
        f.LC->addItems({"A, 4", "A, 2"});
    };
    d.Empl->setCurrentIndex(-1);
    d.Empl->setCurrentIndex(0);
    {
        ui::ModalScript s;
        s.message(ui::vbOK, Lire_Lang("Fvadu91134mes"));
        d.Enregistrer_Sortie();
    }
    EXPECT_EQ(N("SELECT count(*) FROM Sortie"), sorties);
    EXPECT_EQ(Solde(ligne), 3);
    EXPECT_EQ(N("SELECT count(*) FROM RDt WHERE Sol_Id = ? AND Lig = 'A' AND Col = '4'", {ligne}), 1);

    // Cells not chosen: Cancel stores nothing.
    d.FichierTravail().Ouvre(d.FichierTravail().chemin());
    gNbCasesSortie = 0;
    {
        ui::ModalScript s;
        s.message(ui::vbCancel, Lire_Lang("Fvadu91212mes"));
        d.Enregistrer_Sortie();
    }
    EXPECT_EQ(N("SELECT count(*) FROM Sortie"), sorties);
}

TEST_F(SortieTest, OpenedOnALineAndRefusedInput)
{
    const int32_t ligne = LigneHP();
    Fvadu9& d = Ouvre9(ligne);
    EXPECT_EQ(d.LMil->currentText(), QStringLiteral("2016"));
    EXPECT_EQ(d.Solde->text(), QStringLiteral("5"));
    d.Qté->setText(QStringLiteral("1"));
    const QString demain = QDate::currentDate().addDays(1).toString(QStringLiteral("dd/MM/yyyy"));
    const struct {
        QLineEdit* boite;
        QString texte;
        const char* cle;
    } cas[] = {{d.Achat, "__/__/____", "Fvadu90270mes"}, {d.Achat, "30/02/2012", "Fvadu90270mes"},
               {d.Achat, "31/04/2014", "Fvadu90270mes"}, {d.Achat, demain, "Fvadu90270mes"},
               {d.Apres, "13/2016", "Fvadu90352mes"},    {d.Garde, " 15 ", "Fvadu22188mes"},
               {d.Apo2, "201", "Fvadu22190mes"}};
    const long long sorties = N("SELECT count(*) FROM Sortie");
    for (const auto& c : cas) {
        const QString avant = c.boite->text();
        d.mSaisieBloquee = true;
        c.boite->setText(c.texte);
        d.mSaisieBloquee = false;
        {
            ui::ModalScript s;
            s.message(ui::vbOK, Lire_Lang(c.cle));
            d.Enregistrer_Sortie();
        }
        d.mSaisieBloquee = true;
        c.boite->setText(avant);
        d.mSaisieBloquee = false;
    }
    EXPECT_EQ(N("SELECT count(*) FROM Sortie"), sorties);
    // 29/02/2000 is a date; the drinking window is stored as typed.
    d.mSaisieBloquee = true;
    d.Achat->setText(QStringLiteral("29/02/2000"));
    d.Apres->setText(QStringLiteral("05/2016"));
    d.mSaisieBloquee = false;
    d.Enregistrer_Sortie();
    EXPECT_EQ(N("SELECT count(*) FROM Sortie"), sorties + 1);
    EXPECT_EQ(N("SELECT Apres FROM Solde WHERE Sol_Id = ?", {ligne}), 201605);
    EXPECT_EQ(vb::Trim(SqlValeur("SELECT Dat1 FROM Sortie ORDER BY MvS_Id DESC LIMIT 1").toString()),
              QStringLiteral("20000229"));
}

TEST_F(SortieTest, BusyOnceStillSavesOnce)
{
    const int32_t ligne = LigneHP();
    Fvadu9& d = Ouvre9();
    ChoisitPauillac();
    int pannes = 1;
    mvt::gAvantEcriture = [&](const QString& etape) {
        if (etape == QStringLiteral("Solde") && pannes-- > 0)
            throw vb::Error(vb::ErrDbUnspecified, QStringLiteral("database is locked"));
    };
    d.Qté->setText(QStringLiteral("2"));
    d.Enregistrer_Sortie();
    EXPECT_EQ(Solde(ligne), 3);
}

}  // namespace
