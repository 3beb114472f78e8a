/*
 * Each function here is one SQL statement on the caller's connection, and the locks live in the
 * server's session, so no state is kept on this side. The cellar's lock uses the two-integer form
 * of the advisory functions, the turns the single bigint form. TurnKey makes the key that the
 * other turn functions take, and those that read pg_locks split it back into halves.
 */
#include "platform/adodb/pg/CellarLock.h"

#include "platform/adodb/pg/Connection.h"
#include "platform/adodb/pg/Errors.h"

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
    // objsubid 2 marks a two-integer key, so a turn whose hash happens to be 1 is not mistaken for
    // this lock. Members of the owner's role count as the owner.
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

// The mode must be the one the lock was taken in: the server answers a mismatch with false and a
// warning, not an error, and the lock stays held.
void UnlockCellar(Connection& cnx, bool exclusive)
{
    cnx.Execute(exclusive ? QStringLiteral("SELECT pg_advisory_unlock($1::integer, $2::integer)")
                          : QStringLiteral("SELECT pg_advisory_unlock_shared($1::integer, $2::integer)"),
                {kLockSpace, kCellarLock});
}

qint64 TurnKey(const QString& name)
{
    // FNV-1a of the name's UTF-8: the same key in every program.
    quint32 h = 2166136261u;
    for (const char c : name.toUtf8()) {
        // Unsigned first: a negative char would otherwise spread its sign over the upper 24 bits
        // and change the key.
        h ^= quint8(c);
        h *= 16777619u;
    }
    // Names of equal hash share one turn.
    return (qint64(kLockSpace) << 32) | qint64(h);
}

TurnState StateOfTurn(Connection& cnx, qint64 key)
{
    const Result r = cnx.Read(
        QStringLiteral("SELECT coalesce(bool_or(l.granted AND l.pid = pg_backend_pid()), false), "
                       "coalesce(bool_or(NOT l.granted), false) FROM pg_locks l "
                       "WHERE l.locktype = 'advisory' AND l.classid::bigint = $1 AND l.objid::bigint = $2 "
                       "AND l.objsubid = 1 AND l.database = (SELECT oid FROM pg_database WHERE datname = "
                       "current_database())"),
        {key >> 32, key & 0xFFFFFFFF});
    // An aggregate without GROUP BY gives one row even when no lock matches; coalesce then makes
    // both values false.
    const QVariantList& row = r.rows.front();
    return {row.value(0).toBool(), row.value(1).toBool()};
}

void TakeTurn(Connection& cnx, qint64 key)
{
    try {
        cnx.Execute(QStringLiteral("SELECT pg_advisory_lock($1::bigint)"), {key});
    } catch (const Error& e) {
        if (e.sqlState == QLatin1String(kLockNotHad))
            cnx.WaitedForTurn(key);
        throw;
    }
}

void LeaveTurn(Connection& cnx, qint64 key)
{
    // Session locks stack: a turn taken twice needs two calls. Without a hold, the WHERE leaves no
    // row and the unlock is not called.
    cnx.Execute(QStringLiteral("SELECT pg_advisory_unlock($1::bigint) WHERE EXISTS (SELECT 1 FROM pg_locks l "
                               "WHERE l.locktype = 'advisory' AND l.pid = pg_backend_pid() AND l.granted "
                               "AND l.classid::bigint = $2 AND l.objid::bigint = $3 AND l.objsubid = 1)"),
                {key, key >> 32, key & 0xFFFFFFFF});
}

}  // namespace adodb::pg
