// The SQLite engine's statements: values bound, steps and their failures
// (a row numbered past the program's ids among them), columns read in place;
// the hooks its connection sets (SqliteStatement.h).
#include "platform/adodb/SqliteStatement.h"

#include <limits>
#include <optional>

#include "platform/adodb/SqliteEngine.h"
#include "platform/adodb/SqliteValue.h"

namespace adodb {

namespace sqlite {

QString quoteIdent(const QString& name)
{
    QString q = name;
    q.replace(u'"', QLatin1String("\"\""));
    return u'"' + q + u'"';
}

namespace {

QString authText(const char* s)
{
    return s ? QString::fromUtf8(s) : QString();
}

}  // namespace

int authorize(void* data, int action, const char* a1, const char* a2, const char* a3, const char*)
{
    const Authorizer* a = static_cast<const Authorizer*>(data);
    WriteKind kind;
    QString schema;
    QString table;
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        table = authText(a1);
        schema = authText(a3);
        kind = action == SQLITE_INSERT ? WriteKind::Insert
               : action == SQLITE_UPDATE ? WriteKind::Update
                                         : WriteKind::Delete;
        // The engine's own tables: the schema changes with a design statement, whose
        // own action is asked next; sequences and statistics follow the writes they serve.
        if (table.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            return SQLITE_OK;
        break;
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_VIEW:
        kind = WriteKind::Design;
        table = authText(a1);
        schema = authText(a3);
        break;
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TRIGGER:
        // Named by the table they belong to.
        kind = WriteKind::Design;
        table = authText(a2);
        schema = authText(a3);
        break;
    case SQLITE_ALTER_TABLE:
        kind = WriteKind::Design;
        schema = authText(a1);
        table = authText(a2);
        break;
    default:
        return SQLITE_OK;
    }
    if (schema.isEmpty())
        schema = QStringLiteral("main");
    if (schema == QLatin1String("temp"))
        return SQLITE_OK;
    if (kind == WriteKind::Insert && a->inserts)
        a->inserts->emplace_back(schema, table);
    return !a->guard || a->guard(kind, schema, table) ? SQLITE_OK : SQLITE_DENY;
}

const Authorizer& refuseAll()
{
    static const Authorizer none{[](WriteKind, const QString&, const QString&) { return false; }};
    return none;
}

void rowWritten(void* data, int op, const char* schema, const char* table, sqlite3_int64 id)
{
    auto* p = static_cast<PastLargest*>(data);
    for (const auto& [s, t] : p->unmarked)
        if (qstricmp(table, t.constData()) == 0 && qstrcmp(schema, s.constData()) == 0)
            ++p->unmarkedRows;
    if (op != SQLITE_INSERT || id <= kLargestId || qstrcmp(schema, "temp") == 0)
        return;
    if (!p->pending) {
        p->table = QString::fromUtf8(table);
        p->id = id;
    }
    p->pending = true;
    ++p->made;
}

int commitAsked(void* data)
{
    return static_cast<PastLargest*>(data)->pending ? 1 : 0;
}

void rolledBack(void* data)
{
    static_cast<PastLargest*>(data)->pending = false;
}

vb::Error numberingFull(const QString& table, qint64 reached, const char* source, int code)
{
    vb::Error e =
        LayerError(vb::ErrDbUnspecified,
                   QStringLiteral("No id is left for a new row of '%1': its rows are numbered up to %2.")
                       .arg(table)
                       .arg(reached),
                   source, code, true);
    e.fault = int(Fault::NumberingFull);
    e.values = QStringList{table, QString::number(reached)};
    return e;
}

namespace {

// The table of inserts whose numbering is at the engine's own end (the
// engine then says its disk is full): its name and that number; none when
// the numbering of each still goes on.
std::optional<std::pair<QString, qint64>>
numberingAtEnd(sqlite3* db, const std::vector<std::pair<QString, QString>>& inserts)
{
    constexpr qint64 kEnd = std::numeric_limits<qint64>::max();
    for (const auto& [schema, table] : inserts) {
        // The number it goes on from: its sequence as the engine reads it, or its largest row id.
        const QByteArray sql =
            QStringLiteral(
                "SELECT max(ifnull((SELECT CAST(seq AS INTEGER) FROM %1.sqlite_sequence WHERE name = ?1 "
                "ORDER BY rowid LIMIT 1), 0), ifnull((SELECT max(rowid) FROM %1.%2), 0))")
                .arg(quoteIdent(schema), quoteIdent(table))
                .toUtf8();
        sqlite3_stmt* s = nullptr;
        qint64 reached = 0;
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s, nullptr) == SQLITE_OK &&
            bindText(s, 1, table) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            reached = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
        if (reached == kEnd)
            return std::pair{table, reached};
    }
    return std::nullopt;
}

}  // namespace

void SqliteStatement::Bind(int n, const QVariant& v, QByteArray* keep)
{
    // A list of ids comes only under a test's dialect that binds arrays:
    // bound as a JSON array, which json_each reads.
    if (v.typeId() >= QMetaType::User && v.typeId() == qMetaTypeId<QList<qint64>>()) {
        QByteArrayList ids;
        for (const qint64 id : v.value<QList<qint64>>())
            ids << QByteArray::number(id);
        const QByteArray json = '[' + ids.join(',') + ']';
        check(sqlite3_bind_text64(m_s, n, json.constData(), sqlite3_uint64(json.size()), SQLITE_TRANSIENT,
                                  SQLITE_UTF8));
        return;
    }
    check(bindValue(m_s, n, v, keep));
}

bool SqliteStatement::Step()
{
    if (m_design)
        ++*m_design;
    const quint64 past = m_past ? m_past->made : 0;
    const int rc = sqlite3_step(m_s);
    // A row numbered past the program's ids: refused, its transaction kept from committing.
    if (m_past && (m_past->made != past || rc == SQLITE_CONSTRAINT_COMMITHOOK)) {
        sqlite3_reset(m_s);
        throw numberingFull(m_past->table, m_past->id - 1, m_source,
                            rc == SQLITE_DONE ? SQLITE_FULL : rc);
    }
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    if ((rc & 0xFF) == SQLITE_FULL && !m_inserts.empty())
        if (const auto end = numberingAtEnd(m_db, m_inserts))
            throw numberingFull(end->first, end->second, m_source, rc);
    throw SqliteError(m_db, rc, m_source, m_s);
}

void SqliteStatement::Reset(bool clearValues)
{
    sqlite3_reset(m_s);
    if (clearValues)
        sqlite3_clear_bindings(m_s);
}

QString SqliteStatement::DeclaredType(int i) const
{
    const char* d = sqlite3_column_decltype(m_s, i);
    return d ? QString::fromUtf8(d) : QString();
}

ValueType SqliteStatement::Type(int i) const
{
    switch (sqlite3_column_type(m_s, i)) {
    case SQLITE_INTEGER:
        return ValueType::Integer;
    case SQLITE_FLOAT:
        return ValueType::Real;
    case SQLITE_TEXT:
        return ValueType::Text;
    case SQLITE_BLOB:
        return ValueType::Blob;
    default:
        return ValueType::Null;
    }
}

QByteArrayView SqliteStatement::Bytes(int i) const
{
    // The text form first: a blob's pointer stays, a number is made a text.
    const char* p = sqlite3_column_type(m_s, i) == SQLITE_BLOB
                        ? static_cast<const char*>(sqlite3_column_blob(m_s, i))
                        : reinterpret_cast<const char*>(sqlite3_column_text(m_s, i));
    return QByteArrayView(p, sqlite3_column_bytes(m_s, i));
}

QString SqliteStatement::Traced() const
{
    char* sql = sqlite3_expanded_sql(m_s);
    const QString t = sql ? QString::fromUtf8(sql) : QString::fromUtf8(sqlite3_sql(m_s));
    sqlite3_free(sql);
    return t;
}

void SqliteStatement::check(int rc)
{
    if (rc != SQLITE_OK) {
        sqlite3_reset(m_s);
        throw SqliteError(m_db, rc, m_source);
    }
}
}  // namespace sqlite

QVariant Statement::Value(int i) const
{
    switch (Type(i)) {
    case ValueType::Integer:
        return QVariant(qlonglong(Integer(i)));
    case ValueType::Real:
        return QVariant(Real(i));
    case ValueType::Text:
        return QVariant(Text(i));
    case ValueType::Blob: {
        const QByteArrayView b = Bytes(i);
        return QVariant(QByteArray(b.data(), b.size()));
    }
    default:
        return QVariant();
    }
}

}  // namespace adodb
