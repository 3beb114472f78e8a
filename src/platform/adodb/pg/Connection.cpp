#include "platform/adodb/pg/Connection.h"
#include "platform/adodb/pg/Wire.h"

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
#include <utility>

namespace adodb::pg {

using namespace wire;

QByteArray NumberText(double d)
{
    if (std::isnan(d))
        return QByteArrayLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
    char text[32];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, d);
    return QByteArray(text, r.ptr - text);
}

namespace {

// Statements kept prepared on one connection before they are let go.
constexpr qsizetype kKeptStatements = 2000;

QVariant value(const PGresult* r, int row, int col)
{
    if (PQgetisnull(r, row, col))
        return {};
    const char* p = PQgetvalue(r, row, col);
    const int n = PQgetlength(r, row, col);
    switch (PQftype(r, col)) {
    case kBool:
        return bool(n > 0 && p[0]);
    case kInt2:
        return int(bigEndian<int16_t>(p));
    case kInt4:
        return int(bigEndian<int32_t>(p));
    case kInt8:
        return qlonglong(bigEndian<int64_t>(p));
    case kOid:
        return uint(bigEndian<uint32_t>(p));
    case kFloat4:
        return double(bigEndian<float>(p));
    case kFloat8:
        return bigEndian<double>(p);
    case kNumeric:
        return NumericValue(p, n);
    case kText:
    case kVarChar:
    case kBpChar:
    case kName:
    case kChar:
        return QString::fromUtf8(p, n);
    default:
        return QByteArray(p, n);
    }
}

QString message(const char* m)
{
    return QString::fromUtf8(m).trimmed();
}

// A statement that may change the schema: all but the plain reads, writes and
// transaction words.
bool isDesign(const QString& sql)
{
    static const char* const plain[] = {"SELECT", "INSERT", "UPDATE", "DELETE", "WITH", "VALUES", "BEGIN",
                                        "COMMIT", "ROLLBACK", "SAVEPOINT", "RELEASE", "SET", "SHOW"};
    const QString s = sql.trimmed();
    for (const char* w : plain)
        if (s.startsWith(QLatin1String(w), Qt::CaseInsensitive))
            return false;
    return true;
}

bool isWrite(const QString& sql)
{
    for (const char* w : {"INSERT", "UPDATE", "DELETE", "COMMIT"})
        if (sql.startsWith(QLatin1String(w), Qt::CaseInsensitive))
            return true;
    return false;
}

// Values as libpq sends them: their bytes, lengths and forms.
struct Envoi {
    std::vector<const char*> data;
    std::vector<int> lengths, formats;
    explicit Envoi(const std::vector<Param>& values)
    {
        data.reserve(values.size());
        lengths.reserve(values.size());
        formats.reserve(values.size());
        for (const Param& p : values) {
            data.push_back(p.null ? nullptr : p.data.constData());
            lengths.push_back(int(p.data.size()));
            formats.push_back(p.binary ? 1 : 0);
        }
    }
    int count() const { return int(data.size()); }
};

}  // namespace

// numeric in binary: digit count, weight, sign, scale, then base-10000 digits.
double NumericValue(const char* p, int n)
{
    if (n < 8)
        return 0;
    const int ndigits = bigEndian<int16_t>(p);
    const int weight = bigEndian<int16_t>(p + 2);
    const uint16_t sign = bigEndian<uint16_t>(p + 4);
    if (sign == 0xC000)
        return std::nan("");
    QByteArray s = sign == 0x4000 ? "-" : "";
    QByteArray digits;
    for (int i = 0; i < ndigits && 8 + 2 * i + 1 < n; ++i)
        digits += QByteArray::number(bigEndian<int16_t>(p + 8 + 2 * i)).rightJustified(4, '0');
    s += (digits.isEmpty() ? QByteArray("0") : digits) + "e" + QByteArray::number(4 * (weight + 1 - ndigits));
    return s.toDouble();
}

Param ParamOf(const QVariant& v)
{
    Param p;
    if (!v.isValid() || v.isNull()) {
        p.null = true;
        return p;
    }
    // A list of ids: an array in the server's text form.
    if (v.metaType() == QMetaType::fromType<QList<qint64>>() || v.typeId() == QMetaType::QVariantList) {
        QByteArrayList ids;
        if (v.typeId() == QMetaType::QVariantList)
            for (const QVariant& id : v.toList())
                ids << QByteArray::number(id.toLongLong());
        else
            for (const qint64 id : v.value<QList<qint64>>())
                ids << QByteArray::number(id);
        p.data = '{' + ids.join(',') + '}';
        return p;
    }
    switch (v.typeId()) {
    case QMetaType::QByteArray:
        p.data = v.toByteArray();
        p.binary = true;
        break;
    case QMetaType::Bool:
        p.data = v.toBool() ? "-1" : "0";  // the program's Booleans
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        p.data = QByteArray::number(v.toLongLong());
        break;
    case QMetaType::QDate:
        p.data = NumberText(vb::toOle(v.toDate()));
        break;
    case QMetaType::QDateTime:
        p.data = NumberText(vb::toOle(v.toDateTime()));
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        p.data = NumberText(v.toDouble());
        break;
    default:
        p.data = v.toString().toUtf8();
    }
    return p;
}

namespace {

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
    return "SET lock_timeout = 5000; SET tcp_keepalives_idle = " + QByteArray::number(kKeepaliveIdle) +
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
    if (!attendu || m_inTransaction || !m_conn)
        return {};
    QStringList roles;
    // A row waited for: the server names it; whoever holds it is the
    // transaction its xmax names (one locker, or the members of a shared lock).
    static const QRegularExpression rangee(
        QStringLiteral("tuple \\((\\d+,\\d+)\\) in relation \"([^\"]+)\""));
    const QRegularExpressionMatch m = rangee.match(contexte);
    if (m.hasMatch()) {
        const QString xmax =
            Scalar(QStringLiteral("SELECT xmax::text FROM %1 WHERE ctid = $1::tid")
                       .arg(Scalar(QStringLiteral("SELECT quote_ident($1)"), {m.captured(2)}).toString()),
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
        for (const QVariantList& row : r.rows)
            roles << row.value(0).toString();
    } else {
        // A table held whole: only a lock a save's own could not live beside
        // (another save's RowExclusiveLock keeps nobody waiting).
        const Result r = Execute(QStringLiteral(
            "SELECT DISTINCT a.usename::text FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
            "JOIN pg_class c ON c.oid = l.relation "
            "WHERE l.locktype = 'relation' AND l.granted "
            "AND l.mode IN ('ShareLock', 'ShareRowExclusiveLock', 'ExclusiveLock', 'AccessExclusiveLock') "
            "AND l.pid <> pg_backend_pid() AND a.usename IS NOT NULL AND c.relkind = 'r' "
            "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
            "AND c.relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema()) ORDER BY 1"));
        for (const QVariantList& row : r.rows)
            roles << row.value(0).toString();
    }
    if (roles.isEmpty())
        return {};
    // A cellar's account is told by its own name.
    QHash<QString, QString> noms;
    if (Scalar(QStringLiteral("SELECT to_regclass('vadu_roles.account') IS NOT NULL")).toBool()) {
        const Result comptes = Execute(QStringLiteral("SELECT role, name FROM vadu_roles.account "
                                                      "WHERE role = ANY(string_to_array($1, E'\\n'))"),
                                       {roles.join(u'\n')});
        for (const QVariantList& row : comptes.rows)
            noms.insert(row.value(0).toString(), row.value(1).toString());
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
    if (r && (s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK || s == PGRES_EMPTY_QUERY || s == PGRES_COPY_IN))
        return r;
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    QString m = message(r ? PQresultErrorMessage(r) : "");
    if (m.isEmpty() && m_conn)
        m = message(PQerrorMessage(m_conn));
    const QString sqlState = QString::fromLatin1(state ? state : "");
    const QByteArray contexte(r ? PQresultErrorField(r, PG_DIAG_CONTEXT) : nullptr);
    PQclear(r);
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK)
        lose(m, sqlState, write);
    Error e(KindOfSqlState(state), sqlState, m);
    e.write = write;
    if (sqlState == QLatin1String(kLockNotHad)) {
        m_waited = true;
        m_waitedContext = QString::fromUtf8(contexte);
    }
    throw e;
}

// Until what was sent is out, and with answer its answer in (or a failure of the link).
void Connection::await(bool write, bool answer)
{
    pg_conn* c = m_conn;
    QElapsedTimer quiet;
    quiet.start();
    Ticker ticker;
    for (;;) {
        const int flushed = PQflush(c);
        if (flushed < 0)
            lose(message(PQerrorMessage(c)), {}, write);
        if (flushed == 0 && (!answer || !PQisBusy(c)))
            return;
        const qint64 left = t_answerMs - quiet.elapsed();
        if (left <= 0)
            lose(QStringLiteral("The server did not answer for %1 s.").arg(t_answerMs / 1000), {}, write);
        pollfd p{PQsocket(c), short(POLLIN | (flushed ? POLLOUT : 0)), 0};
        if (p.fd < 0)
            lose(message(PQerrorMessage(c)), {}, write);
        const int n = ::poll(&p, 1, int(std::min<qint64>(left, kSliceMs)));
        if (n < 0 && errno != EINTR)
            lose(QString::fromLocal8Bit(std::strerror(errno)), {}, write);
        if (n > 0) {
            quiet.restart();
            if (p.revents & (POLLIN | POLLERR | POLLHUP)) {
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

void Connection::ExecuteScript(const QString& sql)
{
    if (isDesign(sql))
        ++m_designs;
    PQclear(exec(sql.toUtf8(), isWrite(sql)));
}

QByteArray Connection::newName()
{
    if (m_prepared.size() >= kKeptStatements) {
        // Texts made anew for each use (lists of values) would be kept for
        // ever: the server forgets them all, and they are prepared again.
        PQclear(exec("DEALLOCATE ALL", false));
        m_prepared.clear();
    }
    return "vadu" + QByteArray::number(++m_named);
}

Prepared Connection::described(const QByteArray& name, const QString& sql, pg_result* d)
{
    Prepared p;
    p.name = name;
    p.design = isDesign(sql);
    for (int i = 0; i < PQnparams(d); ++i)
        p.parameters.push_back(PQparamtype(d, i));
    for (int i = 0; i < PQnfields(d); ++i)
        p.columns.push_back({QString::fromUtf8(PQfname(d, i)), PQftype(d, i), PQftable(d, i), PQftablecol(d, i)});
    return p;
}

const Prepared* Connection::Prepared_(const QString& sql) const
{
    const auto it = m_prepared.constFind(sql);
    return it == m_prepared.cend() ? nullptr : &*it;
}

const Prepared& Connection::Prepare(const QString& sql)
{
    pg_conn* c = live();
    auto it = m_prepared.find(sql);
    if (it != m_prepared.end())
        return *it;
    const QByteArray name = newName();
    PGresult* d = nullptr;
    try {
        d = prepareAndDescribe(c, name, sql.toUtf8());
    } catch (const Error& e) {
        // Preparing changes nothing: cut by a loss, it is done again on the connection opened again.
        if (e.kind != ErrorKind::ConnectionLost || !m_lost || m_inTransaction || e.told)
            throw;
        d = prepareAndDescribe(live(), name, sql.toUtf8());
    }
    Prepared p = described(name, sql, d);
    PQclear(d);
    return *m_prepared.insert(sql, std::move(p));
}

pg_result* Connection::PrepareAndRun(const QString& sql, const std::vector<Param>& values, const Prepared** out)
{
    const bool write = isWrite(sql);
    pg_conn* c = live();
    const QByteArray name = newName();
    const QByteArray text = sql.toUtf8();
    const Envoi e(values);
    if (!PQenterPipelineMode(c))
        checked(nullptr, write);
    // The prepare's answer, the description's, the run's.
    if (!PQsendPrepare(c, name.constData(), text.constData(), 0, nullptr) ||
        !PQsendDescribePrepared(c, name.constData()) ||
        !PQsendQueryPrepared(c, name.constData(), e.count(), e.data.data(), e.lengths.data(), e.formats.data(), 1) ||
        !PQpipelineSync(c))
        lose(message(PQerrorMessage(c)), {}, write);
    const std::vector<PGresult*> answers = pipelineAnswers(3, write);
    for (size_t i = 0; i < 2; ++i)
        if (PQresultStatus(answers[i]) != PGRES_COMMAND_OK) {
            for (size_t k = 0; k < answers.size(); ++k)
                if (k != i)
                    PQclear(answers[k]);
            checked(answers[i], write);  // raises
        }
    const Prepared& p = *m_prepared.insert(sql, described(name, sql, answers[1]));
    if (p.design)
        ++m_designs;
    *out = &p;
    PQclear(answers[0]);
    PQclear(answers[1]);
    return checked(answers[2], write);
}

// The statement prepared and described in one round trip: both sent with one
// Sync (libpq's pipeline mode), the description taken once the prepare went
// through. A failed prepare skips the description; its error is raised, the
// connection left out of pipeline mode.
pg_result* Connection::prepareAndDescribe(pg_conn* c, const QByteArray& name, const QByteArray& sql)
{
    if (!PQenterPipelineMode(c)) {
        if (!PQsendPrepare(c, name.constData(), sql.constData(), 0, nullptr))
            checked(nullptr, false);
        PQclear(checked(collect(false), false));
        if (!PQsendDescribePrepared(c, name.constData()))
            checked(nullptr, false);
        return checked(collect(false), false);
    }
    if (!PQsendPrepare(c, name.constData(), sql.constData(), 0, nullptr) || !PQsendDescribePrepared(c, name.constData()) ||
        !PQpipelineSync(c))
        lose(message(PQerrorMessage(c)), {}, false);
    // The prepare's answer, the description's.
    const std::vector<PGresult*> answers = pipelineAnswers(2, false);
    if (PQresultStatus(answers[0]) != PGRES_COMMAND_OK) {
        PQclear(answers[1]);
        checked(answers[0], false);  // raises
    }
    PQclear(answers[0]);
    return checked(answers[1], false);
}

pg_result* Connection::Run(const QString& sql, const std::vector<Param>& values, bool binary, bool rerun)
{
    // Whether the loss may be mended by running it again: a read, outside a transaction.
    const bool again = rerun && m_reconnect && !m_inTransaction;
    try {
        // A text new to the connection: prepared, described and run in one
        // round trip (its values' form is the caller's, whatever their types).
        if (binary && !Prepared_(sql)) {
            const Prepared* described = nullptr;
            return PrepareAndRun(sql, values, &described);
        }
        // Prepared first: a preparation cut by a loss is made again on the
        // connection opened again, which the statement then goes to.
        const Prepared& prepared = Prepare(sql);
        const QByteArray name = prepared.name;
        if (prepared.design)
            ++m_designs;
        pg_conn* c = live();
        const Envoi e(values);
        const bool write = isWrite(sql);
        if (!PQsendQueryPrepared(c, name.constData(), e.count(), e.data.data(), e.lengths.data(), e.formats.data(),
                                 binary ? 1 : 0))
            return checked(nullptr, write);
        PGresult* r = collect(write);
        const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        if (state && std::strcmp(state, "0A000") == 0 && PQtransactionStatus(c) == PQTRANS_IDLE && !m_retrying) {
            // The table changed shape since the statement was kept (an upgrade
            // added a column): prepared again, outside a transaction only, as
            // the failure ended the caller's.
            PQclear(r);
            PQclear(exec("DEALLOCATE " + name, false));
            m_prepared.remove(sql);
            m_retrying = true;
            try {
                PGresult* once = Run(sql, values, binary);
                m_retrying = false;
                return once;
            } catch (...) {
                m_retrying = false;
                throw;
            }
        }
        return checked(r, write);
    } catch (const Error& e) {
        if (!again || e.kind != ErrorKind::ConnectionLost || !m_lost || e.told)
            throw;
    }
    // Cut by the loss: once more, on the connection opened again.
    return Run(sql, values, binary, false);
}

// The answers to n commands sent in pipeline mode, then their Sync's: each
// command's first result, in order (the caller's to clear); the connection
// left out of pipeline mode with leave. A link that fails on the way is lost.
std::vector<pg_result*> Connection::pipelineAnswers(size_t n, bool write, bool leave)
{
    pg_conn* c = m_conn;
    const auto next = [&] {
        await(write);
        return PQgetResult(c);
    };
    std::vector<PGresult*> out;
    out.reserve(n);
    try {
        // Each command's answer is followed by a null; the Sync's own closes the exchange.
        for (size_t i = 0; i < n; ++i) {
            PGresult* kept = nullptr;
            while (PGresult* r = next()) {
                if (!kept)
                    kept = r;
                else
                    PQclear(r);
            }
            if (!kept)
                lose(message(PQerrorMessage(c)), {}, write);
            out.push_back(kept);
        }
        while (PGresult* r = next()) {
            const bool synced = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
            PQclear(r);
            if (synced)
                break;
        }
    } catch (...) {
        for (PGresult* r : out)
            PQclear(r);
        throw;
    }
    if (leave)
        PQexitPipelineMode(c);
    return out;
}

bool Connection::SendAhead(const std::vector<Ahead>& reads)
{
    if (reads.empty() || !m_conn || m_inTransaction)
        return false;
    try {
        live();
        // Room for the new ones first: a name given now is not let go before its answer.
        if (m_prepared.size() + qsizetype(reads.size()) >= kKeptStatements) {
            PQclear(exec("DEALLOCATE ALL", false));
            m_prepared.clear();
        }
        pg_conn* c = m_conn;
        if (PQtransactionStatus(c) != PQTRANS_IDLE || !PQenterPipelineMode(c))
            return false;
        QHash<QString, QByteArray> nouveaux;  // texts prepared on the way, by name
        for (const Ahead& a : reads) {
            Sent s{a, {}, false, false, nullptr};
            if (const Prepared* p = Prepared_(a.sql)) {
                s.name = p->name;
            } else if (const auto n = nouveaux.constFind(a.sql); n != nouveaux.cend()) {
                s.name = *n;
            } else {
                s.name = newName();
                s.prepares = true;
                nouveaux.insert(a.sql, s.name);
            }
            m_ahead.push_back(std::move(s));
            const Sent& e = m_ahead.back();
            const Envoi v(e.read.values);
            const QByteArray text = e.read.sql.toUtf8();
            if ((e.prepares && (!PQsendPrepare(c, e.name.constData(), text.constData(), 0, nullptr) ||
                                !PQsendDescribePrepared(c, e.name.constData()))) ||
                !PQsendQueryPrepared(c, e.name.constData(), v.count(), v.data.data(), v.lengths.data(),
                                     v.formats.data(), e.read.binary ? 1 : 0) ||
                !PQpipelineSync(c))
                lose(message(PQerrorMessage(c)), {}, false);
        }
        // What can go goes now; the answers are read as they are asked for.
        await(false, false);
    } catch (const Error&) {
        // Lost (dropped by then): each read meets it again the usual way.
        return false;
    }
    m_aheadStopped = false;
    return true;
}

void Connection::takeInAhead(size_t upTo)
{
    for (; m_aheadIn <= upTo && m_aheadIn < m_ahead.size(); ++m_aheadIn) {
        Sent& s = m_ahead[m_aheadIn];
        const bool last = m_aheadIn + 1 == m_ahead.size();
        // Its prepare's and description's answers, then its run's; a failed
        // prepare skips the others.
        std::vector<PGresult*> a = pipelineAnswers(s.prepares ? 3 : 1, false, last);
        PGresult* run = a.back();
        bool ok = PQresultStatus(run) == PGRES_TUPLES_OK;
        if (s.prepares) {
            ok = ok && PQresultStatus(a[0]) == PGRES_COMMAND_OK && PQresultStatus(a[1]) == PGRES_COMMAND_OK;
            if (PQresultStatus(a[0]) == PGRES_COMMAND_OK && PQresultStatus(a[1]) == PGRES_COMMAND_OK)
                m_prepared.insert(s.read.sql, described(s.name, s.read.sql, a[1]));
            PQclear(a[0]);
            PQclear(a[1]);
        }
        if (ok)
            s.result = run;
        else
            PQclear(run);
    }
}

pg_result* Connection::TakeAhead(const QString& sql, const std::vector<Param>& values, const Prepared** out)
{
    if (!HasAhead())
        return nullptr;
    size_t k = 0;
    while (k < m_ahead.size() &&
           (m_ahead[k].taken || m_ahead[k].read.sql != sql || m_ahead[k].read.values != values))
        ++k;
    if (k == m_ahead.size())
        return nullptr;
    try {
        takeInAhead(k);
    } catch (const Error&) {
        // Lost (dropped by then): the read is run again the usual way.
        return nullptr;
    }
    Sent& s = m_ahead[k];
    s.taken = true;
    PGresult* r = std::exchange(s.result, nullptr);
    *out = Prepared_(sql);
    if (r && !*out) {
        PQclear(r);
        r = nullptr;
    }
    if (m_aheadIn == m_ahead.size() &&
        std::all_of(m_ahead.cbegin(), m_ahead.cend(), [](const Sent& e) { return e.taken; }))
        clearAhead();
    return r;
}

void Connection::settleAhead()
{
    try {
        takeInAhead(m_ahead.size());
    } catch (const Error&) {
        // Lost (dropped by then): the statement that comes opens it again.
    }
    clearAhead();
}

void Connection::clearAhead()
{
    for (Sent& s : m_ahead)
        PQclear(s.result);
    m_ahead.clear();
    m_aheadIn = 0;
    m_aheadStopped = false;
}

std::vector<pg_result*> Connection::RunEach(const QString& sql, const std::vector<std::vector<Param>>& sets,
                                            bool binary)
{
    std::vector<PGresult*> out;
    if (sets.empty())
        return out;
    out.reserve(sets.size());
    const bool write = isWrite(sql);
    const auto clearAll = [&out] {
        for (PGresult* r : out)
            PQclear(r);
        out.clear();
    };
    try {
        // As in Run: the connection is the one the statement was prepared on.
        const QByteArray name = Prepare(sql).name;
        pg_conn* c = live();
        // Sent by slices, each closed by its Sync: the answers of one slice
        // are read before the next is sent.
        constexpr size_t kSlice = 1000;
        for (size_t from = 0; from < sets.size(); from += kSlice) {
            const size_t to = std::min(sets.size(), from + kSlice);
            if (!PQenterPipelineMode(c))
                checked(nullptr, write);
            bool sent = true;
            for (size_t i = from; i < to && sent; ++i) {
                const Envoi e(sets[i]);
                sent = PQsendQueryPrepared(c, name.constData(), e.count(), e.data.data(), e.lengths.data(),
                                           e.formats.data(), binary ? 1 : 0) != 0;
                // What can go goes now; the answers that come meanwhile are read in.
                if (sent)
                    await(write, false);
            }
            sent = sent && PQpipelineSync(c);
            if (!sent) {
                const QString m = message(PQerrorMessage(c));
                lose(m.isEmpty() ? QStringLiteral("The statements could not be sent.") : m, {}, write);
            }
            for (PGresult* r : pipelineAnswers(to - from, write))
                out.push_back(r);
            const PGTransactionStatusType t = PQtransactionStatus(c);
            m_inTransaction = t == PQTRANS_INTRANS || t == PQTRANS_INERROR;
            // A statement that failed stops the rest: those after it were not run.
            for (size_t i = from; i < to; ++i) {
                const ExecStatusType s = PQresultStatus(out[i]);
                if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) {
                    PGresult* failed = out[i];
                    out[i] = nullptr;
                    clearAll();
                    checked(failed, write);  // raises; an aborted one raises the server's words
                }
            }
        }
    } catch (...) {
        clearAll();
        throw;
    }
    return out;
}

Result Connection::Execute(const QString& sql, const QVariantList& values)
{
    return query(sql, values, false);
}

Result Connection::query(const QString& sql, const QVariantList& values, bool rerun)
{
    std::vector<Param> params;
    params.reserve(size_t(values.size()));
    for (const QVariant& v : values)
        params.push_back(ParamOf(v));
    PGresult* r = Run(sql, params, true, rerun);
    Result out;
    const int cols = PQnfields(r);
    for (int i = 0; i < cols; ++i)
        out.columns << QString::fromUtf8(PQfname(r, i));
    const int rows = PQntuples(r);
    out.rows.reserve(size_t(rows));
    for (int i = 0; i < rows; ++i) {
        QVariantList row;
        row.reserve(cols);
        for (int j = 0; j < cols; ++j)
            row << value(r, i, j);
        out.rows.push_back(std::move(row));
    }
    const char* affected = PQcmdTuples(r);
    out.affected = affected && *affected ? QByteArray(affected).toLongLong() : 0;
    PQclear(r);
    return out;
}

Result Connection::Read(const QString& sql, const QVariantList& values)
{
    return query(sql, values, true);
}

QVariant Connection::Scalar(const QString& sql, const QVariantList& values)
{
    const Result r = Execute(sql, values);
    return r.rows.empty() || r.rows.front().isEmpty() ? QVariant() : r.rows.front().front();
}

qint64 Connection::Insert(const QString& sql, const QVariantList& values)
{
    return Scalar(sql, values).toLongLong();
}

void Connection::Begin()
{
    // One snapshot for the whole save, and a row another transaction changed
    // since it was taken refused when this one changes it too (40001): saves
    // of different rows never refuse each other, whatever they read.
    ExecuteScript(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ"));
    ++m_begun;
}

void Connection::Commit()
{
    if (!m_conn && m_inTransaction) {
        // Lost before its COMMIT: the server rolled it back.
        m_inTransaction = false;
        throw Error(ErrorKind::ConnectionLost, QStringLiteral("08006"),
                    QStringLiteral("The connection to the server was lost, and the transaction under way with it."));
    }
    // A transaction a statement failed in is rolled back by COMMIT, without an error.
    const bool failed = PQtransactionStatus(live()) == PQTRANS_INERROR;
    try {
        ExecuteScript(QStringLiteral("COMMIT"));
    } catch (const Error&) {
        // Ended either way: gone through or not, as the caller finds out.
        m_inTransaction = false;
        throw;
    }
    if (failed)
        throw Error(ErrorKind::Other, QStringLiteral("25P02"),
                    QStringLiteral("The transaction was rolled back: one of its statements failed."));
}

void Connection::Rollback()
{
    if (!m_conn) {
        // Lost: the server has rolled it back already.
        m_inTransaction = false;
        if (m_lost)
            return;
    }
    try {
        ExecuteScript(QStringLiteral("ROLLBACK"));
    } catch (const Error&) {
        m_inTransaction = false;
        throw;
    }
}

bool Connection::InTransaction() const
{
    return m_inTransaction;
}

void Connection::StartCopy(const QString& sql)
{
    pg_conn* c = live();
    if (!PQsendQuery(c, sql.toUtf8().constData()))
        checked(nullptr, true);
    PGresult* r = checked(collect(true), true);
    if (PQresultStatus(r) != PGRES_COPY_IN) {
        PQclear(r);
        throw Error(ErrorKind::Other, QString(), QStringLiteral("The server did not start the copy."));
    }
    PQclear(r);
}

void Connection::PutCopyData(const QByteArray& data)
{
    pg_conn* c = live();
    for (;;) {
        const int put = PQputCopyData(c, data.constData(), int(data.size()));
        if (put < 0)
            lose(message(PQerrorMessage(c)), {}, true);
        if (put == 1)
            return;
        await(true, false);  // the buffer full: sent, then queued
    }
}

void Connection::EndCopy(const char* error)
{
    pg_conn* c = live();
    for (;;) {
        const int put = PQputCopyEnd(c, error);
        if (put < 0)
            lose(message(PQerrorMessage(c)), {}, true);
        if (put == 1)
            break;
        await(true, false);
    }
    PGresult* r = collect(true);
    if (error) {
        PQclear(r);
        return;
    }
    PQclear(checked(r, true));
}

void RunInTransaction(Connection& cnx, const std::function<void()>& work)
{
    const bool own = !cnx.InTransaction();
    if (own)
        cnx.Begin();
    try {
        work();
        if (own)
            cnx.Commit();
    } catch (...) {
        if (own && cnx.IsOpen()) {
            try {
                cnx.Rollback();
            } catch (...) {
            }
        }
        throw;
    }
}

}  // namespace adodb::pg
