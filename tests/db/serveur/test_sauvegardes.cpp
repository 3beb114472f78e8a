// Saves on a cellar shared on a server: two users on one row, one stock
// quantity or one rack cell (the second refused or run again, nothing lost),
// and a connection lost during a save or at its COMMIT (nothing half-written;
// the save's token tells whether a cut COMMIT went through).
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>

#include "DbSupport.h"
#include "ServeurPg.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/Schema.h"
#include "db/TableSet.h"
#include "db/access/Client.h"
#include "db/access/Solde.h"
#include "db/cellar/Copie.h"
#include "platform/adodb/Connection.h"
#include "platform/adodb/Workgroup.h"
#include "platform/adodb/pg/Connection.h"
#include "platform/adodb/pg/Roles.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Error.h"

namespace {

// The sample cellar copied to a database of its own on the run's server, the
// program's connection open on it, and a second user's connection.
class CaveServeur : public testsupport::BaseTest {
public:
    void SetUp() override
    {
        BaseTest::SetUp();
        VADU_EXIGE_POSTGRESQL();
        const QString exemple = folder->file(QStringLiteral("exemple.mdb"));
        testsupport::CopieBaseExemple(*folder, exemple);
        adresse = testsupport::AdresseCave(testsupport::ServeurPg::Commun().nouvelleBase(QStringLiteral("sauve")));
        const ResultatCopie copie = CopieCave(exemple, adresse);
        ASSERT_EQ(copie.issue, ResultatCopie::Issue::Faite) << copie.detail.toStdString();
        gFicPath = gFicOuvert = adresse;
        gCnx = std::make_unique<adodb::Connection>();
        gCnx->Open(adresse);
        gCatalog.SetActiveConnection(gCnx.get());
        gBaseOuverte = -1;
        gDroits = QStringLiteral("ALL");
        autre.Open(adresse);
        // A line of the first owner, whose rows the families hold.
        gClient.Cli_Id = gCliId = 1;
        ligne = autre.Scalar(QStringLiteral("SELECT min(Sol_Id) FROM Solde WHERE QtéCnt > 0 AND Cli_Id = 1")).toInt();
        ASSERT_NE(ligne, 0);
    }
    void TearDown() override
    {
        gAutourCommit = nullptr;
        BaseTest::TearDown();
    }

    long long Stock() { return autre.Scalar(QStringLiteral("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?"), {ligne}).toLongLong(); }
    long long Compte(const char* table)
    {
        return autre.Scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toLongLong();
    }
    // A bottle added to the line in a save whose connection is lost at its COMMIT.
    void AjouteUnCoupe()
    {
        try {
            Transaction t;
            gCnx->Execute(QStringLiteral("UPDATE Solde SET QtéCnt = QtéCnt + 1 WHERE Sol_Id = ?"), {ligne});
            t.Commit();
            FAIL() << "the lost connection went unnoticed";
        } catch (const vb::Error& e) {
            EXPECT_TRUE(ConnexionPerdue(e)) << e.description.toStdString();
        }
    }
    // The error a transaction of work raised on cnx (rolled back then), none when it committed.
    static std::optional<vb::Error> Essaie(adodb::Connection& cnx, const std::function<void()>& travail)
    {
        try {
            cnx.BeginTrans();
            travail();
            cnx.CommitTrans();
            return std::nullopt;
        } catch (const vb::Error& e) {
            try {
                cnx.RollbackTrans();
            } catch (const vb::Error&) {
            }
            return e;
        }
    }

    QString adresse;
    adodb::Connection autre;
    int ligne = 0;
};

// Read, then written from what was read (as the families write): another user's
// write in between makes the second refused, never lost; run again, both count.
TEST_F(CaveServeur, TwoUsersWritingOneStockQuantityFromWhatTheyRead)
{
    const long long avant = Stock();
    const QString lit = QStringLiteral("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?");
    const QString ecrit = QStringLiteral("UPDATE Solde SET QtéCnt = ? WHERE Sol_Id = ?");
    auto ajouteUn = [&](adodb::Connection& c, const std::function<void()>& entre) {
        const long long lu = c.Scalar(lit, {ligne}).toLongLong();
        if (entre)
            entre();
        c.Execute(ecrit, {lu + 1, ligne});
    };
    const auto echec = Essaie(*gCnx, [&] {
        ajouteUn(*gCnx, [&] { EXPECT_FALSE(Essaie(autre, [&] { ajouteUn(autre, nullptr); })); });
    });
    ASSERT_TRUE(echec);
    EXPECT_TRUE(ConflitEcriture(*echec)) << echec->description.toStdString();
    EXPECT_EQ(Stock(), avant + 1);
    // The save run again from the top reads the other user's write.
    EXPECT_FALSE(Essaie(*gCnx, [&] { ajouteUn(*gCnx, nullptr); }));
    EXPECT_EQ(Stock(), avant + 2);
}

// The family's optimistic update: a row changed since it was read is refused,
// in a transaction (the race) as outside one.
TEST_F(CaveServeur, AFamilyUpdateOfARowChangedMeanwhileIsRefused)
{
    for (const bool transaction : {false, true}) {
        SCOPED_TRACE(transaction ? "in a transaction" : "alone");
        const long long avant = Stock();
        std::optional<vb::Error> echec;
        try {
            if (transaction)
                Trans_Begin();
            gSolde.Sol_Id = ligne;
            Solde_FindById(gSolde);
            ASSERT_EQ(gSolde.QtéCnt, avant);
            autre.Execute(QStringLiteral("UPDATE Solde SET QtéCnt = QtéCnt + 10 WHERE Sol_Id = ?"), {ligne});
            gSolde.QtéCnt += 1;
            Solde_Update(gSolde);
            if (transaction)
                Trans_Commit();
        } catch (const vb::Error& e) {
            echec = e;
            if (transaction)
                Trans_Rollback();
        }
        ASSERT_TRUE(echec);
        EXPECT_TRUE(echec->number == vb::ErrDbConcurrency || ConflitEcriture(*echec))
            << echec->description.toStdString();
        EXPECT_EQ(Stock(), avant + 10);
        Solde_Close();
    }
}

// Two users who both found one rack cell free: the second is refused, and
// run again finds the cell taken.
TEST_F(CaveServeur, TwoUsersPlacingABottleInOneCell)
{
    const QVariant casier = autre.Scalar(QStringLiteral("SELECT min(Rng_Id) FROM Rng"));
    const QString libre = QStringLiteral("SELECT count(*) FROM RDt WHERE Rng_Id = ? AND Lig = 'Z' AND Col = '99'");
    const QString place = QStringLiteral(
        "INSERT INTO RDt (Lig, Col, Sol_Id, Rng_Id, RDtMaj) VALUES ('Z', '99', ?, ?, '2026121400:00:00')");
    auto placeSiLibre = [&](adodb::Connection& c, const std::function<void()>& entre) {
        if (c.Scalar(libre, {casier}).toLongLong() != 0)
            return false;
        if (entre)
            entre();
        c.Execute(place, {ligne, casier});
        return true;
    };
    const auto echec = Essaie(*gCnx, [&] {
        placeSiLibre(*gCnx, [&] { EXPECT_FALSE(Essaie(autre, [&] { EXPECT_TRUE(placeSiLibre(autre, nullptr)); })); });
    });
    ASSERT_TRUE(echec);
    EXPECT_TRUE(ConflitEcriture(*echec) || adodb::FaultOf(*echec) == adodb::Fault::Constraint)
        << echec->description.toStdString();
    bool placee = true;
    EXPECT_FALSE(Essaie(*gCnx, [&] { placee = placeSiLibre(*gCnx, nullptr); }));
    EXPECT_FALSE(placee);
    EXPECT_EQ(autre.Scalar(libre, {casier}).toLongLong(), 1);
}

// A save reads the owner's lines again without counting them once it ends:
// the count the family had, with the line the save added, is the table's.
TEST_F(CaveServeur, ASaveCountsTheLinesItAddsWithoutCountingTheTable)
{
    Solde_Open();
    const int32_t avant = gEtatSolde.Nb;
    ASSERT_GT(avant, 0);
    // A container no line of the same wine and vintage holds.
    const int contenant =
        autre
            .Scalar(QStringLiteral(
                        "SELECT min(c.Cnt_Id) FROM Cont c, Solde l WHERE l.Sol_Id = ? AND NOT EXISTS (SELECT 1 "
                        "FROM Solde s WHERE s.Cli_Id = l.Cli_Id AND s.Pay_Id = l.Pay_Id AND s.Ter_Id = l.Ter_Id "
                        "AND s.Cat_Id = l.Cat_Id AND s.App_Id = l.App_Id AND s.Cru_Id = l.Cru_Id "
                        "AND s.Mil_Id = l.Mil_Id AND s.Cnt_Id = c.Cnt_Id)"),
                    {ligne})
            .toInt();
    ASSERT_NE(contenant, 0);
    {
        Transaction t;
        Solde_Relit();
        gSolde.Sol_Id = ligne;
        Solde_FindById(gSolde);
        Rec_Solde nouvelle = gSolde;
        nouvelle.Cnt_Id = contenant;
        nouvelle.QtéCnt = 1;
        Solde_Insere(nouvelle);
        t.Commit();
    }
    EXPECT_EQ(gEtatSolde.Nb, avant + 1);
    EXPECT_EQ(gEtatSolde.Nb, autre.Scalar(QStringLiteral("SELECT count(*) FROM Solde WHERE Cli_Id = 1")).toInt());
}

// A connection ended in the middle of a save: nothing of it stays, the
// program connects again and its families read the cellar anew.
TEST_F(CaveServeur, AConnectionLostMidSaveLeavesNothingAndIsOpenedAgain)
{
    Solde_Open();
    const int32_t lignes = gEtatSolde.Nb;
    const long long avant = Stock(), sorties = Compte("Sortie");
    try {
        Transaction t;
        gSolde.Sol_Id = ligne;
        Solde_FindById(gSolde);
        gSolde.QtéCnt -= 1;
        Solde_Update(gSolde);
        testsupport::CoupeConnexionProgramme(autre);
        gCnx->Execute(QStringLiteral("INSERT INTO Sortie (Cli_Id, QtéCnt) VALUES (1, 1)"));
        t.Commit();
        FAIL() << "the lost connection went unnoticed";
    } catch (const vb::Error& e) {
        EXPECT_TRUE(ConnexionPerdue(e)) << e.description.toStdString();
    }
    EXPECT_EQ(Stock(), avant);
    EXPECT_EQ(Compte("Sortie"), sorties);

    ReconnecteCave();
    EXPECT_EQ(gEtatSolde.Ouvert, -1);
    EXPECT_EQ(gEtatSolde.Nb, lignes);
    // The save goes through on the new connection.
    {
        Transaction t;
        gSolde.Sol_Id = ligne;
        Solde_FindById(gSolde);
        gSolde.QtéCnt -= 1;
        Solde_Update(gSolde);
        t.Commit();
    }
    EXPECT_EQ(Stock(), avant - 1);
    EXPECT_EQ(Compte("vadu_jeton"), 0);
}

// The connection lost with the COMMIT: before it reached the server (nothing
// recorded) or with its answer only (recorded). Connected again, the save's
// token tells which; left unknown, it is settled as soon as the server answers
// again, the user told when it was recorded, and answers for no other save.
TEST_F(CaveServeur, ASaveCutAtItsCommitIsToldByItsToken)
{
    for (const bool apres : {false, true}) {
        SCOPED_TRACE(apres ? "answer lost" : "lost before");
        const long long avant = Stock();
        static CaveServeur* test;
        test = this;
        static bool coupeApres;
        coupeApres = apres;
        gAutourCommit = [](bool quand) {
            if (quand != coupeApres)
                return;
            gAutourCommit = nullptr;
            testsupport::CoupeConnexionProgramme(test->autre);
            if (quand) {
                throw testsupport::ErreurConnexionPerdue();
            }
        };
        {
            JetonSauvegarde jeton;
            EXPECT_FALSE(jeton.Incertain());
            AjouteUnCoupe();
            EXPECT_TRUE(jeton.Incertain());
            EXPECT_EQ(Stock(), apres ? avant + 1 : avant);
            // Not asked: left to be settled.
        }
        {
            JetonSauvegarde suivant;
            EXPECT_FALSE(suivant.Incertain());
            EXPECT_NE(suivant.Id(), QString());
        }
        ui::ModalScript s;
        if (apres)
            s.message(ui::vbOK, TexteProgramme(kTexteEnregistreAvantCoupure));
        ReconnecteCave();
        EXPECT_TRUE(s.done());
        EXPECT_EQ(Compte("vadu_jeton"), 0);
        // Settled once: the next opening again says nothing.
        ReconnecteCave();
    }
}

// The same cut COMMIT answers, the program logged in as a writer of the
// cellar's accounts, while a reader tries to delete every token, again and
// again: he may delete none, and each save is told recorded, never run twice.
TEST_F(CaveServeur, AReaderDeletingTokensLeavesEachCutSaveToldAndRecordedOnce)
{
    adodb::pg::Connection& su = *adodb::ServerConnectionOf(autre.Driver());
    adodb::pg::Roles comptes(su);
    adodb::Workgroup wg;
    wg.Use(std::make_unique<adodb::pg::Roles>(su));
    wg.CreateGroup(QStringLiteral("Cavistes"));
    wg.CreateGroup(QStringLiteral("Lecteurs"));
    for (const db::TableDef& t : db::tableDefs()) {
        if (t.frontTable)
            continue;
        wg.SetPermissions(QStringLiteral("Cavistes"), t.name, adodb::adPermObjTable, adodb::adAccessSet,
                          adodb::adRightRead | adodb::adRightInsert | adodb::adRightUpdate | adodb::adRightDelete);
        wg.SetPermissions(QStringLiteral("Lecteurs"), t.name, adodb::adPermObjTable, adodb::adAccessSet,
                          adodb::adRightRead);
    }
    wg.CreateUser(QStringLiteral("Paul"));
    wg.AddMember(QStringLiteral("Paul"), QStringLiteral("Cavistes"));
    wg.CreateUser(QStringLiteral("Zoé"));
    wg.AddMember(QStringLiteral("Zoé"), QStringLiteral("Lecteurs"));
    const auto en = [&](const QString& compte) {
        auto a = adodb::ReadServerAddress(adresse);
        a->user = comptes.RoleOf(compte);
        return adodb::WriteServerAddress(*a);
    };
    gCnx = std::make_unique<adodb::Connection>();
    gCnx->Open(en(QStringLiteral("Paul")));
    gCatalog.SetActiveConnection(gCnx.get());
    static adodb::pg::Connection lecteur;
    lecteur.Open(en(QStringLiteral("Zoé")));
    static qint64 effaces;
    static int refuses;
    effaces = 0;
    refuses = 0;

    const long long avant = Stock();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        static CaveServeur* test;
        test = this;
        gAutourCommit = [](bool apres) {
            if (!apres)
                return;
            gAutourCommit = nullptr;
            // Refused: tokens are settled by their own login's function alone.
            try {
                effaces += lecteur.Execute(QStringLiteral("DELETE FROM vadu_jeton")).affected;
            } catch (const adodb::pg::Error& e) {
                refuses += e.kind == adodb::pg::ErrorKind::Denied;
            }
            testsupport::CoupeConnexionProgramme(test->autre);
            throw testsupport::ErreurConnexionPerdue();
        };
        {
            JetonSauvegarde jeton;
            AjouteUnCoupe();
            EXPECT_TRUE(jeton.Incertain());
            // Asked at once, as a window's Retry does: recorded, not to be run again.
            ReconnecteCave();
            EXPECT_TRUE(jeton.Enregistre());
        }
        EXPECT_EQ(Stock(), avant + i + 1);
    }
    EXPECT_EQ(effaces, 0);
    EXPECT_EQ(refuses, 5);
    EXPECT_EQ(Compte("vadu_jeton"), 0);
    lecteur.Close();
}

// A number that is not finite is refused by the server, whoever writes it: a
// writer with psql, the program.
TEST_F(CaveServeur, ANumberNotFiniteIsRefusedByTheServer)
{
    for (const char* valeur : {"'NaN'", "'Infinity'", "'-Infinity'"}) {
        const auto echec = Essaie(autre, [&] {
            autre.Execute(QStringLiteral("UPDATE Solde SET PrixUn = %1 WHERE Sol_Id = ?").arg(QLatin1String(valeur)),
                          {ligne});
        });
        ASSERT_TRUE(echec) << valeur;
        EXPECT_EQ(adodb::FaultOf(*echec), adodb::Fault::Constraint) << echec->description.toStdString();
    }
    const auto echec = Essaie(*gCnx, [&] {
        gCnx->Execute(QStringLiteral("UPDATE Entree SET PrixUn = ?"), {std::numeric_limits<double>::infinity()});
    });
    ASSERT_TRUE(echec);
    EXPECT_EQ(adodb::FaultOf(*echec), adodb::Fault::Constraint);
}

}  // namespace
