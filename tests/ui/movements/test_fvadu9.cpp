// The exit window on the sample cellar: cascade, stock display, cells and save.
#include <QtCore/QDate>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include "EntreeTest.h"
#include "base/Nombres.h"
#include "app/OuvreFenetres.h"
#include "db/access/Setting.h"
#include "db/access/Solde.h"
#include "platform/ui/Fin.h"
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
    // Claire's Moulin de Peyrac red of a vintage.
    int32_t LigneMoulin(const char* millesime)
    {
        return static_cast<int32_t>(
            N("SELECT s.Sol_Id FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id JOIN Mill m ON m.Mil_Id = s.Mil_Id "
              "WHERE s.Cli_Id = 1 AND c.CruLib = 'Moulin de Peyrac' AND m.MilLib = ?",
              {QString::fromLatin1(millesime)}));
    }
    void ChoisitMoulin(const char* millesime)
    {
        Choisit(s9->LPays, "France");
        Choisit(s9->LTer, "Bordeaux");
        Choisit(s9->LApp, QStringLiteral("Bordeaux supérieur"));
        Choisit(s9->LCru, "Moulin de Peyrac");
        Choisit(s9->LMil, QString::fromLatin1(millesime));
    }
    // What a save may change: exits, the line's balance, the cells.
    QList<long long> Etat(int32_t ligne)
    {
        return {N("SELECT count(*) FROM Sortie"), Solde(ligne), N("SELECT count(*) FROM RDt")};
    }
    // The columns of one row, each as text.
    QVariantList SqlLigne(const QString& colonnes, const QString& reste, const QVariantList& p = {})
    {
        QVariantList r;
        for (const QString& c : colonnes.split(u','))
            r << SqlValeur(QStringLiteral("SELECT ") + c + u' ' + reste, p);
        return r;
    }
    std::unique_ptr<Fvadu9> s9;
};

// Each window's tool tips come from its own texts, when the user wants them;
// the entry window's peak years take the exit window's texts.
TEST_F(SortieTest, ToolTipsComeFromEachWindowsOwnTextsWhenWanted)
{
    auto texte = [](const char* cle) { return Lire_Lang(QLatin1String(cle)); };
    gInfoBulles = true;
    Fvadu9& s = Ouvre9();
    Fvadu2& e = Ouvre();
    const std::pair<QWidget*, QString> attendus[] = {{s.LPays, texte("Fvadu90502tip")},
                                                     {s.Enre, texte("Fvadu90914tip")},
                                                     {e.LPays, texte("Fvadu21483tip")},
                                                     {e.LFou, texte("Fvadu20734tip")},
                                                     {e.Apo1, texte("Fvadu92188tip")}};
    for (const auto& [controle, t] : attendus) {
        EXPECT_FALSE(t.isEmpty());
        EXPECT_EQ(controle->toolTip(), t) << controle->objectName().toStdString();
    }
    gInfoBulles = false;
    s9.reset();
    w.reset();
    EXPECT_TRUE(Ouvre9().LPays->toolTip().isEmpty());
    EXPECT_TRUE(Ouvre().LFou->toolTip().isEmpty());
}

class Fvadu9Test : public SortieTest {};

TEST_F(Fvadu9Test, SingleItemsRunDownToTheLine)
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

TEST_F(Fvadu9Test, SaveLowersTheLine)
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

TEST_F(Fvadu9Test, CellsEmptiedWithTheExitOrNothing)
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
        s.message(ui::vbOK, Lire_Lang("Fvadu91136mes", {{"|1", restent[1]}, {"|2", "Main rack"}}));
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

TEST_F(Fvadu9Test, OpenedOnALineAndRefusedInput)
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
    } cas[] = {// Each date and year box with its own message.
               {d.Achat, "__/__/____", "Fvadu90270mes"},
               {d.Achat, "30/02/2012", "Fvadu90270mes"},
               {d.Achat, "31/04/2014", "Fvadu90270mes"},
               {d.Achat, demain, "Fvadu90270mes"},
               {d.Apres, "13/2016", "Fvadu90352mes"},
               {d.Avant, "05/20__", "Fvadu90352mes"},
               {d.Garde, " 15 ", "Fvadu22186mes"},
               {d.Apo1, "abcd", "Fvadu22188mes"},
               {d.Apo2, "201", "Fvadu22190mes"},
               // The numbers typed within their bounds.
               {d.Qté, "100000", "MVadu10388mes"},
               {d.PUA, "1e300", "Fvadu21996mes"},
               {d.PUA, "1000000", "Fvadu21996mes"},
               {d.PUA, "-2", "Fvadu21996mes"}};
    const long long sorties = N("SELECT count(*) FROM Sortie");
    for (const auto& c : cas) {
        const QString avant = c.boite->text();
        d.mSaisieBloquee = true;
        c.boite->setText(c.texte);
        d.mSaisieBloquee = false;
        {
            ui::ModalScript s;
            s.message(ui::vbOK, MessageBorne(c.cle, c.boite == d.Qté ? kFormeQuantite : kFormePrix));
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

TEST_F(Fvadu9Test, BusyOnceStillSavesOnce)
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

TEST_F(Fvadu9Test, NotesAndSheetOpenInItsPlace)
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
            // Shown until a window of the program shows over it.
            EXPECT_TRUE(d.isVisible());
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

namespace {

TEST_F(Fvadu9Test, StockLineShownWithItsRacksAndYears)
{
    const int32_t ligne = LigneHP();
    Sql("UPDATE Solde SET QtéCnt = 12, Apres = 201503, Avant = 202012, QtéCnd = 0, MntOri = 2015.202 WHERE Sol_Id = ?",
        {ligne});
    // Racks B and A hold a bottle of the line each, besides the main rack.
    for (const char* nom : {"B cave", "A cave"}) {
        Sql("INSERT INTO Rng (Nom, Tab, Cli_Id, RngMaj) SELECT ?, Tab, 1, 'x' FROM Rng WHERE Nom = 'Main rack'",
            {QString::fromLatin1(nom)});
        Sql("INSERT INTO RDt (Lig, Col, Sol_Id, Rng_Id, RDtMaj) SELECT 'C', '1', ?, Rng_Id, 'x' FROM Rng WHERE Nom = ?",
            {ligne, QString::fromLatin1(nom)});
    }
    Solde_Close();
    gPlan = true;
    Fvadu9& d = Ouvre9();
    // The first rack is chosen by code: no picker opens (an unscripted one fails the test).
    ChoisitPauillac();
    EXPECT_EQ(d.Empl->count(), 3);
    EXPECT_EQ(d.Empl->itemText(0), QStringLiteral("A cave"));
    EXPECT_EQ(d.Empl->itemText(1), QStringLiteral("B cave"));
    EXPECT_EQ(d.Empl->currentIndex(), 0);
    EXPECT_EQ(d.Apres->text(), QStringLiteral("03/2015"));
    EXPECT_EQ(d.Avant->text(), QStringLiteral("12/2020"));
    EXPECT_TRUE(d.Garde->text().isEmpty());
    EXPECT_EQ(d.Apo1->text(), QStringLiteral("2015"));
    EXPECT_EQ(d.Apo2->text(), QStringLiteral("2020"));
    // Stock 12: the balance the exit leaves.
    const struct {
        const char *qte, *solde;
        bool bouton;
    } cas[] = {{"3", "9", true}, {"12", "", false}, {"15", "-3", true}};
    for (const auto& c : cas) {
        d.Qté->setText(QString::fromLatin1(c.qte));
        d.Qté_LostFocus();
        EXPECT_EQ(d.Solde->text(), QString::fromLatin1(c.solde)) << c.qte;
        EXPECT_EQ(!d.btnCns->isHidden(), c.bouton) << c.qte;
    }
    // Without racks the line's place is the one item.
    gPlan = false;
    d.Qté_GotFocus();
    EXPECT_EQ(d.Empl->count(), 1);
    EXPECT_EQ(d.Empl->currentText(), QStringLiteral("Main rack"));

    // A first peak year above 2200 is blanked at the vintage's choice, shown when Qté takes the focus.
    Sql("UPDATE Solde SET MntOri = 2300.231 WHERE Sol_Id = ?", {ligne});
    Solde_Close();
    d.LMil->setCurrentIndex(-1);
    Choisit(d.LMil, "2016");
    EXPECT_TRUE(d.Apo1->text().isEmpty());
    EXPECT_TRUE(d.Apo2->text().isEmpty());
    d.Qté_GotFocus();
    EXPECT_EQ(d.Apo1->text(), QStringLiteral("2300"));
    EXPECT_EQ(d.Apo2->text(), QStringLiteral("2310"));
}

TEST_F(Fvadu9Test, ExitPricesByTheOwnersRate)
{
    const int32_t ligne = LigneHP();
    // The line's packaging stays whatever the exit.
    Sql("UPDATE Solde SET Cnd_Id = 2 WHERE Sol_Id = ?", {ligne});
    Solde_Close();
    const struct {
        const char* code;
        double taux;
        const char* pua;
        double prixUn, prixUE;
    } cas[] = {{"eur", 1, "10,00", 10, 10}, {"USD", 1.25, "10,00", 10, 8}, {"USD", 1, "12.5", 12.5, 12.5}};
    // The exit keeps its own price; the bottles left keep the line's.
    const QVariantList prixLigne = SqlLigne("PrixUn,PrixUE,trim(DevOri)", "FROM Solde WHERE Sol_Id = ?", {ligne});
    Fvadu9& d = Ouvre9();
    for (const auto& c : cas) {
        gDeviseCli.DevCod = QString::fromLatin1(c.code);
        gDeviseCli.Taux = c.taux;
        ChoisitPauillac();
        d.Qté->setText(QStringLiteral("1"));
        d.PUA->setText(QString::fromLatin1(c.pua));
        // One peak year given: both are that one; the untouched mask is no month.
        d.mSaisieBloquee = true;
        d.Apres->setText(QStringLiteral("__/____"));
        d.Apo1->setText(QStringLiteral("2015"));
        d.Apo2->clear();
        d.mSaisieBloquee = false;
        d.Enregistrer_Sortie();
        const QVariantList sortie =
            SqlLigne("PrixUn,PrixUE,trim(DevOri),Cnd_Id", "FROM Sortie ORDER BY MvS_Id DESC LIMIT 1");
        EXPECT_DOUBLE_EQ(sortie[0].toDouble(), c.prixUn) << c.code;
        EXPECT_DOUBLE_EQ(sortie[1].toDouble(), c.prixUE) << c.code;
        EXPECT_EQ(sortie[2].toString(), QString::fromLatin1(c.code));
        const QVariantList sol =
            SqlLigne("PrixUn,PrixUE,trim(DevOri),Cnd_Id,MntOri,Apres", "FROM Solde WHERE Sol_Id = ?", {ligne});
        EXPECT_EQ(sol.mid(0, 3), prixLigne) << c.code;
        EXPECT_EQ(sol[3].toInt(), 2);
        EXPECT_DOUBLE_EQ(sol[4].toDouble(), 2015.2015);
        EXPECT_EQ(sol[5].toInt(), 0);
    }
    EXPECT_EQ(Solde(ligne), 2);
}

TEST_F(Fvadu9Test, RefusedQuantitiesAndDates)
{
    const int32_t ligne = LigneHP();
    Fvadu9& d = Ouvre9(ligne);
    const QList<long long> avant = Etat(ligne);
    const struct {
        const char *qte, *achat, *apres, *cle;
    } cas[] = {{"", nullptr, nullptr, "MVadu10388mes"},        {"0", nullptr, nullptr, "MVadu10388mes"},
               {"abc", nullptr, nullptr, "MVadu10388mes"},     {"-1", nullptr, nullptr, "MVadu10388mes"},
               {"1.5", nullptr, nullptr, "MVadu10388mes"},     {"6", nullptr, nullptr, "MVadu10390mes"},
               {"1", "05/03/20__", nullptr, "Fvadu90270mes"},  {"1", "29/02/1900", nullptr, "Fvadu90270mes"},
               {"1", nullptr, "05/20__", "Fvadu90352mes"}};
    for (const auto& c : cas) {
        d.mSaisieBloquee = true;
        d.Qté->setText(QString::fromLatin1(c.qte));
        d.Achat->setText(c.achat ? QString::fromLatin1(c.achat) : QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        d.Apres->setText(c.apres ? QString::fromLatin1(c.apres) : QStringLiteral("__/____"));
        d.mSaisieBloquee = false;
        ui::ModalScript s;
        s.message(ui::vbOK, MessageBorne(QString::fromLatin1(c.cle), kFormeQuantite));
        d.Enregistrer_Sortie();
        EXPECT_TRUE(s.done()) << c.qte;
    }
    EXPECT_EQ(Etat(ligne), avant);
}

TEST_F(Fvadu9Test, CellsQuestionAnsweredNoYesOrPickerCancelled)
{
    gPlan = true;
    const int32_t ligne = LigneHP();
    const QStringList cases = CasesLigne(ligne, "Main rack");
    {
        // Yes, then a picker cancelled: nothing stored; the exit and the cells
        // chosen before stay as they were.
        Fvadu9& a = Ouvre9();
        ChoisitPauillac();
        a.Qté->setText(QStringLiteral("2"));
        {
            ui::ModalScript s;
            s.window(QStringLiteral("FvaduZ4"), Prend({cases[0], cases[1]}));
            a.Empl->setCurrentIndex(-1);
            a.Empl->setCurrentIndex(0);
        }
        a.Qté->setText(QStringLiteral("3"));
        const QList<long long> avant = Etat(ligne);
        {
            ui::ModalScript s;
            s.message(ui::vbYes, Lire_Lang("Fvadu91212mes")).window(QStringLiteral("FvaduZ4"), [](QWidget* p) {
                static_cast<FvaduZ4*>(p)->Annul->click();
            });
            a.Enregistrer_Sortie();
            EXPECT_TRUE(s.done());
        }
        EXPECT_EQ(Etat(ligne), avant);
        EXPECT_EQ(a.Qté->text(), QStringLiteral("3"));
        EXPECT_EQ(a.LMil->currentText(), QStringLiteral("2016"));
        EXPECT_EQ(gNbCasesSortie, 2);
        EXPECT_EQ(a.LC->count(), 2);
        EXPECT_EQ(a.FichierTravail().CasesChoisies().size(), 2u);
    }
    Fvadu9& d = Ouvre9();
    ChoisitPauillac();
    d.Qté->setText(QStringLiteral("2"));
    {
        // No: the exit is stored, no cell emptied.
        ui::ModalScript s;
        s.message(ui::vbNo, Lire_Lang("Fvadu91212mes"));
        d.Enregistrer_Sortie();
    }
    EXPECT_EQ(Solde(ligne), 3);
    EXPECT_EQ(CasesLigne(ligne, "Main rack"), cases);
    // Yes: each rack's picker in turn, then the save with the cells chosen.
    ChoisitPauillac();
    d.Qté->setText(QStringLiteral("2"));
    {
        ui::ModalScript s;
        s.message(ui::vbYes, Lire_Lang("Fvadu91212mes"))
            .window(QStringLiteral("FvaduZ4"), Prend({cases[0], cases[1]}));
        d.Enregistrer_Sortie();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(Solde(ligne), 1);
    EXPECT_EQ(CasesLigne(ligne, "Main rack"), cases.mid(2));
    EXPECT_EQ(gNbCasesSortie, 0);
    // The confirmation after the picker closed is titled with the exit
    // window, as its question was, not with the main window's.
    gMesCnf = true;
    ChoisitPauillac();
    d.Qté->setText(QStringLiteral("1"));
    {
        ui::ModalScript s;
        QString titre;
        s.message(ui::vbYes, Lire_Lang("Fvadu91212mes"), [&titre](const ui::ModalCall& m) { titre = m.title; })
            .window(QStringLiteral("FvaduZ4"), Prend({cases[2]}))
            .message(ui::vbOK, Lire_Lang("Fvadu90158mes"),
                     [&titre](const ui::ModalCall& m) { EXPECT_EQ(m.title, titre); });
        d.Enregistrer_Sortie();
        EXPECT_TRUE(s.done());
        EXPECT_EQ(titre, TitreMessage(&d));
    }
    EXPECT_EQ(Solde(ligne), 0);
}

// A write the engine refuses (a constraint, a locked file, a full disk at any
// write of the save): told once, nothing stored, the window and its input kept.
TEST_F(Fvadu9Test, RefusedWritesStoreNothingAndKeepTheInput)
{
    gPlan = true;
    const int32_t ligne = LigneHP();
    const QList<long long> avant = Etat(ligne);
    Fvadu9& d = Ouvre9();
    ChoisitPauillac();
    d.Qté->setText(QStringLiteral("1"));
    {
        ui::ModalScript s;
        s.window(QStringLiteral("FvaduZ4"), Prend({CasesLigne(ligne, "Main rack").at(0)}));
        d.Empl->setCurrentIndex(-1);
        d.Empl->setCurrentIndex(0);
    }
    const int ecritures = testsupport::VerifieEcrituresRefusees(
        fichier, [](ui::ModalScript&) {}, [&d] { d.Enregistrer_Sortie(); },
        [&d] {
            EXPECT_TRUE(d.estCharge());
            EXPECT_EQ(d.Qté->text(), QStringLiteral("1"));
            EXPECT_NE(d.LPays->currentIndex(), -1);
            EXPECT_EQ(gNbCasesSortie, 1);
        });
    EXPECT_GE(ecritures, 3);  // the exit, its line, its cell
    EXPECT_EQ(Etat(ligne), (QList<long long>{avant[0] + 1, avant[1] - 1, avant[2] - 1}));
}

// Each write of the exit failing once is tried again; twice, or with another
// error, nothing of the exit is stored.
TEST_F(Fvadu9Test, AWriteFailingAtEachStep)
{
    gPlan = true;
    const int32_t ligne = LigneHP();
    Fvadu9* d = &Ouvre9();
    for (const char* etape : {"Sortie", "Solde", "Rangement"})
        for (int pannes : {1, 2}) {
            SCOPED_TRACE(std::string(etape) + " failing " + std::to_string(pannes));
            const QList<long long> avant = Etat(ligne);
            ChoisitPauillac();
            d->Qté->setText(QStringLiteral("1"));
            {
                ui::ModalScript s;
                s.window(QStringLiteral("FvaduZ4"), Prend({CasesLigne(ligne, "Main rack").at(0)}));
                d->Empl->setCurrentIndex(-1);
                d->Empl->setCurrentIndex(0);
            }
            ASSERT_EQ(gNbCasesSortie, 1);
            int reste = pannes;
            mvt::gAvantEcriture = [&](const QString& e) {
                if (e == QLatin1String(etape) && reste-- > 0)
                    throw vb::Error(vb::ErrDbUnspecified, QStringLiteral("database is locked"));
            };
            {
                ui::ModalScript s;
                if (pannes == 2)
                    s.window(QStringLiteral("Fvadu20"), [](QWidget* e) { e->close(); });
                d->Enregistrer_Sortie();
                EXPECT_TRUE(s.done());
            }
            mvt::gAvantEcriture = nullptr;
            EXPECT_LT(reste, pannes) << "never reached";
            if (pannes == 2) {
                // Not saved: nothing stored, the input and the cell kept; the window opened anew.
                EXPECT_EQ(Etat(ligne), avant);
                EXPECT_EQ(d->Qté->text(), QStringLiteral("1"));
                EXPECT_NE(d->LPays->currentIndex(), -1);
                EXPECT_EQ(gNbCasesSortie, 1);
                d = &Ouvre9();
                continue;
            }
            EXPECT_EQ(Etat(ligne), (QList<long long>{avant[0] + 1, avant[1] - 1, avant[2] - 1}));
            // Cleared once saved, with an empty work file.
            EXPECT_EQ(d->LPays->currentIndex(), -1);
            EXPECT_TRUE(d->FichierTravail().Lit().empty());
            EXPECT_EQ(gNbCasesSortie, 0);
        }
    // Permission denied: told, nothing stored, the window and its input kept.
    const QList<long long> avant = Etat(ligne);
    ChoisitPauillac();
    d->Qté->setText(QStringLiteral("1"));
    mvt::gAvantEcriture = [](const QString& e) {
        if (e == QStringLiteral("Solde"))
            throw vb::Error(vb::ErrDbPermission, QStringLiteral("denied"));
    };
    {
        ui::ModalScript s;
        s.message(ui::vbNo, Lire_Lang("Fvadu91212mes")).message(ui::vbOK, Lire_Lang("Fvadu91102mes"));
        EXPECT_NO_THROW(d->Enregistrer_Sortie());
    }
    EXPECT_EQ(Etat(ligne), avant);
    EXPECT_EQ(d->Qté->text(), QStringLiteral("1"));
    mvt::gAvantEcriture = nullptr;
}

TEST_F(Fvadu9Test, ADateTypedSurvivesTheWindowsActivation)
{
    // Opened on a line in racks, a quantity typed and no cell chosen: the activation
    // shows the line again, its first rack chosen by code without a picker.
    gPlan = true;
    Fvadu9& d = Ouvre9(LigneHP());
    d.show();
    d.Qté->setText(QStringLiteral("1"));
    d.Achat->setText(QStringLiteral("01/02/2020"));
    // Back from another window of the program (the cell picker, the notes, the sheet).
    FormBase autre(QStringLiteral("Autre"), QString());
    QEvent active(QEvent::WindowActivate);
    QApplication::sendEvent(&autre, &active);
    QApplication::sendEvent(&d, &active);
    EXPECT_EQ(d.Achat->text(), QStringLiteral("01/02/2020"));
    EXPECT_EQ(d.Empl->currentText(), QStringLiteral("Main rack"));
    EXPECT_EQ(d.Solde->text(), QStringLiteral("5"));
}

// A date typed stays after a save: the next exit of the same sitting takes it too.
TEST_F(Fvadu9Test, TheDateTypedStaysForTheNextExit)
{
    Fvadu9& d = Ouvre9();
    d.Achat->setText(QStringLiteral("01/02/2020"));
    for (int i = 0; i < 2; ++i) {
        ChoisitPauillac();
        d.Qté->setText(QStringLiteral("1"));
        ASSERT_TRUE(d.Enre->isEnabled()) << i;
        d.Enregistrer_Sortie();
        EXPECT_EQ(d.LPays->currentIndex(), -1) << i;
        EXPECT_EQ(d.Achat->text(), QStringLiteral("01/02/2020")) << i;
    }
    const long long jour = QDate(1899, 12, 30).daysTo(QDate(2020, 2, 1));
    EXPECT_EQ(N("SELECT count(*) FROM (SELECT Date FROM Sortie ORDER BY MvS_Id DESC LIMIT 2) WHERE Date = ?",
                {jour}),
              2);
}

TEST_F(Fvadu9Test, TheBalanceIsRefreshedAgainAfterAnEmptyLine)
{
    Sql("UPDATE Solde SET QtéCnt = 0 WHERE Sol_Id = ?", {LigneMoulin("2019")});
    Solde_Close();
    Fvadu9& d = Ouvre9();
    {
        ui::ModalScript s;
        s.message(ui::vbOK, Lire_Lang("FVadu90364mes"));
        ChoisitMoulin("2019");
    }
    EXPECT_EQ(gTypeCourant, 99);
    EXPECT_TRUE(d.Solde->text().isEmpty());
    Choisit(d.LMil, "2020");
    EXPECT_EQ(d.Solde->text(), QStringLiteral("7"));
    d.Qté->setText(QStringLiteral("2"));
    d.Qté_LostFocus();
    EXPECT_EQ(d.Solde->text(), QStringLiteral("5"));
}

TEST_F(Fvadu9Test, CellsBelongToTheWineBeingSaved)
{
    gPlan = true;
    const int32_t ligne = LigneHP();
    const QStringList cases = CasesLigne(ligne, "Main rack");
    Fvadu9& d = Ouvre9();
    // Cells chosen, then the vintage chosen again: they are dropped.
    ChoisitPauillac();
    d.Qté->setText(QStringLiteral("1"));
    {
        ui::ModalScript s;
        s.window(QStringLiteral("FvaduZ4"), Prend({cases[0]}));
        d.Empl->setCurrentIndex(-1);
        d.Empl->setCurrentIndex(0);
    }
    ASSERT_EQ(d.FichierTravail().CasesChoisies().size(), 1u);
    d.LMil->setCurrentIndex(-1);
    Choisit(d.LMil, "2016");
    EXPECT_TRUE(d.FichierTravail().CasesChoisies().empty());
    EXPECT_EQ(gNbCasesSortie, 0);

    // A cell that holds another wine's bottle is refused like an empty one (C1, free in the sample).
    Sql("INSERT INTO RDt (Lig, Col, Sol_Id, Rng_Id, RDtMaj) SELECT 'C', '1', ?, Rng_Id, 'x' FROM Rng WHERE Nom = "
        "'Main rack'",
        {LigneMoulin("2020")});
    d.FichierTravail().Ajoute({QStringLiteral("Main rack"), QStringLiteral("C, 1")});
    gNbCasesSortie = 1;
    d.Qté->setText(QStringLiteral("1"));
    const QList<long long> avant = Etat(ligne);
    {
        ui::ModalScript s;
        s.message(ui::vbOK, Lire_Lang("Fvadu91136mes", {{"|1", "C, 1"}, {"|2", "Main rack"}}));
        d.Enregistrer_Sortie();
    }
    EXPECT_EQ(Etat(ligne), avant);
    // The work file still takes a choice, and the exit then goes through.
    d.FichierTravail().Ouvre(d.FichierTravail().chemin());
    gNbCasesSortie = 0;
    {
        ui::ModalScript s;
        s.window(QStringLiteral("FvaduZ4"), Prend({cases[1]}));
        d.Empl->setCurrentIndex(-1);
        d.Empl->setCurrentIndex(0);
    }
    d.Enregistrer_Sortie();
    EXPECT_EQ(Solde(ligne), avant[1] - 1);
    EXPECT_FALSE(CasesLigne(ligne, "Main rack").contains(cases[1]));
}

TEST_F(Fvadu9Test, ABalanceLoweredMeanwhileRefusesTheExit)
{
    const int32_t ligne = LigneHP();
    Fvadu9& d = Ouvre9(ligne);
    EXPECT_EQ(d.Solde->text(), QStringLiteral("5"));
    d.Qté->setText(QStringLiteral("2"));
    // Another user takes four bottles out before the save.
    Sql("UPDATE Solde SET QtéCnt = 1, SolMaj = 'changed' WHERE Sol_Id = ?", {ligne});
    const long long sorties = N("SELECT count(*) FROM Sortie");
    {
        ui::ModalScript s;
        s.message(ui::vbOK, Lire_Lang("MVadu10390mes"));
        d.Enregistrer_Sortie();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(N("SELECT count(*) FROM Sortie"), sorties);
    EXPECT_EQ(Solde(ligne), 1);
}

}  // namespace

namespace {

// Mas des Garrigues 2017: six bottles in D1-D6.
TEST_F(Fvadu9Test, NeverMoreCellsFreedThanBottlesTakenOut)
{
    gPlan = true;
    const int32_t ligne = static_cast<int32_t>(N("SELECT s.Sol_Id FROM Solde s JOIN Cru c ON c.Cru_Id = "
                                                 "s.Cru_Id WHERE c.CruLib = 'Mas des Garrigues'"));
    const QStringList cases = CasesLigne(ligne, "Main rack");
    ASSERT_EQ(cases.size(), 6);
    Fvadu9& d = Ouvre9(ligne);
    auto choisit = [&d](const QStringList& cellules) {
        ui::ModalScript s;
        s.window(QStringLiteral("FvaduZ4"), Prend(cellules));
        d.Empl->setCurrentIndex(-1);
        d.Empl->setCurrentIndex(0);
        EXPECT_TRUE(s.done());
    };
    // Two cells for two bottles, then the quantity lowered to one: the cells go.
    d.Qté->setText(QStringLiteral("2"));
    choisit({cases[0], cases[1]});
    ASSERT_EQ(gNbCasesSortie, 2);
    d.Qté->setText(QStringLiteral("1"));
    d.Qté_LostFocus();
    EXPECT_EQ(gNbCasesSortie, 0);
    EXPECT_TRUE(d.FichierTravail().CasesChoisies().empty());
    {
        ui::ModalScript s;
        s.message(ui::vbNo, Lire_Lang("Fvadu91212mes"));
        d.Enregistrer_Sortie();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(Solde(ligne), 5);
    EXPECT_EQ(CasesLigne(ligne, "Main rack"), cases);

    // Saved with the quantity lowered in its box (Enter): the question says
    // too many cells are chosen; No stores nothing, Yes chooses them again.
    Ouvre9(ligne);
    s9->Qté->setText(QStringLiteral("2"));
    Fvadu9& e = *s9;
    auto rechoisit = [&e](const QStringList& cellules) {
        ui::ModalScript s;
        s.window(QStringLiteral("FvaduZ4"), Prend(cellules));
        e.Empl->setCurrentIndex(-1);
        e.Empl->setCurrentIndex(0);
    };
    rechoisit({cases[2], cases[3]});
    e.Qté->setText(QStringLiteral("1"));
    const QString tropDeCases = Lire_Lang("Fvadu91214mes", {{QStringLiteral("|1"), QStringLiteral("2")},
                                                            {QStringLiteral("|2"), QStringLiteral("1")}});
    const QList<long long> avant = Etat(ligne);
    {
        ui::ModalScript s;
        s.message(ui::vbNo, tropDeCases);
        e.Enregistrer_Sortie();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(Etat(ligne), avant);
    {
        ui::ModalScript s;
        s.message(ui::vbYes, tropDeCases).window(QStringLiteral("FvaduZ4"), Prend({cases[3]}));
        e.Enregistrer_Sortie();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(Solde(ligne), 4);
    QStringList restent = cases;
    restent.removeAt(3);
    EXPECT_EQ(CasesLigne(ligne, "Main rack"), restent);
}

TEST_F(Fvadu9Test, NoStockMessageBeforeAWineIsChosen)
{
    Fvadu9& d = Ouvre9();
    d.show();
    // Any message here fails the test: none is scripted.
    d.Qté_GotFocus();
    d.Qté->setText(QStringLiteral("2"));
    d.Qté_LostFocus();
    Choisit(d.LPays, "France");
    d.Qté_GotFocus();
    d.Qté_LostFocus();
    EXPECT_TRUE(d.Solde->text().isEmpty());
}

TEST_F(Fvadu9Test, ALineInNoRackShowsItsPlaceAndAsksNoCells)
{
    gPlan = true;
    const int32_t ligne = LigneMoulin("2020");
    Fvadu9& d = Ouvre9(ligne);
    ASSERT_EQ(d.Empl->count(), 1);
    EXPECT_EQ(d.Empl->currentText(), QStringLiteral("Cellar, shelf 1"));
    d.Qté->setText(QStringLiteral("1"));
    // Picking the place opens no picker, and the save asks nothing of cells.
    d.Empl->setCurrentIndex(-1);
    d.Empl->setCurrentIndex(0);
    d.Enregistrer_Sortie();
    EXPECT_EQ(Solde(ligne), 6);
}

TEST_F(Fvadu9Test, TheRackShownPickedAgainOpensItsPicker)
{
    gPlan = true;
    const int32_t ligne = LigneHP();
    Fvadu9& d = Ouvre9();
    ChoisitPauillac();
    ASSERT_EQ(d.Empl->currentText(), QStringLiteral("Main rack"));
    d.Qté->setText(QStringLiteral("1"));
    // The user opens the list and picks the rack already shown.
    QKeyEvent alt(QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier);
    QApplication::sendEvent(d.Empl, &alt);
    {
        ui::ModalScript s;
        s.window(QStringLiteral("FvaduZ4"), Prend({CasesLigne(ligne, "Main rack").at(0)}));
        emit d.Empl->activated(0);
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(gNbCasesSortie, 1);
}

}  // namespace
