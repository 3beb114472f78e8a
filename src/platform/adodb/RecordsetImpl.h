#pragma once
// The recordset's state and routines: the parts joined in one object, which
// every routine sees whole (a page read needs the position in the keyset, a
// write marks its row in the page). Each part's state is a base below, its
// routines are declared here and defined in the part's own file:
//   RecordsetKeyset   opening, the row ids and the rows in view, read when needed
//   RecordsetPage     the rows read ahead, a value of the current row
//   RecordsetFilter   filters, finds and sorts by the shape of their terms
//   RecordsetEdit     the pending edit, its write and its optimistic check
//   RecordsetLongFields  long values, chunks, the stored value of a column
// What they share is defined here: the table and its columns, the statement
// cache, the current row's id. Internal to the recordset (Recordset*.cpp).
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "platform/adodb/Recordset.h"
#include "platform/adodb/RecordsetColumns.h"
#include "platform/adodb/RecordsetEdit.h"
#include "platform/adodb/RecordsetFilter.h"
#include "platform/adodb/RecordsetKeyset.h"
#include "platform/adodb/RecordsetLongFields.h"
#include "platform/adodb/RecordsetPage.h"
#include "platform/adodb/RecordsetSql.h"
#include "platform/adodb/SqliteValue.h"
#include "platform/adodb/Engine.h"

namespace adodb {

struct Recordset::Impl : cursor::Keyset,
                         cursor::RowPage,
                         cursor::Filters,
                         cursor::PendingEdit,
                         cursor::LongFields {
    Recordset* q;
    Engine* eng = nullptr;
    const Dialect* dia = nullptr;  // the engine's SQL, every statement written through it
    Connection* cnx = nullptr;
    bool open = false;
    quint64 serial = 0;  // of the opening, 0 when closed
    bool keyset = false;
    bool trace = false;
    QString source;
    QString qtable;                  // "schema"."table"
    QString tableSchema, tableBare;  // unquoted

    std::vector<Column> cols;
    std::vector<std::unique_ptr<Field>> fields;
    struct NameHit {
        QString name;
        int index = -1;
    };
    mutable std::array<NameHit, 64> nameHits;  // names asked for, by their text's address
    std::vector<int> shortCols;                // columns read with the row, in slot order
    QString shortList;
    int rowidCol = -1;        // the column that is the row id, if any
    QString rowKey;           // the row id in SQL: the engine's own, or the integer key column
    bool keepsAdded = false;  // an added row is known from its written values

    QHash<QString, Stmt*> stmts;

    explicit Impl(Recordset* r) : q(r) {}
    ~Impl() { clearStatements(); }

    void clearStatements()
    {
        for (Stmt* s : std::as_const(stmts))
            delete s;
        stmts.clear();
        for (Stmt* s : std::as_const(writes))
            delete s;
        writes.clear();
        lastWrite = nullptr;
        for (Stmt* s : std::as_const(pageStmts))
            delete s;
        pageStmts.clear();
    }

    void requireOpen() const
    {
        if (!open)
            raise(ErrObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."));
    }
    void requireWritable() const
    {
        requireOpen();
        if (!keyset)
            raise(ErrNotUpdatable, QStringLiteral("Current Recordset does not support updating."));
    }

    const std::vector<qint64>& active()
    {
        if (filtered)
            ensureView();
        else
            ensureKeys();
        return filtered ? view : keys;
    }
    long count() { return long(active().size()); }
    bool hasCurrent() { return !onDeleted && (pinned || (pos >= 0 && pos < count())); }
    // Unfiltered, keys not read: the rows' count or emptiness without reading them.
    bool countsWithoutKeys() const { return keyset && keysStale && !filtered; }
    qint64 currentId()
    {
        qint64 id = 0;
        if (!current(id))
            noCurrentRecord();
        return id;
    }
    // The current row's id; false when no row is current.
    bool current(qint64& id)
    {
        if (onDeleted)
            return false;
        if (pinned) {
            id = pinnedId;
            return true;
        }
        const std::vector<qint64>& ids = active();
        if (pos < 0 || size_t(pos) >= ids.size())
            return false;
        id = ids[size_t(pos)];
        return true;
    }
    quint64 changes() const { return eng->TotalChanges(); }

    Statement* prepare(const QString& sql)
    {
        if (Stmt* s = stmts.value(sql))
            return s->s.get();
        std::unique_ptr<Statement> made = eng->Prepare(sql, kRecordsetSource);
        if (stmts.size() >= kStatementCache)
            clearStatements();
        auto* holder = new Stmt;
        holder->s = std::move(made);
        stmts.insert(sql, holder);
        return holder->s.get();
    }

    void prepareInto(Stmt& st, const QString& sql) { st.s = eng->Prepare(sql, kRecordsetSource); }

    // The n-th bound value's marker (from 1).
    QString param(int n) const { return dia->parameter(n); }
    // "<row id> = <marker n>".
    QString keyIs(int n) const { return rowKey + QStringLiteral(" = ") + param(n); }

    void bind(Statement* s, int n, const QVariant& v) { s->Bind(n, v); }

    // As bind, a text bound from its UTF-8 bytes kept in keep, which must
    // outlive the statement's use (the engine does not copy them).
    void bindKept(Statement* s, int n, const QVariant& v, QByteArray& keep) { s->Bind(n, v, &keep); }

    bool step(Statement* s)
    {
        if (trace)
            std::fprintf(stderr, "SQL: %s\n", s->Traced().toUtf8().constData());
        return s->Step();
    }

    int column(const QString& name) const
    {
        // A walk asks for the same few names on every row, mostly with the
        // same strings: those are known by their text's address, which the
        // copy kept here holds.
        NameHit& hit = nameHits[(quintptr(name.constData()) >> 4) % nameHits.size()];
        if (hit.name.constData() == name.constData() && hit.name.size() == name.size() && !name.isNull())
            return hit.index;
        // Exact spellings first, then any case: a few dozen columns at most.
        int c = -1;
        const qsizetype n = name.size();
        const QChar* p = name.constData();
        for (size_t i = 0; i < cols.size() && c < 0; ++i) {
            const QString& k = cols[i].name;
            if (k.size() == n && std::equal(p, p + n, k.constData()))
                c = int(i);
        }
        for (size_t i = 0; i < cols.size() && c < 0; ++i)
            if (cols[i].name.compare(name, Qt::CaseInsensitive) == 0)
                c = int(i);
        if (c >= 0)
            hit = {name, c};
        return c;
    }
    int requireColumn(const QString& name) const
    {
        const int c = column(name);
        if (c < 0)
            raise(ErrItemNotFound,
                  QStringLiteral("Item cannot be found in the collection corresponding to the requested name "
                                 "or ordinal: '%1'.")
                      .arg(name));
        return c;
    }

    // ---- opening and the keyset (RecordsetKeyset.cpp) ----------------------

    void addColumn(Column c);
    bool openKeyset(const SourceShape& shape);
    void ensureKeys()
    {
        if (keysStale)
            refreshKeys();
    }
    void refreshKeys();
    void ensureView()
    {
        if (viewStale)
            refreshView();
    }
    void refreshView();
    QString collatedOrder(const QString& list) const;
    QString sourceWhere(const QString& more) const;
    long staleRowCount();
    bool pinInSource(qint64 id);
    bool staleEmpty();
    void readKeys();
    void keysChanged();
    long keyPosition(qint64 id);
    void keyAppended(qint64 id);
    void keyRemoved(long k);
    void openSnapshot(const QString& sql);

    // ---- rows (RecordsetPage.cpp) --------------------------------------------

    void dropPage();
    long findRow(qint64 id);
    Cell* rowCellsAt(size_t row) { return &page.cells[row * size_t(page.width)]; }
    void storeRow(Statement* s, size_t row);
    static int listSize(size_t n);
    Statement* pageStatement(char kind, int listCount = 0);
    void loadPage(qint64 id, bool wasStale, bool widened);
    void readListed(const std::vector<qint64>& ids);
    const Cell* cellOf(qint64 id, int slot);
    QVariant cellValue(const Cell& c) const;
    [[noreturn]] void rowGone() const;
    QVariant shortValue(qint64 id, int slot);
    const Cell* shortCell(int c);
    void ownWrite(quint64 before, qint64 id, bool deleted);

    // ---- long fields (RecordsetLongFields.cpp) ---------------------------------

    QVariant longValue(int c, qint64 id);
    QVariant storedValue(int c);
    long actualSize(int c);
    void appendChunk(int c, const QVariant& data);
    QVariant getChunk(int c, long n);

    // ---- edits (RecordsetEdit.cpp) -------------------------------------------

    bool rowOriginals(qint64 id, std::vector<QVariant>& out);
    void resetEdit();
    void beginEdit();
    void setValue(int c, const QVariant& v);
    void setInteger(int c, int n);
    void setReal(int c, double d);
    void setStored(int c, QVariant&& stored);
    QString unchangedClause(int firstParam) const;
    [[noreturn]] void stale() const;
    Statement* writeStatement(char kind, const std::vector<int>& set);
    Statement* writeStatementFor(char kind, const std::vector<int>& set, const std::vector<char>& mask);
    bool keepAdded(qint64 id, const std::vector<QByteArray>& utf8);
    void writeEdit();
    void cancelEdit();
    void finishEdit();

    // ---- filters, finds, sorts (RecordsetFilter.cpp) ---------------------------

    ShapeSql& termsWhere(const Criteria& terms, std::vector<QVariant>& values);
    bool namesOneRow(const std::vector<int>& valued);
    void readUniqueKeys();
    std::vector<qint64> rowIds(std::shared_ptr<Stmt>& st, const QString& sql,
                               const std::vector<QVariant>& values);
    std::vector<qint64> matching(const Criteria& terms);
    std::vector<SnapshotTerm> snapshotTerms(const Criteria& terms) const;
    bool snapshotMatches(qint64 row, const std::vector<SnapshotTerm>& terms) const;
    std::vector<qint64> matchingInOrder(const Criteria& terms);
    void applyFilter();
    bool find(const Criteria& terms);
    QString sortOrder() const;
    void applySort();
    void sortKeys();
    long viewPosition(qint64 id);

    // Back to a closed recordset (Recordset.cpp).
    void close();
};

}  // namespace adodb
