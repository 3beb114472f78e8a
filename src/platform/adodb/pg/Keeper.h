#pragma once
// The server's keeper of the cellars' roles. No login of a household may
// create or change roles: on PostgreSQL 15 that right reaches every role of
// the server. The role vadu_keeper holds it alone, nobody logs in as it or is
// its member, and in each cellar's database a superuser installs, once, the
// functions through which the database's owner (and the cellar's account
// functions, which run as him) makes, joins, limits and drops the roles named
// as that cellar's, and no other (data/vadu-server.sql, shipped in the
// program folder as adodb::kServerScript). The keeper makes no more of the
// cellar's roles that log in than the number the server's administrator set
// there (psql -v accounts=N), which no login of the household can change.
//
// On a server that gives the household no superuser, the database's owner
// who may create roles installs the same functions himself (the same
// script, run as him): they are then his, run on his own right to create
// roles, which he keeps, and hold the cellar's administrators to the same
// checks; he alone may change the number. A superuser's run later puts the
// role vadu_keeper in his place, every account kept.
#include <QtCore/QString>

#include "platform/adodb/Engine.h"

namespace adodb::pg {

class Connection;

// The keeper's functions this program relies on.
inline constexpr int kKeeperVersion = 3;

// The SQLSTATE of the script's answer that the database's owner may run it
// himself (asked without running it).
inline constexpr const char* kOwnerMayState = "VK001";

// The SQLSTATE of the keeper's refusal of a role that logs in beyond the
// number allowed (configuration_limit_exceeded).
inline constexpr const char* kAccountsAllowedState = "53400";

// The version of the keeper's functions in the database; 0 when there are none.
int KeeperVersion(Connection& cnx);

// Whose the keeper's functions in the database are: nobody's (none there),
// the role vadu_keeper's, or the database's owner's own.
enum class KeeperKind { None, Server, Owner };
KeeperKind KeeperOf(Connection& cnx);

// How many of the cellar's roles may log in, as the server's administrator
// set it, in a database the keeper of this version was installed in.
int AccountsAllowed(Connection& cnx);

// The keeper's functions of this program's version in the database: a
// superuser installs them himself, and so does the database's owner his own
// keeper of before; anybody else is refused (ErrorKind::Unprepared) when they
// are missing or older, the error's values naming him when he may install
// them himself (OwnerMayKeep), none when only a superuser may.
void RequireKeeper(Connection& cnx);

// Whether the script lets the session's user, the database's owner who may
// create roles, keep the cellar's accounts himself: not where another
// household, another cellar's role, another login that may create roles or
// the server's keeper is. Asked of the script, which changes nothing then.
bool OwnerMayKeep(Connection& cnx);

// The database's owner's own keeper of a release before 8.6.1, which those
// releases take for the server's: renewed at his opening, or, where the
// script refuses him now, left without the function they ask.
void RenewOwnersKeeper(Connection& cnx);

}  // namespace adodb::pg
