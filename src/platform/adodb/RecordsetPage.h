#pragma once
// The page: rows of the keyset read ahead from the current one by one
// statement, holding only the short columns the caller has asked for so far
// (and the update stamp, which every write checks). Pages of rows in id order
// are read by their range of ids under the source's own condition; others by
// lists of ids. A walk reads growing pages, up to a few hundred rows; a value
// is read from the page without an allocation. The page is tagged with the
// connection's change count: any other write makes it read again before a
// value of it is shown, and the recordset's own write of a row marks that row
// alone (a row it has just added may be kept from the values it wrote).
// Reading and keeping the page: RecordsetPage.cpp, as members of
// Recordset::Impl (RecordsetImpl.h).
#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <vector>

#include "platform/adodb/RecordsetColumns.h"
#include "platform/adodb/RecordsetSql.h"

namespace adodb {
namespace cursor {

struct RowPage {
    // Rows of the keyset read ahead from the current one, tagged with the
    // connection's change count: another write of this connection makes them
    // read again before they are shown (this recordset's own writes mark only
    // their row). One statement reads a page, so the walk does not pay a read
    // transaction per row.
    enum RowState : char { Gone = 0, Read = 1, Stale = 2 };
    struct Page {
        quint64 tag = 0;
        quint64 gen = 0;       // viewGen when read
        long sliceStart = -1;  // view position the page was read for
        bool isRange = false;  // holds every row of ids lo..hi
        qint64 lo = 0, hi = -1;
        std::vector<qint64> ids;   // ascending
        std::vector<char> state;   // RowState of each id
        std::vector<int> slotPos;  // place of each short column in a row's cells, -1: not read
        int width = 0;             // cells per row
        std::vector<Cell> cells;
        std::vector<char> arena;  // kept allocated from page to page
        std::vector<char> cols;   // the short columns it holds
    } page;
    int pageRows = kFirstPage;
    long lastRow = -1;  // page row found last
    // Short columns the caller has asked for: pages read those only, so a
    // walk over a few fields does not pay for the whole row.
    std::vector<char> wanted;
    QHash<QByteArray, Stmt*> pageStmts;
};

}  // namespace cursor
}  // namespace adodb
