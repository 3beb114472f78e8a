#pragma once
// Long fields (memo and long binary): read by the row's id when asked, never
// with the page, the last value of each column kept until the connection
// writes; GetChunk hands a value out in pieces from where the last call
// stopped (again from the start on another row), AppendChunk builds one in
// the pending edit. Also the stored value of any column of the current row:
// the pending edit's first, a long one by id, a short one from the page.
// RecordsetLongFields.cpp, as members of Recordset::Impl (RecordsetImpl.h).
#include <QtCore/QVariant>
#include <limits>
#include <vector>

namespace adodb {
namespace cursor {

struct LongFields {
    struct LongSlot {
        qint64 id = -1;
        quint64 tag = 0;
        QVariant v;
    };
    std::vector<LongSlot> longs;

    // GetChunk read positions, for the row they were taken on.
    qint64 chunkRow = std::numeric_limits<qint64>::min();
    std::vector<qint64> chunkPos;
};

}  // namespace cursor
}  // namespace adodb
