#pragma once
// The pending edit and its optimistic check. Field assignments gather in the
// edit in stored form; Update writes the columns it changed in one statement
// (kept by the set of columns, the last one at hand for loops of alike
// writes). An update or delete checks that every short column of the row still
// holds what was read (the values the caller was shown, the others as they
// were when the edit began): a row changed or deleted by another connection
// since is refused with ErrDbConcurrency. A move writes the pending edit
// first, or drops it when its write has already failed.
// RecordsetEdit.cpp, as members of Recordset::Impl (RecordsetImpl.h).
#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QVariant>
#include <vector>

#include "platform/adodb/Recordset.h"
#include "platform/adodb/RecordsetSql.h"

namespace adodb {
namespace cursor {

struct PendingEdit {
    QHash<QByteArray, Stmt*> writes;
    Statement* lastWrite = nullptr;  // the last write's statement, for loops of alike writes
    char lastWriteKind = 0;
    std::vector<char> lastWriteMask;
    std::vector<QByteArray> written;  // texts of the last insert as bound, kept from one to the next

    // Pending edit, values in stored form.
    EditMode mode = EditMode::None;
    qint64 editId = 0;
    std::vector<QVariant> editVals;
    std::vector<char> changed, appended;
    std::vector<QVariant> orig;
    bool editRowGone = false;
    bool editFailed = false;
    long savedPos = 0;
    bool savedDeleted = false;
};

}  // namespace cursor
}  // namespace adodb
