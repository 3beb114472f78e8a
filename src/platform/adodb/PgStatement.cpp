// The server engine's statements: the program's SQL in the server's words,
// prepared once per connection, run, and read column by column (PgEngine.h).
#include "platform/adodb/PgEngine.h"

#include <QtCore/QRegularExpression>
#include <algorithm>
#include <cmath>

#include "platform/adodb/pg/Schema.h"
#include "platform/adodb/pg/TextKeys.h"

namespace adodb::pgengine {

bool isInteger(Oid t)
{
    return t == kInt2 || t == kInt4 || t == kInt8 || t == kOid;
}

bool isReal(Oid t)
{
    return t == kFloat4 || t == kFloat8 || t == kNumeric;
}

bool isText(Oid t)
{
    return t == kText || t == kVarChar || t == kBpChar || t == kName || t == kChar || t == kUnknown;
}

// Types read in binary form; a statement giving any other is read in text form.
bool readsInBinary(Oid t)
{
    return isInteger(t) || isReal(t) || isText(t) || t == kBool || t == kBytea || t == kVoid;
}

[[noreturn]] void refuse(const QString& description)
{
    vb::Error e(vb::ErrDbUnspecified, description, QString::fromLatin1(kPgSource));
    throw e;
}

// The program's SQL in the server's words: `?` and `?N` markers become `$n`
// (a plain `?` takes the number after the largest so far, as the file engine
// counts), quoted names the server's lower-case ones (not a collation's);
// quotes, comments and dollar-quoted texts are left as written. marker, when
// given, writes the n-th value in place of `$n`.
QString serverSql(const QString& sql, const std::function<QString(int)>& marker)
{
    // Whether the text so far ends with the word COLLATE (and blanks).
    const auto afterCollate = [](const QString& text) {
        qsizetype e = text.size();
        while (e > 0 && text[e - 1].isSpace())
            --e;
        const qsizetype b = e - 7;
        return b >= 0 && QStringView(text).mid(b, 7).compare(u"COLLATE", Qt::CaseInsensitive) == 0 &&
               (b == 0 || !(text[b - 1].isLetterOrNumber() || text[b - 1] == u'_'));
    };
    QString out;
    out.reserve(sql.size() + 8);
    int largest = 0;
    const int n = int(sql.size());
    // Past a quoted text or name that starts at i (a doubled quote stays inside).
    const auto pastQuoted = [&](int i) {
        const QChar q = sql[i++];
        while (i < n && (sql[i] != q || (i + 1 < n && sql[i + 1] == q)))
            i += sql[i] == q ? 2 : 1;
        return std::min(i + 1, n);
    };
    // Past the digits from i, their number in *number.
    const auto pastDigits = [&](int i, int* number) {
        *number = 0;
        while (i < n && sql[i].isDigit())
            *number = *number * 10 + sql[i++].digitValue();
        return i;
    };
    const auto word = [&](int i) { return i >= 0 && (sql[i].isLetterOrNumber() || sql[i] == u'_'); };
    for (int i = 0; i < n;) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        int end = i + 1;
        int number = 0;
        if (c == u'\'') {
            end = pastQuoted(i);
        } else if (c == u'"') {
            end = pastQuoted(i);
            // A collation's name is the server's as written ("C" is not "c").
            if (!afterCollate(out)) {
                out += pg::ServerName(sql.mid(i, end - i));
                i = end;
                continue;
            }
        } else if (c == u'-' && next == u'-') {
            end = int(sql.indexOf(u'\n', i));
            end = end < 0 ? n : end;
        } else if (c == u'/' && next == u'*') {
            end = int(sql.indexOf(QLatin1String("*/"), i + 2));
            end = end < 0 ? n : end + 2;
        } else if (c == u'$' && !word(i - 1)) {
            // $n stays (and counts); $tag$ ... $tag$ is a text.
            int j = i + 1;
            while (j < n && word(j))
                ++j;
            if (j < n && sql[j] == u'$') {
                const QString tag = sql.mid(i, j - i + 1);
                end = int(sql.indexOf(tag, j + 1));
                end = end < 0 ? n : end + int(tag.size());
            } else {
                end = pastDigits(i + 1, &number);
                largest = std::max(largest, number);
                if (marker && end > i + 1) {
                    out += marker(number);
                    i = end;
                    continue;
                }
            }
        } else if (c == u'?') {
            end = pastDigits(i + 1, &number);
            if (end == i + 1)
                number = largest + 1;
            largest = std::max(largest, number);
            out += marker ? marker(number) : u'$' + QString::number(number);
            i = end;
            continue;
        }
        out += QStringView(sql).mid(i, end - i);
        i = end;
    }
    return out;
}

// The first word of a statement, in capitals.
QString firstWord(const QString& sql)
{
    static const QRegularExpression word(QStringLiteral("^\\s*(\\w+)"));
    return word.match(sql).captured(1).toUpper();
}

// The table a write names after its first words ("INSERT INTO", "UPDATE",
// "DELETE FROM", "CREATE TABLE"...), without quotes or schema.
QString writtenTable(const QString& sql)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*(?:INSERT\\s+INTO|UPDATE|DELETE\\s+FROM|(?:CREATE|ALTER|DROP)\\s+TABLE"
                       "(?:\\s+IF\\s+(?:NOT\\s+)?EXISTS)?|CREATE\\s+(?:UNIQUE\\s+)?INDEX\\s+\\S+\\s+ON)\\s+"
                       "(?:\\w+\\.)?\"?([^\\s\"(]+)"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).captured(1);
}

bool readsOnly(const QString& sql)
{
    const QString word = firstWord(sql);
    return word == QLatin1String("SELECT") || word == QLatin1String("VALUES") || word == QLatin1String("SHOW") ||
           word == QLatin1String("EXPLAIN") ||
           (word == QLatin1String("WITH") &&
            !QRegularExpression(QStringLiteral("\\b(INSERT|UPDATE|DELETE)\\b"),
                                QRegularExpression::CaseInsensitiveOption)
                 .match(sql)
                 .hasMatch());
}

int valuesOf(const QString& sql)
{
    int values = 0;
    serverSql(sql, [&values](int n) {
        values = std::max(values, n);
        return QString();
    });
    return values;
}

bool isDesignWord(const QString& w)
{
    return w == QLatin1String("CREATE") || w == QLatin1String("ALTER") || w == QLatin1String("DROP") ||
           w == QLatin1String("COMMENT") || w == QLatin1String("GRANT") || w == QLatin1String("REVOKE");
}

QString pgParameterMarker(int n)
{
    return QStringLiteral("$%1").arg(n);
}

QString textEqual(const QString& a, const QString& b)
{
    return pg::EqualKeyOf(a) + QLatin1String(" = ") + pg::EqualKeyOf(b);
}

QString textOrder(const QString& term, bool descending)
{
    return pg::OrderTermsOf(term, descending);
}

QString binaryEqual(const QString& a, const QString& b)
{
    return QStringLiteral("(%1) COLLATE \"C\" = (%2)").arg(a, b);
}

PgStatement::PgStatement(PgEngine& engine, const QString& sql, const char* source, bool returnsId)
    : m_engine(engine), m_sql(sql), m_source(source), m_returnsId(returnsId)
{
    const QString word = firstWord(sql);
    m_design = isDesignWord(word);
    m_readOnly = readsOnly(sql);
    m_kind = m_design                             ? WriteKind::Design
             : word == QLatin1String("INSERT") ? WriteKind::Insert
             : word == QLatin1String("DELETE") ? WriteKind::Delete
                                                : WriteKind::Update;
    m_table = writtenTable(sql);
    m_guarded = !m_readOnly && word != QLatin1String("SET") && word != QLatin1String("SAVEPOINT") &&
                word != QLatin1String("RELEASE") && word != QLatin1String("ROLLBACK");
    // A read or a plain write new to the connection is prepared with its
    // first run, in the same round trip; its values wait until then. A write
    // that returns more than one column (its new id, an integer) is described
    // first: its rows could not be read again in text form.
    static const QRegularExpression rendUnId(QStringLiteral("\\bRETURNING\\s+\"?\\w+\"?\\s*;?\\s*$"),
                                             QRegularExpression::CaseInsensitiveOption);
    const bool ecrit = (word == QLatin1String("INSERT") || word == QLatin1String("UPDATE") ||
                        word == QLatin1String("DELETE")) &&
                       (!sql.contains(QLatin1String("RETURNING"), Qt::CaseInsensitive) || returnsId ||
                        rendUnId.match(sql).hasMatch());
    if ((m_readOnly || ecrit) && !engine.Cnx().Prepared_(sql)) {
        const int values = valuesOf(sql);
        m_values.assign(size_t(values), pg::Param{QByteArray(), true, false});
        m_pending.assign(size_t(values), QVariant());
    } else {
        Describe();
    }
}

void PgStatement::Describe()
{
    if (m_describedYet)
        return;
    for (;;) {
        try {
            m_described = m_engine.Cnx().Prepare(m_sql);
            break;
        } catch (pg::Error& e) {
            e.source = QString::fromLatin1(m_source);
            if (!m_engine.heldAgain(e))
                throw;
        }
    }
    described();
    // What was bound meanwhile takes the form of its type.
    for (size_t i = 0; i < m_pending.size() && i < m_values.size(); ++i)
        m_values[i] = valueFor(m_pending[i], m_described.parameters[i]);
    m_pending.clear();
}

void PgStatement::described()
{
    m_describedYet = true;
    m_values.resize(m_described.parameters.size(), pg::Param{QByteArray(), true, false});
    m_binary = true;
    for (const pg::Prepared::Column& c : m_described.columns)
        m_binary = m_binary && readsInBinary(c.type);
}

// The read's first run, with its preparation: when the form of its values
// does not hang on their types (no fraction for a whole number, no text for
// bytes). A column the engine does not read in binary: run again in text form.
PGresult* PgStatement::prepareAndRun()
{
    // A real number for a column of a real type goes as it is.
    const auto reel = [](const QVariant& v) {
        return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
    };
    for (const QVariant& v : m_pending)
        if (formHangsOnType(v) && !(m_realsForReals && reel(v))) {
            Describe();
            return m_engine.Cnx().Run(m_sql, m_values, m_binary, m_readOnly);
        }
    std::vector<pg::Param> values;
    values.reserve(m_pending.size());
    for (const QVariant& v : m_pending)
        values.push_back(pg::ParamOf(v));
    const pg::Prepared* p = nullptr;
    PGresult* r = nullptr;
    try {
        r = m_engine.Cnx().PrepareAndRun(m_sql, values, &p);
    } catch (const pg::Error& e) {
        // A read cut by a loss outside a transaction: prepared and run again on
        // the connection opened again (a write may have gone through).
        if (!m_readOnly || e.kind != pg::ErrorKind::ConnectionLost || e.told || !m_engine.Cnx().IsLost() ||
            m_engine.Cnx().InTransaction())
            throw;
        Describe();
        return m_engine.Cnx().Run(m_sql, m_values, m_binary, true);
    }
    m_described = *p;
    described();
    m_values = std::move(values);
    m_pending.clear();
    if (!m_binary && m_readOnly) {
        PQclear(r);
        r = m_engine.Cnx().Run(m_sql, m_values, false, true);
    }
    return r;
}

bool PgEngine::heldAgain(pg::Error& e)
{
    if (e.sqlState != QLatin1String(pg::kLockNotHad) || e.told || m_cnx.InTransaction() || !m_heldPrompt)
        return false;
    m_cnx.StopAhead();
    switch (m_heldPrompt(e, [this] { return HoldersOfLastWait(); })) {
    case HeldAnswer::Again:
        return true;
    case HeldAnswer::GiveUp:
        e.told = true;
        return false;
    case HeldAnswer::Raise:
        return false;
    }
    return false;
}

bool PgEngine::CommitAfter(const std::vector<Reading>& writes)
{
    struct Ecrite {
        QString text, table;
        WriteKind kind;
    };
    std::vector<Ecrite> ecrites;
    std::vector<std::pair<QString, std::vector<pg::Param>>> sent;
    for (const Reading& w : writes) {
        const QString text = serverSql(w.sql);
        const QString word = firstWord(text);
        const WriteKind kind = word == QLatin1String("INSERT")   ? WriteKind::Insert
                               : word == QLatin1String("UPDATE") ? WriteKind::Update
                               : word == QLatin1String("DELETE") ? WriteKind::Delete
                                                                 : WriteKind::Design;
        const QString table = writtenTable(text);
        // An insert the engine would make return its id, a value whose form
        // hangs on its column's type, a write the guard refuses: the usual way.
        if (kind == WriteKind::Design || text.contains(QLatin1String("RETURNING"), Qt::CaseInsensitive) ||
            (kind == WriteKind::Insert && !keyOf(table).isEmpty()) || valuesOf(text) != w.params.size() ||
            std::any_of(w.params.cbegin(), w.params.cend(), PgStatement::formHangsOnType) ||
            (m_guard && !m_guard(kind, QStringLiteral("main"), table)))
            return false;
        std::vector<pg::Param> values;
        values.reserve(size_t(w.params.size()));
        for (const QVariant& v : w.params)
            values.push_back(pg::ParamOf(v));
        ecrites.push_back({text, table, kind});
        sent.emplace_back(text, std::move(values));
    }
    m_marksRead = false;
    const std::vector<qint64> rows = raised([&] { return m_cnx.CommitAfter(sent); }, true);
    for (size_t i = 0; i < ecrites.size(); ++i)
        Wrote(rows[i], 0, false, ecrites[i].table);
    return true;
}

void PgEngine::ReadAhead(const std::vector<Reading>& reads)
{
    if (reads.size() < 2 || !m_cnx.Handle() || m_cnx.InTransaction())
        return;
    // Those before the first that cannot go ahead: running it drops what follows.
    std::vector<pg::Connection::Ahead> ahead;
    for (const Reading& r : reads) {
        pg::Connection::Ahead a{serverSql(r.sql), {}, true};
        if (!readsOnly(a.sql))
            break;
        if (const pg::Prepared* p = m_cnx.Prepared_(a.sql)) {
            // Its values in the form of their types, its rows in binary form where it reads them so.
            if (p->parameters.size() != size_t(r.params.size()))
                break;
            for (qsizetype i = 0; i < r.params.size(); ++i)
                a.values.push_back(PgStatement::valueFor(r.params[i], p->parameters[size_t(i)]));
            for (const pg::Prepared::Column& c : p->columns)
                a.binary = a.binary && readsInBinary(c.type);
        } else {
            if (valuesOf(r.sql) != r.params.size() ||
                std::any_of(r.params.cbegin(), r.params.cend(), PgStatement::formHangsOnType))
                break;
            for (const QVariant& v : r.params)
                a.values.push_back(pg::ParamOf(v));
        }
        ahead.push_back(std::move(a));
    }
    if (ahead.size() < 2 || !m_cnx.SendAhead(ahead))
        return;
    // What they read serves the operation that sent them, not a later one.
    QMetaObject::invokeMethod(&m_context, [this] { m_cnx.StopAhead(); }, Qt::QueuedConnection);
}

PGresult* PgStatement::takenAhead()
{
    pg::Connection& c = m_engine.Cnx();
    if (!m_readOnly || !c.HasAhead())
        return nullptr;
    std::vector<pg::Param> values;
    if (m_describedYet) {
        values = m_values;
    } else {
        values.reserve(m_pending.size());
        for (const QVariant& v : m_pending)
            values.push_back(pg::ParamOf(v));
    }
    const pg::Prepared* p = nullptr;
    PGresult* r = c.TakeAhead(m_sql, values, &p);
    if (!r)
        return nullptr;
    if (!m_describedYet) {
        m_described = *p;
        described();
        m_values = std::move(values);
        m_pending.clear();
    }
    // Read in binary form, while a column is read in text form: run again so.
    if (!m_binary && PQbinaryTuples(r)) {
        PQclear(r);
        return nullptr;
    }
    return r;
}

bool PgStatement::Step()
{
    if (!m_run) {
        if (m_guarded && m_engine.Guard() && !m_engine.Guard()(m_kind, QStringLiteral("main"), m_table)) {
            vb::Error e(vb::ErrDbPermission, QStringLiteral("The user may not change '%1'.").arg(m_table),
                        QString::fromLatin1(m_source));
            e.fault = int(Fault::Denied);
            e.write = true;
            throw e;
        }
        for (;;) {
            try {
                // A read sent ahead takes its rows from there; a read cut by a lost
                // connection is run again on the connection opened again.
                m_result = takenAhead();
                if (!m_result)
                    m_result = m_describedYet ? m_engine.Cnx().Run(m_sql, m_values, m_binary, m_readOnly)
                                              : prepareAndRun();
                break;
            } catch (pg::Error& e) {
                e.source = QString::fromLatin1(m_source);
                e.write = e.write || !m_readOnly;
                if (!m_engine.heldAgain(e))
                    throw;
            }
        }
        m_run = true;
        m_row = -1;
        if (!m_readOnly) {
            const char* n = PQcmdTuples(m_result);
            const qint64 rows = n && *n ? QByteArray(n).toLongLong() : 0;
            const int got = PQntuples(m_result);
            const bool hasId = m_returnsId && got > 0;
            qint64 id = 0;
            if (hasId) {
                m_row = got - 1;
                id = Integer(0);
                m_row = -1;
            }
            m_engine.Wrote(rows, id, hasId, m_table);
            if (m_returnsId)
                return false;
        }
    }
    if (m_row + 1 >= PQntuples(m_result))
        return false;
    ++m_row;
    m_scratch.clear();
    return true;
}

QString PgStatement::DeclaredType(int i) const
{
    if (!m_result)
        const_cast<PgStatement*>(this)->Describe();
    if (size_t(i) >= m_described.columns.size())
        return {};
    const pg::Prepared::Column& c = m_described.columns[size_t(i)];
    return m_engine.DeclaredOf(c.table, c.number);
}

qint64 PgStatement::Integer(int i) const
{
    if (null(i))
        return 0;
    const Oid t = type(i);
    if (!m_binary) {
        const QByteArray v(raw(i), length(i));
        if (t == kBool)
            return v == "t" ? 1 : 0;
        if (isReal(t))
            return qint64(v.toDouble());
        return v.toLongLong();
    }
    switch (t) {
    case kInt2:
        return bigEndian<int16_t>(raw(i));
    case kInt4:
        return bigEndian<int32_t>(raw(i));
    case kInt8:
        return bigEndian<int64_t>(raw(i));
    case kOid:
        return bigEndian<uint32_t>(raw(i));
    case kBool:
        return raw(i)[0] ? 1 : 0;
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return qint64(Real(i));
    default: {
        bool ok = false;
        const qint64 v = QByteArray(raw(i), length(i)).trimmed().toLongLong(&ok);
        return ok ? v : qint64(QByteArray(raw(i), length(i)).trimmed().toDouble());
    }
    }
}

double PgStatement::Real(int i) const
{
    if (null(i))
        return 0;
    const Oid t = type(i);
    if (!m_binary)
        return t == kBool ? Integer(i) : QByteArray(raw(i), length(i)).toDouble();
    switch (t) {
    case kFloat4:
        return bigEndian<float>(raw(i));
    case kFloat8:
        return bigEndian<double>(raw(i));
    case kNumeric:
        return pg::NumericValue(raw(i), length(i));
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
    case kBool:
        return double(Integer(i));
    default:
        return QByteArray(raw(i), length(i)).trimmed().toDouble();
    }
}

QByteArrayView PgStatement::Bytes(int i) const
{
    if (null(i))
        return {};
    const Oid t = type(i);
    if (t == kBytea && !m_binary) {
        QByteArray& s = m_scratch[i];
        const QByteArray v(raw(i), length(i));
        s = v.startsWith("\\x") ? QByteArray::fromHex(v.mid(2)) : v;
        return s;
    }
    if (!m_binary || isText(t) || t == kBytea || t == kVoid || !readsInBinary(t))
        return QByteArrayView(raw(i), length(i));
    // A number in text form, as the file engine gives one.
    QByteArray& s = m_scratch[i];
    s = isReal(t) ? QByteArray::number(Real(i), 'g', 15) : QByteArray::number(Integer(i));
    return s;
}


}  // namespace adodb::pgengine
