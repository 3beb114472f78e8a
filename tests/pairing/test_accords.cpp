#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include "DbSupport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/TableSet.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/access/Client.h"
#include "pairing/FAMV04.h"
#include "pairing/FAMV06.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Vb.h"

namespace {

class AccordsTest : public testsupport::BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        const char* lignes[] = {
            "INSERT INTO Devise (DevLib, DevCod, Taux, Decim, DatEff, Dev_Id, DevMaj) VALUES "
            "('Euro','EUR',1,-1,'0',1,'x')",
            "INSERT INTO Client (Nom, Prénom, Adr1, Monnaie, Cli_Id, CliMaj) VALUES ('Durand','Claire',' "
            "',1,1,'x'), "
            "('Hughes','Robert',' ',1,2,'x')",
            "INSERT INTO Pays (PayLib, PayLAb, Pay_Id, PayMaj) VALUES ('France','FR',1,'x')",
            "INSERT INTO Terroir (TerLib, TerLab, Pay_Id, Ter_Id, TerMaj) VALUES ('Bordeaux',' ',1,1,'x')",
            "INSERT INTO App (AppLib, AppLab, Pay_Id, Ter_Id, App_Id, AppMaj) VALUES ('Pauillac',' "
            "',1,1,1,'x')",
            "INSERT INTO Categ (CatLib, CatLAb, Cat_Id, CatMaj) VALUES ('Red',' ',1,'x')",
            "INSERT INTO Titre (TitLib, Tit_Id, TitMaj) VALUES ('.',1,'x'), ('Chateau',2,'x')",
            "INSERT INTO Art (ArtLib, Art_Id, ArtMaj) VALUES (' ',1,'x')",
            "INSERT INTO Cru (CruLib, CruLab, CruCom, Cru_Id, Pay_Id, Ter_Id, App_Id, Tit_Id, Art_Id, "
            "Eff_Chk, CruMaj) "
            "VALUES ('Latour',' ',' ',1,1,1,1,2,1,0,'x'), ('Lafite',' ',' ',2,1,1,1,1,1,0,'x')",
            "INSERT INTO Mill (MilLib, Mil_Id, MilMaj) VALUES ('.',1,'x'), ('2015',2,'x'), ('2018',3,'x')",
            "INSERT INTO Cont (CntLib, CntLab, CntVol, Cnt_Id, CntMaj) VALUES ('Bottle',' ',0.75,1,'x')",
            "INSERT INTO TypMet (TMtLib, TMt_Id, TMtMaj) VALUES ('Poisson', 1, 'x'), ('Viande', 2, 'x')",
            "INSERT INTO Met (MetLib, TMt_Id, Met_Id, MetRec, MetMaj) VALUES ('Agneau', 2, 1, 'Rôtir.', "
            "'x'), "
            "('Boeuf', 2, 2, NULL, 'x'), ('Sole', 1, 3, NULL, 'x')",
        };
        for (const char* sql : lignes)
            Sql(QString::fromUtf8(sql));
        // Stock lines: owner, wine, vintage, bottles.
        const int stock[][4] = {{1, 1, 2, 6}, {1, 1, 3, 4}, {1, 2, 2, 3}, {2, 1, 2, 12}};
        for (const auto& s : stock)
            Sql("INSERT INTO Solde (Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, Cnt_Id, Cnd_Id, "
                "QtéCnd, "
                "QtéCnt, PrixUn, PrixUE, Avant, Apres, Empl, DevOri, MntOri, SolMaj) "
                "VALUES (?,1,1,1,1,?,?,1,0,0,?,10,10,0,0,' ','EUR',0,'x')",
                {s[0], s[1], s[2], s[3]});
        zzInitvadu();
        gClient.Cli_Id = gCliId = 1;
        Client_FindById(gClient);
        gModifBase = QStringLiteral("0");
        script = std::make_unique<ui::ModalScript>();
    }
    void TearDown() override
    {
        script.reset();
        BaseTest::TearDown();
    }
    // A pairing straight in the file: owner, wine, vintage, dish.
    void Accord(int cli, int cru, int mil, int met)
    {
        Sql("INSERT INTO CruMet (Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, Met_Id, TMt_Id, Cli_Id, "
            "CMtMaj) "
            "SELECT 1, 1, 1, 1, ?, ?, Met_Id, TMt_Id, ?, 'x' FROM Met WHERE Met_Id = ?",
            {cru, mil, cli, met});
    }
    QString Accords()
    {
        return SqlValeur(
                   "SELECT group_concat(Cli_Id || '/' || Cru_Id || '/' || Mil_Id || '/' || Met_Id, ' ') FROM "
                   "(SELECT * FROM CruMet ORDER BY Cli_Id, Cru_Id, Mil_Id, Met_Id)")
            .toString();
    }
    static void Choix(AccordsVins& w, QComboBox* l, const char* texte)
    {
        const int i = l->findText(QString::fromUtf8(texte));
        ASSERT_GE(i, 0) << texte;
        w.Choisit(l, i);
    }
    static void VersLatour(AccordsVins& w)
    {
        Choix(w, w.LPays, "France");
        Choix(w, w.LTer, "Bordeaux");
        Choix(w, w.LApp, "Pauillac");
        Choix(w, w.LCru, "Latour");
    }
    std::unique_ptr<ui::ModalScript> script;
};

class FAMV04Test : public AccordsTest {};

TEST_F(FAMV04Test, PairingsAreAddedOnceAndDeletedExactly)
{
    Accord(2, 1, 2, 1);  // another owner's pairing of the same wine and dish
    FAMV04 w;
    w.Load();
    for (QPushButton* b : {w.Ajout, w.Supp, w.Recette, w.LMetsVin, w.LVinsMet, w.Reinit})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    VersLatour(w);
    EXPECT_EQ(w.LCat->currentText(), "Red");  // the only colour
    EXPECT_TRUE(w.Label10->text().isEmpty());
    ASSERT_EQ(w.LMill->count(), 3);
    EXPECT_TRUE(w.LMill->itemText(0).startsWith(u'-'));

    // Bottles of the owner: every vintage, then one.
    w.Choisit(w.LMill, 0);
    EXPECT_EQ(w.Label13->text(), "10");
    Choix(w, w.LMill, "2015");
    EXPECT_EQ(w.Label13->text(), "6");
    EXPECT_FALSE(w.Ajout->isEnabled());  // no dish yet

    Choix(w, w.LTMt, "Viande");
    EXPECT_FALSE(w.Ajout->isEnabled());
    Choix(w, w.LMet, "Agneau");
    EXPECT_TRUE(w.Recette->isEnabled());
    EXPECT_TRUE(w.Ajout->isEnabled());
    EXPECT_FALSE(w.Supp->isEnabled());  // another owner's pairing is not this one's
    w.Ajout->click();
    EXPECT_EQ(Accords(), "1/1/2/1 2/1/2/1");
    EXPECT_FALSE(w.Ajout->isEnabled());
    EXPECT_TRUE(w.Supp->isEnabled());
    script->message(ui::vbOK, Lire_Lang(QStringLiteral("FAMV041482mes")));
    w.Ajouter_Accord();
    EXPECT_TRUE(script->done());

    // Without vintage: stored with the vintage ".", refused the second time.
    w.Choisit(w.LMill, 0);
    EXPECT_TRUE(w.Ajout->isEnabled());
    w.Ajout->click();
    EXPECT_EQ(Accords(), "1/1/1/1 1/1/2/1 2/1/2/1");
    script->message(ui::vbOK, Lire_Lang(QStringLiteral("FAMV041482mes")));
    w.Ajouter_Accord();
    EXPECT_EQ(w.ModeLV1, 2);
    ASSERT_EQ(w.LstV1->topLevelItemCount(), 2);
    EXPECT_EQ(w.LstV1->topLevelItem(0)->text(2), "Chateau Latour");
    // A pairing chosen in the list shows the wine's title and article as written.
    w.LstV1->setCurrentItem(w.LstV1->topLevelItem(0));
    w.LstV1_Click();
    EXPECT_EQ(w.Label10->text(), "Chateau");
    EXPECT_TRUE(w.Label11->text().isEmpty());

    // The delete removes the pairing shown: the chosen wine, vintage entry and dish.
    w.Choisit(w.LMill, 0);
    Choix(w, w.LMet, "Agneau");
    ASSERT_TRUE(w.Supp->isEnabled());
    w.Supp->click();
    EXPECT_EQ(Accords(), "1/1/2/1 2/1/2/1");
    EXPECT_EQ(gModifBase, "1");
    EXPECT_EQ(w.LPays->currentIndex(), -1);  // back to the start
    EXPECT_FALSE(w.Supp->isEnabled());

    // A dish alone never allows an add.
    Choix(w, w.LTMt, "Viande");
    Choix(w, w.LMet, "Boeuf");
    EXPECT_FALSE(w.Ajout->isEnabled());
    w.Fermer->click();
    EXPECT_TRUE(
        gCnx->Scalar(QStringLiteral("SELECT SetLib FROM Setting WHERE SetCle = 'FAMV04H'")).isValid());
}

// A row clicked in either list stays highlighted once the window follows it,
// and it is the pairing a delete removes.
TEST_F(FAMV04Test, TheRowHighlightedIsThePairingDeleted)
{
    const struct {
        const char* liste;
        std::function<void(FAMV04&)> choix;
        int ligne, colonne;  // the row clicked, the column of its id
        const char* reste;   // the pairings of that id left afterwards
    } cas[] = {
        {"dishes of Latour 2015",
         [](FAMV04& w) {
             VersLatour(w);
             Choix(w, w.LMill, "2015");
         },
         2, 2, "SELECT count(*) FROM CruMet WHERE Cru_Id = 1 AND Met_Id = ?"},
        {"wines of the lamb",
         [](FAMV04& w) {
             Choix(w, w.LTMt, "Viande");
             Choix(w, w.LMet, "Agneau");
         },
         1, 4, "SELECT count(*) FROM CruMet WHERE Met_Id = 1 AND Cru_Id = ?"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.liste);
        Sql("DELETE FROM CruMet");
        for (int met : {1, 2, 3})
            Accord(1, 1, 2, met);
        Accord(1, 2, 2, 1);
        FAMV04 w;
        w.Load();
        c.choix(w);
        ASSERT_GT(w.LstV1->topLevelItemCount(), c.ligne);
        QTreeWidgetItem* l = w.LstV1->topLevelItem(c.ligne);
        const QString id = l->text(c.colonne);
        w.LstV1->setCurrentItem(l);
        emit w.LstV1->itemClicked(l, 0);
        ASSERT_TRUE(w.LstV1->currentItem());
        EXPECT_EQ(w.LstV1->currentItem()->text(c.colonne), id);
        ASSERT_TRUE(w.Supp->isEnabled());
        w.Supp->click();
        EXPECT_EQ(SqlValeur(c.reste, {id}).toInt(), 0);
        EXPECT_EQ(SqlValeur("SELECT count(*) FROM CruMet").toInt(), 3);
        w.Unload();
    }
}

// A pairing the engine refuses: told once, nothing stored, the choice kept.
TEST_F(FAMV04Test, ARefusedPairingStoresNothing)
{
    FAMV04 w;
    w.Load();
    VersLatour(w);
    Choix(w, w.LMill, "2015");
    Choix(w, w.LTMt, "Viande");
    Choix(w, w.LMet, "Agneau");
    const QString avant = Accords();
    testsupport::VerifieEcrituresRefusees(
        gFicPath, [](ui::ModalScript&) {}, [&w] { w.Ajout->click(); },
        [&w, &avant, this] {
            EXPECT_EQ(Accords(), avant);
            EXPECT_TRUE(w.Ajout->isEnabled());
            EXPECT_EQ(w.LMet->currentText(), QStringLiteral("Agneau"));
        });
    EXPECT_NE(Accords(), avant);
    w.Fermer->click();
}

// Another copy of the program adds or deletes pairings while the window is
// open: the buttons and Add go by the file as it is now, an existing
// pairing gets the window's own message, never the engine's error.
TEST_F(FAMV04Test, PairingsOfAnotherCopyAreSeenAsTheFileHoldsThem)
{
    const QString dejaLa = Lire_Lang(QStringLiteral("FAMV041482mes"));
    FAMV04 w;
    w.Load();
    Accord(1, 2, 2, 3);  // the pairings were read with a row in the file
    VersLatour(w);
    Choix(w, w.LMill, "2015");
    Choix(w, w.LTMt, "Viande");
    Choix(w, w.LMet, "Agneau");
    ASSERT_TRUE(w.Ajout->isEnabled());
    ASSERT_FALSE(w.Supp->isEnabled());

    // Added there between the choice and the click: told, not added twice, listed.
    Accord(1, 1, 2, 1);
    script->message(ui::vbOK, dejaLa);
    w.Ajout->click();
    EXPECT_TRUE(script->done());
    EXPECT_EQ(Accords(), "1/1/2/1 1/2/2/3");
    EXPECT_FALSE(w.Ajout->isEnabled());
    EXPECT_TRUE(w.Supp->isEnabled());
    ASSERT_EQ(w.LstV1->topLevelItemCount(), 1);
    EXPECT_EQ(w.LstV1->topLevelItem(0)->text(2), "Chateau Latour");

    // Added there before the choice: the buttons see it, and Delete removes it.
    Accord(1, 1, 3, 1);
    Choix(w, w.LMill, "2018");
    Choix(w, w.LMet, "Agneau");
    EXPECT_FALSE(w.Ajout->isEnabled());
    ASSERT_TRUE(w.Supp->isEnabled());
    w.Supp->click();
    EXPECT_EQ(Accords(), "1/1/2/1 1/2/2/3");

    // Deleted there while shown: Delete deletes nothing else, and Add comes back.
    VersLatour(w);
    Choix(w, w.LMill, "2015");
    Choix(w, w.LTMt, "Viande");
    Choix(w, w.LMet, "Agneau");
    ASSERT_TRUE(w.Supp->isEnabled());
    Sql("DELETE FROM CruMet WHERE Cru_Id = 1");
    w.Supp->click();
    EXPECT_EQ(Accords(), "1/2/2/3");
    EXPECT_TRUE(w.Ajout->isEnabled());
    EXPECT_FALSE(w.Supp->isEnabled());
    w.Ajout->click();
    EXPECT_EQ(Accords(), "1/1/2/1 1/2/2/3");
    EXPECT_TRUE(script->done());
    w.Fermer->click();
}

TEST_F(FAMV04Test, ColumnsFollowTheListWidth)
{
    EXPECT_EQ(AccordsVins::LargeursColonnes(1, 6135), (std::vector<int>{1925, 3850, 0}));
    EXPECT_EQ(AccordsVins::LargeursColonnes(2, 6135), (std::vector<int>{928, 1160, 3132, 580, 0}));
    FAMV04 w;
    w.Load();
    EXPECT_EQ(vb::pxToTwips(w.LstV1->width()), 6135);
    VersLatour(w);
    w.Choisit(w.LMill, 0);
    EXPECT_EQ(w.LstV1->columnCount(), 3);
    EXPECT_TRUE(w.LstV1->isColumnHidden(2));
    w.Unload();
}

// A wine imported without an appellation sits under a blank one: chosen like
// any other, it offers its wine and vintages, in both windows.
TEST_F(AccordsTest, ABlankAppellationLeadsToItsWines)
{
    Sql("INSERT INTO Terroir (TerLib, TerLab, Pay_Id, Ter_Id, TerMaj) VALUES ('Sud-Ouest',' ',1,2,'x')");
    Sql("INSERT INTO App (AppLib, AppLab, Pay_Id, Ter_Id, App_Id, AppMaj) VALUES (' ',' ',1,2,2,'x')");
    Sql("INSERT INTO Cru (CruLib, CruLab, CruCom, Cru_Id, Pay_Id, Ter_Id, App_Id, Tit_Id, Art_Id, Eff_Chk, CruMaj) "
        "VALUES ('Montus',' ',' ',3,1,2,2,1,1,0,'x')");
    Sql("INSERT INTO Solde (Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, Cnt_Id, Cnd_Id, QtéCnd, QtéCnt, "
        "PrixUn, PrixUE, Avant, Apres, Empl, DevOri, MntOri, SolMaj) "
        "VALUES (1,1,2,1,2,3,2,1,0,0,5,10,10,0,0,' ','EUR',0,'x')");
    Sql("INSERT INTO CruMet (Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, Met_Id, TMt_Id, Cli_Id, CMtMaj) "
        "VALUES (1, 2, 1, 2, 3, 2, 1, 2, 1, 'x')");
    for (bool consultation : {false, true}) {
        SCOPED_TRACE(consultation ? "FAMV06" : "FAMV04");
        std::unique_ptr<AccordsVins> w;
        if (consultation)
            w = std::make_unique<FAMV06>();
        else
            w = std::make_unique<FAMV04>();
        w->Load();
        Choix(*w, w->LPays, "France");
        Choix(*w, w->LTer, "Sud-Ouest");
        ASSERT_EQ(w->LApp->count(), 1);
        Choix(*w, w->LApp, "");
        ASSERT_GE(w->LCru->findText(QStringLiteral("Montus")), 0);
        Choix(*w, w->LCru, "Montus");
        Choix(*w, w->LMill, "2015");
        EXPECT_EQ(w->Label13->text(), "5");
        w->Unload();
    }
}

class FAMV06Test : public AccordsTest {};

TEST_F(FAMV06Test, ConsultationListsTheOwnersPairingsOnce)
{
    Accord(1, 1, 2, 1);
    Accord(1, 1, 3, 1);
    Accord(1, 1, 3, 2);
    Accord(2, 2, 2, 3);  // another owner's: its dish type is not offered
    FAMV06 w;
    w.Load();
    ASSERT_EQ(w.LTMt->count(), 1);
    EXPECT_EQ(w.LTMt->itemText(0), "Viande");
    EXPECT_EQ(w.LApp->currentText(), "Pauillac");  // single entries chosen at load
    Choix(w, w.LCru, "Latour");
    w.Choisit(w.LMill, 0);  // every vintage
    EXPECT_EQ(w.Label13->text(), "10");
    ASSERT_EQ(w.TabMets.size(), 2u);
    QStringList mets{w.TabMets[0].MetLib, w.TabMets[1].MetLib};
    mets.sort();
    EXPECT_EQ(mets, (QStringList{"Agneau", "Boeuf"}));
    // The window follows the first dish: its type and dish chosen, its wines loaded.
    EXPECT_EQ(w.LTMt->currentText(), "Viande");
    EXPECT_EQ(w.LMet->currentText(), w.TabMets[0].MetLib);
    EXPECT_EQ(w.ModeLV1, 1);
    EXPECT_FALSE(w.LMetsVin->isEnabled());
    EXPECT_TRUE(w.LVinsMet->isEnabled());
    Choix(w, w.LMill, "2015");
    EXPECT_EQ(w.TabMets.size(), 1u);
    w.Unload();
    // The two pairing windows keep one place.
    EXPECT_TRUE(
        gCnx->Scalar(QStringLiteral("SELECT SetLib FROM Setting WHERE SetCle = 'FAMV04W'")).isValid());
    EXPECT_FALSE(
        gCnx->Scalar(QStringLiteral("SELECT SetLib FROM Setting WHERE SetCle = 'FAMV06W'")).isValid());
}

TEST_F(AccordsTest, EveryKeyReadIsInTheThreeLanguageFiles)
{
    Accord(1, 1, 2, 1);
    for (const char* langue : {"French", "English", "Spanish"}) {
        gFicLang = folder->file(QLatin1String(langue) + QStringLiteral(".lang"));
        gInfoBulles = true;
        for (bool consultation : {false, true}) {
            std::unique_ptr<AccordsVins> w;
            if (consultation)
                w = std::make_unique<FAMV06>();
            else
                w = std::make_unique<FAMV04>();
            w->Load();
            VersLatour(*w);
            Choix(*w, w->LMill, "2015");
            Choix(*w, w->LTMt, "Viande");
            Choix(*w, w->LMet, "Agneau");
            w->LVinsMet->click();
            w->LMetsVin->click();
            w->Unload();
        }
    }
    gInfoBulles = false;
}

}  // namespace
