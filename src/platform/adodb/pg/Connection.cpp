#include "platform/adodb/pg/Connection.h"
#include "platform/adodb/pg/Wire.h"

#include "platform/vb/Vb.h"

#include <libpq-fe.h>

#include <QtCore/QByteArray>
#include <cmath>
#include <cstring>

namespace adodb::pg {

using namespace wire;

namespace {

// Statements kept prepared on one connection before they are let go.
constexpr qsizetype kKeptStatements = 2000;

QVariant value(const PGresult* r, int row, int col)
{
    if (PQgetisnull(r, row, col))
        return {};
    const char* p = PQgetvalue(r, row, col);
    const int n = PQgetlength(r, row, col);
    switch (PQftype(r, col)) {
    case kBool:
        return bool(n > 0 && p[0]);
    case kInt2:
        return int(bigEndian<int16_t>(p));
    case kInt4:
        return int(bigEndian<int32_t>(p));
    case kInt8:
        return qlonglong(bigEndian<int64_t>(p));
    case kOid:
        return uint(bigEndian<uint32_t>(p));
    case kFloat4:
        return double(bigEndian<float>(p));
    case kFloat8:
        return bigEndian<double>(p);
    case kNumeric:
        return NumericValue(p, n);
    case kText:
    case kVarChar:
    case kBpChar:
    case kName:
    case kChar:
        return QString::fromUtf8(p, n);
    default:
        return QByteArray(p, n);
    }
}

QString message(const char* m)
{
    return QString::fromUtf8(m).trimmed();
}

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

// numeric in binary: digit count, weight, sign, scale, then base-10000 digits.
double NumericValue(const char* p, int n)
{
    if (n < 8)
        return 0;
    const int ndigits = bigEndian<int16_t>(p);
    const int weight = bigEndian<int16_t>(p + 2);
    const uint16_t sign = bigEndian<uint16_t>(p + 4);
    if (sign == 0xC000)
        return std::nan("");
    QByteArray s = sign == 0x4000 ? "-" : "";
    QByteArray digits;
    for (int i = 0; i < ndigits && 8 + 2 * i + 1 < n; ++i)
        digits += QByteArray::number(bigEndian<int16_t>(p + 8 + 2 * i)).rightJustified(4, '0');
    s += (digits.isEmpty() ? QByteArray("0") : digits) + "e" + QByteArray::number(4 * (weight + 1 - ndigits));
    return s.toDouble();
}

Param ParamOf(const QVariant& v)
{
    Param p;
    if (!v.isValid() || v.isNull()) {
        p.null = true;
        return p;
    }
    // A list of ids: an array in the server's text form.
    if (v.metaType() == QMetaType::fromType<QList<qint64>>() || v.typeId() == QMetaType::QVariantList) {
        QByteArrayList ids;
        if (v.typeId() == QMetaType::QVariantList)
            for (const QVariant& id : v.toList())
                ids << QByteArray::number(id.toLongLong());
        else
            for (const qint64 id : v.value<QList<qint64>>())
                ids << QByteArray::number(id);
        p.data = '{' + ids.join(',') + '}';
        return p;
    }
    switch (v.typeId()) {
    case QMetaType::QByteArray:
        p.data = v.toByteArray();
        p.binary = true;
        break;
    case QMetaType::Bool:
        p.data = v.toBool() ? "-1" : "0";  // the program's Booleans
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        p.data = QByteArray::number(v.toLongLong());
        break;
    case QMetaType::QDate:
        p.data = QByteArray::number(vb::toOle(v.toDate()), 'g', 17);
        break;
    case QMetaType::QDateTime:
        p.data = QByteArray::number(vb::toOle(v.toDateTime()), 'g', 17);
        break;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (std::isnan(d))
            p.data = "NaN";
        else if (std::isinf(d))
            p.data = d > 0 ? "Infinity" : "-Infinity";
        else
            p.data = QByteArray::number(d, 'g', 17);
        break;
    }
    default:
        p.data = v.toString().toUtf8();
    }
    return p;
}

Connection::~Connection()
{
    Close();
}

void Connection::Open(const QString& conninfo)
{
    Close();
    PGconn* c = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK) {
        const QString m = message(PQerrorMessage(c));
        PQfinish(c);
        // libpq gives the server's refusal in words only (English unless the
        // server speaks another language): a missing database and a refused
        // user are told from a server that cannot be reached.
        const auto says = [&m](const char* w) { return m.contains(QLatin1String(w), Qt::CaseInsensitive); };
        if (says("database \"") && says("does not exist"))
            throw Error(ErrorKind::NotFound, QStringLiteral("3D000"), m);
        if (says("authentication failed") || (says("role \"") && says("does not exist")))
            throw Error(ErrorKind::Denied, QStringLiteral("28000"), m);
        throw Error(ErrorKind::ConnectionLost, QStringLiteral("08001"), m);
    }
    PQsetClientEncoding(c, "UTF8");
    // The server's notices (an object already there, skipped) are not the user's business.
    PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
    m_conn = c;
    m_prepared.clear();
    // A lock held by another user is waited for a while, then reported busy.
    ExecuteScript(QStringLiteral("SET lock_timeout = 5000"));
}

void Connection::Close()
{
    if (m_conn)
        PQfinish(m_conn);
    m_conn = nullptr;
    m_prepared.clear();
}

int Connection::ServerVersion() const
{
    return m_conn ? PQserverVersion(m_conn) : 0;
}

pg_conn* Connection::live() const
{
    if (!m_conn)
        throw Error(ErrorKind::ConnectionLost, QString(), QStringLiteral("The connection is closed."));
    return m_conn;
}

pg_result* Connection::Checked(pg_result* r, bool write) const
{
    const ExecStatusType s = PQresultStatus(r);
    if (r && (s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK || s == PGRES_EMPTY_QUERY))
        return r;
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    QString m = message(r ? PQresultErrorMessage(r) : "");
    if (m.isEmpty())
        m = message(PQerrorMessage(m_conn));
    ErrorKind kind = KindOfSqlState(state);
    if (PQstatus(m_conn) != CONNECTION_OK)
        kind = ErrorKind::ConnectionLost;
    Error e(kind, QString::fromLatin1(state ? state : ""), m);
    e.write = write;
    PQclear(r);
    throw e;
}

void Connection::ExecuteScript(const QString& sql)
{
    if (isDesign(sql))
        ++m_designs;
    PQclear(Checked(PQexec(live(), sql.toUtf8().constData()), isWrite(sql)));
}

const Prepared& Connection::Prepare(const QString& sql)
{
    pg_conn* c = live();
    auto it = m_prepared.find(sql);
    if (it != m_prepared.end())
        return *it;
    if (m_prepared.size() >= kKeptStatements) {
        // Texts made anew for each use (lists of values) would be kept for
        // ever: the server forgets them all, and they are prepared again.
        PQclear(PQexec(c, "DEALLOCATE ALL"));
        m_prepared.clear();
    }
    Prepared p;
    p.name = "vadu" + QByteArray::number(++m_named);
    p.design = isDesign(sql);
    PGresult* d = prepareAndDescribe(c, p.name, sql.toUtf8());
    for (int i = 0; i < PQnparams(d); ++i)
        p.parameters.push_back(PQparamtype(d, i));
    for (int i = 0; i < PQnfields(d); ++i)
        p.columns.push_back({QString::fromUtf8(PQfname(d, i)), PQftype(d, i), PQftable(d, i), PQftablecol(d, i)});
    PQclear(d);
    return *m_prepared.insert(sql, std::move(p));
}

// The statement prepared and described in one round trip: both sent with one
// Sync (libpq's pipeline mode), the description taken once the prepare went
// through. A failed prepare skips the description; its error is raised, the
// connection left out of pipeline mode.
pg_result* Connection::prepareAndDescribe(pg_conn* c, const QByteArray& name, const QByteArray& sql)
{
    if (!PQenterPipelineMode(c)) {
        PQclear(Checked(PQprepare(c, name.constData(), sql.constData(), 0, nullptr), false));
        return Checked(PQdescribePrepared(c, name.constData()), false);
    }
    PGresult* answers[2] = {nullptr, nullptr};  // the prepare's, the description's
    if (PQsendPrepare(c, name.constData(), sql.constData(), 0, nullptr) &&
        PQsendDescribePrepared(c, name.constData()) && PQpipelineSync(c)) {
        // Each answer is followed by a null; the Sync's own closes the exchange.
        for (PGresult*& answer : answers) {
            while (PGresult* r = PQgetResult(c)) {
                if (!answer)
                    answer = r;
                else
                    PQclear(r);
            }
            if (!answer)
                break;  // nothing more comes: the connection failed
        }
        if (answers[1]) {
            while (PGresult* r = PQgetResult(c)) {
                const bool synced = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
                PQclear(r);
                if (synced)
                    break;
            }
        }
    }
    PQexitPipelineMode(c);
    if (PQresultStatus(answers[0]) != PGRES_COMMAND_OK) {
        PQclear(answers[1]);
        Checked(answers[0], false);  // raises
    }
    PQclear(answers[0]);
    return Checked(answers[1], false);
}

pg_result* Connection::Run(const QString& sql, const std::vector<Param>& values, bool binary)
{
    pg_conn* c = live();
    const Prepared& prepared = Prepare(sql);
    const QByteArray name = prepared.name;
    if (prepared.design)
        ++m_designs;
    std::vector<const char*> data;
    std::vector<int> lengths;
    std::vector<int> formats;
    data.reserve(values.size());
    lengths.reserve(values.size());
    formats.reserve(values.size());
    for (const Param& p : values) {
        data.push_back(p.null ? nullptr : p.data.constData());
        lengths.push_back(int(p.data.size()));
        formats.push_back(p.binary ? 1 : 0);
    }
    PGresult* r = PQexecPrepared(c, name.constData(), int(values.size()), data.data(), lengths.data(),
                                 formats.data(), binary ? 1 : 0);
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    if (state && std::strcmp(state, "0A000") == 0 && PQtransactionStatus(c) == PQTRANS_IDLE && !m_retrying) {
        // The table changed shape since the statement was kept (an upgrade
        // added a column): prepared again, outside a transaction only, as
        // the failure ended the caller's.
        PQclear(r);
        PQclear(PQexec(c, ("DEALLOCATE " + name).constData()));
        m_prepared.remove(sql);
        m_retrying = true;
        try {
            PGresult* again = Run(sql, values, binary);
            m_retrying = false;
            return again;
        } catch (...) {
            m_retrying = false;
            throw;
        }
    }
    return Checked(r, isWrite(sql));
}

Result Connection::Execute(const QString& sql, const QVariantList& values)
{
    std::vector<Param> params;
    params.reserve(size_t(values.size()));
    for (const QVariant& v : values)
        params.push_back(ParamOf(v));
    PGresult* r = Run(sql, params);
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

QVariant Connection::Scalar(const QString& sql, const QVariantList& values)
{
    const Result r = Execute(sql, values);
    return r.rows.empty() || r.rows.front().isEmpty() ? QVariant() : r.rows.front().front();
}

qint64 Connection::Insert(const QString& sql, const QVariantList& values)
{
    return Scalar(sql, values).toLongLong();
}

void Connection::Begin()
{
    ExecuteScript(QStringLiteral("BEGIN ISOLATION LEVEL SERIALIZABLE"));
}

void Connection::Commit()
{
    // A transaction a statement failed in is rolled back by COMMIT, without an error.
    const bool failed = PQtransactionStatus(live()) == PQTRANS_INERROR;
    ExecuteScript(QStringLiteral("COMMIT"));
    if (failed)
        throw Error(ErrorKind::Other, QStringLiteral("25P02"),
                    QStringLiteral("The transaction was rolled back: one of its statements failed."));
}

void Connection::Rollback()
{
    ExecuteScript(QStringLiteral("ROLLBACK"));
}

bool Connection::InTransaction() const
{
    return m_conn && PQtransactionStatus(m_conn) != PQTRANS_IDLE;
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
