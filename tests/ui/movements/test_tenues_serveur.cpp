// A stock line held by another session of the server (a psql member) while
// the entry window saves it: every kind of hold such a member can take, an
// innocent writer of another wine at the same time, and what the user is asked.
#include <QtWidgets/QLineEdit>
#include <libpq-fe.h>
#include <thread>

#include "MouvementsServeur.h"
#include "ServeurPg.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "platform/adodb/pg/Connection.h"
#include "platform/adodb/pg/Errors.h"
#include "platform/ui/Modal.h"

namespace {

using serveur::ChoisitHautPradelles;
using serveur::MouvementsServeur;

class Tenue : public serveur::MouvementsServeurNommee {
protected:
    // A login of the server that is none of the cellar's, with every right on its tables.
    QString Role(const QString& nom)
    {
        const QString role = testsupport::NomBase(baseCave) + QStringLiteral("_") + nom;
        autre.Execute(QStringLiteral("CREATE ROLE \"%1\" LOGIN").arg(role));
        autre.Execute(QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA public TO \"%1\"").arg(role));
        autre.Execute(QStringLiteral("GRANT CONNECT ON DATABASE \"%1\" TO \"%2\"")
                          .arg(testsupport::NomBase(baseCave), role));
        return role;
    }
};

struct Cas {
    const char* nom;
    const char* tenue;     // $1: the line's Sol_Id, $2: its Cru_Id
    bool innocent;         // paul saves another wine meanwhile
    bool partage = false;  // paul holds the same row too (FOR SHARE): both named
};

// Each hold, at the default lock wait: one wait, one question naming marc
// alone (paul, saving another wine, holds nothing the save needs), nothing
// saved on Cancel, saved once on Retry after marc's COMMIT.
TEST_F(Tenue, EveryHoldAsksOnceNamingItsHolderAlone)
{
    if (IsSkipped())
        return;
    const QString marc = Role(QStringLiteral("marc"));
    const QString paul = Role(QStringLiteral("paul"));
    const int cru = N(QStringLiteral("SELECT Cru_Id FROM Solde WHERE Sol_Id = ?"), {ligne});
    const int autreLigne =
        N(QStringLiteral("SELECT min(Sol_Id) FROM Solde WHERE Sol_Id <> ? AND Cru_Id <> ?"), {ligne, cru});
    const auto pg = [] { return static_cast<pg_conn*>(gCnx->Driver().NativeHandle()); };
    const Cas cas[] = {
        {"update", "UPDATE solde SET prixun = prixun WHERE sol_id = $1", true},
        {"for update", "SELECT 1 FROM solde WHERE sol_id = $1 FOR UPDATE", false},
        {"for share", "SELECT 1 FROM solde WHERE sol_id = $1 FOR SHARE", false},
        {"for share by two", "SELECT 1 FROM solde WHERE sol_id = $1 FOR SHARE", false, true},
        {"lock table share", "LOCK TABLE solde IN SHARE MODE", false},
        {"wine row for update", "SELECT 1 FROM cru WHERE cru_id = $2::integer FOR UPDATE", false},
        {"lock table entree", "LOCK TABLE entree IN EXCLUSIVE MODE", false},
    };
    Fvadu2& f = Ouvre();
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        adodb::pg::Connection psql, innocent;
        psql.Open(baseCave + QStringLiteral(" user=") + marc);
        innocent.Open(baseCave + QStringLiteral(" user=") + paul);
        psql.Begin();
        QString sql = QString::fromLatin1(c.tenue);
        const bool deux = sql.contains(QStringLiteral("$2"));
        if (deux)
            psql.Execute(sql.replace(QStringLiteral("$2"), QStringLiteral("$1")), {cru});
        else if (sql.contains(QStringLiteral("$1")))
            psql.Execute(sql, {ligne});
        else
            psql.Execute(sql);
        // Paul's save of another wine, under way when the question is asked.
        innocent.Begin();
        if (c.innocent)
            innocent.Execute(QStringLiteral("UPDATE solde SET prixun = prixun WHERE sol_id = $1"),
                             {autreLigne});
        if (c.partage)
            innocent.Execute(QStringLiteral("SELECT 1 FROM solde WHERE sol_id = $1 FOR SHARE"), {ligne});
        const long long entrees = Entrees(), stock = Stock();
        ChoisitHautPradelles(f);
        f.Qté->setText(QStringLiteral("2"));
        QString texte;
        ui::ModalScript s;
        s.message(ui::vbCancel, {}, [&](const ui::ModalCall& m) { texte = m.text; });
        EXPECT_EQ(testsupport::Refus(pg(), adodb::pg::kLockNotHad, [&] { f.Enregistrer_Entree(); }), 1);
        EXPECT_TRUE(s.done());
        EXPECT_TRUE(texte.contains(marc)) << texte.toStdString();
        EXPECT_EQ(texte.contains(paul), c.partage) << texte.toStdString();
        EXPECT_FALSE(texte.contains(QStringLiteral("55P03")) || texte.contains(u'/')) << texte.toStdString();
        EXPECT_EQ(Entrees(), entrees);
        EXPECT_EQ(f.Qté->text(), QStringLiteral("2"));
        innocent.Rollback();
        // Retry once marc has committed: saved once.
        ui::ModalScript s2;
        s2.message(ui::vbRetry, {}, [&](const ui::ModalCall&) { psql.Commit(); });
        f.Enregistrer_Entree();
        EXPECT_TRUE(s2.done());
        EXPECT_EQ(Entrees(), entrees + 1);
        EXPECT_EQ(Stock(), stock + 2);
    }
}

// A backend ended during the save's wait: the holder's (the save goes on, no
// question) or the program's own (run again once connected; never twice).
TEST_F(Tenue, ABackendEndedDuringTheWait)
{
    if (IsSkipped())
        return;
    const QString marc = Role(QStringLiteral("marc"));
    Fvadu2& f = Ouvre();
    for (const bool lesien : {false, true}) {
        SCOPED_TRACE(lesien ? "the program's backend" : "the holder's backend");
        adodb::pg::Connection psql;
        psql.Open(baseCave + QStringLiteral(" user=") + marc);
        psql.Begin();
        psql.Execute(QStringLiteral("UPDATE solde SET prixun = prixun WHERE sol_id = $1"), {ligne});
        const int pidPsql = psql.OwnSession().pid;
        const int pidProgramme = PQbackendPID(static_cast<pg_conn*>(gCnx->Driver().NativeHandle()));
        const long long entrees = Entrees(), stock = Stock();
        ChoisitHautPradelles(f);
        f.Qté->setText(QStringLiteral("2"));
        std::vector<QString> textes;
        ui::setFailureHandler([&](const QString& m) { textes.push_back(QStringLiteral("UNSCRIPTED ") + m); });
        ui::ModalScript s;
        if (lesien)
            s.message(ui::vbCancel, {}, [&](const ui::ModalCall& m) { textes.push_back(m.text); });
        std::thread tueur([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            adodb::pg::Connection su;
            su.Open(baseCave);
            su.Execute(QStringLiteral("SELECT pg_terminate_backend($1)"), {lesien ? pidProgramme : pidPsql});
        });
        f.Enregistrer_Entree();
        tueur.join();
        ui::setFailureHandler([](const QString& m) { ADD_FAILURE() << "modal: " << m.toStdString(); });
        EXPECT_LE(Entrees() - entrees, 1);
        EXPECT_EQ(Stock() - stock, 2 * (Entrees() - entrees));
        if (!lesien) {
            EXPECT_TRUE(textes.empty());
            EXPECT_EQ(Entrees(), entrees + 1);
        }
        try {
            psql.Rollback();
        } catch (const std::exception&) {
        }
        if (f.LCru->currentIndex() >= 0) {
            ui::ModalScript fin;
            f.Enregistrer_Entree();
        }
    }
}

}  // namespace
