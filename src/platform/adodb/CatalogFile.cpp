// The catalog's work on a cellar file, through SQLite's schema.
#include "platform/adodb/CatalogFile.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <algorithm>

#include "platform/adodb/Collation.h"
#include "platform/adodb/Connection.h"
#include "platform/adodb/SchemaWork.h"
#include "platform/vb/Error.h"
#include "platform/vb/Vb.h"

// Layout choices:
// - Every text column is declared with its width, the collation and a CHECK on its
//   length, so an over-long (or, as in Jet, empty) text is refused on every write path.
// - The AutoIncrement column is SQLite's INTEGER PRIMARY KEY AUTOINCREMENT: the rowid.
// - A "primary key" index is a UNIQUE index; which one is primary is kept in the
//   file's metadata table (kMetaTable, rows of kind 'PK').
// - A foreign key gets an index on its child column (named as the key, not listed by
//   Indexes) unless an index already starts with that column: cascades would
//   otherwise scan the whole child table for every parent row.
// - Links of a front database are rows of kind 'LINK' in its metadata table; the data
//   file is attached under kLinkSchema.
// - A cellar on a server is made and read by its engine's work (CatalogServer.cpp),
//   from the same descriptions; it has no links.

namespace adodb {

namespace {

// Writes of one catalog change, atomic inside or outside a caller's transaction.
class Savepoint {
public:
    // SQLite opens a transaction for a savepoint set outside one and nests it inside one already
    // open, so callers need not know which holds. Work done after this point is kept only if
    // commit() is reached; an exception on the way leaves it to the destructor.
    explicit Savepoint(Connection& c) : m_c(c) { m_c.Execute(QStringLiteral("SAVEPOINT catalog")); }
    ~Savepoint()
    {
        if (m_done)
            return;
        try {
            // ROLLBACK TO undoes the changes but leaves the savepoint on SQLite's stack, so
            // RELEASE must follow or the transaction it opened would stay open. Errors are
            // swallowed because the destructor may be running while another exception unwinds, and
            // a second one would end the program.
            m_c.Execute(QStringLiteral("ROLLBACK TO catalog"));
            m_c.Execute(QStringLiteral("RELEASE catalog"));
        } catch (...) {
        }
    }
    void commit()
    {
        // The flag is set only after RELEASE has succeeded: if it throws, as an outermost RELEASE
        // can when the commit fails, the destructor still rolls back.
        m_c.Execute(QStringLiteral("RELEASE catalog"));
        m_done = true;
    }

private:
    Connection& m_c;
    bool m_done = false;
};

bool hasSchema(Connection& c, const QString& schema)
{
    return c
        .Scalar(QStringLiteral("SELECT 1 FROM pragma_database_list WHERE name = ? COLLATE NOCASE"), {schema})
        .isValid();
}

// Builds the column clause shared by CREATE TABLE and ALTER TABLE ADD COLUMN. It only makes text
// and raises on a bad description, so callers can run it before they touch the file.
QString declaration(const ColumnSpec& col)
{
    const QString n = q(col.name);
    if (col.name.isEmpty())
        raiseCatalog(vb::ErrDbSyntax, QStringLiteral("A column has no name."));
    if (col.autoIncrement) {
        // SQLite accepts AUTOINCREMENT only on an INTEGER PRIMARY KEY, so other types are refused
        // here. The clause returned below ignores nullable, size and allowZeroLength, which have
        // no bearing on a rowid.
        if (col.type != adInteger)
            raiseCatalog(vb::ErrDbSyntax,
                  QStringLiteral("Column '%1': only a Long column can be AutoIncrement.").arg(col.name));
        return n + QLatin1String(" INTEGER PRIMARY KEY AUTOINCREMENT");
    }
    const QString type = DeclaredTypeOf(col);
    if (type.isEmpty())
        raiseCatalog(vb::ErrDbSyntax,
              QStringLiteral("Column '%1': unknown type %2.").arg(col.name).arg(int(col.type)));
    QString check;
    const bool text = col.type == adVarWChar || col.type == adLongVarWChar;
    if (col.type == adVarWChar) {
        // A size of 0 or less means 255. A column of size 8 that refuses empty text gets
        // "length(...) BETWEEN 1 AND 8"; with allowZeroLength it gets "length(...) <= 8". A NULL
        // passes either check, since SQLite rejects a row only when a CHECK is false, so NOT NULL
        // alone decides about nulls.
        const int width = col.size > 0 ? col.size : 255;
        check = col.allowZeroLength ? QStringLiteral("length(%1) <= %2").arg(n).arg(width)
                                    : QStringLiteral("length(%1) BETWEEN 1 AND %2").arg(n).arg(width);
    } else if (col.type == adLongVarWChar && !col.allowZeroLength) {
        // A memo has no upper limit, so its only possible check is against the empty text; with
        // allowZeroLength it has no check at all.
        check = QStringLiteral("length(%1) > 0").arg(n);
    }
    QString d = n + u' ' + type;
    if (!col.nullable)
        d += QLatin1String(" NOT NULL");
    if (text)
        d += QLatin1String(" COLLATE ") + QLatin1String(kCollation);
    if (!check.isEmpty())
        d += QLatin1String(" CHECK (") + check + u')';
    return d;
}

// The name token after "CREATE ... TABLE/INDEX/TRIGGER [IF NOT EXISTS]" in a stored statement:
// [start, end) of it, or start = -1.
std::pair<int, int> nameToken(const QString& sql)
{
    // Matches everything up to the name, so the end of the match is where the name token begins.
    // The expression is compiled once and shared by later calls.
    static const QRegularExpression head(
        QStringLiteral("^\\s*CREATE\\s+(?:UNIQUE\\s+|TEMP\\s+|TEMPORARY\\s+)?(?:TABLE|INDEX|TRIGGER)\\s+"
                       "(?:IF\\s+NOT\\s+EXISTS\\s+)?"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = head.match(sql);
    if (!m.hasMatch())
        return {-1, -1};
    int i = int(m.capturedEnd());
    const int start = i;
    // Starts on the opening quote and leaves i just past the closing one. Only the double quote is
    // treated as escaped by doubling, so "a""b" is read as one name. A name that is never closed
    // runs to the end of the text.
    const auto scanQuoted = [&](QChar close) {
        ++i;
        while (i < sql.size()) {
            if (sql[i] == close) {
                if (close == u'"' && i + 1 < sql.size() && sql[i + 1] == u'"') {
                    i += 2;
                    continue;
                }
                ++i;
                return;
            }
            ++i;
        }
    };
    // In CREATE TABLE "Ter" (...) the token runs from 13 to 18, quotes included. For "main"."Ter"
    // the dot sends the loop round again while start stays put, so the span covers both parts and
    // a replacement drops the old schema with the old name.
    for (;;) {  // one or two parts: name or schema.name
        if (i >= sql.size())
            return {-1, -1};
        const QChar c = sql[i];
        if (c == u'"' || c == u'`')
            scanQuoted(c);
        else if (c == u'[')
            scanQuoted(u']');
        else
            while (i < sql.size() && (sql[i].isLetterOrNumber() || sql[i] == u'_' || sql[i] == u'$'))
                ++i;
        if (i < sql.size() && sql[i] == u'.') {
            ++i;
            continue;
        }
        return {start, i};
    }
}

// The stored statement of an object, made to create it as schema.name.
QString requalified(const QString& sql, const QString& schema, const QString& name)
{
    // Only the object's own name is replaced; the rest is kept as stored. CREATE INDEX "A" ON "B"
    // ("C") for schema data becomes CREATE INDEX "data"."A" ON "B" ("C"), so the table named after
    // ON must exist under that name when the statement runs.
    const auto [start, end] = nameToken(sql);
    if (start < 0)
        raiseCatalog(vb::ErrDbUnspecified, QStringLiteral("Cannot read the definition: %1").arg(sql));
    return sql.left(start) + q(schema) + u'.' + q(name) + sql.mid(end);
}

// One foreign key as read back from SQLite. The child table is not held, because whoever asks for
// the rows already knows it.
struct KeyRow {
    QString name;
    QString column;
    QString related;
    QString relatedColumn;
    bool cascadeUpdate = false;
    bool cascadeDelete = false;
};

std::vector<KeyRow> keyRows(Connection& c, const QString& schema, const QString& table)
{
    std::vector<KeyRow> keys;
    const auto rows = c.Query(QStringLiteral("SELECT id, \"table\", \"from\", \"to\", on_update, on_delete "
                                             "FROM pragma_foreign_key_list(?, ?) ORDER BY id, seq"),
                              {table, schema});
    // SQLite numbers a table's keys from 0, so -1 cannot match the first row. Rows come sorted by
    // id and seq, so for a key of several columns only the first column is kept.
    int lastId = -1;
    for (const auto& r : rows) {
        if (r[0].toInt() == lastId)
            continue;  // keys made here have one column
        lastId = r[0].toInt();
        KeyRow k;
        k.related = r[1].toString();
        k.column = r[2].toString();
        k.relatedColumn = r[3].toString();
        // SQLite reports the action as a word; anything but CASCADE, such as NO ACTION, RESTRICT
        // or SET NULL, reads as false.
        k.cascadeUpdate = r[4].toString() == QLatin1String("CASCADE");
        k.cascadeDelete = r[5].toString() == QLatin1String("CASCADE");
        keys.push_back(k);
    }
    // Names and creation order come from the table's definition, where each key is a named constraint.
    const QString sql =
        c.Scalar(QStringLiteral("SELECT sql FROM %1.sqlite_schema WHERE type = 'table' AND name = ?")
                     .arg(q(schema)),
                 {table})
            .toString();
    // Finds one-column constraints with double-quoted names, the form AppendKey writes. The groups
    // are the key's name, the child column and the parent table, still with their inner quotes
    // doubled; unq undoes that before they are compared.
    static const QRegularExpression named(
        QStringLiteral(
            "CONSTRAINT\\s+\"((?:[^\"]|\"\")+)\"\\s+FOREIGN\\s+KEY\\s*\\(\\s*\"((?:[^\"]|\"\")+)\"\\s*\\)"
            "\\s*REFERENCES\\s+\"((?:[^\"]|\"\")+)\""),
        QRegularExpression::CaseInsensitiveOption);
    std::vector<KeyRow> ordered;
    for (auto it = named.globalMatch(sql); it.hasNext();) {
        const auto m = it.next();
        const auto unq = [](QString s) { return s.replace(QLatin1String("\"\""), QLatin1String("\"")); };
        const QString col = unq(m.captured(2));
        const QString rel = unq(m.captured(3));
        // A matched key is taken out of the list, so two constraints on the same column and parent
        // each claim their own row, and what remains afterwards is the keys with no readable name.
        // The break is needed because erase invalidates the iterator.
        for (auto k = keys.begin(); k != keys.end(); ++k) {
            if (sameName(k->column, col) && sameName(k->related, rel)) {
                k->name = unq(m.captured(1));
                ordered.push_back(*k);
                keys.erase(k);
                break;
            }
        }
    }
    for (KeyRow& k : keys) {  // keys made elsewhere, without a name
        // The name is built as parent_child: an unnamed key of Ter that points to Pay is reported
        // as "Pay_Ter". It exists only in the result, not in the file.
        k.name = k.related + u'_' + table;
        ordered.push_back(k);
    }
    return ordered;
}

bool isLink(Connection& c, const QString& table)
{
    // The metadata table is tested first because a SELECT on a table that does not exist is an
    // error in SQLite, not an empty result.
    return hasMeta(c, QStringLiteral("main")) &&
           c.Scalar(QStringLiteral("SELECT 1 FROM main.%1 WHERE Kind = 'LINK' AND Name = ?").arg(q(meta())),
                    {table})
               .isValid();
}

// Schema and stored name of a table seen from this catalog: its own schema first, then,
// for a link of the front database, the attached data file.
std::pair<QString, QString> resolve(Connection& c, const QString& schema, const QString& table)
{
    QString name = storedTable(c, schema, table);
    if (!name.isEmpty())
        return {schema, name};
    const QString data = QString::fromLatin1(kLinkSchema);
    // A link leads to the data file only when the catalog works on main, the data file is attached
    // and the link is recorded. Otherwise the pair comes back empty, which callers read as "no
    // such table".
    if (sameName(schema, QStringLiteral("main")) && hasSchema(c, data) && isLink(c, table)) {
        name = storedTable(c, data, table);
        if (!name.isEmpty())
            return {data, name};
    }
    return {};
}

// Used by the operations that change a table, where an unknown name is an error. The reading
// methods call resolve directly and return an empty list instead.
std::pair<QString, QString> resolveOrRaise(Connection& c, const QString& schema, const QString& table)
{
    auto r = resolve(c, schema, table);
    if (r.first.isEmpty())
        raiseCatalog(vb::ErrDbNoTable, QStringLiteral("Cannot find table '%1'.").arg(table));
    return r;
}

// Gives the name of the index recorded as primary, or an empty string when the schema has no
// metadata table or no row for this table.
QString primaryIndexOf(Connection& c, const QString& schema, const QString& table)
{
    if (!hasMeta(c, schema))
        return {};
    return c
        .Scalar(QStringLiteral("SELECT Name FROM %1.%2 WHERE Kind = 'PK' AND TableName = ?")
                    .arg(q(schema), q(meta())),
                {table})
        .toString();
}

// Makes the index and, for a primary key, its metadata row. These are separate writes, so the
// caller must hold a Savepoint; table is expected under its stored name in that schema.
void createIndex(Connection& c, const QString& schema, const QString& table, const IndexSpec& index)
{
    if (index.name.isEmpty() || index.columns.isEmpty())
        raiseCatalog(vb::ErrDbSyntax, QStringLiteral("An index of '%1' has no name or no column.").arg(table));
    if (index.primaryKey && !primaryIndexOf(c, schema, table).isEmpty())
        raiseCatalog(vb::ErrDbIntegrity, QStringLiteral("Table '%1' already has a primary key.").arg(table));
    QStringList cols;
    for (const QString& col : index.columns)
        cols << q(col);
    // In SQLite the schema goes on the index name and the table after ON stays bare, as an index
    // always lives in its table's own database.
    c.Execute(QStringLiteral("CREATE %1INDEX %2.%3 ON %4 (%5)")
                  .arg(index.unique || index.primaryKey ? QStringLiteral("UNIQUE ") : QString(), q(schema),
                       q(index.name), q(table), cols.join(QLatin1String(", "))));
    // Without this row the index would read back as an ordinary unique one, and the check above
    // would let a second primary key through.
    if (index.primaryKey) {
        ensureMeta(c, schema);
        c.Execute(QStringLiteral("INSERT INTO %1.%2 (Kind, Name, TableName) VALUES ('PK', ?, ?)")
                      .arg(q(schema), q(meta())),
                  {index.name, table});
    }
}

// Tells whether the column alone identifies a row, which SQLite requires of the parent column of a
// foreign key. Either the table's primary key or a unique index may provide it.
bool isUniqueColumn(Connection& c, const QString& schema, const QString& table, const QString& column)
{
    const auto info =
        c.Query(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?, ?)"), {table, schema});
    int pkCount = 0;
    bool isPk = false;
    for (const auto& r : info) {
        // The pk value is the column's place in the primary key, from 1, and 0 outside it. With a
        // key on (A, B) both columns count, pkCount is 2, and A alone is not accepted, since its
        // values may repeat.
        if (r[2].toInt() > 0) {
            ++pkCount;
            isPk = isPk || sameName(r[0].toString(), column);
        }
    }
    if (isPk && pkCount == 1)
        return true;
    const auto indexes = c.Query(
        QStringLiteral("SELECT name FROM pragma_index_list(?, ?) WHERE \"unique\" = 1"), {table, schema});
    for (const auto& ix : indexes) {
        const auto cols =
            c.Query(QStringLiteral("SELECT name FROM pragma_index_info(?, ?)"), {ix[0], schema});
        // A unique index on two columns guarantees only the pair, so just the one-column indexes
        // count.
        if (cols.size() == 1 && sameName(cols[0][0].toString(), column))
            return true;
    }
    return false;
}

// Only the first column matters: an index on (A, B) can find rows by A, while one on (B, A) cannot
// do so directly.
bool indexLeadsWith(Connection& c, const QString& schema, const QString& table, const QString& column)
{
    const auto indexes = c.Query(QStringLiteral("SELECT name FROM pragma_index_list(?, ?)"), {table, schema});
    for (const auto& ix : indexes) {
        const QVariant first = c.Scalar(
            QStringLiteral("SELECT name FROM pragma_index_info(?, ?) WHERE seqno = 0"), {ix[0], schema});
        if (sameName(first.toString(), column))
            return true;
    }
    return false;
}

bool hasColumn(Connection& c, const QString& schema, const QString& table, const QString& column)
{
    return c
        .Scalar(QStringLiteral("SELECT 1 FROM pragma_table_info(?, ?) WHERE name = ? COLLATE NOCASE"),
                {table, schema, column})
        .isValid();
}

// SQLite adds a constraint by rebuilding the table: new table with the constraint, rows
// copied, old table dropped, new one renamed, its indexes and triggers made again. Keys
// are off meanwhile, so that dropping the old table cascades nowhere.
void rebuildWithKey(Connection& c, const QString& schema, const QString& table, const QString& constraint,
                    const QString& supportIndex)
{
    if (c.InTransaction())
        raiseCatalog(vb::ErrDbUnspecified, QStringLiteral("A key cannot be added while a transaction is open."));
    const QString s = q(schema);
    c.Execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    try {
        // IMMEDIATE takes the write lock at once, so no other connection can change the table
        // between reading its definition and replacing it.
        c.Execute(QStringLiteral("BEGIN IMMEDIATE"));
        const QString sql =
            c.Scalar(
                 QStringLiteral("SELECT sql FROM %1.sqlite_schema WHERE type = 'table' AND name = ?").arg(s),
                 {table})
                .toString();
        // Entries without SQL are the indexes SQLite makes itself for UNIQUE and PRIMARY KEY
        // clauses; they come back with the new table and cannot be created by hand. The rest are
        // read now because DROP TABLE removes them, and in rowid order so that they are made again
        // in the same order.
        const auto others =
            c.Query(QStringLiteral("SELECT name, sql FROM %1.sqlite_schema WHERE tbl_name = ? AND "
                                   "type IN ('index', 'trigger') AND sql IS NOT NULL ORDER BY rowid")
                        .arg(s),
                    {table});
        // SQLite creates sqlite_sequence only when a file gets its first AUTOINCREMENT table, so
        // reading the counter without this test could fail on a missing table.
        const bool hasSequence = !storedTable(c, schema, QStringLiteral("sqlite_sequence")).isEmpty();
        const QVariant seq =
            hasSequence ? c.Scalar(QStringLiteral("SELECT seq FROM %1.sqlite_sequence WHERE name = ?").arg(s),
                                   {table})
                        : QVariant();
        const QString tmp = QStringLiteral("vadu_rebuild_") + table;
        // The last parenthesis closes the column list, and the constraint goes just before it:
        // ("A" VARCHAR(8)) becomes ("A" VARCHAR(8), CONSTRAINT ...). Text after it, such as a
        // table option, stays in place.
        const int close = int(sql.lastIndexOf(u')'));
        if (close < 0)
            raiseCatalog(vb::ErrDbUnspecified, QStringLiteral("Cannot read the definition of '%1'.").arg(table));
        const QString newSql =
            requalified(sql.left(close) + QLatin1String(", ") + constraint + sql.mid(close), schema, tmp);
        c.Execute(newSql);
        // SELECT * is enough because the new table comes from the same definition, with the same
        // columns in the same order.
        c.Execute(QStringLiteral("INSERT INTO %1.%2 SELECT * FROM %1.%3").arg(s, q(tmp), q(table)));
        c.Execute(QStringLiteral("DROP TABLE %1.%2").arg(s, q(table)));
        // Keys in other tables refer to their parent by name, so they find this table again once
        // it has the old name.
        c.Execute(QStringLiteral("ALTER TABLE %1.%2 RENAME TO %3").arg(s, q(tmp), q(table)));
        // This has to follow the rename: the stored statements name the original table, and their
        // own names became free only when the old table was dropped.
        for (const auto& o : others)
            c.Execute(requalified(o[1].toString(), schema, o[0].toString()));
        if (!supportIndex.isEmpty())
            c.Execute(supportIndex);
        // If ids once reached 57 but the highest row left is 40, the copy leaves the counter at 40
        // and max(40, 57) puts it back to 57, so the next id is 58.
        if (seq.isValid())  // the copy resets the counter to the highest id left: ids are never reused
            c.Execute(QStringLiteral("UPDATE %1.sqlite_sequence SET seq = max(seq, ?) WHERE name = ?").arg(s),
                      {seq, table});
        // The rows were copied with enforcement off, so nothing has tested them yet. The check
        // covers all the foreign keys of the table, not just the new one, and a single bad row
        // undoes the whole rebuild through the catch below.
        if (c.Scalar(QStringLiteral("SELECT count(*) FROM pragma_foreign_key_check(?, ?)"), {table, schema})
                .toLongLong() > 0)
            raiseCatalog(vb::ErrDbIntegrity,
                  QStringLiteral("Rows of '%1' refer to rows that do not exist: the key cannot be made.")
                      .arg(table));
        c.Execute(QStringLiteral("COMMIT"));
    } catch (...) {
        // Some SQLite errors end the transaction by themselves, hence the InTransaction test. A
        // failure of the rollback is swallowed so that the caller sees the error that caused it.
        try {
            if (c.InTransaction())
                c.Execute(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
        c.Execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        throw;
    }
    c.Execute(QStringLiteral("PRAGMA foreign_keys = ON"));
}

// Carries out catalog work on a SQLite file. It holds no state: each method receives the
// connection and the home schema, so one instance serves them all. Methods that change something
// check their arguments first, then write under a Savepoint, or for a new key through the table
// rebuild.
class FileSchema final : public SchemaWork {
    // The table's number guards, as its columns stand, made anew; or taken away.
    void guard(Connection& c, const QString& schema, const QString& table, bool on)
    {
        // The underscores are escaped because LIKE takes a bare one as any single character. Old
        // guards go in both cases, so making them anew never collides with an existing name.
        for (const auto& r : c.Query(QStringLiteral("SELECT name FROM %1.sqlite_schema WHERE type = 'trigger' AND "
                                                    "tbl_name = ? AND name LIKE ? ESCAPE '\\'")
                                         .arg(q(schema)),
                                     {table, QStringLiteral("vadu\\_fini\\_%")}))
            c.Execute(QStringLiteral("DROP TRIGGER %1.%2").arg(q(schema), q(r[0].toString())));
        if (!on)
            return;
        // The statements are built from the columns as they are now, so a change of columns must
        // come before this call. The schema is inserted because a trigger has to be created in the
        // database of its table, which may be the attached one.
        for (QString sql : catalog::NumberGuards(table, Columns(c, schema, table)))
            c.Execute(sql.replace(QLatin1String("CREATE TRIGGER "), QStringLiteral("CREATE TRIGGER %1.").arg(q(schema))));
    }
    bool guarded(Connection& c, const QString& schema, const QString& table)
    {
        return c.Scalar(QStringLiteral("SELECT 1 FROM %1.sqlite_schema WHERE type = 'trigger' AND tbl_name = ? "
                                       "AND name LIKE ? ESCAPE '\\'")
                            .arg(q(schema)),
                        {table, QStringLiteral("vadu\\_fini\\_%")})
            .isValid();
    }

public:
    void AppendTable(Connection& c, const QString& home, const TableSpec& table) override
    {
        if (table.name.isEmpty() || table.columns.empty())
            raiseCatalog(vb::ErrDbSyntax, QStringLiteral("A table needs a name and columns."));
        // Only tables stored in this schema are looked at, so a table may be made under the name
        // of a link; from then on resolve finds the table before the link.
        if (!storedTable(c, home, table.name).isEmpty() || isSystemName(table.name))
            raiseCatalog(vb::ErrDbSyntax, QStringLiteral("Table '%1' already exists.").arg(table.name));
        QStringList cols;
        int autoCount = 0;
        for (const ColumnSpec& col : table.columns) {
            // Every declaration is built before the savepoint opens, so a bad column raises while
            // the file is still untouched.
            cols << declaration(col);
            autoCount += col.autoIncrement ? 1 : 0;
        }
        if (autoCount > 1)
            raiseCatalog(vb::ErrDbSyntax,
                  QStringLiteral("Table '%1' has more than one AutoIncrement column.").arg(table.name));
        Savepoint sp(c);
        c.Execute(QStringLiteral("CREATE TABLE %1.%2 (%3)")
                      .arg(q(home), q(table.name), cols.join(QLatin1String(", "))));
        for (const IndexSpec& index : table.indexes)
            createIndex(c, home, table.name, index);
        // The guards are derived from the columns read back from the file, so the table has to
        // exist by now.
        guard(c, home, table.name, true);
        sp.commit();
    }

    void GuardNumbers(Connection& c, const QString& home, const QString& table, bool on) override
    {
        // For a link this gives the data file's schema, so the guards are set on the real table
        // there. The savepoint keeps a failure from leaving the old guards dropped and the new
        // ones half made.
        const auto [schema, name] = resolveOrRaise(c, home, table);
        Savepoint sp(c);
        guard(c, schema, name, on);
        sp.commit();
    }

    void AppendIndex(Connection& c, const QString& home, const QString& table, const IndexSpec& index) override
    {
        // An index on a linked table is made in the data file, and a primary one is recorded in
        // that file's own metadata.
        const auto [schema, name] = resolveOrRaise(c, home, table);
        Savepoint sp(c);
        createIndex(c, schema, name, index);
        sp.commit();
    }

    // Checks everything about the key first, then hands two prepared statements to rebuildWithKey,
    // so most mistakes are reported before the costly copy starts.
    void AppendKey(Connection& c, const QString& home, const ForeignKeySpec& key) override
    {
        const auto [schema, child] = resolveOrRaise(c, home, key.table);
        // The parent is looked up in the child's schema only, since a SQLite foreign key cannot
        // reach into another attached database.
        const QString parent = storedTable(c, schema, key.relatedTable);
        if (parent.isEmpty())
            raiseCatalog(vb::ErrDbNoTable, QStringLiteral("Cannot find table '%1'.").arg(key.relatedTable));
        if (key.name.isEmpty())
            raiseCatalog(vb::ErrDbSyntax, QStringLiteral("A key needs a name."));
        if (!hasColumn(c, schema, child, key.column))
            raiseCatalog(vb::ErrDbSyntax,
                  QStringLiteral("Cannot find column '%1' in table '%2'.").arg(key.column, child));
        if (!hasColumn(c, schema, parent, key.relatedColumn))
            raiseCatalog(vb::ErrDbSyntax,
                  QStringLiteral("Cannot find column '%1' in table '%2'.").arg(key.relatedColumn, parent));
        // SQLite would accept the declaration without this and fail only later, with a mismatch
        // error when rows are written.
        if (!isUniqueColumn(c, schema, parent, key.relatedColumn))
            raiseCatalog(vb::ErrDbSyntax,
                  QStringLiteral("No unique index found for the referenced field '%1' of table '%2'.")
                      .arg(key.relatedColumn, parent));
        for (const KeyRow& k : keyRows(c, schema, child))
            if (sameName(k.name, key.name))
                raiseCatalog(vb::ErrDbSyntax,
                      QStringLiteral("Key '%1' already exists on table '%2'.").arg(key.name, child));
        const bool needIndex = !indexLeadsWith(c, schema, child, key.column);
        // The support index takes the key's name, and Indexes relies on that to hide it. Names are
        // shared within a schema, so it must be free, but this matters only when an index is
        // really going to be made.
        if (needIndex &&
            c.Scalar(
                 QStringLiteral("SELECT 1 FROM %1.sqlite_schema WHERE name = ? COLLATE NOCASE").arg(q(schema)),
                 {key.name})
                .isValid())
            raiseCatalog(vb::ErrDbSyntax, QStringLiteral("Name '%1' is already in use.").arg(key.name));

        // The parent is named without a schema, as SQLite's REFERENCES clause requires. NO ACTION
        // refuses a change of the parent that would leave child rows without one.
        const QString constraint =
            QStringLiteral("CONSTRAINT %1 FOREIGN KEY (%2) REFERENCES %3 (%4) ON UPDATE %5 ON DELETE %6")
                .arg(q(key.name), q(key.column), q(parent), q(key.relatedColumn),
                     key.cascadeUpdate ? QStringLiteral("CASCADE") : QStringLiteral("NO ACTION"),
                     key.cascadeDelete ? QStringLiteral("CASCADE") : QStringLiteral("NO ACTION"));
        const QString supportIndex = needIndex ? QStringLiteral("CREATE INDEX %1.%2 ON %3 (%4)")
                                                     .arg(q(schema), q(key.name), q(child), q(key.column))
                                               : QString();
        // No Savepoint is opened here: it would start a transaction, and the rebuild refuses to
        // run inside one because it has to switch the keys off first.
        rebuildWithKey(c, schema, child, constraint, supportIndex);
    }

    void DropTable(Connection& c, const QString& home, const QString& table) override
    {
        const QString local = storedTable(c, home, table);
        // Dropping a link removes only its row in the front's metadata; the table in the data file
        // keeps its rows. A stored table of the same name takes precedence and is the one dropped.
        if (local.isEmpty() && sameName(home, QStringLiteral("main")) && isLink(c, table)) {
            c.Execute(QStringLiteral("DELETE FROM main.%1 WHERE Kind = 'LINK' AND Name = ?").arg(q(meta())),
                      {table});
            return;
        }
        if (local.isEmpty() || isSystemName(local))
            raiseCatalog(vb::ErrDbNoTable, QStringLiteral("Cannot find table '%1'.").arg(table));
        // The engine would empty the table first and so cascade into every child: refuse, as Jet does.
        for (const QString& other : Tables(c, home)) {
            // The table itself is skipped, so a key that points back to its own table does not
            // block the drop. Links are skipped because they have no definition in this schema to
            // read keys from.
            if (sameName(other, local) || storedTable(c, home, other).isEmpty())
                continue;
            for (const KeyRow& k : keyRows(c, home, other))
                if (sameName(k.related, local))
                    raiseCatalog(vb::ErrDbIntegrity,
                          QStringLiteral("Table '%1' is part of a relationship (key '%2').").arg(local, k.name));
        }
        Savepoint sp(c);
        c.Execute(QStringLiteral("DROP TABLE %1.%2").arg(q(home), q(local)));
        // SQLite removes the table's indexes and triggers but knows nothing of the metadata. A row
        // left behind would make createIndex refuse a primary key to a later table of the same
        // name.
        if (hasMeta(c, home))
            c.Execute(QStringLiteral("DELETE FROM %1.%2 WHERE Kind = 'PK' AND TableName = ?")
                          .arg(q(home), q(meta())),
                      {local});
        sp.commit();
    }

    void AppendColumn(Connection& c, const QString& home, const QString& table, const ColumnSpec& column) override
    {
        const auto [schema, name] = resolveOrRaise(c, home, table);
        // SQLite's ADD COLUMN cannot add a primary key, and an AutoIncrement column is one.
        if (column.autoIncrement)
            raiseCatalog(vb::ErrDbSyntax,
                  QStringLiteral("An AutoIncrement column cannot be added to table '%1'.").arg(name));
        if (hasColumn(c, schema, name, column.name))
            raiseCatalog(vb::ErrDbSyntax,
                  QStringLiteral("Column '%1' already exists in table '%2'.").arg(column.name, name));
        QString decl = declaration(column);
        // SQLite refuses to add a NOT NULL column without a default that is not null. The default
        // stays in the column's definition, so later inserts that leave the column out get it too;
        // a nullable column simply reads NULL in the old rows.
        if (!column.nullable)  // rows already there need a value
            decl += QLatin1String(" DEFAULT ") + AddedColumnDefault(column, QLatin1String("X''"));
        Savepoint sp(c);
        c.Execute(QStringLiteral("ALTER TABLE %1.%2 ADD COLUMN %3").arg(q(schema), q(name), decl));
        if (NumberRange(column.type) && guarded(c, schema, name))
            guard(c, schema, name, true);
        sp.commit();
    }

    void DropColumn(Connection& c, const QString& home, const QString& table, const QString& column) override
    {
        const auto [schema, name] = resolveOrRaise(c, home, table);
        if (!hasColumn(c, schema, name, column))
            raiseCatalog(vb::ErrDbSyntax, QStringLiteral("Cannot find column '%1' in table '%2'.").arg(column, name));
        // The guards name the column: made again without it.
        const bool guards = guarded(c, schema, name);
        Savepoint sp(c);
        guard(c, schema, name, false);
        // SQLite fails this statement while a trigger still uses the column, which is why the
        // guards go first. It also refuses a column that is indexed or part of a key; the
        // savepoint then brings the guards back.
        c.Execute(QStringLiteral("ALTER TABLE %1.%2 DROP COLUMN %3").arg(q(schema), q(name), q(column)));
        if (guards)
            guard(c, schema, name, true);
        sp.commit();
    }

    bool HasTable(Connection& c, const QString& home, const QString& table) override
    {
        if (isSystemName(table))
            return false;
        if (!storedTable(c, home, table).isEmpty())
            return true;
        // A link counts as a table even while its data file is not attached; Columns, Indexes and
        // Keys return empty lists for it then.
        return sameName(home, QStringLiteral("main")) && isLink(c, table);
    }

    QStringList Tables(Connection& c, const QString& home) override
    {
        QStringList names;
        for (const auto& r :
             c.Query(QStringLiteral("SELECT name FROM %1.sqlite_schema WHERE type = 'table' ORDER BY rowid")
                         .arg(q(home))))
            if (!isSystemName(r[0].toString()))
                names << r[0].toString();
        // Links are listed beside the stored tables, and one hidden by a stored table of the same
        // name appears once.
        if (sameName(home, QStringLiteral("main")))
            for (const QString& link : fileLinks(c))
                if (std::none_of(names.cbegin(), names.cend(),
                                 [&](const QString& n) { return sameName(n, link); }))
                    names << link;
        // The final order is that of jetCompare, whatever order the tables were created in.
        std::sort(names.begin(), names.end(),
                  [](const QString& a, const QString& b) { return jetCompare(a, b) < 0; });
        return names;
    }

    // An unknown table gives an empty list, not an error. Kind and width are worked out from the
    // declared type text, so declaration and this method have to agree on how types are written.
    std::vector<ColumnSpec> Columns(Connection& c, const QString& home, const QString& table) override
    {
        const auto [schema, name] = resolve(c, home, table);
        std::vector<ColumnSpec> cols;
        if (schema.isEmpty())
            return cols;
        const auto rows = c.Query(
            QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?, ?) ORDER BY cid"),
            {name, schema});
        // The number of key columns must be known before the first column is judged, so the rows
        // are gone through twice.
        int pkCount = 0;
        for (const auto& r : rows)
            pkCount += r[3].toInt() > 0 ? 1 : 0;
        for (const auto& r : rows) {
            ColumnSpec col;
            col.name = r[0].toString();
            typeOf(r[1].toString(), col);
            const bool pk = r[3].toInt() > 0;
            // A sole primary key declared exactly INTEGER is SQLite's rowid, which is how an
            // AutoIncrement column is recognised. "INT" does not qualify, nor does an INTEGER that
            // is one of two key columns.
            col.autoIncrement =
                pk && pkCount == 1 && r[1].toString().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
            col.nullable = r[2].toInt() == 0 && !col.autoIncrement;
            cols.push_back(col);
        }
        return cols;
    }

    std::vector<IndexSpec> Indexes(Connection& c, const QString& home, const QString& table) override
    {
        const auto [schema, name] = resolve(c, home, table);
        std::vector<IndexSpec> list;
        if (schema.isEmpty())
            return list;
        const QString primary = primaryIndexOf(c, schema, name);
        const auto keys = keyRows(c, schema, name);
        // Indexes without SQL are those SQLite makes for constraints. They are left out, so the
        // list holds only indexes created by a statement, in creation order.
        const auto rows =
            c.Query(QStringLiteral("SELECT name FROM %1.sqlite_schema WHERE type = 'index' AND tbl_name = ? "
                                   "AND sql IS NOT NULL ORDER BY rowid")
                        .arg(q(schema)),
                    {name});
        for (const auto& r : rows) {
            IndexSpec ix;
            ix.name = r[0].toString();
            if (std::any_of(keys.cbegin(), keys.cend(),
                            [&](const KeyRow& k) { return sameName(k.name, ix.name); }))
                continue;  // the index behind a key
            ix.unique = c.Scalar(QStringLiteral("SELECT \"unique\" FROM pragma_index_list(?, ?) WHERE name = ?"),
                                 {name, schema, ix.name})
                            .toInt() != 0;
            // A table with no recorded primary index gives an empty name here, which matches no
            // index, so none is marked.
            ix.primaryKey = sameName(ix.name, primary);
            for (const auto& col :
                 c.Query(QStringLiteral("SELECT name FROM pragma_index_info(?, ?) ORDER BY seqno"),
                         {ix.name, schema}))
                ix.columns << col[0].toString();
            list.push_back(ix);
        }
        return list;
    }

    std::vector<ForeignKeySpec> Keys(Connection& c, const QString& home, const QString& table) override
    {
        const auto [schema, name] = resolve(c, home, table);
        std::vector<ForeignKeySpec> list;
        if (schema.isEmpty())
            return list;
        for (const KeyRow& k : keyRows(c, schema, name)) {
            ForeignKeySpec f;
            f.name = k.name;
            // The stored spelling of the table is reported, which may differ in letter case from
            // the name the caller passed.
            f.table = name;
            f.column = k.column;
            f.relatedTable = k.related;
            f.relatedColumn = k.relatedColumn;
            f.cascadeUpdate = k.cascadeUpdate;
            f.cascadeDelete = k.cascadeDelete;
            list.push_back(f);
        }
        return list;
    }

    QString TableType(Connection& c, const QString& home, const QString& table) override
    {
        if (isSystemName(table))
            return {};
        // The stored table is tested before the link, in the same order as resolve, so the type
        // describes the table the other methods work on.
        if (!storedTable(c, home, table).isEmpty())
            return QStringLiteral("TABLE");
        if (sameName(home, QStringLiteral("main")) && isLink(c, table))
            return QStringLiteral("LINK");
        return {};
    }
};

}  // namespace

SchemaWork& FileSchemaWork()
{
    // The object is made on the first call, which C++ keeps safe across threads, and lives until
    // the program ends. Callers get a reference to the shared instance and must not delete it.
    static FileSchema work;
    return work;
}

}  // namespace adodb
