#pragma once
// The keyset: the source's row ids in its order, and the rows in view under
// the filter, with the current position among them. Opening reads no row; the
// ids are read when a walk or a position first needs them, and again only
// after a Requery, so a write and its find cost the same on any table: until
// then a count or an emptiness test asks the engine, and a row written or
// bookmarked is current by its id alone. Rows the recordset adds or deletes
// show at once, read keys or not. A snapshot (any other query) keeps its rows
// here, read whole when it opens.
// Opening, the keys and their stale reads: RecordsetKeyset.cpp, as members of
// Recordset::Impl (RecordsetImpl.h).
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <utility>
#include <vector>

namespace adodb {
namespace cursor {

struct Keyset {
    QString keysSql;  // the source's ordered row ids
    // The source's own parts, for filters read straight in its order.
    QString fromSql, whereSql, orderSql;
    bool directFilter = false;
    // Keys not read since the open or the last Requery: read when a walk or a
    // position needs them, so a write and its find cost the same on any table.
    bool keysStale = false;
    bool viewStale = false;  // the filter's rows to be read again
    bool viewSorted = true;  // view in ascending id order
    long staleCount = -1;    // rows of the source while the keys are stale, -1: not counted
    // A row added while the keys are stale is current by its id; its place is
    // known once the keys are read.
    bool pinned = false;
    qint64 pinnedId = 0;
    // Rows added since the keys went stale: at the end of the keys once read,
    // as rows added to read keys are, until the next Requery.
    std::vector<qint64> addedUnread;

    // Rows: ids of the keyset (row numbers of a snapshot) and the view under the filter.
    std::vector<qint64> keys;
    bool ascending = true;
    // Position of each id in keys, sorted by id: built when keys are not in id order.
    std::vector<std::pair<qint64, long>> posIndex;
    bool posIndexValid = false;
    std::vector<qint64> view;
    bool filtered = false;
    long pos = 0;
    bool onDeleted = false;
    quint64 viewGen = 0;  // changes whenever the rows in view change
    qint64 keysMin = 0, keysMax = -1;

    // Snapshot rows, row-major.
    std::vector<QVariant> cells;
};

}  // namespace cursor
}  // namespace adodb
