#include "platform/adodb/pg/Connection.h"

#include <libpq-fe.h>

#include <QtCore/QByteArray>
#include <cmath>
#include <cstring>

namespace adodb::pg {

namespace {

// Type numbers of the server's built-in types (pg_type.oid): fixed since long.
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kChar = 18,
    kName = 19,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kBpChar = 1042,
    kVarChar = 1043,
    kNumeric = 1700,
};

template <class T> T bigEndian(const char* p, int n)
{
    uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | uint8_t(p[i]);
    T out;
    if constexpr (sizeof(T) == 8) {
        std::memcpy(&out, &v, 8);
    } else if constexpr (sizeof(T) == 4) {
        const uint32_t w = uint32_t(v);
        std::memcpy(&out, &w, 4);
    } else {
        const uint16_t w = uint16_t(v);
        std::memcpy(&out, &w, 2);
    }
    return out;
}

// numeric in binary: digit count, weight, sign, scale, then base-10000 digits.
QVariant numericValue(const char* p, int n)
{
    if (n < 8)
        return {};
    const int ndigits = bigEndian<int16_t>(p, 2);
    const int weight = bigEndian<int16_t>(p + 2, 2);
    const uint16_t sign = bigEndian<uint16_t>(p + 4, 2);
    if (sign == 0xC000)
        return std::nan("");
    QByteArray s = sign == 0x4000 ? "-" : "";
    QByteArray digits;
    for (int i = 0; i < ndigits && 8 + 2 * i + 1 < n; ++i)
        digits += QByteArray::number(bigEndian<int16_t>(p + 8 + 2 * i, 2)).rightJustified(4, '0');
    s += (digits.isEmpty() ? QByteArray("0") : digits) + "e" + QByteArray::number(4 * (weight + 1 - ndigits));
    return s.toDouble();
}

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
        return int(bigEndian<int16_t>(p, 2));
    case kInt4:
        return int(bigEndian<int32_t>(p, 4));
    case kInt8:
        return qlonglong(bigEndian<int64_t>(p, 8));
    case kOid:
        return uint(bigEndian<uint32_t>(p, 4));
    case kFloat4:
        return double(bigEndian<float>(p, 4));
    case kFloat8:
        return bigEndian<double>(p, 8);
    case kNumeric:
        return numericValue(p, n);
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

// A value as the server reads it: text in the C locale, bytes as they are.
struct Param {
    QByteArray data;
    bool null = false;
    bool binary = false;
};

Param param(const QVariant& v)
{
    Param p;
    if (!v.isValid() || v.isNull()) {
        p.null = true;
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

QString message(const char* m)
{
    return QString::fromUtf8(m).trimmed();
}

}  // namespace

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
        throw Error(ErrorKind::ConnectionLost, QStringLiteral("08001"), m);
    }
    PQsetClientEncoding(c, "UTF8");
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

// The result of a statement that went through; the server's error raised otherwise.
void* Connection::checked(void* result, const QString& sql) const
{
    PGresult* r = static_cast<PGresult*>(result);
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
    for (const char* w : {"INSERT", "UPDATE", "DELETE", "COMMIT"})
        e.write = e.write || sql.startsWith(QLatin1String(w), Qt::CaseInsensitive);
    PQclear(r);
    throw e;
}

void Connection::ExecuteScript(const QString& sql)
{
    PQclear(static_cast<PGresult*>(checked(PQexec(live(), sql.toUtf8().constData()), sql)));
}

Result Connection::Execute(const QString& sql, const QVariantList& values)
{
    pg_conn* c = live();
    auto it = m_prepared.constFind(sql);
    if (it == m_prepared.constEnd()) {
        const QByteArray name = "vadu" + QByteArray::number(++m_named);
        PQclear(static_cast<PGresult*>(
            checked(PQprepare(c, name.constData(), sql.toUtf8().constData(), 0, nullptr), sql)));
        it = m_prepared.insert(sql, name);
    }
    std::vector<Param> params;
    params.reserve(size_t(values.size()));
    for (const QVariant& v : values)
        params.push_back(param(v));
    std::vector<const char*> data;
    std::vector<int> lengths;
    std::vector<int> formats;
    for (const Param& p : params) {
        data.push_back(p.null ? nullptr : p.data.constData());
        lengths.push_back(int(p.data.size()));
        formats.push_back(p.binary ? 1 : 0);
    }
    PGresult* r = PQexecPrepared(c, it.value().constData(), int(params.size()), data.data(), lengths.data(),
                                 formats.data(), 1);
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    if (state && std::strcmp(state, "0A000") == 0 && PQtransactionStatus(c) == PQTRANS_IDLE && !m_retrying) {
        // The table changed shape since the statement was kept (an upgrade
        // added a column): prepared again, outside a transaction only, as
        // the failure ended the caller's.
        PQclear(r);
        PQclear(PQexec(c, ("DEALLOCATE " + it.value()).constData()));
        m_prepared.erase(it);
        m_retrying = true;
        try {
            Result again = Execute(sql, values);
            m_retrying = false;
            return again;
        } catch (...) {
            m_retrying = false;
            throw;
        }
    }
    checked(r, sql);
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
