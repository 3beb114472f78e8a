// The exit window on the sample cellar: cascade, stock display, cells and save.
#include <QtCore/QDate>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include "EntreeTest.h"
#include "app/OuvreFenetres.h"
#include "db/Setting.h"
#include "db/access/Solde.h"
#include "platform/vb/Vb.h"
#include "racks/pickers/FvaduZ4.h"
#include "ui/movements/Fvadu9.h"

using entree::EntreeTest;

namespace {

class SortieTest : public EntreeTest {
protected:
    void TearDown() override
    {
        s9.reset();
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
    const QStringList cases = CasesLigne(ligne, "Main rack");
    ASSERT_GE(cases.size(), 4);
    Fvadu9& d = Ouvre9();
    ChoisitPauillac();
    EXPECT_EQ(d.Empl->currentText(), QStringLiteral("Main rack"));
    d.Qté->setText(QStringLiteral("2"));
    auto choisit = [&d](const std::function<void(QWidget*)>& picker) {
        ui::ModalScript s;
        s.window(QStringLiteral("FvaduZ4"), picker);
        d.Empl->setCurrentIndex(-1);
        d.Empl->setCurrentIndex(0);
        EXPECT_TRUE(s.done());
        EXPECT_EQ(d.Empl->currentIndex(), -1);
    };
    choisit([&cases](QWidget* p) {
        auto* z = static_cast<FvaduZ4*>(p);
        EXPECT_EQ(z->reste(), 2);
        EXPECT_FALSE(z->Valider->isEnabled());
        Prend({cases[0], cases[1]})(p);
    });
    EXPECT_EQ(gNbCasesSortie, 2);
    // The same rack again replaces its cells.
    choisit([&cases](QWidget* p) {
        EXPECT_EQ(static_cast<FvaduZ4*>(p)->reste(), 2);
        Prend({cases[2], cases[1]})(p);
    });
    EXPECT_EQ(gNbCasesSortie, 2);
    EXPECT_EQ(d.LC->count(), 2);
    d.Enregistrer_Sortie();
    EXPECT_EQ(Solde(ligne), 3);
    QStringList restent = cases;
    restent.removeAt(2);
    restent.removeAt(1);
    EXPECT_EQ(CasesLigne(ligne, "Main rack"), restent);
    EXPECT_EQ(gNbCasesSortie, 0);

    // A cell emptied meanwhile by another exit: nothing stored, the other cell kept.
    const long long sorties = N("SELECT count(*) FROM Sortie");
    ChoisitPauillac();
    d.Qté->setText(QStringLiteral("2"));
    choisit(Prend({restent[0], restent[1]}));
    const QStringList lc = restent[1].split(QStringLiteral(", "));
    Sql("DELETE FROM RDt WHERE Sol_Id = ? AND trim(Lig) = ? AND trim(Col) = ?", {ligne, lc[0], lc[1]});
    {
        ui::ModalScript s;
        s.message(ui::vbOK, Lire_Lang("Fvadu91134mes"));
        d.Enregistrer_Sortie();
    }
    EXPECT_EQ(N("SELECT count(*) FROM Sortie"), sorties);
    EXPECT_EQ(Solde(ligne), 3);
    EXPECT_TRUE(CasesLigne(ligne, "Main rack").contains(restent[0]));

    // The picker cancelled: no cell, the count as before.
    d.FichierTravail().Ouvre(d.FichierTravail().chemin());
    gNbCasesSortie = 0;
    choisit([&restent](QWidget* p) {
        Clic(p, Qt::LeftButton, restent[0]);
        EXPECT_EQ(gNbCasesSortie, 1);
        static_cast<FvaduZ4*>(p)->Annul->click();
    });
    EXPECT_EQ(gNbCasesSortie, 0);
    EXPECT_EQ(d.LC->count(), 0);
    EXPECT_TRUE(d.FichierTravail().Lit().empty());
    // Cells not chosen: Cancel stores nothing.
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

// The picture menu of a movement window: code "2" or "9", legende one of its captions.
void MenuImage(FenetreMvt& f, const QString& code, const std::function<QLabel*()>& legende,
               const std::function<FenetreMvt&()>& rouvre)
{
    const QString bmp = QStringLiteral("BmpVad") + code, col = QStringLiteral("ColVad") + code;
    EXPECT_EQ(f.PopMnu->objectName(), QStringLiteral("PopMnu") + code);
    EXPECT_TRUE(f.MPISup->isEnabled());
    // A right click on the picture pops the menu up.
    f.show();
    QMouseEvent clic(QEvent::MouseButtonPress, QPointF(5, 5), f.Im1->mapToGlobal(QPointF(5, 5)), Qt::RightButton,
                     Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(f.Im1, &clic);
    EXPECT_TRUE(f.PopMnu->isVisible());
    f.PopMnu->hide();
    // A picture chosen while the colour is black: white captions, the colour setting untouched.
    QTemporaryDir dir;
    const QString image = dir.filePath("cave.png");
    QImage(40, 30, QImage::Format_RGB32).save(image);
    {
        ui::ModalScript s;
        s.openFile(image);
        f.MPINou_Click();
        ASSERT_EQ(s.shown().size(), 1u);
        EXPECT_TRUE(s.shown()[0].text.endsWith(Lire_Lang(f.nom() + QStringLiteral("0328tit"))));
        EXPECT_EQ(s.shown()[0].filter, Lire_Lang(f.nom() + QStringLiteral("0728mes")));
    }
    EXPECT_EQ(legende()->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(Setting_Get(gSetting, col, "?"), QStringLiteral("0"));
    EXPECT_EQ(Setting_Get(gSetting, bmp, "?"), image);
    // The colour chosen in the colour dialog is kept.
    {
        ui::ModalScript s;
        s.window(QStringLiteral("Dial1"), [](QWidget* dial) {
            auto* c = static_cast<QColorDialog*>(dial);
            c->setCurrentColor(QColor(0, 128, 0));
            c->accept();
        });
        f.MPCoul_Click();
    }
    EXPECT_EQ(Setting_Get(gSetting, col, "?"), QString::number(0x008000));
    // The next opening shows the picture and the colour stored.
    FenetreMvt& g = rouvre();
    EXPECT_EQ(g.Im1->pixmap().size(), QSize(40, 30));
    EXPECT_EQ(legende()->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    g.MPISup_Click();
    EXPECT_FALSE(g.MPCoul->isEnabled());
    EXPECT_TRUE(vb::Trim(Setting_Get(gSetting, bmp, "?")).isEmpty());
    EXPECT_EQ(legende()->palette().color(QPalette::WindowText), QColor(Qt::black));
}

TEST_F(SortieTest, PictureMenuOfEachWindow)
{
    MenuImage(Ouvre(), QStringLiteral("2"), [this] { return w->Label7; }, [this]() -> FenetreMvt& { return Ouvre(); });
    // Each window keeps its own picture.
    EXPECT_EQ(Setting_Get(gSetting, "BmpVad9", "?"), QStringLiteral("?"));
    MenuImage(Ouvre9(), QStringLiteral("9"), [this] { return s9->Label12; },
              [this]() -> FenetreMvt& { return Ouvre9(); });
}

TEST_F(SortieTest, NotesAndSheetOpenInItsPlace)
{
    const int32_t ligne = LigneHP();
    Fvadu9& d = Ouvre9(ligne);
    d.show();
    // Without such a window in the program the buttons do nothing.
    d.btnCns_Click();
    EXPECT_TRUE(d.isVisible());
    QStringList ouvertes;
    for (const char* nom : {"Fvadu41", "FvaduB"})
        EnregistreOuvreur(QLatin1String(nom), [&ouvertes, &d, nom](QWidget* appelant) {
            EXPECT_EQ(appelant, &d);
            EXPECT_FALSE(d.isVisible());
            ouvertes << QLatin1String(nom) + QString::number(gSolIdSel);
            d.show();
        });
    gSolIdSel = 0;
    d.btnCns_Click();
    d.Notes_Click();
    RetireOuvreur(QStringLiteral("Fvadu41"));
    RetireOuvreur(QStringLiteral("FvaduB"));
    EXPECT_EQ(ouvertes, (QStringList{"Fvadu41" + QString::number(ligne), "FvaduB" + QString::number(ligne)}));
}

}  // namespace
