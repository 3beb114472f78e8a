// The server engine's many rows in few round trips: a query run for many sets
// of values, rows copied or inserted in blocks, rows updated by one statement.
#include "platform/adodb/PgEngine.h"

#include "platform/adodb/pg/CopyIn.h"
#include "platform/adodb/pg/Schema.h"

namespace adodb::pgengine {

// One statement for all the sets: the query joined, set by set, to the
// arrays of their values (its markers naming the arrays' columns), each
// row tagged with its set's place (a set's rows in the query's own
// order: the join runs the query for each set in turn). Types without an
// array form here: the query once for each set, all sent together.
bool PgEngine::QueryEach(const QString& sql, const std::vector<QVariantList>& values,
               std::vector<std::vector<QVariantList>>& rows)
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

bool PgEngine::EachInOne(const QString& sql, PgStatement& st, const std::vector<std::vector<pg::Param>>& sets,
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
const char* PgEngine::arrayElement(unsigned t)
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
bool PgEngine::InsertRows(const QString& table, const QStringList& columns, const std::vector<QVariantList>& rows,
                std::vector<qint64>* ids)
{
    const QString key = ids ? keyOf(table) : QString();
    if (ids && key.isEmpty())
        return false;
    mayWrite(WriteKind::Insert, table);
    checksByKey();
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
    return true;
}

// By one UPDATE for many rows, joined to their new values; the first
// row's values take the columns' types (the others follow them).
bool PgEngine::UpdateRows(const QString& table, const QString& key, const QStringList& columns,
                const std::vector<QVariantList>& rows)
{
    mayWrite(WriteKind::Update, table);
    checksByKey();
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
    return true;
}

// A write of many rows is put to the write guard as one statement is.
void PgEngine::mayWrite(WriteKind kind, const QString& table)
{
    if (m_guard && !m_guard(kind, QStringLiteral("main"), pg::ServerName(table))) {
        vb::Error e(vb::ErrDbPermission, QStringLiteral("The user may not change '%1'.").arg(table),
                    QString::fromLatin1(kPgSource));
        e.fault = int(Fault::Denied);
        e.write = true;
        throw e;
    }
}

// The server checks each reference of each row by a query of its own, kept
// planned for the session. For a parent table of a page or two the planner
// reads the table through, and each read costs more than the key's index
// would (its start alone asks the system for the table's size): half the time
// of a block of rows. Set for the transaction only; a check planned under it
// keeps its plan, and the rows written one at a time afterwards gain by it too.
void PgEngine::checksByKey()
{
    if (!m_cnx.InTransaction() || m_checksByKey == m_cnx.TransactionsBegun())
        return;
    raised([this] { m_cnx.ExecuteScript(QStringLiteral("SET LOCAL enable_seqscan = off")); });
    m_checksByKey = m_cnx.TransactionsBegun();
}

// "$a,$b,..." for the n values after the first `before`.
QString PgEngine::markers(int before, int n)
{
    QStringList m;
    for (int i = 1; i <= n; ++i)
        m << u'$' + QString::number(before + i);
    return m.join(u',');
}

}  // namespace adodb::pgengine
