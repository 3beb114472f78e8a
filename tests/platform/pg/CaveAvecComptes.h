#pragma once
// A cellar with accounts on the run's server, as the README sets it up, and
// what the tests of its accounts share: connections as any role, the kind or
// number of a refusal, the levels the users-and-groups window gives.
#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>

#include "ServeurPg.h"
#include "db/Schema.h"
#include "platform/adodb/Workgroup.h"
#include "platform/adodb/pg/Connection.h"
#include "platform/adodb/pg/Roles.h"
#include "platform/adodb/pg/Schema.h"

using namespace adodb;
using PgCnx = adodb::pg::Connection;
using adodb::pg::CreateSchema;
using adodb::pg::Error;
using adodb::pg::ErrorKind;
using adodb::pg::InstallRoles;
using adodb::pg::RoleName;
using adodb::pg::RolePrefix;
using adodb::pg::Roles;
using testsupport::ServeurPg;

namespace {

// The masks the users-and-groups window sets, and what they read back as.
constexpr Rights kReadSet = Rights(0x80020000u);
constexpr Rights kRead = Rights(0x80020400u);
constexpr Rights kWrite = Rights(0xC00FCD00u);
constexpr Rights kAdmin = Rights(0x000E0000u);

QString databaseOf(const QString& conninfo)
{
    return QRegularExpression(QStringLiteral("dbname=(\\S+)")).match(conninfo).captured(1);
}

// The connection string of a database as another role (any name, quoted as libpq reads it).
QString asRole(const QString& conninfo, const QString& role)
{
    QString quoted = role;
    quoted.replace(u'\\', QLatin1String("\\\\")).replace(u'\'', QLatin1String("\\'"));
    QString c = conninfo;
    c.replace(QRegularExpression(QStringLiteral("user=\\S+")), QStringLiteral("user='%1'").arg(quoted));
    return c;
}

// The kind of the server's error f raises; a failure when it raises none.
template <class F> ErrorKind kindOf(F f)
{
    try {
        f();
    } catch (const Error& e) {
        return e.kind;
    }
    ADD_FAILURE() << "no error";
    return ErrorKind::Other;
}

// The number of the error f raises, 0 when none.
template <class F> long numberOf(F f)
{
    try {
        f();
    } catch (const vb::Error& e) {
        return e.number;
    }
    return 0;
}

}  // namespace

// How a cellar's database is prepared for its accounts: by the server's
// superuser, as the README sets it up first; or, on a server that gives the
// household none, by its owner himself, who may create databases and roles
// and makes the database.
enum class Preparation { ParLeSuperutilisateur, ParLeProprietaire };

// A cellar on the server as the README sets it up: a database owned by a role
// of its own that holds 4 connections (and may not create roles, unless it
// prepares its database itself, on the hosted server, which the household
// has to itself), prepared for the accounts, the program's
// tables made by the owner, then its accounts, the first administrator "admin".
struct CellarRoles {
    QString conninfo;  // as the server's superuser
    QString prefix;
    QString said;      // what the preparation told

    explicit CellarRoles(const char* label, Preparation preparation = Preparation::ParLeSuperutilisateur)
    {
        // The owner prepares it himself only on a server no other household uses.
        ServeurPg& server =
            preparation == Preparation::ParLeSuperutilisateur ? ServeurPg::Commun() : ServeurPg::Heberge();
        if (preparation == Preparation::ParLeSuperutilisateur) {
            conninfo = server.nouvelleBase(QString::fromLatin1(label));
            if (conninfo.isEmpty())
                return;
            PgCnx su;
            su.Open(conninfo);
            su.ExecuteScript(QStringLiteral("CREATE ROLE %1 LOGIN CONNECTION LIMIT 4; ALTER DATABASE %2 OWNER TO %1")
                                 .arg(owner(), databaseOf(conninfo)));
        } else {
            conninfo = server.nouvelleBaseDeSonProprietaire(QString::fromLatin1(label), QStringLiteral("owner"));
            if (conninfo.isEmpty())
                return;
        }
        const QString prepared = preparation == Preparation::ParLeSuperutilisateur
                                     ? server.prepareBase(conninfo)
                                     : server.prepareBaseCommeLui(asOwner(), {}, &said);
        if (!prepared.isEmpty()) {
            ADD_FAILURE() << prepared.toStdString();
            return;
        }
        PgCnx own;
        own.Open(asOwner());
        std::vector<TableSpec> tables;
        for (const db::TableDef& t : db::tableDefs())
            if (!t.frontTable)
                tables.push_back(t.catalogue());
        std::vector<ForeignKeySpec> keys;
        for (const db::KeyDef& k : db::keyDefs())
            keys.push_back(k.catalogue());
        CreateSchema(own, tables, keys);
        InstallRoles(own, QStringLiteral("admin"), QStringLiteral("Sésame 1"));
        prefix = RolePrefix(databaseOf(conninfo));
    }
    QString as(const QString& account) const { return asRole(conninfo, RoleName(prefix, account)); }
    QString owner() const { return databaseOf(conninfo) + QStringLiteral("_owner"); }
    QString asOwner() const { return asRole(conninfo, owner()); }
};

namespace {

// The level the program gives a user: from its groups' rights on "Client".
QString levelOf(const Workgroup& wg, const QString& user)
{
    std::vector<Rights> rights;
    for (const QString& g : wg.GroupsOf(user))
        rights.push_back(wg.GetPermissions(g, QStringLiteral("Client")));
    return NiveauDroits(rights);
}

// The window's way of giving a group a level: on every table, every right taken, then the level's.
void giveLevel(Workgroup& wg, const QString& group, Rights level, const QStringList& tables)
{
    for (const QString& t : tables) {
        wg.SetPermissions(group, t, adPermObjTable, adAccessRevoke, adRightFull);
        wg.SetPermissions(group, t, adPermObjTable, adAccessSet, level);
    }
}

// Users made, each then put in the group.
void usersIn(Workgroup& wg, const QString& group, std::initializer_list<const char*> users)
{
    for (const char* u : users) {
        wg.CreateUser(QString::fromUtf8(u));
        wg.AddMember(QString::fromUtf8(u), group);
    }
}

}  // namespace
