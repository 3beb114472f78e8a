// The recordset and its fields: the public face over the parts of
// Recordset::Impl (RecordsetImpl.h), checking the state a call needs and
// handing the work to the part that does it.
#include "platform/adodb/Recordset.h"
#include "platform/adodb/RecordsetImpl.h"

#include <algorithm>
#include <limits>

#include "platform/adodb/Connection.h"
#include "platform/vb/Error.h"

namespace adodb {

// Carries a cursor over table rows, with its position, edit state and caches all held in one Impl
// that Open fills and close() empties. The position pos runs from -1, before the first row, to
// count(), past the last, and the flags onDeleted and pinned qualify it. Moves, filters, sorts and
// bookmarks call finishEdit() first, so a pending edit is settled before the current row changes;
// Delete cancels it instead. A Field holds only its owner and a column index, so what it returns
// follows the recordset's position. On a keyset, Requery and the bookmark form of SetFilter only
// mark the row lists stale.
void Recordset::Impl::close()
{
    // The edit and the prepared statements go first, while the engine, dialect and connection
    // pointers are still set.
    resetEdit();
    clearStatements();
    wanted.clear();
    eng = nullptr;
    dia = nullptr;
    cnx = nullptr;
    open = keyset = false;
    source.clear();
    qtable.clear();
    rowKey.clear();
    keysSql.clear();
    fromSql.clear();
    whereSql.clear();
    orderSql.clear();
    directFilter = keysStale = viewStale = pinned = false;
    addedUnread.clear();
    viewSorted = true;
    // -1 means no count is known, as 0 would be a real answer for an empty table.
    staleCount = -1;
    cols.clear();
    fields.clear();
    nameHits = {};
    whereTexts.clear();
    lastShapeSql = nullptr;
    shortCols.clear();
    shortList.clear();
    keys = {};
    posIndex = {};
    posIndexValid = false;
    view = {};
    filtered = false;
    filter.clear();
    sort.clear();
    pos = 0;
    onDeleted = false;
    cells = {};
    dropPage();
    longs.clear();
    // The lowest 64-bit value stands for no row, so the next chunk read cannot take an old offset
    // for its own.
    chunkRow = std::numeric_limits<qint64>::min();
    chunkPos.clear();
}

// ---- Field ---------------------------------------------------------------

long Field::ActualSize() const
{
    return m_rs->d->actualSize(m_index);
}

QVariant Field::Value() const
{
    Recordset::Impl& d = *m_rs->d;
    const Column& col = d.cols[size_t(m_index)];
    // The walk's path: a short column of the current row, straight from the page.
    qint64 id = 0;
    // The quick path needs an open keyset, no edit in progress and a short column; pending edits,
    // long columns and snapshots go through storedValue() at the end.
    if (d.open && d.keyset && d.mode == EditMode::None && !col.isLong && d.current(id)) {
        const Cell* cell = d.cellOf(id, col.slot);
        // rowGone() has to leave by an exception, because the cell is dereferenced right after it.
        if (!cell)
            d.rowGone();
        switch (cell->type) {
        case ValueType::Integer:
            if (col.type == adInteger || col.type == adSmallInt || col.type == adUnsignedTinyInt) {
                // A stored integer may have 64 bits. 3000000000 is above 2147483647, so it leaves
                // the switch and toUser() decides its form.
                if (cell->u.i >= std::numeric_limits<int>::min() &&
                    cell->u.i <= std::numeric_limits<int>::max())
                    return QVariant(int(cell->u.i));
            }
            break;
        case ValueType::Text:
            // The cell holds an offset into the page's arena; fromUtf8 makes a copy, so the
            // returned text outlives the page.
            if (col.isText)
                return QVariant(QString::fromUtf8(d.page.arena.data() + cell->u.off, cell->len));
            break;
        default:
            break;
        }
        return toUser(d.cellValue(*cell), col);
    }
    return toUser(d.storedValue(m_index), col);
}

// Looks at the same page cell as Value() but builds no variant. The column's type and the cell's
// own type are both tested, since a column can hold a cell of another type. On false, value is
// left untouched.
bool Field::IntegerValue(int& value) const
{
    const Cell* cell = m_rs->d->shortCell(m_index);
    if (!cell || !isIntegerColumn(m_rs->d->cols[size_t(m_index)]) || cell->type != ValueType::Integer ||
        cell->u.i < std::numeric_limits<int>::min() || cell->u.i > std::numeric_limits<int>::max())
        return false;
    value = int(cell->u.i);
    return true;
}

bool Field::TextValue(QString& value) const
{
    const Cell* cell = m_rs->d->shortCell(m_index);
    if (!cell || !m_rs->d->cols[size_t(m_index)].isText || cell->type != ValueType::Text)
        return false;
    value = QString::fromUtf8(m_rs->d->page.arena.data() + cell->u.off, cell->len);
    return true;
}

void Field::SetValue(const QVariant& value)
{
    m_rs->d->setValue(m_index, value);
}

void Field::SetInteger(int value)
{
    m_rs->d->setInteger(m_index, value);
}

void Field::SetReal(double value)
{
    m_rs->d->setReal(m_index, value);
}

// Tests the stored value before toUser() converts it, so the answer does not depend on the
// column's conversion.
bool Field::IsNull() const
{
    return m_rs->d->storedValue(m_index).isNull();
}

QVariant Field::GetChunk(long count)
{
    return m_rs->d->getChunk(m_index, count);
}

void Field::RestartChunks()
{
    Recordset::Impl& d = *m_rs->d;
    // chunkPos is empty after a close, and an index beyond its size has no offset to reset.
    if (size_t(m_index) < d.chunkPos.size())
        d.chunkPos[size_t(m_index)] = 0;
}

void Field::AppendChunk(const QVariant& data)
{
    m_rs->d->appendChunk(m_index, data);
}

// ---- Recordset -----------------------------------------------------------

Recordset::Recordset() : d(std::make_unique<Impl>(this)) {}

// Defined here, where Impl is a complete type, because the unique_ptr's deleter needs its full
// definition.
Recordset::~Recordset() = default;

void Recordset::Open(const QString& source, Connection& connection)
{
    if (d->open)
        raise(ErrObjectOpen, QStringLiteral("Operation is not allowed when the object is open."));
    if (!connection.IsOpen())
        raise(vb::ErrDbUnspecified, QStringLiteral("The connection is closed."));
    // The engine, dialect and connection are set before the source is parsed, so they are in place
    // when openKeyset() or openSnapshot() runs.
    d->eng = &connection.Driver();
    d->dia = &d->eng->Sql();
    d->cnx = &connection;
    d->trace = traceEnabled();
    d->source = source;
    try {
        const SourceShape shape = parseSource(source);
        bool done = false;
        if (shape.keyset)
            done = d->openKeyset(shape);
        // openKeyset() can return false after filling some column lists; they are emptied so the
        // snapshot's columns do not land on top of them.
        if (!done) {
            d->cols.clear();
            d->fields.clear();
            d->nameHits = {};
            d->shortCols.clear();
            // A source that could not be keyed keeps its condition and order.
            QString sql = source.trimmed();
            // A bare table name is not a query in itself: T becomes SELECT * FROM T. A source
            // already starting with SELECT is run as written.
            if (shape.keyset && !sql.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
                sql = QStringLiteral("SELECT * FROM ") + shape.tableAsWritten;
            d->openSnapshot(sql);
        }
    } catch (...) {
        // Any failure clears what was set so far, so the same object can be opened again.
        d->close();
        throw;
    }
    static quint64 ouvertures = 0;
    d->open = true;
    // Incremented before use: the first opening gets 1, and 0 remains free to mean closed.
    d->serial = ++ouvertures;
    d->pos = 0;
}

void Recordset::Close()
{
    if (d->open)
        d->close();
}

bool Recordset::IsOpen() const
{
    return d->open;
}

quint64 Recordset::OpenSerial() const
{
    return d->open ? d->serial : 0;
}
// close() clears keyset too, so a recordset that has been closed also reports read-only.
bool Recordset::IsReadOnly() const
{
    return !d->keyset;
}
QString Recordset::Source() const
{
    return d->source;
}
Connection* Recordset::ActiveConnection() const
{
    return d->cnx;
}

bool Recordset::Bof() const
{
    d->requireOpen();
    if (d->mode == EditMode::Add)
        return false;
    // A pinned row exists, so neither end is reached. At pos 0 the only question is whether there
    // are any rows, and staleEmpty() answers it without loading the keys.
    if (d->countsWithoutKeys() && !d->onDeleted && (d->pinned || d->pos == 0))
        return !d->pinned && d->staleEmpty();
    return d->count() == 0 || d->pos < 0;
}

bool Recordset::Eof() const
{
    d->requireOpen();
    if (d->mode == EditMode::Add)
        return false;
    if (d->countsWithoutKeys() && !d->onDeleted && (d->pinned || d->pos == 0))
        return !d->pinned && d->staleEmpty();
    // With 5 rows, pos 4 is the last row and pos 5 is EOF. An empty view is at both ends whatever
    // pos says.
    return d->count() == 0 || d->pos >= d->count();
}

long Recordset::RecordCount() const
{
    d->requireOpen();
    // A caller that only wants the number does not force the ordered keys to be read.
    if (d->countsWithoutKeys())
        return d->staleRowCount();
    return d->count();
}

long Recordset::AbsolutePosition() const
{
    d->requireOpen();
    if (d->onDeleted || d->mode == EditMode::Add)
        return adPosUnknown;
    // An empty view reports adPosBOF here, although Eof() is true as well.
    if (d->count() == 0 || d->pos < 0)
        return adPosBOF;
    if (d->pos >= d->count())
        return adPosEOF;
    return d->pos + 1;
}

void Recordset::SetAbsolutePosition(long position)
{
    d->requireOpen();
    // The range is checked before finishEdit(), so a refused position leaves the pending edit as
    // it was.
    if (position < 1 || position > d->count())
        raise(vb::ErrInvalidCall, QStringLiteral("Position %1 is outside the rows in view.").arg(position));
    d->finishEdit();
    d->pos = position - 1;
    d->onDeleted = false;
}

void Recordset::MoveFirst()
{
    d->requireOpen();
    d->finishEdit();
    // No count is needed: on an empty view pos 0 still makes Bof() and Eof() both true.
    d->pos = 0;
    d->onDeleted = false;
    d->pinned = false;
}

void Recordset::MoveLast()
{
    d->requireOpen();
    d->finishEdit();
    d->pos = d->count() > 0 ? d->count() - 1 : 0;
    d->onDeleted = false;
}

void Recordset::MoveNext()
{
    d->requireOpen();
    d->finishEdit();
    // Counted after finishEdit(), since writing a pending row can change the number of rows.
    const long n = d->count();
    if (d->onDeleted) {  // the row after the deleted one already stands at pos
        d->onDeleted = false;
        // With 5 rows and the one at pos 2 deleted, 4 remain and the old fourth row is now at 2.
        // If the last was deleted, pos 4 equals the count, which is EOF.
        d->pos = std::min(d->pos, n);
        return;
    }
    if (n == 0 || d->pos >= n)
        noCurrentRecord();
    ++d->pos;
}

void Recordset::MovePrevious()
{
    d->requireOpen();
    d->finishEdit();
    const long n = d->count();
    if (d->onDeleted) {
        d->onDeleted = false;
        // The deleted row's successor is at pos, so the previous row is one below. Deleting the
        // first row gives -1, which is BOF.
        d->pos = std::min(d->pos, n) - 1;
        return;
    }
    if (n == 0 || d->pos < 0)
        noCurrentRecord();
    // From EOF in 5 rows, 5 becomes 4, the last row; from the first row, 0 becomes -1.
    d->pos = std::min(d->pos, n) - 1;
}

void Recordset::SetFilter(const Criteria& terms)
{
    d->requireOpen();
    d->finishEdit();
    if (!d->keyset)
        d->snapshotTerms(terms);  // unknown columns fail before anything changes
    Criteria before = std::move(d->filter);
    d->filter = terms;
    try {
        d->applyFilter();
    } catch (...) {
        // The old terms are put back and applied again, so a failed filter leaves the previous one
        // in force, and the caller still gets the first error.
        d->filter = std::move(before);
        d->applyFilter();
        throw;
    }
}

void Recordset::SetFilter(const Criteria& terms, const QVariant& current)
{
    d->requireOpen();
    bool ok = false;
    const qint64 id = current.toLongLong(&ok);
    if (!ok || current.isNull())
        raise(vb::ErrInvalidCall, QStringLiteral("Not a bookmark of this recordset."));
    // A snapshot, or an empty list of terms, has no deferred form: the filter is applied at once
    // and the bookmark looked up in the result.
    if (!d->keyset || terms.empty()) {
        SetFilter(terms);
        SetBookmark(current);
        return;
    }
    d->finishEdit();
    // The terms are not run here, so an unknown column must be caught now, before the old filter
    // is replaced.
    for (const Term& t : terms)
        d->requireColumn(t.column);
    d->filter = terms;
    d->filtered = true;
    d->view.clear();
    d->viewStale = true;
    d->viewSorted = true;
    ++d->viewGen;
    d->pos = 0;
    d->onDeleted = false;
    // The pinned id stands in for a position until the view is read; pos 0 is only a placeholder
    // meanwhile.
    d->pinned = true;
    d->pinnedId = id;
}

const Criteria& Recordset::Filter() const
{
    return d->filter;
}

bool Recordset::Find(const Criteria& terms)
{
    d->requireOpen();
    d->finishEdit();
    return d->find(terms);
}

void Recordset::SetSort(const std::vector<SortKey>& keys)
{
    d->requireOpen();
    d->finishEdit();
    // Every column is checked before the old order is touched, so an unknown name leaves the sort
    // unchanged.
    for (const SortKey& k : keys)
        d->requireColumn(k.column);
    d->sort = keys;
    d->whereTexts.clear();
    d->lastShapeSql = nullptr;
    // The order is applied before the filter, so the view is rebuilt from rows already in the new
    // order.
    d->applySort();
    d->applyFilter();
}

QVariant Recordset::Bookmark() const
{
    d->requireOpen();
    return QVariant(qlonglong(d->currentId()));
}

void Recordset::SetBookmark(const QVariant& bookmark)
{
    d->requireOpen();
    bool ok = false;
    const qint64 id = bookmark.toLongLong(&ok);
    // A null of integer type can convert to 0 with ok set, so null is tested separately.
    if (!ok || bookmark.isNull())
        raise(vb::ErrInvalidCall, QStringLiteral("Not a bookmark of this recordset."));
    d->finishEdit();
    // pinInSource() may settle the row by itself; only when it declines is the position searched
    // for in the view.
    if (d->pinInSource(id))
        return;
    const long at = d->viewPosition(id);
    if (at >= 0) {
        d->pos = at;
        d->onDeleted = false;
        return;
    }
    // A row missing from the view but present among the keys is merely filtered out; missing from
    // both, it is gone.
    if (d->filtered && d->keyPosition(id) >= 0)
        raise(vb::ErrNoCurrentRecord, QStringLiteral("The bookmark's row is hidden by the filter."));
    raise(ErrRowDeleted, QStringLiteral("The bookmark's row has been deleted."));
}

void Recordset::Requery()
{
    d->requireOpen();
    d->finishEdit();
    d->dropPage();
    for (auto& slot : d->longs)
        if (slot.id != -1)
            slot = Impl::LongSlot();
    if (d->keyset) {
        // Read again when first needed; the filter's rows too.
        d->keysStale = true;
        d->staleCount = -1;
        d->addedUnread.clear();
        ++d->viewGen;
        // Without a filter there is no separate view to rebuild, so only the keys are marked.
        d->viewStale = d->filtered;
        d->pos = 0;
        d->onDeleted = false;
        d->pinned = false;
        return;
    }
    // close() wipes source, connection, filter and sort, so they are copied first. If Open then
    // fails, the recordset stays closed.
    const QString sql = d->source;
    Connection* cnx = d->cnx;
    const Criteria filter = d->filter;
    const std::vector<SortKey> sort = d->sort;
    d->close();
    Open(sql, *cnx);
    d->filter = filter;
    d->sort = sort;
    if (!sort.empty())
        d->applySort();
    d->applyFilter();
}

void Recordset::AddNew()
{
    d->requireWritable();
    d->finishEdit();
    // The old position is noted and pos itself stays put. While the mode is Add, Bof() and Eof()
    // are false and AbsolutePosition() is adPosUnknown.
    d->savedPos = d->pos;
    d->savedDeleted = d->onDeleted;
    d->mode = EditMode::Add;
    // The edit arrays have one entry per column, all starting as unset and unchanged.
    d->editVals.assign(d->cols.size(), QVariant());
    d->changed.assign(d->cols.size(), 0);
    d->appended.assign(d->cols.size(), 0);
    d->orig.clear();
    d->editFailed = false;
    d->chunkRow = std::numeric_limits<qint64>::min();
}

void Recordset::Update()
{
    d->requireOpen();
    if (d->mode == EditMode::None)
        return;
    d->writeEdit();
}

void Recordset::CancelUpdate()
{
    d->requireOpen();
    d->cancelEdit();
}

void Recordset::Delete()
{
    d->requireWritable();
    if (d->mode != EditMode::None)
        d->cancelEdit();
    if (d->pinned)
        d->active();  // the row after it is known by its place
    const qint64 id = d->currentId();
    std::vector<QVariant> orig;
    // The values last read go into the WHERE clause, so the row is deleted only if it still holds
    // them.
    if (!d->rowOriginals(id, orig))
        d->stale();
    const quint64 before = d->changes();
    const QString sql =
        QStringLiteral("DELETE FROM %1 WHERE %2").arg(d->qtable, d->keyIs(1)) + d->unchangedClause(2);
    Statement* s = d->prepare(sql);
    {
        Use use{s};
        d->bind(s, 1, QVariant(qlonglong(id)));
        // Parameter 1 is the row id, so the original values start at 2: orig[0] binds to 2,
        // orig[1] to 3.
        for (size_t i = 0; i < orig.size(); ++i)
            d->bind(s, int(i) + 2, orig[i]);
        d->step(s);
        // No row changed means that it is gone or differs from what was read; stale() is reached
        // before any local list is altered.
        if (d->eng->Changes() == 0)
            d->stale();
    }
    // Stale keys will be read again, so there is no list to shorten; only the count and the unread
    // additions would still include the row.
    if (d->keysStale) {
        d->staleCount = -1;
        std::erase(d->addedUnread, id);
    } else {
        const long k = d->keyPosition(id);
        if (k >= 0)
            d->keyRemoved(k);
    }
    // Erasing shifts the later rows down by one, so pos now designates the row after the deleted
    // one, as MoveNext expects.
    if (d->filtered)
        d->view.erase(d->view.begin() + d->pos);
    ++d->viewGen;
    d->ownWrite(before, id, true);
    d->onDeleted = true;
}

EditMode Recordset::Mode() const
{
    return d->mode;
}

int Recordset::FieldCount() const
{
    return int(d->cols.size());
}

// Indexes start at 0, so the last valid one is FieldCount() - 1.
Field& Recordset::Fields(int index)
{
    d->requireOpen();
    if (index < 0 || index >= int(d->fields.size()))
        raise(ErrItemNotFound, QStringLiteral("Item cannot be found in the collection corresponding to the "
                                              "requested name or ordinal: %1.")
                                   .arg(index));
    return *d->fields[size_t(index)];
}

Field& Recordset::Fields(const QString& name)
{
    d->requireOpen();
    return *d->fields[size_t(d->requireColumn(name))];
}

void Recordset::Want(const Field& field)
{
    // A field of another recordset is ignored quietly, since its index would mean a different
    // column here.
    if (field.m_rs != this || size_t(field.m_index) >= d->cols.size())
        return;
    const Column& c = d->cols[size_t(field.m_index)];
    // wanted is indexed by slot, not by column number. Long columns and snapshots are left out, so
    // the call has no effect for them.
    if (d->keyset && !c.isLong && c.slot >= 0 && size_t(c.slot) < d->wanted.size())
        d->wanted[size_t(c.slot)] = 1;
}

// Does not require an open recordset, unlike Fields(), and answers an unknown name with false
// where Fields() raises an error.
bool Recordset::HasField(const QString& name) const
{
    return d->column(name) >= 0;
}

}  // namespace adodb
