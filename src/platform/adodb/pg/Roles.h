#pragma once
// A server cellar's users, groups and rights, kept by the server itself.
//
// Each account of the cellar is a role whose name starts with the cellar's
// prefix (RolePrefix), so two cellars on one server never share a role; a
// user is a role that logs in, a group one that does not, a membership is a
// role membership, and a table's rights are the GRANTs on it, enforced by
// the server whatever program connects. Nobody of the cellar holds a
// role-creating right: its administrators change accounts only through the
// functions of schema "vadu_roles", which run as the cellar's owner and act
// on the cellar's own accounts only (InstallRoles makes them); each refuses a
// caller who is no administrator of the cellar, whatever he may run, and
// makes, joins, limits and drops roles through the server's keeper (Keeper.h),
// which the owner alone may call and which reaches this cellar's roles alone
// (or, where the household has no superuser, the same functions installed
// by the owner himself, run on his own right to create roles).
// A password reaches the server hashed (SCRAM) and is stored as the server
// checks it.
//
// The program's levels read back from the privileges: read only (SELECT),
// read and write (SELECT, INSERT, UPDATE, DELETE), administration (the
// account marked so, with SELECT), full (every privilege but TRIGGER).
#include <QtCore/QHash>
#include <functional>

#include "platform/adodb/Workgroup.h"

namespace adodb::pg {

class Connection;

inline constexpr const char* kRolesSchema = "vadu_roles";

// What the names of a cellar's roles start with: the database's name and a
// dot, or, for a name holding a dot or too long to leave room for the
// accounts', a dot and a digest of it. No prefix starts another one.
QString RolePrefix(const QString& database);
// The role of an account of the cellar (what its user logs in as): the
// prefix, then the account's name folded as names are compared; within the
// server's 63 bytes (a long name is cut and given a digest of itself).
QString RoleName(const QString& prefix, const QString& account);

// The roles on the server named as a cellar's of that prefix, and of them
// those that hold objects or rights in some database or are tied to roles
// not named so: the others are left by an earlier database of the same name,
// gone with its cellar.
struct RolesOfPrefix {
    QStringList all;
    QStringList inUse;
};
RolesOfPrefix ExistingRoles(Connection& cnx, const QString& prefix);

// Makes the accounts' schema, its functions and the cellar's first accounts
// on the database the connection is open on: groups "Admins" (full rights on
// every table of the cellar, and the functions) and "Users", and the first
// administrator with his password. Run as the cellar's owner: the role that
// owns the database and its tables, in a database the server's keeper was
// installed in (RequireKeeper); a right to create roles the owner holds is
// taken from him, unless he keeps the accounts himself (KeeperOf). Only the
// cellar's roles may then connect to its database.
// Run again, it renews the functions and keeps the accounts. Installed first
// on a database, the roles an earlier database of that name left are made
// anew; one still in use elsewhere is refused (vb::ErrDbPermission).
void InstallRoles(Connection& cnx, const QString& firstAdmin, const QString& password);

// Brings the accounts' schema and functions of a cellar made by an earlier
// release up to date, as its owner, whole or not at all; a cellar without
// accounts is left as it is.
void UpgradeRoles(Connection& cnx);

// Brings a cellar whose owner made its roles himself to the keeper's
// (Keeper.h), as its owner, whole or not at all: the functions made anew,
// each account's connections limited, the owner's right to create roles
// taken back (unless he keeps the accounts himself), each written first in
// vadu_roles.record; and the save tokens
// made each login's own. A cellar with accounts needs the keeper's functions
// in its database (ErrorKind::Unprepared, nothing changed, when missing).
void KeepAccounts(Connection& cnx);

// What the user a connection is logged in as may do in the cellar it is open
// on, as the server reports it (the user's own privileges and his groups').
struct SessionRights {
    // The cellar keeps accounts of its own (InstallRoles made them).
    bool accounts = false;
    // The database's owner or a superuser: the server lets him do anything,
    // whatever the accounts say.
    bool owner = false;
    // An administrator of the cellar: may change its accounts.
    bool admin = false;
    // The program's level on each table of the cellar, by its server name.
    QHash<QString, Rights> tables;
    // The level on a table named as the program names it; none for another.
    Rights On(const QString& table) const;
};
SessionRights RightsOfSession(Connection& cnx);

// The workgroup of a cellar whose roles are installed, on a connection of
// any of its users; what the user may not do, the server refuses
// (vb::ErrDbPermission).
class Roles final : public WorkgroupStore {
public:
    // The connection stays the caller's and must outlive this.
    explicit Roles(Connection& cnx);
    // The connection found at each use, as a program's main connection that
    // may be made again: what it raises (none open) goes to the caller.
    explicit Roles(std::function<Connection&()> cnx);
    ~Roles() override;

    // Of the cellar's accounts, what an account's role is.
    QString RoleOf(const QString& account) const;

    QString Where() const override;
    // The server checks the password: a connection is tried as that user.
    void Authenticate(const QString& user, const QString& password) const override;
    QStringList Users() const override;
    QStringList Groups() const override;
    bool UserExists(const QString& name) const override;
    bool GroupExists(const QString& name) const override;
    void CreateUser(const QString& name, const QString& password) override;
    void CreateGroup(const QString& name) override;
    void DeleteUser(const QString& name) override;
    void DeleteGroup(const QString& name) override;
    void AddMember(const QString& user, const QString& group) override;
    void RemoveMember(const QString& user, const QString& group) override;
    QStringList GroupsOf(const QString& user) const override;
    QStringList UsersOf(const QString& group) const override;
    void ChangePassword(const QString& user, const QString& oldPassword, const QString& newPassword) override;
    // An object that is no table of the cellar on the server (the user's own
    // settings) holds no rights there: setting them does nothing.
    Rights GetPermissions(const QString& account, const QString& object, ObjectType type) const override;
    void SetPermissions(const QString& account, const QString& object, ObjectType type, AccessAction action,
                        Rights rights) override;
    void GrantAdminsFullRights(const QStringList& objects) override;
    Rights EffectiveRights(const QString& user, const QString& object, ObjectType type) const override;

private:
    enum class Kind { User, Group, Any };
    QString require(const QString& name, Kind kind) const;
    bool exists(const QString& name, Kind kind) const;
    QStringList names(const QString& sql, const QString& role = {}) const;
    void setRights(const QString& role, const QString& table, Rights rights, bool heldAdmin, bool takeAll);

    Connection& cnx() const { return m_cnx(); }

    std::function<Connection&()> m_cnx;
    QString m_prefix;
    QString m_schema;  // where the cellar's tables are
    QString m_admins;
    QString m_users;
};

}  // namespace adodb::pg
