// The entry window on the sample cellar: load, preselection, cascade, input
// check, save, clearing, storage place and the dialogs it opens.
#include <QtCore/QDate>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "EntreeTest.h"
#include "app/EtatRapport.h"
#include "db/Setting.h"
#include "db/access/Solde.h"
#include "db/access/Terroir.h"
#include "db/access/Categ.h"
#include "db/access/App.h"
#include "db/access/Cru.h"
#include "db/access/Mill.h"
#include "db/access/Cont.h"
#include "platform/ui/Fin.h"
#include "platform/vb/Vb.h"
#include "ui/movements/Dialogues.h"

using entree::EntreeTest;

namespace {

QString Aujourdhui()
{
    return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
}

TEST_F(EntreeTest, BlankLoadAndFirstGeometry)
{
    Fvadu2& f = Ouvre();
    EXPECT_GT(f.LPays->count(), 5);
    EXPECT_EQ(f.LPays->currentIndex(), -1);
    EXPECT_EQ(f.LCru->count(), 0);
    EXPECT_GT(f.LCnt->count(), 3);
    EXPECT_EQ(f.LDev->currentText(), QStringLiteral("EUR"));
    EXPECT_EQ(f.Achat->text(), Aujourdhui());
    EXPECT_FALSE(f.Enre->isEnabled());
    EXPECT_FALSE(f.Notes->isEnabled());
    EXPECT_FALSE(f.Empl->isEnabled());
    EXPECT_FALSE(f.LC->isEnabled());
    EXPECT_TRUE(f.btnCns->isHidden());
    EXPECT_EQ(gNivPile, 1);
    EXPECT_EQ(gPile[1], QStringLiteral("2"));
    f.close();
    EXPECT_EQ(gNivPile, 0);
    EXPECT_EQ(Setting_Get(gSetting, QStringLiteral("Fvadu2W"), QString()), QStringLiteral("11670"));
    EXPECT_EQ(Setting_Get(gSetting, QStringLiteral("Fvadu2H"), QString()), QStringLiteral("7920"));

    // Robert keeps his accounts in pounds.
    gClient.Cli_Id = 2;
    Client_FindById(gClient);
    gDeviseCli.Dev_Id = gClient.Monnaie;
    Devise_FindById(gDeviseCli);
    Fvadu2& g = Ouvre();
    EXPECT_EQ(g.LDev->currentText(), QStringLiteral("GBP"));
}

TEST_F(EntreeTest, PreselectedStockLine)
{
    gNivPile = 1;
    gPile[1] = QStringLiteral("5");
    gLVActif = false;
    Fvadu2& f = Ouvre(LigneHP());
    EXPECT_EQ(f.LPays->currentText(), QStringLiteral("France"));
    EXPECT_EQ(f.LTer->currentText(), QStringLiteral("Bordeaux"));
    EXPECT_EQ(f.LApp->currentText(), QStringLiteral("Pauillac"));
    EXPECT_EQ(f.LTit->currentText(), QStringLiteral("Chateau"));
    EXPECT_EQ(f.LCru->currentText(), QStringLiteral("Haut-Pradelles"));
    EXPECT_EQ(f.LCou->currentText(), QStringLiteral("Red"));
    EXPECT_EQ(f.LCnt->currentText(), QStringLiteral("Bottle"));
    EXPECT_EQ(f.LMil->currentText(), QStringLiteral("2016"));
    EXPECT_EQ(f.LFou->currentText(), QStringLiteral("Les Caves du Port"));
    EXPECT_EQ(f.LCla->currentText(), QStringLiteral("Grand cru classé"));
    EXPECT_EQ(f.Solde->text(), QStringLiteral("5"));
    EXPECT_FALSE(f.btnCns->isHidden());
    EXPECT_EQ(f.PUA->text(), QStringLiteral("62.00"));
    EXPECT_EQ(f.Apres->text(), QStringLiteral("01/2026"));
    EXPECT_EQ(f.Avant->text(), QStringLiteral("12/2040"));
    EXPECT_EQ(f.Garde->text(), QStringLiteral("2030"));
    f.activateWindow();
    QApplication::processEvents();
    if (QApplication::focusWidget()) {
        EXPECT_EQ(QApplication::focusWidget(), f.Qté);
    }
    f.close();
    EXPECT_EQ(gSolIdSel, 0);
    EXPECT_TRUE(gLVActif);
    EXPECT_EQ(gNivPile, 1);
}

TEST_F(EntreeTest, CascadeResetsAndShowsTheLine)
{
    Fvadu2& f = Ouvre();
    ChoisitHautPradelles();
    EXPECT_EQ(f.Solde->text(), QStringLiteral("5"));
    EXPECT_EQ(f.Apres->text(), QStringLiteral("01/2026"));
    EXPECT_EQ(f.Apo1->text(), QStringLiteral("2030"));
    EXPECT_EQ(f.Apo2->text(), QStringLiteral("2036"));
    EXPECT_EQ(f.Comment->text(), QStringLiteral("Fifth growth, cabernet led"));
    f.Qté->setText(QStringLiteral("6"));
    f.Qté_LostFocus();
    EXPECT_EQ(f.Solde->text(), QStringLiteral("11"));
    EXPECT_TRUE(f.Notes->isEnabled());
    // Balance: stock plus the typed quantity, halves to even, 4,5 counts as 4.
    for (const auto& [q, s] : {std::pair{"2.5", "8"}, {"4,5", "9"}, {"", "5"}}) {
        f.Qté->setText(QString::fromLatin1(q));
        f.Qté_LostFocus();
        EXPECT_EQ(f.Solde->text(), QString::fromLatin1(s)) << q;
    }
    // A balance beyond 32 bits is refused with the quantity message.
    f.Qté->setText(QStringLiteral("2147483647"));
    {
        ui::ModalScript s;
        s.message(ui::vbOK, Lire_Lang("MVadu10388mes"));
        f.Qté_LostFocus();
    }
    EXPECT_EQ(f.Solde->text(), QStringLiteral("5"));
    const QString achat = f.Achat->text();
    Choisit(f.LPays, "Italy");
    EXPECT_EQ(f.LApp->count(), 0);
    EXPECT_EQ(f.LCru->count(), 0);
    EXPECT_GT(f.LTer->count(), 0);
    for (QComboBox* l : {f.LTer, f.LApp, f.LCru, f.LCou, f.LCnt, f.LMil, f.LCla, f.LFou})
        EXPECT_EQ(l->currentIndex(), -1) << l->objectName().toStdString();
    for (QLineEdit* t : {f.Comment, f.AdrFouTxt, f.Qté, f.PUA, f.Apres, f.Avant, f.Garde, f.Apo1})
        EXPECT_TRUE(t->text().isEmpty()) << t->objectName().toStdString();
    EXPECT_TRUE(f.Solde->text().isEmpty());
    EXPECT_TRUE(f.btnCns->isHidden());
    for (QWidget* c : std::initializer_list<QWidget*>{f.Notes, f.Etiq, f.Empl, f.LC, f.Apres, f.Avant, f.Garde})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_EQ(f.Achat->text(), achat);
    EXPECT_EQ(f.LDev->currentText(), QStringLiteral("EUR"));
    EXPECT_EQ(gTerId, 0);
}

TEST_F(EntreeTest, InputCheckStopsAtTheFirstGap)
{
    Fvadu2& f = Ouvre();
    {
        ui::ModalScript s;
        s.message(ui::vbOK, Lire_Lang("MVadu11483mes"));
        Controle_Saisie(f.Controles(), true);
        EXPECT_EQ(gSaisieInvalide, 1);
    }
    ChoisitHautPradelles();
    f.LTit->setCurrentIndex(-1);
    f.LFou->setCurrentIndex(-1);
    {
        ui::ModalScript s;
        s.message(ui::vbOK, Lire_Lang("MVadu10384mes") + "  " + Lire_Lang("MVadu10062lab"));
        Controle_Saisie(f.Controles(), true);
    }
    Choisit(f.LTit, "Chateau");
    Choisit(f.LFou, "Les Caves du Port");
    for (const char* q : {"", "0", "-2", "0.4"}) {
        f.Qté->setText(QString::fromLatin1(q));
        ui::ModalScript s;
        s.message(ui::vbOK, Lire_Lang("MVadu10388mes"));
        Controle_Saisie(f.Controles(), true);
        EXPECT_EQ(gSaisieInvalide, 1) << q;
    }
    f.Qté->setText(QStringLiteral("3 bottles"));
    strFormTrt = QStringLiteral("Fvadu2");
    Controle_Saisie(f.Controles(), true);
    EXPECT_EQ(gSaisieInvalide, 0);
    EXPECT_EQ(strFormTrt, QStringLiteral("Fvadu2"));

    // The exit window's branch, on a stand-in carrying the same controls: stock 5, quantity 6.
    ControlesMouvement sortie = f.Controles();
    sortie.entree = false;
    QLabel solde;
    QPushButton notes;
    sortie.Solde = &solde;
    sortie.Notes = &notes;
    notes.setEnabled(false);
    gSolde.QtéCnt = 5;
    f.Qté->setText(QStringLiteral("6"));
    {
        ui::ModalScript s;
        s.message(ui::vbOK, Lire_Lang("MVadu10390mes"));
        Controle_Saisie(sortie, true);
    }
    EXPECT_EQ(gSaisieInvalide, 1);
    EXPECT_EQ(solde.text(), QStringLiteral(" 5"));
    EXPECT_EQ(gTypeCourant, 99);
    f.Qté->setText(QStringLiteral("5"));
    Controle_Saisie(sortie, true);
    EXPECT_EQ(gSaisieInvalide, 0);
    EXPECT_TRUE(notes.isEnabled());
}

TEST_F(EntreeTest, SaveAddsToTheLineAndClears)
{
    Fvadu2& f = Ouvre();
    ChoisitHautPradelles();
    const int32_t ligne = LigneHP();
    const long long entrees = N("SELECT count(*) FROM Entree");
    f.Qté->setText(QStringLiteral("6"));
    f.PUA->setText(QStringLiteral("12,5"));
    f.Empl->setEnabled(true);
    f.Empl->setEditText(QStringLiteral("Cellar, left"));
    f.Apres->setText(QStringLiteral("05/2025"));
    f.RemplissageEnCours = true;
    f.Garde->setText(QStringLiteral(" 2035 "));
    f.RemplissageEnCours = false;
    f.Apo1->setText(QStringLiteral("2031"));
    f.Apo2->clear();
    ASSERT_TRUE(f.Enre->isEnabled());
    f.Enregistrer_Entree();
    EXPECT_EQ(N("SELECT count(*) FROM Entree"), entrees + 1);
    EXPECT_EQ(N("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?", {ligne}), 11);
    EXPECT_EQ(SqlValeur("SELECT PrixUn FROM Solde WHERE Sol_Id = ?", {ligne}).toDouble(), 12.5);
    EXPECT_EQ(SqlValeur("SELECT PrixUE FROM Solde WHERE Sol_Id = ?", {ligne}).toDouble(), 12.5);
    EXPECT_EQ(vb::Trim(SqlValeur("SELECT Empl FROM Solde WHERE Sol_Id = ?", {ligne}).toString()),
              QStringLiteral("Cellar, left"));
    EXPECT_EQ(N("SELECT Apres FROM Solde WHERE Sol_Id = ?", {ligne}), 202505);
    EXPECT_EQ(N("SELECT QtéCnd FROM Solde WHERE Sol_Id = ?", {ligne}), 2035);
    EXPECT_DOUBLE_EQ(SqlValeur("SELECT MntOri FROM Solde WHERE Sol_Id = ?", {ligne}).toDouble(), 2031.2031);
    EXPECT_EQ(N("SELECT count(*) FROM ClaVin v JOIN Cru c ON c.Cru_Id = v.Cru_Id JOIN Mill m ON m.Mil_Id = "
                "v.Mil_Id WHERE c.CruLib = 'Haut-Pradelles' AND m.MilLib = '2016'"),
              1);
    EXPECT_EQ(vb::Trim(SqlValeur("SELECT Dat1 FROM Entree ORDER BY MvE_Id DESC LIMIT 1").toString()),
              QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    EXPECT_EQ(gRafMenuCar, QStringLiteral("1"));
    // Cleared for the next purchase: country, region, appellation, date and currency stay.
    EXPECT_EQ(f.LPays->currentText(), QStringLiteral("France"));
    EXPECT_EQ(f.LTer->currentText(), QStringLiteral("Bordeaux"));
    EXPECT_EQ(f.LApp->currentText(), QStringLiteral("Pauillac"));
    EXPECT_EQ(f.Achat->text(), Aujourdhui());
    EXPECT_EQ(f.LDev->currentText(), QStringLiteral("EUR"));
    for (QComboBox* l : {f.LCru, f.LCou, f.LCnt, f.LMil, f.LCla, f.LFou})
        EXPECT_EQ(l->currentIndex(), -1) << l->objectName().toStdString();
    EXPECT_TRUE(f.Qté->text().isEmpty());
    EXPECT_EQ(f.Apres->text(), QStringLiteral("__/____"));
    EXPECT_FALSE(f.Enre->isEnabled());
    EXPECT_TRUE(gRafraichirEtat);
    EXPECT_TRUE(f.FichierTravail().Lit().empty());
}

TEST_F(EntreeTest, RefusedInputWritesNothing)
{
    Fvadu2& f = Ouvre();
    ChoisitHautPradelles();
    const long long entrees = N("SELECT count(*) FROM Entree");
    const QString demain = QDate::currentDate().addDays(1).toString(QStringLiteral("dd/MM/yyyy"));
    const struct {
        QLineEdit* boite;
        QString texte;
        QString cle;
    } cas[] = {{f.Achat, demain, "Fvadu20270mes"},          {f.Achat, "31/04/2014", "Fvadu20270mes"},
               {f.Apres, "13/2025", "Fvadu20352mes"},       {f.Avant, "05/20__", "Fvadu20352mes"},
               {f.Garde, "98", "Fvadu22186mes"},            {f.Apo1, "abcd", "Fvadu22188mes"},
               {f.PUA, "-3", "Fvadu21996mes"},              {f.PUA, "abc", "Fvadu21996mes"}};
    f.Qté->setText(QStringLiteral("2"));
    for (const auto& c : cas) {
        const QString avant = c.boite->text();
        c.boite->setText(c.texte);
        {
            ui::ModalScript s;
            s.message(ui::vbOK, Lire_Lang(c.cle));
            f.Enregistrer_Entree();
        }
        c.boite->setText(avant == QLatin1String("__/____") ? QString() : avant);
    }
    EXPECT_EQ(N("SELECT count(*) FROM Entree"), entrees);
}

TEST_F(EntreeTest, ForeignCurrencyConvertedBeforeTheTransaction)
{
    Sql("UPDATE Devise SET Taux = 1.25 WHERE DevCod = 'USD'");
    Fvadu2& f = Ouvre();
    ChoisitHautPradelles();
    f.Qté->setText(QStringLiteral("1"));
    f.PUA->setText(QStringLiteral("10"));
    Choisit(f.LDev, "USD");
    {
        ui::ModalScript s;
        s.message(ui::vbOK, QStringLiteral("USD"), [this](const ui::ModalCall& m) {
            EXPECT_TRUE(m.text.contains(QStringLiteral("EUR")));
            // No write lock held while the message waits.
            Sql("UPDATE Devise SET DevMaj = DevMaj");
        });
        f.Enregistrer_Entree();
    }
    EXPECT_EQ(SqlValeur("SELECT PrixUn FROM Entree ORDER BY MvE_Id DESC LIMIT 1").toDouble(), 8);
    EXPECT_EQ(SqlValeur("SELECT PrixUE FROM Entree ORDER BY MvE_Id DESC LIMIT 1").toDouble(), 8);
    EXPECT_EQ(vb::Trim(SqlValeur("SELECT DevOri FROM Entree ORDER BY MvE_Id DESC LIMIT 1").toString()),
              QStringLiteral("EUR"));
    EXPECT_EQ(f.LDev->currentText(), QStringLiteral("EUR"));

    // A rate of 0: refused with nothing written.
    Sql("UPDATE Devise SET Taux = 0 WHERE DevCod = 'USD'");
    Devise_Close();
    const long long entrees = N("SELECT count(*) FROM Entree");
    ChoisitHautPradelles();
    f.Qté->setText(QStringLiteral("1"));
    Choisit(f.LDev, "USD");
    {
        ui::ModalScript s;
        s.message(ui::vbOK, Lire_Lang("Fvadu21994mes"));
        f.Enregistrer_Entree();
    }
    EXPECT_EQ(N("SELECT count(*) FROM Entree"), entrees);
}

TEST_F(EntreeTest, BusyWritesAreTriedOnce)
{
    Fvadu2& f = Ouvre();
    const int32_t ligne = LigneHP();
    const long long entrees = N("SELECT count(*) FROM Entree");
    int pannes = 1;
    mvt::gAvantEcriture = [&](const QString& etape) {
        if (etape == QStringLiteral("Update Solde") && pannes-- > 0)
            throw vb::Error(vb::ErrDbUnspecified, QStringLiteral("database is locked"));
    };
    ChoisitHautPradelles();
    f.Qté->setText(QStringLiteral("2"));
    f.Enregistrer_Entree();
    EXPECT_EQ(N("SELECT count(*) FROM Entree"), entrees + 1);
    EXPECT_EQ(N("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?", {ligne}), 7);

    // Twice: reported, nothing stored, the window cleared.
    pannes = 2;
    ChoisitHautPradelles();
    f.Qté->setText(QStringLiteral("2"));
    {
        ui::ModalScript s;
        s.window(QStringLiteral("Fvadu20"), [](QWidget* e) { e->close(); });
        f.Enregistrer_Entree();
    }
    EXPECT_EQ(N("SELECT count(*) FROM Entree"), entrees + 1);
    EXPECT_EQ(N("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?", {ligne}), 7);
    EXPECT_EQ(f.LCru->currentIndex(), -1);

    // Permission denied: told, rolled back, the program ends.
    mvt::gAvantEcriture = [](const QString& etape) {
        if (etape == QStringLiteral("Save Entrée"))
            throw vb::Error(vb::ErrDbPermission, QStringLiteral("denied"));
    };
    ChoisitHautPradelles();
    f.Qté->setText(QStringLiteral("2"));
    {
        ui::ModalScript s;
        s.message(ui::vbOK, Lire_Lang("Fvadu21102mes"));
        EXPECT_THROW(f.Enregistrer_Entree(), ui::ProgramEnded);
    }
    EXPECT_EQ(N("SELECT count(*) FROM Entree"), entrees + 1);
}

}  // namespace
