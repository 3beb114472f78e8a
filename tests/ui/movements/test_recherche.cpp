// The exit window's lists searched by typing: the choice stays in the list
// until the user leaves it, and no letter reaches another field.
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include "EntreeTest.h"
#include "db/access/Cru.h"
#include "db/access/Solde.h"
#include "ui/movements/Fvadu9.h"

using entree::EntreeTest;

namespace {

class RechercheTest : public EntreeTest {
protected:
    void TearDown() override
    {
        s9.reset();
        EntreeTest::TearDown();
    }
    // The exit window from the main window, active, the keyboard's.
    Fvadu9& Ouvre9()
    {
        gSolIdSel = 0;
        s9 = std::make_unique<Fvadu9>();
        s9->Load();
        s9->show();
        QApplication::setActiveWindow(s9.get());
        QApplication::processEvents();
        return *s9;
    }
    std::unique_ptr<Fvadu9> s9;
};

class Fvadu9TestRecherche : public RechercheTest {};

TEST_F(Fvadu9TestRecherche, ATypedSearchStaysInItsListUntilTheListIsLeft)
{
    // Claire's Moulin de Peyrac also in white and in magnum, and another wine
    // of its appellation whose name comes first: each list has a choice.
    Sql("INSERT INTO Cru (CruLib, CruLab, CruCom, Pay_Id, Ter_Id, App_Id, Tit_Id, Art_Id, Eff_Chk, CruMaj) "
        "SELECT 'Mas Peyrac', 'MASP', CruCom, Pay_Id, Ter_Id, App_Id, Tit_Id, Art_Id, Eff_Chk, CruMaj FROM Cru "
        "WHERE CruLib = 'Moulin de Peyrac'");
    const QString copie = QStringLiteral(
        "INSERT INTO Solde (Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, Cnt_Id, Cnd_Id, QtéCnd, QtéCnt, "
        "PrixUn, PrixUE, Avant, Apres, Empl, DevOri, MntOri, SolMaj) SELECT s.Cli_Id, s.Pay_Id, s.Ter_Id, %1, "
        "s.App_Id, s.Cru_Id, s.Mil_Id, %2, s.Cnd_Id, s.QtéCnd, 4, s.PrixUn, s.PrixUE, s.Avant, s.Apres, s.Empl, "
        "s.DevOri, s.MntOri, s.SolMaj FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id JOIN Mill m ON m.Mil_Id = "
        "s.Mil_Id WHERE s.Cli_Id = 1 AND c.CruLib = 'Moulin de Peyrac' AND m.MilLib = '2019'");
    Sql(copie.arg(QStringLiteral("(SELECT Cat_Id FROM Categ WHERE CatLib = 'White')"), QStringLiteral("s.Cnt_Id")));
    Sql(copie.arg(QStringLiteral("s.Cat_Id"), QStringLiteral("(SELECT Cnt_Id FROM Cont WHERE CntLib = 'Magnum')")));
    Cru_Close();
    Solde_Close();
    Fvadu9& s = Ouvre9();

    // Each list typed in, then left by Tab (Enter for the vintage).
    struct Pas {
        QComboBox* liste;
        const char* tape;
        const char* choisi;
        QComboBox* suivante;  // filled once the list is left
        int entrees;          // what it then holds
    };
    const Pas pas[] = {{s.LPays, "fr", "France", s.LTer, 7},
                       {s.LTer, "bo", "Bordeaux", s.LApp, 7},
                       {s.LApp, "bord", "Bordeaux supérieur", s.LCru, 2},
                       {s.LCru, "mo", "Moulin de Peyrac", s.LCou, 2},
                       {s.LCou, "re", "Red", s.LCnt, 2},
                       {s.LCnt, "bo", "Bottle", s.LMil, 2},
                       {s.LMil, "2019", "2019", nullptr, 0}};
    const long long sorties = N("SELECT count(*) FROM Sortie");
    for (const Pas& p : pas) {
        SCOPED_TRACE(p.choisi);
        p.liste->setFocus();
        QApplication::processEvents();
        const int avant = p.suivante ? p.suivante->count() : 0;
        QTest::keyClicks(p.liste, QString::fromLatin1(p.tape));
        EXPECT_EQ(p.liste->currentText(), QString::fromUtf8(p.choisi));
        EXPECT_TRUE(p.liste->hasFocus());
        EXPECT_TRUE(s.Qté->text().isEmpty());
        if (p.suivante) {
            EXPECT_EQ(p.suivante->count(), avant);
            QTest::keyClick(p.liste, Qt::Key_Tab);
            EXPECT_EQ(p.suivante->count(), p.entrees);
            EXPECT_EQ(p.suivante->currentIndex(), -1);
            EXPECT_TRUE(p.suivante->hasFocus());
        } else {
            // Enter takes the vintage and goes on to the quantity; nothing is saved.
            QTest::keyClick(p.liste, Qt::Key_Return);
            EXPECT_TRUE(s.Qté->hasFocus());
            EXPECT_EQ(s.Solde->text().toLongLong(),
                      N("SELECT s.QtéCnt FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id JOIN Mill m ON m.Mil_Id "
                        "= s.Mil_Id JOIN Categ k ON k.Cat_Id = s.Cat_Id JOIN Cont n ON n.Cnt_Id = s.Cnt_Id WHERE "
                        "s.Cli_Id = 1 AND c.CruLib = 'Moulin de Peyrac' AND m.MilLib = '2019' AND k.CatLib = "
                        "'Red' AND n.CntLib = 'Bottle'"));
            EXPECT_EQ(N("SELECT count(*) FROM Sortie"), sorties);
        }
    }
    EXPECT_TRUE(s.Qté->text().isEmpty());
    QTest::keyClicks(s.Qté, QStringLiteral("1"));
    s.Enre->click();
    EXPECT_EQ(SqlValeur("SELECT c.CruLib || ' ' || k.CatLib || ' ' || n.CntLib || ' ' || m.MilLib || ' ' || "
                        "x.QtéCnt FROM Sortie x JOIN Cru c ON c.Cru_Id = x.Cru_Id JOIN Categ k ON k.Cat_Id = "
                        "x.Cat_Id JOIN Cont n ON n.Cnt_Id = x.Cnt_Id JOIN Mill m ON m.Mil_Id = x.Mil_Id "
                        "ORDER BY x.MvS_Id DESC LIMIT 1")
                  .toString()
                  .toStdString(),
              "Moulin de Peyrac Red Bottle 2019 1");

}

// A single chain below the appellation: typing only chooses the appellation.
// A save reached while a typed choice waits (by its access key) takes the
// choice shown first: the 2020 quantity is not taken from the 2019 line.
TEST_F(Fvadu9TestRecherche, ASaveReachedFromTheListTakesTheChoiceShown)
{
    Fvadu9& s = Ouvre9();
    Choisit(s.LPays, "France");
    Choisit(s.LTer, "Bordeaux");
    s.LApp->setFocus();
    QTest::keyClicks(s.LApp, QStringLiteral("pau"));
    EXPECT_EQ(s.LApp->currentText(), QStringLiteral("Pauillac"));
    EXPECT_TRUE(s.LApp->hasFocus());
    EXPECT_TRUE(s.Qté->text().isEmpty());
    EXPECT_EQ(s.LCru->count(), 0);
    QTest::keyClick(s.LApp, Qt::Key_Tab);
    EXPECT_EQ(s.LMil->currentText(), QStringLiteral("2016"));

    Choisit(s.LApp, QStringLiteral("Bordeaux supérieur"));
    Choisit(s.LCru, "Moulin de Peyrac");
    Choisit(s.LMil, "2020");
    s.Qté->setText(QStringLiteral("1"));
    const long long sorties = N("SELECT count(*) FROM Sortie");
    s.LMil->setFocus();
    QTest::keyClicks(s.LMil, QStringLiteral("2019"));
    ASSERT_TRUE(s.Enre->isEnabled());
    {
        // The quantity went with the vintage left: the check asks for it.
        ui::ModalScript m;
        m.message(ui::vbOK);
        s.Enre->click();
        EXPECT_TRUE(m.done());
    }
    EXPECT_EQ(s.LMil->currentText(), QStringLiteral("2019"));
    EXPECT_EQ(N("SELECT count(*) FROM Sortie"), sorties);
}

}  // namespace
