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

int AccountsAllowed(Connection& cnx)
{
    return cnx.Scalar(QStringLiteral("SELECT accounts FROM vadu_keeper.allowance")).toInt();
}

void RequireKeeper(Connection& cnx)
{
    if (KeeperVersion(cnx) >= kKeeperVersion)
        return;
    if (!cnx.Scalar(QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = current_user")).toBool())
        throw Error(ErrorKind::Unprepared, QStringLiteral("55000"),
                    QStringLiteral("The server's administrator has not prepared the database for a cellar's "
                                   "accounts (%1).")
                        .arg(QLatin1String(kServerScript)));
    RunInTransaction(cnx, [&] {
        // The script pins the search path for the rest of the transaction: the caller's is put back.
        const QString path = cnx.Scalar(QStringLiteral("SELECT current_setting('search_path')")).toString();
        cnx.ExecuteScript(scriptInTransaction());
        cnx.Execute(QStringLiteral("SELECT set_config('search_path', $1, true)"), {path});
    });
}

}  // namespace adodb::pg
