// Transactions on one connection, and rows copied in (COPY ... FROM STDIN).
#include "platform/adodb/pg/Connection.h"
#include "platform/adodb/pg/ConnectionParts.h"

#include <libpq-fe.h>

namespace adodb::pg {

using parts::message;

void Connection::Begin()
{
    // One snapshot for the whole save, and a row another transaction changed
    // since it was taken refused when this one changes it too (40001): saves
    // of different rows never refuse each other, whatever they read.
    ExecuteScript(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ"));
    ++m_begun;
}

void Connection::Commit()
{
    if (!m_conn && m_inTransaction) {
        // Lost before its COMMIT: the server rolled it back.
        m_inTransaction = false;
        throw Error(ErrorKind::ConnectionLost, QStringLiteral("08006"),
                    QStringLiteral("The connection to the server was lost, and the transaction under way with it."));
    }
    // A transaction a statement failed in is rolled back by COMMIT, without an error.
    const bool failed = PQtransactionStatus(live()) == PQTRANS_INERROR;
    try {
        ExecuteScript(QStringLiteral("COMMIT"));
    } catch (const Error&) {
        // Ended either way: gone through or not, as the caller finds out.
        m_inTransaction = false;
        throw;
    }
    if (failed)
        throw Error(ErrorKind::Other, QStringLiteral("25P02"),
                    QStringLiteral("The transaction was rolled back: one of its statements failed."));
}

void Connection::Rollback()
{
    if (!m_conn) {
        // Lost: the server has rolled it back already.
        m_inTransaction = false;
        if (m_lost)
            return;
    }
    try {
        ExecuteScript(QStringLiteral("ROLLBACK"));
    } catch (const Error&) {
        m_inTransaction = false;
        throw;
    }
}

bool Connection::InTransaction() const
{
    return m_inTransaction;
}

void Connection::StartCopy(const QString& sql)
{
    pg_conn* c = live();
    if (!PQsendQuery(c, sql.toUtf8().constData()))
        checked(nullptr, true);
    PGresult* r = checked(collect(true), true);
    if (PQresultStatus(r) != PGRES_COPY_IN) {
        PQclear(r);
        throw Error(ErrorKind::Other, QString(), QStringLiteral("The server did not start the copy."));
    }
    PQclear(r);
}

void Connection::PutCopyData(const QByteArray& data)
{
    pg_conn* c = live();
    for (;;) {
        const int put = PQputCopyData(c, data.constData(), int(data.size()));
        if (put < 0)
            lose(message(PQerrorMessage(c)), {}, true);
        if (put == 1)
            return;
        await(true, false);  // the buffer full: sent, then queued
    }
}

void Connection::EndCopy(const char* error)
{
    pg_conn* c = live();
    for (;;) {
        const int put = PQputCopyEnd(c, error);
        if (put < 0)
            lose(message(PQerrorMessage(c)), {}, true);
        if (put == 1)
            break;
        await(true, false);
    }
    PGresult* r = collect(true);
    if (error) {
        PQclear(r);
        return;
    }
    PQclear(checked(r, true));
}

void RunInTransaction(Connection& cnx, const std::function<void()>& work)
{
    const bool own = !cnx.InTransaction();
    if (own)
        cnx.Begin();
    try {
        work();
        if (own)
            cnx.Commit();
    } catch (...) {
        if (own && cnx.IsOpen()) {
            try {
                cnx.Rollback();
            } catch (...) {
            }
        }
        throw;
    }
}

}  // namespace adodb::pg
