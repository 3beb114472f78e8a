// The SQLite engine's errors: its result codes made the layer's faults and
// error numbers, and who holds a busy file's locks.
#include "platform/adodb/SqliteEngine.h"

#include <sqlite3.h>

#include "platform/adodb/SideFiles.h"

namespace adodb {

Fault SqliteFault(int code)
{
    switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Fault::Busy;
    case SQLITE_READONLY:
        return code == SQLITE_READONLY_DBMOVED ? Fault::Moved : Fault::ReadOnly;
    case SQLITE_PERM:
        return Fault::ReadOnly;
    case SQLITE_AUTH:
        return Fault::Denied;
    case SQLITE_FULL:
        return Fault::DiskFull;
    case SQLITE_IOERR:
        return Fault::Io;
    case SQLITE_CONSTRAINT:
        return Fault::Constraint;
    case SQLITE_CANTOPEN:
        return Fault::NotFound;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return Fault::Damaged;
    default:
        return Fault::None;
    }
}

long SqliteErrorNumber(int code, const QString& message)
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

namespace {
// The first byte of the engine's locks in a file (its pending byte, 1 GiB in).
constexpr qint64 kEngineLocks = 0x40000000;
}  // namespace

vb::Error LayerError(long number, const QString& description, const char* source, int code, bool write)
{
    // A journal the files' guard did not let the engine play.
    if ((code & 0xFF) == SQLITE_PERM)
        if (const auto refus = takeRefusedSideFile()) {
            vb::Error e = SideFileError(*refus, source);
            e.lastDllError = code;
            e.write = write;
            return e;
        }
    vb::Error e(number, description, QString::fromLatin1(source));
    // The engine's code stays with the error, and what it means.
    e.lastDllError = code;
    e.fault = code ? int(SqliteFault(code)) : 0;
    e.write = write;
    return e;
}

vb::Error SqliteError(sqlite3* db, int code, const char* source, sqlite3_stmt* s)
{
    const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
    // A write or a sync that found no room left is a full disk, whichever step met it.
    if ((code & 0xFF) == SQLITE_IOERR && db &&
        (sqlite3_system_errno(db) == ENOSPC || sqlite3_system_errno(db) == EDQUOT))
        code = SQLITE_FULL;
    // Only writes are refused by the guard.
    const bool write = (code & 0xFF) == SQLITE_AUTH || (s && !sqlite3_stmt_readonly(s));
    vb::Error e = LayerError(SqliteErrorNumber(code, msg), msg, source, code, write);
    NameHolders(e, db, code);
    return e;
}

void NameHolders(vb::Error& e, sqlite3* db, int code)
{
    // Busy: who holds the engine's locks (the pending, reserved and shared
    // bytes) of its files, the attached ones with the main one.
    if ((code & 0xFF) != SQLITE_BUSY || !db)
        return;
    std::vector<LockHolder> holders;
    for (int i = 0; const char* schema = sqlite3_db_name(db, i); ++i)
        if (const char* file = sqlite3_db_filename(db, schema); file && *file)
            for (const LockHolder& h : LockHolders(QString::fromUtf8(file), kEngineLocks, kEngineLocks + 511))
                holders.push_back(h);
    e.values = HolderValues(holders);
}

Fault FaultOf(const vb::Error& e)
{
    if (e.fault)
        return Fault(e.fault);
    // An error worded with the file engine's code alone.
    if (e.lastDllError && e.source.startsWith(QLatin1String("adodb.")))
        return SqliteFault(int(e.lastDllError));
    return Fault::None;
}

}  // namespace adodb
