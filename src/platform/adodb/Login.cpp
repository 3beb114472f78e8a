/*
 * Derives login names from a server address, tries a login there, and reads rights and accounts
 * through an open connection, leaving the engine's work to pg. Name functions share a prefix taken
 * from the address's database; session functions first reach the server connection underneath and
 * throw without one.
 */
#include "platform/adodb/Login.h"

#include "platform/adodb/Address.h"
#include "platform/adodb/Connection.h"
#include "platform/adodb/pg/Connection.h"
#include "platform/vb/Error.h"

namespace adodb {

namespace {

// The server connection under a connection open on a server.
pg::Connection& sessionServer(Connection& cnx)
{
    pg::Connection* c = ServerConnectionOf(cnx.Driver());
    if (!c)
        throw vb::Error(vb::ErrDbUnspecified, QStringLiteral("Not a connection to a server."),
                        QStringLiteral("adodb.Connection"));
    return *c;
}

QString rolePrefixOf(const QString& address)
{
    // An address that cannot be read counts as a default ServerAddress, so no error is raised
    // here.
    return pg::RolePrefix(ReadServerAddress(address).value_or(ServerAddress{}).database);
}

}  // namespace

LoginCheck TryLogin(const QString& address, const QString& password)
{
    LoginCheck check = CheckLogin(address, password);
    if (check.failure != LoginFailure::None)
        return check;
    // A passed check doesn't guarantee this second connection: its vb::Error becomes Other with
    // the error's text.
    try {
        pg::Connection cnx;
        cnx.Open(pg::WithPassword(address, password));
        check.serverVersion = cnx.ServerVersion();
    } catch (const vb::Error& e) {
        check.failure = LoginFailure::Other;
        check.message = e.description;
    }
    return check;
}

QString AccountLogin(const QString& address, const QString& account)
{
    return pg::RoleName(rolePrefixOf(address), account);
}

QString AccountOfAddress(const QString& address)
{
    const QString prefix = rolePrefixOf(address);
    const QString u = ReadServerAddress(address).value_or(ServerAddress{}).user;
    // With prefix "c_", "c_anna" gives "anna"; "c_" alone or "anna" stays whole.
    return u.startsWith(prefix) && u.size() > prefix.size() ? u.mid(prefix.size()) : u;
}

SessionRights RightsOfSession(Connection& cnx)
{
    return pg::RightsOfSession(sessionServer(cnx));
}

std::unique_ptr<WorkgroupStore> EngineAccounts(std::function<Connection&()> cnx)
{
    // A connection not on a server throws when the lambda is called.
    return std::make_unique<pg::Roles>([cnx = std::move(cnx)]() -> pg::Connection& { return sessionServer(cnx()); });
}

}  // namespace adodb
