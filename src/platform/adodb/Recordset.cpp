#include "platform/adodb/Recordset.h"
#include "platform/adodb/SqliteValue.h"
#include "platform/vb/Vb.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sqlite3.h>
#include <utility>

#include "platform/adodb/Collation.h"
#include "platform/adodb/Connection.h"
#include "platform/vb/Error.h"

namespace adodb {

namespace {

const QString kSource = QStringLiteral("adodb.Recordset");

constexpr int kLongText8 = 201;  // long 8-bit text of older files: handled as memo
constexpr int kVariant = 12;     // a column declared without a type
constexpr long kLongSize = 1073741823;
// Rows read ahead by one statement. Each statement outside a transaction
// takes and drops the file's read lock, so a walk reads growing pages.
constexpr int kFirstPage = 32;
constexpr int kRangePage = 512;      // rows by a range of ids
constexpr int kListPage = 256;       // rows by a list of ids (bound values)
constexpr qint64 kRangeSpan = 8192;  // most rows a range read may hold
constexpr int kStatementCache = 64;  // filter, find and write statements kept

[[noreturn]] void raise(long number, const QString& description)
{
    throw vb::Error(number, description, kSource);
}

// s: the statement that failed, when there is one (it tells a write from a read).
[[noreturn]] void raiseEngine(sqlite3* db, int code, sqlite3_stmt* s = nullptr)
{
    const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
    long number = vb::ErrDbUnspecified;
    switch (code & 0xFF) {
    case SQLITE_CONSTRAINT:
    case SQLITE_TOOBIG:
    case SQLITE_MISMATCH:
        number = vb::ErrDbIntegrity;
        break;
    case SQLITE_ERROR:
        number = msg.startsWith(QLatin1String("no such table")) ? vb::ErrDbNoTable : vb::ErrDbSyntax;
        break;
    case SQLITE_AUTH:
        // Refused by the connection's write guard.
        number = vb::ErrDbPermission;
        break;
    default:
        break;
    }
    // The engine's code stays with the error: the program words it for the user.
    vb::Error e(number, msg, kSource);
    e.lastDllError = code;
    e.write = (code & 0xFF) == SQLITE_AUTH || (s && !sqlite3_stmt_readonly(s));
    throw e;
}

[[noreturn]] void noCurrentRecord()
{
    raise(vb::ErrNoCurrentRecord,
          QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
}

bool traceEnabled()
{
    const char* v = std::getenv("VADU_TRACE_SQL");
    return v && v[0] == '1';
}

QString quoteIdent(const QString& name)
{
    QString q = name;
    q.replace(u'"', QLatin1String("\"\""));
    return u'"' + q + u'"';
}

// "[Name]" or "\"Name\"" as written in a source, to the bare name.
QString unquote(QString name)
{
    if (name.size() >= 2 &&
        ((name.front() == u'[' && name.back() == u']') || (name.front() == u'"' && name.back() == u'"')))
        name = name.mid(1, name.size() - 2);
    return name;
}

// Finalizes its statement; statements are always reset after use, so that no
// read stays open and blocks another connection's write.
struct Stmt {
    sqlite3_stmt* s = nullptr;
    Stmt() = default;
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    ~Stmt() { sqlite3_finalize(s); }
};

struct Use {
    sqlite3_stmt* s;
    ~Use() { sqlite3_reset(s); }
};

// Binds a value in its stored form (what toStorage gives, or what was read).

// A stored value of a cached row; texts point into the page's arena, so
// reading ahead costs no allocation per value.
struct Cell {
    int type = SQLITE_NULL;
    int len = 0;
    union {
        qint64 i;
        double d;
        qint64 off;
    } u{};
};

struct Column {
    QString name;
    QString ident;  // quoted for SQL
    int type = adVarWChar;
    long size = 0;
    bool isText = false;
    bool isLong = false;  // memo or long binary: read when asked, not with the row
    int slot = -1;        // place in a cached or snapshot row
    char affinity = 'B';  // the engine's: Integer, Numeric, Real, Text, Blob
};

// The engine's column affinity of a declared type, by its rules.
char affinityOf(const QString& declared)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("INT")))
        return 'I';
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) ||
        t.contains(QLatin1String("TEXT")))
        return 'T';
    if (t.contains(QLatin1String("BLOB")) || t.trimmed().isEmpty())
        return 'B';
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) ||
        t.contains(QLatin1String("DOUB")))
        return 'R';
    return 'N';
}

bool isTextType(int t)
{
    return t == adVarWChar || t == adLongVarWChar || t == kLongText8;
}

// Declared column type to a field type, by the same names the catalog reads
// (Jet's own names included: a TEXT without width is a text of 255).
void typeFromDecl(const QString& declared, Column& c)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*([A-Za-z ]*?)\\s*(?:\\(\\s*(\\d+)[^)]*\\))?\\s*$"));
    const QRegularExpressionMatch m = re.match(declared);
    const QString t = (m.hasMatch() ? m.captured(1) : declared).trimmed().toUpper();
    const long width = m.hasMatch() && !m.captured(2).isEmpty() ? m.captured(2).toLong() : 0;
    auto is = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (t == QLatin1String(n))
                return true;
        return false;
    };
    if (t.isEmpty()) {
        c.type = kVariant;
        c.size = 16;
    } else if (is({"INTEGER", "INT", "LONG", "BIGINT", "COUNTER", "AUTOINCREMENT"})) {
        c.type = adInteger;
        c.size = 4;
    } else if (is({"SMALLINT", "SHORT", "INT2"})) {
        c.type = adSmallInt;
        c.size = 2;
    } else if (is({"TINYINT", "BYTE"})) {
        c.type = adUnsignedTinyInt;
        c.size = 1;
    } else if (is({"REAL", "SINGLE", "FLOAT4"})) {
        c.type = adSingle;
        c.size = 4;
    } else if (is({"DOUBLE", "FLOAT", "FLOAT8", "NUMERIC", "DECIMAL", "NUMBER"})) {
        c.type = adDouble;
        c.size = 8;
    } else if (is({"CURRENCY", "MONEY"})) {
        c.type = adCurrency;
        c.size = 8;
    } else if (is({"DATETIME", "DATE", "TIME", "TIMESTAMP"})) {
        c.type = adDate;
        c.size = 8;
    } else if (is({"BOOLEAN", "BIT", "YESNO", "LOGICAL"})) {
        c.type = adBoolean;
        c.size = 2;
    } else if (is({"BLOB", "LONGBINARY", "IMAGE", "OLEOBJECT", "GENERAL"})) {
        c.type = adLongVarBinary;
        c.size = kLongSize;
    } else if (is({"LONGTEXT", "MEMO", "LONGCHAR", "NOTE", "CLOB"})) {
        c.type = adLongVarWChar;
        c.size = kLongSize;
    } else {
        c.type = adVarWChar;
        c.size = width > 0 ? width : 255;
    }
    c.isText = isTextType(c.type);
    c.isLong = c.type == adLongVarWChar || c.type == adLongVarBinary || c.type == kLongText8;
}

// Type of a snapshot column without a declared type, from its first value.
void typeFromValue(const QVariant& v, Column& c)
{
    switch (v.typeId()) {
    case QMetaType::LongLong:
        c.type = adInteger;
        c.size = 4;
        break;
    case QMetaType::Double:
        c.type = adDouble;
        c.size = 8;
        break;
    case QMetaType::QByteArray:
        c.type = adLongVarBinary;
        c.size = kLongSize;
        break;
    default:
        c.type = adVarWChar;
        c.size = 255;
        break;
    }
    c.isText = isTextType(c.type);
}

QVariant toUser(const QVariant& st, const Column& c)
{
    if (st.isNull())
        return QVariant();
    switch (c.type) {
    case adBoolean:
        if (st.typeId() == QMetaType::LongLong || st.typeId() == QMetaType::Double)
            return QVariant(st.toDouble() != 0);
        return st;
    case adSmallInt:
    case adInteger:
    case adUnsignedTinyInt:
        if (st.typeId() == QMetaType::LongLong) {
            const qlonglong v = integerOf(st);
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
                return QVariant(int(v));
        }
        return st;
    case adSingle:
    case adDouble:
    case adCurrency:
    case adDate:
        if (st.typeId() == QMetaType::LongLong)
            return QVariant(st.toDouble());
        return st;
    default:
        return st;
    }
}

[[noreturn]] void mismatch(const Column& c, const QVariant& v)
{
    raise(vb::ErrTypeMismatch,
          QStringLiteral("Data type mismatch: '%1' does not fit the field '%2'.").arg(v.toString(), c.name));
}

// A 32-bit, 16-bit or 8-bit unsigned integer column.
bool isIntegerColumn(const Column& c)
{
    return c.type == adInteger || c.type == adSmallInt || c.type == adUnsignedTinyInt;
}

// An integer column holds a 16-bit, 8-bit unsigned or 32-bit value.
void checkIntegerRange(qlonglong n, const Column& c)
{
    const qlonglong lo = c.type == adSmallInt ? -32768 : c.type == adUnsignedTinyInt ? 0 : INT32_MIN;
    const qlonglong hi = c.type == adSmallInt ? 32767 : c.type == adUnsignedTinyInt ? 255 : INT32_MAX;
    if (n < lo || n > hi)
        raise(vb::ErrDbIntegrity,
              QStringLiteral("Numeric field overflow: %1 does not fit the field '%2'.").arg(n).arg(c.name));
}

// A value given by the program to the form stored in the column. checkWidth:
// an over-long text is refused (filters compare with any length).
QVariant toStorage(const QVariant& v, const Column& c, bool checkWidth)
{
    if (v.isNull())
        return QVariant();
    const int id = v.typeId();
    auto number = [&](double& out) {
        if (id == QMetaType::Bool) {
            out = v.toBool() ? -1 : 0;
            return true;
        }
        if (id == QMetaType::QDate) {
            out = vb::toOle(v.toDate());
            return true;
        }
        if (id == QMetaType::QDateTime) {
            out = vb::toOle(v.toDateTime());
            return true;
        }
        if (id == QMetaType::Double) {
            out = *static_cast<const double*>(v.constData());
            return std::isfinite(out);
        }
        bool ok = false;
        out = id == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
        return ok && std::isfinite(out);
    };
    switch (c.type) {
    case adVarWChar:
    case adLongVarWChar:
    case kLongText8: {
        const QString s = id == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
        if (checkWidth && c.type == adVarWChar && c.size > 0 && s.size() > c.size)
            raise(vb::ErrDbIntegrity,
                  QStringLiteral("The field '%1' is too small to accept the amount of data you attempted to "
                                 "add (%2 characters, %3 allowed).")
                      .arg(c.name)
                      .arg(s.size())
                      .arg(c.size));
        return QVariant(s);
    }
    case adLongVarBinary:
        return QVariant(id == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray());
    case adBoolean: {
        double d = 0;
        if (id == QMetaType::QString) {
            const QString s = v.toString().trimmed();
            if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                return QVariant(qlonglong(-1));
            if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                return QVariant(qlonglong(0));
        }
        if (!number(d))
            mismatch(c, v);
        return QVariant(qlonglong(d != 0 ? -1 : 0));
    }
    case adSmallInt:
    case adInteger:
    case adUnsignedTinyInt: {
        qlonglong n = 0;
        if (id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::UInt ||
            id == QMetaType::Short || id == QMetaType::UShort || id == QMetaType::Long) {
            n = integerOf(v);
        } else {
            double d = 0;
            if (!number(d))
                mismatch(c, v);
            d = std::nearbyint(d);  // half to even, as the run time rounds
            if (d < -9.2e18 || d > 9.2e18)
                mismatch(c, v);
            n = qlonglong(d);
        }
        if (checkWidth)
            checkIntegerRange(n, c);
        return QVariant(n);
    }
    case adSingle:
    case adDouble:
    case adCurrency:
    case adDate: {
        double d = 0;
        if (!number(d))
            mismatch(c, v);
        if (c.type == adSingle)
            d = double(float(d));
        return QVariant(d);
    }
    default:
        if (id == QMetaType::Bool)
            return QVariant(qlonglong(v.toBool() ? -1 : 0));
        if (id == QMetaType::QDate || id == QMetaType::QDateTime) {
            double d = 0;
            number(d);
            return QVariant(d);
        }
        return v;
    }
}

long valueSize(const QVariant& st, const Column& c)
{
    if (st.isNull())
        return 0;
    if (st.typeId() == QMetaType::QString)
        return long(st.toString().size());
    if (st.typeId() == QMetaType::QByteArray)
        return long(st.toByteArray().size());
    return c.size;
}

// Snapshot rows compare in memory with the same rules as the SQL of a keyset.
int compareStored(const QVariant& a, const QVariant& b)
{
    const bool na = a.isNull(), nb = b.isNull();
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    const bool ta = a.typeId() == QMetaType::QString, tb = b.typeId() == QMetaType::QString;
    if (ta && tb)
        return jetCompare(a.toString(), b.toString());
    const bool ba = a.typeId() == QMetaType::QByteArray, bb = b.typeId() == QMetaType::QByteArray;
    if (ba || bb) {
        if (ba != bb)
            return ba ? 1 : -1;
        const QByteArray x = a.toByteArray(), y = b.toByteArray();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (ta != tb)
        return ta ? 1 : -1;  // numbers before texts
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (y < x ? 1 : 0);
}

struct SourceShape {
    bool keyset = false;
    QString table;   // bare name
    QString schema;  // when written "schema.table"
    QString tableAsWritten;
    QString tail;  // WHERE / ORDER BY part
};

SourceShape parseSource(const QString& source)
{
    SourceShape shape;
    QString src = source.trimmed();
    while (src.endsWith(u';'))
        src.chop(1);
    src = src.trimmed();
    static const QString name = QStringLiteral("(?:\\[[^\\]]+\\]|\"(?:[^\"]|\"\")+\"|[\\w$]+)");
    static const QRegularExpression bare(QStringLiteral("^(%1)(?:\\.(%1))?$").arg(name),
                                         QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression select(
        QStringLiteral("^SELECT\\s+(?:ALL\\s+)?(?:\\*|%1\\.\\*)\\s+FROM\\s+(%1)(?:\\.(%1))?(?:\\s+(.*))?$")
            .arg(name),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption |
            QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression tailOk(QStringLiteral("^(WHERE|ORDER\\s+BY)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tailBad(
        QStringLiteral("\\b(UNION|INTERSECT|EXCEPT|GROUP\\s+BY|HAVING|JOIN)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    auto take = [&](const QRegularExpressionMatch& m) {
        if (m.captured(2).isEmpty()) {
            shape.table = unquote(m.captured(1));
        } else {
            shape.schema = unquote(m.captured(1));
            shape.table = unquote(m.captured(2));
        }
        shape.tableAsWritten = m.captured(2).isEmpty() ? m.captured(1) : m.captured(1) + u'.' + m.captured(2);
    };
    QRegularExpressionMatch m = bare.match(src);
    if (m.hasMatch() && !src.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)) {
        take(m);
        shape.keyset = true;
        return shape;
    }
    m = select.match(src);
    if (!m.hasMatch())
        return shape;
    const QString tail = m.captured(3).trimmed();
    if (!tail.isEmpty() && (!tailOk.match(tail).hasMatch() || tailBad.match(tail).hasMatch()))
        return shape;
    take(m);
    shape.tail = tail;
    shape.keyset = true;
    return shape;
}

// The WHERE and ORDER BY parts of a source's tail, at the top level (not in
// brackets, quotes or parentheses); false when it holds anything else.
bool splitTail(const QString& tail, QString& where, QString& order)
{
    where.clear();
    order.clear();
    if (tail.isEmpty())
        return true;
    static const QRegularExpression orderBy(QStringLiteral("ORDER\\s+BY\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression limit(QStringLiteral("(LIMIT|OFFSET)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    const auto at = [&](const QRegularExpression& re, qsizetype i) {
        return re
            .match(tail, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption)
            .hasMatch();
    };
    int depth = 0;
    qsizetype orderAt = -1;
    for (qsizetype i = 0; i < tail.size(); ++i) {
        const QChar c = tail[i];
        if (c == u'\'' || c == u'"' || c == u'[') {
            const QChar close = c == u'[' ? u']' : c;
            const qsizetype j = tail.indexOf(close, i + 1);
            if (j < 0)
                return false;
            i = j;
            continue;
        }
        if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (depth == 0 && (i == 0 || !tail[i - 1].isLetterOrNumber())) {
            if (at(limit, i))
                return false;
            if (orderAt < 0 && at(orderBy, i))
                orderAt = i;
        }
    }
    const QString head = (orderAt < 0 ? tail : tail.left(orderAt)).trimmed();
    if (!head.isEmpty()) {
        if (!head.startsWith(QLatin1String("WHERE"), Qt::CaseInsensitive))
            return false;
        where = head.mid(5).trimmed();
    }
    if (orderAt >= 0)
        order = tail.mid(orderAt).trimmed();
    return true;
}

// The terms of an ORDER BY list (without its keywords), each as "+term": the
// order stays (collations too), but the engine no longer prefers an index
// giving that order over the one that finds a filter's few rows.
QString unindexedOrder(const QString& list)
{
    QStringList terms;
    int depth = 0;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= list.size(); ++i) {
        const QChar c = i < list.size() ? list[i] : QChar(u',');
        if (c == u'\'' || c == u'"' || c == u'[') {
            const qsizetype j = list.indexOf(c == u'[' ? u']' : c, i + 1);
            i = j < 0 ? list.size() - 1 : j;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (c == u',' && depth == 0) {
            terms << u'+' + list.mid(from, i - from).trimmed();
            from = i + 1;
        }
    }
    return terms.join(QLatin1String(", "));
}

}  // namespace

struct Recordset::Impl {
    Recordset* q;
    sqlite3* db = nullptr;
    Connection* cnx = nullptr;
    bool open = false;
    quint64 serial = 0;  // of the opening, 0 when closed
    bool keyset = false;
    bool trace = false;
    QString source;
    QString qtable;   // "schema"."table"
    QString tableSchema, tableBare;  // unquoted
    // Columns of the table's unique indexes, read when a filter first needs them.
    bool uniquesRead = false;
    std::vector<std::vector<int>> uniques;
    QString keysSql;  // the source's ordered row ids
    // The source's own parts, for filters read straight in its order.
    QString fromSql, whereSql, orderSql;
    bool directFilter = false;
    // Keys not read since the open or the last Requery: read when a walk or a
    // position needs them, so a write and its find cost the same on any table.
    bool keysStale = false;
    bool viewStale = false;  // the filter's rows to be read again
    bool viewSorted = true;  // view in ascending id order
    long staleCount = -1;    // rows of the source while the keys are stale, -1: not counted
    // A row added while the keys are stale is current by its id; its place is
    // known once the keys are read.
    bool pinned = false;
    qint64 pinnedId = 0;
    // Rows added since the keys went stale: at the end of the keys once read,
    // as rows added to read keys are, until the next Requery.
    std::vector<qint64> addedUnread;

    std::vector<Column> cols;
    std::vector<std::unique_ptr<Field>> fields;
    struct NameHit {
        QString name;
        int index = -1;
    };
    mutable std::array<NameHit, 64> nameHits;  // names asked for, by their text's address
    std::vector<int> shortCols;  // columns read with the row, in slot order
    QString shortList;
    int rowidCol = -1;        // the column that is the row id, if any
    bool keepsAdded = false;  // an added row is known from its written values

    // Rows: ids of the keyset (row numbers of a snapshot) and the view under the filter.
    std::vector<qint64> keys;
    bool ascending = true;
    // Position of each id in keys, sorted by id: built when keys are not in id order.
    std::vector<std::pair<qint64, long>> posIndex;
    bool posIndexValid = false;
    std::vector<qint64> view;
    bool filtered = false;
    Criteria filter;
    std::vector<SortKey> sort;
    long pos = 0;
    bool onDeleted = false;

    // Snapshot rows, row-major.
    std::vector<QVariant> cells;

    // Rows of the keyset read ahead from the current one, tagged with the
    // connection's change count: another write of this connection makes them
    // read again before they are shown (this recordset's own writes mark only
    // their row). One statement reads a page, so the walk does not pay a read
    // transaction per row.
    enum RowState : char { Gone = 0, Read = 1, Stale = 2 };
    struct Page {
        quint64 tag = 0;
        quint64 gen = 0;       // viewGen when read
        long sliceStart = -1;  // view position the page was read for
        bool isRange = false;  // holds every row of ids lo..hi
        qint64 lo = 0, hi = -1;
        std::vector<qint64> ids;   // ascending
        std::vector<char> state;   // RowState of each id
        std::vector<int> slotPos;  // place of each short column in a row's cells, -1: not read
        int width = 0;             // cells per row
        std::vector<Cell> cells;
        std::vector<char> arena;  // kept allocated from page to page
    } page;
    quint64 viewGen = 0;  // changes whenever the rows in view change
    int pageRows = kFirstPage;
    long lastRow = -1;  // page row found last
    qint64 keysMin = 0, keysMax = -1;
    // Short columns the caller has asked for: pages read those only, so a
    // walk over a few fields does not pay for the whole row.
    std::vector<char> wanted;
    QHash<QByteArray, Stmt*> pageStmts;
    struct LongSlot {
        qint64 id = -1;
        quint64 tag = 0;
        QVariant v;
    };
    std::vector<LongSlot> longs;

    QHash<QString, Stmt*> stmts;
    // Filter and find conditions by shape, with the statements made of them.
    struct ShapeSql {
        QString where;
        bool single = false;             // the terms name one row at most (a unique key, the row id)
        std::shared_ptr<Stmt> matching;  // row ids in no order
        std::shared_ptr<Stmt> inOrder;   // row ids in the source's (or the sort's) order
    };
    QHash<QByteArray, ShapeSql> whereTexts;
    QByteArray lastShape;              // the shape found last
    ShapeSql* lastShapeSql = nullptr;  // its entry, until whereTexts changes
    QHash<QByteArray, Stmt*> writes;
    sqlite3_stmt* lastWrite = nullptr;  // the last write's statement, for loops of alike writes
    char lastWriteKind = 0;
    std::vector<char> lastWriteMask;
    std::vector<QByteArray> written;  // texts of the last insert as bound, kept from one to the next

    // Pending edit, values in stored form.
    EditMode mode = EditMode::None;
    qint64 editId = 0;
    std::vector<QVariant> editVals;
    std::vector<char> changed, appended;
    std::vector<QVariant> orig;
    bool editRowGone = false;
    bool editFailed = false;
    long savedPos = 0;
    bool savedDeleted = false;

    // GetChunk read positions, for the row they were taken on.
    qint64 chunkRow = std::numeric_limits<qint64>::min();
    std::vector<qint64> chunkPos;

    explicit Impl(Recordset* r) : q(r) {}
    ~Impl() { clearStatements(); }

    void clearStatements()
    {
        for (Stmt* s : std::as_const(stmts))
            delete s;
        stmts.clear();
        for (Stmt* s : std::as_const(writes))
            delete s;
        writes.clear();
        lastWrite = nullptr;
        for (Stmt* s : std::as_const(pageStmts))
            delete s;
        pageStmts.clear();
    }

    void requireOpen() const
    {
        if (!open)
            raise(ErrObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."));
    }
    void requireWritable() const
    {
        requireOpen();
        if (!keyset)
            raise(ErrNotUpdatable, QStringLiteral("Current Recordset does not support updating."));
    }

    const std::vector<qint64>& active()
    {
        if (filtered)
            ensureView();
        else
            ensureKeys();
        return filtered ? view : keys;
    }
    long count() { return long(active().size()); }
    bool hasCurrent() { return !onDeleted && (pinned || (pos >= 0 && pos < count())); }
    // Unfiltered, keys not read: the rows' count or emptiness without reading them.
    bool countsWithoutKeys() const { return keyset && keysStale && !filtered; }
    qint64 currentId()
    {
        qint64 id = 0;
        if (!current(id))
            noCurrentRecord();
        return id;
    }
    // The current row's id; false when no row is current.
    bool current(qint64& id)
    {
        if (onDeleted)
            return false;
        if (pinned) {
            id = pinnedId;
            return true;
        }
        const std::vector<qint64>& ids = active();
        if (pos < 0 || size_t(pos) >= ids.size())
            return false;
        id = ids[size_t(pos)];
        return true;
    }
    quint64 changes() const { return quint64(sqlite3_total_changes64(db)); }

    sqlite3_stmt* prepare(const QString& sql)
    {
        if (Stmt* s = stmts.value(sql))
            return s->s;
        const QByteArray utf8 = sql.toUtf8();
        sqlite3_stmt* s = nullptr;
        const int rc = sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                                          &s, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(s);
            raiseEngine(db, rc);
        }
        if (stmts.size() >= kStatementCache)
            clearStatements();
        auto* holder = new Stmt;
        holder->s = s;
        stmts.insert(sql, holder);
        return s;
    }

    void prepareInto(Stmt& st, const QString& sql)
    {
        const QByteArray utf8 = sql.toUtf8();
        const int rc = sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                                          &st.s, nullptr);
        if (rc != SQLITE_OK)
            raiseEngine(db, rc);
    }

    void bind(sqlite3_stmt* s, int n, const QVariant& v)
    {
        const int rc = bindValue(s, n, v);
        if (rc != SQLITE_OK)
            raiseEngine(db, rc);
    }

    // As bind, a text bound from its UTF-8 bytes kept in keep, which must
    // outlive the statement's use (the engine does not copy them).
    void bindKept(sqlite3_stmt* s, int n, const QVariant& v, QByteArray& keep)
    {
        const int rc = bindValue(s, n, v, &keep);
        if (rc != SQLITE_OK)
            raiseEngine(db, rc);
    }

    int step(sqlite3_stmt* s)
    {
        if (trace) {
            if (char* sql = sqlite3_expanded_sql(s)) {
                std::fprintf(stderr, "SQL: %s\n", sql);
                sqlite3_free(sql);
            }
        }
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            raiseEngine(db, rc, s);
        return rc;
    }

    int column(const QString& name) const
    {
        // A walk asks for the same few names on every row, mostly with the
        // same strings: those are known by their text's address, which the
        // copy kept here holds.
        NameHit& hit = nameHits[(quintptr(name.constData()) >> 4) % nameHits.size()];
        if (hit.name.constData() == name.constData() && hit.name.size() == name.size() && !name.isNull())
            return hit.index;
        // Exact spellings first, then any case: a few dozen columns at most.
        int c = -1;
        const qsizetype n = name.size();
        const QChar* p = name.constData();
        for (size_t i = 0; i < cols.size() && c < 0; ++i) {
            const QString& k = cols[i].name;
            if (k.size() == n && std::equal(p, p + n, k.constData()))
                c = int(i);
        }
        for (size_t i = 0; i < cols.size() && c < 0; ++i)
            if (cols[i].name.compare(name, Qt::CaseInsensitive) == 0)
                c = int(i);
        if (c >= 0)
            hit = {name, c};
        return c;
    }
    int requireColumn(const QString& name) const
    {
        const int c = column(name);
        if (c < 0)
            raise(ErrItemNotFound,
                  QStringLiteral("Item cannot be found in the collection corresponding to the requested name "
                                 "or ordinal: '%1'.")
                      .arg(name));
        return c;
    }

    // ---- opening -----------------------------------------------------------

    void addColumn(Column c)
    {
        const int index = int(cols.size());
        fields.push_back(std::unique_ptr<Field>(new Field(q, index, c.name, DataType(c.type), c.size)));
        cols.push_back(std::move(c));
    }

    // Schema holding the table, in the order SQLite resolves an unqualified name.
    QString findSchema(const SourceShape& shape, QString& tableName)
    {
        QStringList schemas;
        if (!shape.schema.isEmpty()) {
            schemas << shape.schema;
        } else {
            sqlite3_stmt* s = prepare(QStringLiteral("PRAGMA database_list"));
            Use use{s};
            QStringList attached;
            while (step(s) == SQLITE_ROW) {
                const QString n = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
                if (n != QLatin1String("temp"))
                    attached << n;
            }
            schemas << QStringLiteral("temp") << attached;
        }
        for (const QString& schema : std::as_const(schemas)) {
            sqlite3_stmt* s = prepare(QStringLiteral("SELECT name FROM %1.sqlite_schema WHERE type = 'table' "
                                                     "AND name = ?1 COLLATE NOCASE")
                                          .arg(quoteIdent(schema)));
            Use use{s};
            bind(s, 1, shape.table);
            if (step(s) == SQLITE_ROW) {
                tableName = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
                return schema;
            }
        }
        return QString();
    }

    bool openKeyset(const SourceShape& shape)
    {
        QString tableName;
        const QString schema = findSchema(shape, tableName);
        if (schema.isEmpty())
            return false;  // a view or an unknown name: the snapshot reports it
        qtable = quoteIdent(schema) + u'.' + quoteIdent(tableName);
        tableSchema = schema;
        tableBare = tableName;
        uniquesRead = false;
        uniques.clear();
        {
            sqlite3_stmt* s = prepare(
                QStringLiteral("PRAGMA %1.table_info(%2)").arg(quoteIdent(schema), quoteIdent(tableName)));
            Use use{s};
            int keyCols = 0;
            rowidCol = -1;
            while (step(s) == SQLITE_ROW) {
                Column c;
                c.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
                c.ident = quoteIdent(c.name);
                const QString declared =
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 2)));
                typeFromDecl(declared, c);
                c.affinity = affinityOf(declared);
                if (sqlite3_column_int(s, 5) > 0) {
                    ++keyCols;
                    if (declared.trimmed().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                        rowidCol = int(cols.size());
                }
                addColumn(std::move(c));
            }
            if (keyCols != 1)
                rowidCol = -1;
        }
        // A trigger may change a row as it is written: such rows are read back.
        keepsAdded = true;
        for (const QString& where : {quoteIdent(schema), QStringLiteral("temp")}) {
            sqlite3_stmt* s = prepare(QStringLiteral("SELECT 1 FROM %1.sqlite_schema WHERE type = 'trigger' "
                                                     "AND tbl_name = ?1 COLLATE NOCASE")
                                          .arg(where));
            Use use{s};
            bind(s, 1, tableName);
            if (step(s) == SQLITE_ROW)
                keepsAdded = false;
        }
        static const QRegularExpression orderBy(QStringLiteral("\\bORDER\\s+BY\\b|\\bLIMIT\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
        keysSql = QStringLiteral("SELECT rowid FROM ") + shape.tableAsWritten;
        if (!shape.tail.isEmpty())
            keysSql += u' ' + shape.tail;
        if (!orderBy.match(shape.tail).hasMatch())
            keysSql += QStringLiteral(" ORDER BY rowid");
        fromSql = shape.tableAsWritten;
        directFilter = splitTail(shape.tail, whereSql, orderSql);
        static const QRegularExpression keywords(QStringLiteral("^ORDER\\s+BY\\s+"),
                                                 QRegularExpression::CaseInsensitiveOption);
        orderSql =
            QStringLiteral("ORDER BY ") +
            (orderSql.isEmpty() ? QStringLiteral("+rowid") : unindexedOrder(orderSql.remove(keywords)));
        // A table without row ids cannot be a keyset.
        {
            const QByteArray utf8 = keysSql.toUtf8();
            sqlite3_stmt* probe = nullptr;
            const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &probe, nullptr);
            sqlite3_finalize(probe);
            if (rc != SQLITE_OK) {
                const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
                if (msg.contains(QLatin1String("rowid")))
                    return false;
                raiseEngine(db, rc);
            }
        }
        QStringList list;
        for (size_t i = 0; i < cols.size(); ++i) {
            if (cols[i].isLong)
                continue;
            cols[i].slot = int(shortCols.size());
            shortCols.push_back(int(i));
            list << cols[i].ident;
        }
        shortList = list.isEmpty() ? QStringLiteral("NULL") : list.join(u',');
        // The update stamp is always read with the rows: a write compares it
        // with what it was when the row was read, whichever fields were shown.
        wanted.assign(shortCols.size(), 0);
        for (size_t i = 0; i < shortCols.size(); ++i)
            if (cols[size_t(shortCols[i])].name.endsWith(QLatin1String("Maj"), Qt::CaseInsensitive))
                wanted[i] = 1;
        longs.assign(cols.size(), LongSlot());
        keyset = true;
        keys.clear();
        keysStale = true;
        staleCount = -1;
        return true;
    }

    void ensureKeys()
    {
        if (keysStale)
            refreshKeys();
    }

    void refreshKeys()
    {
        keysStale = false;
        staleCount = -1;
        try {
            readKeys();
            if (!sort.empty())
                sortKeys();
        } catch (...) {
            keysStale = true;
            throw;
        }
        if (!addedUnread.empty()) {
            std::vector<qint64> added = std::move(addedUnread);
            addedUnread.clear();
            std::vector<qint64> sorted = added;
            std::sort(sorted.begin(), sorted.end());
            std::erase_if(keys,
                          [&](qint64 id) { return std::binary_search(sorted.begin(), sorted.end(), id); });
            keysChanged();
            for (qint64 id : added)
                keyAppended(id);
        }
        if (pinned && !filtered) {
            pinned = false;
            pos = keyPosition(pinnedId);
            if (pos < 0) {  // outside the source: in view until the next Requery, as any added row
                keyAppended(pinnedId);
                pos = long(keys.size()) - 1;
            }
        }
    }

    void ensureView()
    {
        if (viewStale)
            refreshView();
    }

    void refreshView()
    {
        const long p = pos;
        const bool del = onDeleted, pin = pinned;
        applyFilter();
        pos = p;
        onDeleted = del;
        if (pin) {
            const auto it = std::find(view.begin(), view.end(), pinnedId);
            pos = long(it - view.begin());
            if (it == view.end()) {  // not under the filter: in view until it changes, as any added row
                viewSorted = viewSorted && (view.empty() || view.back() < pinnedId);
                view.push_back(pinnedId);
            }
        }
    }

    // " WHERE" with the source's own condition, if any, and more, if any.
    QString sourceWhere(const QString& more) const
    {
        if (whereSql.isEmpty())
            return more.isEmpty() ? QString() : QStringLiteral(" WHERE ") + more;
        return QStringLiteral(" WHERE (") + whereSql + u')' +
               (more.isEmpty() ? QString() : QStringLiteral(" AND ") + more);
    }

    // Rows of the source, counted without reading their ids.
    long staleRowCount()
    {
        if (staleCount < 0) {
            if (!directFilter) {
                ensureKeys();
                return long(keys.size());
            }
            sqlite3_stmt* s = prepare(QStringLiteral("SELECT count(*) FROM ") + fromSql + sourceWhere({}));
            Use use{s};
            step(s);
            staleCount = long(sqlite3_column_int64(s, 0));
        }
        return staleCount;
    }

    // Unfiltered with its keys not read: a row of the source is made current
    // by its id alone, the keys read when a walk needs them.
    bool pinInSource(qint64 id)
    {
        if (!countsWithoutKeys() || !directFilter)
            return false;
        sqlite3_stmt* s =
            prepare(QStringLiteral("SELECT 1 FROM ") + fromSql + sourceWhere(QStringLiteral("rowid = ?1")));
        Use use{s};
        bind(s, 1, QVariant(qlonglong(id)));
        if (step(s) != SQLITE_ROW)
            return false;
        pos = 0;
        onDeleted = false;
        pinned = true;
        pinnedId = id;
        return true;
    }

    bool staleEmpty()
    {
        if (staleCount >= 0 || !directFilter)
            return staleRowCount() == 0;
        sqlite3_stmt* s = prepare(QStringLiteral("SELECT 1 FROM ") + fromSql + sourceWhere({}) +
                                  QStringLiteral(" LIMIT 1"));
        Use use{s};
        return step(s) != SQLITE_ROW;
    }

    void readKeys()
    {
        std::vector<qint64> ids;
        sqlite3_stmt* s = prepare(keysSql);
        Use use{s};
        while (step(s) == SQLITE_ROW)
            ids.push_back(sqlite3_column_int64(s, 0));
        keys = std::move(ids);
        keysChanged();
    }

    void keysChanged()
    {
        ++viewGen;
        const auto [mn, mx] = std::minmax_element(keys.begin(), keys.end());
        keysMin = keys.empty() ? 0 : *mn;
        keysMax = keys.empty() ? -1 : *mx;
        ascending = std::is_sorted(keys.begin(), keys.end()) &&
                    std::adjacent_find(keys.begin(), keys.end()) == keys.end();
        posIndex = {};
        posIndexValid = false;
    }

    // Position of an id in keys, -1 when absent.
    long keyPosition(qint64 id)
    {
        ensureKeys();
        if (ascending) {
            const auto it = std::lower_bound(keys.begin(), keys.end(), id);
            return it != keys.end() && *it == id ? long(it - keys.begin()) : -1;
        }
        if (!posIndexValid) {
            posIndex.resize(keys.size());
            for (size_t i = 0; i < keys.size(); ++i)
                posIndex[i] = {keys[i], long(i)};
            std::sort(posIndex.begin(), posIndex.end());
            posIndexValid = true;
        }
        const auto it = std::lower_bound(posIndex.begin(), posIndex.end(),
                                         std::pair<qint64, long>(id, std::numeric_limits<long>::min()));
        return it != posIndex.end() && it->first == id ? it->second : -1;
    }

    void keyAppended(qint64 id)
    {
        if (!keys.empty() && keys.back() >= id) {
            if (ascending) {
                ascending = false;
                posIndexValid = false;
            }
        }
        keys.push_back(id);
        keysMin = keys.size() == 1 ? id : std::min(keysMin, id);
        keysMax = std::max(keysMax, id);
        ++viewGen;
        if (posIndexValid) {
            if (posIndex.empty() || posIndex.back().first < id)
                posIndex.push_back({id, long(keys.size()) - 1});
            else
                posIndexValid = false;
        }
    }

    void keyRemoved(long k)
    {
        const qint64 id = keys[size_t(k)];
        keys.erase(keys.begin() + k);
        if (!posIndexValid)
            return;
        const auto it = std::lower_bound(posIndex.begin(), posIndex.end(),
                                         std::pair<qint64, long>(id, std::numeric_limits<long>::min()));
        if (it != posIndex.end() && it->first == id)
            posIndex.erase(it);
        for (auto& [pid, p] : posIndex)
            if (p > k)
                --p;
    }

    void openSnapshot(const QString& sql)
    {
        sqlite3_stmt* s = prepare(sql);
        Use use{s};
        const int n = sqlite3_column_count(s);
        for (int i = 0; i < n; ++i) {
            Column c;
            c.name = QString::fromUtf8(sqlite3_column_name(s, i));
            c.ident = quoteIdent(c.name);
            c.slot = i;
            if (const char* decl = sqlite3_column_decltype(s, i))
                typeFromDecl(QString::fromUtf8(decl), c);
            else
                c.type = -1;  // decided by the first value
            addColumn(std::move(c));
        }
        qint64 rows = 0;
        while (step(s) == SQLITE_ROW) {
            for (int i = 0; i < n; ++i)
                cells.push_back(readColumn(s, i));
            ++rows;
        }
        for (int i = 0; i < n; ++i) {
            Column& c = cols[size_t(i)];
            if (c.type != -1)
                continue;
            QVariant first;
            for (qint64 r = 0; r < rows && first.isNull(); ++r)
                first = cells[size_t(r * n + i)];
            typeFromValue(first, c);
            fields[size_t(i)]->m_type = DataType(c.type);
            fields[size_t(i)]->m_size = c.size;
        }
        keys.resize(size_t(rows));
        for (qint64 r = 0; r < rows; ++r)
            keys[size_t(r)] = r;
        keysChanged();
        keyset = false;
    }

    // ---- rows --------------------------------------------------------------

    void dropPage()
    {
        lastRow = -1;
        page.ids.clear();
        page.state.clear();
        page.cells.clear();
        page.arena.clear();
        page.isRange = false;
        page.sliceStart = -1;
    }

    // Index of a row in the page; -1: not known there, -2: known to be gone.
    long findRow(qint64 id)
    {
        long r = -1;
        const size_t last = size_t(lastRow), next = size_t(lastRow + 1);
        if (lastRow >= 0 && last < page.ids.size() && page.ids[last] == id) {  // another field of the row
            r = lastRow;
        } else if (next < page.ids.size() && page.ids[next] == id) {  // walking in id order
            r = long(next);
        } else {
            const auto it = std::lower_bound(page.ids.begin(), page.ids.end(), id);
            if (it != page.ids.end() && *it == id)
                r = long(it - page.ids.begin());
        }
        if (r >= 0) {
            const char st = page.state[size_t(r)];
            if (st == Read)
                lastRow = r;
            return st == Read ? r : st == Gone ? -2 : -1;
        }
        return page.isRange && id >= page.lo && id <= page.hi ? -2 : -1;
    }

    Cell* rowCellsAt(size_t row) { return &page.cells[row * size_t(page.width)]; }

    void storeRow(sqlite3_stmt* s, size_t row)
    {
        const size_t n = size_t(page.width);
        Cell* out = rowCellsAt(row);
        for (size_t i = 0; i < n; ++i) {
            const int col = int(i) + 1;
            Cell& c = out[i];
            c.type = sqlite3_column_type(s, col);
            switch (c.type) {
            case SQLITE_INTEGER:
                c.u.i = sqlite3_column_int64(s, col);
                break;
            case SQLITE_FLOAT:
                c.u.d = sqlite3_column_double(s, col);
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                const char* p = c.type == SQLITE_TEXT
                                    ? reinterpret_cast<const char*>(sqlite3_column_text(s, col))
                                    : static_cast<const char*>(sqlite3_column_blob(s, col));
                c.len = sqlite3_column_bytes(s, col);
                c.u.off = qint64(page.arena.size());
                page.arena.insert(page.arena.end(), p, p + c.len);
                break;
            }
            default:
                break;
            }
        }
        page.state[row] = Read;
    }

    // Page reads of the wanted columns: by a range of ids ('R'), by a range
    // of ids under the source's own condition ('W': the rows the walk skips
    // stay in the engine), or a list of up to listSize ids ('L'; unused
    // places are bound to Null).
    static int listSize(size_t n)
    {
        for (int size : {1, 8, 32})
            if (n <= size_t(size))
                return size;
        return kListPage;
    }

    sqlite3_stmt* pageStatement(char kind, int listCount = 0)
    {
        QByteArray key(1, kind);
        key.append(char(listCount == kListPage ? 0 : listCount));
        key.append(wanted.data(), qsizetype(wanted.size()));
        if (Stmt* st = pageStmts.value(key))
            return st->s;
        QStringList list;
        for (size_t i = 0; i < shortCols.size(); ++i)
            if (wanted[i])
                list << cols[size_t(shortCols[i])].ident;
        const QString what =
            list.isEmpty() ? QStringLiteral("rowid") : QStringLiteral("rowid, ") + list.join(u',');
        QString sql;
        if (kind == 'R') {
            sql = QStringLiteral("SELECT %1 FROM %2 WHERE rowid BETWEEN ?1 AND ?2").arg(what, qtable);
        } else if (kind == 'W') {
            // By the range of ids alone: an index on the condition's columns
            // would visit every row of the condition for each page.
            sql = QStringLiteral("SELECT %1 FROM %2 NOT INDEXED WHERE rowid BETWEEN ?1 AND ?2 AND (%3)")
                      .arg(what, fromSql, whereSql);
        } else {
            QStringList params;
            for (int i = 1; i <= listCount; ++i)
                params << QStringLiteral("?%1").arg(i);
            sql =
                QStringLiteral("SELECT %1 FROM %2 WHERE rowid IN (%3)").arg(what, qtable, params.join(u','));
        }
        if (pageStmts.size() >= kStatementCache) {
            for (Stmt* st : std::as_const(pageStmts))
                delete st;
            pageStmts.clear();
        }
        auto* holder = new Stmt;
        prepareInto(*holder, sql);
        pageStmts.insert(key, holder);
        return holder->s;
    }

    // Reads the row of id, with the rows in view after it when it is the
    // current row: every row of their span of ids when it is not much wider
    // than they are (tables walked in id order, small tables), else the list
    // of their ids.
    void loadPage(qint64 id, bool wasStale, bool widened)
    {
        // Pages spoilt by other writes before they are used up shrink; walked
        // on, they grow; a jump back starts small again.
        const bool onward = page.gen == viewGen && page.sliceStart >= 0 && pos > page.sliceStart;
        if (wasStale)
            pageRows = std::max(1, pageRows / 4);
        else if (onward)
            pageRows = std::min(kRangePage, pageRows * 2);
        else if (!widened)
            pageRows = kFirstPage;
        const bool current = hasCurrent() && !pinned && active()[size_t(pos)] == id;
        // Keys not read: their order is not known, pages hold the rows asked for only.
        const bool inOrder = ascending || keysStale;
        dropPage();
        page.slotPos.assign(shortCols.size(), -1);
        page.width = 0;
        for (size_t i = 0; i < shortCols.size(); ++i)
            if (wanted[i])
                page.slotPos[i] = page.width++;
        std::vector<qint64> slice;
        if (current) {
            const std::vector<qint64>& ids = active();
            slice.assign(ids.begin() + pos, ids.begin() + std::min(count(), pos + pageRows));
        } else {
            slice.assign(1, id);
        }
        std::vector<qint64> sorted = slice;
        std::sort(sorted.begin(), sorted.end());
        const qint64 n = qint64(sorted.size());
        const qint64 span = sorted.back() - sorted.front() + 1;
        page.gen = viewGen;
        page.sliceStart = current ? pos : -1;
        page.tag = changes();
        if (n > 1 && (span <= 4 * n || (span <= 16 * n && span <= kRangeSpan))) {
            page.isRange = true;
            page.lo = sorted.front();
            page.hi = sorted.back();
            if (!inOrder) {
                // Rows in another order than their ids scatter over the span:
                // take in what the span allows, so the walk does not come back.
                const qint64 spare = kRangeSpan - span;
                page.lo = std::max(keysMin, page.lo - spare / 2);
                page.hi = std::min(keysMax, page.lo + kRangeSpan - 1);
            }
            const qint64 rows = inOrder ? n : std::min(page.hi - page.lo + 1, kRangeSpan);
            page.ids.reserve(size_t(rows));
            page.state.reserve(size_t(rows));
            page.cells.reserve(size_t(rows) * size_t(page.width));
            // In id order the rows of the span that are not in view are left
            // out; the source's condition leaves most of them in the engine.
            const bool narrowed = inOrder && directFilter && !whereSql.isEmpty();
            sqlite3_stmt* s = pageStatement(narrowed ? 'W' : 'R');
            Use use{s};
            bind(s, 1, QVariant(qlonglong(page.lo)));
            bind(s, 2, QVariant(qlonglong(page.hi)));
            size_t at = 0;
            while (step(s) == SQLITE_ROW) {
                const qint64 rid = sqlite3_column_int64(s, 0);
                if (inOrder) {
                    while (at < sorted.size() && sorted[at] < rid)
                        ++at;
                    if (at == sorted.size() || sorted[at] != rid)
                        continue;
                }
                const size_t row = page.ids.size();
                page.ids.push_back(rid);
                page.state.push_back(Gone);
                page.cells.resize((row + 1) * size_t(page.width));
                storeRow(s, row);
            }
            if (inOrder) {
                // Only the rows in view were kept: say which of them are gone.
                page.isRange = false;
                std::vector<qint64> gone;
                std::set_difference(sorted.begin(), sorted.end(), page.ids.begin(), page.ids.end(),
                                    std::back_inserter(gone));
                for (qint64 g : gone) {
                    const auto it = std::lower_bound(page.ids.begin(), page.ids.end(), g);
                    const size_t row = size_t(it - page.ids.begin());
                    page.ids.insert(it, g);
                    page.state.insert(page.state.begin() + long(row), Gone);
                    page.cells.insert(page.cells.begin() + long(row * size_t(page.width)), size_t(page.width),
                                      Cell());
                }
                // A row changed since the keys were read may no longer meet the
                // source's condition: it stays in view until the next Requery.
                if (narrowed)
                    readListed(gone);
            }
            return;
        }
        if (slice.size() > size_t(kListPage)) {
            slice.resize(size_t(kListPage));
            sorted = slice;
            std::sort(sorted.begin(), sorted.end());
        }
        sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
        page.ids = sorted;
        page.state.assign(sorted.size(), Gone);
        page.cells.assign(sorted.size() * size_t(page.width), Cell());
        readListed(sorted);
    }

    // Reads the rows of ids (ascending, each already in the page, marked gone)
    // by lists of ids; those the table no longer holds stay gone.
    void readListed(const std::vector<qint64>& ids)
    {
        for (size_t from = 0; from < ids.size(); from += size_t(kListPage)) {
            const size_t n = std::min(ids.size() - from, size_t(kListPage));
            const int places = listSize(n);
            sqlite3_stmt* s = pageStatement('L', places);
            Use use{s};
            for (int i = 0; i < places; ++i) {
                const int rc = size_t(i) < n ? sqlite3_bind_int64(s, i + 1, ids[from + size_t(i)])
                                             : sqlite3_bind_null(s, i + 1);
                if (rc != SQLITE_OK)
                    raiseEngine(db, rc);
            }
            while (step(s) == SQLITE_ROW) {
                const qint64 rid = sqlite3_column_int64(s, 0);
                const auto it = std::lower_bound(page.ids.begin(), page.ids.end(), rid);
                if (it != page.ids.end() && *it == rid)
                    storeRow(s, size_t(it - page.ids.begin()));
            }
        }
    }

    // The cell of a short column of a row of the keyset, nullptr when the row no longer exists.
    const Cell* cellOf(qint64 id, int slot)
    {
        const bool fresh = page.tag == changes();
        long r = fresh ? findRow(id) : -1;
        if (r == -2)
            return nullptr;
        if (r >= 0 && page.slotPos[size_t(slot)] >= 0)
            return rowCellsAt(size_t(r)) + page.slotPos[size_t(slot)];
        wanted[size_t(slot)] = 1;
        const bool known = !page.ids.empty() && (!fresh || r >= 0);
        loadPage(id, known && !fresh, r >= 0);
        r = findRow(id);
        return r >= 0 ? rowCellsAt(size_t(r)) + page.slotPos[size_t(slot)] : nullptr;
    }

    QVariant cellValue(const Cell& c) const
    {
        switch (c.type) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(c.u.i));
        case SQLITE_FLOAT:
            return QVariant(c.u.d);
        case SQLITE_TEXT:
            return QVariant(QString::fromUtf8(page.arena.data() + c.u.off, c.len));
        case SQLITE_BLOB:
            return QVariant(QByteArray(page.arena.data() + c.u.off, c.len));
        default:
            return QVariant();
        }
    }

    [[noreturn]] void rowGone() const
    {
        raise(ErrRowDeleted, QStringLiteral("The row was deleted by another user or connection."));
    }

    // Stored value of a short column of a row.
    QVariant shortValue(qint64 id, int slot)
    {
        if (!keyset)
            return cells[size_t(id) * cols.size() + size_t(slot)];
        const Cell* cell = cellOf(id, slot);
        if (!cell)
            rowGone();
        return cellValue(*cell);
    }

    // Every short column of a row, for the optimistic check of a write: the
    // values the caller was shown, and the others as they are now.
    bool rowOriginals(qint64 id, std::vector<QVariant>& out)
    {
        out.assign(shortCols.size(), QVariant());
        std::vector<char> have(shortCols.size(), 0);
        const long r = page.tag == changes() ? findRow(id) : -1;
        if (r == -2)
            return false;
        if (r >= 0) {
            for (size_t i = 0; i < shortCols.size(); ++i) {
                if (page.slotPos[i] >= 0) {
                    out[i] = cellValue(rowCellsAt(size_t(r))[page.slotPos[i]]);
                    have[i] = 1;
                }
            }
        }
        if (std::all_of(have.begin(), have.end(), [](char h) { return h != 0; }))
            return true;
        sqlite3_stmt* s =
            prepare(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1").arg(shortList, qtable));
        Use use{s};
        bind(s, 1, QVariant(qlonglong(id)));
        if (step(s) != SQLITE_ROW)
            return false;
        for (size_t i = 0; i < shortCols.size(); ++i)
            if (!have[i])
                out[i] = readColumn(s, int(i));
        return true;
    }

    // After this recordset's own write of one row: the page stays good but for that row.
    void ownWrite(quint64 before, qint64 id, bool deleted)
    {
        if (page.tag != before || changes() != before + 1) {
            dropPage();
            return;
        }
        page.tag = before + 1;
        const auto it = std::lower_bound(page.ids.begin(), page.ids.end(), id);
        if (it != page.ids.end() && *it == id)
            page.state[size_t(it - page.ids.begin())] = deleted ? Gone : Stale;
        else if (page.isRange && id >= page.lo && id <= page.hi)
            dropPage();  // a new row inside the span: the page no longer holds all of it
    }

    QVariant longValue(int c, qint64 id)
    {
        LongSlot& slot = longs[size_t(c)];
        const quint64 tag = changes();
        if (slot.id == id && slot.tag == tag)
            return slot.v;
        sqlite3_stmt* s =
            prepare(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1").arg(cols[size_t(c)].ident, qtable));
        Use use{s};
        bind(s, 1, QVariant(qlonglong(id)));
        if (step(s) != SQLITE_ROW)
            raise(ErrRowDeleted, QStringLiteral("The row was deleted by another user or connection."));
        slot.id = id;
        slot.tag = tag;
        slot.v = readColumn(s, 0);
        return slot.v;
    }

    // Stored value of a column of the current row, the pending edit first.
    QVariant storedValue(int c)
    {
        requireOpen();
        if (mode != EditMode::None && changed[size_t(c)])
            return editVals[size_t(c)];
        if (mode == EditMode::Add)
            return QVariant();
        const qint64 id = currentId();
        const Column& col = cols[size_t(c)];
        if (keyset && col.isLong)
            return longValue(c, id);
        return shortValue(id, col.slot);
    }

    long actualSize(int c)
    {
        requireOpen();
        const Column& col = cols[size_t(c)];
        if (mode != EditMode::None && changed[size_t(c)])
            return valueSize(editVals[size_t(c)], col);
        if (mode == EditMode::Add)
            return 0;
        const qint64 id = currentId();
        if (keyset && col.isLong) {
            // Texts count in the units GetChunk hands out (UTF-16), which SQL's length() does not.
            if (col.isText)
                return valueSize(longValue(c, id), col);
            const LongSlot& slot = longs[size_t(c)];
            if (slot.id == id && slot.tag == changes())
                return valueSize(slot.v, col);
            sqlite3_stmt* s =
                prepare(QStringLiteral("SELECT length(%1) FROM %2 WHERE rowid = ?1").arg(col.ident, qtable));
            Use use{s};
            bind(s, 1, QVariant(qlonglong(id)));
            if (step(s) != SQLITE_ROW)
                raise(ErrRowDeleted, QStringLiteral("The row was deleted by another user or connection."));
            return long(sqlite3_column_int64(s, 0));
        }
        return valueSize(shortValue(id, col.slot), col);
    }

    // ---- edits ---------------------------------------------------------------

    void resetEdit()
    {
        mode = EditMode::None;
        editVals.clear();
        changed.clear();
        appended.clear();
        orig.clear();
        editFailed = false;
    }

    void beginEdit()
    {
        if (mode != EditMode::None)
            return;
        requireWritable();
        const qint64 id = currentId();
        // A row deleted elsewhere is refused at the write, as a changed one is.
        editRowGone = !rowOriginals(id, orig);
        editId = id;
        mode = EditMode::InProgress;
        editVals.assign(cols.size(), QVariant());
        changed.assign(cols.size(), 0);
        appended.assign(cols.size(), 0);
        editFailed = false;
    }

    void setValue(int c, const QVariant& v)
    {
        requireOpen();
        if (!keyset)
            raise(ErrNotUpdatable, QStringLiteral("Current Recordset does not support updating."));
        setStored(c, toStorage(v, cols[size_t(c)], true));
    }

    // The current row's cell of a short column, read in the page without a
    // variant; nullptr when the recordset is closed or no keyset, the row is
    // being edited or the column is long.
    const Cell* shortCell(int c)
    {
        qint64 id = 0;
        if (!open || !keyset || mode != EditMode::None || cols[size_t(c)].isLong || !current(id))
            return nullptr;
        const Cell* cell = cellOf(id, cols[size_t(c)].slot);
        if (!cell)
            rowGone();
        return cell;
    }

    // As setValue with an integer: an integer column takes it without the
    // variant's conversions.
    void setInteger(int c, int n)
    {
        if (!open || !keyset) {
            setValue(c, QVariant(n));  // raises
            return;
        }
        const Column& col = cols[size_t(c)];
        if (!isIntegerColumn(col)) {
            setValue(c, QVariant(n));
            return;
        }
        checkIntegerRange(n, col);
        setStored(c, QVariant(qlonglong(n)));
    }

    // As setValue with a real: a finite one into a real column as it is stored.
    void setReal(int c, double d)
    {
        if (!open || !keyset || !std::isfinite(d)) {
            setValue(c, QVariant(d));  // raises
            return;
        }
        const Column& col = cols[size_t(c)];
        if (col.type != adSingle && col.type != adDouble && col.type != adCurrency && col.type != adDate) {
            setValue(c, QVariant(d));
            return;
        }
        setStored(c, QVariant(col.type == adSingle ? double(float(d)) : d));
    }

    void setStored(int c, QVariant&& stored)
    {
        beginEdit();
        editVals[size_t(c)] = std::move(stored);
        changed[size_t(c)] = 1;
        appended[size_t(c)] = 1;  // a following AppendChunk extends this value
        editFailed = false;       // changed since the refused write: worth writing again
        chunkRow = std::numeric_limits<qint64>::min();
    }

    void appendChunk(int c, const QVariant& data)
    {
        requireOpen();
        if (!keyset)
            raise(ErrNotUpdatable, QStringLiteral("Current Recordset does not support updating."));
        const Column& col = cols[size_t(c)];
        if (!col.isText && col.type != adLongVarBinary && col.type != kVariant)
            raise(vb::ErrTypeMismatch, QStringLiteral("The field '%1' takes no chunks.").arg(col.name));
        beginEdit();
        QVariant& slot = editVals[size_t(c)];
        const bool extend = appended[size_t(c)] && !slot.isNull();
        // The value leaves the variant while it grows, so appends do not copy it each time.
        if (col.isText) {
            const QString piece = data.isNull() ? QString() : toStorage(data, col, false).toString();
            QString value = extend ? slot.toString() : QString();
            slot = QVariant();
            value.append(piece);
            slot = QVariant(std::move(value));
        } else {
            const QByteArray piece =
                data.typeId() == QMetaType::QString ? data.toString().toUtf8() : data.toByteArray();
            QByteArray value = extend ? slot.toByteArray() : QByteArray();
            slot = QVariant();
            value.append(piece);
            slot = QVariant(std::move(value));
        }
        if (col.type == adVarWChar && col.size > 0 && slot.toString().size() > col.size)
            toStorage(slot, col, true);  // raises the width error
        changed[size_t(c)] = 1;
        appended[size_t(c)] = 1;
        editFailed = false;
        chunkRow = std::numeric_limits<qint64>::min();
    }

    QVariant getChunk(int c, long n)
    {
        requireOpen();
        if (n < 0)
            raise(vb::ErrInvalidCall, QStringLiteral("GetChunk takes a count of 0 or more."));
        const qint64 row = mode == EditMode::Add ? std::numeric_limits<qint64>::min() + 1 : currentId();
        if (row != chunkRow) {
            chunkPos.assign(cols.size(), 0);
            chunkRow = row;
        }
        const QVariant v = storedValue(c);
        if (v.isNull())
            return QVariant();
        qint64& at = chunkPos[size_t(c)];
        if (v.typeId() == QMetaType::QByteArray) {
            const QByteArray b = v.toByteArray();
            if (at >= b.size())
                return QVariant();
            const QByteArray piece = b.mid(at, n);
            at += piece.size();
            return QVariant(piece);
        }
        const QString s = v.toString();
        if (at >= s.size())
            return QVariant();
        const QString piece = s.mid(at, n);
        at += piece.size();
        return QVariant(piece);
    }

    // Optimistic check: every value read from the row must still be there.
    QString unchangedClause(int firstParam) const
    {
        QString w;
        int p = firstParam;
        for (int c : shortCols) {
            const Column& col = cols[size_t(c)];
            w += QStringLiteral(" AND %1 IS ?%2").arg(col.ident).arg(p++);
            if (col.isText || col.type == kVariant)
                w += QStringLiteral(" COLLATE BINARY");
        }
        return w;
    }

    [[noreturn]] void stale() const
    {
        raise(vb::ErrDbConcurrency,
              QStringLiteral(
                  "Row cannot be located for updating: it was changed or deleted since it was read."));
    }

    // Insert and update statements by the set of columns they write.
    sqlite3_stmt* writeStatement(char kind, const std::vector<int>& set)
    {
        std::vector<char> mask(cols.size(), 0);
        for (int c : set)
            mask[size_t(c)] = 1;
        if (lastWrite && kind == lastWriteKind && mask == lastWriteMask)
            return lastWrite;
        lastWriteKind = kind;
        lastWrite = writeStatementFor(kind, set, mask);
        lastWriteMask = std::move(mask);
        return lastWrite;
    }

    sqlite3_stmt* writeStatementFor(char kind, const std::vector<int>& set, const std::vector<char>& mask)
    {
        QByteArray key(1, kind);
        key.append(mask.data(), qsizetype(mask.size()));
        if (Stmt* st = writes.value(key))
            return st->s;
        QString sql;
        if (kind == 'I') {
            if (set.empty()) {
                sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(qtable);
            } else {
                QStringList names, params;
                for (size_t i = 0; i < set.size(); ++i) {
                    names << cols[size_t(set[i])].ident;
                    params << QStringLiteral("?%1").arg(i + 1);
                }
                sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(qtable, names.join(u','), params.join(u','));
            }
        } else {
            QStringList assign;
            for (size_t i = 0; i < set.size(); ++i)
                assign << QStringLiteral("%1 = ?%2").arg(cols[size_t(set[i])].ident).arg(i + 1);
            const int idParam = int(set.size()) + 1;
            sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3")
                      .arg(qtable, assign.join(u','))
                      .arg(idParam) +
                  unchangedClause(idParam + 1);
        }
        if (writes.size() >= kStatementCache) {
            for (Stmt* st : std::as_const(writes))
                delete st;
            writes.clear();
            lastWrite = nullptr;
        }
        auto* holder = new Stmt;
        prepareInto(*holder, sql);
        writes.insert(key, holder);
        return holder->s;
    }

    // The row just added, from the values written, as the engine stores them:
    // it is not read back. Only when every column read with the row was
    // written (no default filled in) and each value keeps its form.
    bool keepAdded(qint64 id, const std::vector<QByteArray>& utf8)
    {
        if (!keepsAdded)
            return false;
        // First whether every value keeps its form, then the row, in the
        // page's own buffers.
        constexpr double exact = 2251799813685248.0;  // the engine's exact integers in a real
        for (const int c : shortCols) {
            if (c == rowidCol)
                continue;
            if (!changed[size_t(c)])
                return false;
            const QVariant& v = editVals[size_t(c)];
            if (!v.isValid())
                continue;
            const char aff = cols[size_t(c)].affinity;
            const int type = v.typeId();
            if (aff == 'T' && type != QMetaType::QString)
                return false;  // a number becomes a text
            switch (type) {
            case QMetaType::LongLong:
                break;
            case QMetaType::Double:
                if (aff == 'I' || aff == 'N') {
                    const double d = *static_cast<const double*>(v.constData());
                    if (!(d == 0.0 || (d == std::floor(d) && d >= -exact && d < exact)) &&
                        std::fabs(d) >= exact)
                        return false;
                }
                break;
            case QMetaType::QString:
                if (aff != 'T' && aff != 'B')
                    return false;  // a numeric text may become a number
                break;
            case QMetaType::QByteArray:
                if (aff != 'B')
                    return false;
                break;
            default:
                return false;
            }
        }
        dropPage();
        page.tag = changes();
        page.gen = viewGen;
        page.width = int(shortCols.size());
        page.slotPos.resize(shortCols.size());
        for (size_t i = 0; i < shortCols.size(); ++i)
            page.slotPos[i] = int(i);
        page.ids.assign(1, id);
        page.state.assign(1, Read);
        page.cells.assign(shortCols.size(), Cell());
        std::vector<char>& arena = page.arena;
        for (size_t i = 0; i < shortCols.size(); ++i) {
            const int c = shortCols[i];
            Cell& cell = page.cells[i];
            if (c == rowidCol) {
                cell.type = SQLITE_INTEGER;
                cell.u.i = id;
                continue;
            }
            const QVariant& v = editVals[size_t(c)];
            if (!v.isValid())
                continue;
            const char aff = cols[size_t(c)].affinity;
            switch (v.typeId()) {
            case QMetaType::LongLong: {
                const qlonglong n = *static_cast<const qlonglong*>(v.constData());
                if (aff == 'R') {
                    cell.type = SQLITE_FLOAT;
                    cell.u.d = double(n);
                } else {
                    cell.type = SQLITE_INTEGER;
                    cell.u.i = n;
                }
                break;
            }
            case QMetaType::Double: {
                const double d = *static_cast<const double*>(v.constData());
                // Stored as an integer when it is one (within the engine's exact range).
                if ((aff == 'I' || aff == 'N') && (d == 0.0 || (d == std::floor(d) && d >= -exact && d < exact))) {
                    cell.type = SQLITE_INTEGER;
                    cell.u.i = qint64(d);
                    break;
                }
                cell.type = SQLITE_FLOAT;
                cell.u.d = d;
                break;
            }
            case QMetaType::QString: {
                const QByteArray& t = utf8[size_t(c)];
                cell.type = SQLITE_TEXT;
                cell.len = int(t.size());
                cell.u.off = qint64(arena.size());
                arena.insert(arena.end(), t.cbegin(), t.cend());
                break;
            }
            default: {
                const QByteArray b = v.toByteArray();
                cell.type = SQLITE_BLOB;
                cell.len = int(b.size());
                cell.u.off = qint64(arena.size());
                arena.insert(arena.end(), b.cbegin(), b.cend());
                break;
            }
            }
        }
        return true;
    }

    void writeEdit()
    {
        std::vector<int> set;
        for (size_t c = 0; c < cols.size(); ++c)
            if (changed[c])
                set.push_back(int(c));
        editFailed = true;  // until the write succeeds
        const quint64 before = changes();
        if (mode == EditMode::Add) {
            // The new row goes at the end of the rows in view; rows in view not
            // read yet are read when needed, the new row current meanwhile.
            const bool unread = filtered ? viewStale : keysStale;
            std::vector<QByteArray>& utf8 = written;  // texts written, by column
            utf8.resize(cols.size());
            sqlite3_stmt* s = writeStatement('I', set);
            Use use{s};
            for (size_t i = 0; i < set.size(); ++i)
                bindKept(s, int(i) + 1, editVals[size_t(set[i])], utf8[size_t(set[i])]);
            step(s);
            const qint64 id = sqlite3_last_insert_rowid(db);
            if (keysStale) {
                staleCount = -1;
                addedUnread.push_back(id);
            } else {
                keyAppended(id);
            }
            if (filtered && !viewStale) {
                if (!view.empty() && view.back() >= id)
                    viewSorted = false;
                view.push_back(id);
            }
            if (changes() != before + 1 || !keepAdded(id, utf8))
                ownWrite(before, id, false);
            onDeleted = false;
            if (unread) {
                pinned = true;
                pinnedId = id;
            } else {
                pos = count() - 1;
            }
        } else {
            if (set.empty()) {
                resetEdit();
                return;
            }
            if (editRowGone)
                stale();
            // A column given the value it holds is not written: its indexes
            // and keys stay untouched (the check below still covers it).
            // (All of them alike: written as they are, for that check.)
            std::vector<int> differ = set;
            std::erase_if(differ, [&](int c) {
                const Column& col = cols[size_t(c)];
                if (col.slot < 0 || col.isLong || size_t(col.slot) >= orig.size())
                    return false;
                const QVariant& was = orig[size_t(col.slot)];
                const QVariant& now = editVals[size_t(c)];
                return was.isNull() == now.isNull() && was.typeId() == now.typeId() && was == now;
            });
            if (!differ.empty())
                set = std::move(differ);
            std::vector<QByteArray> utf8(set.size() + orig.size());
            sqlite3_stmt* s = writeStatement('U', set);
            Use use{s};
            const int idParam = int(set.size()) + 1;
            for (size_t i = 0; i < set.size(); ++i)
                bindKept(s, int(i) + 1, editVals[size_t(set[i])], utf8[i]);
            bind(s, idParam, QVariant(qlonglong(editId)));
            for (size_t i = 0; i < orig.size(); ++i)
                bindKept(s, idParam + 1 + int(i), orig[i], utf8[set.size() + i]);
            step(s);
            if (sqlite3_changes64(db) == 0)
                stale();
            ownWrite(before, editId, false);
        }
        chunkRow = std::numeric_limits<qint64>::min();
        resetEdit();
    }

    void cancelEdit()
    {
        if (mode == EditMode::Add) {
            pos = savedPos;
            onDeleted = savedDeleted;
        }
        resetEdit();
        chunkRow = std::numeric_limits<qint64>::min();
    }

    // Before a move: the pending edit is written, or dropped when its write
    // already failed (the caller has had that error).
    void finishEdit()
    {
        if (mode == EditMode::None)
            return;
        if (editFailed)
            cancelEdit();
        else
            writeEdit();
    }

    // ---- filters, finds, sorts ---------------------------------------------------

    // "a = ?1 AND b IS NULL ..." of the terms, their values in binding order
    // (values starts empty). Texts are kept by the terms' shape (their
    // columns, which are Null), so a find of a known shape builds none.
    ShapeSql& termsWhere(const Criteria& terms, std::vector<QVariant>& values)
    {
        // The shape on the stack for the usual few terms; the last one
        // found is known without hashing it.
        std::array<char, 96> court;
        QByteArray long_;
        const qsizetype taille = qsizetype(terms.size() * 3);
        if (size_t(taille) > court.size())
            long_.resize(taille);
        char* debut = long_.isEmpty() ? court.data() : long_.data();
        std::vector<int> columns;
        columns.reserve(terms.size());
        values.reserve(values.size() + terms.size());
        char* at = debut;
        for (const Term& t : terms) {
            const int c = requireColumn(t.column);
            columns.push_back(c);
            QVariant v = toStorage(t.value, cols[size_t(c)], false);
            *at++ = char(c & 0xFF);
            *at++ = char(c >> 8);
            *at++ = v.isNull() ? 'n' : 'v';
            if (!v.isNull())
                values.push_back(std::move(v));
        }
        const QByteArray shape = QByteArray::fromRawData(debut, taille);
        if (lastShapeSql && lastShape == shape)
            return *lastShapeSql;
        const auto it = whereTexts.find(shape);
        if (it != whereTexts.end()) {
            lastShape = QByteArray(debut, taille);
            lastShapeSql = &*it;
            return *it;
        }
        QStringList where;
        std::vector<int> valued;  // columns given a value (Null matches several rows)
        int n = 0;
        for (size_t i = 0; i < columns.size(); ++i) {
            const Column& col = cols[size_t(columns[i])];
            if (shape[qsizetype(i * 3 + 2)] == 'n') {
                where << col.ident + QStringLiteral(" IS NULL");
                continue;
            }
            valued.push_back(columns[i]);
            QString term = QStringLiteral("%1 = ?%2").arg(col.ident).arg(++n);
            if (col.isText)
                term += QStringLiteral(" COLLATE ") + QLatin1String(kCollation);
            where << term;
        }
        if (whereTexts.size() >= kStatementCache)
            whereTexts.clear();
        ShapeSql sql;
        sql.where = where.join(QLatin1String(" AND "));
        sql.single = namesOneRow(valued);
        lastShape = QByteArray(debut, taille);
        lastShapeSql = &*whereTexts.insert(lastShape, std::move(sql));
        return *lastShapeSql;
    }

    // Whether equality on these columns names one row at most: the row id, or
    // every column of a unique index that compares as the terms do.
    bool namesOneRow(const std::vector<int>& valued)
    {
        auto has = [&](int c) { return std::find(valued.begin(), valued.end(), c) != valued.end(); };
        if (rowidCol >= 0 && has(rowidCol))
            return true;
        if (!uniquesRead) {
            uniquesRead = true;
            readUniqueKeys();
        }
        return std::any_of(uniques.begin(), uniques.end(), [&](const std::vector<int>& key) {
            return std::all_of(key.begin(), key.end(), has);
        });
    }

    void readUniqueKeys()
    {
        uniques.clear();
        std::vector<QString> names;
        {
            sqlite3_stmt* s = prepare(QStringLiteral("PRAGMA %1.index_list(%2)")
                                          .arg(quoteIdent(tableSchema), quoteIdent(tableBare)));
            Use use{s};
            while (step(s) == SQLITE_ROW)
                if (sqlite3_column_int(s, 2) != 0 && sqlite3_column_int(s, 4) == 0)  // unique, not partial
                    names.push_back(
                        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 1))));
        }
        for (const QString& name : names) {
            sqlite3_stmt* s = prepare(
                QStringLiteral("PRAGMA %1.index_xinfo(%2)").arg(quoteIdent(tableSchema), quoteIdent(name)));
            Use use{s};
            std::vector<int> key;
            bool usable = true;
            while (step(s) == SQLITE_ROW) {
                if (sqlite3_column_int(s, 5) == 0)
                    continue;  // the row id the index entries end with
                const int cid = sqlite3_column_int(s, 1);
                if (cid < 0 || size_t(cid) >= cols.size()) {
                    usable = false;  // an expression
                    continue;
                }
                const char* coll = reinterpret_cast<const char*>(sqlite3_column_text(s, 4));
                if (cols[size_t(cid)].isText && (!coll || qstricmp(coll, kCollation) != 0))
                    usable = false;  // unique under another comparison than the terms'
                key.push_back(cid);
            }
            if (usable && !key.empty())
                uniques.push_back(std::move(key));
        }
    }

    // The row ids a statement gives, its values bound in order.
    std::vector<qint64> rowIds(std::shared_ptr<Stmt>& st, const QString& sql,
                               const std::vector<QVariant>& values)
    {
        if (!st) {
            auto made = std::make_shared<Stmt>();
            prepareInto(*made, sql);
            st = std::move(made);
        }
        sqlite3_stmt* s = st->s;
        Use use{s};
        for (size_t i = 0; i < values.size(); ++i)
            bind(s, int(i) + 1, values[i]);
        std::vector<qint64> ids;
        while (step(s) == SQLITE_ROW)
            ids.push_back(sqlite3_column_int64(s, 0));
        return ids;
    }

    // Row ids (keyset) of the rows matching every term, in no order.
    std::vector<qint64> matching(const Criteria& terms)
    {
        std::vector<QVariant> values;
        ShapeSql& sql = termsWhere(terms, values);
        return rowIds(sql.matching,
                      sql.matching ? QString()
                                   : QStringLiteral("SELECT rowid FROM %1 WHERE %2").arg(qtable, sql.where),
                      values);
    }

    struct SnapshotTerm {
        int col;
        QVariant value;
    };
    std::vector<SnapshotTerm> snapshotTerms(const Criteria& terms) const
    {
        std::vector<SnapshotTerm> out;
        for (const Term& t : terms) {
            const int c = requireColumn(t.column);
            out.push_back({c, toStorage(t.value, cols[size_t(c)], false)});
        }
        return out;
    }
    bool snapshotMatches(qint64 row, const std::vector<SnapshotTerm>& terms) const
    {
        const QVariant* r = &cells[size_t(row) * cols.size()];
        for (const SnapshotTerm& t : terms)
            if (compareStored(r[t.col], t.value) != 0)
                return false;
        return true;
    }

    // Rows of the source matching every term, in the source's (or the sort's) order.
    std::vector<qint64> matchingInOrder(const Criteria& terms)
    {
        std::vector<QVariant> values;
        ShapeSql& sql = termsWhere(terms, values);
        // Made again after a new sort (which forgets the shapes); one row needs no order.
        QString text;
        if (!sql.inOrder) {
            text = QStringLiteral("SELECT rowid FROM ") + fromSql + sourceWhere(sql.where);
            if (!sql.single)
                text += u' ' + (sort.empty() ? orderSql
                                             : QStringLiteral("ORDER BY ") +
                                                   unindexedOrder(sortOrder() + QStringLiteral(", rowid")));
        }
        return rowIds(sql.inOrder, text, values);
    }

    void applyFilter()
    {
        ++viewGen;
        view.clear();
        viewStale = false;
        viewSorted = true;
        filtered = !filter.empty();
        if (filtered) {
            if (keyset && keysStale && directFilter) {
                view = matchingInOrder(filter);
                viewSorted = std::is_sorted(view.begin(), view.end());
            } else if (keyset) {
                std::vector<long> at;
                for (qint64 id : matching(filter)) {
                    const long p = keyPosition(id);
                    if (p >= 0)
                        at.push_back(p);
                }
                std::sort(at.begin(), at.end());
                view.reserve(at.size());
                for (long p : at)
                    view.push_back(keys[size_t(p)]);
            } else {
                const auto terms = snapshotTerms(filter);
                for (qint64 row : keys)
                    if (snapshotMatches(row, terms))
                        view.push_back(row);
            }
        } else {
            view.shrink_to_fit();
        }
        pos = 0;
        onDeleted = false;
        pinned = false;
    }

    bool find(const Criteria& terms)
    {
        const std::vector<qint64>& ids = active();
        const long n = count();
        long start = pos < 0 ? 0 : pos;
        if (start >= n) {
            pos = n;
            onDeleted = false;
            return false;
        }
        long hit = -1;
        if (keyset) {
            std::vector<qint64> m = matching(terms);
            if (!filtered) {
                for (qint64 id : m) {
                    const long p = keyPosition(id);
                    if (p >= start && (hit < 0 || p < hit))
                        hit = p;
                }
            } else if (!m.empty()) {
                std::sort(m.begin(), m.end());
                for (long i = start; i < n && hit < 0; ++i)
                    if (std::binary_search(m.begin(), m.end(), ids[size_t(i)]))
                        hit = i;
            }
        } else {
            const auto st = snapshotTerms(terms);
            for (long i = start; i < n && hit < 0; ++i)
                if (snapshotMatches(ids[size_t(i)], st))
                    hit = i;
        }
        onDeleted = false;
        pos = hit >= 0 ? hit : n;
        return hit >= 0;
    }

    // Puts keys in the order of the sort keys (the source's order when none).
    QString sortOrder() const
    {
        QStringList order;
        for (const SortKey& k : sort) {
            const Column& col = cols[size_t(requireColumn(k.column))];
            QString term = col.ident;
            if (col.isText)
                term += QStringLiteral(" COLLATE ") + QLatin1String(kCollation);
            if (k.descending)
                term += QStringLiteral(" DESC");
            order << term;
        }
        return order.join(u',');
    }

    void applySort()
    {
        if (keysStale) {
            ensureKeys();  // read in the sort's order
            return;
        }
        sortKeys();
    }

    void sortKeys()
    {
        if (keyset) {
            QString sql;
            if (sort.empty())
                sql = keysSql;
            else
                sql = QStringLiteral("SELECT rowid FROM %1 ORDER BY %2, rowid").arg(qtable, sortOrder());
            std::vector<qint64> present = keys;
            std::sort(present.begin(), present.end());
            std::vector<qint64> ordered;
            ordered.reserve(keys.size());
            sqlite3_stmt* s = prepare(sql);
            Use use{s};
            while (step(s) == SQLITE_ROW) {
                const qint64 id = sqlite3_column_int64(s, 0);
                if (std::binary_search(present.begin(), present.end(), id))
                    ordered.push_back(id);
            }
            keys = std::move(ordered);
        } else {
            std::vector<std::pair<int, bool>> by;
            for (const SortKey& k : sort)
                by.push_back({requireColumn(k.column), k.descending});
            if (by.empty()) {
                std::sort(keys.begin(), keys.end());
            } else {
                const size_t n = cols.size();
                std::stable_sort(keys.begin(), keys.end(), [&](qint64 a, qint64 b) {
                    for (const auto& [c, desc] : by) {
                        const int r =
                            compareStored(cells[size_t(a) * n + size_t(c)], cells[size_t(b) * n + size_t(c)]);
                        if (r != 0)
                            return desc ? r > 0 : r < 0;
                    }
                    return false;
                });
            }
        }
        keysChanged();
    }

    // Position of an id among the rows in view, -1 when not there.
    long viewPosition(qint64 id)
    {
        if (!filtered)
            return keyPosition(id);
        ensureView();
        if (viewSorted) {
            const auto it = std::lower_bound(view.begin(), view.end(), id);
            return it != view.end() && *it == id ? long(it - view.begin()) : -1;
        }
        const auto it = std::find(view.begin(), view.end(), id);
        return it != view.end() ? long(it - view.begin()) : -1;
    }

    void close()
    {
        resetEdit();
        clearStatements();
        wanted.clear();
        db = nullptr;
        cnx = nullptr;
        open = keyset = false;
        source.clear();
        qtable.clear();
        keysSql.clear();
        fromSql.clear();
        whereSql.clear();
        orderSql.clear();
        directFilter = keysStale = viewStale = pinned = false;
        addedUnread.clear();
        viewSorted = true;
        staleCount = -1;
        cols.clear();
        fields.clear();
        nameHits = {};
        whereTexts.clear();
        lastShapeSql = nullptr;
        shortCols.clear();
        shortList.clear();
        keys = {};
        posIndex = {};
        posIndexValid = false;
        view = {};
        filtered = false;
        filter.clear();
        sort.clear();
        pos = 0;
        onDeleted = false;
        cells = {};
        dropPage();
        longs.clear();
        chunkRow = std::numeric_limits<qint64>::min();
        chunkPos.clear();
    }
};

// ---- Field ---------------------------------------------------------------

long Field::ActualSize() const
{
    return m_rs->d->actualSize(m_index);
}

QVariant Field::Value() const
{
    Recordset::Impl& d = *m_rs->d;
    const Column& col = d.cols[size_t(m_index)];
    // The walk's path: a short column of the current row, straight from the page.
    qint64 id = 0;
    if (d.open && d.keyset && d.mode == EditMode::None && !col.isLong && d.current(id)) {
        const Cell* cell = d.cellOf(id, col.slot);
        if (!cell)
            d.rowGone();
        switch (cell->type) {
        case SQLITE_INTEGER:
            if (col.type == adInteger || col.type == adSmallInt || col.type == adUnsignedTinyInt) {
                if (cell->u.i >= std::numeric_limits<int>::min() &&
                    cell->u.i <= std::numeric_limits<int>::max())
                    return QVariant(int(cell->u.i));
            }
            break;
        case SQLITE_TEXT:
            if (col.isText)
                return QVariant(QString::fromUtf8(d.page.arena.data() + cell->u.off, cell->len));
            break;
        default:
            break;
        }
        return toUser(d.cellValue(*cell), col);
    }
    return toUser(d.storedValue(m_index), col);
}

bool Field::IntegerValue(int& value) const
{
    const Cell* cell = m_rs->d->shortCell(m_index);
    if (!cell || !isIntegerColumn(m_rs->d->cols[size_t(m_index)]) || cell->type != SQLITE_INTEGER ||
        cell->u.i < std::numeric_limits<int>::min() || cell->u.i > std::numeric_limits<int>::max())
        return false;
    value = int(cell->u.i);
    return true;
}

bool Field::TextValue(QString& value) const
{
    const Cell* cell = m_rs->d->shortCell(m_index);
    if (!cell || !m_rs->d->cols[size_t(m_index)].isText || cell->type != SQLITE_TEXT)
        return false;
    value = QString::fromUtf8(m_rs->d->page.arena.data() + cell->u.off, cell->len);
    return true;
}

void Field::SetValue(const QVariant& value)
{
    m_rs->d->setValue(m_index, value);
}

void Field::SetInteger(int value)
{
    m_rs->d->setInteger(m_index, value);
}

void Field::SetReal(double value)
{
    m_rs->d->setReal(m_index, value);
}

bool Field::IsNull() const
{
    return m_rs->d->storedValue(m_index).isNull();
}

QVariant Field::GetChunk(long count)
{
    return m_rs->d->getChunk(m_index, count);
}

void Field::RestartChunks()
{
    Recordset::Impl& d = *m_rs->d;
    if (size_t(m_index) < d.chunkPos.size())
        d.chunkPos[size_t(m_index)] = 0;
}

void Field::AppendChunk(const QVariant& data)
{
    m_rs->d->appendChunk(m_index, data);
}

// ---- Recordset -----------------------------------------------------------

Recordset::Recordset() : d(std::make_unique<Impl>(this)) {}

Recordset::~Recordset() = default;

void Recordset::Open(const QString& source, Connection& connection)
{
    if (d->open)
        raise(ErrObjectOpen, QStringLiteral("Operation is not allowed when the object is open."));
    if (!connection.IsOpen())
        raise(vb::ErrDbUnspecified, QStringLiteral("The connection is closed."));
    d->db = connection.Handle();
    d->cnx = &connection;
    d->trace = traceEnabled();
    d->source = source;
    try {
        const SourceShape shape = parseSource(source);
        bool done = false;
        if (shape.keyset)
            done = d->openKeyset(shape);
        if (!done) {
            d->cols.clear();
            d->fields.clear();
            d->nameHits = {};
            d->shortCols.clear();
            QString sql = source.trimmed();
            if (shape.keyset)
                sql = QStringLiteral("SELECT * FROM ") + shape.tableAsWritten;
            d->openSnapshot(sql);
        }
    } catch (...) {
        d->close();
        throw;
    }
    static quint64 ouvertures = 0;
    d->open = true;
    d->serial = ++ouvertures;
    d->pos = 0;
}

void Recordset::Close()
{
    if (d->open)
        d->close();
}

bool Recordset::IsOpen() const
{
    return d->open;
}

quint64 Recordset::OpenSerial() const
{
    return d->open ? d->serial : 0;
}
bool Recordset::IsReadOnly() const
{
    return !d->keyset;
}
QString Recordset::Source() const
{
    return d->source;
}
Connection* Recordset::ActiveConnection() const
{
    return d->cnx;
}

bool Recordset::Bof() const
{
    d->requireOpen();
    if (d->mode == EditMode::Add)
        return false;
    if (d->countsWithoutKeys() && !d->onDeleted && (d->pinned || d->pos == 0))
        return !d->pinned && d->staleEmpty();
    return d->count() == 0 || d->pos < 0;
}

bool Recordset::Eof() const
{
    d->requireOpen();
    if (d->mode == EditMode::Add)
        return false;
    if (d->countsWithoutKeys() && !d->onDeleted && (d->pinned || d->pos == 0))
        return !d->pinned && d->staleEmpty();
    return d->count() == 0 || d->pos >= d->count();
}

long Recordset::RecordCount() const
{
    d->requireOpen();
    if (d->countsWithoutKeys())
        return d->staleRowCount();
    return d->count();
}

long Recordset::AbsolutePosition() const
{
    d->requireOpen();
    if (d->onDeleted || d->mode == EditMode::Add)
        return adPosUnknown;
    if (d->count() == 0 || d->pos < 0)
        return adPosBOF;
    if (d->pos >= d->count())
        return adPosEOF;
    return d->pos + 1;
}

void Recordset::SetAbsolutePosition(long position)
{
    d->requireOpen();
    if (position < 1 || position > d->count())
        raise(vb::ErrInvalidCall, QStringLiteral("Position %1 is outside the rows in view.").arg(position));
    d->finishEdit();
    d->pos = position - 1;
    d->onDeleted = false;
}

void Recordset::MoveFirst()
{
    d->requireOpen();
    d->finishEdit();
    d->pos = 0;
    d->onDeleted = false;
    d->pinned = false;
}

void Recordset::MoveLast()
{
    d->requireOpen();
    d->finishEdit();
    d->pos = d->count() > 0 ? d->count() - 1 : 0;
    d->onDeleted = false;
}

void Recordset::MoveNext()
{
    d->requireOpen();
    d->finishEdit();
    const long n = d->count();
    if (d->onDeleted) {  // the row after the deleted one already stands at pos
        d->onDeleted = false;
        d->pos = std::min(d->pos, n);
        return;
    }
    if (n == 0 || d->pos >= n)
        noCurrentRecord();
    ++d->pos;
}

void Recordset::MovePrevious()
{
    d->requireOpen();
    d->finishEdit();
    const long n = d->count();
    if (d->onDeleted) {
        d->onDeleted = false;
        d->pos = std::min(d->pos, n) - 1;
        return;
    }
    if (n == 0 || d->pos < 0)
        noCurrentRecord();
    d->pos = std::min(d->pos, n) - 1;
}

void Recordset::SetFilter(const Criteria& terms)
{
    d->requireOpen();
    d->finishEdit();
    if (!d->keyset)
        d->snapshotTerms(terms);  // unknown columns fail before anything changes
    Criteria before = std::move(d->filter);
    d->filter = terms;
    try {
        d->applyFilter();
    } catch (...) {
        d->filter = std::move(before);
        d->applyFilter();
        throw;
    }
}

void Recordset::SetFilter(const Criteria& terms, const QVariant& current)
{
    d->requireOpen();
    bool ok = false;
    const qint64 id = current.toLongLong(&ok);
    if (!ok || current.isNull())
        raise(vb::ErrInvalidCall, QStringLiteral("Not a bookmark of this recordset."));
    if (!d->keyset || terms.empty()) {
        SetFilter(terms);
        SetBookmark(current);
        return;
    }
    d->finishEdit();
    for (const Term& t : terms)
        d->requireColumn(t.column);
    d->filter = terms;
    d->filtered = true;
    d->view.clear();
    d->viewStale = true;
    d->viewSorted = true;
    ++d->viewGen;
    d->pos = 0;
    d->onDeleted = false;
    d->pinned = true;
    d->pinnedId = id;
}

const Criteria& Recordset::Filter() const
{
    return d->filter;
}

bool Recordset::Find(const Criteria& terms)
{
    d->requireOpen();
    d->finishEdit();
    return d->find(terms);
}

void Recordset::SetSort(const std::vector<SortKey>& keys)
{
    d->requireOpen();
    d->finishEdit();
    for (const SortKey& k : keys)
        d->requireColumn(k.column);
    d->sort = keys;
    d->whereTexts.clear();
    d->lastShapeSql = nullptr;
    d->applySort();
    d->applyFilter();
}

QVariant Recordset::Bookmark() const
{
    d->requireOpen();
    return QVariant(qlonglong(d->currentId()));
}

void Recordset::SetBookmark(const QVariant& bookmark)
{
    d->requireOpen();
    bool ok = false;
    const qint64 id = bookmark.toLongLong(&ok);
    if (!ok || bookmark.isNull())
        raise(vb::ErrInvalidCall, QStringLiteral("Not a bookmark of this recordset."));
    d->finishEdit();
    if (d->pinInSource(id))
        return;
    const long at = d->viewPosition(id);
    if (at >= 0) {
        d->pos = at;
        d->onDeleted = false;
        return;
    }
    if (d->filtered && d->keyPosition(id) >= 0)
        raise(vb::ErrNoCurrentRecord, QStringLiteral("The bookmark's row is hidden by the filter."));
    raise(ErrRowDeleted, QStringLiteral("The bookmark's row has been deleted."));
}

void Recordset::Requery()
{
    d->requireOpen();
    d->finishEdit();
    d->dropPage();
    for (auto& slot : d->longs)
        if (slot.id != -1)
            slot = Impl::LongSlot();
    if (d->keyset) {
        // Read again when first needed; the filter's rows too.
        d->keysStale = true;
        d->staleCount = -1;
        d->addedUnread.clear();
        ++d->viewGen;
        d->viewStale = d->filtered;
        d->pos = 0;
        d->onDeleted = false;
        d->pinned = false;
        return;
    }
    const QString sql = d->source;
    Connection* cnx = d->cnx;
    const Criteria filter = d->filter;
    const std::vector<SortKey> sort = d->sort;
    d->close();
    Open(sql, *cnx);
    d->filter = filter;
    d->sort = sort;
    if (!sort.empty())
        d->applySort();
    d->applyFilter();
}

void Recordset::AddNew()
{
    d->requireWritable();
    d->finishEdit();
    d->savedPos = d->pos;
    d->savedDeleted = d->onDeleted;
    d->mode = EditMode::Add;
    d->editVals.assign(d->cols.size(), QVariant());
    d->changed.assign(d->cols.size(), 0);
    d->appended.assign(d->cols.size(), 0);
    d->orig.clear();
    d->editFailed = false;
    d->chunkRow = std::numeric_limits<qint64>::min();
}

void Recordset::Update()
{
    d->requireOpen();
    if (d->mode == EditMode::None)
        return;
    d->writeEdit();
}

void Recordset::CancelUpdate()
{
    d->requireOpen();
    d->cancelEdit();
}

void Recordset::Delete()
{
    d->requireWritable();
    if (d->mode != EditMode::None)
        d->cancelEdit();
    if (d->pinned)
        d->active();  // the row after it is known by its place
    const qint64 id = d->currentId();
    std::vector<QVariant> orig;
    if (!d->rowOriginals(id, orig))
        d->stale();
    const quint64 before = d->changes();
    const QString sql =
        QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(d->qtable) + d->unchangedClause(2);
    sqlite3_stmt* s = d->prepare(sql);
    {
        Use use{s};
        d->bind(s, 1, QVariant(qlonglong(id)));
        for (size_t i = 0; i < orig.size(); ++i)
            d->bind(s, int(i) + 2, orig[i]);
        d->step(s);
        if (sqlite3_changes64(d->db) == 0)
            d->stale();
    }
    if (d->keysStale) {
        d->staleCount = -1;
        std::erase(d->addedUnread, id);
    } else {
        const long k = d->keyPosition(id);
        if (k >= 0)
            d->keyRemoved(k);
    }
    if (d->filtered)
        d->view.erase(d->view.begin() + d->pos);
    ++d->viewGen;
    d->ownWrite(before, id, true);
    d->onDeleted = true;
}

EditMode Recordset::Mode() const
{
    return d->mode;
}

int Recordset::FieldCount() const
{
    return int(d->cols.size());
}

Field& Recordset::Fields(int index)
{
    d->requireOpen();
    if (index < 0 || index >= int(d->fields.size()))
        raise(ErrItemNotFound, QStringLiteral("Item cannot be found in the collection corresponding to the "
                                              "requested name or ordinal: %1.")
                                   .arg(index));
    return *d->fields[size_t(index)];
}

Field& Recordset::Fields(const QString& name)
{
    d->requireOpen();
    return *d->fields[size_t(d->requireColumn(name))];
}

bool Recordset::HasField(const QString& name) const
{
    return d->column(name) >= 0;
}

}  // namespace adodb
