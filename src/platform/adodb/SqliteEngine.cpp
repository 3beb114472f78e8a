// The SQLite engine: cellar files on this machine, one connection's handle
// and the settings every connection makes (its statements in
// SqliteStatement.cpp, its errors in SqliteErrors.cpp).
#include "platform/adodb/SqliteEngine.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <iterator>
#include <limits>
#include <sqlite3.h>

#include "platform/adodb/Collation.h"
#include "platform/adodb/Connection.h"
#include "platform/adodb/SchemaWork.h"
#include "platform/adodb/SideFiles.h"
#include "platform/adodb/SqliteStatement.h"
#include "platform/adodb/SqliteValue.h"

namespace adodb {

namespace {

const char* const kConnection = "adodb.Connection";

// Page cache per attached file, in KiB (negative for SQLite): a cellar's tables and indexes fit.
constexpr int kCacheKiB = 32768;
// The waits for another's lock begun by the connections of the process (LockWaits).
std::atomic<quint64> gAttentesVerrou{0};
// Small-allocation slots per connection: 1,000 of 1,200 bytes.
constexpr int kLookasideSlotSize = 1200;
constexpr int kLookasideSlots = 1000;
// Pages the online backup copies at a time: others' saves wait at most one step.
constexpr int kBackupPages = 256;

using sqlite::Authorizer;
using sqlite::PastLargest;
using sqlite::SqliteStatement;
using sqlite::authorize;
using sqlite::commitAsked;
using sqlite::numberingFull;
using sqlite::quoteIdent;
using sqlite::refuseAll;
using sqlite::rolledBack;
using sqlite::rowWritten;

QString textOf(sqlite3_stmt* s, int i)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                             sqlite3_column_bytes(s, i));
}

// trunc(x) where the engine was built without its mathematical functions:
// the program's SQL truncates with it, as other engines do.
void truncate(sqlite3_context* c, int, sqlite3_value** v)
{
    switch (sqlite3_value_numeric_type(v[0])) {
    case SQLITE_INTEGER:
        sqlite3_result_int64(c, sqlite3_value_int64(v[0]));
        break;
    case SQLITE_FLOAT:
        sqlite3_result_double(c, std::trunc(sqlite3_value_double(v[0])));
        break;
    default:
        sqlite3_result_null(c);
        break;
    }
}

QString parameterMarker(int n)
{
    return QStringLiteral("?%1").arg(n);
}

QString collatedEqual(const QString& a, const QString& b)
{
    return QStringLiteral("%1 = %2 COLLATE %3").arg(a, b, QLatin1String(kCollation));
}

QString collatedOrder(const QString& term, bool descending)
{
    return QStringLiteral("%1 COLLATE %2%3")
        .arg(term, QLatin1String(kCollation), QLatin1String(descending ? " DESC" : ""));
}

QString bytesEqual(const QString& a, const QString& b)
{
    return QStringLiteral("%1 = %2 COLLATE BINARY").arg(a, b);
}

const Dialect* gTestDialect = nullptr;
QString (*gTestAdapt)(const QString&, const char*) = nullptr;


// A statement that changes the schema: its first word.
bool isDesign(sqlite3_stmt* s)
{
    if (sqlite3_stmt_readonly(s))
        return false;
    const QByteArray mot = QByteArray(sqlite3_sql(s)).trimmed().left(6).toUpper();
    return mot.startsWith("CREATE") || mot.startsWith("DROP") || mot.startsWith("ALTER");
}

class SqliteEngine final : public Engine {
public:
    ~SqliteEngine() override { Close(); }

    QString Name() const override { return QStringLiteral("SQLite"); }
    QString Version() const override { return QString::fromLatin1(sqlite3_libversion()); }
    bool Has(Feature f) const override { return SqliteEngineHas(f); }
    SchemaWork& CatalogWork() override { return FileSchemaWork(); }
    const Dialect& Sql() const override
    {
        static const Dialect d{.parameter = parameterMarker,
                               .nullSafeEqual = QStringLiteral("IS"),
                               .rowId = QStringLiteral("rowid"),
                               .orderOnly = QStringLiteral("+"),
                               .noIndex = QStringLiteral(" NOT INDEXED"),
                               .textEqual = collatedEqual,
                               .textOrder = collatedOrder,
                               .binaryEqual = bytesEqual,
                               .returning = QString(),
                               .arrays = false};
        return gTestDialect ? *gTestDialect : d;
    }

    void Open(const QString& file, bool create) override
    {
        Close();
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
        if (create)
            flags |= SQLITE_OPEN_CREATE;
        prepareEngine();
        sqlite3* db = nullptr;
        const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, flags, nullptr);
        if (rc != SQLITE_OK) {
            const QString msg =
                db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_close_v2(db);
            throw LayerError(vb::ErrDbUnspecified, QStringLiteral("Cannot open '%1': %2").arg(file, msg),
                             kConnection, rc);
        }
        m_db = db;
    }

    void Start() override
    {
        sqlite3_extended_result_codes(m_db, 1);
        // The statements a connection keeps prepared take the engine's default
        // small-allocation slots; a long run of writes then goes to the heap for
        // each record it builds. Set before any statement, as the engine requires.
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_LOOKASIDE, nullptr, kLookasideSlotSize, kLookasideSlots);
        m_attenteMs = BusyTimeout();
        sqlite3_busy_handler(m_db, attendVerrou, this);
        int rc = registerCollation(m_db);
        if (rc == SQLITE_OK && !sqlite3_compileoption_used("ENABLE_MATH_FUNCTIONS"))
            rc = sqlite3_create_function_v2(m_db, "trunc", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                            nullptr, truncate, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throw SqliteError(m_db, rc, kConnection);
        // The journal pragma reads the file: a file that is not a database fails here.
        // Functions named by a file's schema (its views, triggers, defaults,
        // indexes) run only when harmless: a file is input, not code.
        exec(QStringLiteral("PRAGMA trusted_schema=OFF; PRAGMA journal_mode=DELETE; PRAGMA foreign_keys=ON; "
                            "PRAGMA cache_size=-%1;%2")
                 .arg(kCacheKiB)
                 .arg(SyncedWrites() ? QLatin1String() : QLatin1String(" PRAGMA synchronous=OFF;"))
                 .toUtf8()
                 .constData());
        exec("SELECT count(*) FROM sqlite_schema;");
        // Every statement is asked for the tables it adds rows to; every row added is seen.
        m_past = std::make_shared<PastLargest>();
        m_past->unmarked = m_unmarked;
        m_vus = {};
        m_ownChanges = 0;
        m_versions.clear();
        sqlite3_set_authorizer(m_db, authorize, &m_auth);
        sqlite3_update_hook(m_db, rowWritten, m_past.get());
        sqlite3_commit_hook(m_db, commitAsked, m_past.get());
        sqlite3_rollback_hook(m_db, rolledBack, m_past.get());
        if (m_pulse)
            sqlite3_progress_handler(m_db, kPulseSteps, pulsed, this);
    }

    void Close() override
    {
        if (!m_db)
            return;
        dropOwn();
        // A statement held elsewhere and prepared again later finds no guard to ask: it writes nothing.
        if (m_auth.guard)
            sqlite3_set_authorizer(m_db, authorize, const_cast<Authorizer*>(&refuseAll()));
        else
            sqlite3_set_authorizer(m_db, nullptr, nullptr);
        sqlite3_update_hook(m_db, nullptr, nullptr);
        sqlite3_commit_hook(m_db, nullptr, nullptr);
        sqlite3_rollback_hook(m_db, nullptr, nullptr);
        // v2: statements still held elsewhere (recordsets) keep the handle alive until finalized.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        m_auth = {};
    }

    bool IsOpen() const override { return m_db != nullptr; }

    void Attach(const QString& file, const QString& alias) override
    {
        dropOwn();
        {
            SqliteStatement s(m_db, prepareRaw(QStringLiteral("ATTACH DATABASE ? AS ") + quoteIdent(alias)),
                              kConnection);
            s.Bind(1, file, nullptr);
            s.Step();
        }
        try {
            exec(QStringLiteral("PRAGMA %1.journal_mode=DELETE; PRAGMA %1.cache_size=-%2; %3"
                                "SELECT count(*) FROM %1.sqlite_schema;")
                     .arg(quoteIdent(alias))
                     .arg(kCacheKiB)
                     .arg(SyncedWrites() ? QString()
                                         : QStringLiteral("PRAGMA %1.synchronous=OFF; ").arg(quoteIdent(alias)))
                     .toUtf8()
                     .constData());
        } catch (const vb::Error& e) {
            Detach(alias);
            throw LayerError(vb::ErrDbUnspecified,
                             QStringLiteral("Cannot open '%1': %2").arg(file, e.description), kConnection,
                             int(e.lastDllError));
        }
    }

    void Detach(const QString& alias) override
    {
        dropOwn();
        exec((QStringLiteral("DETACH DATABASE ") + quoteIdent(alias)).toUtf8().constData());
    }

    QString AttachedFile(const QString& alias) const override
    {
        if (!m_db)
            return {};
        const char* f = sqlite3_db_filename(m_db, alias.toUtf8().constData());
        return f ? QFile::decodeName(f) : QString();
    }

    QStringList Schemas() override
    {
        QStringList schemas;
        sqlite3_stmt* s = own(QStringLiteral("PRAGMA database_list"));
        OwnUse use{s};
        while (stepOwn(s))
            if (const QString n = textOf(s, 1); n != QLatin1String("temp"))
                schemas << n;
        return schemas;
    }

    std::unique_ptr<Statement> Prepare(const QString& sql, const char* source) override
    {
        const QByteArray utf8 = (gTestAdapt ? gTestAdapt(sql, source) : sql).toUtf8();
        sqlite3_stmt* s = nullptr;
        const char* tail = nullptr;
        std::vector<std::pair<QString, QString>> inserts;
        m_auth.inserts = &inserts;
        const int rc =
            sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &s, &tail);
        m_auth.inserts = nullptr;
        if (rc != SQLITE_OK) {
            sqlite3_finalize(s);
            throw SqliteError(m_db, rc, source);
        }
        if (!s)
            throw LayerError(vb::ErrDbSyntax, QStringLiteral("Empty statement."), source);
        for (; tail && *tail; ++tail) {
            if (*tail != ' ' && *tail != '\t' && *tail != '\r' && *tail != '\n' && *tail != ';') {
                sqlite3_finalize(s);
                throw LayerError(vb::ErrDbSyntax, QStringLiteral("Characters found after end of SQL statement."),
                                 source);
            }
        }
        return std::make_unique<SqliteStatement>(
            m_db, s, source, isDesign(s) ? m_design : std::shared_ptr<quint64>(), m_past, std::move(inserts));
    }

    void Begin() override
    {
        // The write lock is taken now, waiting for another writer as long as the
        // busy time-out allows: a transaction that read first would be refused at
        // its first write, without waiting. Files opened read only are read in it.
        m_tables.clear();
        try {
            exec("BEGIN IMMEDIATE");
        } catch (const vb::Error& e) {
            if ((e.lastDllError & 0xFF) != SQLITE_READONLY)
                throw;
            exec("BEGIN");
        }
    }
    void BeginFor(const QString& schema, const QString& table) override
    {
        // BEGIN IMMEDIATE would take the write lock of every file attached
        // too: a deferred transaction whose first statement writes nothing to
        // the table takes its file's alone, waiting as Begin does (a statement
        // that read first would be refused at its first write, without waiting).
        m_tables.clear();
        exec("BEGIN");
        try {
            exec(QStringLiteral("DELETE FROM %1.%2 WHERE 0")
                     .arg(quoteIdent(schema), quoteIdent(table))
                     .toUtf8()
                     .constData());
        } catch (const vb::Error& e) {
            // A file or a table that may not be written is read in it, as Begin does.
            const int code = e.lastDllError & 0xFF;
            if (code == SQLITE_READONLY || code == SQLITE_AUTH)
                return;
            try {
                exec("ROLLBACK");
            } catch (...) {
            }
            throw;
        }
    }
    void Commit() override
    {
        m_tables.clear();
        try {
            exec("COMMIT", true);
        } catch (const vb::Error& e) {
            // Refused for a row numbered past the program's ids: rolled back.
            if (e.lastDllError == SQLITE_CONSTRAINT_COMMITHOOK)
                throw numberingFull(m_past->table, m_past->id - 1, kConnection, SQLITE_FULL);
            throw;
        }
    }
    void Rollback() override
    {
        m_tables.clear();
        exec("ROLLBACK");
    }
    bool InTransaction() const override { return m_db && sqlite3_get_autocommit(m_db) == 0; }

    qint64 LastInsertId() const override { return m_db ? sqlite3_last_insert_rowid(m_db) : 0; }
    qint64 Changes() const override { return sqlite3_changes64(m_db); }
    quint64 TotalChanges() const override { return quint64(sqlite3_total_changes64(m_db)); }

    quint64 ChangeMark() override
    {
        // This connection's writes since the last look move the mark, unless
        // every row of them went to a table left unmarked; a failed write may
        // count there and not in the total: the mark then moves all the same.
        const quint64 total = TotalChanges();
        if (total - m_vus.total != m_past->unmarkedRows - m_vus.unmarkedRows)
            m_ownChanges += total - m_vus.total;
        m_vus = {total, m_past->unmarkedRows};
        // The files' versions are read without waiting for another program's
        // lock: one held may be a change under way, so the mark moves as for a
        // change (what was kept is read again, and that reading waits once).
        struct SansAttente {
            SqliteEngine* e;
            explicit SansAttente(SqliteEngine* m) : e(m) { sqlite3_busy_handler(e->m_db, nullptr, nullptr); }
            ~SansAttente()
            {
                e->m_attenteMs = BusyTimeout();
                sqlite3_busy_handler(e->m_db, attendVerrou, e);
            }
        } sansAttente(this);
        for (const QString& schema : Schemas()) {
            sqlite3_stmt* s = own(QStringLiteral("PRAGMA %1.data_version").arg(quoteIdent(schema)));
            OwnUse use{s};
            const int rc = sqlite3_step(s);
            if (rc == SQLITE_ROW)
                m_versions[schema] = quint64(sqlite3_column_int64(s, 0));
            else if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED)
                ++m_ownChanges;
            else if (rc != SQLITE_DONE)
                throw SqliteError(m_db, rc, kConnection, s);
        }
        // Both parts only grow: their sum moves with any change.
        quint64 mark = m_ownChanges;
        for (const quint64 v : std::as_const(m_versions))
            mark += v;
        return mark;
    }

    void LeaveUnmarked(const QString& schema, const QString& table) override
    {
        const std::pair<QByteArray, QByteArray> t{schema.toUtf8(), table.toUtf8()};
        if (std::find(m_unmarked.begin(), m_unmarked.end(), t) != m_unmarked.end())
            return;
        m_unmarked.push_back(t);
        m_past->unmarked = m_unmarked;
    }

    void SetCacheKiB(int kib) override
    {
        for (const QString& schema : Schemas())
            exec(QStringLiteral("PRAGMA %1.cache_size=-%2")
                     .arg(quoteIdent(schema))
                     .arg(kib > 0 ? kib : kCacheKiB)
                     .toUtf8()
                     .constData());
    }

    void SetPulse(std::function<void()> pulse) override
    {
        m_pulse = std::move(pulse);
        if (m_db)
            sqlite3_progress_handler(m_db, m_pulse ? kPulseSteps : 0, m_pulse ? pulsed : nullptr, this);
    }

    bool FindTable(const QString& schema, const QString& name, StoredTable& out) override
    {
        // Inside a transaction no other connection changes a schema (its
        // lock keeps them out): what was found is found again without a statement.
        const bool garde = InTransaction();
        if (!garde)
            m_tables.clear();
        const QString cle = schema.toLower() + u'\x1f' + name.toLower();
        if (garde && m_tablesDesign == *m_design) {
            if (const auto it = m_tables.constFind(cle); it != m_tables.cend()) {
                out = *it;
                return true;
            }
        }
        if (!lookUp(schema, name, out))
            return false;
        if (garde) {
            if (m_tablesDesign != *m_design)
                m_tables.clear();
            m_tablesDesign = *m_design;
            m_tables.insert(cle, out);
        }
        return true;
    }

    bool lookUp(const QString& schema, const QString& name, StoredTable& out)
    {
        QStringList schemas;
        if (!schema.isEmpty())
            schemas << schema;
        else
            schemas << QStringLiteral("temp") << Schemas();
        out = {};
        for (const QString& where : std::as_const(schemas)) {
            sqlite3_stmt* s = own(QStringLiteral("SELECT name FROM %1.sqlite_schema WHERE type = 'table' "
                                                 "AND name = ?1 COLLATE NOCASE")
                                      .arg(quoteIdent(where)));
            OwnUse use{s};
            bindOwn(s, 1, name);
            if (stepOwn(s)) {
                out.schema = where;
                out.name = textOf(s, 0);
                break;
            }
        }
        if (out.schema.isEmpty())
            return false;
        {
            sqlite3_stmt* s =
                own(QStringLiteral("PRAGMA %1.table_info(%2)").arg(quoteIdent(out.schema), quoteIdent(out.name)));
            OwnUse use{s};
            while (stepOwn(s))
                out.columns.push_back({textOf(s, 1), textOf(s, 2), sqlite3_column_int(s, 5) > 0});
        }
        for (const QString& where : {quoteIdent(out.schema), QStringLiteral("temp")}) {
            // The catalog's number guards change no row: they only refuse one.
            sqlite3_stmt* s = own(QStringLiteral("SELECT 1 FROM %1.sqlite_schema WHERE type = 'trigger' "
                                                 "AND tbl_name = ?1 COLLATE NOCASE AND name NOT LIKE "
                                                 "'vadu\\_fini\\_%' ESCAPE '\\'")
                                      .arg(where));
            OwnUse use{s};
            bindOwn(s, 1, out.name);
            if (stepOwn(s))
                out.triggers = true;
        }
        return true;
    }

    std::vector<StoredUnique> UniqueKeys(const QString& schema, const QString& table,
                                         const std::vector<StoredColumn>& columns) override
    {
        std::vector<QString> names;
        {
            sqlite3_stmt* s =
                own(QStringLiteral("PRAGMA %1.index_list(%2)").arg(quoteIdent(schema), quoteIdent(table)));
            OwnUse use{s};
            while (stepOwn(s))
                if (sqlite3_column_int(s, 2) != 0 && sqlite3_column_int(s, 4) == 0)  // unique, not partial
                    names.push_back(textOf(s, 1));
        }
        std::vector<StoredUnique> keys;
        for (const QString& name : names) {
            sqlite3_stmt* s =
                own(QStringLiteral("PRAGMA %1.index_xinfo(%2)").arg(quoteIdent(schema), quoteIdent(name)));
            OwnUse use{s};
            StoredUnique key;
            while (stepOwn(s)) {
                if (sqlite3_column_int(s, 5) == 0)
                    continue;  // the row id the index entries end with
                const int cid = sqlite3_column_int(s, 1);
                if (cid < 0 || size_t(cid) >= columns.size()) {
                    key.expression = true;
                    continue;
                }
                const char* coll = reinterpret_cast<const char*>(sqlite3_column_text(s, 4));
                key.columns.push_back(cid);
                key.collated.push_back(coll && qstricmp(coll, kCollation) == 0);
            }
            keys.push_back(std::move(key));
        }
        return keys;
    }

    void SetWriteGuard(WriteGuard guard) override
    {
        m_auth.guard = std::move(guard);
        // Statements prepared before are prepared again (setting the authorizer expires them).
        sqlite3_set_authorizer(m_db, authorize, &m_auth);
    }

    void SyncWrites(bool on) override
    {
        Prepare(on ? QStringLiteral("PRAGMA synchronous = FULL") : QStringLiteral("PRAGMA synchronous = OFF"),
                "adodb.Connection")
            ->Step();
    }
    void CompactInto(const QString& file) override
    {
        std::unique_ptr<Statement> st = Prepare(QStringLiteral("VACUUM INTO ?"), "adodb.Connection");
        st->Bind(1, file);
        st->Step();
    }
    // In the first schema holding the table, as a plain name finds it.
    void EnsureIndex(const QString& table, const QString& name, const QStringList& columns) override
    {
        StoredTable t;
        if (!FindTable(QString(), table, t))
            return;
        const auto quoted = [](QString n) { return u'"' + n.replace(u'"', QLatin1String("\"\"")) + u'"'; };
        std::unique_ptr<Statement> found = Prepare(
            QStringLiteral("SELECT 1 FROM %1.sqlite_schema WHERE type = 'index' AND name = ? COLLATE NOCASE")
                .arg(quoted(t.schema)),
            "adodb.Connection");
        found->Bind(1, name);
        if (found->Step())
            return;
        found.reset();
        QStringList cols;
        for (const QString& c : columns)
            cols << quoted(c);
        Prepare(QStringLiteral("CREATE INDEX IF NOT EXISTS %1.%2 ON %3 (%4)")
                    .arg(quoted(t.schema), quoted(name), quoted(t.name), cols.join(u',')),
                "adodb.Connection")
            ->Step();
    }

    // The table's counter as the engine reads it when it numbers a row.
    std::optional<qint64> Numbering(const QString& table) override
    {
        StoredTable t;
        if (!FindTable(QString(), table, t))
            return 0;
        return counterOf(t).value_or(0);
    }

    void NumberPast(const QString& table, qint64 reached) override
    {
        StoredTable t;
        if (!FindTable(QString(), table, t))
            throw LayerError(vb::ErrDbNoTable, QStringLiteral("No table '%1'.").arg(table), kConnection);
        const std::optional<qint64> counter = counterOf(t);
        if (counter.value_or(0) >= reached)
            return;
        // The row the engine reads, or the first to name the table.
        sqlite3_stmt* s =
            own(counter ? QStringLiteral(
                              "UPDATE %1.sqlite_sequence SET seq = ?2 WHERE rowid = (SELECT rowid FROM "
                              "%1.sqlite_sequence WHERE name = ?1 ORDER BY rowid LIMIT 1)")
                              .arg(quoteIdent(t.schema))
                        : QStringLiteral("INSERT INTO %1.sqlite_sequence (name, seq) VALUES (?1, ?2)")
                              .arg(quoteIdent(t.schema)));
        OwnUse use{s};
        bindOwn(s, 1, t.name);
        sqlite3_bind_int64(s, 2, reached);
        stepOwn(s);
    }

    void ReleaseMemory() override
    {
        if (m_db)
            sqlite3_db_release_memory(m_db);
    }

    void BackupTo(const QString& file, const std::function<void(qint64, qint64)>& progress) override
    {
        sqlite3* copie = nullptr;
        // write: the copy failed, not the database.
        auto echec = [&](int rc, sqlite3* db, bool write) {
            vb::Error e = LayerError(vb::ErrDbUnspecified,
                                     QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)), kConnection,
                                     rc, write);
            sqlite3_close(copie);
            return e;
        };
        int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &copie, SQLITE_OPEN_READWRITE, nullptr);
        if (rc != SQLITE_OK)
            throw echec(rc, copie, true);
        // A file of its own until complete, synced then: no journal, no sync meanwhile.
        sqlite3_exec(copie, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        // The online backup: the source is read a step at a time, between which
        // others write as usual; a change by another connection starts it over.
        sqlite3_backup* b = sqlite3_backup_init(copie, "main", m_db, "main");
        if (!b)
            throw echec(sqlite3_errcode(copie), copie, true);
        qint64 pageSize = 0;
        {
            sqlite3_stmt* s = own(QStringLiteral("PRAGMA page_size"));
            OwnUse use{s};
            if (stepOwn(s))
                pageSize = sqlite3_column_int64(s, 0);
        }
        int attente = 0;
        for (;;) {
            rc = sqlite3_backup_step(b, kBackupPages);
            if (rc == SQLITE_DONE)
                break;
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                // A writer holds the file: wait for it as a save would.
                if (attente >= BusyTimeout())
                    break;
                sqlite3_sleep(20);
                attente += 20;
                continue;
            }
            if (rc != SQLITE_OK)
                break;
            attente = 0;
            const qint64 pages = sqlite3_backup_pagecount(b);
            const qint64 taille = pages * pageSize;
            if (progress && pages > 0)
                progress(taille - taille * sqlite3_backup_remaining(b) / pages, taille);
        }
        const int fin = sqlite3_backup_finish(b);
        if (rc == SQLITE_DONE && fin != SQLITE_OK)
            rc = fin;
        if (rc != SQLITE_DONE) {
            const bool copy = (rc & 0xFF) == SQLITE_FULL || (rc & 0xFF) == SQLITE_IOERR;
            throw echec(rc, copy ? copie : nullptr, copy);
        }
        rc = sqlite3_close(copie);
        copie = nullptr;
        if (rc != SQLITE_OK)
            throw echec(rc, nullptr, false);
    }

    qint64 FileSize() override
    {
        sqlite3_file* f = mainFile();
        sqlite3_int64 taille = 0;
        if (!f || f->pMethods->xFileSize(f, &taille) != SQLITE_OK)
            return -1;
        return taille;
    }

    bool ReadFile(qint64 at, char* into, int n) override
    {
        sqlite3_file* f = mainFile();
        return f && f->pMethods->xRead(f, into, n, at) == SQLITE_OK;
    }

    void* NativeHandle() const override { return m_db; }

private:
    // Statements of the engine's own lookups, kept until the schemas change.
    struct OwnUse {
        sqlite3_stmt* s;
        ~OwnUse()
        {
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
        }
    };

    sqlite3_stmt* prepareRaw(const QString& sql)
    {
        const QByteArray utf8 = sql.toUtf8();
        sqlite3_stmt* s = nullptr;
        const int rc =
            sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(s);
            throw SqliteError(m_db, rc, kConnection);
        }
        return s;
    }

    sqlite3_stmt* own(const QString& sql)
    {
        if (sqlite3_stmt* s = m_own.value(sql))
            return s;
        if (m_own.size() >= 64)
            dropOwn();
        sqlite3_stmt* s = prepareRaw(sql);
        m_own.insert(sql, s);
        return s;
    }

    void dropOwn()
    {
        m_tables.clear();
        for (sqlite3_stmt* s : std::as_const(m_own))
            sqlite3_finalize(s);
        m_own.clear();
    }

    bool stepOwn(sqlite3_stmt* s)
    {
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw SqliteError(m_db, rc, kConnection, s);
    }

    void bindOwn(sqlite3_stmt* s, int n, const QString& text)
    {
        const int rc = bindText(s, n, text);
        if (rc != SQLITE_OK)
            throw SqliteError(m_db, rc, kConnection);
    }

    // The number the engine goes on from for a table found: the first row of
    // its schema's sqlite_sequence naming it byte for byte, made a whole
    // number as the engine makes it; nullopt when none names it.
    std::optional<qint64> counterOf(const StoredTable& t)
    {
        const QString schema = quoteIdent(t.schema);
        {
            sqlite3_stmt* s = own(QStringLiteral("SELECT 1 FROM %1.sqlite_schema WHERE type = 'table' "
                                                 "AND name = 'sqlite_sequence'")
                                      .arg(schema));
            OwnUse use{s};
            if (!stepOwn(s))
                return std::nullopt;
        }
        sqlite3_stmt* s = own(QStringLiteral("SELECT ifnull(CAST(seq AS INTEGER), 0) FROM %1.sqlite_sequence "
                                             "WHERE name = ?1 ORDER BY rowid LIMIT 1")
                                  .arg(schema));
        OwnUse use{s};
        bindOwn(s, 1, t.name);
        if (!stepOwn(s))
            return std::nullopt;
        return sqlite3_column_int64(s, 0);
    }

    sqlite3_file* mainFile()
    {
        sqlite3_file* f = nullptr;
        if (!m_db || sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f ||
            !f->pMethods)
            return nullptr;
        return f;
    }

    // write: the statement changes data (its failure leaves something unsaved).
    void exec(const char* sql, bool write = false)
    {
        char* err = nullptr;
        const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &err);
        if (rc != SQLITE_OK) {
            const QString msg = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_free(err);
            vb::Error e = LayerError(SqliteErrorNumber(rc, msg), msg, kConnection, rc, write);
            NameHolders(e, m_db, rc);
            throw e;
        }
    }

    // Waits for another's lock up to m_attenteMs, a little longer each time,
    // as the engine's own busy time-out does; each wait begun is counted.
    static int attendVerrou(void* engine, int fois)
    {
        static constexpr int kDelais[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
        static constexpr int kCumuls[] = {0, 1, 3, 8, 18, 33, 53, 78, 103, 128, 178, 228};
        constexpr int n = int(std::size(kDelais));
        const int borne = static_cast<SqliteEngine*>(engine)->m_attenteMs;
        int delai = fois < n ? kDelais[fois] : kDelais[n - 1];
        const int avant = fois < n ? kCumuls[fois] : kCumuls[n - 1] + kDelais[n - 1] * (fois - (n - 1));
        if (avant + delai > borne) {
            delai = borne - avant;
            if (delai <= 0)
                return 0;
        }
        if (fois == 0)
            gAttentesVerrou.fetch_add(1, std::memory_order_relaxed);
        sqlite3_sleep(delai);
        return 1;
    }

    static int pulsed(void* engine)
    {
        static_cast<SqliteEngine*>(engine)->m_pulse();
        return 0;
    }
    static constexpr int kPulseSteps = 8192;

    sqlite3* m_db = nullptr;
    // How long a statement waits for another's lock, in milliseconds.
    int m_attenteMs = 0;
    Authorizer m_auth;
    std::function<void()> m_pulse;
    // What the hooks saw, read by the statements after each step.
    std::shared_ptr<PastLargest> m_past = std::make_shared<PastLargest>();
    // The tables left out of the change mark, and its own part: this
    // connection's writes to the others, as far as the last look counted them.
    std::vector<std::pair<QByteArray, QByteArray>> m_unmarked;
    struct {
        quint64 total = 0, unmarkedRows = 0;
    } m_vus;
    quint64 m_ownChanges = 0;
    // Each file's version as last read (kept when another program's lock kept it from being read).
    QHash<QString, quint64> m_versions;
    QHash<QString, sqlite3_stmt*> m_own;
    // Runs of statements that changed a schema, and the tables found in the
    // transaction under way since the last of them.
    std::shared_ptr<quint64> m_design = std::make_shared<quint64>(0);
    QHash<QString, StoredTable> m_tables;
    quint64 m_tablesDesign = 0;
};

}  // namespace

quint64 LockWaits()
{
    return gAttentesVerrou.load(std::memory_order_relaxed);
}

QString FileEngineVersion()
{
    // The layer needs VACUUM INTO and the backup API of SQLite 3.27 or later.
    if (sqlite3_libversion_number() < 3027000)
        return {};
    return QString::fromLatin1(sqlite3_libversion());
}

bool SqliteEngineHas(Feature f)
{
    return f == Feature::LocalFile;
}

std::unique_ptr<Engine> MakeSqliteEngine()
{
    return std::make_unique<SqliteEngine>();
}

void SetDialectForTests(const Dialect* dialect, QString (*adapt)(const QString& sql, const char* source))
{
    gTestDialect = dialect;
    gTestAdapt = adapt;
}

}  // namespace adodb
