// The PostgreSQL engine: a cellar on a server, through one libpq connection
// (pg/Connection.h), its statements prepared once and kept by their text,
// results read in binary form, errors with the faults the engines share.
#include <libpq-fe.h>

#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QSocketNotifier>
#include <cmath>
#include <cstring>

#include "platform/adodb/Catalog.h"
#include "platform/adodb/Connection.h"
#include "platform/adodb/Engine.h"
#include "platform/adodb/pg/Login.h"
#include "platform/adodb/pg/Connection.h"
#include "platform/adodb/pg/CopyIn.h"
#include "platform/adodb/pg/Schema.h"
#include "platform/adodb/pg/TextKeys.h"
#include "platform/adodb/pg/Wire.h"
#include "platform/vb/Error.h"

namespace adodb {

namespace {

const char* const kPgSource = "adodb.Connection";

using namespace pg::wire;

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
    return isInteger(t) || isReal(t) || isText(t) || t == kBool || t == kBytea;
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
QString serverSql(const QString& sql, const std::function<QString(int)>& marker = {})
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

class PgEngine;

class PgStatement final : public Statement {
public:
    PgStatement(PgEngine& engine, const QString& sql, const char* source, bool returnsId);
    ~PgStatement() override { clear(); }

    int ParameterCount() const override { return int(m_values.size()); }
    void Bind(int n, const QVariant& v, QByteArray* keep) override
    {
        pg::Param& p = param(n);
        if (m_describedYet)
            p = valueFor(v, m_described.parameters[size_t(n - 1)]);
        else
            m_pending[size_t(n - 1)] = v;
        // The recordset keeps a row it added from these bytes, unread.
        if (keep && v.typeId() == QMetaType::QString)
            *keep = v.toString().toUtf8();
    }
    void BindInteger(int n, qint64 v) override
    {
        pg::Param& p = param(n);
        p = {};
        p.data = QByteArray::number(v);
        if (!m_describedYet)
            m_pending[size_t(n - 1)] = QVariant(v);
    }
    void BindNull(int n) override
    {
        pg::Param& p = param(n);
        p = {};
        p.null = true;
        if (!m_describedYet)
            m_pending[size_t(n - 1)] = QVariant();
    }
    bool Step() override;
    void Reset(bool clearValues) override
    {
        clear();
        if (clearValues) {
            for (pg::Param& p : m_values)
                p = pg::Param{QByteArray(), true, false};
            for (QVariant& v : m_pending)
                v = QVariant();
        }
    }
    bool Busy() const override { return m_run; }
    bool ReadOnly() const override { return m_readOnly; }
    // The statement described by the server (prepared now when it was not),
    // its values then taking the form of their types.
    void Describe();
    // The values bound, as they are sent, and their types; whether results come in binary.
    const std::vector<pg::Param>& Values() const { return m_values; }
    const std::vector<unsigned>& ValueTypes() const { return m_described.parameters; }
    bool Binary() const { return m_binary; }
    // A result of this statement's text run by the connection elsewhere,
    // taken over: its rows are stepped as the statement's own.
    void Adopt(PGresult* r)
    {
        clear();
        m_result = r;
        m_run = true;
    }
    int ColumnCount() const override
    {
        if (!m_result)
            const_cast<PgStatement*>(this)->Describe();
        return m_result ? PQnfields(m_result) : int(m_described.columns.size());
    }
    QString ColumnName(int i) const override
    {
        if (!m_result)
            const_cast<PgStatement*>(this)->Describe();
        return m_result ? QString::fromUtf8(PQfname(m_result, i)) : m_described.columns[size_t(i)].name;
    }
    QString DeclaredType(int i) const override;
    ValueType Type(int i) const override
    {
        if (null(i))
            return ValueType::Null;
        const Oid t = type(i);
        if (isInteger(t) || t == kBool)
            return ValueType::Integer;
        if (isReal(t))
            return ValueType::Real;
        if (t == kBytea)
            return ValueType::Blob;
        return ValueType::Text;
    }
    qint64 Integer(int i) const override;
    double Real(int i) const override;
    QByteArrayView Bytes(int i) const override;
    QString Traced() const override
    {
        QString t = m_sql;
        for (int i = int(m_values.size()); i >= 1; --i) {
            const pg::Param& p = m_describedYet ? m_values[size_t(i - 1)] : pg::ParamOf(m_pending[size_t(i - 1)]);
            const QString v = p.null     ? QStringLiteral("NULL")
                              : p.binary ? QStringLiteral("<%1 bytes>").arg(p.data.size())
                                         : u'\'' + QString::fromUtf8(p.data) + u'\'';
            t.replace(u'$' + QString::number(i), v);
        }
        return t;
    }

private:
    pg::Param& param(int n)
    {
        if (n < 1 || size_t(n) > m_values.size())
            throw vb::Error(vb::ErrDbSyntax, QStringLiteral("No value %1 in this statement.").arg(n),
                            QString::fromLatin1(m_source));
        return m_values[size_t(n - 1)];
    }
    static pg::Param valueFor(const QVariant& v, Oid type)
    {
        pg::Param p = pg::ParamOf(v);
        if (p.null)
            return p;
        // A number with a fraction for an integer: rounded half to even, as
        // the program's own conversions do (the server would refuse the text).
        if (isInteger(type) && (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)) {
            const double d = v.toDouble();
            if (std::isfinite(d))
                p.data = QByteArray::number(qint64(std::nearbyint(d)));
        } else if (type == kBytea && !p.binary) {
            p.binary = true;  // a text for bytes: its UTF-8 bytes
        }
        return p;
    }
    void described();
    PGresult* prepareAndRun();
    void clear()
    {
        if (m_result)
            PQclear(m_result);
        m_result = nullptr;
        m_run = false;
        m_row = -1;
        m_scratch.clear();
    }
    bool null(int i) const { return !m_result || m_row < 0 || PQgetisnull(m_result, m_row, i); }
    Oid type(int i) const { return m_result ? PQftype(m_result, i) : 0; }
    const char* raw(int i) const { return PQgetvalue(m_result, m_row, i); }
    int length(int i) const { return PQgetlength(m_result, m_row, i); }

    PgEngine& m_engine;
    QString m_sql;
    const char* m_source;
    pg::Prepared m_described;
    bool m_describedYet = false;  // a read not prepared yet is prepared with its first run
    std::vector<pg::Param> m_values;
    std::vector<QVariant> m_pending;  // the values bound while not described
    bool m_binary = true;
    bool m_readOnly = false;
    bool m_design = false;
    bool m_returnsId = false;  // the RETURNING the engine added: the id, not rows
    bool m_guarded = false;    // a write the connection's write guard decides on
    WriteKind m_kind = WriteKind::Update;
    QString m_table;
    PGresult* m_result = nullptr;
    bool m_run = false;
    int m_row = -1;
    mutable QHash<int, QByteArray> m_scratch;  // a column's value in text form
};

class PgEngine final : public Engine {
public:
    ~PgEngine() override { Close(); }

    QString Name() const override { return QStringLiteral("PostgreSQL"); }
    QString Version() const override
    {
        const char* v = m_cnx.Handle() ? PQparameterStatus(m_cnx.Handle(), "server_version") : nullptr;
        return v ? QString::fromLatin1(v).section(u' ', 0, 0) : QString();
    }
    const Dialect& Sql() const override
    {
        static const Dialect d{.parameter = pgParameterMarker,
                               .nullSafeEqual = QStringLiteral("IS NOT DISTINCT FROM"),
                               .rowId = QString(),
                               .orderOnly = QString(),
                               .noIndex = QString(),
                               .textEqual = textEqual,
                               .textOrder = textOrder,
                               .binaryEqual = binaryEqual,
                               .returning = QStringLiteral(" RETURNING %1"),
                               .arrays = true};
        return d;
    }

    void Open(const QString& address, bool) override
    {
        Close();
        // A connection lost is opened again at its next use, its session made again.
        m_cnx.SetReconnect(true);
        m_cnx.SetOnOpen([this] {
            if (m_started)
                startSession();
        });
        m_cnx.SetOnLost([this] { lost(); });
        try {
            // A password typed for this session goes to libpq only, never into the address.
            const QString motDePasse = pg::SessionPassword(address);
            m_cnx.Open(motDePasse.isEmpty() ? address : pg::WithPassword(address, motDePasse));
        } catch (pg::Error& e) {
            e.source = QString::fromLatin1(kPgSource);
            e.description = QStringLiteral("Cannot open '%1': %2").arg(Redacted(address), e.description);
            throw;
        }
    }
    void Start() override
    {
        startSession();
        m_started = true;
    }
    void Close() override
    {
        m_started = false;
        stopListening();
        m_cnx.SetOnLost({});
        m_cnx.SetOnOpen({});
        m_cnx.Close();
        m_tables.clear();
        m_byNumber.clear();
        m_uniquesRead = false;
        m_guard = {};
    }
    bool IsOpen() const override { return m_cnx.IsOpen(); }
    bool IsLost() const override { return m_cnx.IsLost(); }

    void Attach(const QString&, const QString&) override
    {
        refuse(QStringLiteral("A cellar on a server links no other file: the settings stay in the local "
                              "front database."));
    }
    void Detach(const QString& alias) override { Attach({}, alias); }
    QString AttachedFile(const QString&) const override { return {}; }
    QStringList Schemas() override { return {m_schema}; }

    std::unique_ptr<Statement> Prepare(const QString& sql, const char* source) override
    {
        QString text = serverSql(sql);
        bool returnsId = false;
        if (firstWord(text) == QLatin1String("INSERT") &&
            !text.contains(QLatin1String("RETURNING"), Qt::CaseInsensitive)) {
            const QString key = keyOf(writtenTable(text));
            if (!key.isEmpty()) {
                text += QStringLiteral(" RETURNING ") + key;
                returnsId = true;
            }
        }
        return std::make_unique<PgStatement>(*this, text, source, returnsId);
    }

    void Begin() override { raised([this] { m_cnx.Begin(); }); }
    void Commit() override
    {
        raised([this] { m_cnx.Commit(); }, true);
        Collect();
    }
    void Rollback() override
    {
        // A change of the schema undone: what was read since is forgotten.
        m_tables.clear();
        m_byNumber.clear();
        m_uniquesRead = false;
        raised([this] { m_cnx.Rollback(); });
        Collect();
    }
    bool InTransaction() const override { return m_cnx.InTransaction(); }

    qint64 LastInsertId() const override { return m_lastId; }
    qint64 Changes() const override { return m_changes; }
    quint64 TotalChanges() const override { return m_total; }
    // The server's write-ahead insert position moves with every commit on it (this
    // cellar's or another's: a move without a change only costs a read);
    // this connection's own writes are counted as well, seen before commit.
    quint64 ChangeMark() override
    {
        const QVariant lsn =
            raised([this] { return m_cnx.Scalar(QStringLiteral("SELECT (pg_current_wal_insert_lsn() - '0/0')::bigint")); });
        return quint64(lsn.toLongLong()) + m_total;
    }

    bool FindTable(const QString& schema, const QString& name, StoredTable& out) override
    {
        if (!schema.isEmpty() && schema.compare(m_schema, Qt::CaseInsensitive) != 0 &&
            schema.compare(QLatin1String("main"), Qt::CaseInsensitive) != 0)
            return false;
        const Table* t = table(name);
        if (!t)
            return false;
        out = t->stored;
        return true;
    }

    // Every table's unique keys are read at once, at the first need, and kept
    // until this connection changes a schema.
    std::vector<StoredUnique> UniqueKeys(const QString&, const QString& table,
                                         const std::vector<StoredColumn>& columns) override
    {
        forgetChangedDesign();
        if (!m_uniquesRead) {
            const pg::Result r = raised([&] {
                return m_cnx.Execute(QStringLiteral(
                    "SELECT t.relname, x.indexrelid, x.indnkeyatts, "
                    "(SELECT string_agg(pg_get_indexdef(x.indexrelid, k, true), E'\\n' ORDER BY k) "
                    " FROM generate_series(1, x.indnkeyatts) k), "
                    "(SELECT string_agg(coalesce(c.collname, ''), E'\\n' ORDER BY k) FROM generate_series(1, "
                    "x.indnkeyatts) k LEFT JOIN pg_collation c ON c.oid = x.indcollation[k - 1]) "
                    "FROM pg_index x JOIN pg_class t ON t.oid = x.indrelid "
                    "JOIN pg_namespace n ON n.oid = t.relnamespace "
                    "WHERE n.nspname = current_schema() AND x.indisunique "
                    "AND x.indpred IS NULL ORDER BY t.relname, x.indexrelid"));
            });
            m_uniques.clear();
            for (const QVariantList& row : r.rows)
                m_uniques[row.value(0).toString()].push_back(row.mid(1));
            m_uniquesRead = true;
        }
        const QString key = QLatin1String(pg::kEqualKey) + u'(';
        std::vector<StoredUnique> keys;
        for (const QVariantList& row : m_uniques.value(pg::ServerName(table))) {
            StoredUnique u;
            const QStringList terms = row[2].toString().split(u'\n');
            const QStringList collations = row[3].toString().split(u'\n');
            for (int k = 0; k < terms.size(); ++k) {
                QString term = terms[k];
                bool collated = k < collations.size() && collations[k] == QLatin1String(pg::kCollationName);
                if (term.startsWith(key) && term.endsWith(u')')) {
                    term = term.mid(key.size(), term.size() - key.size() - 1);
                    collated = true;
                }
                if (term.startsWith(u'"') && term.endsWith(u'"'))
                    term = term.mid(1, term.size() - 2);
                int place = -1;
                for (size_t c = 0; c < columns.size(); ++c)
                    if (columns[c].name.compare(term, Qt::CaseInsensitive) == 0)
                        place = int(c);
                if (place < 0) {
                    u.expression = true;
                    continue;
                }
                u.columns.push_back(place);
                u.collated.push_back(collated);
            }
            keys.push_back(std::move(u));
        }
        return keys;
    }

    // One statement for all the sets: the query joined, set by set, to the
    // arrays of their values (its markers naming the arrays' columns), each
    // row tagged with its set's place (a set's rows in the query's own
    // order: the join runs the query for each set in turn). Types without an
    // array form here: the query once for each set, all sent together.
    bool QueryEach(const QString& sql, const std::vector<QVariantList>& values,
                   std::vector<std::vector<QVariantList>>& rows) override
    {
        const QString text = serverSql(sql);
        PgStatement st(*this, text, kPgSource, false);
        if (!st.ReadOnly())
            return false;
        st.Describe();
        std::vector<std::vector<pg::Param>> sets;
        sets.reserve(values.size());
        for (const QVariantList& v : values) {
            st.Reset(true);
            for (int i = 0; i < v.size(); ++i)
                st.Bind(i + 1, v[i], nullptr);
            sets.push_back(st.Values());
        }
        if (values.size() > 1 && EachInOne(sql, st, sets, rows))
            return true;
        const std::vector<PGresult*> results = raised([&] { return m_cnx.RunEach(text, sets, st.Binary()); });
        Collect();
        rows.assign(results.size(), {});
        for (size_t k = 0; k < results.size(); ++k) {
            st.Adopt(results[k]);
            while (st.Step()) {
                QVariantList row;
                for (int c = 0, n = st.ColumnCount(); c < n; ++c)
                    row << st.Value(c);
                rows[k].push_back(std::move(row));
            }
        }
        st.Reset(true);
        return true;
    }

    bool EachInOne(const QString& sql, PgStatement& st, const std::vector<std::vector<pg::Param>>& sets,
                   std::vector<std::vector<QVariantList>>& rows)
    {
        const std::vector<unsigned>& types = st.ValueTypes();
        if (types.empty())
            return false;
        QStringList arrays, columns;
        for (size_t k = 0; k < types.size(); ++k) {
            const char* name = arrayElement(types[k]);
            if (!name)
                return false;
            arrays << QStringLiteral("$%1::%2[]").arg(k + 1).arg(QLatin1String(name));
            columns << QStringLiteral("p%1").arg(k + 1);
        }
        const QString joined =
            QStringLiteral("SELECT u.o, q.* FROM unnest(%1) WITH ORDINALITY AS u(%2, o) CROSS JOIN LATERAL (%3) AS q")
                .arg(arrays.join(u','), columns.join(u','),
                     serverSql(sql, [](int n) { return QStringLiteral("u.p%1").arg(n); }));
        PgStatement all(*this, joined, kPgSource, false);
        for (size_t k = 0; k < types.size(); ++k) {
            QByteArray a = "{";
            for (size_t i = 0; i < sets.size(); ++i) {
                const pg::Param& p = sets[i][k];
                if (i > 0)
                    a += ',';
                if (p.null) {
                    a += "NULL";
                    continue;
                }
                a += '"';
                for (const char c : p.data) {
                    if (c == '"' || c == '\\')
                        a += '\\';
                    a += c;
                }
                a += '"';
            }
            a += '}';
            all.Bind(int(k) + 1, QString::fromUtf8(a), nullptr);
        }
        rows.assign(sets.size(), {});
        while (all.Step()) {
            const qint64 o = all.Integer(0);
            if (o < 1 || size_t(o) > rows.size())
                continue;
            QVariantList row;
            for (int c = 1, n = all.ColumnCount(); c < n; ++c)
                row << all.Value(c);
            rows[size_t(o - 1)].push_back(std::move(row));
        }
        all.Reset(true);
        return true;
    }
    // The array element type a value of this type is sent as; nullptr for
    // types whose text form is not written in an array here.
    static const char* arrayElement(unsigned t)
    {
        switch (t) {
        case kInt2:
            return "int2";
        case kInt4:
            return "int4";
        case kInt8:
            return "int8";
        case kFloat4:
            return "float4";
        case kFloat8:
            return "float8";
        case kNumeric:
            return "numeric";
        case kText:
        case kVarChar:
        case kBpChar:
            return "text";
        case kBool:
            return "bool";
        default:
            return nullptr;
        }
    }

    // Rows without their ids asked for go by COPY; with them, by INSERTs of
    // many rows each, their ids returned in the rows' order.
    bool InsertRows(const QString& table, const QStringList& columns, const std::vector<QVariantList>& rows,
                    std::vector<qint64>* ids) override
    {
        const QString key = ids ? keyOf(table) : QString();
        if (ids && key.isEmpty())
            return false;
        mayWrite(WriteKind::Insert, table);
        QStringList names;
        for (const QString& c : columns)
            names << pg::ServerName(c);
        if (!ids) {
            raised(
                [&] {
                    pg::CopyIn copy(m_cnx, pg::ServerName(table), names);
                    for (const QVariantList& r : rows)
                        copy.Row(r);
                    copy.Finish();
                },
                true);
            Wrote(qint64(rows.size()), 0, false, table);
        } else {
            for (size_t from = 0; from < rows.size(); from += perStatement(columns.size())) {
                const size_t to = std::min(rows.size(), from + perStatement(columns.size()));
                QStringList tuples;
                QVariantList values;
                for (size_t i = from; i < to; ++i) {
                    tuples << u'(' + markers(int(values.size()), int(columns.size())) + u')';
                    values += rows[i];
                }
                const pg::Result r = raised(
                    [&] {
                        return m_cnx.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES %3 RETURNING %4")
                                                 .arg(pg::ServerName(table), names.join(u','),
                                                      tuples.join(u','), key),
                                             values);
                    },
                    true);
                for (const QVariantList& row : r.rows)
                    ids->push_back(row.value(0).toLongLong());
            }
            Wrote(qint64(rows.size()), ids->empty() ? 0 : ids->back(), !ids->empty(), table);
        }
        Collect();
        return true;
    }

    // By one UPDATE for many rows, joined to their new values; the first
    // row's values take the columns' types (the others follow them).
    bool UpdateRows(const QString& table, const QString& key, const QStringList& columns,
                    const std::vector<QVariantList>& rows) override
    {
        mayWrite(WriteKind::Update, table);
        QStringList names{pg::ServerName(key)};
        for (const QString& c : columns)
            names << pg::ServerName(c);
        const QHash<QString, QString> types = columnTypes(table);
        QStringList sets;
        for (qsizetype i = 1; i < names.size(); ++i)
            sets << QStringLiteral("%1 = v.%1").arg(names[i]);
        qint64 changed = 0;
        for (size_t from = 0; from < rows.size(); from += perStatement(names.size())) {
            const size_t to = std::min(rows.size(), from + perStatement(names.size()));
            QStringList tuples;
            QVariantList values;
            for (size_t i = from; i < to; ++i) {
                if (i == from) {
                    QStringList typed;
                    for (qsizetype c = 0; c < names.size(); ++c)
                        typed << QStringLiteral("$%1::%2").arg(c + 1).arg(types.value(names[c], QStringLiteral("text")));
                    tuples << u'(' + typed.join(u',') + u')';
                } else {
                    tuples << u'(' + markers(int(values.size()), int(names.size())) + u')';
                }
                values += rows[i];
            }
            const pg::Result r = raised(
                [&] {
                    return m_cnx.Execute(QStringLiteral("UPDATE %1 AS t SET %2 FROM (VALUES %3) AS v (%4) "
                                                        "WHERE t.%5 = v.%5")
                                             .arg(pg::ServerName(table), sets.join(QLatin1String(", ")),
                                                  tuples.join(u','), names.join(u','), names.front()),
                                         values);
                },
                true);
            changed += r.affected;
        }
        Wrote(changed, 0, false, table);
        Collect();
        return true;
    }

    void SetWriteGuard(WriteGuard guard) override { m_guard = std::move(guard); }
    void ReleaseMemory() override {}

    void BackupTo(const QString&, const std::function<void(qint64, qint64)>&) override
    {
        refuse(QStringLiteral("A cellar on a server is not copied to a file by this connection."));
    }
    qint64 FileSize() override { return -1; }
    bool ReadFile(qint64, char*, int) override { return false; }
    void* NativeHandle() const override { return m_cnx.Handle(); }

    // Other users' changes. The server tells every session listening on the
    // cellar's channel, this one included, when a change commits (never
    // while this session is inside a transaction); libpq keeps what it read
    // meanwhile, so each statement's end collects too, not only the socket.
    void SetChangeListener(ChangeListener listener) override
    {
        m_listener = std::move(listener);
        if (!m_listener)
            stopListening();
        else if (m_cnx.IsOpen())
            listen();
    }
    // Takes in what libpq has read of the notices: each table told is
    // marked changed, and, with a listener, other sessions' are handed over.
    void Collect()
    {
        pg_conn* c = m_cnx.Handle();
        if (!c)
            return;
        const int own = PQbackendPID(c);
        while (PGnotify* n = PQnotifies(c)) {
            const QString said = QString::fromUtf8(n->extra);
            const qsizetype dot = said.lastIndexOf(u'.');
            if (std::strcmp(n->relname, pg::kChangeChannel) == 0 && dot > 0 &&
                QStringView(said).left(dot) == m_schema) {
                const QString table = said.mid(dot + 1);
                m_marks[table] = ++m_markCount;
                if (m_listening && n->be_pid != own && !m_heard.contains(table))
                    m_heard << table;
            }
            PQfreemem(n);
        }
        if (!m_listening || m_heard.isEmpty() || m_queued || m_cnx.InTransaction())
            return;
        // From the event loop: the listener may use this connection.
        m_queued = true;
        QMetaObject::invokeMethod(
            m_notifier.get(),
            [this] {
                m_queued = false;
                if (m_cnx.InTransaction() || !m_listener)
                    return;  // kept until the transaction ends
                const ChangeListener listener = m_listener;
                listener(std::exchange(m_heard, {}));
            },
            Qt::QueuedConnection);
    }

    // For the statements.
    pg::Connection& Cnx() { return m_cnx; }
    const WriteGuard& Guard() const { return m_guard; }
    void Wrote(qint64 rows, qint64 id, bool hasId, const QString& table)
    {
        m_changes = rows;
        m_total += quint64(std::max<qint64>(rows, 0));
        if (hasId)
            m_lastId = id;
        if (rows > 0)
            (table.isEmpty() ? m_markFloor : m_marks[pg::ServerName(table)]) = ++m_markCount;
    }

    // What the server told of others' commits is taken in first (no round
    // trip: what has come on the socket); a schema changed by this
    // connection, or the connection lost, moves every table's mark.
    std::optional<quint64> TableMark(const QString& table) override
    {
        if (m_cnx.Handle() && m_cnx.ConsumeInput())
            Collect();
        if (m_cnx.DesignRuns() != m_markDesigns) {
            m_markDesigns = m_cnx.DesignRuns();
            m_markFloor = ++m_markCount;
        }
        return std::max(m_marks.value(pg::ServerName(table)), m_markFloor);
    }
    // The declared type of a table's column by their numbers; null when unknown.
    QString DeclaredOf(Oid table, int number)
    {
        if (!table)
            return {};
        forgetChangedDesign();
        auto it = m_byNumber.find(table);
        if (it == m_byNumber.end()) {
            std::vector<int> numbers;
            const std::vector<ColumnSpec> cols = raised([&] { return pg::ColumnsOf(m_cnx, table, &numbers); });
            QHash<int, QString> declared;
            for (size_t i = 0; i < cols.size(); ++i)
                declared.insert(numbers[i], DeclaredTypeOf(cols[i]));
            it = m_byNumber.insert(table, declared);
        }
        return it->value(number);
    }

    template <class F> auto raised(F f, bool write = false) -> decltype(f())
    {
        try {
            return f();
        } catch (pg::Error& e) {
            e.source = QString::fromLatin1(kPgSource);
            e.write = e.write || write;
            throw;
        }
    }

    // An address without its password, for messages.
    static QString Redacted(const QString& address)
    {
        static const QRegularExpression password(QStringLiteral("(//[^:@/]*):[^@/]*@"));
        QString a = address;
        return a.replace(password, QStringLiteral("\\1@"));
    }

private:
    // The session's settings and the listening, at the opening and at each one again.
    void startSession()
    {
        raised([this] {
            // Another user's lock is waited for as long as a file's would be, then busy.
            // No compilation of a plan: it costs the program's short queries
            // more (up to seconds) than it saves them.
            // The cellar's change notices are heard from the start: what this
            // connection keeps of the tables' rows goes by them.
            m_cnx.ExecuteScript(QStringLiteral("SET lock_timeout = %1; SET jit = off; LISTEN %2")
                                    .arg(BusyTimeout())
                                    .arg(QLatin1String(pg::kChangeChannel)));
            m_schema = m_cnx.Scalar(QStringLiteral("SELECT current_schema()")).toString();
        });
        listen();
    }
    // Lost: no notice comes any more, and what others changed meanwhile is
    // not known; the listener hears it (no table named) from the event loop.
    void lost()
    {
        m_markFloor = ++m_markCount;
        stopListening();
        if (!m_listener)
            return;
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                if (m_listener)
                    m_listener({});
            },
            Qt::QueuedConnection);
    }
    // The notices watched on the socket from the event loop, for the listener.
    void listen()
    {
        if (!m_listener || m_listening || !m_cnx.Handle())
            return;
        m_listening = true;
        m_notifier = std::make_unique<QSocketNotifier>(PQsocket(m_cnx.Handle()), QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] {
            // A connection the server ended is known lost at once.
            if (m_cnx.ConsumeInput())
                Collect();
        });
    }
    void stopListening()
    {
        m_notifier.reset();  // before its socket closes; a delivery queued goes with it
        m_listening = false;
        m_queued = false;
        m_heard.clear();
    }

    struct Table {
        StoredTable stored;
        QString key;  // the integer primary key column, "" when none
        QHash<QString, QString> types;  // each column's type in the server's words, once asked
    };

    // A write of many rows is put to the write guard as one statement is.
    void mayWrite(WriteKind kind, const QString& table)
    {
        if (m_guard && !m_guard(kind, QStringLiteral("main"), pg::ServerName(table))) {
            vb::Error e(vb::ErrDbPermission, QStringLiteral("The user may not change '%1'.").arg(table),
                        QString::fromLatin1(kPgSource));
            e.fault = int(Fault::Denied);
            e.write = true;
            throw e;
        }
    }
    // Rows a statement of many takes. The server describes each prepared
    // statement's values in one message, which libpq refuses past 30,000
    // bytes (4 a value) by dropping the connection: 7,000 values at most.
    static size_t perStatement(qsizetype columns) { return size_t(std::clamp<qsizetype>(7000 / std::max<qsizetype>(columns, 1), 1, 1000)); }
    // "$a,$b,..." for the n values after the first `before`.
    static QString markers(int before, int n)
    {
        QStringList m;
        for (int i = 1; i <= n; ++i)
            m << u'$' + QString::number(before + i);
        return m.join(u',');
    }
    // The types of a table's columns by their server names.
    QHash<QString, QString> columnTypes(const QString& name)
    {
        forgetChangedDesign();
        const Table* known = table(name);
        if (!known)
            return {};
        Table& t = m_tables[name.toLower()];
        if (t.types.isEmpty()) {
            const pg::Result r = raised([&] {
                return m_cnx.Execute(QStringLiteral("SELECT attname, format_type(atttypid, atttypmod) FROM pg_attribute "
                                                    "WHERE attrelid = to_regclass(quote_ident($1)) AND attnum > 0 "
                                                    "AND NOT attisdropped"),
                                     {known->stored.name});
            });
            for (const QVariantList& row : r.rows)
                t.types.insert(row.value(0).toString(), row.value(1).toString());
        }
        return t.types;
    }

    // What was read of the schema, forgotten when this connection may have changed it.
    void forgetChangedDesign()
    {
        if (m_cnx.DesignRuns() == m_designRuns)
            return;
        m_designRuns = m_cnx.DesignRuns();
        m_tables.clear();
        m_byNumber.clear();
        m_uniquesRead = false;
    }

    const Table* table(const QString& name)
    {
        forgetChangedDesign();
        const QString k = name.toLower();
        if (const auto it = m_tables.constFind(k); it != m_tables.cend())
            return &*it;
        const pg::Result r = raised([&] {
            return m_cnx.Execute(
                QStringLiteral("SELECT c.oid, c.relname, EXISTS (SELECT 1 FROM pg_trigger g WHERE g.tgrelid = "
                               "c.oid AND NOT g.tgisinternal AND g.tgname <> $2), "
                               "(SELECT string_agg(a::text, ',') FROM pg_index x, unnest(x.indkey) a "
                               " WHERE x.indrelid = c.oid AND x.indisprimary) "
                               "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                               "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p') "
                               "AND lower(c.relname) = lower($1)"),
                {name, QString::fromLatin1(pg::kChangeTrigger)});
        });
        if (r.rows.empty())
            return nullptr;
        const QVariantList& row = r.rows.front();
        Table t;
        t.stored.schema = m_schema;
        t.stored.name = row[1].toString();
        t.stored.triggers = row[2].toBool();
        QList<int> keyNumbers;
        for (const QString& a : row[3].toString().split(u',', Qt::SkipEmptyParts))
            keyNumbers << a.toInt();
        std::vector<int> numbers;
        const std::vector<ColumnSpec> cols =
            raised([&] { return pg::ColumnsOf(m_cnx, row[0].toUInt(), &numbers); });
        for (size_t i = 0; i < cols.size(); ++i) {
            const bool key = keyNumbers.contains(numbers[i]);
            const QString declared = DeclaredTypeOf(cols[i]);
            t.stored.columns.push_back({cols[i].name, declared, key});
            if (key && keyNumbers.size() == 1 && cols[i].type == adInteger)
                t.key = cols[i].name;
        }
        return &*m_tables.insert(k, t);
    }

    QString keyOf(const QString& table)
    {
        if (table.isEmpty())
            return {};
        const Table* t = this->table(table);
        return t ? t->key : QString();
    }

    pg::Connection m_cnx;
    QString m_schema;
    WriteGuard m_guard;
    qint64 m_lastId = 0;
    qint64 m_changes = 0;
    quint64 m_total = 0;
    QHash<QString, Table> m_tables;
    QHash<Oid, QHash<int, QString>> m_byNumber;
    // Each table's unique indexes (their id, key count, terms and collations), by its server name.
    QHash<QString, std::vector<QVariantList>> m_uniques;
    bool m_uniquesRead = false;
    quint64 m_designRuns = 0;
    ChangeListener m_listener;
    bool m_started = false;  // the session made (Start): made again when opened again
    QObject m_context;       // what the listener's calls from the event loop belong to
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_listening = false;  // the socket watched for the listener
    // Each table's mark (TableMark) by its server name; the mark of every table at least.
    QHash<QString, quint64> m_marks;
    quint64 m_markCount = 0, m_markFloor = 0, m_markDesigns = 0;
    bool m_queued = false;
    QStringList m_heard;  // tables changed by others, not told yet
};

PgStatement::PgStatement(PgEngine& engine, const QString& sql, const char* source, bool returnsId)
    : m_engine(engine), m_sql(sql), m_source(source), m_returnsId(returnsId)
{
    const QString word = firstWord(sql);
    m_design = isDesignWord(word);
    m_readOnly = word == QLatin1String("SELECT") || word == QLatin1String("VALUES") ||
                 word == QLatin1String("SHOW") || word == QLatin1String("EXPLAIN") ||
                 (word == QLatin1String("WITH") &&
                  !QRegularExpression(QStringLiteral("\\b(INSERT|UPDATE|DELETE)\\b"),
                                      QRegularExpression::CaseInsensitiveOption)
                       .match(sql)
                       .hasMatch());
    m_kind = m_design                             ? WriteKind::Design
             : word == QLatin1String("INSERT") ? WriteKind::Insert
             : word == QLatin1String("DELETE") ? WriteKind::Delete
                                                : WriteKind::Update;
    m_table = writtenTable(sql);
    m_guarded = !m_readOnly && word != QLatin1String("SET") && word != QLatin1String("SAVEPOINT") &&
                word != QLatin1String("RELEASE") && word != QLatin1String("ROLLBACK");
    // A read new to the connection is prepared with its first run, in the
    // same round trip; its values wait until then.
    if (m_readOnly && !engine.Cnx().Prepared_(sql)) {
        int values = 0;
        serverSql(sql, [&values](int n) {
            values = std::max(values, n);
            return QString();
        });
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
    try {
        m_described = m_engine.Cnx().Prepare(m_sql);
    } catch (pg::Error& e) {
        e.source = QString::fromLatin1(m_source);
        throw;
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
    for (const QVariant& v : m_pending)
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float ||
            (v.typeId() == QMetaType::QString && v.toString().contains(u'\\'))) {
            Describe();
            return m_engine.Cnx().Run(m_sql, m_values, m_binary, true);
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
        // Cut by a loss outside a transaction: prepared and run again on the connection opened again.
        if (e.kind != pg::ErrorKind::ConnectionLost || e.told || !m_engine.Cnx().IsLost() ||
            m_engine.Cnx().InTransaction())
            throw;
        Describe();
        return m_engine.Cnx().Run(m_sql, m_values, m_binary, true);
    }
    m_described = *p;
    described();
    m_values = std::move(values);
    m_pending.clear();
    if (!m_binary) {
        PQclear(r);
        r = m_engine.Cnx().Run(m_sql, m_values, false, true);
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
        try {
            // A read cut by a lost connection is run again on the connection opened again.
            m_result = m_describedYet ? m_engine.Cnx().Run(m_sql, m_values, m_binary, m_readOnly) : prepareAndRun();
        } catch (pg::Error& e) {
            e.source = QString::fromLatin1(m_source);
            e.write = e.write || !m_readOnly;
            throw;
        }
        m_engine.Collect();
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
    if (!m_binary || isText(t) || t == kBytea || !readsInBinary(t))
        return QByteArrayView(raw(i), length(i));
    // A number in text form, as the file engine gives one.
    QByteArray& s = m_scratch[i];
    s = isReal(t) ? QByteArray::number(Real(i), 'g', 15) : QByteArray::number(Integer(i));
    return s;
}

}  // namespace

bool IsServerAddress(const QString& address)
{
    return address.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           address.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

void SetServerHooks(std::function<void()> wait, std::function<bool(const vb::Error&)> prompt,
                    std::function<void()> reconnected)
{
    pg::SetWaitHook(std::move(wait));
    pg::SetReconnectPrompt(std::move(prompt));
    pg::SetReconnectedHook(std::move(reconnected));
}

std::unique_ptr<Engine> MakePgEngine()
{
    return std::make_unique<PgEngine>();
}

pg::Connection* ServerConnectionOf(Engine& engine)
{
    auto* e = dynamic_cast<PgEngine*>(&engine);
    return e ? &e->Cnx() : nullptr;
}

}  // namespace adodb
