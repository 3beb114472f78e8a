#include <gtest/gtest.h>

#include "DbSupport.h"
#include "base/MVadu1.h"
#include "db/Connexion.h"
#include "db/TableSet.h"
#include "db/access/Client.h"
#include "db/access/Devise.h"
#include "db/access/Famille.h"

using testsupport::BaseTest;

namespace {

Rec_Client Client(const QString& nom, const QString& prenom = {})
{
    Rec_Client c;
    c.Nom = nom;
    c.Prénom = prenom;
    c.Monnaie = 1;
    return c;
}

TEST_F(BaseTest, EmptyTableGivesNoRowAndNoFilter)
{
    Rec_Client c = Client("Dupont", "Jean");
    c.Cli_Id = 4;
    using Op = void (*)(Rec_Client&);
    for (Op op : {Op(Client_MoveFirst), Op(Client_FindById), Op(Client_FindByNomPrenom)}) {
        c.Nom = "Dupont";
        op(c);
        EXPECT_EQ(gEtatClient.Fin, -1);
        EXPECT_EQ(c.Cli_Id, 0);
        EXPECT_EQ(c.Monnaie, 0);
        EXPECT_EQ(c.Nom.str(), QString(32, ' '));
        EXPECT_TRUE(gEtatClient.Rs->Filter().empty());
    }
}

class ClientTest : public BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        Sql("INSERT INTO Devise (DevLib, DevCod, Taux, Decim, DatEff, DevMaj) VALUES "
            "('Euro','EUR',1,-1,'0','x')");
    }
};

TEST_F(ClientTest, StoredFormsOfTexts)
{
    struct Cas {
        const char* nom;  // as typed
        const char* prenom;
        const char* stocke;  // Nom as stored
        const char* relu;    // Nom read back
    };
    const Cas cas[] = {
        {"O'Neill", "Ann", "O#Neill", "O'Neill"},
        {"  Martin  ", "", "Martin", "Martin"},
        {"Averyveryveryverylongfamilynamethatgoesonandon", "X", "Averyveryveryverylongfamilynamet",
         "Averyveryveryverylongfamilynamet"},  // cut at 32 by the record
        // An emoji at the width goes whole: never half a character.
        {"Averyveryveryverylongfamilyname\U0001F377", "Y", "Averyveryveryverylongfamilyname",
         "Averyveryveryverylongfamilyname"},
    };
    for (const Cas& k : cas) {
        Rec_Client c = Client(k.nom, k.prenom);
        const int avant = gEtatClient.Nb;
        Client_AddNew(c);
        EXPECT_EQ(gEtatClient.Nb, avant + 1);
        EXPECT_GT(c.Cli_Id, 0);
        EXPECT_EQ(c.Nom.trimmed(), k.relu);
        EXPECT_EQ(gModifBase, "1");
        EXPECT_EQ(SqlValeur("SELECT Nom FROM Client WHERE Cli_Id = ?", {c.Cli_Id}).toString(), k.stocke);
        // Found again by the name as typed (callers trim what they read from a field).
        Rec_Client t = Client(QString(k.nom).trimmed(), k.prenom);
        Client_FindByNomPrenom(t);
        EXPECT_EQ(gEtatClient.Fin, 0) << k.nom;
        EXPECT_EQ(t.Cli_Id, c.Cli_Id);
    }
    // An empty first name is stored as blanks of the width and found by an empty one.
    EXPECT_EQ(SqlValeur("SELECT Prénom FROM Client WHERE Nom = 'Martin'").toString(), QString(32, ' '));

    // Control characters typed in a name are not stored; the record shows what was.
    Rec_Client c = Client("Mar\x01tin\tez\n", "Lu\x1b"
                                              "c");
    Client_AddNew(c);
    EXPECT_EQ(c.Nom.trimmed(), "Martinez");
    EXPECT_EQ(SqlValeur("SELECT Nom || '/' || Prénom FROM Client WHERE Cli_Id = ?", {c.Cli_Id}).toString(),
              "Martinez/Luc");
}

TEST_F(ClientTest, FindsMovesUpdateAndDeleteFollowTheFrame)
{
    for (const char* nom : {"Bernard", "Albert", "Claude"}) {
        Rec_Client c = Client(nom);
        Client_AddNew(c);
    }
    Rec_Client c;
    Client_MoveFirst(c);
    EXPECT_EQ(c.Nom.trimmed(), "Albert");  // name order
    const QVariant signet = gEtatClient.Signet;
    Client_MoveNext(c);
    EXPECT_EQ(c.Nom.trimmed(), "Bernard");

    // A failed find clears the record, key included, and keeps the bookmark.
    const QVariant avant = gEtatClient.Signet;
    Rec_Client absent = Client("Zoé");
    Client_FindByNomPrenom(absent);
    EXPECT_EQ(gEtatClient.Fin, -1);
    EXPECT_TRUE(absent.Nom.estVide());
    EXPECT_EQ(gEtatClient.Signet, avant);

    // The filter of a find stays: MoveNext passes its only row.
    Rec_Client b = Client("Bernard");
    Client_FindByNomPrenom(b);
    Client_MoveNext(b);
    EXPECT_EQ(gEtatClient.Fin, -1);
    EXPECT_EQ(b.Cli_Id, 0);

    // Update keeps the name as typed in the record.
    Rec_Client a = Client("Albert");
    Client_FindByNomPrenom(a);
    a.Nom = "d'Albert";
    Client_Update(a);
    EXPECT_EQ(a.Nom.trimmed(), "d'Albert");
    Client_FindById(a);
    EXPECT_EQ(a.Nom.trimmed(), "d'Albert");

    // Delete through the frame: count, and the last row leaves Fin set.
    const int n = gEtatClient.Nb;
    famille::Delete(gEtatClient);
    EXPECT_EQ(gEtatClient.Nb, n - 1);
    for (int i = gEtatClient.Nb; i > 0; --i) {
        Client_MoveFirst(c);
        famille::Delete(gEtatClient);
    }
    EXPECT_EQ(gEtatClient.Nb, 0);
    EXPECT_EQ(gEtatClient.Fin, -1);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Client").toInt(), 0);
    (void)signet;
}

TEST_F(BaseTest, CurrencyCodesSharedByTwoRows)
{
    Rec_Devise d;
    d.DevLib = "Euro";
    d.DevCod = "EUR";
    d.Taux = 1;
    d.Decim = true;
    d.DatEff = "00000000";
    Devise_AddNew(d);
    const int premier = d.Dev_Id;

    Rec_Devise n;
    n.DevLib = "Euro l'ancien";
    n.DevCod = "EUR";
    n.Taux = 1.5;
    n.DatEff = "";
    Devise_AddNew(n);
    // The row just added, not the first of its code.
    EXPECT_GT(n.Dev_Id, premier);
    EXPECT_EQ(n.Taux, 1.5);
    EXPECT_EQ(n.DevLib.trimmed(), "Euro l'ancien");
    EXPECT_EQ(SqlValeur("SELECT DatEff FROM Devise WHERE Dev_Id = ?", {n.Dev_Id}).toString(), "        ");

    Rec_Devise f;
    f.DevCod = "eur";
    Devise_FindByCod(f);
    EXPECT_EQ(f.Dev_Id, premier);
    EXPECT_TRUE(f.Decim);
    Devise_MoveNext(f);
    EXPECT_EQ(f.Dev_Id, n.Dev_Id);
    Devise_MoveNext(f);
    EXPECT_EQ(gEtatDevise.Fin, -1);
    EXPECT_EQ(f.Taux, 0);
}

}  // namespace

namespace {

// An Update rolled back with its transaction: the family reads its table again,
// so the next find shows the row as it is in the file.
TEST_F(ClientTest, UpdatesRolledBackAreReadAgain)
{
    Rec_Client c = Client("Dupont");
    Client_AddNew(c);
    Rec_Devise d;
    d.Dev_Id = 1;
    Devise_FindById(d);
    ASSERT_EQ(gEtatDevise.Fin, 0);
    {
        Transaction t;
        c.Nom = "Durand";
        Client_Update(c);
        d.DevLib = "Franc";
        Devise_Update(d);
        Client_FindById(c);
        Devise_FindById(d);
        EXPECT_EQ(c.Nom.trimmed(), "Durand");
        EXPECT_EQ(d.DevLib.trimmed(), "Franc");
    }
    Client_FindById(c);
    Devise_FindById(d);
    EXPECT_EQ(c.Nom.trimmed(), "Dupont");
    EXPECT_EQ(d.DevLib.trimmed(), "Euro");
}

}  // namespace
