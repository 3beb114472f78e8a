// Another session on the server holds what a save of the program changes:
// whatever it holds (a table in any mode that keeps writers out, a row, a row
// not yet committed under the same unique key), the save waits once and the
// holder is named; a statement outside a transaction asks the program's held
// prompt, which runs it again, gives it up or lets it go up.
#include <gtest/gtest.h>

#include <optional>

#include "DbSupport.h"
#include "ServeurPg.h"
#include "base/MVadu1.h"
#include "db/Connexion.h"
#include "db/TableSet.h"
#include "db/cellar/Copie.h"
#include "platform/adodb/Connection.h"
#include "platform/adodb/Engine.h"
#include "platform/adodb/pg/Connection.h"
#include "platform/adodb/pg/Errors.h"
#include "platform/vb/Error.h"

namespace {

// The sample cellar on a database of its own of the run's server, the
// program's connection open on it with a short lock wait, and two members on
// psql: Marc, who holds, and Paul, who holds what the program does not need.
class AttentesServeur : public testsupport::BaseTest {
public:
    void SetUp() override
    {
        BaseTest::SetUp();
        VADU_EXIGE_POSTGRESQL();
        // Time enough for the server to be asked during the wait, on a loaded machine too.
        attente = adodb::BusyTimeout();
        adodb::SetBusyTimeout(1000);
        const QString exemple = folder->file(QStringLiteral("exemple.mdb"));
        testsupport::CopieBaseExemple(*folder, exemple);
        adresse = testsupport::AdresseCave(
            testsupport::ServeurPg::Commun().nouvelleBase(QStringLiteral("attentes")));
        const ResultatCopie copie = CopieCave(exemple, adresse);
        ASSERT_EQ(copie.issue, ResultatCopie::Issue::Faite) << copie.detail.toStdString();
        gFicPath = gFicOuvert = adresse;
        gCnx = std::make_unique<adodb::Connection>();
        gCnx->Open(adresse);
        gCatalog.SetActiveConnection(gCnx.get());
        gBaseOuverte = -1;
        autre.Open(adresse);
        marc = testsupport::NouveauLoginPsql(adresse, QStringLiteral("marc"));
        paul = testsupport::NouveauLoginPsql(adresse, QStringLiteral("paul"));
        ligne = N("SELECT s.Sol_Id FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id JOIN Mill m ON m.Mil_Id = "
                  "s.Mil_Id WHERE s.Cli_Id = 1 AND c.CruLib = 'Haut-Pradelles' AND m.MilLib = '2016'");
        autreLigne = N("SELECT min(Sol_Id) FROM Solde WHERE Sol_Id <> ?", {ligne});
        casier = N("SELECT Rng_Id FROM Rng WHERE Nom = 'Main rack'");
        ASSERT_NE(ligne, 0);
        ASSERT_NE(casier, 0);
    }
    void TearDown() override
    {
        adodb::SetBusyTimeout(attente);
        BaseTest::TearDown();
    }

    long long N(const QString& sql, const QVariantList& p = {}) { return autre.Scalar(sql, p).toLongLong(); }
    // The error a transaction of the program raised (rolled back then); none when it committed.
    static std::optional<vb::Error> EnTransaction(const std::function<void()>& travail)
    {
        try {
            gCnx->BeginTrans();
            travail();
            gCnx->CommitTrans();
            return std::nullopt;
        } catch (const vb::Error& e) {
            try {
                gCnx->RollbackTrans();
            } catch (const vb::Error&) {
            }
            return e;
        }
    }

    QString adresse;
    adodb::Connection autre;
    testsupport::LoginPsql marc, paul;
    int ligne = 0, autreLigne = 0, casier = 0;
    int attente = 0;
};

// What Marc holds (%1 the line, %2 the rack Main rack), what the program's
// save writes (the same), how to count what it stored, and how to take it back.
struct Tenue {
    const char* nom;
    const char* marc;
    const char* ecrit;
    const char* compte;
    const char* retour;
};

// Each hold a member can take on psql that keeps the save's write waiting:
// the save is refused once, after one wait, as held by another session, whom
// the server names: Marc alone, whatever he holds, never Paul beside him
// (another line, another cell). Once Marc lets go, the same save goes
// through and stores once.
TEST_F(AttentesServeur, WhateverAMemberHoldsTheSaveWaitsOnceAndNamesHim)
{
    if (IsSkipped())
        return;
    const char* const celluleA1 =
        "INSERT INTO RDt (Lig, Col, Sol_Id, Rng_Id, RDtMaj) VALUES ('A', '1', %1, %2, 'y')";
    const char* const cellulesA1 = "SELECT count(*) FROM RDt WHERE Lig = 'A' AND Col = '1' AND Rng_Id = %2";
    const char* const sansA1 = "DELETE FROM RDt WHERE Lig = 'A' AND Col = '1' AND Rng_Id = %2";
    const char* const celluleA2 = "UPDATE RDt SET RDtMaj = 'y' WHERE Lig = 'A' AND Col = '2' AND Rng_Id = %2";
    const char* const cellulesA2 = "SELECT count(*) FROM RDt WHERE RDtMaj = 'y'";
    const char* const retourA2 = "UPDATE RDt SET RDtMaj = 'x' WHERE RDtMaj = 'y'";
    const char* const bouteille = "UPDATE Solde SET QtéCnt = QtéCnt + 1 WHERE Sol_Id = %1";
    const char* const bouteilles = "SELECT QtéCnt FROM Solde WHERE Sol_Id = %1";
    const char* const retourBouteille = "UPDATE Solde SET QtéCnt = QtéCnt - 1 WHERE Sol_Id = %1";
    const Tenue tenues[] = {
        {"the cell A,1 of Main rack inserted, not committed",
         "INSERT INTO RDt (Lig, Col, Sol_Id, Rng_Id, RDtMaj) VALUES ('A', '1', %1, %2, 'x')", celluleA1,
         cellulesA1, sansA1},
        {"the cell A,2 moved to A,1, not committed",
         "UPDATE RDt SET Col = '1' WHERE Lig = 'A' AND Col = '2' AND Rng_Id = %2", celluleA1, cellulesA1,
         sansA1},
        {"a country's name inserted, not committed",
         "INSERT INTO Pays (PayLib, PayLAb, PayMaj) VALUES ('Atlantide', 'Atl', 'x')",
         // The same name to the program's comparison.
         "INSERT INTO Pays (PayLib, PayLAb, PayMaj) VALUES ('ATLANTIDE  ', 'Atl', 'y')",
         "SELECT count(*) FROM Pays WHERE upper(trim(PayLib)) = 'ATLANTIDE'",
         "DELETE FROM Pays WHERE PayMaj = 'y'"},
        {"a wine's name inserted, not committed",
         "INSERT INTO Cru (CruLib, CruLab, CruCom, Pay_Id, Ter_Id, App_Id, Tit_Id, Art_Id, Eff_Chk, CruMaj) "
         "SELECT 'Clos Neuf', CruLab, CruCom, Pay_Id, Ter_Id, App_Id, Tit_Id, Art_Id, Eff_Chk, 'x' FROM Cru "
         "WHERE Cru_Id = (SELECT Cru_Id FROM Solde WHERE Sol_Id = %1)",
         "INSERT INTO Cru (CruLib, CruLab, CruCom, Pay_Id, Ter_Id, App_Id, Tit_Id, Art_Id, Eff_Chk, CruMaj) "
         "SELECT 'clos neuf', CruLab, CruCom, Pay_Id, Ter_Id, App_Id, Tit_Id, Art_Id, Eff_Chk, 'y' FROM Cru "
         "WHERE Cru_Id = (SELECT Cru_Id FROM Solde WHERE Sol_Id = %1)",
         "SELECT count(*) FROM Cru WHERE upper(CruLib) = 'CLOS NEUF'", "DELETE FROM Cru WHERE CruMaj = 'y'"},
        {"the cell A,2 deleted, not committed",
         "DELETE FROM RDt WHERE Lig = 'A' AND Col = '2' AND Rng_Id = %2", celluleA2, cellulesA2, retourA2},
        {"the line updated, not committed", "UPDATE Solde SET PrixUn = PrixUn WHERE Sol_Id = %1", bouteille,
         bouteilles, retourBouteille},
        {"the line deleted, not committed", "DELETE FROM Solde WHERE Sol_Id = %1", bouteille, bouteilles,
         retourBouteille},
        {"the line FOR UPDATE", "SELECT 1 FROM Solde WHERE Sol_Id = %1 FOR UPDATE", bouteille, bouteilles,
         retourBouteille},
        {"the line FOR SHARE", "SELECT 1 FROM Solde WHERE Sol_Id = %1 FOR SHARE", bouteille, bouteilles,
         retourBouteille},
        {"LOCK TABLE ACCESS EXCLUSIVE", "LOCK TABLE Solde IN ACCESS EXCLUSIVE MODE", bouteille, bouteilles,
         retourBouteille},
        {"LOCK TABLE EXCLUSIVE", "LOCK TABLE Solde IN EXCLUSIVE MODE", bouteille, bouteilles,
         retourBouteille},
        {"LOCK TABLE SHARE ROW EXCLUSIVE", "LOCK TABLE Solde IN SHARE ROW EXCLUSIVE MODE", bouteille,
         bouteilles, retourBouteille},
        {"LOCK TABLE SHARE", "LOCK TABLE Solde IN SHARE MODE", bouteille, bouteilles, retourBouteille},
    };
    const auto sql = [&](const char* texte) {
        return QString::fromUtf8(texte)
            .replace(QStringLiteral("%1"), QString::number(ligne))
            .replace(QStringLiteral("%2"), QString::number(casier));
    };
    for (const Tenue& t : tenues) {
        SCOPED_TRACE(t.nom);
        adodb::pg::Connection psqlMarc, psqlPaul;
        psqlMarc.Open(marc.adresse);
        psqlPaul.Open(paul.adresse);
        // Paul: a country and, where Marc holds no table whole, another line
        // and another cell of the rack, not committed.
        psqlPaul.Begin();
        psqlPaul.Execute(
            QStringLiteral("UPDATE Pays SET PayMaj = PayMaj WHERE Pay_Id = (SELECT min(Pay_Id) FROM Pays)"));
        if (!QByteArray(t.marc).startsWith("LOCK")) {
            psqlPaul.Execute(
                QStringLiteral("UPDATE Solde SET PrixUn = PrixUn WHERE Sol_Id = %1").arg(autreLigne));
            psqlPaul.Execute(QStringLiteral("INSERT INTO RDt (Lig, Col, Sol_Id, Rng_Id, RDtMaj) "
                                            "VALUES ('Z', '9', %1, %2, 'x')")
                                 .arg(autreLigne)
                                 .arg(casier));
        }
        const long long avant = N(sql(t.compte));
        psqlMarc.Begin();
        psqlMarc.Execute(sql(t.marc));
        std::optional<vb::Error> refus;
        const int attentes = testsupport::AttentesDeVerrou(
            [&] { refus = EnTransaction([&] { gCnx->Execute(sql(t.ecrit)); }); });
        EXPECT_EQ(attentes, 1);
        ASSERT_TRUE(refus.has_value());
        EXPECT_TRUE(adodb::HeldByAnotherSession(*refus)) << refus->description.toStdString();
        EXPECT_EQ(gCnx->HoldersOfLastWait(), QStringList{marc.nom});
        psqlMarc.Rollback();
        psqlPaul.Rollback();
        EXPECT_EQ(N(sql(t.compte)), avant);
        EXPECT_FALSE(EnTransaction([&] { gCnx->Execute(sql(t.ecrit)); }));
        EXPECT_EQ(N(sql(t.compte)), avant + 1);
        // Back as it was for the next hold.
        autre.Execute(sql(t.retour));
    }
}

// A statement outside a transaction that Marc keeps waiting: the program's
// held prompt is asked once, after one wait, with Marc named; Again runs it
// again (once Marc has let go: stored once), GiveUp raises the refusal told,
// Raise raises it as it is. A read and a write alike.
TEST_F(AttentesServeur, AStatementOutsideATransactionAsksTheHeldPromptOnce)
{
    if (IsSkipped())
        return;
    adodb::pg::Connection psqlMarc;
    psqlMarc.Open(marc.adresse);
    const struct {
        const char* nom;
        const char* tenue;
        const char* sql;
        bool ecrit;
    } cas[] = {
        {"a read", "LOCK TABLE Pays IN ACCESS EXCLUSIVE MODE", "SELECT count(*) FROM Pays", false},
        {"a write", "INSERT INTO Pays (PayLib, PayLAb, PayMaj) VALUES ('Atlantide', 'Atl', 'x')",
         "INSERT INTO Pays (PayLib, PayLAb, PayMaj) VALUES ('Atlantide', 'Atl', 'y')", true},
    };
    const long long pays = N("SELECT count(*) FROM Pays");
    for (const auto& c : cas) {
        for (const adodb::HeldAnswer reponse :
             {adodb::HeldAnswer::Again, adodb::HeldAnswer::GiveUp, adodb::HeldAnswer::Raise}) {
            SCOPED_TRACE(std::string(c.nom) + " " + std::to_string(int(reponse)));
            psqlMarc.Begin();
            psqlMarc.Execute(QString::fromLatin1(c.tenue));
            std::vector<QStringList> demandes;
            std::vector<bool> ecritures;
            gCnx->SetHeldPrompt([&](const vb::Error& e, const std::function<QStringList()>& tenants) {
                demandes.push_back(tenants());
                ecritures.push_back(e.write);
                if (reponse == adodb::HeldAnswer::Again)
                    psqlMarc.Rollback();
                return reponse;
            });
            std::optional<vb::Error> refus;
            const int attentes = testsupport::AttentesDeVerrou([&] {
                try {
                    gCnx->Execute(QString::fromLatin1(c.sql));
                } catch (const vb::Error& e) {
                    refus = e;
                }
            });
            gCnx->SetHeldPrompt(nullptr);
            EXPECT_EQ(attentes, 1);
            ASSERT_EQ(demandes.size(), 1u);
            EXPECT_EQ(demandes[0], QStringList{marc.nom});
            EXPECT_EQ(ecritures[0], c.ecrit);
            EXPECT_EQ(refus.has_value(), reponse != adodb::HeldAnswer::Again);
            if (refus) {
                EXPECT_TRUE(adodb::HeldByAnotherSession(*refus));
                EXPECT_EQ(refus->told, reponse == adodb::HeldAnswer::GiveUp);
                psqlMarc.Rollback();
            }
            const long long stockes = N("SELECT count(*) FROM Pays WHERE PayMaj = 'y'");
            EXPECT_EQ(stockes, c.ecrit && reponse == adodb::HeldAnswer::Again ? 1 : 0);
            autre.Execute(QStringLiteral("DELETE FROM Pays WHERE PayMaj = 'y'"));
        }
    }
    EXPECT_EQ(N("SELECT count(*) FROM Pays"), pays);
}

}  // namespace
