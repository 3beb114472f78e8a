// The page of rows read ahead: its statements, its reads, a value of a row.
#include "platform/adodb/RecordsetImpl.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QStringList>
#include <algorithm>
#include <exception>
#include <iterator>

#include "platform/vb/Error.h"

namespace adodb {

void Recordset::Impl::dropPage()
{
    lastRow = -1;
    page.ids.clear();
    page.state.clear();
    page.cells.clear();
    page.arena.clear();
    page.isRange = false;
    page.sliceStart = -1;
}

// Index of a row in the page; -1: not known there, -2: known to be gone.
long Recordset::Impl::findRow(qint64 id)
{
    long r = -1;
    const size_t last = size_t(lastRow), next = size_t(lastRow + 1);
    if (lastRow >= 0 && last < page.ids.size() && page.ids[last] == id) {  // another field of the row
        r = lastRow;
    } else if (next < page.ids.size() && page.ids[next] == id) {  // walking in id order
        r = long(next);
    } else {
        const auto it = std::lower_bound(page.ids.begin(), page.ids.end(), id);
        if (it != page.ids.end() && *it == id)
            r = long(it - page.ids.begin());
    }
    if (r >= 0) {
        const char st = page.state[size_t(r)];
        if (st == Read)
            lastRow = r;
        return st == Read ? r : st == Gone ? -2 : -1;
    }
    return page.isRange && id >= page.lo && id <= page.hi ? -2 : -1;
}

void Recordset::Impl::storeRow(Statement* s, size_t row)
{
    const size_t n = size_t(page.width);
    Cell* out = rowCellsAt(row);
    for (size_t i = 0; i < n; ++i) {
        const int col = int(i) + 1;
        Cell& c = out[i];
        c.type = s->Type(col);
        switch (c.type) {
        case ValueType::Integer:
            c.u.i = s->Integer(col);
            break;
        case ValueType::Real:
            c.u.d = s->Real(col);
            break;
        case ValueType::Text:
        case ValueType::Blob: {
            const QByteArrayView b = s->Bytes(col);
            c.len = int(b.size());
            c.u.off = qint64(page.arena.size());
            page.arena.insert(page.arena.end(), b.data(), b.data() + b.size());
            break;
        }
        default:
            break;
        }
    }
    page.state[row] = Read;
}

// Page reads of the page's columns: by a range of ids ('R'), by a range
// of ids under the source's own condition ('W': the rows the walk skips
// stay in the engine), or a list of up to listSize ids ('L'; unused
// places are bound to Null).
int Recordset::Impl::listSize(size_t n)
{
    for (int size : {1, 8, 32})
        if (n <= size_t(size))
            return size;
    return kListPage;
}

Statement* Recordset::Impl::pageStatement(char kind, int listCount)
{
    QByteArray key(1, kind);
    key.append(char(listCount == kListPage ? 0 : listCount));
    key.append(page.cols.data(), qsizetype(page.cols.size()));
    if (Stmt* st = pageStmts.value(key))
        return st->s.get();
    QStringList list;
    for (size_t i = 0; i < shortCols.size(); ++i)
        if (page.cols[i])
            list << cols[size_t(shortCols[i])].ident;
    const QString what = list.isEmpty() ? rowKey : rowKey + QStringLiteral(", ") + list.join(u',');
    const QString between = QStringLiteral("%1 BETWEEN %2 AND %3").arg(rowKey, param(1), param(2));
    // A range is read in id order (loadPage merges and looks its rows up by
    // id): a server returns rows in the order it keeps them, which its
    // updates change.
    const QString byId = QStringLiteral(" ORDER BY ") + rowKey;
    QString sql;
    if (kind == 'R') {
        sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3%4").arg(what, qtable, between, byId);
    } else if (kind == 'W') {
        // By the range of ids alone: an index on the condition's columns
        // would visit every row of the condition for each page.
        sql = QStringLiteral("SELECT %1 FROM %2%3 WHERE %4 AND (%5)%6")
                  .arg(what, fromSql, dia->noIndex, between, whereSql, byId);
    } else if (dia->arrays) {
        sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ANY(%4)").arg(what, qtable, rowKey, param(1));
    } else {
        QStringList params;
        for (int i = 1; i <= listCount; ++i)
            params << param(i);
        sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (%4)").arg(what, qtable, rowKey, params.join(u','));
    }
    if (pageStmts.size() >= kStatementCache) {
        for (Stmt* st : std::as_const(pageStmts))
            delete st;
        pageStmts.clear();
    }
    auto* holder = new Stmt;
    prepareInto(*holder, sql);
    pageStmts.insert(key, holder);
    return holder->s.get();
}

// Reads the row of id, with the rows in view after it when it is the
// current row: every row of their span of ids when it is not much wider
// than they are (tables walked in id order, small tables), else the list
// of their ids.
void Recordset::Impl::loadPage(qint64 id, bool wasStale, bool widened)
{
    // Pages spoilt by other writes before they are used up shrink; walked
    // on, they grow; a jump back starts small again.
    const bool onward = page.gen == viewGen && page.sliceStart >= 0 && pos > page.sliceStart;
    if (wasStale)
        pageRows = std::max(1, pageRows / 4);
    else if (onward)
        pageRows = std::min(kRangePage, pageRows * 2);
    else if (!widened)
        pageRows = kFirstPage;
    const bool current = hasCurrent() && !pinned && active()[size_t(pos)] == id;
    // Keys not read: their order is not known, pages hold the rows asked for only.
    const bool inOrder = ascending || keysStale;
    dropPage();
    // A read that fails (the file locked by another program) leaves no page:
    // its rows are read again next time, not taken for gone.
    const int enCours = std::uncaught_exceptions();
    const auto garde = qScopeGuard([this, enCours] {
        if (std::uncaught_exceptions() > enCours)
            dropPage();
    });
    std::vector<qint64> slice;
    if (current) {
        const std::vector<qint64>& ids = active();
        slice.assign(ids.begin() + pos, ids.begin() + std::min(count(), pos + pageRows));
    } else {
        slice.assign(1, id);
    }
    // One row (a row found, not walked) is read whole: its fields are asked
    // one after another, each would read it again.
    if (slice.size() == 1)
        page.cols.assign(shortCols.size(), 1);
    else
        page.cols = wanted;
    page.slotPos.assign(shortCols.size(), -1);
    page.width = 0;
    for (size_t i = 0; i < shortCols.size(); ++i)
        if (page.cols[i])
            page.slotPos[i] = page.width++;
    std::vector<qint64> sorted = slice;
    std::sort(sorted.begin(), sorted.end());
    const qint64 n = qint64(sorted.size());
    const qint64 span = sorted.back() - sorted.front() + 1;
    page.gen = viewGen;
    page.sliceStart = current ? pos : -1;
    page.tag = changes();
    if (n > 1 && (span <= 4 * n || (span <= 16 * n && span <= kRangeSpan))) {
        page.isRange = true;
        page.lo = sorted.front();
        page.hi = sorted.back();
        if (!inOrder) {
            // Rows in another order than their ids scatter over the span:
            // take in what the span allows, so the walk does not come back.
            const qint64 spare = kRangeSpan - span;
            page.lo = std::max(keysMin, page.lo - spare / 2);
            page.hi = std::min(keysMax, page.lo + kRangeSpan - 1);
        }
        const qint64 rows = inOrder ? n : std::min(page.hi - page.lo + 1, kRangeSpan);
        page.ids.reserve(size_t(rows));
        page.state.reserve(size_t(rows));
        page.cells.reserve(size_t(rows) * size_t(page.width));
        // In id order the rows of the span that are not in view are left
        // out; the source's condition leaves most of them in the engine.
        const bool narrowed = inOrder && directFilter && !whereSql.isEmpty();
        Statement* s = pageStatement(narrowed ? 'W' : 'R');
        Use use{s};
        bind(s, 1, QVariant(qlonglong(page.lo)));
        bind(s, 2, QVariant(qlonglong(page.hi)));
        size_t at = 0;
        while (step(s)) {
            const qint64 rid = s->Integer(0);
            if (inOrder) {
                while (at < sorted.size() && sorted[at] < rid)
                    ++at;
                if (at == sorted.size() || sorted[at] != rid)
                    continue;
            }
            const size_t row = page.ids.size();
            page.ids.push_back(rid);
            page.state.push_back(Gone);
            page.cells.resize((row + 1) * size_t(page.width));
            storeRow(s, row);
        }
        if (inOrder) {
            // Only the rows in view were kept: say which of them are gone.
            page.isRange = false;
            std::vector<qint64> gone;
            std::set_difference(sorted.begin(), sorted.end(), page.ids.begin(), page.ids.end(),
                                std::back_inserter(gone));
            for (qint64 g : gone) {
                const auto it = std::lower_bound(page.ids.begin(), page.ids.end(), g);
                const size_t row = size_t(it - page.ids.begin());
                page.ids.insert(it, g);
                page.state.insert(page.state.begin() + long(row), Gone);
                page.cells.insert(page.cells.begin() + long(row * size_t(page.width)), size_t(page.width),
                                  Cell());
            }
            // A row changed since the keys were read may no longer meet the
            // source's condition: it stays in view until the next Requery.
            if (narrowed)
                readListed(gone);
        }
        return;
    }
    if (slice.size() > size_t(kListPage)) {
        slice.resize(size_t(kListPage));
        sorted = slice;
        std::sort(sorted.begin(), sorted.end());
    }
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    page.ids = sorted;
    page.state.assign(sorted.size(), Gone);
    page.cells.assign(sorted.size() * size_t(page.width), Cell());
    readListed(sorted);
}

// Reads the rows of ids (ascending, each already in the page, marked gone)
// by lists of ids; those the table no longer holds stay gone.
void Recordset::Impl::readListed(const std::vector<qint64>& ids)
{
    for (size_t from = 0; from < ids.size(); from += size_t(kListPage)) {
        const size_t n = std::min(ids.size() - from, size_t(kListPage));
        // One array of the ids, or a list of places of a few sizes (unused ones Null).
        const int places = dia->arrays ? 1 : listSize(n);
        Statement* s = pageStatement('L', places);
        Use use{s};
        if (dia->arrays) {
            s->Bind(1, QVariant::fromValue(QList<qint64>(ids.begin() + qsizetype(from),
                                                         ids.begin() + qsizetype(from + n))));
        } else {
            for (int i = 0; i < places; ++i) {
                if (size_t(i) < n)
                    s->BindInteger(i + 1, ids[from + size_t(i)]);
                else
                    s->BindNull(i + 1);
            }
        }
        while (step(s)) {
            const qint64 rid = s->Integer(0);
            const auto it = std::lower_bound(page.ids.begin(), page.ids.end(), rid);
            if (it != page.ids.end() && *it == rid)
                storeRow(s, size_t(it - page.ids.begin()));
        }
    }
}

// The cell of a short column of a row of the keyset, nullptr when the row no longer exists.
const Cell* Recordset::Impl::cellOf(qint64 id, int slot)
{
    const bool fresh = page.tag == changes();
    long r = fresh ? findRow(id) : -1;
    if (r == -2)
        return nullptr;
    if (r >= 0 && page.slotPos[size_t(slot)] >= 0)
        return rowCellsAt(size_t(r)) + page.slotPos[size_t(slot)];
    wanted[size_t(slot)] = 1;
    const bool known = !page.ids.empty() && (!fresh || r >= 0);
    loadPage(id, known && !fresh, r >= 0);
    r = findRow(id);
    return r >= 0 ? rowCellsAt(size_t(r)) + page.slotPos[size_t(slot)] : nullptr;
}

QVariant Recordset::Impl::cellValue(const Cell& c) const
{
    switch (c.type) {
    case ValueType::Integer:
        return QVariant(qlonglong(c.u.i));
    case ValueType::Real:
        return QVariant(c.u.d);
    case ValueType::Text:
        return QVariant(QString::fromUtf8(page.arena.data() + c.u.off, c.len));
    case ValueType::Blob:
        return QVariant(QByteArray(page.arena.data() + c.u.off, c.len));
    default:
        return QVariant();
    }
}

void Recordset::Impl::rowGone() const
{
    raise(ErrRowDeleted, QStringLiteral("The row was deleted by another user or connection."));
}

// Stored value of a short column of a row.
QVariant Recordset::Impl::shortValue(qint64 id, int slot)
{
    if (!keyset)
        return cells[size_t(id) * cols.size() + size_t(slot)];
    const Cell* cell = cellOf(id, slot);
    if (!cell)
        rowGone();
    return cellValue(*cell);
}

// The current row's cell of a short column, read in the page without a
// variant; nullptr when the recordset is closed or no keyset, the row is
// being edited or the column is long.
const Cell* Recordset::Impl::shortCell(int c)
{
    qint64 id = 0;
    if (!open || !keyset || mode != EditMode::None || cols[size_t(c)].isLong || !current(id))
        return nullptr;
    const Cell* cell = cellOf(id, cols[size_t(c)].slot);
    if (!cell)
        rowGone();
    return cell;
}

// After this recordset's own write of one row: the page stays good but for that row.
void Recordset::Impl::ownWrite(quint64 before, qint64 id, bool deleted)
{
    if (page.tag != before || changes() != before + 1) {
        dropPage();
        return;
    }
    page.tag = before + 1;
    const auto it = std::lower_bound(page.ids.begin(), page.ids.end(), id);
    if (it != page.ids.end() && *it == id)
        page.state[size_t(it - page.ids.begin())] = deleted ? Gone : Stale;
    else if (page.isRange && id >= page.lo && id <= page.hi)
        dropPage();  // a new row inside the span: the page no longer holds all of it
}

}  // namespace adodb
