#include "platform/adodb/pg/Keeper.h"

#include <QtCore/QStringList>
#include <functional>

#include "KeeperScript.h"
#include "platform/adodb/pg/Connection.h"

namespace adodb::pg {

namespace {

// The script as the program runs it, in the caller's transaction: without
// psql's own lines and the script's own transaction, and no number of
// accounts given (the one set before stays).
QString scriptInTransaction()
{
    QStringList lines;
    for (QString line : QString::fromUtf8(kKeeperScript).split(u'\n')) {
        const QString t = line.trimmed();
        if (t.startsWith(u'\\') || t == QLatin1String("BEGIN;") || t == QLatin1String("COMMIT;"))
            continue;
        lines << line.replace(QLatin1String(":'accounts'"), QLatin1String("''"));
    }
    return lines.join(u'\n');
}

// The script run in the caller's transaction; asking whether the owner may
// run it, it stops at that answer.
void runScript(Connection& cnx, bool askOwner)
{
    RunInTransaction(cnx, [&] {
        // The script pins the search path and the lock wait for the rest of
        // the transaction: the caller's are put back.
        const Result was =
            cnx.Execute(QStringLiteral("SELECT current_setting('search_path'), current_setting('lock_timeout')"));
        if (askOwner)
            cnx.ExecuteScript(QStringLiteral("SET LOCAL vadu_keeper.owner_may = 'ask'"));
        cnx.ExecuteScript(scriptInTransaction());
        cnx.Execute(QStringLiteral("SELECT set_config('search_path', $1, true), set_config('lock_timeout', $2, true)"),
                    {was.rows[0][0], was.rows[0][1]});
    });
}

// Runs work in a savepoint of the caller's transaction, or in one of its
// own; kept when it succeeds and keep says so, undone otherwise. The
// SQLSTATE of its error, empty when none; its detail in detail.
QString attempt(Connection& cnx, bool keep, const std::function<void()>& work, QString* detail = nullptr)
{
    const bool inner = cnx.InTransaction();
    const auto undo = [&] {
        if (inner)
            cnx.ExecuteScript(
                QStringLiteral("ROLLBACK TO SAVEPOINT vadu_keeper; RELEASE SAVEPOINT vadu_keeper"));
        else
            cnx.Rollback();
    };
    if (inner)
        cnx.ExecuteScript(QStringLiteral("SAVEPOINT vadu_keeper"));
    else
        cnx.Begin();
    try {
        work();
    } catch (const Error& e) {
        if (e.kind == ErrorKind::ConnectionLost)
            throw;
        if (detail)
            *detail = e.detail;
        undo();
        return e.sqlState.isEmpty() ? QStringLiteral("?") : e.sqlState;
    }
    if (!keep)
        undo();
    else if (inner)
        cnx.ExecuteScript(QStringLiteral("RELEASE SAVEPOINT vadu_keeper"));
    else
        cnx.Commit();
    return {};
}

}  // namespace

int KeeperVersion(Connection& cnx)
{
    // Releases before 8.6.1 made version() alone; it now refuses the releases
    // before where the owner keeps the accounts himself.
    const Result made =
        cnx.Execute(QStringLiteral("SELECT to_regprocedure('vadu_keeper.release()') IS NOT NULL, "
                                   "to_regprocedure('vadu_keeper.version()') IS NOT NULL"));
    if (made.rows[0][0].toBool())
        return cnx.Scalar(QStringLiteral("SELECT vadu_keeper.release()")).toInt();
    if (made.rows[0][1].toBool())
        return cnx.Scalar(QStringLiteral("SELECT vadu_keeper.version()")).toInt();
    return 0;
}

KeeperKind KeeperOf(Connection& cnx)
{
    const QVariant holder = cnx.Scalar(
        QStringLiteral("SELECT CASE WHEN pg_get_userbyid(n.nspowner) = 'vadu_keeper' THEN 1 "
                       "WHEN n.nspowner = d.datdba THEN 2 ELSE 0 END "
                       "FROM pg_namespace n, pg_database d "
                       "WHERE n.nspname = 'vadu_keeper' AND d.datname = current_database()"));
    switch (holder.toInt()) {
    case 1:
        return KeeperKind::Server;
    case 2:
        return KeeperKind::Owner;
    default:
        return KeeperKind::None;
    }
}

int AccountsAllowed(Connection& cnx)
{
    return cnx.Scalar(QStringLiteral("SELECT accounts FROM vadu_keeper.allowance")).toInt();
}

void RequireKeeper(Connection& cnx)
{
    const bool current = KeeperVersion(cnx) >= kKeeperVersion;
    // The server's keeper passes at once; the owner's own, while nobody else has the server.
    if (current && attempt(cnx, false, [&] { cnx.Execute(QStringLiteral("SELECT vadu_keeper.require_alone(false)")); })
                       .isEmpty())
        return;
    const Result who = cnx.Execute(
        QStringLiteral("SELECT r.rolsuper, r.rolcreaterole AND r.oid = d.datdba, current_user "
                       "FROM pg_roles r, pg_database d "
                       "WHERE r.rolname = current_user AND d.datname = current_database()"));
    if (!who.rows.empty() && who.rows[0][0].toBool()) {
        runScript(cnx, false);
        return;
    }
    Error e(ErrorKind::Unprepared, QStringLiteral("55000"),
            QStringLiteral("The database is not prepared for a cellar's accounts: a superuser of the server "
                           "runs %1 in it, or, on a server that gives the household none and that no other "
                           "household uses, its owner does, when he may create roles.")
                .arg(QLatin1String(kServerScript)));
    if (!current && !who.rows.empty() && who.rows[0][1].toBool()) {
        const KeeperKind kind = KeeperOf(cnx);
        // His own keeper of before renewed as a superuser's is; his route
        // offered only where his script would take it.
        if (kind == KeeperKind::Owner && attempt(cnx, true, [&] { runScript(cnx, false); }).isEmpty())
            return;
        // Where his script would refuse him, what it found there.
        QString found;
        if (kind == KeeperKind::None && OwnerMayKeep(cnx, &found))
            e.values = {who.rows[0][2].toString()};
        else if (kind == KeeperKind::None && !found.isEmpty())
            e.values = {QString(), found};
    }
    throw e;
}

bool OwnerMayKeep(Connection& cnx, QString* found)
{
    QString detail;
    const QString state = attempt(cnx, false, [&] { runScript(cnx, true); }, &detail);
    if (found && state == QLatin1String(kOwnerNotAloneState))
        *found = detail;
    return state == QLatin1String(kOwnerMayState);
}

QStringList CloseToOthers(Connection& cnx)
{
    if (!cnx.Scalar(QStringLiteral("SELECT to_regprocedure('vadu_keeper.close_to_others()') IS NOT NULL")).toBool())
        return {};
    QStringList left;
    for (const QVariantList& r :
         cnx.Execute(QStringLiteral("SELECT unnest(vadu_keeper.close_to_others()) ORDER BY 1")).rows)
        left << r.value(0).toString();
    return left;
}

void RenewOwnersKeeper(Connection& cnx)
{
    const Result own = cnx.Execute(QStringLiteral(
        "SELECT to_regprocedure('vadu_keeper.release()') IS NOT NULL, "
        "to_regprocedure('vadu_keeper.version()') IS NOT NULL "
        "FROM pg_namespace n, pg_database d "
        "WHERE n.nspname = 'vadu_keeper' AND d.datname = current_database() AND n.nspowner = d.datdba "
        "AND d.datdba = (SELECT oid FROM pg_roles WHERE rolname = current_user)"));
    if (own.rows.empty())
        return;
    const bool released = own.rows[0][0].toBool();
    if (released ? cnx.Scalar(QStringLiteral("SELECT vadu_keeper.release()")).toInt() >= kKeeperVersion
                 : !own.rows[0][1].toBool())
        return;
    // Refused on a server another household uses: the function the releases
    // before 8.6.1 take for the server's keeper goes all the same, until the
    // script is run; a later keeper stays as it was.
    if (!attempt(cnx, true, [&] { runScript(cnx, false); }).isEmpty() && !released)
        attempt(cnx, true, [&] { cnx.ExecuteScript(QStringLiteral("DROP FUNCTION vadu_keeper.version()")); });
}

}  // namespace adodb::pg
