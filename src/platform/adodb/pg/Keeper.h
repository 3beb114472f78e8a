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
// checks; he alone may change the number. They act only while nobody else
// has the server (vadu_keeper.require_alone, asked again at each change of a
// role). A superuser's run later puts the role vadu_keeper in his place,
// every account kept.
#include <QtCore/QString>

#include "platform/adodb/Engine.h"

namespace adodb::pg {

class Connection;

// The keeper's functions this program relies on: from 4, the owner's own
// look at each change of a role that nobody else has the server; from 5,
// they count every database and role there, and the preparation closes the
// database to other logins.
inline constexpr int kKeeperVersion = 5;

// The SQLSTATE of the script's answer that the database's owner may run it
// himself (asked without running it).
inline constexpr const char* kOwnerMayState = "VK001";

// The SQLSTATE of the script's refusal of an owner who would keep the
// accounts on a server that holds other databases or roles.
inline constexpr const char* kOwnerNotAloneState = "42501";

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
// them himself (OwnerMayKeep), none when only a superuser may. The owner's
// own keeper on a server somebody else has come to is refused the same way,
// naming nobody: its functions would refuse every change. An owner who may
// create roles but whose script would be refused has, as second value, what
// the script found there (OwnerMayKeep).
void RequireKeeper(Connection& cnx);

// Whether the script lets the session's user, the database's owner who may
// create roles, keep the cellar's accounts himself: not where the server's
// keeper, any other database or any other role but the superusers, the
// built-in ones and the cellar's accounts is (vadu_keeper.require_alone).
// Asked of the script, which changes nothing then. Refused so, what it found
// in found, a line each: "keeper", or a kind ("own", "databases", "accounts",
// "roles"), a colon and the names.
bool OwnerMayKeep(Connection& cnx, QString* found = nullptr);

// The database closed to every login but its owner, the superusers and the
// cellar's accounts, the sessions of others still connected ended where the
// session's user may (vadu_keeper.close_to_others); the logins of those left.
// Nothing where the keeper's functions are older or missing.
QStringList CloseToOthers(Connection& cnx);

// The database's owner's own keeper of an earlier script, renewed at his
// opening where the script still takes him (its functions then look, at each
// change of a role, whether somebody else has come); refused, it stays as it
// was, but one of a release before 8.6.1, which those releases take for the
// server's, is left without the function they ask.
void RenewOwnersKeeper(Connection& cnx);

}  // namespace adodb::pg
