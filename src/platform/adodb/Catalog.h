#pragma once
// Schema catalogue over a connection: tables, columns, indexes, foreign keys
// with cascading rules, linked tables of a front database.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "platform/adodb/Types.h"

namespace adodb {

class Connection;

// Alias under which a front database attaches its data file: the linked tables' home.
inline constexpr const char* kLinkSchema = "data";
// Catalog metadata kept in each file (primary-key indexes; links in a front database).
inline constexpr const char* kMetaTable = "MSysCatalog";

struct ColumnSpec {
    QString name;
    DataType type = adVarWChar;
    int size = 0;           // width of a text column
    bool nullable = false;  // Jet's default for columns made here: required
    bool autoIncrement = false;
    bool allowZeroLength = false;  // Jet's default for text and memo: an empty text is refused
};

struct IndexSpec {
    QString name;
    QStringList columns;
    bool primaryKey = false;
    bool unique = false;
};

struct ForeignKeySpec {
    QString name;           // parent_child, as "Pay_Ter"
    QString table;          // child table (holds the column)
    QString column;         // column of the child table
    QString relatedTable;   // parent table
    QString relatedColumn;  // its key column
    bool cascadeUpdate = true;
    bool cascadeDelete = true;
};

struct TableSpec {
    QString name;
    std::vector<ColumnSpec> columns;
    std::vector<IndexSpec> indexes;
};

// The type and width a column declared so has in the catalog (a declaration it
// does not know is a text of 255).
void TypeOfDeclared(const QString& declared, ColumnSpec& col);
// The declaration of a column's type and width as a data file writes it
// ("VARCHAR(8)", "BOOLEAN"...): what the layer reads a column's kind from.
QString DeclaredTypeOf(const ColumnSpec& col);
// The range a number of that type keeps in a cellar, lowest and highest as
// SQL literals: the finite numbers, the dates from 1 January 100 to 31
// December 9999 (the run time's); none for the whole numbers and the others.
std::optional<std::pair<QString, QString>> NumberRange(DataType type);
// The condition a value of the column (as the statement names it) meets out
// of its type's range, NaN and the infinities included; "" for a type without one.
QString OutOfRange(const QString& column, DataType type);

// The value, as an SQL literal, a required column added to a table takes in
// the rows already there (blanks to the width, a blank, no bytes, 0);
// emptyBytes is the engine's literal of an empty binary value.
QString AddedColumnDefault(const ColumnSpec& col, QLatin1String emptyBytes);

class Catalog {
public:
    Catalog() = default;
    // Binds to a connection; new tables go into schema ("main" or an attached alias).
    void SetActiveConnection(Connection* cnx, const QString& schema = QStringLiteral("main"));
    Connection* ActiveConnection() const { return m_cnx; }
    QString Schema() const { return m_schema; }

    // Makes a new empty database file; an error when the file exists.
    static void Create(const QString& file);

    void AppendTable(const TableSpec& table);
    void AppendIndex(const QString& table, const IndexSpec& index);
    // SQLite adds a key by rebuilding the child table: rows, indexes and keys are kept.
    void AppendKey(const ForeignKeySpec& key);
    void DropTable(const QString& table);

    void AppendColumn(const QString& table, const ColumnSpec& column);
    void DropColumn(const QString& table, const QString& column);
    // The engine refuses any write of a number out of its range (NumberRange)
    // in the table's columns, the rows already there kept as they are; a table
    // made, or a column added, by the catalog has it already. Off: no longer
    // (a copy's rows written as they are), until it is on again.
    void GuardNumbers(const QString& table, bool on = true);

    bool HasTable(const QString& table) const;
    QStringList Tables() const;
    std::vector<ColumnSpec> Columns(const QString& table) const;
    std::vector<IndexSpec> Indexes(const QString& table) const;
    std::vector<ForeignKeySpec> Keys(const QString& table) const;
    // Type of a column, 0 when the column does not exist.
    int ColumnType(const QString& table, const QString& column) const;
    // "TABLE" or "LINK"; "" when the catalog has no such table.
    QString TableType(const QString& table) const;

    // Linked tables of a front database: names of the data file's tables kept
    // in the front; re-pointing them attaches the data file.
    void AppendLink(const QString& table, const QString& dataSource);
    QStringList Links() const;
    QString LinkDataSource(const QString& table) const;
    // Points every link at dataSource (links already on it, in any letter case, are
    // left alone) and attaches that file under kLinkSchema, where plain names resolve.
    void RelinkAll(const QString& dataSource);

private:
    Connection* m_cnx = nullptr;
    QString m_schema = QStringLiteral("main");
};

}  // namespace adodb
