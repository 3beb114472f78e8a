// A link cut without a word to the server: the session it leaves there is
// ended once the connection is opened again, so that a user's cuts never
// use up his connections; only a role's own earlier session is ever ended;
// and each session bounds the server's end of its link.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <future>
#include <memory>

#include "../../support/Relais.h"  // bench/ holds another Relais.h
#include "BasePg.h"
#include "platform/adodb/pg/Connection.h"
#include "platform/ui/Modal.h"

using namespace adodb::pg;
using namespace std::chrono_literals;

namespace {

// A role of this process's own (roles belong to the whole server), allowed
// `limite` connections at once, and the superuser's connection cnx.
class CoupuresPg : public BasePg {
protected:
    void SetUp() override
    {
        BasePg::SetUp();
        if (!pret())
            return;
        role = QStringLiteral("coupe_%1").arg(QCoreApplication::applicationPid());
        cnx.ExecuteScript(QStringLiteral("CREATE ROLE %1 LOGIN CONNECTION LIMIT %2").arg(role).arg(limite));
    }
    void TearDown() override
    {
        if (role.isEmpty())
            return;
        // Its sessions first: the relay's end may have left some.
        cnx.Execute(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = $1"),
                    {role});
        for (int i = 0; i < 100 && Sessions(role) > 0; ++i)
            QThread::msleep(50);
        cnx.ExecuteScript(QStringLiteral("DROP ROLE %1").arg(role));
    }
    int Sessions(const QString& qui)
    {
        return cnx.Scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE usename = $1"), {qui}).toInt();
    }
    bool Vivante(int pid)
    {
        return cnx.Scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = $1"), {pid}).toInt() > 0;
    }
    // Polls until the backend is gone, a minute at the most; whether it went.
    bool Finit(int pid)
    {
        QElapsedTimer t;
        t.start();
        while (Vivante(pid) && t.elapsed() < 60000)
            QThread::msleep(20);
        return !Vivante(pid);
    }

    static constexpr int limite = 2;
    QString role;
};

// The program's connection goes through the relay, which drops the link
// silently: while idle, and while the server is in the middle of sending it
// a large result (its backend then waits in a send that never ends). The
// next statement finds the connection lost, the one after opens it again,
// and the session left on the server ends; more cuts than the user's limit
// and he still logs in. The server's end of each new link is bounded too.
TEST_F(CoupuresPg, ALinkDroppedSilentlyLeavesNoSessionAndTheUserLogsInAgain)
{
    testsupport::Relais relais(base);
    ASSERT_TRUE(relais.pret());
    const QString parRelais = relais.connexion(testsupport::NomBase(base)) + QStringLiteral(" user=") + role;
    Connection prog;
    prog.SetReconnect(true);
    prog.Open(parRelais);
    // Opened again each time without a question (none is scripted).
    ui::ModalScript aucuneQuestion;
    const QString pid = QStringLiteral("SELECT pg_backend_pid()");
    int cuts = 0;
    for (const bool envoi : {false, true, false, true}) {
        SCOPED_TRACE(testing::Message() << "cut " << cuts + 1 << (envoi ? ", sending" : ", idle"));
        const Session avant = prog.OwnSession();
        ASSERT_EQ(prog.Scalar(pid).toInt(), avant.pid);
        if (envoi) {
            // Its answers held from now on; dropped once the backend waits to send more.
            const QString grand = QStringLiteral("SELECT repeat('x', 1000) FROM generate_series(1, 40000)");
            prog.Prepare(grand);
            relais.retarde(0us, 1h);
            // Watched on a thread of its own, by libpq alone (the program's
            // waits would call the program's hooks there).
            auto lache = std::async(std::launch::async, [&] {
                PGconn* veille = PQconnectdb(base.toUtf8().constData());
                const QByteArray numero = QByteArray::number(avant.pid);
                const char* valeurs[] = {numero.constData()};
                const auto attend = [&] {
                    PGresult* r = PQexecParams(veille, "SELECT wait_event FROM pg_stat_activity WHERE pid = $1", 1,
                                               nullptr, valeurs, nullptr, nullptr, 0);
                    const bool envoie = PQntuples(r) == 1 && qstrcmp(PQgetvalue(r, 0, 0), "ClientWrite") == 0;
                    PQclear(r);
                    return !envoie;
                };
                QElapsedTimer t;
                t.start();
                while (attend() && t.elapsed() < 60000)
                    QThread::msleep(20);
                PQfinish(veille);
                relais.lache();
            });
            EXPECT_EQ(kindOf([&] { prog.Execute(grand); }), ErrorKind::ConnectionLost);
            lache.get();
            relais.retarde(0us);
        } else {
            relais.lache();
            EXPECT_EQ(kindOf([&] { prog.Scalar(pid); }), ErrorKind::ConnectionLost);
        }
        ++cuts;
        ASSERT_TRUE(Vivante(avant.pid)) << "the server was told of the cut";
        // Logged in again: a new session, and the one left ends.
        const int apres = prog.Scalar(pid).toInt();
        EXPECT_NE(apres, avant.pid);
        EXPECT_EQ(prog.OwnSession().pid, apres);
        EXPECT_TRUE(Finit(avant.pid));
        EXPECT_EQ(Sessions(role), 1);
    }
    ASSERT_GT(cuts, limite);
    // He logs in from another program too.
    Connection autre;
    autre.Open(parRelais);
    EXPECT_EQ(autre.Scalar(QStringLiteral("SELECT current_user")).toString(), role);

    // The server's end of the link is bounded as the program's: the settings
    // of the session opened again, over TCP (the relay's system answers the
    // server's probes, so that their effect cannot be seen here).
    const Result reglages = prog.Execute(
        QStringLiteral("SELECT name, setting FROM pg_settings WHERE name IN ('tcp_keepalives_idle', "
                       "'tcp_keepalives_interval', 'tcp_keepalives_count', 'tcp_user_timeout') ORDER BY name"));
    QStringList vus;
    for (const QVariantList& r : reglages.rows)
        vus << r[0].toString() + u'=' + r[1].toString();
    EXPECT_EQ(vus, QStringList({"tcp_keepalives_count=3", "tcp_keepalives_idle=5", "tcp_keepalives_interval=2",
                                "tcp_user_timeout=15000"}));
}

// A session is ended only when it is the very one the role lost: the same
// process, started at the same time, of the same role. Another role's is
// left alone, even one whose sessions the server would let this role end (a
// role it is a member of), and so is a session of the same role whose
// process number matches but whose start does not (a number used again).
TEST_F(CoupuresPg, OnlyTheRolesOwnEarlierSessionIsEnded)
{
    const QString voisin = role + QStringLiteral("_voisin");
    cnx.ExecuteScript(QStringLiteral("CREATE ROLE %1 LOGIN; GRANT %1 TO %2").arg(voisin, role));
    {
        Connection prog, ailleurs, autreRole;
        prog.Open(base + QStringLiteral(" user=") + role);
        ailleurs.Open(base + QStringLiteral(" user=") + role);
        autreRole.Open(base + QStringLiteral(" user=") + voisin);
        const Session lui = ailleurs.OwnSession();
        const Session sien = autreRole.OwnSession();
        ASSERT_NE(lui.pid, 0);
        ASSERT_NE(lui.started, 0);
        const struct {
            const char* quoi;
            Session session;
            int finies;
        } cas[] = {
            {"another role's, which the server would let it end", sien, 0},
            {"its own role's process, started at another time", {lui.pid, lui.started + 1}, 0},
            {"no such process", {0, lui.started}, 0},
            {"its own role's, as it was", lui, 1},
        };
        for (const auto& c : cas) {
            SCOPED_TRACE(c.quoi);
            EXPECT_EQ(EndOwnSessions(prog, {c.session}), c.finies);
            EXPECT_TRUE(Vivante(sien.pid));
            if (c.finies == 0) {
                EXPECT_TRUE(Vivante(lui.pid));
            }
        }
        EXPECT_TRUE(Finit(lui.pid));
        EXPECT_EQ(kindOf([&] { ailleurs.Scalar(QStringLiteral("SELECT 1")); }), ErrorKind::ConnectionLost);
        EXPECT_EQ(autreRole.Scalar(QStringLiteral("SELECT current_user")).toString(), voisin);
    }
    cnx.ExecuteScript(QStringLiteral("DROP ROLE %1").arg(voisin));
}

}  // namespace
