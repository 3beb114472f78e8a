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

void UnlockCellar(Connection& cnx, bool exclusive)
{
    cnx.Execute(exclusive ? QStringLiteral("SELECT pg_advisory_unlock($1::integer, $2::integer)")
                          : QStringLiteral("SELECT pg_advisory_unlock_shared($1::integer, $2::integer)"),
                {kLockSpace, kCellarLock});
}

}  // namespace adodb::pg
