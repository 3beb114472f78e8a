// Names typed into the entry window's lists, the new wine, and the small dialogs.
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "EntreeTest.h"
#include "db/Setting.h"
#include "db/access/Solde.h"
#include "db/access/Terroir.h"
#include "db/access/Titre.h"
#include "platform/vb/Vb.h"
#include "ui/movements/Dialogues.h"
#include "ui/refdata/Fvadu7.h"

using entree::EntreeTest;

namespace {

// The short-code and volume dialogs answered through the modal script.
void Repond(ui::ModalScript& s, const char* nom, const QString& texte)
{
    s.window(QString::fromLatin1(nom), [texte](QWidget* d) {
        if (auto* l = qobject_cast<FvaduL*>(d))
            l->Lab->setText(texte);
        if (auto* l1 = qobject_cast<FvaduL1*>(d))
            l1->Vol->setText(texte);
        d->close();
    });
}

TEST_F(EntreeTest, NewVintagesAndContainers)
{
    Fvadu2& f = Ouvre();
    ChoisitHautPradelles();
    f.LMil->setCurrentIndex(-1);
    f.LMil->setEditText(QStringLiteral("1899"));
    {
        ui::ModalScript s;
        s.message(ui::vbYes, QStringLiteral("1899"));
        f.LMil_LostFocus();
    }
    EXPECT_EQ(f.LMil->currentText(), QStringLiteral("1899"));
    const int i = f.LMil->currentIndex();
    EXPECT_EQ(f.LMil->itemText(i - 1) > QStringLiteral("1899"), true);
    EXPECT_EQ(N("SELECT count(*) FROM Mill WHERE MilLib = '1899'"), 1);

    // A new container always asks its short code, then its volume.
    const struct {
        const char *nom, *volume;
        double attendu;
    } cas[] = {{"Jeroboam", "3", 3}, {"Clavelin", "x", 0}};
    for (const auto& c : cas) {
        f.LCnt->setCurrentIndex(-1);
        f.LCnt->setEditText(QString::fromLatin1(c.nom));
        ui::ModalScript s;
        s.message(ui::vbYes, QString::fromLatin1(c.nom));
        Repond(s, "FvaduL", QStringLiteral("JERO"));
        Repond(s, "FvaduL1", QString::fromLatin1(c.volume));
        f.LCnt_LostFocus();
        EXPECT_EQ(f.LCnt->currentText(), QString::fromLatin1(c.nom));
        EXPECT_DOUBLE_EQ(SqlValeur("SELECT CntVol FROM Cont WHERE CntLib = ?", {QString::fromLatin1(c.nom)})
                             .toDouble(),
                         c.attendu);
    }
    EXPECT_EQ(Setting_Get(gSetting, "FvaduLW", "?"), QStringLiteral("7350"));

    // No to a new colour: refilled from the colour down, the focus back.
    f.LCou->setCurrentIndex(-1);
    f.LCou->setEditText(QStringLiteral("Orange"));
    {
        ui::ModalScript s;
        s.message(ui::vbNo, QStringLiteral("Orange"));
        f.LCou_LostFocus();
    }
    EXPECT_EQ(N("SELECT count(*) FROM Categ WHERE CatLib = 'Orange'"), 0);
    EXPECT_EQ(f.LCou->currentIndex(), -1);
    EXPECT_EQ(f.LCnt->currentIndex(), -1);
    EXPECT_EQ(f.LPays->currentText(), QStringLiteral("France"));
    EXPECT_EQ(gSolIdSel, 0);
}

TEST_F(EntreeTest, KnownNamesUnderTheirOwnParent)
{
    // A region named like one of another country, which comes first in the table.
    Sql("INSERT INTO Terroir (TerLib, TerLab, Pay_Id, Ter_Id, TerMaj) VALUES ('Twin', ' ', "
        "(SELECT Pay_Id FROM Pays WHERE PayLib = 'Italy'), 900, 'x')");
    Sql("INSERT INTO Terroir (TerLib, TerLab, Pay_Id, Ter_Id, TerMaj) VALUES ('Twin', ' ', "
        "(SELECT Pay_Id FROM Pays WHERE PayLib = 'France'), 901, 'x')");
    Terroir_Close();
    Fvadu2& f = Ouvre();
    Choisit(f.LPays, "France");
    f.LTer->setEditText(QStringLiteral("twin"));
    f.LTer_LostFocus();
    EXPECT_EQ(f.LTer->currentText(), QStringLiteral("Twin"));
    EXPECT_EQ(gTerId, 901);

    // A region of another country only is refused.
    f.LTer->setCurrentIndex(-1);
    f.LTer->setEditText(QStringLiteral("Tuscany"));
    {
        ui::ModalScript s;
        s.message(ui::vbOK, QStringLiteral("Italy"));
        f.LTer_LostFocus();
    }
    EXPECT_TRUE(f.LTer->currentText().isEmpty());

    // An article typed but not picked is selected and reaches the wine at the save.
    Choisit(f.LTer, "Bordeaux");
    Choisit(f.LApp, "Pauillac");
    Choisit(f.LCru, "Haut-Pradelles");
    f.LArt->setCurrentIndex(-1);
    f.LArt->setEditText(QStringLiteral("LA"));
    f.LArt_LostFocus();
    EXPECT_EQ(f.LArt->currentText(), QStringLiteral("la"));
    Choisit(f.LCou, "Red");
    Choisit(f.LCnt, "Bottle");
    Choisit(f.LMil, "2016");
    Choisit(f.LFou, "Les Caves du Port");
    f.Qté->setText(QStringLiteral("1"));
    f.Enregistrer_Entree();
    EXPECT_EQ(vb::Trim(SqlValeur("SELECT a.ArtLib FROM Cru c JOIN Art a ON a.Art_Id = c.Art_Id WHERE c.CruLib = "
                                 "'Haut-Pradelles'")
                           .toString()),
              QStringLiteral("la"));
}

TEST_F(EntreeTest, NewWine)
{
    Fvadu2& f = Ouvre();
    Choisit(f.LPays, "France");
    Choisit(f.LTer, "Bordeaux");
    Choisit(f.LApp, "Pauillac");
    // No title chosen: told, nothing created.
    gTitre.Tit_Id = 0;
    f.LCru->setEditText(QStringLiteral("Beta"));
    {
        ui::ModalScript s;
        s.message(ui::vbOK, Lire_Lang("Fvadu20134mes"));
        f.LCru_LostFocus();
    }
    EXPECT_EQ(N("SELECT count(*) FROM Cru WHERE CruLib = 'Beta'"), 0);

    gAbrege = true;
    f.LCru->setEditText(QString());
    Choisit(f.LTit, "Chateau");
    f.LTit_LostFocus();
    f.LCru->setCurrentIndex(-1);
    f.LCru->setEditText(QStringLiteral("Beta"));
    QString legende;
    {
        ui::ModalScript s;
        s.message(ui::vbYes, QStringLiteral("Beta"));
        s.window(QStringLiteral("FvaduL"), [&legende](QWidget* d) {
            auto* l = static_cast<FvaduL*>(d);
            legende = l->Label1->text();
            l->Lab->setText(QStringLiteral("BETA"));
            d->close();
        });
        s.message(ui::vbNo, Lire_Lang("Fvadu21952mes"));
        f.LCru_LostFocus();
    }
    EXPECT_TRUE(legende.endsWith(QStringLiteral("Chateau Beta"))) << legende.toStdString();
    EXPECT_EQ(f.LCru->currentText(), QStringLiteral("Beta"));
    EXPECT_LT(f.LCru->findText("Beta"), f.LCru->findText("Haut-Pradelles"));
    EXPECT_EQ(vb::Trim(SqlValeur("SELECT CruLAb FROM Cru WHERE CruLib = 'Beta'").toString()),
              QStringLiteral("BETA"));
    EXPECT_EQ(gCruId, N("SELECT Cru_Id FROM Cru WHERE CruLib = 'Beta'"));
}

TEST_F(EntreeTest, NewPriceAndStoragePlaceDialogs)
{
    const int32_t ligne = LigneHP();
    const struct {
        double taux;
        const char* texte;
        bool actif;
        double prixUn, prixUE;
    } cas[] = {{1, "12,5", true, 12.5, 12.5}, {1.1, "11", true, 11, 10},   {1, "3.456", true, 3.46, 3.46},
               {1, "0,50", true, 0.5, 0.5},   {1, "0", false, 0, 0},       {1, "", false, 0, 0}};
    for (const auto& c : cas) {
        gDeviseCli.Taux = c.taux;
        gSolId = ligne;
        gNivPile = 1;
        gPile[1] = QStringLiteral("5");
        gRafraichirEtat = false;
        FvaduB1 d;
        d.Load();
        EXPECT_EQ(d.Label5->text(), QStringLiteral("€"));
        EXPECT_TRUE(d.Label2->text().startsWith(QStringLiteral("Chateau Haut-Pradelles Pauillac Red 2016")))
            << d.Label2->text().toStdString();
        d.Text1->setText(QString::fromLatin1(c.texte));
        EXPECT_EQ(d.Enre->isEnabled(), c.actif) << c.texte;
        if (!c.actif)
            continue;
        d.Enregistrer_Prix();
        EXPECT_DOUBLE_EQ(SqlValeur("SELECT PrixUn FROM Solde WHERE Sol_Id = ?", {ligne}).toDouble(), c.prixUn);
        EXPECT_DOUBLE_EQ(SqlValeur("SELECT PrixUE FROM Solde WHERE Sol_Id = ?", {ligne}).toDouble(), c.prixUE);
        EXPECT_TRUE(gRafraichirEtat);
        EXPECT_EQ(gNivPile, 1);
    }
    gDeviseCli.Taux = 1;

    gSolde.Sol_Id = ligne;
    Solde_FindById(gSolde);
    FvaduW3 w3;
    w3.Load();
    w3.Rng->setText(QString(70, u'y'));
    w3.Enregistrer_Empl();
    EXPECT_EQ(vb::Trim(SqlValeur("SELECT Empl FROM Solde WHERE Sol_Id = ?", {ligne}).toString()), QString(64, u'y'));
}

TEST_F(EntreeTest, NewSupplierThroughItsWindow)
{
    Fvadu2& f = Ouvre();
    f.LFou->setEditText(QStringLiteral("Cave Neuve"));
    {
        ui::ModalScript s;
        s.message(ui::vbYes, QStringLiteral("Cave Neuve")).window(QStringLiteral("Fvadu7"), [](QWidget* w7) {
            auto* d = static_cast<Fvadu7*>(w7);
            EXPECT_EQ(d->Nom->text(), QStringLiteral("Cave Neuve"));
            d->LTyp->setCurrentIndex(0);
            d->OK->click();
        });
        f.LFou_LostFocus();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(N("SELECT count(*) FROM Fournisseur WHERE FouNom = 'Cave Neuve'"), 1);
    EXPECT_EQ(f.LFou->currentText(), QStringLiteral("Cave Neuve"));
    EXPECT_GE(f.LFou->currentIndex(), 0);
    // Given up in its window: nothing stored, the name left in the box.
    f.LFou->setCurrentIndex(-1);
    f.LFou->setEditText(QStringLiteral("Autre Cave"));
    {
        ui::ModalScript s;
        s.message(ui::vbYes).window(QStringLiteral("Fvadu7"),
                                    [](QWidget* w7) { static_cast<Fvadu7*>(w7)->Annul->click(); });
        f.LFou_LostFocus();
    }
    EXPECT_EQ(N("SELECT count(*) FROM Fournisseur WHERE FouNom = 'Autre Cave'"), 0);
    EXPECT_EQ(f.LFou->findText(QStringLiteral("Autre Cave")), -1);
}

}  // namespace
