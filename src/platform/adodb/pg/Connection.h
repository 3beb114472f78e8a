#pragma once
// One connection to a PostgreSQL database through libpq: statements with bound
// values, prepared once per connection and kept by their text; results read in
// binary; server errors raised as pg::Error with their kind.
//
// No wait on the server is without a bound: the connection is made within
// kConnectMs, the system knows a dead link within about 15 s (keepalives,
// tcp_user_timeout), and an answer that does not come within kAnswerWaitMs of
// the last bytes read ends the connection as lost. Meanwhile the wait hook
// runs now and then (the program repaints its windows).
//
// The server is bounded the same way: each session sets the same keepalives
// and tcp_user_timeout for the server's end of its link, so that a backend
// whose program is gone ends within about 15 s when idle, 25 s when it was
// sending, instead of counting against its user's connections for hours; and
// a connection opened again after a loss ends the backend of the session it
// lost, when that is still there.
#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>
#include <functional>
#include <optional>
#include <vector>

#include "platform/adodb/pg/Errors.h"

struct pg_conn;
struct pg_result;

namespace adodb::pg {

struct Result {
    QStringList columns;
    std::vector<QVariantList> rows;
    qint64 affected = 0;  // rows an INSERT, UPDATE or DELETE changed
};

// A statement prepared on the server: its name there, the types of its
// values and of its columns (type numbers of pg_type).
struct Prepared {
    QByteArray name;
    std::vector<unsigned> parameters;
    struct Column {
        QString name;
        unsigned type = 0;
        unsigned table = 0;  // the column's table, 0 for an expression
        int number = 0;      // its number in that table
    };
    std::vector<Column> columns;
    bool design = false;  // may change the schema
};

// A value as it is sent: Null, or its bytes in the server's text form (in the
// C locale), or as they are (binary) for bytes.
struct Param {
    QByteArray data;
    bool null = false;
    bool binary = false;
    bool operator==(const Param&) const = default;
};
// The program's values (SqliteValue.h's convention: Booleans -1 / 0, dates
// as OLE day numbers, Null an invalid QVariant).
Param ParamOf(const QVariant& v);
// A double in the server's text form: the shortest digits it reads back as
// the same double, or NaN and the infinities by their names.
QByteArray NumberText(double d);
// A numeric column's binary value as a double.
double NumericValue(const char* p, int n);

// The bounds of the waits (ms), the keepalives given to libpq and to the
// server's end of the link: idle this long (s), then probes this often (s),
// this many; data sent and not acknowledged for this long (ms) ends it.
inline constexpr int kConnectMs = 10000;
inline constexpr int kAnswerWaitMs = 15000;
inline constexpr int kKeepaliveIdle = 5;
inline constexpr int kKeepaliveInterval = 2;
inline constexpr int kKeepaliveCount = 3;
inline constexpr int kUserTimeoutMs = 15000;

// Called about every 100 ms while a wait lasts longer than 200 ms, on the
// thread that waits; it must run no statement. Set once by the program.
void SetWaitHook(std::function<void()> hook);

// While one lives, the waits of this thread are bounded by these instead
// (a long statement, such as a vacuum; tests shorten them).
class WaitBounds {
public:
    explicit WaitBounds(int answerMs, int connectMs = kConnectMs);
    ~WaitBounds();
    WaitBounds(const WaitBounds&) = delete;
    WaitBounds& operator=(const WaitBounds&) = delete;

private:
    int m_answer, m_connect;
};

// A connection that reconnects (SetReconnect) and cannot be opened again
// asks this (the program asks its user) whether to try again: true tries
// again; false raises the loss, marked told. Not asked while it is asking.
void SetReconnectPrompt(std::function<bool(const vb::Error&)> prompt);
// Called after a connection that reconnects was opened again and its
// session made again (SetOnOpen), before the statement that found it lost.
void SetReconnectedHook(std::function<void()> hook);

// A connection made within ms without blocking (libpq's keys and values, the
// keepalives and bounds above first, which they override), the wait hook run
// meanwhile, its errors verbose (their SQLSTATE in the text). late: given up
// at the bound. Null only when memory lacks; the caller finishes it.
pg_conn* ConnectWithin(std::vector<const char*> keys, std::vector<const char*> values, int ms, bool* late);

// Why a connection was not made, read from libpq's verbose text: the server's
// SQLSTATE ("" when it did not answer), the text on one line without the
// server's places in its own code, and the function of the server that
// refused first ("ClientAuthentication": its host rules).
struct ConnectFailure {
    QString sqlState;
    QString message;
    QString function;
    ConnectionLimit limit = ConnectionLimit::None;  // refused for the number of connections
};
ConnectFailure ReadConnectFailure(pg_conn* c);

// A session on the server: its backend's process and the time it started
// (microseconds since 1970), which no other backend shares.
struct Session {
    int pid = 0;
    qint64 started = 0;
};

class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // conninfo: libpq's "key=value ..." or a postgresql:// address; the
    // bounds and keepalives above unless it sets its own.
    void Open(const QString& conninfo);
    void Close();
    // Open, or lost and opened again at its next use (SetReconnect).
    bool IsOpen() const { return m_conn != nullptr || m_lost; }
    // Lost, and not opened again yet.
    bool IsLost() const { return m_lost; }
    // Null while lost.
    pg_conn* Handle() const { return m_conn; }

    // Once lost, opened again (the same conninfo) at its next use outside a
    // transaction, and a read cut by the loss run again once. A transaction
    // the loss cut stays lost: its statements raise the loss until it is
    // rolled back. Off by default (a lost connection is closed).
    void SetReconnect(bool on) { m_reconnect = on; }
    // Run after every opening (the first and each one again): the session's settings.
    void SetOnOpen(std::function<void()> f) { m_onOpen = std::move(f); }
    // Run when the connection is found lost, before its socket closes.
    void SetOnLost(std::function<void()> f) { m_onLost = std::move(f); }
    // Takes in what the server sent while no statement ran; false when that
    // found the connection lost (it is then, as above).
    bool ConsumeInput();

    // A read sent without waiting for its answer, which the event loop takes
    // in (TakeAside) while the program does something else: one at a time,
    // only on an open connection with nothing under way (no transaction, no
    // statement); false when it cannot go now. Any other statement first
    // waits for its answer and drops it.
    bool SendAside(const QString& sql);
    enum class Aside { None, Waiting, Done };
    // Done: its rows, in *out. Waiting: its answer not all in yet (ConsumeInput
    // takes in what came). None: no read aside, or it failed; one whose answer
    // has not come within the bound of an answer ends the connection as lost.
    Aside TakeAside(Result* out);
    int ServerVersion() const;  // as 150004
    // The users of the other sessions that held what the last statement
    // refused for a lock waited for in vain (55P03) waited for: those the
    // server named during the wait (SetWatchWaits), whatever it waited for
    // (a table, a row, a row not yet committed under the same key, a turn);
    // with, for a row it can read, its locker or each sharer; not watched, a
    // table held whole against writers (against readers, one of the tables
    // it names, for a plain read). Each once, by his account's name where
    // the cellar has accounts. Asked once that statement's transaction has
    // ended (and only once: empty again until another such refusal). A
    // turn's lock waited for (WaitedForTurn): the sessions that hold it.
    QStringList HoldersOfLastWait();
    // A statement of this connection that waits longer than a third of the
    // lock wait has the server asked, from a connection of its own (the same
    // login, made without blocking and closed with the wait), who keeps it
    // waiting, again and again while it waits (HoldersOfLastWait). Off by
    // default.
    void SetWatchWaits(bool on) { m_watchWaits = on; }
    // The lock wait (lock_timeout, ms) its session was given (5000 at its opening).
    void NoteLockWait(int ms) { m_lockWaitMs = ms; }
    // The last refusal for a lock not had was for the turn under key
    // (pg/CellarLock.h), whose holders are no table's.
    void WaitedForTurn(qint64 key) { m_waitedTurn = key; }
    // The users of the other sessions that hold the program's own lock on the
    // cellar or a lock on one of its tables, which a step that needs the
    // cellar alone (its upgrade) waits for; by account name, each once.
    QStringList HoldersOfCellar();
    // This connection's session on the server; pid 0 while none is open.
    Session OwnSession() const { return m_session; }

    // Statements without values, several at once (schema scripts).
    void ExecuteScript(const QString& sql);
    // One statement, values bound to $1, $2...: null QVariants are NULL,
    // QByteArray goes as bytes, numbers in the C locale.
    Result Execute(const QString& sql, const QVariantList& values = {});
    // A statement that changes nothing, run as Execute; cut by a lost
    // connection outside a transaction, run again once on the connection
    // opened again (whose opening asks the user while it cannot be made).
    Result Read(const QString& sql, const QVariantList& values = {});
    // The first value of the first row; invalid when there is no row.
    QVariant Scalar(const QString& sql, const QVariantList& values = {});
    // An INSERT ... RETURNING of one column: the value it returns (the new id).
    qint64 Insert(const QString& sql, const QVariantList& values = {});

    // The program's transactions read one snapshot (REPEATABLE READ): a save
    // that changes a row another committed since fails with
    // SerializationFailure, to be run again whole; the unique keys and the
    // references keep what spans rows (and, where none does, a row both
    // saves write: a rack's, by its layout's change and by each placement).
    void Begin();
    void Commit();
    // The transaction's last writes run with their values, then COMMIT, all
    // sent at once (one round trip): the rows each changed. The first write
    // that fails is raised and leaves the transaction to be rolled back; a
    // loss on the way leaves the commit's fate unknown, as Commit's.
    std::vector<qint64> CommitAfter(const std::vector<std::pair<QString, std::vector<Param>>>& writes);
    void Rollback();
    bool InTransaction() const;
    // Transactions begun on this connection so far (a number that only grows).
    quint64 TransactionsBegun() const { return m_begun; }

    // Statements prepared on this connection so far.
    int PreparedCount() const { return int(m_prepared.size()); }
    // Runs of statements that may change the schema (a number that only
    // grows): what was read of the schema under an equal number still holds
    // for this connection's own changes.
    quint64 DesignRuns() const { return m_designs; }

    // The statement of a text, prepared once and kept (prepared and described
    // in one round trip). Cut by a loss outside a transaction, it is prepared
    // on the connection opened again: a Handle() taken before is then gone.
    const Prepared& Prepare(const QString& sql);
    // The statement of the text, when it is prepared on this connection.
    const Prepared* Prepared_(const QString& sql) const;
    // A text not prepared yet prepared, described and run with its values in
    // one round trip, results in binary form; kept as Prepare keeps it (a
    // prepare the server refuses is not). The result is the caller's to
    // clear, its description in *described; a failure is raised. For
    // values whose form does not depend on their types (Param of a value).
    pg_result* PrepareAndRun(const QString& sql, const std::vector<Param>& values, const Prepared** described);
    // Runs it with its values; results in binary form unless binary is
    // false. The result is the caller's to clear; a failure is raised. A
    // read (rerun) cut by a lost connection outside a transaction is run
    // again once on the connection opened again.
    pg_result* Run(const QString& sql, const std::vector<Param>& values, bool binary = true, bool rerun = false);

    // The statement run once for each set of values, all sent before their
    // answers are read (libpq's pipeline mode: a round trip for a thousand).
    // Their results in order, the caller's to clear; the first that failed
    // is raised, the others cleared (those before it went through).
    std::vector<pg_result*> RunEach(const QString& sql, const std::vector<std::vector<Param>>& sets,
                                    bool binary = true);

    // Reads sent together without waiting for their answers (libpq's
    // pipeline mode): a text new to the connection prepared and described on
    // the way, each run with its values (results in binary form where binary),
    // all closed by one Sync, so that the first that fails stops those after
    // it: a lock waited for in vain is waited for once, not once a read. Only
    // on an open connection outside a transaction; false when they did not
    // go. Their answers come in while the caller works on those before
    // (TakeAhead); any other use of the connection first takes in what is
    // left of them and drops it.
    struct Ahead {
        QString sql;
        std::vector<Param> values;
        bool binary = true;
    };
    bool SendAhead(const std::vector<Ahead>& reads);
    // The result of the first read sent ahead with this text and these values
    // and not taken yet, its statement's description in *described; null when
    // there is none, or it failed or was stopped by one that failed (run the
    // usual way, it says why). One refused for a lock not had raises that
    // refusal, and so does each after it: the operation is told at once. The
    // answers of the reads sent before it are taken in on the way. The result
    // is the caller's to clear.
    pg_result* TakeAhead(const QString& sql, const std::vector<Param>& values, const Prepared** described);
    // Whether reads sent ahead may still be taken.
    bool HasAhead() const { return !m_ahead.empty() && !m_aheadStopped; }
    // The reads sent ahead serve no more (what they read may be out of date);
    // the next use of the connection takes in and drops what is left of them.
    void StopAhead() { m_aheadStopped = true; }

    // The copy protocol (CopyIn.h), within the same bounds: the COPY ... FROM
    // STDIN started, data sent, the end sent (error: the copy abandoned) and
    // its result checked.
    void StartCopy(const QString& sql);
    void PutCopyData(const QByteArray& data);
    void EndCopy(const char* error = nullptr);

private:
    // Roles of the server by their account's name where the cellar has accounts.
    QStringList accountNames(const QStringList& roles);
    // Who holds what a refused statement waited for, as the server shows it
    // once the wait is over: the row its context names, when this session
    // can read it; else, unless the wait named somebody, a table held whole.
    Result heldRowOrTable(const QString& context, const QString& read, bool named);
    pg_conn* live();
    void reopen();
    void connect(const QString& conninfo);
    void endLeft();
    // The read aside's answer waited for and dropped; a loss meanwhile leaves the
    // connection lost, to be opened again by the statement that comes.
    void settleAside();
    Result query(const QString& sql, const QVariantList& values, bool rerun);
    void drop();
    [[noreturn]] void lose(const QString& message, const QString& state, bool write);
    // A result that went through, else the server's error raised (the
    // result cleared); write marks a statement that changes data.
    pg_result* checked(pg_result* result, bool write);
    void await(bool write, bool answer = true);
    pg_result* collect(bool write);
    pg_result* exec(const QByteArray& sql, bool write);
    pg_result* prepareAndDescribe(pg_conn* c, const QByteArray& name, const QByteArray& sql);
    // end: the Sync that closes what was sent read too, and out of pipeline mode.
    std::vector<pg_result*> pipelineAnswers(size_t n, bool write, bool end = true);
    // The answers of the reads sent ahead taken in, up to the one at upTo.
    void takeInAhead(size_t upTo);
    // What is left of them taken in and dropped.
    void settleAhead();
    void clearAhead();
    // A new statement's name, the kept ones let go when there are too many.
    QByteArray newName();
    // Its description read from the server's.
    static Prepared described(const QByteArray& name, const QString& sql, pg_result* d);
    pg_conn* m_conn = nullptr;
    QString m_conninfo;
    bool m_reconnect = false;
    bool m_lost = false;
    bool m_inTransaction = false;  // as the server last said, kept when lost
    quint64 m_begun = 0;
    bool m_retrying = false;
    QString m_statement;    // the text of the statement last sent
    bool m_waited = false;  // a statement refused for a lock not had, not asked about yet
    QString m_waitedContext;  // the server's context of that refusal (the row waited for)
    QString m_waitedRead;     // that statement's text, when it changes nothing
    qint64 m_waitedTurn = 0;  // the turn's key, when that refusal was a turn's
    QStringList m_waitedHolders;  // whom the server named during that refusal's wait
    QStringList m_watched;        // whom it named during the last wait, until its answer is checked
    bool m_watchWaits = false;
    int m_lockWaitMs = 5000;
    bool m_aside = false;  // a read aside sent, its answer not taken yet
    QElapsedTimer m_asideSent;
    int m_named = 0;  // statements named so far: names are never reused
    quint64 m_designs = 0;
    QHash<QString, Prepared> m_prepared;  // by statement text
    // The reads sent ahead, in order, and their results once taken in.
    struct Sent {
        Ahead read;
        QByteArray name;
        bool prepares = false;  // its prepare and description sent before it
        bool taken = false;
        pg_result* result = nullptr;  // null until in, or when it failed
    };
    std::vector<Sent> m_ahead;
    size_t m_aheadIn = 0;  // how many have their answers in
    bool m_aheadStopped = false;
    // The refusal of the first of them refused for a lock not had.
    std::optional<Error> m_aheadRefused;
    std::function<void()> m_onOpen, m_onLost;
    Session m_session;
    // Sessions of this connection that a loss left, maybe still on the
    // server: ended once it is opened again.
    std::vector<Session> m_left;
};

// Ends the backends of those sessions that are still there and are the
// connection's own role's (the same process started at the same time),
// without waiting for them to go (one may be stuck in a send); any other
// backend, another user's above all, is left alone. How many were told to end.
int EndOwnSessions(Connection& cnx, const std::vector<Session>& sessions);

// Runs work inside the connection's open transaction, or in one of its own,
// committed at the end and rolled back when work raises.
void RunInTransaction(Connection& cnx, const std::function<void()>& work);

}  // namespace adodb::pg
