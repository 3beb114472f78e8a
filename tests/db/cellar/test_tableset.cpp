/*
 * Checks how opening a cellar's tables picks the owner and its currency, how a rollback undoes
 * additions to two tables, and how apostrophes and the date stamp are written. The fixture fills
 * the file by SQL before anything opens it, then the tests work through the shared globals that
 * opening fills. What those globals hold is compared with the rows read back by SQL, so that
 * memory and file must agree.
 */
#include <QtCore/QRegularExpression>
#include <gtest/gtest.h>

#include "DbSupport.h"
#include "base/MVadu1.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/access/Setting.h"
#include "db/TableSet.h"
#include "db/cellar/Ouverture.h"
#include "db/access/Client.h"
#include "db/access/Devise.h"

using testsupport::BaseTest;

namespace {

class TableSetTest : public BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        Sql("INSERT INTO Devise (DevLib, DevCod, Taux, Decim, DatEff, DevMaj) VALUES "
            "('Euro','EUR',1,-1,'00000000','x')");
        // Second currency inserted, hence the number 2 that Charlie's Monnaie carries below; Alpha
        // and Bravo carry 1, the euro.
        Sql("INSERT INTO Devise (DevLib, DevCod, Taux, Decim, DatEff, DevMaj) VALUES ('Franc "
            "suisse','CHF',1.1,-1,'20200101','x')");
        for (const char* nom : {"Alpha", "Bravo", "Charlie"})
            Sql("INSERT INTO Client (Nom, Prénom, Adr1, Monnaie, CliMaj) VALUES (?, 'Jo', ' ', ?, 'x')",
                {nom, QString(nom) == "Charlie" ? 2 : 1});
    }
};

TEST_F(TableSetTest, OwnerSettingChoosesTheOwnerAndItsCurrency)
{
    struct Cas {
        const char* owner;
        int cliId;
        const char* nom;
        const char* devise;
    };
    const Cas cas[] = {
        {"00000003", 3, "Charlie", "CHF"},
        {"0", 1, "Alpha", "EUR"},  // 0 behaves like 1
        {"00000002", 2, "Bravo", "EUR"},
        // A stored value that is no owner's number opens the first owner.
        {"1e10", 1, "Alpha", "EUR"},
        {"abc", 1, "Alpha", "EUR"},
    };
    for (const Cas& c : cas) {
        gFicPath = fichier;
        zzInitvadu();
        Setting_Save(gSetting, "Owner", c.owner);
        // The owner is chosen while the tables open, so the setting is saved first and everything
        // closed; "00000003" then gives client 3, Charlie, and through Monnaie 2 the CHF.
        DB_Close();
        Ouvrir_Tables();
        EXPECT_EQ(gCliId, c.cliId) << c.owner;
        EXPECT_EQ(gClient.Cli_Id, c.cliId);
        EXPECT_EQ(gClient.Nom.trimmed(), c.nom);
        EXPECT_EQ(gDeviseCli.DevCod.str(), c.devise);
        DB_Close();
    }
}

TEST_F(BaseTest, EmptyOwnerTableLeavesNoOwner)
{
    Ouvrir_Tables();
    EXPECT_EQ(gCliId, 0);
    EXPECT_EQ(gClient.Cli_Id, 0);
    EXPECT_EQ(gEtatDevise.Ouvert, -1);
    DB_Close();
    DB_Close();  // a second close does nothing
    EXPECT_EQ(gBaseOuverte, 0);
    Trans_Rollback();  // no transaction, no connection: quiet
}

TEST_F(TableSetTest, RollbackAcrossTwoFamiliesLeavesFileAndCountsAsBefore)
{
    Ouvrir_Tables();
    // Taken before the transaction: 3 clients and 2 currencies, the figures a rollback must bring
    // back.
    const int clients = gEtatClient.Nb, devises = gEtatDevise.Nb;
    Trans_Begin();
    Rec_Client c;
    c.Nom = "Delta";
    c.Monnaie = 1;
    Client_AddNew(c);
    Rec_Devise d;
    d.DevCod = "GBP";
    d.DevLib = "Livre";
    d.Taux = 0.9;
    Devise_AddNew(d);
    // The counter in memory rises to 4 before any commit, so the rollback has to restore it along
    // with the rows.
    EXPECT_EQ(gEtatClient.Nb, clients + 1);
    Trans_Rollback();
    EXPECT_EQ(gEtatClient.Nb, clients);
    EXPECT_EQ(gEtatDevise.Nb, devises);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Client").toInt(), clients);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Devise").toInt(), devises);

    {
        Transaction t;  // the guard rolls back what is not committed
        Client_AddNew(c);
    }
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Client").toInt(), clients);
    {
        Transaction t;
        Client_AddNew(c);
        t.Commit();
    }
    // Only the committed addition remains of the three made with the same record: 3 + 1 = 4.
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Client").toInt(), clients + 1);
}

TEST(Conventions, ApostrophesAndStamp)
{
    QString t = "l'Enclos d'Ô";
    Apos2Hash(t);
    EXPECT_EQ(t, "l#Enclos d#Ô");
    RestoreApos(t);
    EXPECT_EQ(t, "l'Enclos d'Ô");
    QString diese = "No#1";  // a "#" typed by the user reads back as an apostrophe
    RestoreApos(diese);
    EXPECT_EQ(diese, "No'1");

    SetMajStamp();
    EXPECT_TRUE(QRegularExpression("^\\d{8}$").match(gMajDate).hasMatch());
    EXPECT_TRUE(QRegularExpression("^[0-2]\\d:[0-5]\\d:[0-5]\\d$").match(gMajHeure).hasMatch());
    // Eight digits of date and eight characters of time, colons included.
    EXPECT_EQ((gMajDate + gMajHeure).size(), 16);
}

}  // namespace
