// Statements on one connection: prepared once and kept by their text, run,
// sent together in pipeline mode (reads ahead, one statement for many sets).
#include "platform/adodb/pg/Connection.h"
#include "platform/adodb/pg/ConnectionParts.h"

#include <libpq-fe.h>

#include <QtCore/QByteArray>
#include <QtCore/QStringList>
#include <algorithm>
#include <utility>

namespace adodb::pg {

using parts::Envoi;
using parts::message;
using parts::value;

namespace {

// Statements kept prepared on one connection before they are let go.
constexpr qsizetype kKeptStatements = 2000;

// A statement that may change the schema: all but the plain reads, writes and
// transaction words.
bool isDesign(const QString& sql)
{
    static const char* const plain[] = {"SELECT", "INSERT", "UPDATE", "DELETE", "WITH", "VALUES", "BEGIN",
                                        "COMMIT", "ROLLBACK", "SAVEPOINT", "RELEASE", "SET", "SHOW"};
    const QString s = sql.trimmed();
    for (const char* w : plain)
        if (s.startsWith(QLatin1String(w), Qt::CaseInsensitive))
            return false;
    return true;
}

bool isWrite(const QString& sql)
{
    for (const char* w : {"INSERT", "UPDATE", "DELETE", "COMMIT"})
        if (sql.startsWith(QLatin1String(w), Qt::CaseInsensitive))
            return true;
    return false;
}


}  // namespace

void Connection::ExecuteScript(const QString& sql)
{
    if (isDesign(sql))
        ++m_designs;
    m_statement = sql;
    PQclear(exec(sql.toUtf8(), isWrite(sql)));
}

QByteArray Connection::newName()
{
    if (m_prepared.size() >= kKeptStatements) {
        // Texts made anew for each use (lists of values) would be kept for
        // ever: the server forgets them all, and they are prepared again.
        PQclear(exec("DEALLOCATE ALL", false));
        m_prepared.clear();
    }
    return "vadu" + QByteArray::number(++m_named);
}

Prepared Connection::described(const QByteArray& name, const QString& sql, pg_result* d)
{
    Prepared p;
    p.name = name;
    p.design = isDesign(sql);
    for (int i = 0; i < PQnparams(d); ++i)
        p.parameters.push_back(PQparamtype(d, i));
    for (int i = 0; i < PQnfields(d); ++i)
        p.columns.push_back({QString::fromUtf8(PQfname(d, i)), PQftype(d, i), PQftable(d, i), PQftablecol(d, i)});
    return p;
}

const Prepared* Connection::Prepared_(const QString& sql) const
{
    const auto it = m_prepared.constFind(sql);
    return it == m_prepared.cend() ? nullptr : &*it;
}

const Prepared& Connection::Prepare(const QString& sql)
{
    pg_conn* c = live();
    auto it = m_prepared.find(sql);
    if (it != m_prepared.end())
        return *it;
    const QByteArray name = newName();
    m_statement = sql;
    PGresult* d = nullptr;
    try {
        d = prepareAndDescribe(c, name, sql.toUtf8());
    } catch (const Error& e) {
        // Preparing changes nothing: cut by a loss, it is done again on the connection opened again.
        if (e.kind != ErrorKind::ConnectionLost || !m_lost || m_inTransaction || e.told)
            throw;
        d = prepareAndDescribe(live(), name, sql.toUtf8());
    }
    Prepared p = described(name, sql, d);
    PQclear(d);
    return *m_prepared.insert(sql, std::move(p));
}

pg_result* Connection::PrepareAndRun(const QString& sql, const std::vector<Param>& values, const Prepared** out)
{
    const bool write = isWrite(sql);
    pg_conn* c = live();
    const QByteArray name = newName();
    const QByteArray text = sql.toUtf8();
    m_statement = sql;
    const Envoi e(values);
    if (!PQenterPipelineMode(c))
        checked(nullptr, write);
    // The prepare's answer, the description's, the run's.
    if (!PQsendPrepare(c, name.constData(), text.constData(), 0, nullptr) ||
        !PQsendDescribePrepared(c, name.constData()) ||
        !PQsendQueryPrepared(c, name.constData(), e.count(), e.data.data(), e.lengths.data(), e.formats.data(), 1) ||
        !PQpipelineSync(c))
        lose(message(PQerrorMessage(c)), {}, write);
    const std::vector<PGresult*> answers = pipelineAnswers(3, write);
    for (size_t i = 0; i < 2; ++i)
        if (PQresultStatus(answers[i]) != PGRES_COMMAND_OK) {
            for (size_t k = 0; k < answers.size(); ++k)
                if (k != i)
                    PQclear(answers[k]);
            checked(answers[i], write);  // raises
        }
    const Prepared& p = *m_prepared.insert(sql, described(name, sql, answers[1]));
    if (p.design)
        ++m_designs;
    *out = &p;
    PQclear(answers[0]);
    PQclear(answers[1]);
    return checked(answers[2], write);
}

// The statement prepared and described in one round trip: both sent with one
// Sync (libpq's pipeline mode), the description taken once the prepare went
// through. A failed prepare skips the description; its error is raised, the
// connection left out of pipeline mode.
pg_result* Connection::prepareAndDescribe(pg_conn* c, const QByteArray& name, const QByteArray& sql)
{
    if (!PQenterPipelineMode(c)) {
        if (!PQsendPrepare(c, name.constData(), sql.constData(), 0, nullptr))
            checked(nullptr, false);
        PQclear(checked(collect(false), false));
        if (!PQsendDescribePrepared(c, name.constData()))
            checked(nullptr, false);
        return checked(collect(false), false);
    }
    if (!PQsendPrepare(c, name.constData(), sql.constData(), 0, nullptr) || !PQsendDescribePrepared(c, name.constData()) ||
        !PQpipelineSync(c))
        lose(message(PQerrorMessage(c)), {}, false);
    // The prepare's answer, the description's.
    const std::vector<PGresult*> answers = pipelineAnswers(2, false);
    if (PQresultStatus(answers[0]) != PGRES_COMMAND_OK) {
        PQclear(answers[1]);
        checked(answers[0], false);  // raises
    }
    PQclear(answers[0]);
    return checked(answers[1], false);
}

pg_result* Connection::Run(const QString& sql, const std::vector<Param>& values, bool binary, bool rerun)
{
    // Whether the loss may be mended by running it again: a read, outside a transaction.
    const bool again = rerun && m_reconnect && !m_inTransaction;
    try {
        // A text new to the connection: prepared, described and run in one
        // round trip (its values' form is the caller's, whatever their types).
        if (binary && !Prepared_(sql)) {
            const Prepared* described = nullptr;
            return PrepareAndRun(sql, values, &described);
        }
        // Prepared first: a preparation cut by a loss is made again on the
        // connection opened again, which the statement then goes to.
        const Prepared& prepared = Prepare(sql);
        const QByteArray name = prepared.name;
        if (prepared.design)
            ++m_designs;
        pg_conn* c = live();
        const Envoi e(values);
        const bool write = isWrite(sql);
        m_statement = sql;
        if (!PQsendQueryPrepared(c, name.constData(), e.count(), e.data.data(), e.lengths.data(), e.formats.data(),
                                 binary ? 1 : 0))
            return checked(nullptr, write);
        PGresult* r = collect(write);
        const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        if (state && std::strcmp(state, "0A000") == 0 && PQtransactionStatus(c) == PQTRANS_IDLE && !m_retrying) {
            // The table changed shape since the statement was kept (an upgrade
            // added a column): prepared again, outside a transaction only, as
            // the failure ended the caller's.
            PQclear(r);
            PQclear(exec("DEALLOCATE " + name, false));
            m_prepared.remove(sql);
            m_retrying = true;
            try {
                PGresult* once = Run(sql, values, binary);
                m_retrying = false;
                return once;
            } catch (...) {
                m_retrying = false;
                throw;
            }
        }
        return checked(r, write);
    } catch (const Error& e) {
        if (!again || e.kind != ErrorKind::ConnectionLost || !m_lost || e.told)
            throw;
    }
    // Cut by the loss: once more, on the connection opened again.
    return Run(sql, values, binary, false);
}

// The answers to n commands sent in pipeline mode: each command's first
// result, in order (the caller's to clear); with end, then the Sync's that
// closes them, and the connection left out of pipeline mode. A link that
// fails on the way is lost.
std::vector<pg_result*> Connection::pipelineAnswers(size_t n, bool write, bool end)
{
    pg_conn* c = m_conn;
    const auto next = [&] {
        await(write);
        return PQgetResult(c);
    };
    std::vector<PGresult*> out;
    out.reserve(n);
    try {
        // Each command's answer is followed by a null; the Sync's own closes the exchange.
        for (size_t i = 0; i < n; ++i) {
            PGresult* kept = nullptr;
            while (PGresult* r = next()) {
                if (!kept)
                    kept = r;
                else
                    PQclear(r);
            }
            if (!kept)
                lose(message(PQerrorMessage(c)), {}, write);
            out.push_back(kept);
        }
        while (PGresult* r = end ? next() : nullptr) {
            const bool synced = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
            PQclear(r);
            if (synced)
                break;
        }
    } catch (...) {
        for (PGresult* r : out)
            PQclear(r);
        throw;
    }
    if (end)
        PQexitPipelineMode(c);
    return out;
}

bool Connection::SendAhead(const std::vector<Ahead>& reads)
{
    if (reads.empty() || !m_conn || m_inTransaction)
        return false;
    try {
        live();
        // Room for the new ones first: a name given now is not let go before its answer.
        if (m_prepared.size() + qsizetype(reads.size()) >= kKeptStatements) {
            PQclear(exec("DEALLOCATE ALL", false));
            m_prepared.clear();
        }
        pg_conn* c = m_conn;
        if (PQtransactionStatus(c) != PQTRANS_IDLE || !PQenterPipelineMode(c))
            return false;
        QHash<QString, QByteArray> nouveaux;  // texts prepared on the way, by name
        for (const Ahead& a : reads) {
            Sent s{a, {}, false, false, nullptr};
            if (const Prepared* p = Prepared_(a.sql)) {
                s.name = p->name;
            } else if (const auto n = nouveaux.constFind(a.sql); n != nouveaux.cend()) {
                s.name = *n;
            } else {
                s.name = newName();
                s.prepares = true;
                nouveaux.insert(a.sql, s.name);
            }
            m_ahead.push_back(std::move(s));
            const Sent& e = m_ahead.back();
            const Envoi v(e.read.values);
            const QByteArray text = e.read.sql.toUtf8();
            if ((e.prepares && (!PQsendPrepare(c, e.name.constData(), text.constData(), 0, nullptr) ||
                                !PQsendDescribePrepared(c, e.name.constData()))) ||
                !PQsendQueryPrepared(c, e.name.constData(), v.count(), v.data.data(), v.lengths.data(),
                                     v.formats.data(), e.read.binary ? 1 : 0))
                lose(message(PQerrorMessage(c)), {}, false);
        }
        if (!PQpipelineSync(c))
            lose(message(PQerrorMessage(c)), {}, false);
        // What can go goes now; the answers are read as they are asked for.
        await(false, false);
    } catch (const Error&) {
        // Lost (dropped by then): each read meets it again the usual way.
        return false;
    }
    m_aheadStopped = false;
    return true;
}

void Connection::takeInAhead(size_t upTo)
{
    for (; m_aheadIn <= upTo && m_aheadIn < m_ahead.size(); ++m_aheadIn) {
        Sent& s = m_ahead[m_aheadIn];
        const bool last = m_aheadIn + 1 == m_ahead.size();
        // Its prepare's and description's answers, then its run's; a failed
        // prepare skips the others, and any failure those after it.
        std::vector<PGresult*> a = pipelineAnswers(s.prepares ? 3 : 1, false, last);
        if (s.prepares && PQresultStatus(a[0]) == PGRES_COMMAND_OK &&
            PQresultStatus(a[1]) == PGRES_COMMAND_OK)
            m_prepared.insert(s.read.sql, described(s.name, s.read.sql, a[1]));
        // Its first answer that failed: a lock not had is kept, to be raised.
        const auto failed = std::find_if(a.begin(), a.end(), [](PGresult* r) {
            const ExecStatusType t = PQresultStatus(r);
            return t != PGRES_COMMAND_OK && t != PGRES_TUPLES_OK;
        });
        if (failed == a.end()) {
            s.result = std::exchange(a.back(), nullptr);
        } else if (const char* state = PQresultErrorField(*failed, PG_DIAG_SQLSTATE);
                   state && std::strcmp(state, kLockNotHad) == 0 && !m_aheadRefused) {
            m_statement = s.read.sql;
            try {
                checked(std::exchange(*failed, nullptr), false);
            } catch (const Error& e) {
                m_aheadRefused = e;
            }
        }
        for (PGresult* r : a)
            PQclear(r);
    }
}

pg_result* Connection::TakeAhead(const QString& sql, const std::vector<Param>& values, const Prepared** out)
{
    if (!HasAhead())
        return nullptr;
    size_t k = 0;
    while (k < m_ahead.size() &&
           (m_ahead[k].taken || m_ahead[k].read.sql != sql || m_ahead[k].read.values != values))
        ++k;
    if (k == m_ahead.size())
        return nullptr;
    try {
        takeInAhead(k);
    } catch (const Error&) {
        // Lost (dropped by then): the read is run again the usual way.
        return nullptr;
    }
    Sent& s = m_ahead[k];
    s.taken = true;
    PGresult* r = std::exchange(s.result, nullptr);
    // Refused for a lock, or stopped by one refused before it.
    if (!r && m_aheadRefused)
        throw Error(*m_aheadRefused);
    *out = Prepared_(sql);
    if (r && !*out) {
        PQclear(r);
        r = nullptr;
    }
    if (m_aheadIn == m_ahead.size() &&
        std::all_of(m_ahead.cbegin(), m_ahead.cend(), [](const Sent& e) { return e.taken; }))
        clearAhead();
    return r;
}

void Connection::settleAhead()
{
    try {
        takeInAhead(m_ahead.size());
    } catch (const Error&) {
        // Lost (dropped by then): the statement that comes opens it again.
    }
    clearAhead();
}

void Connection::clearAhead()
{
    for (Sent& s : m_ahead)
        PQclear(s.result);
    m_ahead.clear();
    m_aheadIn = 0;
    m_aheadStopped = false;
    m_aheadRefused.reset();
}

std::vector<pg_result*> Connection::RunEach(const QString& sql, const std::vector<std::vector<Param>>& sets,
                                            bool binary)
{
    std::vector<PGresult*> out;
    if (sets.empty())
        return out;
    out.reserve(sets.size());
    const bool write = isWrite(sql);
    const auto clearAll = [&out] {
        for (PGresult* r : out)
            PQclear(r);
        out.clear();
    };
    try {
        // As in Run: the connection is the one the statement was prepared on.
        const QByteArray name = Prepare(sql).name;
        m_statement = sql;
        pg_conn* c = live();
        // Sent by slices, each closed by its Sync: the answers of one slice
        // are read before the next is sent.
        constexpr size_t kSlice = 1000;
        for (size_t from = 0; from < sets.size(); from += kSlice) {
            const size_t to = std::min(sets.size(), from + kSlice);
            if (!PQenterPipelineMode(c))
                checked(nullptr, write);
            bool sent = true;
            for (size_t i = from; i < to && sent; ++i) {
                const Envoi e(sets[i]);
                sent = PQsendQueryPrepared(c, name.constData(), e.count(), e.data.data(), e.lengths.data(),
                                           e.formats.data(), binary ? 1 : 0) != 0;
                // What can go goes now; the answers that come meanwhile are read in.
                if (sent)
                    await(write, false);
            }
            sent = sent && PQpipelineSync(c);
            if (!sent) {
                const QString m = message(PQerrorMessage(c));
                lose(m.isEmpty() ? QStringLiteral("The statements could not be sent.") : m, {}, write);
            }
            for (PGresult* r : pipelineAnswers(to - from, write))
                out.push_back(r);
            const PGTransactionStatusType t = PQtransactionStatus(c);
            m_inTransaction = t == PQTRANS_INTRANS || t == PQTRANS_INERROR;
            // A statement that failed stops the rest: those after it were not run.
            for (size_t i = from; i < to; ++i) {
                const ExecStatusType s = PQresultStatus(out[i]);
                if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) {
                    PGresult* failed = out[i];
                    out[i] = nullptr;
                    clearAll();
                    checked(failed, write);  // raises; an aborted one raises the server's words
                }
            }
        }
    } catch (...) {
        clearAll();
        throw;
    }
    return out;
}

Result Connection::Execute(const QString& sql, const QVariantList& values)
{
    return query(sql, values, false);
}

Result Connection::query(const QString& sql, const QVariantList& values, bool rerun)
{
    std::vector<Param> params;
    params.reserve(size_t(values.size()));
    for (const QVariant& v : values)
        params.push_back(ParamOf(v));
    PGresult* r = Run(sql, params, true, rerun);
    Result out;
    const int cols = PQnfields(r);
    for (int i = 0; i < cols; ++i)
        out.columns << QString::fromUtf8(PQfname(r, i));
    const int rows = PQntuples(r);
    out.rows.reserve(size_t(rows));
    for (int i = 0; i < rows; ++i) {
        QVariantList row;
        row.reserve(cols);
        for (int j = 0; j < cols; ++j)
            row << value(r, i, j);
        out.rows.push_back(std::move(row));
    }
    const char* affected = PQcmdTuples(r);
    out.affected = affected && *affected ? QByteArray(affected).toLongLong() : 0;
    PQclear(r);
    return out;
}

Result Connection::Read(const QString& sql, const QVariantList& values)
{
    return query(sql, values, true);
}

QVariant Connection::Scalar(const QString& sql, const QVariantList& values)
{
    const Result r = Execute(sql, values);
    return r.rows.empty() || r.rows.front().isEmpty() ? QVariant() : r.rows.front().front();
}

qint64 Connection::Insert(const QString& sql, const QVariantList& values)
{
    return Scalar(sql, values).toLongLong();
}

}  // namespace adodb::pg
