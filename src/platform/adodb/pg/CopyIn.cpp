/*
 * Loads rows into a table through COPY in text format. The constructor starts the copy, rows
 * gather in a buffer that goes out in blocks, and Finish sends the rest and ends it. A copy
 * destroyed before Finish is ended with an error instead, so the server keeps none of its rows.
 */
#include "platform/adodb/pg/CopyIn.h"

#include "platform/adodb/pg/Connection.h"

namespace adodb::pg {

namespace {

// Rows sent to the server in blocks of about this many bytes.
constexpr qsizetype kBlock = 256 * 1024;

// A text as COPY's text format reads it: its own marks escaped.
void appendEscaped(QByteArray& out, const QByteArray& text)
{
    // A text of backslash and N leaves with its backslash doubled, so it is not read as the Null
    // mark.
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
        // The bytes 01 FF leave as \\x01ff, which COPY reads as \x01ff.
        out += v.toByteArray().toHex();
        break;
    case QMetaType::Bool:
        out += v.toBool() ? "-1" : "0";  // the program's Booleans
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        out += NumberText(v.toDouble());
        break;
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

}  // namespace

CopyIn::CopyIn(Connection& cnx, const QString& table, const QStringList& columns) : m_cnx(cnx)
{
    QStringList quoted;
    for (QString n : columns)
        quoted << u'"' + n.replace(u'"', QLatin1String("\"\"")) + u'"';
    m_cnx.StartCopy(QStringLiteral("COPY \"%1\" (%2) FROM STDIN")
                        .arg(QString(table).replace(u'"', QLatin1String("\"\"")), quoted.join(u',')));
    m_open = true;
    m_buffer.reserve(kBlock + 4096);
}

CopyIn::~CopyIn()
{
    if (!m_open || !m_cnx.Handle())
        return;
    // A destructor must not let an exception out.
    try {
        m_cnx.EndCopy("abandoned");
    } catch (...) {
        // The link gone: the copy goes with its transaction.
    }
}

void CopyIn::Row(const QVariantList& values)
{
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            m_buffer += '\t';
        appendValue(m_buffer, values[i]);
    }
    m_buffer += '\n';
    // Checked only after a whole row, so a block may exceed kBlock by the last row's length.
    if (m_buffer.size() >= kBlock)
        send();
}

void CopyIn::send()
{
    if (!m_buffer.isEmpty()) {
        try {
            m_cnx.PutCopyData(m_buffer);
        } catch (...) {
            // Keeps the destructor from ending a copy whose send failed.
            m_open = false;
            throw;
        }
    }
    m_buffer.clear();
}

void CopyIn::Finish()
{
    send();
    // Cleared first: if EndCopy raises, the destructor does not end the copy a second time.
    m_open = false;
    m_cnx.EndCopy();
}

}  // namespace adodb::pg
