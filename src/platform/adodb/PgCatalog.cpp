// The server engine's reads of the catalog: a table, its columns and keys,
// its unique indexes, a column's declared type, kept until a schema changes.
#include "platform/adodb/PgEngine.h"

#include "platform/adodb/pg/Schema.h"
#include "platform/adodb/pg/TextKeys.h"

namespace adodb::pgengine {

// Answers questions about the schema from the server's catalog and keeps the answers in three
// stores: m_tables by lower-case name, m_byNumber by table Oid, m_uniques by server name. table()
// loads one table at its first need; FindTable, keyOf and columnTypes build on it, while
// DeclaredOf and UniqueKeys fill their own stores. Each path calls forgetChangedDesign before it
// looks in a store, so an answer from before this connection's last schema change is not served.
bool PgEngine::FindTable(const QString& schema, const QString& name, StoredTable& out)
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
std::vector<StoredUnique> PgEngine::UniqueKeys(const QString&, const QString& table,
                                     const std::vector<StoredColumn>& columns)
{
    forgetChangedDesign();
    if (!m_uniquesRead) {
        // Terms and collations come as two newline-joined lists in key order. coalesce keeps an
        // empty line for a term without a collation, since string_agg would skip the null and
        // shift the later ones. Partial indexes are left out because they bind only some rows.
        const pg::Result r = raised([&] {
            return m_cnx.Read(QStringLiteral(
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
        // mid(1) drops the table's name, so in a kept row 2 is the terms and 3 the collations.
        for (const QVariantList& row : r.rows)
            m_uniques[row.value(0).toString()].push_back(row.mid(1));
        // Set only after the read succeeded: if it throws, the next call reads again.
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
            // The column is taken out of the key function's call. Were kEqualKey f, f(name) has 7
            // characters and the prefix 2, so mid(2, 4) gives name.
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
            // A term that is no plain column gets no place. An index on a and b + 1 gives one
            // place and expression set, so columns alone is then not the whole key.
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

// The declared type of a table's column by their numbers; null when unknown.
QString PgEngine::DeclaredOf(Oid table, int number)
{
    // libpq gives table 0 for a result column that comes from no table.
    if (!table)
        return {};
    forgetChangedDesign();
    auto it = m_byNumber.find(table);
    if (it == m_byNumber.end()) {
        std::vector<int> numbers;
        const std::vector<ColumnSpec> cols = raised([&] { return pg::ColumnsOf(m_cnx, table, &numbers); });
        QHash<int, QString> declared;
        // Keyed by the server's column number, not by position: with column 2 of three dropped,
        // the numbers are 1 and 3.
        for (size_t i = 0; i < cols.size(); ++i)
            declared.insert(numbers[i], DeclaredTypeOf(cols[i]));
        it = m_byNumber.insert(table, declared);
    }
    return it->value(number);
}

// The types of a table's columns by their server names.
QHash<QString, QString> PgEngine::columnTypes(const QString& name)
{
    forgetChangedDesign();
    const Table* known = table(name);
    if (!known)
        return {};
    // table() has just put the entry under this key; without that call, operator[] would add an
    // empty one that later passes for a known table.
    Table& t = m_tables[name.toLower()];
    if (t.types.isEmpty()) {
        // quote_ident keeps to_regclass from folding capitals in the stored name.
        const pg::Result r = raised([&] {
            return m_cnx.Read(
                QStringLiteral("SELECT attname, format_type(atttypid, atttypmod) FROM pg_attribute "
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
void PgEngine::forgetChangedDesign()
{
    if (m_cnx.DesignRuns() == m_designRuns)
        return;
    m_designRuns = m_cnx.DesignRuns();
    // This ends the life of pointers table() gave out.
    m_tables.clear();
    m_byNumber.clear();
    m_uniquesRead = false;
}

// The pointer leads into m_tables and holds only until that hash next grows or is cleared: use it
// at once.
const PgEngine::Table* PgEngine::table(const QString& name)
{
    forgetChangedDesign();
    const QString k = name.toLower();
    if (const auto it = m_tables.constFind(k); it != m_tables.cend())
        return &*it;
    const pg::Result r = raised([&] {
        return m_cnx.Read(
            QStringLiteral("SELECT c.oid, c.relname, EXISTS (SELECT 1 FROM pg_trigger g WHERE g.tgrelid = "
                           "c.oid AND NOT g.tgisinternal AND g.tgname <> ALL ($2::text[])), "
                           "(SELECT string_agg(a::text, ',') FROM pg_index x, unnest(x.indkey) a "
                           " WHERE x.indrelid = c.oid AND x.indisprimary), "
                           "pg_has_role(c.relowner, 'USAGE') "
                           "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                           "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p') "
                           "AND lower(c.relname) = lower($1)"),
            {name, pg::ChangeTriggersArray()});
    });
    // A miss is not kept, so a table created later by another session is found.
    if (r.rows.empty())
        return nullptr;
    const QVariantList& row = r.rows.front();
    Table t;
    t.stored.schema = m_schema;
    t.stored.name = row[1].toString();
    t.stored.triggers = row[2].toBool();
    t.owned = row[4].toBool();
    // Without a primary key the aggregate is null, its text empty and the list empty.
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
        // Only a key of one adInteger column is named; a key on columns 1 and 3 leaves t.key
        // empty.
        if (key && keyNumbers.size() == 1 && cols[i].type == adInteger)
            t.key = cols[i].name;
    }
    // Stored only once both reads succeeded, so no half-read table is kept.
    return &*m_tables.insert(k, t);
}

// Prepare puts this name after RETURNING; an empty one leaves the INSERT as written.
QString PgEngine::keyOf(const QString& table)
{
    if (table.isEmpty())
        return {};
    const Table* t = this->table(table);
    return t ? t->key : QString();
}

}  // namespace adodb::pgengine
