#include "platform/adodb/pg/Keeper.h"

#include <QtCore/QStringList>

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

}  // namespace

int KeeperVersion(Connection& cnx)
{
    if (!cnx.Scalar(QStringLiteral("SELECT to_regprocedure('vadu_keeper.version()') IS NOT NULL")).toBool())
        return 0;
    return cnx.Scalar(QStringLiteral("SELECT vadu_keeper.version()")).toInt();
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
    if (KeeperVersion(cnx) >= kKeeperVersion)
        return;
    const Result who = cnx.Execute(
        QStringLiteral("SELECT r.rolsuper, r.rolcreaterole AND r.oid = d.datdba, current_user "
                       "FROM pg_roles r, pg_database d "
                       "WHERE r.rolname = current_user AND d.datname = current_database()"));
    if (who.rows.empty() || !who.rows[0][0].toBool()) {
        Error e(ErrorKind::Unprepared, QStringLiteral("55000"),
                QStringLiteral("The database is not prepared for a cellar's accounts: a superuser of the server "
                               "runs %1 in it, or, on a server that gives the household none, its owner does, "
                               "when he may create roles.")
                    .arg(QLatin1String(kServerScript)));
        // Not where the server's keeper holds them: his script refuses the owner.
        if (!who.rows.empty() && who.rows[0][1].toBool() && KeeperOf(cnx) != KeeperKind::Server)
            e.values = {who.rows[0][2].toString()};
        throw e;
    }
    RunInTransaction(cnx, [&] {
        // The script pins the search path for the rest of the transaction: the caller's is put back.
        const QString path = cnx.Scalar(QStringLiteral("SELECT current_setting('search_path')")).toString();
        cnx.ExecuteScript(scriptInTransaction());
        cnx.Execute(QStringLiteral("SELECT set_config('search_path', $1, true)"), {path});
    });
}

}  // namespace adodb::pg
