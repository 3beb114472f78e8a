#pragma once
// The seam between the data layer and a database engine. Connection,
// Recordset, Field and Catalog speak to one Engine per connection and to the
// Statements it prepares; nothing above the layer sees which engine it is.
//
// What an engine provides:
// - statements prepared once per connection and kept (prepare, bind, step,
//   columns), with values as the layer stores them (SqliteValue.h);
// - transactions, the id the last insert gave, the rows a write changed, a
//   change mark that moves with any change to what the connection reads;
// - its failures raised as vb::Error, each with one of the Faults below;
// - what SQL differs between engines (Dialect), and the design of a table.
// An engine that serves a cellar on a server fits the same shape: statements
// prepared per connection, results read column by column, the id returned by
// the insert itself, a serialization failure reported as such (the caller
// runs the whole save again).
#include <QtCore/QByteArrayView>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vb {
struct Error;
}

namespace adodb {

namespace pg {
class Connection;
}
class SchemaWork;

// Why the engine refused, in words both engines share.
enum class Fault : int {
    None = 0,
    Busy,           // another user holds what the statement needs
    ReadOnly,       // the file or the connection may not be written
    Denied,         // the user's rights refuse it
    DiskFull,       // no room left to write
    Io,             // the disk could not be read or written
    Constraint,     // a key, a rule or a width of the schema
    NotFound,       // the file or the cellar is not there
    Damaged,        // the file is damaged or no database
    ConnectionLost, // the engine can no longer be reached
    Serialization,  // another transaction changed what this one read: run it again
    Moved,          // the open file was moved, replaced or deleted
    Unprepared,     // the cellar's database is not prepared for its accounts (values: the login that may
                    // prepare it himself, its owner who may create roles; none when only a superuser may)
    AccountsFull,   // the cellar has as many users as it is allowed (values: that number, then the owner
                    // of the database when he set it himself)
    LeftBeside,     // a file another user left beside the file, not used (SideFiles.h)
    NumberingFull,  // no id is left for a new row of a table (values: the table, the number its ids reached)
    NewerDesign,    // a newer release brought the cellar to a design past this one's while it was open (values:
                    // that design)
};

// The largest id a row of the program's tables takes: ids are Longs
// (adInteger). A row the engine would number past it is refused
// (Fault::NumberingFull), as one it has no number left for.
inline constexpr qint64 kLargestId = 2147483647;

// The script, in the program folder, by which the server's administrator
// prepares a cellar's database for its accounts (Fault::Unprepared).
inline constexpr const char* kServerScript = "vadu-server.sql";

// The fault of an error raised by the data layer; Fault::None for others.
Fault FaultOf(const vb::Error& e);
// A statement refused on a server because another session holds, in a
// transaction it has not ended, the rows it was to change (Fault::Busy, once
// its lock wait ran out).
bool HeldByAnotherSession(const vb::Error& e);

// What the program answers for a statement outside a transaction refused as
// HeldByAnotherSession (its one wait over): Again runs it again (it did
// nothing), GiveUp raises the refusal marked told (the user was asked and
// gave up), Raise raises it as it is (a caller above asks, or nobody is to).
enum class HeldAnswer { Raise, Again, GiveUp };
// Asked with the refusal and, when it asks its user, who held it (the users
// HoldersOfLastWait names, asked through holders once at most).
using HeldPrompt =
    std::function<HeldAnswer(const vb::Error& refusal, const std::function<QStringList()>& holders)>;

enum class ValueType : int { Null, Integer, Real, Text, Blob };

// The version of the program's design the engines make a cellar at.
inline constexpr int kDesignVersion = 15;

// What a cellar's engine means to the program, asked in place of its name.
enum class Feature {
    // One file of this machine: a path in a folder, a lock file beside it,
    // inspected before it opens, brought up to date, copied and compacted as a file.
    LocalFile,
    // Users of other machines work on it at once, each under a login of the
    // engine; their changes are told (Engine::SetChangeListener).
    SharedByUsers,
    // Its users, groups and rights are accounts the engine keeps and checks
    // at the login, not a workgroup file's.
    EngineRights,
};

// A prepared statement of one connection. Parameters and columns count from
// 1 and 0 as the engines do. Failures are raised as vb::Error under the
// source given to Engine::Prepare.
class Statement {
public:
    virtual ~Statement() = default;
    virtual int ParameterCount() const = 0;
    // On an engine whose dialect binds arrays, v may be a list of ids
    // (QList<qint64>, or a QVariantList of integers) bound as one array; the
    // SQLite engine never gets one. With keep, a text's UTF-8 bytes are written there and bound in place:
    // keep must outlive the binding.
    virtual void Bind(int n, const QVariant& v, QByteArray* keep = nullptr) = 0;
    virtual void BindInteger(int n, qint64 v) = 0;
    virtual void BindNull(int n) = 0;
    // true: a row is there to read; false: the statement is done.
    virtual bool Step() = 0;
    // Back to its start, its values kept; Reset(true) clears them too.
    virtual void Reset(bool clearValues = false) = 0;
    // Stepped and not yet reset.
    virtual bool Busy() const = 0;
    // Changes nothing (a write's failure leaves something unsaved).
    virtual bool ReadOnly() const = 0;
    virtual int ColumnCount() const = 0;
    virtual QString ColumnName(int i) const = 0;
    // The column's declared type; a null text when it is an expression.
    virtual QString DeclaredType(int i) const = 0;
    virtual ValueType Type(int i) const = 0;
    virtual qint64 Integer(int i) const = 0;
    virtual double Real(int i) const = 0;
    // A text's UTF-8 bytes, a binary value's bytes; valid until the next step.
    virtual QByteArrayView Bytes(int i) const = 0;
    QString Text(int i) const
    {
        const QByteArrayView b = Bytes(i);
        return QString::fromUtf8(b.data(), b.size());
    }
    // The value as the layer reads it (SqliteValue.h's convention).
    QVariant Value(int i) const;
    // The statement with its values written in, for the trace.
    virtual QString Traced() const = 0;
    // Whether each real number bound from now on goes to a column of a real
    // type, or is compared with one, as a caller that knows its columns says:
    // an engine that sends a value in the form of its column's type need not
    // ask that type first.
    virtual void RealsForRealColumns(bool) {}
};

// RAII: resets its statement, so that no read stays open and blocks another
// connection's write.
struct Use {
    Statement* s;
    ~Use() { s->Reset(); }
};

// What SQL says differently on each engine.
struct Dialect {
    // The n-th bound value (from 1).
    QString (*parameter)(int n);
    // a "is the same as" b, Null equal to Null.
    QString nullSafeEqual;
    // The name of a row's id in every table the program makes; "" when the
    // table's integer primary key is the row's key (a table without one can
    // only be read).
    QString rowId;
    // In front of an ORDER BY term: keeps the engine from choosing an index
    // for the order over one that finds the rows ("" when it needs none).
    QString orderOnly;
    // After a table's name: read it without its indexes.
    QString noIndex;
    // a = b under the program's collation (case and trailing blanks ignored).
    QString (*textEqual)(const QString& a, const QString& b);
    // An ORDER BY term (or terms) ordering term under the program's collation.
    QString (*textOrder)(const QString& term, bool descending);
    // a = b byte for byte; Null-safe not implied.
    QString (*binaryEqual)(const QString& a, const QString& b);
    // "" or " RETURNING %1" (%1 the key column) after an INSERT, whose row
    // then gives the new id that LastInsertId returns.
    QString returning;
    // A list of ids is bound as one array parameter ("key = ANY($1)").
    bool arrays;
};

// A column of a table, as the engine stores it.
struct StoredColumn {
    QString name;
    QString declared;
    bool key = false;  // part of the primary key
};

// A table found by name: where it is, how its name is stored, its columns.
struct StoredTable {
    QString schema;
    QString name;
    std::vector<StoredColumn> columns;
    bool triggers = false;  // a trigger may change a row as it is written
};

// A unique index: its columns (by their place in the table), whether each
// compares with the program's collation, and whether it holds an expression.
struct StoredUnique {
    std::vector<int> columns;
    std::vector<bool> collated;
    bool expression = false;
};

// A step of the design's upgrade that each engine makes its own way (none on
// an engine that has nothing to do for it).
enum class DesignStep {
    ChangeNotices,  // every data table tells other sessions of its changes
    OrderIndexes,   // the tables read in the program's text order get indexes in that order
    AccountChecks,  // the accounts' functions check their caller
    AccountsKept,   // the accounts made only through the server's keeper, limited; save tokens each login's own
    ChangeMarks,    // each table's changes kept as a mark, notices sent after the commit, never in it
    ChangeLog,      // each table's mark moved by the commit of its change, whoever commits; no notice
    ChangedRows,    // a mark moved only by a statement that changed rows; the log folded by whoever reads it
    ImportedLines,  // the lines imports stored kept in the cellar, by the key of their values
};

// What a statement would change in a table.
enum class WriteKind { Insert, Update, Delete, Design };

// A read a caller is about to run: its text and values (Engine::ReadAhead).
struct Reading {
    QString sql;
    QVariantList params;
};

// Says whether a write may reach a table of a schema ("main", an attached alias);
// a design change of a schema names no table.
using WriteGuard = std::function<bool(WriteKind kind, const QString& schema, const QString& table)>;

class Engine {
public:
    virtual ~Engine() = default;

    virtual QString Name() const = 0;
    virtual QString Version() const = 0;
    virtual const Dialect& Sql() const = 0;
    virtual bool Has(Feature f) const = 0;

    // Opens the file (create: makes it), settings not made yet; then Start
    // makes them and reads the file a first time.
    virtual void Open(const QString& file, bool create) = 0;
    virtual void Start() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Its link lost: opened again at its next use (a server's; a file's never is).
    virtual bool IsLost() const { return false; }
    virtual void Attach(const QString& file, const QString& alias) = 0;
    virtual void Detach(const QString& alias) = 0;
    virtual QString AttachedFile(const QString& alias) const = 0;
    // The schemas a plain name is looked for in, in order.
    virtual QStringList Schemas() = 0;

    // source: the vb::Error source of the statement's failures.
    virtual std::unique_ptr<Statement> Prepare(const QString& sql, const char* source) = 0;

    // Takes the write lock at once, or reads when the files may not be written.
    virtual void Begin() = 0;
    // The same for a transaction that writes that table alone: the write lock
    // of its file only, another file attached beside it locked only as far as
    // the transaction reads or writes it. An engine of one database begins as Begin.
    virtual void BeginFor(const QString& /*schema*/, const QString& /*table*/) { Begin(); }
    // A transaction among those that take turns under a name: it begins once
    // no other connection's under that name is under way, and reads what
    // those committed. The turn stays this connection's between its
    // transactions under the name while nobody else asks for it, until
    // LeaveTurn (or the connection's end). True when it stayed since this
    // connection's last one: no other's under the name came between (false
    // too when the engine cannot tell). The wait is a lock's (BusyTimeout),
    // then Fault::Busy. An engine whose writers all take turns (a file's
    // write lock) begins as Begin.
    virtual bool BeginInTurn(const QString& /*name*/)
    {
        Begin();
        return false;
    }
    // Outside a transaction.
    virtual void LeaveTurn(const QString& /*name*/) {}
    // Another session's lock waited for at most ms from now on (-1: the lock
    // wait, BusyTimeout), outside a transaction. An engine whose reads wait
    // for nobody's lock ignores it.
    virtual void SetLockWait(int /*ms*/) {}
    virtual void Commit() = 0;
    // The transaction's last writes (each its text and values, in order),
    // then Commit, where the engine gains by it (a server's: one round trip);
    // false: not done, and the caller runs them one after the other.
    virtual bool CommitAfter(const std::vector<Reading>& /*writes*/) { return false; }
    virtual void Rollback() = 0;
    virtual bool InTransaction() const = 0;

    virtual qint64 LastInsertId() const = 0;
    // Rows the last write changed.
    virtual qint64 Changes() const = 0;
    // Rows every write of the connection changed, a number that only grows.
    virtual quint64 TotalChanges() const = 0;
    virtual quint64 ChangeMark() = 0;
    // This connection's writes to the table no longer move ChangeMark (the
    // program's notes on itself, which no list read from the others shows);
    // another connection's commit to its file still does.
    virtual void LeaveUnmarked(const QString& /*schema*/, const QString& /*table*/) {}
    // Called every few thousand steps of the engine while a statement runs
    // (none when empty; an engine that answers whole calls it never). It
    // must not use the connection.
    virtual void SetPulse(std::function<void()> /*pulse*/) {}
    // The pages each file of the connection keeps in memory, in KiB; 0 gives
    // back the engine's own size.
    virtual void SetCacheKiB(int /*kib*/) {}
    // Numbers that move whenever one of the tables may have changed, read
    // in one go: any session's changes to them, a connection lost, a schema
    // changed by this connection. nullopt when the engine keeps no marks of
    // its tables (ChangeMark says then).
    virtual std::optional<std::vector<quint64>> TableMarks(const QStringList&) { return std::nullopt; }

    // The catalog's work on this engine (SchemaWork.h).
    virtual SchemaWork& CatalogWork() = 0;

    // The table of a name in schema ("" for the schemas in order), found
    // without regard to case; false when there is none.
    virtual bool FindTable(const QString& schema, const QString& name, StoredTable& out) = 0;
    virtual std::vector<StoredUnique> UniqueKeys(const QString& schema, const QString& table,
                                                 const std::vector<StoredColumn>& columns) = 0;

    // Every write prepared from now on is put to the guard; an empty one lets all through.
    virtual void SetWriteGuard(WriteGuard guard) = 0;

    // Gives back the memory the engine keeps for its caches.
    virtual void ReleaseMemory() = 0;
    // Copies the database into file (made and complete on success), others
    // writing meanwhile; told bytes done and total. A failure's fault says
    // why; its write flag that the copy (not the database) failed.
    virtual void BackupTo(const QString& file, const std::function<void(qint64, qint64)>& progress) = 0;
    // The bytes of the main file, through the engine's own handle (a lock of
    // the engine keeps writers out); -1 / false when they cannot be read.
    virtual qint64 FileSize() = 0;
    virtual bool ReadFile(qint64 at, char* into, int n) = 0;

    // Many statements in few round trips, where an engine gains by it (a
    // server's); false: not done, and the connection runs them one by one.
    // The query run once for each set of values, in order: each set's rows.
    virtual bool QueryEach(const QString&, const std::vector<QVariantList>&, std::vector<std::vector<QVariantList>>&)
    {
        return false;
    }
    // Rows added to a table (a value per column each), in order; ids, when
    // given, takes the new id of each.
    virtual bool InsertRows(const QString&, const QStringList&, const std::vector<QVariantList>&,
                            std::vector<qint64>*)
    {
        return false;
    }
    // Rows of a table written by their integer key column: each row the key's
    // value, then the columns' new values; no key twice.
    virtual bool UpdateRows(const QString&, const QString&, const QStringList&, const std::vector<QVariantList>&)
    {
        return false;
    }

    // Reads the caller runs next, in this order, outside a transaction: an
    // engine that gains by it (a server's) sends them now, in one round trip,
    // and each, when it is run with the same text and values, takes its rows
    // from there; whatever else runs meanwhile drops those not run yet.
    virtual void ReadAhead(const std::vector<Reading>&) {}

    // The engine's own handle, for tests and benchmarks beside the raw engine.
    virtual void* NativeHandle() const = 0;

    // Told, from the event loop, the tables (by their stored names) that
    // other users' committed changes touched; never inside a transaction of
    // this connection (kept until it ends). No table named: the connection
    // was lost, and anything may have changed. Holds until replaced, across
    // openings; an empty one stops it. Cellar files tell nothing (for now).
    using ChangeListener = std::function<void(const QStringList& tables)>;
    virtual void SetChangeListener(ChangeListener) {}

    // The cellar held among the program's users: alone (exclusive) or beside
    // others, for as long as the connection lasts or until released; wait:
    // within the lock wait (BusyTimeout), then Fault::Busy, else false at
    // once when another holds it. An engine whose files hold themselves (a
    // lock file) says true.
    virtual bool HoldCellar(bool /*exclusive*/, bool /*wait*/) { return true; }
    virtual void ReleaseCellar(bool /*exclusive*/) {}
    // The design version an earlier release of this engine kept, in the
    // program's numbering.
    virtual int DesignVersion(int stored) const { return stored; }
    // The engine's part of a step of the design's upgrade; false: none here.
    virtual bool UpgradeDesign(DesignStep) { return false; }
    // Whether this connection's commits wait until the disk holds them
    // (SyncedWrites at its opening); an engine that does not say does nothing.
    virtual void SyncWrites(bool) {}
    // Compacts the open database into a new file (an engine of files).
    virtual void CompactInto(const QString& file) = 0;
    // The engine's own upkeep of the cellar (the space of its tables taken
    // back, the planner's figures): false when this login may not do it.
    virtual bool Upkeep() { return true; }
    // What the cellar's opening by its owner keeps up besides its design (on a
    // server, his own keeper of the accounts); best effort, nothing raised.
    virtual void OwnersUpkeep() {}
    // Who holds what the last statement refused as HeldByAnotherSession was
    // to change: the users of those sessions as far as the server tells
    // them, asked once the refused transaction ended; best effort.
    virtual QStringList HoldersOfLastWait() { return {}; }
    // A statement outside a transaction refused as HeldByAnotherSession asks
    // this before it is raised (none: raised); an engine whose waits are no
    // other session's ignores it.
    virtual void SetHeldPrompt(HeldPrompt) {}
    // Who holds what a step that needs the cellar alone waits for (its
    // upgrade): the users of those sessions as far as the server tells them.
    virtual QStringList HoldersOfCellar() { return {}; }
    // An index made on a table where none of its name is, when this login
    // may make it (on a server, the table's owner; nothing asked else); a
    // failure raises.
    virtual void EnsureIndex(const QString& table, const QString& name, const QStringList& columns) = 0;
    // Where the numbering of a table's new rows stands: the last id the
    // engine gave one, or was set past (0 when none); a new row takes the
    // next past it and past the table's largest id. nullopt when this login
    // may not read it.
    virtual std::optional<qint64> Numbering(const QString& table) = 0;
    // The table's new rows numbered past reached from now on, never back: at
    // kLargestId or past, none is left.
    virtual void NumberPast(const QString& table, qint64 reached) = 0;
};

// The engine of cellar files on this machine.
std::unique_ptr<Engine> MakeSqliteEngine();
bool SqliteEngineHas(Feature f);
// The engine of cellars on a PostgreSQL server (Open takes a postgresql:// address).
std::unique_ptr<Engine> MakePgEngine();
bool PgEngineHas(Feature f);
// What the engine a cellar's address picks offers, before it is opened.
bool AddressHas(const QString& address, Feature f);
// How the connections to a cellar on a server live with a link that fails
// (set once by the program). A connection lost is opened again at its next use
// outside a transaction, and a read it cut run again once; no wait on the
// server is without a bound. wait: runs now and then on the thread waiting
// for the server (it repaints, and runs no statement). prompt: the server
// cannot be reached again; true tries again, false gives up (the loss raised
// marked told). reconnected: a lost connection was opened again.
void SetServerHooks(std::function<void()> wait, std::function<bool(const vb::Error&)> prompt,
                    std::function<void()> reconnected);
// VADU_TRACE_SQL=1: connections and recordsets print the statements they run.
bool traceEnabled();
// The server connection behind a PostgreSQL engine (for the catalog's schema
// work); nullptr for another engine.
pg::Connection* ServerConnectionOf(Engine& engine);

// For tests of the SQL the layer writes for another engine: the SQLite engines
// report dialect (nullptr: their own) and prepare what adapt makes of each
// statement's text, told the statement's source (nullptr: the text as it is).
void SetDialectForTests(const Dialect* dialect, QString (*adapt)(const QString& sql, const char* source));

}  // namespace adodb
