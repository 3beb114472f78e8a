#include "platform/adodb/pg/CopyIn.h"

#include <libpq-fe.h>

#include <cmath>

#include "platform/adodb/pg/Connection.h"

namespace adodb::pg {

namespace {

// Rows sent to the server in blocks of about this many bytes.
constexpr qsizetype kBlock = 256 * 1024;

// A text as COPY's text format reads it: its own marks escaped.
void appendEscaped(QByteArray& out, const QByteArray& text)
{
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
}

void appendValue(QByteArray& out, const QVariant& v)
{
    if (!v.isValid() || v.isNull()) {
        out += "\\N";
        return;
    }
    switch (v.typeId()) {
    case QMetaType::QByteArray:
        // bytea's hex form, its backslash escaped for COPY.
        out += "\\\\x";
        out += v.toByteArray().toHex();
        break;
    case QMetaType::Bool:
        out += v.toBool() ? "-1" : "0";  // the program's Booleans
        break;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (std::isnan(d))
            out += "NaN";
        else if (std::isinf(d))
            out += d > 0 ? "Infinity" : "-Infinity";
        else
            out += QByteArray::number(d, 'g', 17);
        break;
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        out += QByteArray::number(v.toLongLong());
        break;
    default:
        appendEscaped(out, v.toString().toUtf8());
    }
}

[[noreturn]] void raiseFrom(pg_conn* c, PGresult* r)
{
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    QString m = QString::fromUtf8(r ? PQresultErrorMessage(r) : "").trimmed();
    if (m.isEmpty())
        m = QString::fromUtf8(PQerrorMessage(c)).trimmed();
    ErrorKind kind = KindOfSqlState(state);
    if (PQstatus(c) != CONNECTION_OK)
        kind = ErrorKind::ConnectionLost;
    Error e(kind, QString::fromLatin1(state ? state : ""), m);
    e.write = true;
    if (r)
        PQclear(r);
    throw e;
}

// The results the end of a copy left: the first failure raised.
void drain(pg_conn* c)
{
    PGresult* failed = nullptr;
    while (PGresult* r = PQgetResult(c)) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK && !failed)
            failed = r;
        else
            PQclear(r);
    }
    if (failed || PQstatus(c) != CONNECTION_OK)
        raiseFrom(c, failed);
}

}  // namespace

CopyIn::CopyIn(Connection& cnx, const QString& table, const QStringList& columns) : m_cnx(cnx)
{
    pg_conn* c = m_cnx.Handle();
    if (!c)
        throw Error(ErrorKind::ConnectionLost, QString(), QStringLiteral("The connection is closed."));
    QStringList quoted;
    for (QString n : columns)
        quoted << u'"' + n.replace(u'"', QLatin1String("\"\"")) + u'"';
    const QString sql = QStringLiteral("COPY \"%1\" (%2) FROM STDIN")
                            .arg(QString(table).replace(u'"', QLatin1String("\"\"")), quoted.join(u','));
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    if (PQresultStatus(r) != PGRES_COPY_IN)
        raiseFrom(c, r);
    PQclear(r);
    m_open = true;
    m_buffer.reserve(kBlock + 4096);
}

CopyIn::~CopyIn()
{
    if (!m_open)
        return;
    pg_conn* c = m_cnx.Handle();
    if (!c)
        return;
    PQputCopyEnd(c, "abandoned");
    while (PGresult* r = PQgetResult(c))
        PQclear(r);
}

void CopyIn::Row(const QVariantList& values)
{
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            m_buffer += '\t';
        appendValue(m_buffer, values[i]);
    }
    m_buffer += '\n';
    if (m_buffer.size() >= kBlock)
        send();
}

void CopyIn::send()
{
    pg_conn* c = m_cnx.Handle();
    if (!m_buffer.isEmpty() && PQputCopyData(c, m_buffer.constData(), int(m_buffer.size())) != 1) {
        m_open = false;
        raiseFrom(c, nullptr);
    }
    m_buffer.clear();
}

void CopyIn::Finish()
{
    send();
    pg_conn* c = m_cnx.Handle();
    m_open = false;
    if (PQputCopyEnd(c, nullptr) != 1)
        raiseFrom(c, nullptr);
    drain(c);
}

}  // namespace adodb::pg
