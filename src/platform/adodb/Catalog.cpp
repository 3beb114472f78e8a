// The catalog's face: its work chosen with the engine (SchemaWork.h; a
// cellar file's in CatalogFile.cpp), declared types, a front database's links.
#include "platform/adodb/Catalog.h"
#include "platform/adodb/CatalogFile.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <algorithm>

#include "platform/adodb/Collation.h"
#include "platform/adodb/Connection.h"
#include "platform/adodb/SchemaWork.h"
#include "platform/vb/Error.h"
#include "platform/vb/Vb.h"

namespace adodb {

namespace {

// Every use of the bound connection in Catalog goes through here, so a missing or closed one
// raises a catalog error before any work starts.
Connection& bound(Connection* c)
{
    if (!c || !c->IsOpen())
        raiseCatalog(vb::ErrDbUnspecified, QStringLiteral("The catalog is not bound to an open connection."));
    return *c;
}

}  // namespace

namespace catalog {
// Builds the SQL of two triggers, before insert and before update, that abort when a number leaves
// its range. Autoincrement columns and types without a range add no condition, and a table with no
// condition gets no trigger. A NULL passes: its comparison gives NULL, which does not fire the
// trigger.
QStringList NumberGuards(const QString& table, const std::vector<ColumnSpec>& columns)
{
    QStringList conditions;
    for (const ColumnSpec& col : columns)
        if (!col.autoIncrement) {
            const QString c = OutOfRange(QStringLiteral("NEW.") + q(col.name), col.type);
            if (!c.isEmpty())
                conditions << c;
        }
    if (conditions.isEmpty())
        return {};
    QStringList out;
    // All five texts go in one call of arg, so a table name holding "%2" is not taken for a place
    // to fill. The name also stands inside a string literal in the message, where its apostrophes
    // must be doubled.
    for (const char* quand : {"INSERT", "UPDATE"})
        out << QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 WHEN %4 BEGIN SELECT RAISE(ABORT, "
                              "'A number out of its range, or not finite, cannot be stored in %5.'); END")
                   .arg(q(QLatin1String(kGuardPrefix) + table + (quand[0] == 'I' ? QStringLiteral("_ins")
                                                                                  : QStringLiteral("_maj"))),
                        QLatin1String(quand), q(table), conditions.join(QLatin1String(" OR ")),
                        QString(table).replace(u'\'', QLatin1String("''")));
    return out;
}

void raise(long number, const QString& description)
{
    raiseCatalog(number, description);
}
QString quoted(const QString& id)
{
    return q(id);
}
bool sameName(const QString& a, const QString& b)
{
    // The namespace must be written: a bare sameName would find this very function and call itself
    // without end.
    return adodb::sameName(a, b);
}
}  // namespace catalog

void Catalog::SetActiveConnection(Connection* cnx, const QString& schema)
{
    // Only the pointer is kept, and it is not tested here but at each use, so the connection must
    // outlive the catalog's work with it. An empty schema means main.
    m_cnx = cnx;
    m_schema = schema.isEmpty() ? QStringLiteral("main") : schema;
}

void Catalog::Create(const QString& file)
{
    // Tested before opening, so that a file already there is left alone. The connection used is a
    // local one: the catalog need not be bound, and its binding does not change.
    if (QFileInfo::exists(file))
        raiseCatalog(vb::ErrDbUnspecified, QStringLiteral("Database '%1' already exists.").arg(file));
    Connection c;
    c.Open(file, true);
    c.Close();
}

void Catalog::AppendTable(const TableSpec& table)
{
    Connection& c = bound(m_cnx);
    // The pattern of the methods that follow: the connection's driver gives the schema work of its
    // engine, which receives the connection and schema at each call. What differs between engines
    // belongs in that work, not here.
    c.Driver().CatalogWork().AppendTable(c, m_schema, table);
}

void Catalog::AppendIndex(const QString& table, const IndexSpec& index)
{
    Connection& c = bound(m_cnx);
    c.Driver().CatalogWork().AppendIndex(c, m_schema, table, index);
}

void Catalog::AppendKey(const ForeignKeySpec& key)
{
    Connection& c = bound(m_cnx);
    c.Driver().CatalogWork().AppendKey(c, m_schema, key);
}

void Catalog::DropTable(const QString& table)
{
    Connection& c = bound(m_cnx);
    c.Driver().CatalogWork().DropTable(c, m_schema, table);
}

void Catalog::GuardNumbers(const QString& table, bool on)
{
    Connection& c = bound(m_cnx);
    c.Driver().CatalogWork().GuardNumbers(c, m_schema, table, on);
}

void Catalog::AppendColumn(const QString& table, const ColumnSpec& column)
{
    Connection& c = bound(m_cnx);
    c.Driver().CatalogWork().AppendColumn(c, m_schema, table, column);
}

void Catalog::DropColumn(const QString& table, const QString& column)
{
    Connection& c = bound(m_cnx);
    c.Driver().CatalogWork().DropColumn(c, m_schema, table, column);
}

bool Catalog::HasTable(const QString& table) const
{
    Connection& c = bound(m_cnx);
    return c.Driver().CatalogWork().HasTable(c, m_schema, table);
}

QStringList Catalog::Tables() const
{
    Connection& c = bound(m_cnx);
    return c.Driver().CatalogWork().Tables(c, m_schema);
}

std::vector<ColumnSpec> Catalog::Columns(const QString& table) const
{
    Connection& c = bound(m_cnx);
    return c.Driver().CatalogWork().Columns(c, m_schema, table);
}

std::vector<IndexSpec> Catalog::Indexes(const QString& table) const
{
    Connection& c = bound(m_cnx);
    return c.Driver().CatalogWork().Indexes(c, m_schema, table);
}

std::vector<ForeignKeySpec> Catalog::Keys(const QString& table) const
{
    Connection& c = bound(m_cnx);
    return c.Driver().CatalogWork().Keys(c, m_schema, table);
}

void TypeOfDeclared(const QString& declared, ColumnSpec& col)
{
    typeOf(declared, col);
}

// The result is empty for a type with no declared form here, so a caller must test it before
// putting it in SQL. A text column with size 0 becomes VARCHAR(255).
QString DeclaredTypeOf(const ColumnSpec& col)
{
    switch (col.type) {
    case adSmallInt:
        return QStringLiteral("SMALLINT");
    case adInteger:
        return QStringLiteral("INTEGER");
    case adSingle:
        return QStringLiteral("REAL");
    case adDouble:
        return QStringLiteral("DOUBLE");
    case adCurrency:
        return QStringLiteral("CURRENCY");
    case adDate:
        return QStringLiteral("DATETIME");
    case adBoolean:
        return QStringLiteral("BOOLEAN");
    case adUnsignedTinyInt:
        return QStringLiteral("TINYINT");
    case adLongVarBinary:
        return QStringLiteral("BLOB");
    case adVarWChar:
        return QStringLiteral("VARCHAR(%1)").arg(col.size > 0 ? col.size : 255);
    case adLongVarWChar:
        return QStringLiteral("LONGTEXT");
    default:
        return {};
    }
}

// The bounds are text, ready to go into SQL. Those of adSingle and adDouble are the largest finite
// values of each type, so an infinity falls outside; adCurrency shares the range of adDouble.
// Types not listed, integers among them, have no range.
std::optional<std::pair<QString, QString>> NumberRange(DataType type)
{
    switch (type) {
    case adSingle:
        return std::pair{QStringLiteral("-3.4028234663852886e38"), QStringLiteral("3.4028234663852886e38")};
    case adDouble:
    case adCurrency:
        return std::pair{QStringLiteral("-1.7976931348623157e308"), QStringLiteral("1.7976931348623157e308")};
    case adDate:
        // The 'f' format keeps the numbers out of exponent notation, and the eight decimals keep
        // the fraction of a day in the upper bound.
        return std::pair{QString::number(vb::kPremiereDate, 'f', 0), QString::number(vb::kDerniereDate, 'f', 8)};
    default:
        return std::nullopt;
    }
}

// `column` goes into the SQL as it is, so the caller quotes it first, as NumberGuards does after
// "NEW.". An empty result means there is nothing to check.
QString OutOfRange(const QString& column, DataType type)
{
    const auto r = NumberRange(type);
    return r ? QStringLiteral("%1 NOT BETWEEN %2 AND %3").arg(column, r->first, r->second) : QString();
}

// Gives a piece of SQL, not a value: a text column of size 3 gets three spaces between quotes, a
// long text a single space. The caller supplies the literal for empty bytes, and every other type
// gets 0.
QString AddedColumnDefault(const ColumnSpec& col, QLatin1String emptyBytes)
{
    switch (col.type) {
    case adVarWChar:
        return u'\'' + QString(col.size > 0 ? col.size : 255, u' ') + u'\'';
    case adLongVarWChar:
        return QStringLiteral("' '");
    case adLongVarBinary:
        return emptyBytes;
    default:
        return QStringLiteral("0");
    }
}

int Catalog::ColumnType(const QString& table, const QString& column) const
{
    // The columns are read again at each call, and 0 means that none has this name; a caller with
    // several columns to look up does better to call Columns once.
    for (const ColumnSpec& col : Columns(table))
        if (sameName(col.name, column))
            return col.type;
    return 0;
}

QString Catalog::TableType(const QString& table) const
{
    Connection& c = bound(m_cnx);
    return c.Driver().CatalogWork().TableType(c, m_schema, table);
}

void Catalog::AppendLink(const QString& table, const QString& dataSource)
{
    Connection& c = bound(m_cnx);
    if (!c.Has(Feature::LocalFile))
        raiseCatalog(vb::ErrDbUnspecified, QStringLiteral("A cellar on a server has no linked tables."));
    // An empty name, a system name or that of a table stored in main is refused. A name already
    // linked is not refused here.
    if (table.isEmpty() || isSystemName(table) || !storedTable(c, QStringLiteral("main"), table).isEmpty())
        raiseCatalog(vb::ErrDbSyntax, QStringLiteral("Table '%1' already exists.").arg(table));
    // The insert below writes into this table, so it has to be there first.
    ensureMeta(c, QStringLiteral("main"));
    c.Execute(QStringLiteral(
                  "INSERT OR REPLACE INTO main.%1 (Kind, Name, TableName, Info) VALUES ('LINK', ?, ?, ?)")
                  .arg(q(meta())),
              {table, table, dataSource});
}

QStringList Catalog::Links() const
{
    Connection& c = bound(m_cnx);
    // A cellar on a server answers with an empty list where AppendLink raises, so callers can ask
    // without knowing the engine.
    return c.Has(Feature::LocalFile) ? fileLinks(c) : QStringList();
}

QString Catalog::LinkDataSource(const QString& table) const
{
    Connection& c = bound(m_cnx);
    // Without the second test, a file that has no such table yet would make the query fail instead
    // of giving an empty text.
    if (!c.Has(Feature::LocalFile) || !hasMeta(c, QStringLiteral("main")))
        return {};
    return c
        .Scalar(QStringLiteral("SELECT Info FROM main.%1 WHERE Kind = 'LINK' AND Name = ?").arg(q(meta())),
                {table})
        .toString();
}

void Catalog::RelinkAll(const QString& dataSource)
{
    Connection& c = bound(m_cnx);
    // Links is also empty for a cellar on a server, so nothing below runs there, and a file
    // without links gets no attachment.
    if (Links().isEmpty())
        return;
    const QString alias = QString::fromLatin1(kLinkSchema);
    const QString current = c.AttachedFile(alias);
    // Canonical paths are compared so that a relative path or a symbolic link to the file already
    // attached does not cause a needless detach and attach.
    const bool same = !current.isEmpty() &&
                      QFileInfo(current).canonicalFilePath() == QFileInfo(dataSource).canonicalFilePath();
    if (!same) {
        // The alias serves one file at a time, so the former one must leave before the new one
        // comes. All this precedes the updates: if attaching raises, the stored paths stay as they
        // were.
        if (!current.isEmpty())
            c.Detach(alias);
        c.Attach(dataSource, alias);
    }
    const auto rows =
        c.Query(QStringLiteral("SELECT Name, Info FROM main.%1 WHERE Kind = 'LINK'").arg(q(meta())));
    try {
        // Only rows whose path differs are written, case included, so a second call with the same
        // source writes nothing. The first read-only failure ends the loop, and the remaining rows
        // are not tried.
        for (const auto& r : rows)
            if (r[1].toString().compare(dataSource, Qt::CaseSensitive) != 0)
                c.Execute(QStringLiteral("UPDATE main.%1 SET Info = ? WHERE Kind = 'LINK' AND Name = ?")
                              .arg(q(meta())),
                          {dataSource, r[0]});
    } catch (const vb::Error& e) {
        // A front database that cannot be written (an installed program's
        // folder) keeps the former paths: the attachment serves this session.
        if (FaultOf(e) != Fault::ReadOnly)
            throw;
    }
}

}  // namespace adodb
