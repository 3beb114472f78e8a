// The catalog's work on a cellar on a server: its tables made and read
// through pg/Schema.h, from the same descriptions a file's are; one schema, no links.
#include "platform/adodb/SchemaWork.h"

#include <algorithm>

#include "platform/adodb/Collation.h"
#include "platform/adodb/Connection.h"
#include "platform/adodb/pg/Connection.h"
#include "platform/adodb/pg/Schema.h"
#include "platform/vb/Error.h"

namespace adodb {

namespace {

// Carries the catalog's schema operations out on a server connection. Each override first turns
// the Connection it receives into its pg::Connection through serverOf, and ignores the schema
// argument. The methods that change something then compare the request with the tables, columns,
// indexes or keys read back from the server at that moment, and raise a catalog error before
// touching anything if it does not fit. The reading methods mostly hand on what pg/Schema.h gives.
// No state is kept between calls, so one shared object serves every connection.
pg::Connection& serverOf(Connection& c)
{
    pg::Connection* s = ServerConnectionOf(c.Driver());
    // A null pointer means the driver has no server connection behind it; raising here keeps the
    // dereference below from being reached.
    if (!s)
        catalog::raise(vb::ErrDbUnspecified, QStringLiteral("Not a cellar on a server."));
    return *s;
}

bool serverHas(pg::Connection& s, const QString& table)
{
    const QStringList tables = pg::Tables(s);
    // The list is read afresh on each call, so a table made or dropped just before is seen as
    // such. Names go through catalog::sameName rather than ==, to follow the catalog's own rule
    // for equal names.
    return std::any_of(tables.cbegin(), tables.cend(), [&](const QString& t) { return catalog::sameName(t, table); });
}

void serverTableOrRaise(pg::Connection& s, const QString& table)
{
    if (!serverHas(s, table))
        catalog::raise(vb::ErrDbNoTable, QStringLiteral("Cannot find table '%1'.").arg(table));
}

// Does not check the table itself: both callers run serverTableOrRaise first.
bool serverHasColumn(pg::Connection& s, const QString& table, const QString& column)
{
    const auto cols = pg::Columns(s, table);
    return std::any_of(cols.cbegin(), cols.cend(), [&](const ColumnSpec& c) { return catalog::sameName(c.name, column); });
}

class ServerSchema final : public SchemaWork {
public:
    void AppendTable(Connection& c, const QString& /*schema*/, const TableSpec& table) override
    {
        pg::Connection& srv = serverOf(c);
        // PostgreSQL would accept a table without columns, so the refusal has to come from here.
        if (table.name.isEmpty() || table.columns.empty())
            catalog::raise(vb::ErrDbSyntax, QStringLiteral("A table needs a name and columns."));
        if (serverHas(srv, table.name))
            catalog::raise(vb::ErrDbSyntax, QStringLiteral("Table '%1' already exists.").arg(table.name));
        // None or one passes. PostgreSQL allows a single identity column per table, and counting
        // first gives the catalog's error before anything is made.
        if (std::count_if(table.columns.cbegin(), table.columns.cend(),
                          [](const ColumnSpec& col) { return col.autoIncrement; }) > 1)
            catalog::raise(vb::ErrDbSyntax,
                  QStringLiteral("Table '%1' has more than one AutoIncrement column.").arg(table.name));
        pg::CreateTable(srv, table);
        // Must follow CreateTable, since the guard is put on an existing table. A new table thus
        // starts with it on.
        pg::GuardNumbers(srv, table.name, true);
    }

    void AppendIndex(Connection& c, const QString& /*schema*/, const QString& table, const IndexSpec& index) override
    {
        pg::Connection& srv = serverOf(c);
        serverTableOrRaise(srv, table);
        if (index.name.isEmpty() || index.columns.isEmpty())
            catalog::raise(vb::ErrDbSyntax, QStringLiteral("An index of '%1' has no name or no column.").arg(table));
        const auto indexes = pg::Indexes(srv, table);
        // Existing indexes matter only when the new one is a primary key; an ordinary index passes
        // this test whatever the table already has.
        if (index.primaryKey &&
            std::any_of(indexes.cbegin(), indexes.cend(), [](const IndexSpec& i) { return i.primaryKey; }))
            catalog::raise(vb::ErrDbIntegrity, QStringLiteral("Table '%1' already has a primary key.").arg(table));
        pg::AddIndex(srv, table, index);
    }

    void AppendKey(Connection& c, const QString& /*schema*/, const ForeignKeySpec& key) override
    {
        pg::Connection& srv = serverOf(c);
        // Both ends must exist. A key from a table to itself passes, the same name being checked
        // twice.
        serverTableOrRaise(srv, key.table);
        serverTableOrRaise(srv, key.relatedTable);
        if (key.name.isEmpty())
            catalog::raise(vb::ErrDbSyntax, QStringLiteral("A key needs a name."));
        // Only the keys of key.table are compared, so the same key name on another table is no
        // conflict.
        for (const ForeignKeySpec& k : pg::Keys(srv, key.table))
            if (catalog::sameName(k.name, key.name))
                catalog::raise(vb::ErrDbSyntax,
                      QStringLiteral("Key '%1' already exists on table '%2'.").arg(key.name, key.table));
        pg::AddKey(srv, key);
    }

    // Keys are read from the table that holds them, so finding those that point here means going
    // through every other table. The table's own keys are skipped: one that refers only to itself
    // can be dropped.
    void DropTable(Connection& c, const QString& /*schema*/, const QString& table) override
    {
        pg::Connection& srv = serverOf(c);
        serverTableOrRaise(srv, table);
        // Refused while another table refers to it, as in a data file.
        for (const QString& other : pg::Tables(srv))
            if (!catalog::sameName(other, table))
                for (const ForeignKeySpec& k : pg::Keys(srv, other))
                    if (catalog::sameName(k.relatedTable, table))
                        catalog::raise(vb::ErrDbIntegrity,
                              QStringLiteral("Table '%1' is part of a relationship (key '%2').").arg(table, k.name));
        // PostgreSQL does not fold the case of a quoted name, so ServerName must give the server's
        // form before quoting. Without CASCADE, the server still refuses if something else, such
        // as a view, depends on the table.
        srv.ExecuteScript(QStringLiteral("DROP TABLE %1").arg(catalog::quoted(pg::ServerName(table))));
    }

    void AppendColumn(Connection& c, const QString& /*schema*/, const QString& table, const ColumnSpec& column) override
    {
        pg::Connection& srv = serverOf(c);
        serverTableOrRaise(srv, table);
        if (serverHasColumn(srv, table, column.name))
            catalog::raise(vb::ErrDbSyntax,
                  QStringLiteral("Column '%1' already exists in table '%2'.").arg(column.name, table));
        pg::AddColumn(srv, table, column);
    }

    // Any position in an index counts: with an index on (A, B), dropping B is refused just as
    // dropping A is.
    void DropColumn(Connection& c, const QString& /*schema*/, const QString& table, const QString& column) override
    {
        pg::Connection& srv = serverOf(c);
        serverTableOrRaise(srv, table);
        if (!serverHasColumn(srv, table, column))
            catalog::raise(vb::ErrDbSyntax, QStringLiteral("Cannot find column '%1' in table '%2'.").arg(column, table));
        // An indexed column stays, as in a data file (the server would drop its index with it).
        for (const IndexSpec& ix : pg::Indexes(srv, table))
            for (const QString& col : ix.columns)
                if (catalog::sameName(col, column))
                    catalog::raise(vb::ErrDbSyntax,
                          QStringLiteral("Column '%1' is used by index '%2'.").arg(column, ix.name));
        srv.ExecuteScript(
            QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(catalog::quoted(pg::ServerName(table)), catalog::quoted(pg::ServerName(column))));
    }

    // The switch AppendTable turns on for a new table; a caller that passes false must call again
    // with true to have the guard back.
    void GuardNumbers(Connection& c, const QString& /*schema*/, const QString& table, bool on) override
    {
        pg::Connection& srv = serverOf(c);
        serverTableOrRaise(srv, table);
        pg::GuardNumbers(srv, table, on);
    }

    bool HasTable(Connection& c, const QString& /*schema*/, const QString& table) override
    {
        pg::Connection& srv = serverOf(c);
        return serverHas(srv, table);
    }

    QStringList Tables(Connection& c, const QString& /*schema*/) override
    {
        pg::Connection& srv = serverOf(c);
        QStringList names = pg::Tables(srv);
        // Sorted here so that the order follows jetCompare and not the server's. The strict < 0
        // matters: std::sort needs equal names to compare false both ways.
        std::sort(names.begin(), names.end(),
                  [](const QString& a, const QString& b) { return jetCompare(a, b) < 0; });
        return names;
    }

    // Unlike the methods that change a table, this one and the two after it make no existence
    // check, so an unknown name goes straight to pg.
    std::vector<ColumnSpec> Columns(Connection& c, const QString& /*schema*/, const QString& table) override
    {
        pg::Connection& srv = serverOf(c);
        return pg::Columns(srv, table);
    }

    std::vector<IndexSpec> Indexes(Connection& c, const QString& /*schema*/, const QString& table) override
    {
        pg::Connection& srv = serverOf(c);
        return pg::Indexes(srv, table);
    }

    std::vector<ForeignKeySpec> Keys(Connection& c, const QString& /*schema*/, const QString& table) override
    {
        pg::Connection& srv = serverOf(c);
        return pg::Keys(srv, table);
    }

    QString TableType(Connection& c, const QString& /*schema*/, const QString& table) override
    {
        pg::Connection& srv = serverOf(c);
        // An empty string means no such table; "TABLE" is the only other answer.
        return serverHas(srv, table) ? QStringLiteral("TABLE") : QString();
    }
};

}  // namespace

SchemaWork& ServerSchemaWork()
{
    // Built on the first call and kept until the program ends; callers get a reference and own
    // nothing.
    static ServerSchema work;
    return work;
}

}  // namespace adodb
