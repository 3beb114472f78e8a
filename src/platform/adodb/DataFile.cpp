// What the opening of a data file needs of the SQLite engine before any
// connection of the program reads it: the mode its changes are kept in, a save
// cut short put back, a write-ahead file turned into the mode every connection
// uses; the tables of a file, and its inspection before it is opened.
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <algorithm>
#include <sqlite3.h>

#include "platform/adodb/Collation.h"
#include "platform/adodb/Connection.h"
#include "platform/adodb/SchemaWork.h"
#include "platform/adodb/SqliteEngine.h"
#include "platform/adodb/SqliteValue.h"
#include "platform/vb/Error.h"

namespace adodb {

namespace {

const char* const kDataFileSource = "adodb.Connection";

// A raw connection to file, set up as the checks read files; nullptr with
// the engine's code in rc when it cannot be opened.
sqlite3* Ouvre(const QString& file, int flags, int& rc)
{
    prepareEngine();
    sqlite3* db = nullptr;
    rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, BusyTimeout());
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    return db;
}

// Runs sql on file opened with flags; the engine's code, its words in why.
int Execute(const QString& file, int flags, const char* sql, QString* why)
{
    int rc = SQLITE_OK;
    sqlite3* db = Ouvre(file, flags, rc);
    if (db)
        rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        rc = db ? sqlite3_extended_errcode(db) : rc;
        if (why)
            *why = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    }
    sqlite3_close_v2(db);
    return rc;
}

[[noreturn]] void Leve(const QString& file, const QString& why, int code)
{
    throw LayerError(vb::ErrDbUnspecified, QStringLiteral("Cannot open '%1': %2").arg(file, why), kDataFileSource, code);
}

}  // namespace

FileMode ModeOfFile(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return FileMode::NotDatabase;
    const QByteArray entete = f.read(100);
    if (!entete.startsWith(QByteArrayView("SQLite format 3\0", 16)))
        return FileMode::NotDatabase;
    if (entete.size() < 100)
        return FileMode::Damaged;
    // Bytes 18 and 19: the write and read versions, 1 with a rollback journal, 2 with a log.
    if (entete.at(18) == 1 && entete.at(19) == 1)
        return FileMode::Rollback;
    if (entete.at(18) == 2 && entete.at(19) == 2)
        return FileMode::WriteAhead;
    return FileMode::Damaged;
}

bool HasInterruptedSave(const QString& file)
{
    // Cheap first: the pages of a save cut short lie in a journal beside the file.
    const QFileInfo journal(file + QStringLiteral("-journal"));
    if (!journal.isFile() || journal.size() == 0)
        return false;
    // Reading the schema is where the engine meets it.
    return Execute(file, SQLITE_OPEN_READONLY, "SELECT count(*) FROM sqlite_schema", nullptr) ==
           SQLITE_READONLY_ROLLBACK;
}

Recovery RecoverInterruptedSave(const QString& file, QString* why)
{
    if (!HasInterruptedSave(file))
        return Recovery::None;
    // A connection that may write reads the file: the engine puts the pages back.
    return Execute(file, SQLITE_OPEN_READWRITE, "SELECT count(*) FROM sqlite_schema", why) == SQLITE_OK
               ? Recovery::Undone
               : Recovery::NotPermitted;
}

void SetNumbering(const QString& file, const std::vector<std::pair<QString, qint64>>& counters)
{
    int rc = SQLITE_OK;
    sqlite3* db = Ouvre(file, SQLITE_OPEN_READWRITE, rc);
    auto echec = [&] {
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        const QString why =
            db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
        Leve(file, why, code);
    };
    if (!db || sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        echec();
    // The row the engine reads for the table: the first that names it.
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(
            db,
            "UPDATE sqlite_sequence SET seq = ?1 WHERE rowid = (SELECT rowid FROM sqlite_sequence "
            "WHERE name = ?2 ORDER BY rowid LIMIT 1)",
            -1, &s, nullptr) != SQLITE_OK)
        echec();
    for (const auto& [table, counter] : counters) {
        sqlite3_bind_int64(s, 1, counter);
        bindText(s, 2, table);
        rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc != SQLITE_DONE) {
            sqlite3_finalize(s);
            echec();
        }
    }
    sqlite3_finalize(s);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        echec();
    sqlite3_close_v2(db);
}

void ToRollbackMode(const QString& file)
{
    // The log is written into the file, then the file's header says so.
    QString why;
    if (const int rc = Execute(file, SQLITE_OPEN_READWRITE, "PRAGMA journal_mode=DELETE", &why); rc != SQLITE_OK)
        Leve(file, why, rc);
    if (ModeOfFile(file) != FileMode::Rollback)
        Leve(file, QStringLiteral("another connection keeps its log open"), SQLITE_BUSY);
}

bool IsDamageError(const vb::Error& e)
{
    if (!e.source.startsWith(QLatin1String("adodb.")))
        return false;
    return FaultOf(e) == Fault::Damaged || (e.lastDllError & 0xFF) == SQLITE_FORMAT;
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
        sqlite3_busy_timeout(db, BusyTimeout());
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
        throw LayerError(SqliteErrorNumber(code, msg), QStringLiteral("Cannot read '%1': %2").arg(file, msg), kDataFileSource, code);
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
        sqlite3_busy_timeout(db, BusyTimeout());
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
    throw LayerError(SqliteErrorNumber(code, msg), QStringLiteral("Cannot read '%1': %2").arg(file, msg), kDataFileSource, code);
}

FileInspector::~FileInspector()
{
    sqlite3_close_v2(m_db);
}

std::vector<QVariantList> FileInspector::Query(const QString& sql, const QVariantList& params)
{
    if (!m_db)
        throw LayerError(vb::ErrDbUnspecified, QStringLiteral("'%1' is not a database.").arg(m_file), kDataFileSource);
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
        throw LayerError(SqliteErrorNumber(code, msg), QStringLiteral("Cannot read '%1': %2").arg(m_file, msg), kDataFileSource, code);
    return rows;
}

QString FileInspector::CheckStructure()
{
    const auto lignes = Query(QStringLiteral("PRAGMA quick_check(1)"));
    const QString verdict = lignes.empty() ? QString() : lignes.front().value(0).toString();
    return verdict == QLatin1String("ok") ? QString() : verdict;
}



namespace {
QString inspectedName(QString n)
{
    return u'"' + n.replace(u'"', QLatin1String("\"\"")) + u'"';
}
}  // namespace

std::vector<FileInspector::Object> FileInspector::Objects()
{
    // The engine's own objects alone are left out: its tables of numbers and
    // statistics, and the indexes of keys it makes itself (no statement of
    // their own). A file written by hand holds what it likes under the
    // engine's prefix, and the engine loads and runs it.
    std::vector<Object> out;
    for (const QVariantList& o :
         Query(QStringLiteral("SELECT type, name FROM sqlite_schema WHERE NOT ("
                              "(type = 'table' AND name IN ('sqlite_sequence', 'sqlite_stat1', 'sqlite_stat2', "
                              "'sqlite_stat3', 'sqlite_stat4')) OR "
                              "(type = 'index' AND sql IS NULL AND name LIKE 'sqlite\\_autoindex\\_%' ESCAPE '\\')"
                              ") ORDER BY rowid")))
        out.push_back({o.value(0).toString(), o.value(1).toString()});
    return out;
}

std::vector<FileInspector::Column> FileInspector::Columns(const QString& table)
{
    std::vector<Column> out;
    for (const QVariantList& c :
         Query(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)"), {table}))
        out.push_back({c.value(0).toString(), c.value(1).toString(), c.value(2).toInt() != 0, c.value(3),
                       c.value(4).toInt()});
    return out;
}

bool FileInspector::IsNumberGuard(const QString& trigger)
{
    const auto rows = Query(
        QStringLiteral("SELECT tbl_name, sql FROM sqlite_schema WHERE type = 'trigger' AND name = ?"), {trigger});
    if (rows.empty())
        return false;
    const QString table = rows.front().value(0).toString();
    const std::vector<Column> stored = Columns(table);
    const auto keys = std::count_if(stored.cbegin(), stored.cend(), [](const Column& c) { return c.keyPlace > 0; });
    std::vector<ColumnSpec> cols;
    for (const Column& c : stored) {
        ColumnSpec s;
        s.name = c.name;
        TypeOfDeclared(c.declared, s);
        s.autoIncrement = c.keyPlace > 0 && keys == 1 && c.declared.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
        cols.push_back(s);
    }
    return catalog::NumberGuards(table, cols).contains(rows.front().value(1).toString());
}

FileInspector::Numbering FileInspector::NumberingOf(const QString& table)
{
    const auto tableNamed = [this](const QString& name) {
        return !Query(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?"), {name})
                    .empty();
    };
    Numbering n;
    // As the engine reads it when it adds a row: the first row naming the
    // table byte for byte, its value made a whole number.
    if (tableNamed(QStringLiteral("sqlite_sequence"))) {
        const auto r = Query(QStringLiteral("SELECT ifnull(CAST(seq AS INTEGER), 0) FROM sqlite_sequence "
                                            "WHERE name = ? ORDER BY rowid LIMIT 1"),
                             {table});
        if (!r.empty())
            n.counter = r.front().value(0).toLongLong();
    }
    if (tableNamed(table))
        n.largest = Query(QStringLiteral("SELECT ifnull(max(rowid), 0) FROM %1").arg(inspectedName(table)))
                        .front()
                        .value(0)
                        .toLongLong();
    return n;
}

QVariantList FileInspector::FirstNotNumber(const QString& table, const QStringList& columns)
{
    QStringList types;
    QStringList others;
    for (const QString& c : columns) {
        types << QStringLiteral("typeof(%1)").arg(inspectedName(c));
        others << QStringLiteral("typeof(%1) NOT IN ('integer', 'real')").arg(inspectedName(c));
    }
    const auto rows = Query(QStringLiteral("SELECT rowid, %1 FROM %2 WHERE %3 LIMIT 1")
                                .arg(types.join(u','), inspectedName(table), others.join(QStringLiteral(" OR "))));
    return rows.empty() ? QVariantList() : rows.front();
}

}  // namespace adodb
