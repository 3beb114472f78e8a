#pragma once
// What the catalog of a cellar file (CatalogFile.cpp) and the catalog's own
// face (Catalog.cpp) share: the layer's errors, names quoted and compared, the
// file's metadata table, its tables' stored names, a declared type read back.
// Internal to src/platform/adodb.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include "platform/adodb/Catalog.h"
#include "platform/adodb/Collation.h"
#include "platform/adodb/Connection.h"
#include "platform/vb/Error.h"

namespace adodb::catalogfile {

inline const QString kCatalogSource = QStringLiteral("adodb.Catalog");

[[noreturn]] inline void raiseCatalog(long number, const QString& description)
{
    throw vb::Error(number, description, kCatalogSource);
}

inline QString q(const QString& id)
{
    QString s = id;
    s.replace(u'"', QLatin1String("\"\""));
    return u'"' + s + u'"';
}

inline QString meta()
{
    return QString::fromLatin1(kMetaTable);
}

inline bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Stored name of a table of schema (names resolve without regard to ASCII case, as in the engine).
inline QString storedTable(Connection& c, const QString& schema, const QString& table)
{
    return c
        .Scalar(QStringLiteral(
                    "SELECT name FROM %1.sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE")
                    .arg(q(schema)),
                {table})
        .toString();
}

inline bool hasMeta(Connection& c, const QString& schema)
{
    return !storedTable(c, schema, meta()).isEmpty();
}

inline void ensureMeta(Connection& c, const QString& schema)
{
    c.Execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1.%2 (Kind TEXT NOT NULL, Name TEXT NOT NULL COLLATE %3, "
                       "TableName TEXT COLLATE %3, Info TEXT, PRIMARY KEY (Kind, Name))")
            .arg(q(schema), q(meta()), QLatin1String(kCollation)));
}

// The engine's own tables, the layer's, and the program's bookkeeping of a
// cellar (its design version, its upgrades: "vadu_", as on a server).
inline bool isSystemName(const QString& name)
{
    return name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) ||
           name.startsWith(QLatin1String("vadu_"), Qt::CaseInsensitive) || sameName(name, meta());
}

inline void typeOf(const QString& declared, ColumnSpec& col)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*([A-Za-z ]*?)\\s*(?:\\(\\s*(\\d+)[^)]*\\))?\\s*$"));
    const auto m = re.match(declared);
    const QString t = (m.hasMatch() ? m.captured(1) : declared).trimmed().toUpper();
    const int size = m.hasMatch() && !m.captured(2).isEmpty() ? m.captured(2).toInt() : 0;
    col.size = 0;
    if (t == QLatin1String("INTEGER") || t == QLatin1String("INT") || t == QLatin1String("LONG") ||
        t == QLatin1String("BIGINT"))
        col.type = adInteger;
    else if (t == QLatin1String("SMALLINT") || t == QLatin1String("SHORT"))
        col.type = adSmallInt;
    else if (t == QLatin1String("TINYINT") || t == QLatin1String("BYTE"))
        col.type = adUnsignedTinyInt;
    else if (t == QLatin1String("REAL") || t == QLatin1String("SINGLE"))
        col.type = adSingle;
    else if (t == QLatin1String("DOUBLE") || t == QLatin1String("FLOAT"))
        col.type = adDouble;
    else if (t == QLatin1String("CURRENCY") || t == QLatin1String("MONEY"))
        col.type = adCurrency;
    else if (t == QLatin1String("DATETIME") || t == QLatin1String("DATE"))
        col.type = adDate;
    else if (t == QLatin1String("BOOLEAN") || t == QLatin1String("BIT") || t == QLatin1String("YESNO"))
        col.type = adBoolean;
    else if (t == QLatin1String("BLOB") || t == QLatin1String("LONGBINARY") || t == QLatin1String("IMAGE"))
        col.type = adLongVarBinary;
    else if (t == QLatin1String("LONGTEXT") || t == QLatin1String("MEMO"))
        col.type = adLongVarWChar;
    else {
        col.type = adVarWChar;
        col.size = size > 0 ? size : 255;
    }
}

// The names of the front database's linked tables.
inline QStringList fileLinks(Connection& c)
{
    QStringList names;
    if (!hasMeta(c, QStringLiteral("main")))
        return names;
    for (const auto& r :
         c.Query(QStringLiteral("SELECT Name FROM main.%1 WHERE Kind = 'LINK' ORDER BY Name").arg(q(meta()))))
        names << r[0].toString();
    return names;
}

}  // namespace adodb::catalogfile

namespace adodb {

// Catalog.cpp and CatalogFile.cpp call them by their plain names.
using catalogfile::ensureMeta;
using catalogfile::fileLinks;
using catalogfile::hasMeta;
using catalogfile::isSystemName;
using catalogfile::meta;
using catalogfile::q;
using catalogfile::raiseCatalog;
using catalogfile::sameName;
using catalogfile::storedTable;
using catalogfile::typeOf;

}  // namespace adodb
