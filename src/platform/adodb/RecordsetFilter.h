#pragma once
// Filters, finds and sorts, run as SQL with the database's collation (a
// snapshot's rows compare in memory by the same rules). A condition is built
// once per shape of terms (their columns, and which are Null) and its
// statements are kept with it, so a find of a known shape builds no SQL.
// Terms naming one row at most (the row id, or every column of a unique index
// comparing as the terms do) are read without ORDER BY. With the keys not
// read, a filter reads its own rows in the source's (or the sort's) order.
// RecordsetFilter.cpp, as members of Recordset::Impl (RecordsetImpl.h).
#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <memory>
#include <vector>

#include "platform/adodb/Recordset.h"
#include "platform/adodb/RecordsetSql.h"

namespace adodb {
namespace cursor {

struct Filters {
    Criteria filter;
    std::vector<SortKey> sort;
    // Columns of the table's unique indexes, read when a filter first needs them.
    bool uniquesRead = false;
    std::vector<std::vector<int>> uniques;
    // Filter and find conditions by shape, with the statements made of them.
    struct ShapeSql {
        QString where;
        bool single = false;             // the terms name one row at most (a unique key, the row id)
        std::shared_ptr<Stmt> matching;  // row ids in no order
        std::shared_ptr<Stmt> inOrder;   // row ids in the source's (or the sort's) order
    };
    QHash<QByteArray, ShapeSql> whereTexts;
    QByteArray lastShape;              // the shape found last
    ShapeSql* lastShapeSql = nullptr;  // its entry, until whereTexts changes

    struct SnapshotTerm {
        int col;
        QVariant value;
    };
};

}  // namespace cursor
}  // namespace adodb
