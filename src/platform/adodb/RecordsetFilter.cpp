// Filters, finds and sorts, by the shape of their terms.
#include "platform/adodb/RecordsetImpl.h"

#include <QtCore/QStringList>
#include <algorithm>

#include "platform/adodb/Connection.h"
#include "platform/vb/Error.h"

namespace adodb {

// "a = ?1 AND b IS NULL ..." of the terms, their values in binding order
// (values starts empty). Texts are kept by the terms' shape (their
// columns, which are Null), so a find of a known shape builds none.
Recordset::Impl::ShapeSql& Recordset::Impl::termsWhere(const Criteria& terms, std::vector<QVariant>& values)
{
    // The shape on the stack for the usual few terms; the last one
    // found is known without hashing it.
    std::array<char, 96> court;
    QByteArray long_;
    const qsizetype taille = qsizetype(terms.size() * 3);
    if (size_t(taille) > court.size())
        long_.resize(taille);
    char* debut = long_.isEmpty() ? court.data() : long_.data();
    std::vector<int> columns;
    columns.reserve(terms.size());
    values.reserve(values.size() + terms.size());
    char* at = debut;
    for (const Term& t : terms) {
        const int c = requireColumn(t.column);
        columns.push_back(c);
        QVariant v = toStorage(t.value, cols[size_t(c)], false);
        *at++ = char(c & 0xFF);
        *at++ = char(c >> 8);
        *at++ = v.isNull() ? 'n' : 'v';
        if (!v.isNull())
            values.push_back(std::move(v));
    }
    const QByteArray shape = QByteArray::fromRawData(debut, taille);
    if (lastShapeSql && lastShape == shape)
        return *lastShapeSql;
    const auto it = whereTexts.find(shape);
    if (it != whereTexts.end()) {
        lastShape = QByteArray(debut, taille);
        lastShapeSql = &*it;
        return *it;
    }
    QStringList where;
    std::vector<int> valued;  // columns given a value (Null matches several rows)
    int n = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        const Column& col = cols[size_t(columns[i])];
        if (shape[qsizetype(i * 3 + 2)] == 'n') {
            where << col.ident + QStringLiteral(" IS NULL");
            continue;
        }
        valued.push_back(columns[i]);
        const QString value = param(++n);
        where << (col.isText ? dia->textEqual(col.ident, value) : col.ident + QStringLiteral(" = ") + value);
    }
    if (whereTexts.size() >= kStatementCache)
        whereTexts.clear();
    ShapeSql sql;
    sql.where = where.join(QLatin1String(" AND "));
    sql.single = namesOneRow(valued);
    lastShape = QByteArray(debut, taille);
    lastShapeSql = &*whereTexts.insert(lastShape, std::move(sql));
    return *lastShapeSql;
}

// Whether equality on these columns names one row at most: the row id, or
// every column of a unique index that compares as the terms do.
bool Recordset::Impl::namesOneRow(const std::vector<int>& valued)
{
    auto has = [&](int c) { return std::find(valued.begin(), valued.end(), c) != valued.end(); };
    if (rowidCol >= 0 && has(rowidCol))
        return true;
    if (!uniquesRead) {
        uniquesRead = true;
        readUniqueKeys();
    }
    return std::any_of(uniques.begin(), uniques.end(),
                       [&](const std::vector<int>& key) { return std::all_of(key.begin(), key.end(), has); });
}

void Recordset::Impl::readUniqueKeys()
{
    uniques.clear();
    std::vector<StoredColumn> stored;
    stored.reserve(cols.size());
    for (const Column& c : cols)
        stored.push_back({c.name, {}, false});
    for (StoredUnique& key : eng->UniqueKeys(tableSchema, tableBare, stored)) {
        // Unique under another comparison than the terms' does not name one row.
        bool usable = !key.expression && !key.columns.empty();
        for (size_t i = 0; usable && i < key.columns.size(); ++i)
            usable = !cols[size_t(key.columns[i])].isText || key.collated[i];
        if (usable)
            uniques.push_back(std::move(key.columns));
    }
}

// The row ids a statement gives, its values bound in order.
std::vector<qint64> Recordset::Impl::rowIds(std::shared_ptr<Stmt>& st, const QString& sql,
                                            const std::vector<QVariant>& values)
{
    if (!st) {
        auto made = std::make_shared<Stmt>();
        prepareInto(*made, sql);
        st = std::move(made);
    }
    Statement* s = st->s.get();
    Use use{s};
    for (size_t i = 0; i < values.size(); ++i)
        bind(s, int(i) + 1, values[i]);
    std::vector<qint64> ids;
    while (step(s))
        ids.push_back(s->Integer(0));
    return ids;
}

// Row ids (keyset) of the rows matching every term, in no order.
std::vector<qint64> Recordset::Impl::matching(const Criteria& terms)
{
    std::vector<QVariant> values;
    ShapeSql& sql = termsWhere(terms, values);
    return rowIds(sql.matching,
                  sql.matching ? QString()
                               : QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(rowKey, qtable, sql.where),
                  values);
}

std::vector<Recordset::Impl::SnapshotTerm> Recordset::Impl::snapshotTerms(const Criteria& terms) const
{
    std::vector<SnapshotTerm> out;
    for (const Term& t : terms) {
        const int c = requireColumn(t.column);
        out.push_back({c, toStorage(t.value, cols[size_t(c)], false)});
    }
    return out;
}

bool Recordset::Impl::snapshotMatches(qint64 row, const std::vector<SnapshotTerm>& terms) const
{
    const QVariant* r = &cells[size_t(row) * cols.size()];
    for (const SnapshotTerm& t : terms)
        if (compareStored(r[t.col], t.value) != 0)
            return false;
    return true;
}

// Rows of the source matching every term, in the source's (or the sort's) order.
std::vector<qint64> Recordset::Impl::matchingInOrder(const Criteria& terms)
{
    std::vector<QVariant> values;
    ShapeSql& sql = termsWhere(terms, values);
    // Made again after a new sort (which forgets the shapes); one row needs no order.
    QString text;
    if (!sql.inOrder) {
        text = QStringLiteral("SELECT ") + rowKey + QStringLiteral(" FROM ") + fromSql + sourceWhere(sql.where);
        if (!sql.single)
            text += u' ' + (sort.empty() ? orderSql
                                         : QStringLiteral("ORDER BY ") +
                                               unindexedOrder(sortOrder() + QStringLiteral(", ") + rowKey,
                                                              dia->orderOnly));
    }
    return rowIds(sql.inOrder, text, values);
}

void Recordset::Impl::applyFilter()
{
    ++viewGen;
    view.clear();
    viewStale = false;
    viewSorted = true;
    filtered = !filter.empty();
    if (filtered) {
        if (keyset && keysStale && directFilter) {
            view = matchingInOrder(filter);
            viewSorted = std::is_sorted(view.begin(), view.end());
        } else if (keyset) {
            std::vector<long> at;
            for (qint64 id : matching(filter)) {
                const long p = keyPosition(id);
                if (p >= 0)
                    at.push_back(p);
            }
            std::sort(at.begin(), at.end());
            view.reserve(at.size());
            for (long p : at)
                view.push_back(keys[size_t(p)]);
        } else {
            const auto terms = snapshotTerms(filter);
            for (qint64 row : keys)
                if (snapshotMatches(row, terms))
                    view.push_back(row);
        }
    } else {
        view.shrink_to_fit();
    }
    pos = 0;
    onDeleted = false;
    pinned = false;
}

bool Recordset::Impl::find(const Criteria& terms)
{
    const std::vector<qint64>& ids = active();
    const long n = count();
    long start = pos < 0 ? 0 : pos;
    if (start >= n) {
        pos = n;
        onDeleted = false;
        return false;
    }
    long hit = -1;
    if (keyset) {
        std::vector<qint64> m = matching(terms);
        if (!filtered) {
            for (qint64 id : m) {
                const long p = keyPosition(id);
                if (p >= start && (hit < 0 || p < hit))
                    hit = p;
            }
        } else if (!m.empty()) {
            std::sort(m.begin(), m.end());
            for (long i = start; i < n && hit < 0; ++i)
                if (std::binary_search(m.begin(), m.end(), ids[size_t(i)]))
                    hit = i;
        }
    } else {
        const auto st = snapshotTerms(terms);
        for (long i = start; i < n && hit < 0; ++i)
            if (snapshotMatches(ids[size_t(i)], st))
                hit = i;
    }
    onDeleted = false;
    pos = hit >= 0 ? hit : n;
    return hit >= 0;
}

// Puts keys in the order of the sort keys (the source's order when none).
QString Recordset::Impl::sortOrder() const
{
    QStringList order;
    for (const SortKey& k : sort) {
        const Column& col = cols[size_t(requireColumn(k.column))];
        if (col.isText)
            order << dia->textOrder(col.ident, k.descending);
        else
            order << (k.descending ? col.ident + QStringLiteral(" DESC") : col.ident);
    }
    return order.join(u',');
}

void Recordset::Impl::applySort()
{
    if (keysStale) {
        ensureKeys();  // read in the sort's order
        return;
    }
    sortKeys();
}

void Recordset::Impl::sortKeys()
{
    if (keyset) {
        QString sql;
        if (sort.empty())
            sql = keysSql;
        else
            sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3, %1").arg(rowKey, qtable, sortOrder());
        std::vector<qint64> present = keys;
        std::sort(present.begin(), present.end());
        std::vector<qint64> ordered;
        ordered.reserve(keys.size());
        Statement* s = prepare(sql);
        Use use{s};
        while (step(s)) {
            const qint64 id = s->Integer(0);
            if (std::binary_search(present.begin(), present.end(), id))
                ordered.push_back(id);
        }
        keys = std::move(ordered);
    } else {
        std::vector<std::pair<int, bool>> by;
        for (const SortKey& k : sort)
            by.push_back({requireColumn(k.column), k.descending});
        if (by.empty()) {
            std::sort(keys.begin(), keys.end());
        } else {
            const size_t n = cols.size();
            std::stable_sort(keys.begin(), keys.end(), [&](qint64 a, qint64 b) {
                for (const auto& [c, desc] : by) {
                    const int r =
                        compareStored(cells[size_t(a) * n + size_t(c)], cells[size_t(b) * n + size_t(c)]);
                    if (r != 0)
                        return desc ? r > 0 : r < 0;
                }
                return false;
            });
        }
    }
    keysChanged();
}

// Position of an id among the rows in view, -1 when not there.
long Recordset::Impl::viewPosition(qint64 id)
{
    if (!filtered)
        return keyPosition(id);
    ensureView();
    if (viewSorted) {
        const auto it = std::lower_bound(view.begin(), view.end(), id);
        return it != view.end() && *it == id ? long(it - view.begin()) : -1;
    }
    const auto it = std::find(view.begin(), view.end(), id);
    return it != view.end() ? long(it - view.begin()) : -1;
}

}  // namespace adodb
