// What the opening of a data file needs of the engine before any connection
// of the program reads it: the mode its changes are kept in, a save cut short
// put back, a write-ahead file turned into the mode every connection uses.
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <sqlite3.h>

#include "platform/adodb/Connection.h"
#include "platform/adodb/SqliteValue.h"
#include "platform/vb/Error.h"

namespace adodb {

namespace {

const QString kSource = QStringLiteral("adodb.Connection");

// Opens file with flags and reads its schema, which is where the engine
// meets a save cut short; the engine's code, its words in why.
int Lit(const QString& file, int flags, QString* why)
{
    prepareEngine();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, BusyTimeout());
        sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        rc = db ? sqlite3_extended_errcode(db) : rc;
        if (why)
            *why = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    }
    sqlite3_close_v2(db);
    return rc;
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
    return Lit(file, SQLITE_OPEN_READONLY, nullptr) == SQLITE_READONLY_ROLLBACK;
}

Recovery RecoverInterruptedSave(const QString& file, QString* why)
{
    if (!HasInterruptedSave(file))
        return Recovery::None;
    // A connection that may write reads the file: the engine puts the pages back.
    return Lit(file, SQLITE_OPEN_READWRITE, why) == SQLITE_OK ? Recovery::Undone : Recovery::NotPermitted;
}

void ToRollbackMode(const QString& file)
{
    prepareEngine();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, BusyTimeout());
        sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        // The log is written into the file, then the file's header says so.
        rc = sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    }
    const int code = rc == SQLITE_OK ? rc : (db ? sqlite3_extended_errcode(db) : rc);
    const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_close_v2(db);
    if (code != SQLITE_OK) {
        vb::Error e(vb::ErrDbUnspecified, QStringLiteral("Cannot open '%1': %2").arg(file, msg), kSource);
        e.lastDllError = code;
        throw e;
    }
    if (ModeOfFile(file) != FileMode::Rollback) {
        vb::Error e(vb::ErrDbUnspecified,
                    QStringLiteral("Cannot open '%1': another connection keeps its log open").arg(file), kSource);
        e.lastDllError = SQLITE_BUSY;
        throw e;
    }
}

bool IsDamageError(const vb::Error& e)
{
    if (!e.source.startsWith(QLatin1String("adodb.")))
        return false;
    const long code = e.lastDllError & 0xFF;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB || code == SQLITE_FORMAT;
}

}  // namespace adodb
