#include "platform/adodb/Connection.h"
#include "platform/adodb/SqliteValue.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QThread>
#include <QtCore/QUrl>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/adodb/Collation.h"
#include "platform/vb/Error.h"

namespace adodb {

namespace {

const QString kSource = QStringLiteral("adodb.Connection");

// Prepared statements kept per connection; beyond this many, the cache starts over.
constexpr int kCacheLimit = 256;
// How long a connection waits for another one's lock before giving up.
int gBusyTimeoutMs = 5000;
bool gSyncedWrites = true;
// Page cache per attached file, in KiB (negative for SQLite): a cellar's tables and indexes fit.
constexpr int kCacheKiB = 32768;
// Small-allocation slots per connection: 1,000 of 1,200 bytes.
constexpr int kLookasideSlotSize = 1200;
constexpr int kLookasideSlots = 1000;

bool traceEnabled()
{
    const char* v = std::getenv("VADU_TRACE_SQL");
    return v && v[0] == '1';
}

long errorNumber(int code, const QString& message)
{
    switch (code & 0xFF) {
    case SQLITE_FULL:
        return vb::ErrDiskFull;
    case SQLITE_CONSTRAINT:
    case SQLITE_TOOBIG:
    case SQLITE_MISMATCH:
        return vb::ErrDbIntegrity;
    case SQLITE_AUTH:
        return vb::ErrDbPermission;
    case SQLITE_ERROR:
        if (message.startsWith(QLatin1String("no such table")))
            return vb::ErrDbNoTable;
        return vb::ErrDbSyntax;
    default:
        return vb::ErrDbUnspecified;
    }
}

// code: the engine's result code, kept in the error for the program's own
// sentence (0 for the layer's own errors).
[[noreturn]] void raise(long number, const QString& description, int code = 0, bool write = false)
{
    vb::Error e(number, description, kSource);
    e.lastDllError = code;
    e.write = write;
    throw e;
}

// s: the statement that failed, when there is one (it tells a write from a read).
[[noreturn]] void raiseEngine(sqlite3* db, int code, sqlite3_stmt* s = nullptr)
{
    const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
    // A write or a sync that found no room left is a full disk, whichever step met it.
    if ((code & 0xFF) == SQLITE_IOERR && db &&
        (sqlite3_system_errno(db) == ENOSPC || sqlite3_system_errno(db) == EDQUOT))
        code = SQLITE_FULL;
    // Only writes are refused by the guard.
    const bool write = (code & 0xFF) == SQLITE_AUTH || (s && !sqlite3_stmt_readonly(s));
    raise(errorNumber(code, msg), msg, code, write);
}

// Dates travel as OLE day numbers, as the rest of the program stores them.

QString quoteIdent(const QString& name)
{
    QString q = name;
    q.replace(u'"', QLatin1String("\"\""));
    return u'"' + q + u'"';
}

QString describe(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::QString)
        return u'\'' + v.toString() + u'\'';
    if (v.typeId() == QMetaType::QByteArray)
        return QStringLiteral("<blob %1 bytes>").arg(v.toByteArray().size());
    return v.toString();
}

// One lock-file descriptor per file and process: flock locks belong to an open
// file description, so the process's connections share it and count.
struct Verrou {
    int fd = -1;  // -1: no lock file could be made (a read-only folder)
    int partages = 0;
    bool exclusif = false;
};
std::map<QString, Verrou>& verrous()
{
    // Never destroyed: a connection held by a global may close after the
    // statics of this file are gone.
    static auto* v = new std::map<QString, Verrou>;
    return *v;
}

// Opens the lock file and takes the lock; the file may have been removed by
// its last user meanwhile, then it starts again with a new one.
int prendVerrou(const QString& chemin, int mode)
{
    const QByteArray nom = QFile::encodeName(chemin);
    for (int essai = 0; essai < 100; ++essai) {
        const int fd = ::open(nom.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return errno == EACCES || errno == EROFS || errno == EPERM ? -1 : -2;
        if (::flock(fd, mode) != 0) {
            const int e = errno;
            ::close(fd);
            return e == EWOULDBLOCK ? -3 : -2;
        }
        struct stat a {};
        struct stat b {};
        if (::fstat(fd, &a) == 0 && ::stat(nom.constData(), &b) == 0 && a.st_ino == b.st_ino &&
            a.st_dev == b.st_dev) {
            // Every user of a shared cellar must be able to take it, whatever the umask.
            if (a.st_uid == ::geteuid() && (a.st_mode & 0444) != 0444)
                ::fchmod(fd, 0644);
            return fd;
        }
        ::close(fd);
    }
    return -2;
}

// The last user of a lock file removes it, when nobody else waits on it.
void rendVerrou(const QString& chemin, int fd)
{
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        struct stat a {};
        struct stat b {};
        const QByteArray nom = QFile::encodeName(chemin);
        if (::fstat(fd, &a) == 0 && ::stat(nom.constData(), &b) == 0 && a.st_ino == b.st_ino)
            ::unlink(nom.constData());
    }
    ::close(fd);
}

// A shared lock, waiting a while for an instance that holds the sole use;
// returns the lock file's path, which gives it back.
QString partage(const QString& file)
{
    const QString chemin = LockFileOf(file);
    Verrou& v = verrous()[chemin];
    if (v.partages > 0 || v.exclusif) {
        ++v.partages;
        return chemin;
    }
    for (int attente = 0;; attente += 50) {
        const int fd = prendVerrou(chemin, LOCK_SH | LOCK_NB);
        if (fd != -3) {
            v.fd = fd < 0 ? -1 : fd;
            v.partages = 1;
            return chemin;
        }
        if (attente >= gBusyTimeoutMs) {
            verrous().erase(chemin);
            raise(vb::ErrDbUnspecified, QStringLiteral("database is locked: %1").arg(file), SQLITE_BUSY);
        }
        QThread::msleep(50);
    }
}

void libere(const QString& chemin)
{
    auto it = verrous().find(chemin);
    if (it == verrous().end())
        return;
    if (--it->second.partages > 0 || it->second.exclusif)
        return;
    rendVerrou(chemin, it->second.fd);
    verrous().erase(it);
}

QString authText(const char* s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// What a connection asks of every write it prepares: the guard (the user's
// rights), and a schema whose writes wait for a release first.
struct Ecritures {
    WriteGuard guard;
    QString retenu;
    std::function<bool()> liberation;
    bool actifs() const { return guard || liberation; }
};

// The engine asks this for every action of a statement it prepares.
int authorize(void* data, int action, const char* a1, const char* a2, const char* a3, const char*)
{
    const Ecritures& e = *static_cast<const Ecritures*>(data);
    WriteKind kind;
    QString schema;
    QString table;
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        table = authText(a1);
        schema = authText(a3);
        kind = action == SQLITE_INSERT ? WriteKind::Insert
               : action == SQLITE_UPDATE ? WriteKind::Update
                                         : WriteKind::Delete;
        // The engine's own tables: the schema changes with a design statement, whose
        // own action is asked next; sequences and statistics follow the writes they serve.
        if (table.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            return SQLITE_OK;
        break;
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_VIEW:
        kind = WriteKind::Design;
        table = authText(a1);
        schema = authText(a3);
        break;
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TRIGGER:
        // Named by the table they belong to.
        kind = WriteKind::Design;
        table = authText(a2);
        schema = authText(a3);
        break;
    case SQLITE_ALTER_TABLE:
        kind = WriteKind::Design;
        schema = authText(a1);
        table = authText(a2);
        break;
    default:
        return SQLITE_OK;
    }
    if (schema.isEmpty())
        schema = QStringLiteral("main");
    if (schema == QLatin1String("temp"))
        return SQLITE_OK;
    if (e.liberation && schema.compare(e.retenu, Qt::CaseInsensitive) == 0 && !e.liberation())
        return SQLITE_DENY;
    if (e.guard && !e.guard(kind, schema, table))
        return SQLITE_DENY;
    return SQLITE_OK;
}

int refuseWrites(void*, int action, const char*, const char*, const char* a3, const char*)
{
    static const Ecritures none{[](WriteKind, const QString&, const QString&) { return false; }, {}, {}};
    return authorize(const_cast<Ecritures*>(&none), action, nullptr, nullptr, a3, nullptr);
}

}  // namespace

void SetBusyTimeout(int ms)
{
    gBusyTimeoutMs = std::max(0, ms);
}

int BusyTimeout()
{
    return gBusyTimeoutMs;
}

void SetSyncedWrites(bool on)
{
    gSyncedWrites = on;
}

bool SyncedWrites()
{
    return gSyncedWrites;
}

QString LockFileOf(const QString& file)
{
    // Named after the real file, or, for a file not there yet, after its real folder: taking and giving
    // back a lock meet on one path whether the file exists or not.
    const QFileInfo fi(file);
    QString reel = fi.canonicalFilePath();
    if (reel.isEmpty()) {
        const QString dossier = QFileInfo(fi.absolutePath()).canonicalFilePath();
        reel = dossier.isEmpty() ? fi.absoluteFilePath() : dossier + u'/' + fi.fileName();
    }
    const QFileInfo r(reel);
    return r.absolutePath() + QStringLiteral("/.") + r.fileName() + QStringLiteral(".lock");
}

bool AcquireExclusive(const QString& file)
{
    const QString chemin = LockFileOf(file);
    auto it = verrous().find(chemin);
    // This process's own connections have it open.
    if (it != verrous().end())
        return false;
    const int fd = prendVerrou(chemin, LOCK_EX | LOCK_NB);
    if (fd == -3)
        return false;
    Verrou& v = verrous()[chemin];
    v.fd = fd < 0 ? -1 : fd;
    v.exclusif = true;
    return true;
}

void ReleaseExclusive(const QString& file)
{
    const QString chemin = LockFileOf(file);
    auto it = verrous().find(chemin);
    if (it == verrous().end() || !it->second.exclusif)
        return;
    Verrou& v = it->second;
    v.exclusif = false;
    if (v.partages > 0) {
        if (v.fd >= 0)
            ::flock(v.fd, LOCK_SH);
        return;
    }
    rendVerrou(chemin, v.fd);
    verrous().erase(it);
}

struct Connection::Impl {
    sqlite3* db = nullptr;
    QString file;
    QHash<QString, sqlite3_stmt*> cache;
    // The same statements by where their text is stored: a text given again
    // (a literal, a kept string) is found without reading it. The entry's own
    // copy keeps that storage alive and unchanged (no statement text is made
    // over raw data it does not own).
    struct Connu {
        QString sql;
        sqlite3_stmt* s;
    };
    QHash<const void*, Connu> parAdresse;
    // The UTF-8 texts bound to each statement.
    QHash<sqlite3_stmt*, std::vector<QByteArray>> gardes;

    // A text made anew for each call is never found again: the entries are
    // bounded as the statements are.
    void retient(const QString& sql, sqlite3_stmt* s)
    {
        if (parAdresse.size() >= kCacheLimit)
            parAdresse.clear();
        parAdresse.insert(sql.constData(), {sql, s});
    }
    // Lock files this connection holds a shared lock on, by alias.
    QHash<QString, QString> locked;
    bool trace = false;
    bool began = false;  // BeginTrans called and not ended
    Ecritures ecritures;

    // Every write prepared from now on is asked, and statements prepared
    // before are prepared again (setting the authorizer expires them).
    void installeEcritures()
    {
        if (ecritures.actifs())
            sqlite3_set_authorizer(db, authorize, &ecritures);
        else
            sqlite3_set_authorizer(db, nullptr, nullptr);
    }
    quint64 serial = 0;

    void newSerial()
    {
        static quint64 serials = 0;
        serial = ++serials;
    }

    void clearCache()
    {
        for (sqlite3_stmt* s : std::as_const(cache))
            sqlite3_finalize(s);
        cache.clear();
        parAdresse.clear();
        gardes.clear();
    }

    void requireOpen() const
    {
        if (!db)
            raise(vb::ErrDbUnspecified, QStringLiteral("The connection is closed."));
    }

    sqlite3_stmt* prepare(const QString& sql)
    {
        requireOpen();
        if (const auto connu = parAdresse.constFind(sql.constData());
            connu != parAdresse.cend() && connu->sql.size() == sql.size())
            return connu->s;
        if (sqlite3_stmt* s = cache.value(sql)) {
            retient(sql, s);
            return s;
        }
        const QByteArray utf8 = sql.toUtf8();
        sqlite3_stmt* s = nullptr;
        const char* tail = nullptr;
        const int rc =
            sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &s, &tail);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(s);
            raiseEngine(db, rc);
        }
        if (!s)
            raise(vb::ErrDbSyntax, QStringLiteral("Empty statement."));
        for (; tail && *tail; ++tail) {
            if (*tail != ' ' && *tail != '\t' && *tail != '\r' && *tail != '\n' && *tail != ';') {
                sqlite3_finalize(s);
                raise(vb::ErrDbSyntax, QStringLiteral("Characters found after end of SQL statement."));
            }
        }
        if (cache.size() >= kCacheLimit)
            clearCache();
        cache.insert(sql, s);
        retient(sql, s);
        return s;
    }

    void bind(sqlite3_stmt* s, const QVariantList& params)
    {
        const int expected = sqlite3_bind_parameter_count(s);
        if (expected != params.size()) {
            sqlite3_reset(s);
            raise(vb::ErrDbSyntax, QStringLiteral("The statement expects %1 values, %2 were given.")
                                       .arg(expected)
                                       .arg(params.size()));
        }
        // Texts are bound in place from this statement's own buffers, which
        // stay until its bindings are cleared: a statement still stepping (run
        // again from inside its own loop) keeps its values.
        if (!params.isEmpty() && sqlite3_stmt_busy(s))
            raiseEngine(db, SQLITE_MISUSE);
        std::vector<QByteArray>& textes = gardes[s];
        if (textes.size() < size_t(params.size()))
            textes.resize(size_t(params.size()));
        for (int i = 0; i < params.size(); ++i) {
            const int rc = bindValue(s, i + 1, params[i], &textes[size_t(i)]);
            if (rc != SQLITE_OK) {
                sqlite3_reset(s);
                raiseEngine(db, rc);
            }
        }
    }

    sqlite3_stmt* start(const QString& sql, const QVariantList& params)
    {
        sqlite3_stmt* s = prepare(sql);
        if (trace) {
            QStringList vals;
            for (const QVariant& v : params)
                vals << describe(v);
            std::fprintf(
                stderr, "SQL: %s%s\n", sql.toUtf8().constData(),
                vals.isEmpty()
                    ? ""
                    : (QStringLiteral(" [") + vals.join(QLatin1String(", ")) + u']').toUtf8().constData());
        }
        bind(s, params);
        return s;
    }

    // Resets the statement whatever happens, so a cached statement never stays busy.
    struct Reset {
        sqlite3_stmt* s;
        ~Reset()
        {
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
        }
    };

    int step(sqlite3_stmt* s)
    {
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            raiseEngine(db, rc, s);
        }
        return rc;
    }

    // write: the statement changes data (its failure leaves something unsaved).
    void exec(const char* sql, bool write = false)
    {
        char* err = nullptr;
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
        if (rc != SQLITE_OK) {
            const QString msg = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_free(err);
            raise(errorNumber(rc, msg), msg, rc, write);
        }
    }
};

Connection::Connection() : d(new Impl) {}

Connection::~Connection()
{
    Close();
    delete d;
}

void Connection::Open(const QString& file, bool create)
{
    Close();
    if (!create && !QFileInfo::exists(file))
        raise(vb::ErrDbUnspecified, QStringLiteral("Could not find file '%1'.").arg(file));
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (create)
        flags |= SQLITE_OPEN_CREATE;
    sqlite3* db = nullptr;
    prepareEngine();
    int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, flags, nullptr);
    if (rc == SQLITE_OK) {
        try {
            d->locked.insert(QStringLiteral("main"), partage(file));
        } catch (...) {
            sqlite3_close_v2(db);
            throw;
        }
    }
    if (rc != SQLITE_OK) {
        const QString msg =
            db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        raise(vb::ErrDbUnspecified, QStringLiteral("Cannot open '%1': %2").arg(file, msg), rc);
    }
    sqlite3_extended_result_codes(db, 1);
    // The statements a connection keeps prepared take the engine's default
    // small-allocation slots; a long run of writes then goes to the heap for
    // each record it builds. Set before any statement, as the engine requires.
    sqlite3_db_config(db, SQLITE_DBCONFIG_LOOKASIDE, nullptr, kLookasideSlotSize, kLookasideSlots);
    sqlite3_busy_timeout(db, gBusyTimeoutMs);
    rc = registerCollation(db);
    d->db = db;
    d->file = file;
    d->trace = traceEnabled();
    d->newSerial();
    try {
        if (rc != SQLITE_OK)
            raiseEngine(db, rc);
        // The journal pragma reads the file: a file that is not a database fails here.
        // Functions named by a file's schema (its views, triggers, defaults,
        // indexes) run only when harmless: a file is input, not code.
        d->exec(QStringLiteral("PRAGMA trusted_schema=OFF; PRAGMA journal_mode=DELETE; PRAGMA foreign_keys=ON; "
                               "PRAGMA cache_size=-%1;%2")
                    .arg(kCacheKiB)
                    .arg(gSyncedWrites ? QLatin1String() : QLatin1String(" PRAGMA synchronous=OFF;"))
                    .toUtf8()
                    .constData());
        d->exec("SELECT count(*) FROM sqlite_schema;");
    } catch (const vb::Error& e) {
        Close();
        raise(e.number == vb::ErrDbSyntax ? vb::ErrDbUnspecified : e.number,
              QStringLiteral("Cannot open '%1': %2").arg(file, e.description),
              static_cast<int>(e.lastDllError));
    }
}

void Connection::Close()
{
    if (!d->db)
        return;
    d->clearCache();
    // A statement held elsewhere and prepared again later finds no guard to ask: it writes nothing.
    if (d->ecritures.actifs())
        sqlite3_set_authorizer(d->db, refuseWrites, nullptr);
    // v2: statements still held elsewhere (recordsets) keep the handle alive until finalized.
    sqlite3_close_v2(d->db);
    d->db = nullptr;
    for (const QString& f : std::as_const(d->locked))
        libere(f);
    d->locked.clear();
    d->file.clear();
    d->began = false;
    d->serial = 0;
    d->ecritures = {};
}

bool Connection::IsOpen() const
{
    return d->db != nullptr;
}

QString Connection::File() const
{
    return d->file;
}

void Connection::Attach(const QString& file, const QString& alias)
{
    d->requireOpen();
    if (!QFileInfo::exists(file))
        raise(vb::ErrDbUnspecified, QStringLiteral("Could not find file '%1'.").arg(file));
    // The attach statement itself is not cached: it names a schema that comes and goes.
    d->clearCache();
    const QString sql = QStringLiteral("ATTACH DATABASE ? AS ") + quoteIdent(alias);
    const QString verrou = partage(file);
    try {
        Execute(sql, {file});
    } catch (...) {
        libere(verrou);
        throw;
    }
    d->locked.insert(alias, verrou);
    d->clearCache();
    d->newSerial();
    try {
        d->exec(QStringLiteral("PRAGMA %1.journal_mode=DELETE; PRAGMA %1.cache_size=-%2; %3"
                               "SELECT count(*) FROM %1.sqlite_schema;")
                    .arg(quoteIdent(alias))
                    .arg(kCacheKiB)
                    .arg(gSyncedWrites ? QString() : QStringLiteral("PRAGMA %1.synchronous=OFF; ").arg(quoteIdent(alias)))
                    .toUtf8()
                    .constData());
    } catch (const vb::Error& e) {
        Detach(alias);
        raise(vb::ErrDbUnspecified, QStringLiteral("Cannot open '%1': %2").arg(file, e.description),
              static_cast<int>(e.lastDllError));
    }
}

void Connection::Detach(const QString& alias)
{
    d->requireOpen();
    d->clearCache();
    d->exec((QStringLiteral("DETACH DATABASE ") + quoteIdent(alias)).toUtf8().constData());
    d->newSerial();
    if (d->locked.contains(alias))
        libere(d->locked.take(alias));
}

QString Connection::AttachedFile(const QString& alias) const
{
    if (!d->db)
        return {};
    const char* f = sqlite3_db_filename(d->db, alias.toUtf8().constData());
    return f ? QFile::decodeName(f) : QString();
}

long long Connection::Execute(const QString& sql, const QVariantList& params)
{
    sqlite3_stmt* s = d->start(sql, params);
    Impl::Reset guard{s};
    const sqlite3_int64 before = sqlite3_total_changes64(d->db);
    while (d->step(s) == SQLITE_ROW) {
    }
    // A statement that wrote nothing (a query, a schema change) reports 0, not the previous count.
    return sqlite3_total_changes64(d->db) == before ? 0 : sqlite3_changes64(d->db);
}

QVariant Connection::Scalar(const QString& sql, const QVariantList& params)
{
    sqlite3_stmt* s = d->start(sql, params);
    Impl::Reset guard{s};
    if (d->step(s) != SQLITE_ROW || sqlite3_column_count(s) == 0)
        return QVariant();
    return readColumn(s, 0);
}

std::vector<QVariantList> Connection::Query(const QString& sql, const QVariantList& params)
{
    sqlite3_stmt* s = d->start(sql, params);
    Impl::Reset guard{s};
    std::vector<QVariantList> rows;
    const int n = sqlite3_column_count(s);
    while (d->step(s) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.append(readColumn(s, i));
        rows.push_back(std::move(row));
    }
    return rows;
}

void Connection::Each(const QString& sql, const QVariantList& params,
                      const std::function<void(const Row&)>& row)
{
    sqlite3_stmt* s = d->start(sql, params);
    Impl::Reset guard{s};
    const Row r(s);
    while (d->step(s) == SQLITE_ROW)
        row(r);
}

bool Connection::First(const QString& sql, const QVariantList& params,
                       const std::function<void(const Row&)>& row)
{
    sqlite3_stmt* s = d->start(sql, params);
    Impl::Reset guard{s};
    if (d->step(s) != SQLITE_ROW)
        return false;
    row(Row(s));
    return true;
}

bool Row::IsNull(int i) const
{
    return sqlite3_column_type(m_s, i) == SQLITE_NULL;
}

qint64 Row::Int(int i) const
{
    return sqlite3_column_int64(m_s, i);
}

double Row::Double(int i) const
{
    return sqlite3_column_double(m_s, i);
}

QString Row::Text(int i) const
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_s, i)),
                             sqlite3_column_bytes(m_s, i));
}

QVariant Row::Value(int i) const
{
    return readColumn(m_s, i);
}

long long Connection::LastInsertId() const
{
    return d->db ? sqlite3_last_insert_rowid(d->db) : 0;
}

void Connection::BeginTrans()
{
    d->requireOpen();
    if (InTransaction())
        raise(vb::ErrDbUnspecified, QStringLiteral("A transaction is already open on this connection."));
    if (d->trace)
        std::fprintf(stderr, "SQL: BEGIN IMMEDIATE\n");
    // The write lock is taken now, waiting for another writer as long as the
    // busy time-out allows: a transaction that read first would be refused at
    // its first write, without waiting. Files opened read only are read in it.
    try {
        d->exec("BEGIN IMMEDIATE");
    } catch (const vb::Error& e) {
        if ((e.lastDllError & 0xFF) != SQLITE_READONLY)
            throw;
        d->exec("BEGIN");
    }
    d->began = true;
}

void Connection::CommitTrans()
{
    d->requireOpen();
    if (!InTransaction())
        raise(vb::ErrDbUnspecified, QStringLiteral("No transaction is open."));
    if (d->trace)
        std::fprintf(stderr, "SQL: COMMIT\n");
    d->exec("COMMIT", true);
    d->began = false;
}

void Connection::RollbackTrans()
{
    d->requireOpen();
    if (!InTransaction()) {
        // The engine may have rolled back by itself after a failed write: nothing left to undo.
        if (d->began) {
            d->began = false;
            return;
        }
        raise(vb::ErrDbUnspecified, QStringLiteral("No transaction is open."));
    }
    if (d->trace)
        std::fprintf(stderr, "SQL: ROLLBACK\n");
    d->exec("ROLLBACK");
    d->began = false;
}

bool Connection::InTransaction() const
{
    return d->db && sqlite3_get_autocommit(d->db) == 0;
}

quint64 Connection::Serial() const
{
    return d->db ? d->serial : 0;
}

quint64 Connection::ChangeMark()
{
    d->requireOpen();
    // Both parts only grow: their sum moves with any change.
    quint64 mark = quint64(sqlite3_total_changes64(d->db));
    std::vector<QString> schemas;
    {
        sqlite3_stmt* s = d->prepare(QStringLiteral("PRAGMA database_list"));
        Impl::Reset guard{s};
        while (d->step(s) == SQLITE_ROW)
            schemas.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 1))));
    }
    for (const QString& schema : schemas) {
        if (schema == QLatin1String("temp"))
            continue;
        sqlite3_stmt* s = d->prepare(QStringLiteral("PRAGMA %1.data_version").arg(quoteIdent(schema)));
        Impl::Reset guard{s};
        if (d->step(s) == SQLITE_ROW)
            mark += quint64(sqlite3_column_int64(s, 0));
    }
    return mark;
}

sqlite3* Connection::Handle() const
{
    return d->db;
}

void Connection::SetWriteGuard(WriteGuard guard)
{
    d->requireOpen();
    d->ecritures.guard = std::move(guard);
    d->installeEcritures();
}

bool Connection::HasWriteGuard() const
{
    return d->db && d->ecritures.guard;
}

void Connection::HoldWrites(const QString& schema, std::function<bool()> release)
{
    d->requireOpen();
    d->ecritures.retenu = schema;
    d->ecritures.liberation = std::move(release);
    d->installeEcritures();
}

std::optional<QStringList> TablesOfFile(const QString& file)
{
    sqlite3* db = nullptr;
    // Read only, so that nothing (not even a journal mode) is written to a file
    // that may belong to another program. A file in write-ahead mode is read
    // as unchanging: no work file of the log is made beside it.
    prepareEngine();
    const bool journal = ModeOfFile(file) == FileMode::WriteAhead;
    const QByteArray nom =
        journal ? "file:" + QUrl::toPercentEncoding(QFileInfo(file).absoluteFilePath(), "/") + "?immutable=1"
                : QFile::encodeName(file);
    int rc = sqlite3_open_v2(nom.constData(), &db, SQLITE_OPEN_READONLY | (journal ? SQLITE_OPEN_URI : 0),
                             nullptr);
    QStringList tables;
    sqlite3_stmt* s = nullptr;
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, gBusyTimeoutMs);
        rc = sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type = 'table'", -1, &s, nullptr);
    }
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    const int code = rc == SQLITE_OK ? rc : (db ? sqlite3_extended_errcode(db) : rc);
    const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_finalize(s);
    sqlite3_close_v2(db);
    if ((code & 0xff) == SQLITE_NOTADB)
        return std::nullopt;
    if (code != SQLITE_OK)
        raise(errorNumber(code, msg), QStringLiteral("Cannot read '%1': %2").arg(file, msg), code);
    return tables;
}

namespace {

// Memory of an inspecting connection: a small page cache, no value longer than this.
constexpr int kInspectCacheKiB = 2048;
constexpr int kInspectLength = 1 << 20;
// Steps a sound cellar takes to be read whole, per byte of it (its pages
// checked, its numbers read), for the share told to the progress.
constexpr double kExpectedStepsPerByte = 0.5;
// The progress is told every this many thousand steps.
constexpr qint64 kProgressEvery = 64;

}  // namespace

// Called by the engine every 1,000 steps of a statement.
int inspectorProgress(void* data)
{
    auto* f = static_cast<FileInspector*>(data);
    f->m_steps += 1000;
    if (f->m_steps > f->m_bound) {
        f->m_stop = FileInspector::Stop::Bound;
        return 1;
    }
    if (f->m_progress && (f->m_steps / 1000) % kProgressEvery == 1 &&
        !f->m_progress(std::min(0.99, double(f->m_steps) / f->m_expected))) {
        f->m_stop = FileInspector::Stop::Asked;
        return 1;
    }
    return 0;
}

FileInspector::FileInspector(const QString& file) : m_file(file)
{
    const qint64 taille = QFileInfo(file).size();
    m_bound = std::max(kStepBound, taille * kStepsPerByte);
    m_expected = std::max(1.0, double(taille) * kExpectedStepsPerByte);
    prepareEngine();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, gBusyTimeoutMs);
        sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kInspectLength);
        sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, kInspectLength);
        sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        rc = registerCollation(db);
    }
    char* err = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db,
                          QStringLiteral("PRAGMA cache_size=-%1; SELECT count(*) FROM sqlite_schema;")
                              .arg(kInspectCacheKiB)
                              .toUtf8()
                              .constData(),
                          nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc == SQLITE_OK) {
        m_db = db;
        return;
    }
    const int code = db ? sqlite3_extended_errcode(db) : rc;
    const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_close_v2(db);
    if ((code & 0xff) == SQLITE_NOTADB)
        return;
    raise(errorNumber(code, msg), QStringLiteral("Cannot read '%1': %2").arg(file, msg), code);
}

FileInspector::~FileInspector()
{
    sqlite3_close_v2(m_db);
}

std::vector<QVariantList> FileInspector::Query(const QString& sql, const QVariantList& params)
{
    if (!m_db)
        raise(vb::ErrDbUnspecified, QStringLiteral("'%1' is not a database.").arg(m_file));
    m_stop = Stop::None;
    sqlite3_stmt* s = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &s, nullptr);
    std::vector<QByteArray> textes(size_t(params.size()));
    for (int i = 0; rc == SQLITE_OK && i < params.size(); ++i)
        rc = bindValue(s, i + 1, params[i], &textes[size_t(i)]);
    std::vector<QVariantList> rows;
    sqlite3_progress_handler(m_db, 1000, inspectorProgress, this);
    if (rc == SQLITE_OK) {
        const int n = sqlite3_column_count(s);
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            QVariantList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i)
                row.append(readColumn(s, i));
            rows.push_back(std::move(row));
        }
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    const int code = rc == SQLITE_OK ? rc : sqlite3_extended_errcode(m_db);
    const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_finalize(s);
    if (code != SQLITE_OK)
        raise(errorNumber(code, msg), QStringLiteral("Cannot read '%1': %2").arg(m_file, msg), code);
    return rows;
}

QString FileInspector::CheckStructure()
{
    const auto lignes = Query(QStringLiteral("PRAGMA quick_check(1)"));
    const QString verdict = lignes.empty() ? QString() : lignes.front().value(0).toString();
    return verdict == QLatin1String("ok") ? QString() : verdict;
}

}  // namespace adodb
