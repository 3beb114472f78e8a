#pragma once
// A connection to one cellar, through its engine (Engine.h), with the habits
// the program expects of it: the text collation on every connection, foreign
// keys on, a transaction atomic across attached files, a busy time-out, and
// errors raised as vb::Error.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>
#include <functional>
#include <optional>
#include <vector>

#include "platform/adodb/Catalog.h"
#include "platform/adodb/Engine.h"
#include "platform/adodb/SideFiles.h"

struct sqlite3;

namespace vb {
struct Error;
}

namespace adodb {

// A row of a query as Connection::Each steps it: its columns read in place,
// without a list of values per row.
class Row {
public:
    bool IsNull(int i) const;
    qint64 Int(int i) const;
    double Double(int i) const;
    QString Text(int i) const;
    QVariant Value(int i) const;  // as Query gives it

private:
    friend class Connection;
    explicit Row(Statement* s) : m_s(s) {}
    Statement* m_s;
};

// Every connection holds a shared advisory lock on each file it has open
// (a hidden lock file beside it), for as long as it has it open, so that a
// program instance can tell whether another one uses a file.

// Takes the sole use of a file among the program's instances: false when
// another instance, or a connection of this one, has it open. This process's
// connections may open it meanwhile. Given back by ReleaseExclusive.
bool AcquireExclusive(const QString& file);
void ReleaseExclusive(const QString& file);
// Who holds a file open among the program's instances, or keeps them from its
// sole use, by the system's account of their locks (HoldersNamed names them).
std::vector<LockHolder> HoldersOf(const QString& file);
// This process's descriptor of the file's lock file, while its connections
// have the file open (or hold its sole use); -1 otherwise. Closing another
// descriptor of the lock file would let go of the process's locks on it:
// whatever else locks it uses this one.
int LockFileHandle(const QString& file);
// The lock file kept beside a data file.
QString LockFileOf(const QString& file);

// How long a connection waits for another one's lock before it gives up with
// "database is locked", in milliseconds (5 s). Connections opened later use it.
int BusyTimeout();
void SetBusyTimeout(int ms);
// How many times this process's connections to files (Connection) began to
// wait for another's lock, a number that only grows (tests count the waits
// of a command).
quint64 LockWaits();

// Whether a commit waits until the disk holds it (on: what the program always
// does). Only the test programs turn it off, for speed: their files are
// thrown away, and a crashed process loses nothing either way, only a crashed
// machine would. Connections opened later use it.
bool SyncedWrites();
void SetSyncedWrites(bool on);

// Name of the collation registered on every connection; every text column uses it.
inline constexpr const char* kCollation = "JETTEXT";

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens an existing file; a missing file raises an error. create = true makes it.
    void Open(const QString& file, bool create = false);
    void Close();
    bool IsOpen() const;
    // Open, but its link to the server lost: its next use opens it again.
    bool IsLost() const;
    QString File() const;
    // The engine's name and version ("SQLite", "3.40.1").
    QString EngineName() const;
    QString EngineVersion() const;
    // What the engine's SQL says differently.
    const Dialect& Sql() const;
    // What the engine of the open cellar offers (of the last one opened when closed).
    bool Has(Feature f) const;

    // Attaches another file under alias (the data file behind the front database).
    void Attach(const QString& file, const QString& alias);
    void Detach(const QString& alias);
    // File attached under alias, "" when none.
    QString AttachedFile(const QString& alias) const;

    // Runs one statement with bound values; returns the rows changed.
    long long Execute(const QString& sql, const QVariantList& params = {});
    // First column of the first row, or an invalid QVariant when no row.
    QVariant Scalar(const QString& sql, const QVariantList& params = {});
    // Every row of a query.
    std::vector<QVariantList> Query(const QString& sql, const QVariantList& params = {});
    // The rows of a query kept and given again, without a statement, as long
    // as the tables it names after FROM and JOIN hold what they held when it
    // ran: until this connection writes to one of them, another connection's
    // commit changes one (on a server, once its change notice has come), or
    // the connection is lost. For the lists of names a window shows.
    std::vector<QVariantList> QueryKept(const QString& sql, const QVariantList& params = {});
    // The marks QueryKept compares for a query: what a caller makes of its
    // rows may be kept while they are the same (and Serial too). Empty when
    // the query names no table.
    std::vector<quint64> KeptMarks(const QString& sql);
    // Reads the caller runs next, in this order (Each, Query...), each with
    // its values: an engine that gains by it sends them at once, in one round
    // trip on a server, each then taking its rows from there; what else the
    // connection runs meanwhile drops those not run yet. Outside a
    // transaction; nothing on a file.
    void ReadAhead(const std::vector<Reading>& reads);
    // Each row of a query, handed to row as it is read.
    void Each(const QString& sql, const QVariantList& params, const std::function<void(const Row&)>& row);
    // The first row of a query handed to row; false when there is none.
    bool First(const QString& sql, const QVariantList& params, const std::function<void(const Row&)>& row);
    long long LastInsertId() const;

    // Many rows in few round trips on a server; on a file, a statement each
    // as above. A failure raises the first statement's error, and what ran
    // before it stays written (the caller's transaction undoes it).
    // The query run once for each set of values, in order: each set's rows.
    std::vector<std::vector<QVariantList>> QueryEach(const QString& sql, const std::vector<QVariantList>& values);
    // Rows added to table, a value per column each, in order; ids, when
    // given, takes the new id of each.
    void InsertRows(const QString& table, const QStringList& columns, const std::vector<QVariantList>& rows,
                    std::vector<qint64>* ids = nullptr);
    // The same for n rows whose values row(i, values) appends to one list,
    // emptied before each: on a file each row is bound as it is made, no
    // list kept a row.
    void InsertRows(const QString& table, const QStringList& columns, size_t n,
                    const std::function<void(size_t, QVariantList&)>& row, std::vector<qint64>* ids = nullptr);
    // Rows of table written by their integer key column: each row holds the
    // key's value, then the columns' new values; no key twice.
    void UpdateRows(const QString& table, const QString& key, const QStringList& columns,
                    const std::vector<QVariantList>& rows);

    // Transactions are not nested: a second BeginTrans raises an error. A
    // transaction holds the write lock from its start (waiting for another
    // writer up to the busy time-out); on files opened read only it reads.
    void BeginTrans();
    // A transaction that writes schema.table alone (the settings of the front
    // database, a cellar attached beside it): it takes that file's write lock
    // from its start, waiting as BeginTrans does, and no other file's lock but
    // as far as it reads or writes them. Committed and rolled back as above.
    void BeginTransFor(const QString& schema, const QString& table);
    // A transaction among those that take turns under a name (Engine.h):
    // true when no other connection's under it came between this
    // connection's last one and this one. LeaveTurn gives the turn back.
    bool BeginTransInTurn(const QString& name);
    void LeaveTurn(const QString& name);
    // Another session's lock waited for at most ms (-1: the lock wait), outside a transaction.
    void SetLockWait(int ms);
    // A write of the transaction under way that nothing in it reads or waits
    // for (a row written only to hold it, a token), its rows not read: run
    // by CommitTrans before the COMMIT, on a server in the same round trip;
    // dropped when the transaction is rolled back. One that fails is
    // raised by CommitTrans, the transaction left to be rolled back.
    void ExecuteAtCommit(const QString& sql, const QVariantList& params);
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const;
    // Transactions begun on this connection so far, a number that only grows:
    // the transaction under way is known by it (with Serial).
    quint64 TransactionsBegun() const;

    // A number that grows whenever this connection writes or rolls back, or
    // another one commits to one of the files it has open: what was read
    // under an equal number is still what the files hold.
    quint64 ChangeMark();
    // This connection's writes to schema.table leave ChangeMark as it is from
    // now on (the program's settings); another connection's commit to its
    // file still moves it.
    void LeaveUnmarked(const QString& schema, const QString& table);
    // pulse is called every few thousand steps of the engine while one of
    // this connection's statements runs on a file (a server's answers come
    // whole), until set again (empty: never): a long reading tells how far
    // it went meanwhile. It must not use the connection.
    void SetPulse(std::function<void()> pulse);
    // The pages each file keeps in memory, in KiB (0: the layer's own
    // size): a reading that goes once through many pages keeps few, reusing
    // their memory instead of growing the process page by page.
    void SetCacheKiB(int kib);
    // A number of this opening and of the files attached to it, unique in the
    // process (0 when closed): change marks compare under an equal serial only.
    quint64 Serial() const;

    // The engine of the open connection, for the layer's own parts (recordsets, catalog).
    Engine& Driver() const;
    // The SQLite engine's handle (nullptr on another engine or when closed):
    // for tests and benchmarks that compare with the raw engine, never for the program.
    sqlite3* Handle() const;

    // Gives back the memory the engine keeps for its caches.
    void ReleaseMemory();
    // Copies the open database into file, made complete (others may write
    // meanwhile), told the bytes done and their total. A failure raises
    // vb::Error: FaultOf says why, its write flag that the copy failed.
    void BackupTo(const QString& file, const std::function<void(qint64 done, qint64 total)>& progress);
    // The bytes of the main file as the engine reads them, while the
    // connection's lock keeps writers out: -1 / false when they cannot be read.
    qint64 FileSize();
    bool ReadFile(qint64 at, char* into, int n);

    // Every write this connection prepares is put to the guard first; one it
    // refuses fails before it reaches a file, with vb::ErrDbPermission
    // (Fault::Denied). An empty guard lets every write through. Statements
    // already prepared are checked again before their next step. Reads, the
    // temporary schema and transactions are never refused.
    void SetWriteGuard(WriteGuard guard);
    bool HasWriteGuard() const;
    // Writes to one schema ("main", an attached alias) wait for release before
    // they are prepared: it says whether they may go on (false refuses them as
    // the guard does). Holding is apart from the guard; nullptr lifts it.
    void HoldWrites(const QString& schema, std::function<bool()> release);

    // The engine's cellar work (Engine.h): holding the cellar among users,
    // the design's version and upgrade steps, compaction and upkeep, an index made.
    bool HoldCellar(bool exclusive, bool wait);
    void ReleaseCellar(bool exclusive);
    int DesignVersion(int stored) const;
    bool UpgradeDesign(DesignStep step);
    void CompactInto(const QString& file);
    bool Upkeep();
    void OwnersUpkeep();
    QStringList HoldersOfLastWait();
    QStringList HoldersOfCellar();
    // Asked for each statement outside a transaction that another session
    // kept waiting past its lock wait (Engine.h, HeldAnswer); kept across
    // openings, nullptr raises them as they are.
    void SetHeldPrompt(HeldPrompt prompt);
    // This connection's commits wait for the disk, or not (a file being made
    // has nothing to lose until it is complete).
    void SyncWrites(bool on);
    void EnsureIndex(const QString& table, const QString& name, const QStringList& columns);
    // Where a table's numbering of new rows stands, and moved on (Engine.h).
    std::optional<qint64> Numbering(const QString& table);
    void NumberPast(const QString& table, qint64 reached);

    // Told, from the event loop, the tables other users changed in the cellar
    // (Engine::SetChangeListener); kept across openings, nullptr stops it.
    void SetChangeListener(Engine::ChangeListener listener);

private:
    struct Impl;
    Impl* d;
};

// The version of the engine of cellar files on this machine; "" when it
// lacks what the layer needs.
QString FileEngineVersion();

// Names of the tables of a database file, read without writing anything to it
// (a file in write-ahead mode as its main file holds them). nullopt when the
// file is not a database; other failures raise vb::Error.
std::optional<QStringList> TablesOfFile(const QString& file);

// A database file opened read only to be checked before use: nothing is
// written to it, no lock file is made beside it, code stored in its schema
// never runs (queries name tables only, trusted_schema is off), and its
// statements together give up with an error after an amount of work that
// grows with the file (no sound file meets it) and a bounded memory.
class FileInspector {
public:
    // IsDatabase() is false when the file is no database; other failures raise vb::Error.
    explicit FileInspector(const QString& file);
    ~FileInspector();
    FileInspector(const FileInspector&) = delete;
    FileInspector& operator=(const FileInspector&) = delete;

    bool IsDatabase() const { return m_db != nullptr; }
    // Every row of a query; raises vb::Error on failure or when the work bound is met.
    std::vector<QVariantList> Query(const QString& sql, const QVariantList& params = {});
    // The pages of the file read and found to hold together: "" when they do,
    // else what the engine found first.
    QString CheckStructure();
    // The file's tables, views, indexes and triggers ("table", "view", "index",
    // "trigger"), in the order they were made, none of the engine's own.
    struct Object {
        QString type;
        QString name;
    };
    std::vector<Object> Objects();
    // A table's columns as the file declares them: the place of each in the
    // primary key (0: none), the default a null when none.
    struct Column {
        QString name;
        QString declared;
        bool notNull = false;
        QVariant defaultValue;
        int keyPlace = 0;
    };
    std::vector<Column> Columns(const QString& table);
    // The trigger is one the catalog makes to keep the numbers of its table
    // within their range, as the table's columns stand (Catalog::GuardNumbers).
    bool IsNumberGuard(const QString& trigger);
    // The first row of a table where one of these columns holds no number: its
    // row id, then what each column holds ("integer", "real", "text", "blob",
    // "null"); empty when there is none.
    QVariantList FirstNotNumber(const QString& table, const QStringList& columns);
    // Where the numbering of a table's new rows stands: the number the engine
    // goes on from (the one it keeps for the table, as it reads it; 0 when it
    // keeps none) and the largest id of its rows (0 when none, or no such
    // table). A new row takes the larger plus one: past kLargestId, none can
    // be added.
    struct Numbering {
        qint64 counter = 0;
        qint64 largest = 0;
    };
    Numbering NumberingOf(const QString& table);
    // What a table holds that the catalog does not make for its definition and the keys
    // of the schema: a rule (CHECK, UNIQUE, a key or an action of its own), a
    // generated column, a collation, a unique, partial or expression index it
    // did not make, table options. "" when nothing; the rule's own text else.
    // The table must exist.
    QString ForeignDesign(const TableSpec& def, const std::vector<ForeignKeySpec>& keys);

    // Told of the work done, as a share of what a sound file of this size
    // takes (0 to 1), every few thousand steps; false stops the work (the
    // statement under way raises).
    using Progress = std::function<bool(double share)>;
    void SetProgress(Progress progress) { m_progress = std::move(progress); }
    // Why the last statement gave up before its end, when it did.
    enum class Stop { None, Bound, Asked };
    Stop StoppedBy() const { return m_stop; }
    // Steps of the engine the statements of one file may take (about 10 ns
    // each): at least kStepBound, and kStepsPerByte for every byte of it.
    static constexpr qint64 kStepBound = 400'000'000;
    static constexpr qint64 kStepsPerByte = 40;

private:
    friend int inspectorProgress(void*);
    sqlite3* m_db = nullptr;
    QString m_file;
    qint64 m_steps = 0;
    qint64 m_bound = kStepBound;
    double m_expected = 1;
    Progress m_progress;
    Stop m_stop = Stop::None;
};

// How a file keeps its changes, read from its header: not a database (no
// header of the engine), the rollback journal of every connection, the
// write-ahead log of other programs, or a header of the engine that is cut
// or holds no mode it knows (a damaged file).
enum class FileMode { NotDatabase, Rollback, WriteAhead, Damaged };
FileMode ModeOfFile(const QString& file);

// A save cut short (the program killed, the power lost) leaves beside the
// file the pages it was replacing; the engine puts them back, and the file as
// it was before that save, as soon as a connection that may write reads it.
// Such a save waits beside file: a reader that may not write it stops there.
// Read only; false when the file cannot be read at all.
bool HasInterruptedSave(const QString& file);
enum class Recovery { None, Undone, NotPermitted };
// Puts the file back as it was before a save cut short, if one waits, and
// writes nothing more; why, in the engine's words, when it may not (no right
// to write the file or its folder).
Recovery RecoverInterruptedSave(const QString& file, QString* why = nullptr);
// Turns a file kept in write-ahead mode into the rollback mode of every
// connection, its log written into it. Raises vb::Error.
void ToRollbackMode(const QString& file);
// Sets the number the engine goes on from for each table named (as the file
// names it), in one transaction; the tables' rows stay as they are. Raises
// vb::Error.
void SetNumbering(const QString& file, const std::vector<std::pair<QString, qint64>>& counters);
// The error says that the engine found a file damaged or no database.
bool IsDamageError(const vb::Error& e);

}  // namespace adodb
