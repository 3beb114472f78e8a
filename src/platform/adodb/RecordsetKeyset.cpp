// Opening a source; the keyset's row ids and the rows in view, read when first needed.
#include "platform/adodb/RecordsetImpl.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <algorithm>
#include <limits>

#include "platform/vb/Error.h"

namespace adodb {

void Recordset::Impl::addColumn(Column c)
{
    const int index = int(cols.size());
    fields.push_back(std::unique_ptr<Field>(new Field(q, index, c.name, DataType(c.type), c.size)));
    cols.push_back(std::move(c));
}

bool Recordset::Impl::openKeyset(const SourceShape& shape)
{
    StoredTable table;
    if (!eng->FindTable(shape.schema, shape.table, table))
        return false;  // a view or an unknown name: the snapshot reports it
    qtable = quoteIdent(table.schema) + u'.' + quoteIdent(table.name);
    tableSchema = table.schema;
    tableBare = table.name;
    uniquesRead = false;
    uniques.clear();
    int keyCols = 0;
    rowidCol = -1;
    for (const StoredColumn& stored : table.columns) {
        Column c;
        c.name = stored.name;
        c.ident = quoteIdent(c.name);
        typeFromDecl(stored.declared, c);
        c.affinity = affinityOf(stored.declared);
        if (stored.key) {
            ++keyCols;
            // The engine's own row id is an alias of an INTEGER key only; else
            // any integer key is the row's.
            if (dia->rowId.isEmpty()
                    ? c.affinity == 'I'
                    : stored.declared.trimmed().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                rowidCol = int(cols.size());
        }
        addColumn(std::move(c));
    }
    if (keyCols != 1)
        rowidCol = -1;
    if (!dia->rowId.isEmpty())
        rowKey = dia->rowId;
    else if (rowidCol >= 0)
        rowKey = cols[size_t(rowidCol)].ident;
    else
        return false;  // nothing keys its rows: read only
    // A trigger may change a row as it is written: such rows are read back.
    keepsAdded = !table.triggers;
    static const QRegularExpression orderBy(QStringLiteral("\\bORDER\\s+BY\\b|\\bLIMIT\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    keysSql = QStringLiteral("SELECT ") + rowKey + QStringLiteral(" FROM ") + shape.tableAsWritten;
    if (!shape.tail.isEmpty())
        keysSql += u' ' + shape.tail;
    if (!orderBy.match(shape.tail).hasMatch())
        keysSql += QStringLiteral(" ORDER BY ") + rowKey;
    fromSql = shape.tableAsWritten;
    directFilter = splitTail(shape.tail, whereSql, orderSql);
    static const QRegularExpression keywords(QStringLiteral("^ORDER\\s+BY\\s+"),
                                             QRegularExpression::CaseInsensitiveOption);
    orderSql.remove(keywords);
    if (directFilter && !orderSql.isEmpty()) {
        // Texts of the source's order sort by the program's collation, as the engine writes it.
        orderSql = collatedOrder(orderSql);
        keysSql = QStringLiteral("SELECT ") + rowKey + QStringLiteral(" FROM ") + fromSql +
                  (whereSql.isEmpty() ? QString() : QStringLiteral(" WHERE ") + whereSql) +
                  QStringLiteral(" ORDER BY ") + orderSql;
    }
    orderSql = QStringLiteral("ORDER BY ") +
               (orderSql.isEmpty() ? dia->orderOnly + rowKey : unindexedOrder(orderSql, dia->orderOnly));
    // A table without the engine's row ids cannot be a keyset.
    try {
        prepare(keysSql);
    } catch (const vb::Error& e) {
        if (!dia->rowId.isEmpty() && e.description.contains(dia->rowId))
            return false;
        throw;
    }
    QStringList list;
    for (size_t i = 0; i < cols.size(); ++i) {
        if (cols[i].isLong)
            continue;
        cols[i].slot = int(shortCols.size());
        shortCols.push_back(int(i));
        list << cols[i].ident;
    }
    shortList = list.isEmpty() ? QStringLiteral("NULL") : list.join(u',');
    // The update stamp is always read with the rows: a write compares it
    // with what it was when the row was read, whichever fields were shown.
    wanted.assign(shortCols.size(), 0);
    for (size_t i = 0; i < shortCols.size(); ++i)
        if (cols[size_t(shortCols[i])].name.endsWith(QLatin1String("Maj"), Qt::CaseInsensitive))
            wanted[i] = 1;
    longs.assign(cols.size(), LongSlot());
    keyset = true;
    keys.clear();
    keysStale = true;
    staleCount = -1;
    return true;
}

void Recordset::Impl::refreshKeys()
{
    keysStale = false;
    staleCount = -1;
    try {
        readKeys();
        if (!sort.empty())
            sortKeys();
    } catch (...) {
        keysStale = true;
        throw;
    }
    if (!addedUnread.empty()) {
        std::vector<qint64> added = std::move(addedUnread);
        addedUnread.clear();
        std::vector<qint64> sorted = added;
        std::sort(sorted.begin(), sorted.end());
        std::erase_if(keys, [&](qint64 id) { return std::binary_search(sorted.begin(), sorted.end(), id); });
        keysChanged();
        for (qint64 id : added)
            keyAppended(id);
    }
    if (pinned && !filtered) {
        pinned = false;
        pos = keyPosition(pinnedId);
        if (pos < 0) {  // outside the source: in view until the next Requery, as any added row
            keyAppended(pinnedId);
            pos = long(keys.size()) - 1;
        }
    }
}

void Recordset::Impl::refreshView()
{
    const long p = pos;
    const bool del = onDeleted, pin = pinned;
    applyFilter();
    pos = p;
    onDeleted = del;
    if (pin) {
        const auto it = std::find(view.begin(), view.end(), pinnedId);
        pos = long(it - view.begin());
        if (it == view.end()) {  // not under the filter: in view until it changes, as any added row
            viewSorted = viewSorted && (view.empty() || view.back() < pinnedId);
            view.push_back(pinnedId);
        }
    }
}

// An ORDER BY list with its terms naming a text column of the table in the
// dialect's collated order.
QString Recordset::Impl::collatedOrder(const QString& list) const
{
    QStringList terms = orderTerms(list);
    for (QString& t : terms) {
        QString name, expression;
        bool descending = false;
        if (!columnTerm(t, name, expression, descending))
            continue;
        const auto c = std::find_if(cols.begin(), cols.end(), [&](const Column& col) {
            return col.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (c != cols.end() && c->isText)
            t = dia->textOrder(expression, descending);
    }
    return terms.join(QLatin1String(", "));
}

// " WHERE" with the source's own condition, if any, and more, if any.
QString Recordset::Impl::sourceWhere(const QString& more) const
{
    if (whereSql.isEmpty())
        return more.isEmpty() ? QString() : QStringLiteral(" WHERE ") + more;
    return QStringLiteral(" WHERE (") + whereSql + u')' +
           (more.isEmpty() ? QString() : QStringLiteral(" AND ") + more);
}

// Rows of the source, counted without reading their ids.
long Recordset::Impl::staleRowCount()
{
    if (staleCount < 0) {
        if (!directFilter) {
            ensureKeys();
            return long(keys.size());
        }
        Statement* s = prepare(QStringLiteral("SELECT count(*) FROM ") + fromSql + sourceWhere({}));
        Use use{s};
        step(s);
        staleCount = long(s->Integer(0));
    }
    return staleCount;
}

// Unfiltered with its keys not read: a row of the source is made current
// by its id alone, the keys read when a walk needs them.
bool Recordset::Impl::pinInSource(qint64 id)
{
    if (!countsWithoutKeys() || !directFilter)
        return false;
    Statement* s = prepare(QStringLiteral("SELECT 1 FROM ") + fromSql + sourceWhere(keyIs(1)));
    Use use{s};
    bind(s, 1, QVariant(qlonglong(id)));
    if (!step(s))
        return false;
    pos = 0;
    onDeleted = false;
    pinned = true;
    pinnedId = id;
    return true;
}

bool Recordset::Impl::staleEmpty()
{
    if (staleCount >= 0 || !directFilter)
        return staleRowCount() == 0;
    Statement* s =
        prepare(QStringLiteral("SELECT 1 FROM ") + fromSql + sourceWhere({}) + QStringLiteral(" LIMIT 1"));
    Use use{s};
    return !step(s);
}

void Recordset::Impl::readKeys()
{
    std::vector<qint64> ids;
    Statement* s = prepare(keysSql);
    Use use{s};
    while (step(s))
        ids.push_back(s->Integer(0));
    keys = std::move(ids);
    keysChanged();
}

void Recordset::Impl::keysChanged()
{
    ++viewGen;
    const auto [mn, mx] = std::minmax_element(keys.begin(), keys.end());
    keysMin = keys.empty() ? 0 : *mn;
    keysMax = keys.empty() ? -1 : *mx;
    ascending = std::is_sorted(keys.begin(), keys.end()) &&
                std::adjacent_find(keys.begin(), keys.end()) == keys.end();
    posIndex = {};
    posIndexValid = false;
}

// Position of an id in keys, -1 when absent.
long Recordset::Impl::keyPosition(qint64 id)
{
    ensureKeys();
    if (ascending) {
        const auto it = std::lower_bound(keys.begin(), keys.end(), id);
        return it != keys.end() && *it == id ? long(it - keys.begin()) : -1;
    }
    if (!posIndexValid) {
        posIndex.resize(keys.size());
        for (size_t i = 0; i < keys.size(); ++i)
            posIndex[i] = {keys[i], long(i)};
        std::sort(posIndex.begin(), posIndex.end());
        posIndexValid = true;
    }
    const auto it = std::lower_bound(posIndex.begin(), posIndex.end(),
                                     std::pair<qint64, long>(id, std::numeric_limits<long>::min()));
    return it != posIndex.end() && it->first == id ? it->second : -1;
}

void Recordset::Impl::keyAppended(qint64 id)
{
    if (!keys.empty() && keys.back() >= id) {
        if (ascending) {
            ascending = false;
            posIndexValid = false;
        }
    }
    keys.push_back(id);
    keysMin = keys.size() == 1 ? id : std::min(keysMin, id);
    keysMax = std::max(keysMax, id);
    ++viewGen;
    if (posIndexValid) {
        if (posIndex.empty() || posIndex.back().first < id)
            posIndex.push_back({id, long(keys.size()) - 1});
        else
            posIndexValid = false;
    }
}

void Recordset::Impl::keyRemoved(long k)
{
    const qint64 id = keys[size_t(k)];
    keys.erase(keys.begin() + k);
    if (!posIndexValid)
        return;
    const auto it = std::lower_bound(posIndex.begin(), posIndex.end(),
                                     std::pair<qint64, long>(id, std::numeric_limits<long>::min()));
    if (it != posIndex.end() && it->first == id)
        posIndex.erase(it);
    for (auto& [pid, p] : posIndex)
        if (p > k)
            --p;
}

void Recordset::Impl::openSnapshot(const QString& sql)
{
    Statement* s = prepare(sql);
    Use use{s};
    const int n = s->ColumnCount();
    for (int i = 0; i < n; ++i) {
        Column c;
        c.name = s->ColumnName(i);
        c.ident = quoteIdent(c.name);
        c.slot = i;
        if (const QString decl = s->DeclaredType(i); !decl.isNull())
            typeFromDecl(decl, c);
        else
            c.type = -1;  // decided by the first value
        addColumn(std::move(c));
    }
    qint64 rows = 0;
    while (step(s)) {
        for (int i = 0; i < n; ++i)
            cells.push_back(s->Value(i));
        ++rows;
    }
    for (int i = 0; i < n; ++i) {
        Column& c = cols[size_t(i)];
        if (c.type != -1)
            continue;
        QVariant first;
        for (qint64 r = 0; r < rows && first.isNull(); ++r)
            first = cells[size_t(r * n + i)];
        typeFromValue(first, c);
        fields[size_t(i)]->m_type = DataType(c.type);
        fields[size_t(i)]->m_size = c.size;
    }
    keys.resize(size_t(rows));
    for (qint64 r = 0; r < rows; ++r)
        keys[size_t(r)] = r;
    keysChanged();
    keyset = false;
}

}  // namespace adodb
