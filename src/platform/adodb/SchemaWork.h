#pragma once
// A catalog's work on one engine (Catalog.h), each engine's own, chosen once
// with the engine (Engine::CatalogWork): CatalogFile.cpp holds the cellar
// files' (SQLite's schema), CatalogServer.cpp a server's (pg/Schema.h). schema is
// the catalog's ("main" or an attached alias; a server has one).
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <vector>

#include "platform/adodb/Catalog.h"

namespace adodb {

class SchemaWork {
public:
    virtual ~SchemaWork() = default;
    virtual void AppendTable(Connection& c, const QString& schema, const TableSpec& table) = 0;
    virtual void AppendIndex(Connection& c, const QString& schema, const QString& table, const IndexSpec& index) = 0;
    virtual void AppendKey(Connection& c, const QString& schema, const ForeignKeySpec& key) = 0;
    virtual void DropTable(Connection& c, const QString& schema, const QString& table) = 0;
    virtual void AppendColumn(Connection& c, const QString& schema, const QString& table, const ColumnSpec& column) = 0;
    virtual void DropColumn(Connection& c, const QString& schema, const QString& table, const QString& column) = 0;
    virtual void GuardNumbers(Connection& c, const QString& schema, const QString& table, bool on) = 0;
    virtual bool HasTable(Connection& c, const QString& schema, const QString& table) = 0;
    virtual QStringList Tables(Connection& c, const QString& schema) = 0;
    virtual std::vector<ColumnSpec> Columns(Connection& c, const QString& schema, const QString& table) = 0;
    virtual std::vector<IndexSpec> Indexes(Connection& c, const QString& schema, const QString& table) = 0;
    virtual std::vector<ForeignKeySpec> Keys(Connection& c, const QString& schema, const QString& table) = 0;
    virtual QString TableType(Connection& c, const QString& schema, const QString& table) = 0;
};

SchemaWork& FileSchemaWork();
SchemaWork& ServerSchemaWork();

// What the catalog's parts share.
namespace catalog {
// The triggers by which a data file refuses a number out of its range in the
// columns of a table, as the file stores them (without a schema's name);
// none when no column needs one.
QStringList NumberGuards(const QString& table, const std::vector<ColumnSpec>& columns);
inline constexpr const char* kGuardPrefix = "vadu_fini_";
[[noreturn]] void raise(long number, const QString& description);
QString quoted(const QString& id);
bool sameName(const QString& a, const QString& b);
}  // namespace catalog

}  // namespace adodb
