#pragma once
// A cursor over the rows of one table, as the table families use it.
//
// Opened on a table name or on "SELECT * FROM T [WHERE ...] [ORDER BY ...]",
// it is a keyset: it reads the ordered row ids only, when a walk or a position
// first needs them (a filter reads its own rows, a count counts), and the
// current row's fields by id when they are asked for. Writes (AddNew, Update, Delete) go to
// the database at once, on the recordset's connection (inside its transaction
// when one is open), and show in the recordset without a Requery. Any other
// query (joins, DISTINCT, a column list), or a table the engine cannot key (no
// row id of its own, no integer primary key), gives a read-only snapshot of
// its rows.
//
// Filters and finds are typed equality terms, never SQL text: texts compare
// with the database's collation (case and trailing blanks do not count).
// A bookmark is the row id: it designates its row under any filter or sort.
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <memory>
#include <vector>

#include "platform/adodb/Types.h"

namespace adodb {

class Connection;
class Recordset;

// One equality term: the column holds the value. A Null value matches Null.
struct Term {
    QString column;
    QVariant value;
};
using Criteria = std::vector<Term>;  // terms joined by AND

struct SortKey {
    QString column;
    bool descending = false;
};

enum class EditMode { None, InProgress, Add };

// AbsolutePosition when no row is current.
inline constexpr long adPosUnknown = -1;
inline constexpr long adPosBOF = -2;
inline constexpr long adPosEOF = -3;

// Error numbers of the cursor beyond those of vb::ErrNum.
inline constexpr long ErrItemNotFound = 3265;       // no field of that name
inline constexpr long ErrNotUpdatable = 3251;       // read-only recordset
inline constexpr long ErrObjectClosed = 3704;       // operation on a closed recordset
inline constexpr long ErrObjectOpen = 3705;         // Open on an open recordset
inline constexpr long ErrRowDeleted = -2147217885;  // 0x80040E23: the row no longer exists

// A column of the current row. Field objects belong to their recordset and
// stay valid until it is closed; they always speak of its current row.
class Field {
public:
    QString Name() const { return m_name; }
    DataType Type() const { return m_type; }
    long DefinedSize() const { return m_size; }
    // Length of the value: characters of a text, bytes of a binary value; 0 for Null.
    long ActualSize() const;
    // Null is an invalid QVariant. Integers come as int, Booleans as bool,
    // Single/Double/Currency/Date as double (dates are OLE day numbers),
    // texts as QString, long binary as QByteArray.
    QVariant Value() const;
    // The current row's value when Value() gives an int (or a text): true
    // and the value without a variant; false when Value() must be asked.
    bool IntegerValue(int& value) const;
    bool TextValue(QString& value) const;
    // Starts an edit of the current row (or fills the row of AddNew); written by Update.
    void SetValue(const QVariant& value);
    Field& operator=(const QVariant& value)
    {
        SetValue(value);
        return *this;
    }
    // SetValue(QVariant(value)), without the variant where the column's type allows.
    void SetInteger(int value);
    void SetReal(double value);
    bool IsNull() const;
    // The next count units (characters or bytes) from where the last call
    // stopped; fewer at the end, Null when nothing remains. Starts again at
    // the beginning on another row.
    QVariant GetChunk(long count);
    // The next GetChunk starts again at the beginning of the value.
    void RestartChunks();
    // The first append of an edit replaces the value, the next ones extend it.
    void AppendChunk(const QVariant& data);

    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

private:
    friend class Recordset;
    Field(Recordset* rs, int index, const QString& name, DataType type, long size)
        : m_rs(rs), m_index(index), m_name(name), m_type(type), m_size(size)
    {
    }
    Recordset* m_rs;
    int m_index;
    QString m_name;
    DataType m_type;
    long m_size;
};

class Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // source: a table name or a SELECT statement, as written by the program.
    void Open(const QString& source, Connection& connection);
    // Quiet when closed; a pending edit is discarded.
    void Close();
    bool IsOpen() const;
    // A number of this opening, unique in the process (0 when closed): the
    // Field objects it gave stay valid as long as it is the same.
    quint64 OpenSerial() const;
    bool IsReadOnly() const;
    QString Source() const;
    Connection* ActiveConnection() const;

    // BOF: before the first row; EOF: after the last. Both when no row is in view.
    bool Bof() const;
    bool Eof() const;
    long RecordCount() const;       // rows in view (under the filter)
    long AbsolutePosition() const;  // 1-based, or adPos* when no row is current
    void SetAbsolutePosition(long position);

    // A pending edit is written before any move (discarded when its write already failed).
    void MoveFirst();
    void MoveLast();
    void MoveNext();      // past the last row: EOF; at EOF: ErrNoCurrentRecord
    void MovePrevious();  // before the first row: BOF; at BOF: ErrNoCurrentRecord

    // Restricts the rows in view to those matching every term and moves to the
    // first of them; an empty list shows every row again.
    void SetFilter(const Criteria& terms);
    void ClearFilter() { SetFilter({}); }
    // As SetFilter, standing on the row of the bookmark, which matches the
    // terms (a row just written under its key): the filter's rows are read
    // when first needed (a count, a move), so no search is made until then.
    void SetFilter(const Criteria& terms, const QVariant& current);
    const Criteria& Filter() const;
    // From the current row on (itself included): moves to the first row in view
    // matching every term; returns false and stands at EOF when none does.
    bool Find(const Criteria& terms);
    bool Find(const Term& term) { return Find(Criteria{term}); }
    // Orders the rows in view; an empty list gives back the order of the source.
    void SetSort(const std::vector<SortKey>& keys);

    // The current row's id; ErrNoCurrentRecord when none.
    QVariant Bookmark() const;
    // Moves to the row of the bookmark; ErrNoCurrentRecord when the filter
    // hides it, ErrRowDeleted when it is gone.
    void SetBookmark(const QVariant& bookmark);

    // Reads the source again (the filter and sort stay) and moves to the first
    // row; the rows are read when first needed, so a Requery after each write
    // costs nothing until then.
    void Requery();

    void AddNew();
    // Writes the pending edit. An edited row that another connection changed
    // or deleted since it was read is refused with ErrDbConcurrency.
    void Update();
    void CancelUpdate();
    // Deletes the current row; the position stays on it until the next move.
    void Delete();
    EditMode Mode() const;

    // The field's column is read with the rows from now on: the columns a
    // caller reads of each row come in one read instead of one after another.
    void Want(const Field& field);

    int FieldCount() const;
    Field& Fields(int index);
    Field& Fields(const QString& name);  // case-insensitive; ErrItemNotFound
    bool HasField(const QString& name) const;

private:
    friend class Field;
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace adodb
