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
    vb::Error e(vb::ErrDbUnspecified, QStringLiteral("Cannot open '%1': %2").arg(file, why), kSource);
    e.lastDllError = code;
    throw e;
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
    const long code = e.lastDllError & 0xFF;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB || code == SQLITE_FORMAT;
}

}  // namespace adodb
