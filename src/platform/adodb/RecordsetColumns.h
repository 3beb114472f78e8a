#pragma once
// Columns and the values they store: a column's type and width from its
// declaration (or a snapshot's first value), a value given by the program
// checked and brought to its stored form, a stored value back to what the
// program reads, and the comparison of stored values by the database's rules.
// Internal to the recordset's parts (Recordset*.cpp).
#include <QtCore/QString>
#include <QtCore/QVariant>

#include "platform/adodb/RecordsetSql.h"
#include "platform/adodb/Types.h"

namespace adodb {
namespace cursor {

// A stored value of a cached row; texts point into the page's arena, so
// reading ahead costs no allocation per value.
struct Cell {
    ValueType type = ValueType::Null;
    int len = 0;
    union {
        qint64 i;
        double d;
        qint64 off;
    } u{};
};

struct Column {
    QString name;
    QString ident;  // quoted for SQL
    int type = adVarWChar;
    long size = 0;
    bool isText = false;
    bool isLong = false;  // memo or long binary: read when asked, not with the row
    int slot = -1;        // place in a cached or snapshot row
    char affinity = 'B';  // the engine's: Integer, Numeric, Real, Text, Blob
};

// The engine's column affinity of a declared type, by its rules.
char affinityOf(const QString& declared);
// Declared column type to a field type, by the same names the catalog reads
// (Jet's own names included: a TEXT without width is a text of 255).
void typeFromDecl(const QString& declared, Column& c);
// Type of a snapshot column without a declared type, from its first value.
void typeFromValue(const QVariant& v, Column& c);
QVariant toUser(const QVariant& st, const Column& c);

// A 32-bit, 16-bit or 8-bit unsigned integer column.
inline bool isIntegerColumn(const Column& c)
{
    return c.type == adInteger || c.type == adSmallInt || c.type == adUnsignedTinyInt;
}

// An integer column holds a 16-bit, 8-bit unsigned or 32-bit value.
void checkIntegerRange(qlonglong n, const Column& c);
// A value given by the program to the form stored in the column. checkWidth:
// an over-long text is refused (filters compare with any length).
QVariant toStorage(const QVariant& v, const Column& c, bool checkWidth);
long valueSize(const QVariant& st, const Column& c);
// Snapshot rows compare in memory with the same rules as the SQL of a keyset.
int compareStored(const QVariant& a, const QVariant& b);

}  // namespace cursor
}  // namespace adodb
