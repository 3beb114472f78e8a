// One connection's link to the server: made within its bound, opened again
// after a loss, closed; every wait on it bounded; reads sent aside. Its
// statements are in Statements.cpp, its values in Values.cpp, its
// transactions in Transactions.cpp.
#include "platform/adodb/pg/Connection.h"

#include "platform/adodb/pg/CellarLock.h"
#include "platform/adodb/pg/ConnectionParts.h"

#include "platform/vb/Vb.h"

#include <libpq-fe.h>

#include <poll.h>

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

namespace adodb::pg {

using parts::message;
using parts::value;

namespace {

// The names a plain read (a SELECT that locks no row) may read tables by:
// its words, lower case as the server keeps the cellar's names; none for any
// other statement.
QStringList tablesOfPlainRead(const QString& sql)
{
    static const QRegularExpression select(QStringLiteral("^\\s*SELECT\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression verrou(
        QStringLiteral("\\bFOR\\s+(NO\\s+KEY\\s+)?(UPDATE|SHARE|KEY\\s+SHARE)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression separe(QStringLiteral("[^\\w]+"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    if (!select.match(sql).hasMatch() || verrou.match(sql).hasMatch())
        return {};
    QStringList mots = sql.toLower().split(separe, Qt::SkipEmptyParts);
    mots.removeDuplicates();
    return mots;
}

// Function-local, so that a hook set while the program's statics are made stays set.
std::function<void()>& waitHook()
{
    static std::function<void()> h;
    return h;
}
std::function<bool(const vb::Error&)>& reconnectPrompt()
{
    static std::function<bool(const vb::Error&)> h;
    return h;
}
std::function<void()>& reconnectedHook()
{
    static std::function<void()> h;
    return h;
}
bool g_prompting = false;
thread_local int t_answerMs = kAnswerWaitMs;
thread_local int t_connectMs = kConnectMs;

// The wait hook runs once a wait lasted this long, then this often.
constexpr qint64 kHookAfterMs = 200;
constexpr qint64 kHookEveryMs = 100;
// A wait polls the socket this long at most between looks at the clock.
constexpr int kSliceMs = 100;
// The lock wait a session starts with; the shortest one a wait is watched in.
constexpr int kSessionLockWaitMs = 5000;
constexpr int kWatchedWaitMs = 100;

// What libpq is given before the caller's own settings, which take precedence:
// a dead link is known within about 15 s.
const char* const kDefaultKeys[] = {"connect_timeout", "keepalives", "keepalives_idle", "keepalives_interval",
                                    "keepalives_count", "tcp_user_timeout"};
const std::vector<QByteArray>& defaultValues()
{
    static const std::vector<QByteArray> v{QByteArray::number(kConnectMs / 1000),  "1",
                                           QByteArray::number(kKeepaliveIdle),     QByteArray::number(kKeepaliveInterval),
                                           QByteArray::number(kKeepaliveCount),    QByteArray::number(kUserTimeoutMs)};
    return v;
}

// Run once a connection is made, in one round trip: a lock held by another
// user is waited for a while, then reported busy; the server's end of the
// link is bounded as the program's is (any role may set these for its own
// session; a local socket has no use for them); and the session says who it
// is. Set here rather than in the startup packet's options, which the
// address's own options or PGOPTIONS would replace, or which would replace them.
QByteArray sessionScript()
{
    return "SET lock_timeout = " + QByteArray::number(kSessionLockWaitMs) +
           "; SET tcp_keepalives_idle = " + QByteArray::number(kKeepaliveIdle) +
           "; SET tcp_keepalives_interval = " + QByteArray::number(kKeepaliveInterval) +
           "; SET tcp_keepalives_count = " + QByteArray::number(kKeepaliveCount) +
           "; SET tcp_user_timeout = " + QByteArray::number(kUserTimeoutMs) +
           "; SELECT (extract(epoch FROM backend_start) * 1000000)::bigint FROM pg_stat_activity "
           "WHERE pid = pg_backend_pid()";
}

// Which limit a refusal for the number of connections met: by the server's
// function that refused, whatever language it speaks, else by its English words.
ConnectionLimit limitOf(const QString& function, const QString& message)
{
    if (function == QLatin1String("InitializeSessionUserId"))
        return ConnectionLimit::Role;
    if (function == QLatin1String("CheckMyDatabase"))
        return ConnectionLimit::Database;
    if (function.isEmpty() && message.contains(QLatin1String("connections for role")))
        return ConnectionLimit::Role;
    if (function.isEmpty() && message.contains(QLatin1String("connections for database")))
        return ConnectionLimit::Database;
    // Its max_connections, or the slots it keeps for its superusers.
    return ConnectionLimit::Server;
}

// Who keeps a statement of a connection waiting for a lock, asked from a
// connection of its own while the wait lasts: the server names them only
// then (a row another session has not committed under the same key is no
// row the statement's connection can read once it gave up). Made, asked and
// read without blocking, between the waiting connection's own looks; the
// last answer that named somebody kept.
class WaitWatch {
public:
    WaitWatch(const QString& conninfo, int pid) : m_pid(QByteArray::number(pid))
    {
        const QByteArray info = conninfo.toUtf8();
        std::vector<const char*> keys(std::begin(kDefaultKeys), std::end(kDefaultKeys));
        std::vector<const char*> values;
        for (const QByteArray& v : defaultValues())
            values.push_back(v.constData());
        keys.push_back("dbname");
        values.push_back(info.constData());
        keys.push_back(nullptr);
        values.push_back(nullptr);
        m_c = PQconnectStartParams(keys.data(), values.data(), 1);
        if (!m_c || PQstatus(m_c) == CONNECTION_BAD)
            m_state = State::Failed;
    }
    ~WaitWatch()
    {
        if (m_c)
            PQfinish(m_c);
    }
    WaitWatch(const WaitWatch&) = delete;
    WaitWatch& operator=(const WaitWatch&) = delete;

    // What to poll it for; fd -1 while it waits for nothing (resting, failed).
    pollfd toPoll() const
    {
        if (m_state == State::Failed || m_state == State::Resting)
            return {-1, 0, 0};
        const bool writing = (m_state == State::Connecting && m_poll == PGRES_POLLING_WRITING) ||
                             (m_state == State::Asking && m_flushing);
        return {PQsocket(m_c), short(writing ? POLLOUT : POLLIN), 0};
    }
    // One step further, when its socket is ready or its rest is over.
    void step(bool ready)
    {
        switch (m_state) {
        case State::Connecting:
            if (!ready)
                return;
            m_poll = PQconnectPoll(m_c);
            if (m_poll == PGRES_POLLING_FAILED)
                m_state = State::Failed;
            else if (m_poll == PGRES_POLLING_OK && PQsetnonblocking(m_c, 1) == 0)
                ask();
            else if (m_poll == PGRES_POLLING_OK)
                m_state = State::Failed;
            return;
        case State::Asking:
            if (ready)
                read();
            return;
        case State::Resting:
            if (m_rest.hasExpired(kAskEveryMs))
                ask();
            return;
        case State::Failed:
            return;
        }
    }
    const QStringList& holders() const { return m_holders; }

private:
    // Asked again this often while the wait lasts: the holder may change.
    static constexpr qint64 kAskEveryMs = 100;
    enum class State { Connecting, Asking, Resting, Failed };

    void ask()
    {
        // Those that hold what it waits for; one that waits for a lock itself
        // (ahead of it in the queue for the same) only when nobody else does.
        const char* sql =
            "SELECT a.usename::text, a.wait_event_type IS NOT DISTINCT FROM 'Lock' FROM pg_stat_activity a "
            "WHERE a.pid = ANY (pg_blocking_pids($1::int)) AND a.usename IS NOT NULL ORDER BY 1";
        const char* values[] = {m_pid.constData()};
        if (!PQsendQueryParams(m_c, sql, 1, nullptr, values, nullptr, nullptr, 0)) {
            m_state = State::Failed;
            return;
        }
        m_state = State::Asking;
        m_flushing = PQflush(m_c) == 1;
    }
    void read()
    {
        if (m_flushing) {
            const int f = PQflush(m_c);
            if (f < 0)
                m_state = State::Failed;
            m_flushing = f == 1;
            return;
        }
        if (!PQconsumeInput(m_c)) {
            m_state = State::Failed;
            return;
        }
        if (PQisBusy(m_c))
            return;
        QStringList holding, waiting;
        bool failed = false;
        while (PGresult* r = PQgetResult(m_c)) {
            if (PQresultStatus(r) == PGRES_TUPLES_OK) {
                for (int i = 0; i < PQntuples(r); ++i) {
                    const QString who = QString::fromUtf8(PQgetvalue(r, i, 0));
                    QStringList& into = *PQgetvalue(r, i, 1) == 't' ? waiting : holding;
                    if (!into.contains(who))
                        into << who;
                }
            } else {
                failed = true;
            }
            PQclear(r);
        }
        if (failed) {
            m_state = State::Failed;
            return;
        }
        if (!holding.isEmpty() || !waiting.isEmpty())
            m_holders = holding.isEmpty() ? waiting : holding;
        m_state = State::Resting;
        m_rest.start();
    }

    PGconn* m_c = nullptr;
    QByteArray m_pid;
    State m_state = State::Connecting;
    PostgresPollingStatusType m_poll = PGRES_POLLING_WRITING;
    bool m_flushing = false;
    QElapsedTimer m_rest;
    QStringList m_holders;
};

// Calls the wait hook when it is due.
struct Ticker {
    QElapsedTimer all;
    qint64 next = kHookAfterMs;
    Ticker() { all.start(); }
    void tick()
    {
        if (waitHook() && all.elapsed() >= next) {
            next = all.elapsed() + kHookEveryMs;
            waitHook()();
        }
    }
};

}  // namespace

void SetWaitHook(std::function<void()> hook)
{
    waitHook() = std::move(hook);
}

WaitBounds::WaitBounds(int answerMs, int connectMs) : m_answer(t_answerMs), m_connect(t_connectMs)
{
    t_answerMs = answerMs;
    t_connectMs = connectMs;
}

WaitBounds::~WaitBounds()
{
    t_answerMs = m_answer;
    t_connectMs = m_connect;
}

void SetReconnectPrompt(std::function<bool(const vb::Error&)> prompt)
{
    reconnectPrompt() = std::move(prompt);
}

void SetReconnectedHook(std::function<void()> hook)
{
    reconnectedHook() = std::move(hook);
}

Connection::~Connection()
{
    Close();
}

void Connection::Open(const QString& conninfo)
{
    Close();
    m_conninfo = conninfo;
    connect(conninfo);
}

pg_conn* ConnectWithin(std::vector<const char*> keys, std::vector<const char*> values, int ms, bool* late)
{
    keys.insert(keys.begin(), std::begin(kDefaultKeys), std::end(kDefaultKeys));
    std::vector<const char*> defaults;
    for (const QByteArray& v : defaultValues())
        defaults.push_back(v.constData());
    values.insert(values.begin(), defaults.begin(), defaults.end());
    keys.push_back(nullptr);
    values.push_back(nullptr);
    *late = false;
    PGconn* c = PQconnectStartParams(keys.data(), values.data(), 1);
    if (!c || PQstatus(c) == CONNECTION_BAD)
        return c;
    // The server's refusal then carries its SQLSTATE, whatever language it speaks.
    PQsetErrorVerbosity(c, PQERRORS_VERBOSE);
    QElapsedTimer since;
    since.start();
    Ticker ticker;
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    while (state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED) {
        const qint64 left = ms - since.elapsed();
        if (left <= 0) {
            *late = true;
            break;
        }
        pollfd p{PQsocket(c), short(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        if (p.fd < 0)
            break;
        const int n = ::poll(&p, 1, int(std::min<qint64>(left, kSliceMs)));
        if (n < 0 && errno != EINTR)
            break;
        if (n > 0)
            state = PQconnectPoll(c);
        ticker.tick();
    }
    return c;
}

ConnectFailure ReadConnectFailure(pg_conn* c)
{
    // "FATAL:  3D000: ...": a SQLSTATE always holds a digit, the word before it none.
    static const QRegularExpression stateRe(QStringLiteral(":\\s+([0-9A-Z]*[0-9][0-9A-Z]*):\\s"));
    ConnectFailure f;
    QStringList lines;
    for (const QString& raw : QString::fromUtf8(PQerrorMessage(c)).split(u'\n', Qt::SkipEmptyParts)) {
        const QString l = raw.trimmed();
        if (l.startsWith(QLatin1String("LOCATION:"))) {
            if (!f.sqlState.isEmpty() && f.function.isEmpty())
                f.function = l.mid(9).section(u',', 0, 0).trimmed();
            continue;
        }
        for (auto it = stateRe.globalMatch(l); f.sqlState.isEmpty() && it.hasNext();) {
            const QString state = it.next().captured(1);
            if (state.size() == 5)
                f.sqlState = state;
        }
        lines << l;
    }
    f.message = lines.join(u' ');
    if (f.sqlState == QLatin1String("53300"))
        f.limit = limitOf(f.function, f.message);
    return f;
}

// Made within the connection bound; then non-blocking, so that no send waits
// without a bound either.
void Connection::connect(const QString& conninfo)
{
    const QByteArray info = conninfo.toUtf8();
    bool late = false;
    PGconn* c = ConnectWithin({"dbname"}, {info.constData()}, t_connectMs, &late);
    if (!c || late || PQstatus(c) != CONNECTION_OK) {
        const ConnectFailure f = c ? ReadConnectFailure(c) : ConnectFailure{};
        if (c)
            PQfinish(c);
        const QString m = late ? QStringLiteral("The server did not answer within %1 s.").arg(t_connectMs / 1000)
                          : c  ? f.message
                               : QStringLiteral("Out of memory.");
        // The server's refusal by its SQLSTATE (no connection free, starting,
        // a login or a database refused); no answer at all: not reached.
        if (!late && !f.sqlState.isEmpty()) {
            Error e(KindOfSqlState(f.sqlState.toLatin1().constData()), f.sqlState, m);
            e.limit = f.limit;
            throw e;
        }
        throw Error(ErrorKind::ConnectionLost, QStringLiteral("08001"), m);
    }
    PQsetnonblocking(c, 1);
    PQsetClientEncoding(c, "UTF8");
    // The server's notices (an object already there, skipped) are not the user's business.
    PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
    m_conn = c;
    m_lost = false;
    m_inTransaction = false;
    m_prepared.clear();
    m_session = {};
    PGresult* r = exec(sessionScript(), false);
    const qint64 started = PQntuples(r) > 0 ? QByteArray(PQgetvalue(r, 0, 0)).toLongLong() : 0;
    PQclear(r);
    m_session = {PQbackendPID(c), started};
    m_lockWaitMs = kSessionLockWaitMs;
    endLeft();
    if (m_onOpen)
        m_onOpen();
}

// The sessions earlier losses left are ended once, on the connection opened
// again. A loss on the way keeps them for the next opening; any other
// failure leaves them to the server's own bound.
void Connection::endLeft()
{
    if (m_left.empty())
        return;
    const std::vector<Session> left = std::move(m_left);
    m_left.clear();
    try {
        EndOwnSessions(*this, left);
    } catch (const Error& e) {
        if (e.kind != ErrorKind::ConnectionLost)
            return;
        m_left.insert(m_left.begin(), left.begin(), left.end());
        throw;
    }
}

int EndOwnSessions(Connection& cnx, const std::vector<Session>& sessions)
{
    QList<qint64> pids, starts;
    for (const Session& s : sessions) {
        pids << s.pid;
        starts << s.started;
    }
    // pg_terminate_backend with no timeout signals and returns: it does not
    // wait for the backend to end. The role's own backends only, whatever
    // other roles this one is a member of (which the server would let it end).
    return cnx
        .Scalar(QStringLiteral("SELECT count(*) FILTER (WHERE pg_terminate_backend(a.pid)) FROM pg_stat_activity a "
                               "JOIN unnest($1::int[], $2::bigint[]) AS s(pid, started) ON s.pid = a.pid "
                               "WHERE a.usename = session_user "
                               "AND (extract(epoch FROM a.backend_start) * 1000000)::bigint = s.started"),
                {QVariant::fromValue(pids), QVariant::fromValue(starts)})
        .toInt();
}

void Connection::Close()
{
    m_aside = false;
    clearAhead();
    if (m_conn)
        PQfinish(m_conn);
    m_conn = nullptr;
    m_lost = false;
    m_inTransaction = false;
    m_prepared.clear();
    m_session = {};
    m_left.clear();
}

QStringList Connection::HoldersOfLastWait()
{
    const bool attendu = std::exchange(m_waited, false);
    const QString contexte = std::exchange(m_waitedContext, QString());
    const QString lecture = std::exchange(m_waitedRead, QString());
    const qint64 tour = std::exchange(m_waitedTurn, 0);
    // Those the server named while the statement waited, whatever it waited for.
    QStringList roles = std::exchange(m_waitedHolders, {});
    if (!attendu || m_inTransaction || !m_conn)
        return {};
    const auto add = [&roles](const Result& r) {
        for (const QVariantList& row : r.rows)
            if (!roles.contains(row.value(0).toString()))
                roles << row.value(0).toString();
    };
    // A turn: the sessions that hold its lock, not those that wait for it too.
    if (tour != 0) {
        add(Execute(
            QStringLiteral(
                "SELECT DISTINCT a.usename::text FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
                "WHERE l.locktype = 'advisory' AND l.granted AND l.pid <> pg_backend_pid() "
                "AND a.usename IS NOT NULL AND l.classid::bigint = $1 AND l.objid::bigint = $2 "
                "AND l.objsubid = 1 "
                "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
                "ORDER BY 1"),
            {tour >> 32, tour & 0xFFFFFFFF}));
        return accountNames(roles);
    }
    // What the server still shows, besides: anything it refuses leaves those
    // the wait named.
    try {
        add(heldRowOrTable(contexte, lecture, !roles.isEmpty()));
    } catch (const Error&) {
    }
    return accountNames(roles);
}

Result Connection::heldRowOrTable(const QString& contexte, const QString& lecture, bool named)
{
    // A row of a table waited for, when this session can still read it:
    // whoever holds it is the transaction its xmax names (one locker, or the
    // members of a lock several share, of whom the wait saw only the first).
    // An index's entry (a row another session has not committed under the
    // same key), or a row this session cannot read: the wait named him.
    static const QRegularExpression rangee(
        QStringLiteral("tuple \\((\\d+,\\d+)\\) in relation \"([^\"]+)\""));
    const QRegularExpressionMatch m = rangee.match(contexte);
    if (m.hasMatch()) {
        const QVariant table =
            Scalar(QStringLiteral("SELECT quote_ident(relname) FROM pg_class WHERE relkind = 'r' AND oid = "
                                  "to_regclass(quote_ident($1))"),
                   {m.captured(2)});
        if (!table.isValid())
            return {};
        const QString xmax =
            Scalar(QStringLiteral("SELECT xmax::text FROM %1 WHERE ctid = $1::tid").arg(table.toString()),
                   {QStringLiteral("(%1)").arg(m.captured(1))})
                .toString();
        if (xmax.isEmpty() || xmax == QLatin1String("0"))
            return {};
        const QString qui = QStringLiteral(
            "SELECT DISTINCT a.usename::text FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
            "WHERE l.locktype = 'transactionid' AND l.granted AND l.pid <> pg_backend_pid() "
            "AND a.usename IS NOT NULL AND l.transactionid::text = ANY(string_to_array($1, ',')) ORDER BY 1");
        Result r = Execute(qui, {xmax});
        if (r.rows.empty()) {
            // No transaction of that id: the members of a lock several share.
            try {
                QStringList xids;
                for (const QVariantList& row :
                     Execute(QStringLiteral("SELECT xid::text FROM pg_get_multixact_members($1::xid)"), {xmax}).rows)
                    xids << row.value(0).toString();
                if (!xids.isEmpty())
                    r = Execute(qui, {xids.join(u',')});
            } catch (const Error&) {
            }
        }
        return r;
    }
    if (named)
        return {};
    // Not watched (a wait shorter than the watch's start, or its connection
    // refused): a table held whole. Only a lock a save's own could not live
    // beside (another save's RowExclusiveLock keeps nobody waiting); a plain
    // read's, only one held against readers, on a table it names where one
    // is so held (the catalog's functions it calls read others).
    const QStringList tables = tablesOfPlainRead(lecture);
    const QString modes =
        tables.isEmpty() ? QStringLiteral("ShareLock,ShareRowExclusiveLock,ExclusiveLock,AccessExclusiveLock")
                         : QStringLiteral("AccessExclusiveLock");
    for (const QString& noms : {tables.join(u' '), QString()}) {
        Result r = Execute(
            QStringLiteral(
                "SELECT DISTINCT a.usename::text FROM pg_locks l "
                "JOIN pg_stat_activity a ON a.pid = l.pid JOIN pg_class c ON c.oid = l.relation "
                "WHERE l.locktype = 'relation' AND l.granted AND l.mode = ANY(string_to_array($1, ',')) "
                "AND ($2::text = '' OR c.relname = ANY(string_to_array($2, ' '))) "
                "AND l.pid <> pg_backend_pid() AND a.usename IS NOT NULL AND c.relkind = 'r' "
                "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
                "AND c.relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema()) "
                "ORDER BY 1"),
            {modes, noms});
        if (!r.rows.empty() || noms.isEmpty())
            return r;
    }
    return {};
}

QStringList Connection::HoldersOfCellar()
{
    if (!m_conn || m_inTransaction)
        return {};
    QStringList roles;
    for (const QVariantList& row :
         Execute(QStringLiteral(
                     "SELECT DISTINCT a.usename::text FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
                     "WHERE l.granted AND l.pid <> pg_backend_pid() AND a.usename IS NOT NULL "
                     "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
                     "AND ((l.locktype = 'advisory' AND l.classid::bigint = $1 AND l.objid::bigint = $2 "
                     "AND l.objsubid = 2) OR (l.locktype = 'relation' AND l.relation IN (SELECT oid FROM pg_class "
                     "WHERE relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema())))) "
                     "ORDER BY 1"),
                 {kLockSpace, kCellarLock})
             .rows)
        roles << row.value(0).toString();
    return accountNames(roles);
}

QStringList Connection::accountNames(const QStringList& roles)
{
    if (roles.isEmpty())
        return {};
    // A cellar's account is told by its own name.
    QHash<QString, QString> noms;
    try {
        if (Scalar(QStringLiteral("SELECT to_regclass('vadu_roles.account') IS NOT NULL")).toBool()) {
            const Result comptes = Execute(QStringLiteral("SELECT role, name FROM vadu_roles.account "
                                                          "WHERE role = ANY(string_to_array($1, E'\\n'))"),
                                           {roles.join(u'\n')});
            for (const QVariantList& row : comptes.rows)
                noms.insert(row.value(0).toString(), row.value(1).toString());
        }
    } catch (const Error&) {
        // Accounts this login may not read: named by their roles.
    }
    QStringList out;
    for (const QString& role : roles)
        out << noms.value(role, role);
    return out;
}

int Connection::ServerVersion() const
{
    return m_conn ? PQserverVersion(m_conn) : 0;
}

pg_conn* Connection::live()
{
    if (m_aside)
        settleAside();
    if (!m_ahead.empty())
        settleAhead();
    if (m_conn)
        return m_conn;
    if (!m_lost)
        throw Error(ErrorKind::ConnectionLost, QString(), QStringLiteral("The connection is closed."));
    if (m_inTransaction)
        throw Error(ErrorKind::ConnectionLost, QStringLiteral("08006"),
                    QStringLiteral("The connection to the server was lost, and the transaction under way with it."));
    reopen();
    return m_conn;
}

// Opened again on the same conninfo; while it cannot be, the program is asked
// whether to try again.
void Connection::reopen()
{
    for (;;) {
        try {
            connect(m_conninfo);
            if (reconnectedHook())
                reconnectedHook()();
            return;
        } catch (Error& e) {
            if (!reconnectPrompt() || g_prompting)
                throw;
            bool again = false;
            g_prompting = true;
            try {
                again = reconnectPrompt()(e);
            } catch (...) {
                g_prompting = false;
                throw;
            }
            g_prompting = false;
            if (!again) {
                e.told = true;
                throw;
            }
        }
    }
}

void Connection::drop()
{
    if (m_onLost)
        m_onLost();
    clearAhead();
    if (m_conn)
        PQfinish(m_conn);
    m_conn = nullptr;
    m_prepared.clear();
    // The server may not know yet that its end of the link is gone.
    if (m_session.pid)
        m_left.push_back(m_session);
    m_session = {};
    // Without reconnection, closed for good.
    m_lost = m_reconnect;
    if (!m_lost)
        m_inTransaction = false;
}

void Connection::settleAside()
{
    m_aside = false;
    if (!m_conn)
        return;
    try {
        PQclear(collect(false));
    } catch (const Error&) {
        // Lost (dropped by then): the statement that comes opens it again.
    }
}

bool Connection::SendAside(const QString& sql)
{
    if (m_aside || !m_ahead.empty() || !m_conn || m_inTransaction ||
        PQtransactionStatus(m_conn) != PQTRANS_IDLE || PQisBusy(m_conn))
        return false;
    if (!PQsendQueryParams(m_conn, sql.toUtf8().constData(), 0, nullptr, nullptr, nullptr, nullptr, 1))
        return false;
    m_aside = true;
    m_asideSent.start();
    if (PQflush(m_conn) < 0)
        drop();
    return true;
}

Connection::Aside Connection::TakeAside(Result* out)
{
    if (!m_aside)
        return Aside::None;
    if (!m_conn) {
        m_aside = false;
        return Aside::None;
    }
    if (PQflush(m_conn) < 0 || !PQconsumeInput(m_conn) || PQstatus(m_conn) != CONNECTION_OK) {
        m_aside = false;
        drop();
        return Aside::None;
    }
    if (PQisBusy(m_conn)) {
        if (m_asideSent.elapsed() < t_answerMs)
            return Aside::Waiting;
        // A link that stays silent: lost, as a statement's wait would find it.
        m_aside = false;
        drop();
        return Aside::None;
    }
    m_aside = false;
    PGresult* kept = nullptr;
    while (PGresult* r = PQgetResult(m_conn)) {
        if (!kept && PQresultStatus(r) == PGRES_TUPLES_OK)
            kept = r;
        else
            PQclear(r);
    }
    if (!kept)
        return Aside::None;
    *out = {};
    for (int j = 0; j < PQnfields(kept); ++j)
        out->columns << QString::fromUtf8(PQfname(kept, j));
    for (int i = 0; i < PQntuples(kept); ++i) {
        QVariantList row;
        for (int j = 0; j < PQnfields(kept); ++j)
            row << value(kept, i, j);
        out->rows.push_back(std::move(row));
    }
    PQclear(kept);
    return Aside::Done;
}

bool Connection::ConsumeInput()
{
    if (!m_conn)
        return false;
    if (PQconsumeInput(m_conn) && PQstatus(m_conn) == CONNECTION_OK)
        return true;
    drop();
    return false;
}

void Connection::lose(const QString& m, const QString& state, bool write)
{
    drop();
    Error e(ErrorKind::ConnectionLost, state.isEmpty() ? QStringLiteral("08006") : state, m);
    e.write = write;
    throw e;
}

pg_result* Connection::checked(pg_result* r, bool write)
{
    const ExecStatusType s = PQresultStatus(r);
    if (m_conn && PQstatus(m_conn) == CONNECTION_OK) {
        const PGTransactionStatusType t = PQtransactionStatus(m_conn);
        m_inTransaction = t == PQTRANS_INTRANS || t == PQTRANS_INERROR;
    }
    const QStringList watched = std::exchange(m_watched, {});
    if (r && (s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK || s == PGRES_EMPTY_QUERY || s == PGRES_COPY_IN))
        return r;
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    QString m = message(r ? PQresultErrorMessage(r) : "");
    if (m.isEmpty() && m_conn)
        m = message(PQerrorMessage(m_conn));
    const QString sqlState = QString::fromLatin1(state ? state : "");
    const QByteArray contexte(r ? PQresultErrorField(r, PG_DIAG_CONTEXT) : nullptr);
    const QString detail = QString::fromUtf8(r ? PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL) : nullptr);
    PQclear(r);
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK)
        lose(m, sqlState, write);
    Error e(KindOfSqlState(state), sqlState, m);
    e.write = write;
    e.detail = detail;
    if (sqlState == QLatin1String(kLockNotHad)) {
        m_waited = true;
        m_waitedTurn = 0;
        m_waitedContext = QString::fromUtf8(contexte);
        m_waitedRead = write ? QString() : m_statement;
        m_waitedHolders = watched;
    }
    throw e;
}

// Until what was sent is out, and with answer its answer in (or a failure of the link).
// A wait past a third of the lock wait is watched (WaitWatch), on a connection that asks it.
void Connection::await(bool write, bool answer)
{
    pg_conn* c = m_conn;
    QElapsedTimer quiet, since;
    quiet.start();
    since.start();
    Ticker ticker;
    std::optional<WaitWatch> watch;
    // What the watch learnt goes with the answer, whatever ends the wait.
    struct Keep {
        std::optional<WaitWatch>& watch;
        QStringList& into;
        ~Keep()
        {
            if (watch && !watch->holders().isEmpty())
                into = watch->holders();
        }
    } keep{watch, m_watched};
    const qint64 watchAfter = std::max<qint64>(m_lockWaitMs / 3, 1);
    // A lock wait too short to be watched (a look without waiting) is not.
    const bool watches = m_watchWaits && answer && m_session.pid && m_lockWaitMs >= kWatchedWaitMs;
    for (;;) {
        const int flushed = PQflush(c);
        if (flushed < 0)
            lose(message(PQerrorMessage(c)), {}, write);
        if (flushed == 0 && (!answer || !PQisBusy(c)))
            return;
        const qint64 left = t_answerMs - quiet.elapsed();
        if (left <= 0)
            lose(QStringLiteral("The server did not answer for %1 s.").arg(t_answerMs / 1000), {}, write);
        if (watches && !watch && since.elapsed() >= watchAfter)
            watch.emplace(m_conninfo, m_session.pid);
        // Woken when the watch is due to start.
        const qint64 slice =
            watches && !watch ? std::min<qint64>(kSliceMs, watchAfter - since.elapsed()) : kSliceMs;
        pollfd p[2] = {{PQsocket(c), short(POLLIN | (flushed ? POLLOUT : 0)), 0},
                       watch ? watch->toPoll() : pollfd{-1, 0, 0}};
        if (p[0].fd < 0)
            lose(message(PQerrorMessage(c)), {}, write);
        const int n = ::poll(p, p[1].fd < 0 ? 1 : 2, int(std::min<qint64>(left, std::max<qint64>(slice, 1))));
        if (n < 0 && errno != EINTR)
            lose(QString::fromLocal8Bit(std::strerror(errno)), {}, write);
        if (watch)
            watch->step(n > 0 && p[1].revents != 0);
        if (n > 0 && p[0].revents != 0) {
            quiet.restart();
            if (p[0].revents & (POLLIN | POLLERR | POLLHUP)) {
                // A connection the server ended: its last words are read as the result.
                const bool read = PQconsumeInput(c) && PQstatus(c) == CONNECTION_OK;
                if (!read && answer)
                    return;
                if (!read)
                    lose(message(PQerrorMessage(c)), {}, write);
            }
        }
        ticker.tick();
    }
}

// The answer to what was sent: its last result, or the first that failed.
pg_result* Connection::collect(bool write)
{
    PGresult* kept = nullptr;
    for (;;) {
        await(write);
        PGresult* r = PQgetResult(m_conn);
        if (!r)
            return kept;
        const ExecStatusType s = PQresultStatus(r);
        if (s == PGRES_COPY_IN || s == PGRES_COPY_OUT || s == PGRES_COPY_BOTH) {
            PQclear(kept);
            return r;
        }
        if (kept && PQresultStatus(kept) == PGRES_FATAL_ERROR) {
            PQclear(r);
        } else {
            PQclear(kept);
            kept = r;
        }
    }
}

pg_result* Connection::exec(const QByteArray& sql, bool write)
{
    pg_conn* c = live();
    if (!PQsendQuery(c, sql.constData()))
        return checked(nullptr, write);
    return checked(collect(write), write);
}

}  // namespace adodb::pg
