#include "platform/adodb/pg/CellarLock.h"

#include "platform/adodb/pg/Connection.h"

namespace adodb::pg {

bool TryLockCellar(Connection& cnx, bool exclusive)
{
    return cnx
        .Scalar(exclusive ? QStringLiteral("SELECT pg_try_advisory_lock($1::integer, $2::integer)")
                          : QStringLiteral("SELECT pg_try_advisory_lock_shared($1::integer, $2::integer)"),
                {kLockSpace, kCellarLock})
        .toBool();
}

void LockCellar(Connection& cnx, bool exclusive)
{
    cnx.Execute(exclusive ? QStringLiteral("SELECT pg_advisory_lock($1::integer, $2::integer)")
                          : QStringLiteral("SELECT pg_advisory_lock_shared($1::integer, $2::integer)"),
                {kLockSpace, kCellarLock});
}

bool HeldAloneByItsOwner(Connection& cnx)
{
    return cnx
        .Scalar(QStringLiteral(
                    "SELECT EXISTS (SELECT 1 FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
                    "JOIN pg_roles r ON r.rolname = a.usename JOIN pg_database d ON d.datname = current_database() "
                    "WHERE l.locktype = 'advisory' AND l.database = d.oid AND l.classid::bigint = $1 "
                    "AND l.objid::bigint = $2 AND l.objsubid = 2 AND l.mode = 'ExclusiveLock' AND l.granted "
                    "AND (r.rolsuper OR pg_has_role(r.oid, d.datdba, 'MEMBER')))"),
                {kLockSpace, kCellarLock})
        .toBool();
}

void UnlockCellar(Connection& cnx, bool exclusive)
{
    cnx.Execute(exclusive ? QStringLiteral("SELECT pg_advisory_unlock($1::integer, $2::integer)")
                          : QStringLiteral("SELECT pg_advisory_unlock_shared($1::integer, $2::integer)"),
                {kLockSpace, kCellarLock});
}

}  // namespace adodb::pg
