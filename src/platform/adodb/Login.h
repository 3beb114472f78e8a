#pragma once
// The login to a cellar whose engine keeps its users, groups and rights
// (Feature::EngineRights): the passwords given for the session, why a login
// failed, the name an account logs in as, what the session may do, and the
// cellar's accounts as a workgroup. The engine's own pieces stay below.
#include <QtCore/QString>
#include <functional>
#include <memory>

#include "platform/adodb/Workgroup.h"
#include "platform/adodb/pg/Login.h"
#include "platform/adodb/pg/Roles.h"

namespace adodb {

class Connection;

// A password typed for an address, kept in memory for the session only;
// "" forgets it. Every connection opened to that address uses it.
using pg::SessionPassword;
using pg::SetSessionPassword;

// Why a login failed, in kinds the program words for the user.
using pg::ConnectionLimit;
using pg::LoginCheck;
using pg::LoginFailure;
using pg::LoginRefusalOf;
// Tries a login (password "": the password file, then none) and says why it
// failed; gives up after timeoutSeconds without an answer.
using pg::CheckLogin;
// The same, then the program's own connection with that password: the
// engine's version (as 150004) when both go through.
LoginCheck TryLogin(const QString& address, const QString& password);

// The name the engine knows an account of the cellar at address by: what
// its user logs in as.
QString AccountLogin(const QString& address, const QString& account);
// The account an address logs in as, the engine's part of the name taken off.
QString AccountOfAddress(const QString& address);

// What the user of the open connection may do in the cellar, as the engine
// reports it (his own rights and his groups').
using pg::SessionRights;
SessionRights RightsOfSession(Connection& cnx);

// The cellar's accounts as a workgroup, on the connection found at each use
// (a program's main connection, which may be made again).
std::unique_ptr<WorkgroupStore> EngineAccounts(std::function<Connection&()> cnx);

}  // namespace adodb
