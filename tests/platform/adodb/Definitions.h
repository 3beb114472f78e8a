#pragma once
// Columns and indexes of the tables the catalog makes in these tests.
#include "platform/adodb/Catalog.h"

namespace definitions {

inline adodb::ColumnSpec col(const QString& name, adodb::DataType type, int size = 0, bool nullable = false,
                             bool autoInc = false)
{
    adodb::ColumnSpec c;
    c.name = name;
    c.type = type;
    c.size = size;
    c.nullable = nullable;
    c.autoIncrement = autoInc;
    return c;
}

inline adodb::IndexSpec idx(const QString& name, const QStringList& cols, bool primary)
{
    adodb::IndexSpec i;
    i.name = name;
    i.columns = cols;
    i.primaryKey = primary;
    i.unique = true;
    return i;
}

}  // namespace definitions
