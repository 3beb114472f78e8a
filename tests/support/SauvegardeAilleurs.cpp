/*
 * Runs one PostgreSQL transaction in a thread with its own connection, so that a test can meet its
 * locks and its snapshot. lance starts the thread and returns at the promise set between the two
 * lists of statements; fin joins it. The thread writes m_etat without a lock, since it is read
 * only after that join.
 */
#include "SauvegardeAilleurs.h"

#include <libpq-fe.h>

#include <chrono>
#include <future>

namespace testsupport {

void SauvegardeAilleurs::lance(std::vector<QByteArray> avant, std::vector<QByteArray> apres, Commit commit)
{
    // Joins an earlier run first: assigning to a thread still joinable would end the program.
    fin();
    m_lancee = true;
    m_etat.clear();
    std::promise<void> pret;
    std::future<void> avantFait = pret.get_future();
    m_fil = std::thread([this, avant = std::move(avant), apres = std::move(apres), commit, &pret] {
        PGconn* pg = PQconnectdb(m_conninfo.constData());
        bool ok = PQstatus(pg) == CONNECTION_OK;
        if (!ok)
            m_etat = QStringLiteral("connection");
        // One statement; its SQLSTATE kept when refused. The first row's first value, if any.
        const auto execute = [&](const QByteArray& sql, QByteArray* valeur = nullptr) {
            if (!ok)
                return;
            PGresult* r = PQexec(pg, sql.constData());
            const ExecStatusType s = PQresultStatus(r);
            if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) {
                const char* e = PQresultErrorField(r, PG_DIAG_SQLSTATE);
                m_etat = e ? QString::fromLatin1(e) : QStringLiteral("error");
                ok = false;
            } else if (valeur && PQntuples(r) > 0) {
                *valeur = PQgetvalue(r, 0, 0);
            }
            PQclear(r);
        };
        execute("BEGIN ISOLATION LEVEL REPEATABLE READ");
        for (const QByteArray& sql : avant)
            execute(sql);
        // Reached even when the connection or a statement failed, or lance would wait forever.
        pret.set_value();
        for (const QByteArray& sql : apres)
            execute(sql);
        if (commit == Commit::QuandAttendue) {
            const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            QByteArray attendent = "0";
            // pg_locks shows the locks of the moment, not the transaction's snapshot, so asking
            // again can find a new waiter. After 3 s the COMMIT goes ahead without one.
            while (ok && attendent == "0" && std::chrono::steady_clock::now() < limite) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                execute("SELECT count(*) FROM pg_locks WHERE NOT granted AND "
                        "pg_backend_pid() = ANY(pg_blocking_pids(pid))",
                        &attendent);
            }
        }
        if (ok)
            execute("COMMIT");
        else if (PQstatus(pg) == CONNECTION_OK)
            PQclear(PQexec(pg, "ROLLBACK"));
        PQfinish(pg);
    });
    avantFait.wait();
}

QString SauvegardeAilleurs::fin()
{
    if (m_fil.joinable())
        m_fil.join();
    return m_etat;
}

}  // namespace testsupport
