// Transactions on one connection, and rows copied in (COPY ... FROM STDIN).
#include "platform/adodb/pg/Connection.h"
#include "platform/adodb/pg/ConnectionParts.h"

#include <libpq-fe.h>

#include <QtCore/QHash>
#include <optional>

namespace adodb::pg {

using parts::Envoi;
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

std::vector<qint64> Connection::CommitAfter(const std::vector<std::pair<QString, std::vector<Param>>>& writes)
{
    const auto changed = [](PGresult* r) {
        const char* n = PQcmdTuples(r);
        return n && *n ? QByteArray(n).toLongLong() : 0;
    };
    std::vector<qint64> rows;
    // Lost, or failed already: one after the other, as they fail.
    if (!m_conn || !m_ahead.empty() || m_aside || PQtransactionStatus(m_conn) != PQTRANS_INTRANS) {
        for (const auto& [sql, values] : writes) {
            PGresult* r = Run(sql, values);
            rows.push_back(changed(r));
            PQclear(r);
        }
        Commit();
        return rows;
    }
    pg_conn* c = live();
    // Each write's statement: kept, or prepared on the way (its name, and whether new).
    std::vector<std::pair<QByteArray, bool>> names;
    QHash<QString, QByteArray> nouveaux;
    for (const auto& w : writes) {
        if (const Prepared* p = Prepared_(w.first))
            names.emplace_back(p->name, false);
        else if (const auto n = nouveaux.constFind(w.first); n != nouveaux.cend())
            names.emplace_back(*n, false);
        else
            names.emplace_back(*nouveaux.insert(w.first, newName()), true);
    }
    m_statement = writes.empty() ? QStringLiteral("COMMIT") : writes.back().first;
    if (!PQenterPipelineMode(c))
        checked(nullptr, true);
    size_t expected = 1;  // the COMMIT's answer
    bool sent = true;
    for (size_t i = 0; i < writes.size() && sent; ++i) {
        const QByteArray& name = names[i].first;
        const Envoi e(writes[i].second);
        // Its prepare's and description's answers when new, then its run's.
        if (names[i].second)
            sent = PQsendPrepare(c, name.constData(), writes[i].first.toUtf8().constData(), 0, nullptr) &&
                   PQsendDescribePrepared(c, name.constData());
        sent = sent && PQsendQueryPrepared(c, name.constData(), e.count(), e.data.data(), e.lengths.data(),
                                           e.formats.data(), 1);
        expected += names[i].second ? 3 : 1;
    }
    if (!sent || !PQsendQueryParams(c, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0) ||
        !PQpipelineSync(c))
        lose(message(PQerrorMessage(c)), {}, true);
    std::vector<PGresult*> answers;
    try {
        answers = pipelineAnswers(expected, true);
    } catch (const Error&) {
        m_inTransaction = false;
        throw;
    }
    // The statements prepared on the way kept; the first answer that failed raised: a
    // write's leaves the transaction failed, under way.
    size_t k = 0;
    std::optional<size_t> failed;
    for (size_t i = 0; i < writes.size(); ++i) {
        if (names[i].second) {
            if (PQresultStatus(answers[k]) == PGRES_COMMAND_OK &&
                PQresultStatus(answers[k + 1]) == PGRES_COMMAND_OK)
                m_prepared.insert(writes[i].first,
                                  described(names[i].first, writes[i].first, answers[k + 1]));
            k += 2;
        }
        rows.push_back(changed(answers[k]));
        for (size_t j = k - (names[i].second ? 2 : 0); j <= k && !failed; ++j) {
            const ExecStatusType t = PQresultStatus(answers[j]);
            if (t != PGRES_COMMAND_OK && t != PGRES_TUPLES_OK)
                failed = j;
        }
        ++k;
    }
    const size_t commit = answers.size() - 1;
    const size_t raisedAt = failed.value_or(commit);
    for (size_t j = 0; j < answers.size(); ++j)
        if (j != raisedAt)
            PQclear(answers[j]);
    if (failed)
        checked(answers[raisedAt], true);  // raises
    try {
        PQclear(checked(answers[commit], true));
    } catch (const Error&) {
        // Ended either way, as Commit's.
        m_inTransaction = false;
        throw;
    }
    return rows;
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
