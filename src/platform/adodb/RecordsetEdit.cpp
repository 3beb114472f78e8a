// The pending edit: its values, the statements that write it, the optimistic check.
#include "platform/adodb/RecordsetImpl.h"

#include <QtCore/QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/vb/Error.h"

namespace adodb {

// Every short column of a row, for the optimistic check of a write: the
// values the caller was shown, and the others as they are now.
bool Recordset::Impl::rowOriginals(qint64 id, std::vector<QVariant>& out)
{
    out.assign(shortCols.size(), QVariant());
    std::vector<char> have(shortCols.size(), 0);
    const long r = page.tag == changes() ? findRow(id) : -1;
    if (r == -2)
        return false;
    if (r >= 0) {
        for (size_t i = 0; i < shortCols.size(); ++i) {
            if (page.slotPos[i] >= 0) {
                out[i] = cellValue(rowCellsAt(size_t(r))[page.slotPos[i]]);
                have[i] = 1;
            }
        }
    }
    if (std::all_of(have.begin(), have.end(), [](char h) { return h != 0; }))
        return true;
    Statement* s = prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(shortList, qtable, keyIs(1)));
    Use use{s};
    bind(s, 1, QVariant(qlonglong(id)));
    if (!step(s))
        return false;
    for (size_t i = 0; i < shortCols.size(); ++i)
        if (!have[i])
            out[i] = s->Value(int(i));
    return true;
}

void Recordset::Impl::resetEdit()
{
    mode = EditMode::None;
    editVals.clear();
    changed.clear();
    appended.clear();
    orig.clear();
    editFailed = false;
}

void Recordset::Impl::beginEdit()
{
    if (mode != EditMode::None)
        return;
    requireWritable();
    const qint64 id = currentId();
    // A row deleted elsewhere is refused at the write, as a changed one is.
    editRowGone = !rowOriginals(id, orig);
    editId = id;
    mode = EditMode::InProgress;
    editVals.assign(cols.size(), QVariant());
    changed.assign(cols.size(), 0);
    appended.assign(cols.size(), 0);
    editFailed = false;
}

void Recordset::Impl::setValue(int c, const QVariant& v)
{
    requireOpen();
    if (!keyset)
        raise(ErrNotUpdatable, QStringLiteral("Current Recordset does not support updating."));
    setStored(c, toStorage(v, cols[size_t(c)], true));
}

// As setValue with an integer: an integer column takes it without the
// variant's conversions.
void Recordset::Impl::setInteger(int c, int n)
{
    if (!open || !keyset) {
        setValue(c, QVariant(n));  // raises
        return;
    }
    const Column& col = cols[size_t(c)];
    if (!isIntegerColumn(col)) {
        setValue(c, QVariant(n));
        return;
    }
    checkIntegerRange(n, col);
    setStored(c, QVariant(qlonglong(n)));
}

// As setValue with a real: a finite one into a real column as it is stored.
void Recordset::Impl::setReal(int c, double d)
{
    if (!open || !keyset || !std::isfinite(d)) {
        setValue(c, QVariant(d));  // raises
        return;
    }
    const Column& col = cols[size_t(c)];
    if (col.type != adSingle && col.type != adDouble && col.type != adCurrency && col.type != adDate) {
        setValue(c, QVariant(d));
        return;
    }
    setStored(c, QVariant(col.type == adSingle ? double(float(d)) : d));
}

void Recordset::Impl::setStored(int c, QVariant&& stored)
{
    beginEdit();
    editVals[size_t(c)] = std::move(stored);
    changed[size_t(c)] = 1;
    appended[size_t(c)] = 1;  // a following AppendChunk extends this value
    editFailed = false;       // changed since the refused write: worth writing again
    chunkRow = std::numeric_limits<qint64>::min();
}

// Optimistic check: every value read from the row must still be there,
// texts byte for byte (the collation would take a change of case for none).
QString Recordset::Impl::unchangedClause(int firstParam) const
{
    QString w;
    int p = firstParam;
    for (int c : shortCols) {
        const Column& col = cols[size_t(c)];
        const QString value = param(p++);
        // The comparison first: an engine that types a value by its first use
        // (the server) takes it for the column's.
        if (col.isText || col.type == kVariant)
            w += QStringLiteral(" AND (%3 OR (%1 IS NULL AND %2 IS NULL))")
                     .arg(col.ident, value, dia->binaryEqual(col.ident, value));
        else
            w += QStringLiteral(" AND %1 %2 %3").arg(col.ident, dia->nullSafeEqual, value);
    }
    return w;
}

void Recordset::Impl::stale() const
{
    raise(vb::ErrDbConcurrency,
          QStringLiteral("Row cannot be located for updating: it was changed or deleted since it was read."));
}

// Insert and update statements by the set of columns they write.
Statement* Recordset::Impl::writeStatement(char kind, const std::vector<int>& set)
{
    std::vector<char> mask(cols.size(), 0);
    for (int c : set)
        mask[size_t(c)] = 1;
    if (lastWrite && kind == lastWriteKind && mask == lastWriteMask)
        return lastWrite;
    lastWriteKind = kind;
    lastWrite = writeStatementFor(kind, set, mask);
    lastWriteMask = std::move(mask);
    return lastWrite;
}

Statement* Recordset::Impl::writeStatementFor(char kind, const std::vector<int>& set,
                                                 const std::vector<char>& mask)
{
    QByteArray key(1, kind);
    key.append(mask.data(), qsizetype(mask.size()));
    if (Stmt* st = writes.value(key))
        return st->s.get();
    QString sql;
    if (kind == 'I') {
        if (set.empty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(qtable);
        } else {
            QStringList names, params;
            for (size_t i = 0; i < set.size(); ++i) {
                names << cols[size_t(set[i])].ident;
                params << param(int(i) + 1);
            }
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(qtable, names.join(u','), params.join(u','));
        }
        if (!dia->returning.isEmpty())
            sql += dia->returning.arg(rowKey);
    } else {
        QStringList assign;
        for (size_t i = 0; i < set.size(); ++i)
            assign << QStringLiteral("%1 = %2").arg(cols[size_t(set[i])].ident, param(int(i) + 1));
        const int idParam = int(set.size()) + 1;
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(qtable, assign.join(u','), keyIs(idParam)) +
              unchangedClause(idParam + 1);
    }
    if (writes.size() >= kStatementCache) {
        for (Stmt* st : std::as_const(writes))
            delete st;
        writes.clear();
        lastWrite = nullptr;
    }
    auto* holder = new Stmt;
    prepareInto(*holder, sql);
    writes.insert(key, holder);
    return holder->s.get();
}

// The row just added, from the values written, as the engine stores them:
// it is not read back. Only when every column read with the row was
// written (no default filled in) and each value keeps its form.
bool Recordset::Impl::keepAdded(qint64 id, const std::vector<QByteArray>& utf8)
{
    if (!keepsAdded)
        return false;
    // First whether every value keeps its form, then the row, in the
    // page's own buffers.
    constexpr double exact = 2251799813685248.0;  // the engine's exact integers in a real
    for (const int c : shortCols) {
        if (c == rowidCol)
            continue;
        if (!changed[size_t(c)])
            return false;
        const QVariant& v = editVals[size_t(c)];
        if (!v.isValid())
            continue;
        const char aff = cols[size_t(c)].affinity;
        const int type = v.typeId();
        if (aff == 'T' && type != QMetaType::QString)
            return false;  // a number becomes a text
        switch (type) {
        case QMetaType::LongLong:
            break;
        case QMetaType::Double:
            if (aff == 'I' || aff == 'N') {
                const double d = *static_cast<const double*>(v.constData());
                if (!(d == 0.0 || (d == std::floor(d) && d >= -exact && d < exact)) && std::fabs(d) >= exact)
                    return false;
            }
            break;
        case QMetaType::QString:
            if (aff != 'T' && aff != 'B')
                return false;  // a numeric text may become a number
            break;
        case QMetaType::QByteArray:
            if (aff != 'B')
                return false;
            break;
        default:
            return false;
        }
    }
    dropPage();
    page.tag = changes();
    page.gen = viewGen;
    page.width = int(shortCols.size());
    page.slotPos.resize(shortCols.size());
    for (size_t i = 0; i < shortCols.size(); ++i)
        page.slotPos[i] = int(i);
    page.ids.assign(1, id);
    page.state.assign(1, Read);
    page.cells.assign(shortCols.size(), Cell());
    std::vector<char>& arena = page.arena;
    for (size_t i = 0; i < shortCols.size(); ++i) {
        const int c = shortCols[i];
        Cell& cell = page.cells[i];
        if (c == rowidCol) {
            cell.type = ValueType::Integer;
            cell.u.i = id;
            continue;
        }
        const QVariant& v = editVals[size_t(c)];
        if (!v.isValid())
            continue;
        const char aff = cols[size_t(c)].affinity;
        switch (v.typeId()) {
        case QMetaType::LongLong: {
            const qlonglong n = *static_cast<const qlonglong*>(v.constData());
            if (aff == 'R') {
                cell.type = ValueType::Real;
                cell.u.d = double(n);
            } else {
                cell.type = ValueType::Integer;
                cell.u.i = n;
            }
            break;
        }
        case QMetaType::Double: {
            const double d = *static_cast<const double*>(v.constData());
            // Stored as an integer when it is one (within the engine's exact range).
            if ((aff == 'I' || aff == 'N') &&
                (d == 0.0 || (d == std::floor(d) && d >= -exact && d < exact))) {
                cell.type = ValueType::Integer;
                cell.u.i = qint64(d);
                break;
            }
            cell.type = ValueType::Real;
            cell.u.d = d;
            break;
        }
        case QMetaType::QString: {
            const QByteArray& t = utf8[size_t(c)];
            cell.type = ValueType::Text;
            cell.len = int(t.size());
            cell.u.off = qint64(arena.size());
            arena.insert(arena.end(), t.cbegin(), t.cend());
            break;
        }
        default: {
            const QByteArray b = v.toByteArray();
            cell.type = ValueType::Blob;
            cell.len = int(b.size());
            cell.u.off = qint64(arena.size());
            arena.insert(arena.end(), b.cbegin(), b.cend());
            break;
        }
        }
    }
    return true;
}

namespace {

// Whether a value bound for the column is a real number and the column not of a real type.
bool realOutOfReals(const QVariant& v, const Column& c)
{
    const bool real = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
    return real && c.type != adSingle && c.type != adDouble && c.type != adCurrency && c.type != adDate;
}

}  // namespace

void Recordset::Impl::writeEdit()
{
    std::vector<int> set;
    for (size_t c = 0; c < cols.size(); ++c)
        if (changed[c])
            set.push_back(int(c));
    editFailed = true;  // until the write succeeds
    const quint64 before = changes();
    if (mode == EditMode::Add) {
        // The new row goes at the end of the rows in view; rows in view not
        // read yet are read when needed, the new row current meanwhile.
        const bool unread = filtered ? viewStale : keysStale;
        std::vector<QByteArray>& utf8 = written;  // texts written, by column
        utf8.resize(cols.size());
        Statement* s = writeStatement('I', set);
        Use use{s};
        bool reals = true;
        for (size_t i = 0; i < set.size(); ++i) {
            bindKept(s, int(i) + 1, editVals[size_t(set[i])], utf8[size_t(set[i])]);
            reals = reals && !realOutOfReals(editVals[size_t(set[i])], cols[size_t(set[i])]);
        }
        s->RealsForRealColumns(reals);
        // The key the insert returned, where the dialect asks for it.
        const bool returned = step(s) && !dia->returning.isEmpty();
        const qint64 id = returned ? s->Integer(0) : eng->LastInsertId();
        if (keysStale) {
            staleCount = -1;
            addedUnread.push_back(id);
        } else {
            keyAppended(id);
        }
        if (filtered && !viewStale) {
            if (!view.empty() && view.back() >= id)
                viewSorted = false;
            view.push_back(id);
        }
        if (changes() != before + 1 || !keepAdded(id, utf8))
            ownWrite(before, id, false);
        onDeleted = false;
        if (unread) {
            pinned = true;
            pinnedId = id;
        } else {
            pos = count() - 1;
        }
    } else {
        if (set.empty()) {
            resetEdit();
            return;
        }
        if (editRowGone)
            stale();
        // A column given the value it holds is not written: its indexes
        // and keys stay untouched (the check below still covers it).
        // (All of them alike: written as they are, for that check.)
        std::vector<int> differ = set;
        std::erase_if(differ, [&](int c) {
            const Column& col = cols[size_t(c)];
            if (col.slot < 0 || col.isLong || size_t(col.slot) >= orig.size())
                return false;
            const QVariant& was = orig[size_t(col.slot)];
            const QVariant& now = editVals[size_t(c)];
            return was.isNull() == now.isNull() && was.typeId() == now.typeId() && was == now;
        });
        if (!differ.empty())
            set = std::move(differ);
        std::vector<QByteArray> utf8(set.size() + orig.size());
        Statement* s = writeStatement('U', set);
        Use use{s};
        const int idParam = int(set.size()) + 1;
        bool reals = orig.size() == shortCols.size();
        for (size_t i = 0; i < set.size(); ++i) {
            bindKept(s, int(i) + 1, editVals[size_t(set[i])], utf8[i]);
            reals = reals && !realOutOfReals(editVals[size_t(set[i])], cols[size_t(set[i])]);
        }
        bind(s, idParam, QVariant(qlonglong(editId)));
        // The values the row is checked to hold still, a column each (unchangedClause; reals is
        // false unless they are as many as those columns).
        for (size_t i = 0; i < orig.size(); ++i) {
            bindKept(s, idParam + 1 + int(i), orig[i], utf8[set.size() + i]);
            reals = reals && !realOutOfReals(orig[i], cols[size_t(shortCols[i])]);
        }
        s->RealsForRealColumns(reals);
        step(s);
        if (eng->Changes() == 0)
            stale();
        ownWrite(before, editId, false);
    }
    chunkRow = std::numeric_limits<qint64>::min();
    resetEdit();
}

void Recordset::Impl::cancelEdit()
{
    if (mode == EditMode::Add) {
        pos = savedPos;
        onDeleted = savedDeleted;
    }
    resetEdit();
    chunkRow = std::numeric_limits<qint64>::min();
}

// Before a move: the pending edit is written, or dropped when its write
// already failed (the caller has had that error).
void Recordset::Impl::finishEdit()
{
    if (mode == EditMode::None)
        return;
    if (editFailed)
        cancelEdit();
    else
        writeEdit();
}

}  // namespace adodb
