// Long values read by id, chunks, and the stored value of a column of the current row.
#include "platform/adodb/RecordsetImpl.h"

#include <limits>

#include "platform/vb/Error.h"

namespace adodb {

// Each column keeps one value, valid for one row id at one change count, so going back and forth
// between two rows reads the table each time. Both callers test keyset first, because the id is
// looked up in the table and a snapshot's row numbers would not fit.
QVariant Recordset::Impl::longValue(int c, qint64 id)
{
    LongSlot& slot = longs[size_t(c)];
    const quint64 tag = changes();
    if (slot.id == id && slot.tag == tag)
        return slot.v;
    Statement* s = prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(cols[size_t(c)].ident, qtable, keyIs(1)));
    Use use{s};
    bind(s, 1, QVariant(qlonglong(id)));
    if (!step(s))
        raise(ErrRowDeleted, QStringLiteral("The row was deleted by another user or connection."));
    // The slot is filled only after the row was found: when the step above raises, it keeps its
    // earlier value with the id and tag that belong to it.
    slot.id = id;
    slot.tag = tag;
    slot.v = s->Value(0);
    return slot.v;
}

// Stored value of a column of the current row, the pending edit first.
QVariant Recordset::Impl::storedValue(int c)
{
    requireOpen();
    if (mode != EditMode::None && changed[size_t(c)])
        return editVals[size_t(c)];
    // A column not yet set in a row being added has nothing stored, and the answer must come
    // before any lookup by id.
    if (mode == EditMode::Add)
        return QVariant();
    const qint64 id = currentId();
    const Column& col = cols[size_t(c)];
    if (keyset && col.isLong)
        return longValue(c, id);
    return shortValue(id, col.slot);
}

long Recordset::Impl::actualSize(int c)
{
    requireOpen();
    const Column& col = cols[size_t(c)];
    if (mode != EditMode::None && changed[size_t(c)])
        return valueSize(editVals[size_t(c)], col);
    if (mode == EditMode::Add)
        return 0;
    const qint64 id = currentId();
    if (keyset && col.isLong) {
        // Texts count in the units GetChunk hands out (UTF-16), which SQL's length() does not.
        if (col.isText)
            return valueSize(longValue(c, id), col);
        // For a binary value, one already read for this row is measured here; otherwise the engine
        // returns only the length, so asking for a size does not load the value or fill the slot.
        const LongSlot& slot = longs[size_t(c)];
        if (slot.id == id && slot.tag == changes())
            return valueSize(slot.v, col);
        Statement* s =
            prepare(QStringLiteral("SELECT length(%1) FROM %2 WHERE %3").arg(col.ident, qtable, keyIs(1)));
        Use use{s};
        bind(s, 1, QVariant(qlonglong(id)));
        if (!step(s))
            raise(ErrRowDeleted, QStringLiteral("The row was deleted by another user or connection."));
        return long(s->Integer(0));
    }
    return valueSize(shortValue(id, col.slot), col);
}

void Recordset::Impl::appendChunk(int c, const QVariant& data)
{
    requireOpen();
    if (!keyset)
        raise(ErrNotUpdatable, QStringLiteral("Current Recordset does not support updating."));
    const Column& col = cols[size_t(c)];
    if (!col.isText && col.type != adLongVarBinary && col.type != kVariant)
        raise(vb::ErrTypeMismatch, QStringLiteral("The field '%1' takes no chunks.").arg(col.name));
    beginEdit();
    QVariant& slot = editVals[size_t(c)];
    // The first chunk replaces what the column held; only later ones, with appended set, add to
    // it. A null slot also starts from empty.
    const bool extend = appended[size_t(c)] && !slot.isNull();
    // The value leaves the variant while it grows, so appends do not copy it each time.
    if (col.isText) {
        const QString piece = data.isNull() ? QString() : toStorage(data, col, false).toString();
        QString value = extend ? slot.toString() : QString();
        slot = QVariant();
        value.append(piece);
        slot = QVariant(std::move(value));
    } else {
        // Text given to a column that is not text is kept as its UTF-8 bytes.
        const QByteArray piece =
            data.typeId() == QMetaType::QString ? data.toString().toUtf8() : data.toByteArray();
        QByteArray value = extend ? slot.toByteArray() : QByteArray();
        slot = QVariant();
        value.append(piece);
        slot = QVariant(std::move(value));
    }
    // The width applies to the joined value, so it is tested after the append: with a size of 10,
    // two pieces of 6 each pass alone but give 12 and raise.
    if (col.type == adVarWChar && col.size > 0 && slot.toString().size() > col.size)
        toStorage(slot, col, true);  // raises the width error
    changed[size_t(c)] = 1;
    appended[size_t(c)] = 1;
    editFailed = false;
    // This matches no row getChunk can name, not even the one being added, so its next call starts
    // every column from 0 again.
    chunkRow = std::numeric_limits<qint64>::min();
}

QVariant Recordset::Impl::getChunk(int c, long n)
{
    requireOpen();
    if (n < 0)
        raise(vb::ErrInvalidCall, QStringLiteral("GetChunk takes a count of 0 or more."));
    // A row being added is named by the lowest number plus one, since the lowest itself means that
    // no positions are held.
    const qint64 row = mode == EditMode::Add ? std::numeric_limits<qint64>::min() + 1 : currentId();
    if (row != chunkRow) {
        chunkPos.assign(cols.size(), 0);
        chunkRow = row;
    }
    const QVariant v = storedValue(c);
    if (v.isNull())
        return QVariant();
    // The position counts bytes for binary and UTF-16 units for text. Ten units read by 4 give 4,
    // 4 and 2, then an empty variant on each further call for the row. A count of 0 gives an empty
    // piece and moves nothing.
    qint64& at = chunkPos[size_t(c)];
    if (v.typeId() == QMetaType::QByteArray) {
        const QByteArray b = v.toByteArray();
        if (at >= b.size())
            return QVariant();
        const QByteArray piece = b.mid(at, n);
        at += piece.size();
        return QVariant(piece);
    }
    const QString s = v.toString();
    if (at >= s.size())
        return QVariant();
    const QString piece = s.mid(at, n);
    at += piece.size();
    return QVariant(piece);
}

}  // namespace adodb
