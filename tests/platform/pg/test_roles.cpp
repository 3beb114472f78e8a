// A cellar's accounts kept by the server: roles, memberships and GRANTs made
// by its administrators through the cellar's own functions, refused to the
// others, enforced by the server, read back as the program's levels.
#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>
#include <QtCore/QThread>
#include <algorithm>

#include "CaveAvecComptes.h"
#include "CatalogueComptes.h"
#include "MotsDePasseServeur.h"
#include "ServeurPg.h"
#include "db/Connexion.h"
#include "db/Schema.h"
#include "db/cellar/Upgrade.h"
#include "platform/adodb/Connection.h"
#include "platform/adodb/Workgroup.h"
#include "platform/adodb/pg/Connection.h"
#include "platform/adodb/pg/Roles.h"
#include "platform/adodb/pg/Schema.h"


// Each test gets a new cellar and an administrator connected to it. Members are destroyed in
// reverse order, so admin goes before the connection its Roles was built on, and that connection
// goes before the cellar; keep the declarations in this order.
class RolesPg : public ::testing::Test {
protected:
    void SetUp() override
    {
        VADU_EXIGE_POSTGRESQL();
        cellar = std::make_unique<CellarRoles>("roles");
        // An empty prefix is how a cellar that could not be made shows itself. The assertion
        // leaves SetUp, and googletest then skips the test's body, so no test runs without its
        // connection.
        ASSERT_FALSE(cellar->prefix.isEmpty()) << ServeurPg::Commun().raison().toStdString();
        adminCnx.Open(cellar->as(QStringLiteral("admin")));
        // Two ways to the same server: admin goes through the program's Workgroup, adminCnx sends
        // raw SQL under the same account.
        admin.Use(std::make_unique<Roles>(adminCnx));
    }
    std::unique_ptr<CellarRoles> cellar;
    PgCnx adminCnx;
    Workgroup admin;
};

TEST(RoleNames, FitTheServerAndNeverMeetAnotherCellars)
{
    EXPECT_EQ(RolePrefix(QStringLiteral("cave")), QStringLiteral("cave."));
    // The name is lowered and its trailing spaces dropped, so "MARIE  " and "Marie" are one role.
    EXPECT_EQ(RoleName(QStringLiteral("cave."), QStringLiteral("MARIE  ")), QStringLiteral("cave.marie"));
    // A dot in the database's name, or a long one: a digest, which no plain prefix starts like.
    const QStringList odd = {QStringLiteral("a.b"), QString(40, u'c'),
                             QStringLiteral("ç") + QString(20, u'é')};
    // Length counts in UTF-8 bytes: the last name has 21 letters but 42 bytes. PostgreSQL cuts
    // identifiers at 63 bytes, so a prefix of 31 at most leaves 32 for the account's name.
    for (const QString& db : odd) {
        const QString p = RolePrefix(db);
        EXPECT_TRUE(p.startsWith(u'.') && p.endsWith(u'.')) << p.toStdString();
        EXPECT_LE(p.toUtf8().size(), 31);
    }
    // The digest must depend on the whole name; these two differ by their last letter alone.
    EXPECT_NE(RolePrefix(QStringLiteral("a.b")), RolePrefix(QStringLiteral("a.c")));
    // "a" and "a.b" hold no name in common: the plain prefix ends at the first dot.
    EXPECT_FALSE(RolePrefix(QStringLiteral("a.b")).startsWith(RolePrefix(QStringLiteral("a"))));
    // Long accented names stay within 63 bytes, cut between letters, and stay apart.
    const QString p = RolePrefix(QString(30, u'x'));
    // 40 letters of two bytes make 80 bytes, past the limit before the final A or B is reached. A
    // plain cut would give both names the same role.
    const QString longA = QString(40, QChar(0x00E9)) + QStringLiteral("A");
    const QString longB = QString(40, QChar(0x00E9)) + QStringLiteral("B");
    for (const QString& n : {longA, longB}) {
        const QString r = RoleName(p, n);
        EXPECT_LE(r.toUtf8().size(), 63);
        EXPECT_TRUE(r.startsWith(p));
        EXPECT_EQ(QString::fromUtf8(r.toUtf8()), r);
    }
    EXPECT_NE(RoleName(p, longA), RoleName(p, longB));
    // Case and trailing spaces are folded before the name is shortened. In the other order, the
    // same account typed in capitals would lead to another role.
    EXPECT_EQ(RoleName(p, longA), RoleName(p, longA.toUpper() + QStringLiteral("   ")));
}

TEST_F(RolesPg, TheAdministratorsGrantsAreWhatTheServerEnforces)
{
    // One table to read, one to write and one left without any right: each outcome is checked
    // first as the program reads it back, then as the server applies it.
    const QStringList tables = {QStringLiteral("Client"), QStringLiteral("Pays"), QStringLiteral("Art")};
    admin.CreateUser(QStringLiteral("Marie"), QStringLiteral("Pâquerette 9"));
    admin.CreateGroup(QStringLiteral("Cavistes"));
    admin.AddMember(QStringLiteral("Marie"), QStringLiteral("Cavistes"));
    admin.SetPermissions(QStringLiteral("Cavistes"), QStringLiteral("Pays"), adPermObjTable, adAccessSet,
                         kReadSet);
    admin.SetPermissions(QStringLiteral("Cavistes"), QStringLiteral("Art"), adPermObjTable, adAccessSet,
                         kWrite);
    // The front database's own table is none of the server's: nothing to grant, nothing refused.
    admin.SetPermissions(QStringLiteral("Cavistes"), QStringLiteral("Setting"), adPermObjTable, adAccessSet,
                         kWrite);

    // The lists are compared in order: the accounts made with the cellar first, then the new ones,
    // each spelled as it was given.
    EXPECT_EQ(admin.Users(), (QStringList{"admin", "Marie"}));
    EXPECT_EQ(admin.Groups(), (QStringList{"Admins", "Users", "Cavistes"}));
    // Users appears although nobody added Marie to it: a new account belongs to it from the start.
    // The search ignores case, the answer keeps the names' own spelling.
    EXPECT_EQ(admin.GroupsOf(QStringLiteral("MARIE")), (QStringList{"Users", "Cavistes"}));
    EXPECT_EQ(admin.UsersOf(QStringLiteral("cavistes")), QStringList{"Marie"});
    // Rights are read back from the privileges, so the value may differ from the one given:
    // kReadSet goes in, kRead comes out, while kWrite returns unchanged.
    EXPECT_EQ(admin.GetPermissions(QStringLiteral("Cavistes"), QStringLiteral("Pays")), kRead);
    EXPECT_EQ(admin.GetPermissions(QStringLiteral("Cavistes"), QStringLiteral("Art")), kWrite);
    EXPECT_EQ(admin.GetPermissions(QStringLiteral("Cavistes"), QStringLiteral("Client")), adRightNone);
    // This test grants nothing to Admins; full rights are what that group has by itself.
    EXPECT_EQ(admin.GetPermissions(QStringLiteral("Admins"), QStringLiteral("Client")), adRightFull);
    // Nothing was granted to Marie herself, so what she has here comes through her membership of
    // Cavistes.
    EXPECT_EQ(admin.EffectiveRights(QStringLiteral("Marie"), QStringLiteral("Art")), kWrite);
    EXPECT_EQ(admin.EffectiveRights(QStringLiteral("Marie"), QStringLiteral("Pays")), kRead);
    EXPECT_EQ(admin.EffectiveRights(QStringLiteral("Marie"), QStringLiteral("Client")), adRightNone);

    // Marie, connected as herself: reads both, writes the second, refused on the first.
    PgCnx marie;
    // A second connection under her own role is what makes the server check her privileges and not
    // the administrator's.
    marie.Open(cellar->as(QStringLiteral("Marie")));
    // The table is empty; what matters is that the SELECT is allowed, as a refusal would throw and
    // fail the test.
    EXPECT_EQ(marie.Scalar(QStringLiteral("SELECT count(*) FROM pays")).toInt(), 0);
    marie.Execute(QStringLiteral("INSERT INTO art(artlib, artmaj) VALUES ($1, 0)"),
                  {QStringLiteral("Bordeaux")});
    marie.Execute(QStringLiteral("UPDATE art SET artlib = $1"), {QStringLiteral("Bourgogne")});
    EXPECT_EQ(marie.Scalar(QStringLiteral("SELECT artlib FROM art")).toString(), QStringLiteral("Bourgogne"));
    // The same kind of refusal is looked at from two sides: kindOf gives the class of the error,
    // numberOf the number the program works with.
    EXPECT_EQ(kindOf([&] { marie.Execute(QStringLiteral("INSERT INTO pays(paylib) VALUES ('France')")); }),
              ErrorKind::Denied);
    EXPECT_EQ(numberOf([&] { marie.Execute(QStringLiteral("DELETE FROM pays")); }), vb::ErrDbPermission);
    EXPECT_EQ(kindOf([&] { marie.Execute(QStringLiteral("SELECT * FROM client")); }), ErrorKind::Denied);

    // The levels the program shows come from the same privileges.
    EXPECT_EQ(levelOf(admin, QStringLiteral("admin")), QStringLiteral("ADM"));
    // Art held kWrite until now. A level is set on all the listed tables and replaces what the
    // group had there.
    giveLevel(admin, QStringLiteral("Cavistes"), kReadSet, tables);
    EXPECT_EQ(levelOf(admin, QStringLiteral("Marie")), QStringLiteral("LEC"));
    // Marie's connection was opened before this change and is not opened again. The INSERT into
    // pays, refused to her above, must pass on it.
    giveLevel(admin, QStringLiteral("Cavistes"), kWrite, tables);
    EXPECT_EQ(levelOf(admin, QStringLiteral("Marie")), QStringLiteral("ECR"));
    // Given on the server, they hold from the next statement.
    marie.Execute(QStringLiteral("INSERT INTO pays(paylib, paylab, paymaj) VALUES ('Italie', 'It', 0)"));
}

TEST_F(RolesPg, AnAdministrationLevelGivesTheFunctionsAndTakingAllTakesThem)
{
    const QStringList tables = {QStringLiteral("Client"), QStringLiteral("Pays")};
    admin.CreateGroup(QStringLiteral("Gestion"));
    admin.CreateUser(QStringLiteral("Paul"));
    admin.AddMember(QStringLiteral("Paul"), QStringLiteral("Gestion"));
    PgCnx paulCnx;
    paulCnx.Open(cellar->as(QStringLiteral("Paul")));
    Workgroup paul;
    // Paul's calls need a Workgroup on his own connection: through admin they would run with the
    // administrator's rights and prove nothing about his.
    paul.Use(std::make_unique<Roles>(paulCnx));

    // Refused before the level is given, so the success further down can only come from giveLevel.
    EXPECT_EQ(numberOf([&] { paul.CreateUser(QStringLiteral("Zoé")); }), vb::ErrDbPermission);
    // The level goes to the group, while Paul's connection is already open; he gains the functions
    // without connecting again.
    giveLevel(admin, QStringLiteral("Gestion"), kAdmin, tables);
    EXPECT_EQ(admin.GetPermissions(QStringLiteral("Gestion"), QStringLiteral("Client")), kAdmin);
    // ADM does not mean the right to write: kAdmin gives reading and the accounts' functions, and
    // the DELETE below is still refused.
    EXPECT_EQ(levelOf(admin, QStringLiteral("Paul")), QStringLiteral("ADM"));
    // He reads, writes nothing, and manages the accounts.
    EXPECT_EQ(paulCnx.Scalar(QStringLiteral("SELECT count(*) FROM client")).toInt(), 0);
    EXPECT_EQ(kindOf([&] { paulCnx.Execute(QStringLiteral("DELETE FROM pays")); }), ErrorKind::Denied);
    paul.CreateUser(QStringLiteral("Zoé"));
    // Seen from the other administrator's connection, and searched in capitals: folding covers
    // accented letters too.
    EXPECT_TRUE(admin.UserExists(QStringLiteral("ZOÉ")));

    // Going down from kAdmin to reading must also take the functions away. If the table rights
    // alone were replaced, Paul would still manage the accounts.
    giveLevel(admin, QStringLiteral("Gestion"), kReadSet, tables);
    EXPECT_EQ(admin.GetPermissions(QStringLiteral("Gestion"), QStringLiteral("Client")), kRead);
    EXPECT_EQ(levelOf(admin, QStringLiteral("Paul")), QStringLiteral("LEC"));
    EXPECT_EQ(numberOf([&] { paul.DeleteUser(QStringLiteral("Zoé")); }), vb::ErrDbPermission);
    // Deleting an unknown account raises an error, so this call passing also shows that Paul's
    // refused attempt left Zoé in place.
    admin.DeleteUser(QStringLiteral("Zoé"));
    EXPECT_FALSE(admin.UserExists(QStringLiteral("Zoé")));
    // The administrators' group keeps the functions, whatever rights it is given.
    giveLevel(admin, QStringLiteral("Admins"), kReadSet, tables);
    // No expectation is needed here: a refusal would throw. Then Users shows the limit of an
    // administrator's power, as even he may not delete that group.
    admin.CreateGroup(QStringLiteral("Encore"));
    EXPECT_EQ(numberOf([&] { admin.DeleteGroup(QStringLiteral("Users")); }), vb::ErrDbPermission);
}

TEST_F(RolesPg, OthersCannotRunTheFunctionsNorReachBeyondTheCellar)
{
    admin.CreateUser(QStringLiteral("Marie"));
    PgCnx marie;
    marie.Open(cellar->as(QStringLiteral("Marie")));
    // The SQL functions take the server's role name, prefix included, where Workgroup takes the
    // account's plain name.
    const QString marieRole = RoleName(cellar->prefix, QStringLiteral("Marie"));
    Workgroup wg;
    wg.Use(std::make_unique<Roles>(marie));
    // She reads the accounts, changes none of them.
    EXPECT_EQ(wg.Users(), (QStringList{"admin", "Marie"}));
    EXPECT_EQ(numberOf([&] { wg.CreateGroup(QStringLiteral("Nous")); }), vb::ErrDbPermission);
    EXPECT_EQ(numberOf([&] { wg.AddMember(QStringLiteral("Marie"), QStringLiteral("Admins")); }),
              vb::ErrDbPermission);
    // A user may not raise her own rights either, even on a single table.
    EXPECT_EQ(numberOf([&] {
                  wg.SetPermissions(QStringLiteral("Marie"), QStringLiteral("Pays"), adPermObjTable,
                                    adAccessSet, adRightFull);
              }),
              vb::ErrDbPermission);
    for (const char* sql : {"SELECT vadu_roles.set_admin($1, true)", "SELECT vadu_roles.drop_account($1)"})
        EXPECT_EQ(kindOf([&] { marie.Execute(QString::fromLatin1(sql), {marieRole}); }), ErrorKind::Denied)
            << sql;
    // Going round the functions fails as well: her role may neither create roles nor write into
    // the table where the accounts are listed.
    EXPECT_EQ(kindOf([&] { marie.ExecuteScript(QStringLiteral("CREATE ROLE intrus")); }), ErrorKind::Denied);
    EXPECT_EQ(kindOf([&] {
                  marie.ExecuteScript(QStringLiteral("INSERT INTO vadu_roles.account(role, name, is_group) "
                                                     "VALUES ('x', 'x', false)"));
              }),
              ErrorKind::Denied);

    // An administrator names only his cellar's roles, and gives no clear password.
    const QString owner = databaseOf(cellar->conninfo) + QStringLiteral("_owner");
    // These calls run as an administrator, who may use the functions; what is refused below is
    // refused for its arguments.
    const auto call = [&](const char* sql, const QVariantList& values) {
        return kindOf([&] { adminCnx.Execute(QString::fromLatin1(sql), values); });
    };
    // "intrus" lacks the cellar's prefix. Accepted, it would be a role of the server that belongs
    // to no cellar.
    EXPECT_EQ(call("SELECT vadu_roles.create_account($1, $2, false, NULL)", {QStringLiteral("intrus"), "x"}),
              ErrorKind::Denied);
    // Membership of the owner's role would hand Marie the owner's power over the whole cellar, so
    // both roles named must be the cellar's own.
    EXPECT_EQ(call("SELECT vadu_roles.set_member($1, $2, true)", {marieRole, owner}), ErrorKind::Denied);
    EXPECT_EQ(call("SELECT vadu_roles.drop_account($1)", {owner}), ErrorKind::Denied);
    // Other and not Denied: the caller has the right, the value is wrong. A password must arrive
    // already hashed.
    EXPECT_EQ(call("SELECT vadu_roles.set_password($1, $2)", {marieRole, QStringLiteral("clair")}),
              ErrorKind::Other);
    // TRIGGER is a real PostgreSQL table privilege and pays a real table, so the refusal is about
    // the privilege not being one the function gives.
    EXPECT_EQ(call("SELECT vadu_roles.set_rights($1, $2, $3::text[])", {marieRole, "pays", "{TRIGGER}"}),
              ErrorKind::Other);
    // The accounts' own tables and the version table are none of the rights' tables.
    for (const char* table : {"account", "vadu_schema"})
        EXPECT_FALSE(adminCnx
                         .Scalar(QStringLiteral("SELECT vadu_roles.set_rights($1, $2, '{INSERT}')"),
                                 {marieRole, QString::fromLatin1(table)})
                         .toBool())
            << table;

    // Only the cellar's owner installs them; installed again, the accounts and their rights stay.
    EXPECT_EQ(numberOf([&] { InstallRoles(marie, QStringLiteral("Marie"), QString()); }),
              vb::ErrDbPermission);
    PgCnx own;
    own.Open(asRole(cellar->conninfo, owner));
    // Marie was refused this just above. Run by the owner over existing accounts, it must leave
    // them alone: the list, Marie's refusal and the administrator's power are each checked again
    // after it.
    InstallRoles(own, QStringLiteral("admin"), QStringLiteral("autre"));
    EXPECT_EQ(wg.Users(), (QStringList{"admin", "Marie"}));
    // By default PostgreSQL lets every role run a newly created function, so the refusal has to be
    // checked again after a second install.
    EXPECT_EQ(
        kindOf([&] { marie.Execute(QStringLiteral("SELECT vadu_roles.set_admin($1, true)"), {marieRole}); }),
        ErrorKind::Denied);
    // admin's connection dates from before the second install, and his account still administers
    // the cellar.
    admin.CreateGroup(QStringLiteral("Après"));
}

TEST_F(RolesPg, NamesAndPasswordsWithQuotesAndSpacesAreTakenAsTheyAre)
{
    // The double quote would end an identifier, the single quote a literal, and the rest would
    // then run as SQL, its end hidden by the comment dashes. Quoting must hold in both places.
    const QString user = QStringLiteral("Jean \"le Grand\" O'Neil; DROP ROLE admin --");
    // The trailing space matters: it is folded away for the role's name, but the name shown must
    // come back with it.
    const QString group = QStringLiteral("Les \"amis\" d'Édouard ");
    const QString password = QStringLiteral("p'a\"ss \\ wörd");
    admin.CreateUser(user, password);
    admin.CreateGroup(group);
    admin.AddMember(user, group);
    admin.SetPermissions(group, QStringLiteral("Pays"), adPermObjTable, adAccessSet, kWrite);
    EXPECT_TRUE(admin.UserExists(QStringLiteral("admin")));
    EXPECT_EQ(admin.Users().last(), user);
    EXPECT_EQ(admin.Groups().last(), group);
    EXPECT_EQ(admin.GroupsOf(user).last(), group);
    EXPECT_EQ(admin.EffectiveRights(user, QStringLiteral("Pays")), kWrite);

    PgCnx jean;
    jean.Open(cellar->as(user));
    // The first eight characters are Jean "le, quote included, sent once as a parameter and used
    // for both columns.
    jean.Execute(QStringLiteral("INSERT INTO pays(paylib, paylab, paymaj) VALUES ($1, $1, 0)"),
                 {user.left(8)});
    // Shows that the INSERT ran under the role computed from this name, and so with the rights of
    // his group.
    EXPECT_EQ(jean.Scalar(QStringLiteral("SELECT current_user")).toString(), RoleName(cellar->prefix, user));

    // The server keeps the password as its own hash, never as typed.
    PgCnx su;
    // pg_authid, which holds the hashes, can be read by superusers only, hence the cellar's own
    // connection string in place of an account's.
    su.Open(cellar->conninfo);
    const QString stored = su.Scalar(QStringLiteral("SELECT rolpassword FROM pg_authid WHERE rolname = $1"),
                                     {RoleName(cellar->prefix, user)})
                               .toString();
    EXPECT_TRUE(stored.startsWith(QLatin1String("SCRAM-SHA-256$"))) << stored.toStdString();
    EXPECT_FALSE(stored.contains(password));
    admin.DeleteUser(user);
    // PostgreSQL refuses to drop a role that still holds privileges. The group has rights on Pays,
    // so its deletion has to take them away first.
    admin.DeleteGroup(group);
    // Asked of the server's own catalogue: the role itself must be gone, not just its line in the
    // cellar's list.
    EXPECT_FALSE(su.Scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = $1)"),
                           {RoleName(cellar->prefix, user)})
                     .toBool());
}

// Roles belong to the whole server, not to one database, so accounts of two cellars live side by
// side and the prefix alone separates them.
TEST_F(RolesPg, TwoCellarsOnOneServerKeepTheirAccountsApart)
{
    CellarRoles other("autre");
    ASSERT_FALSE(other.prefix.isEmpty());
    PgCnx otherAdminCnx;
    otherAdminCnx.Open(other.as(QStringLiteral("admin")));
    Workgroup otherAdmin;
    otherAdmin.Use(std::make_unique<Roles>(otherAdminCnx));

    admin.CreateUser(QStringLiteral("Marie"));
    // The same name twice on one server: without a prefix of its own, the second role would
    // collide with the first.
    otherAdmin.CreateUser(QStringLiteral("Marie"));
    otherAdmin.CreateUser(QStringLiteral("Luc"));
    EXPECT_EQ(admin.Users(), (QStringList{"admin", "Marie"}));
    EXPECT_FALSE(admin.UserExists(QStringLiteral("Luc")));
    // Luc exists on the server, yet here he is simply unknown: deleting him is an unspecified
    // error, not a refused permission.
    EXPECT_EQ(numberOf([&] { admin.DeleteUser(QStringLiteral("Luc")); }), vb::ErrDbUnspecified);
    // An unknown account gives the same number as a wrong password, so the answer does not tell
    // which of the two it was.
    EXPECT_EQ(numberOf([&] { admin.Authenticate(QStringLiteral("Luc"), QString()); }),
              vb::ErrDbAuthentication);
    admin.DeleteUser(QStringLiteral("Marie"));
    EXPECT_TRUE(otherAdmin.UserExists(QStringLiteral("Marie")));
    // The other cellar's users do not even connect to this one.
    PgCnx luc;
    // The role's name is right and the role exists; what it lacks is the right to connect to this
    // database.
    EXPECT_EQ(
        kindOf([&] { luc.Open(asRole(cellar->conninfo, RoleName(other.prefix, QStringLiteral("Luc")))); }),
        ErrorKind::Denied);
    // Its administrators reach none of this cellar's roles through their own functions.
    EXPECT_EQ(kindOf([&] {
                  otherAdminCnx.Execute(QStringLiteral("SELECT vadu_roles.drop_account($1)"),
                                        {RoleName(cellar->prefix, QStringLiteral("admin"))});
              }),
              ErrorKind::Denied);
}

using testsupport::PasswordsChecked;

TEST_F(RolesPg, TheServerChecksThePasswords)
{
    admin.CreateUser(QStringLiteral("Marie"), QStringLiteral("Pâquerette 9"));
    // The other tests connect without giving a password, so they prove nothing about it. Being a
    // named variable, checked lives until the end of the test, through every connection below.
    PasswordsChecked checked(ServeurPg::Commun().connexion(), databaseOf(cellar->conninfo));
    if (!checked.on())
        GTEST_SKIP() << "the server's client rules cannot be written here";
    // The server reads its rules again a moment after being asked.
    for (int i = 0;
         i < 100 && numberOf([&] { admin.Authenticate(QStringLiteral("Marie"), QStringLiteral("x")); }) == 0;
         ++i)
        QThread::msleep(50);

    // By now a wrong password has been refused, or 100 tries 50 ms apart, five seconds of waiting,
    // have run out. An error of 0 means accepted. The account's name ignores case and trailing
    // spaces, the password does not; a group cannot log in, and Paul has no account here.
    const struct {
        const char* user;
        const char* password;
        long error;
    } cases[] = {
        {"Marie", "Pâquerette 9", 0},
        {"MARIE ", "Pâquerette 9", 0},
        {"Marie", "pâquerette 9", vb::ErrDbAuthentication},
        {"Marie", "", vb::ErrDbAuthentication},
        {"admin", "Sésame 1", 0},
        {"Admins", "", vb::ErrDbAuthentication},
        {"Paul", "Pâquerette 9", vb::ErrDbAuthentication},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            numberOf([&] { admin.Authenticate(QString::fromUtf8(c.user), QString::fromUtf8(c.password)); }),
            c.error)
            << c.user << " / " << c.password;

    // An administrator changes it knowing the old one; then the user changes his own.
    EXPECT_EQ(numberOf([&] {
                  admin.ChangePassword(QStringLiteral("Marie"), QStringLiteral("faux"),
                                       QStringLiteral("Rose 2"));
              }),
              vb::ErrDbAuthentication);
    // The old password is still accepted here, so the refused attempt above changed nothing.
    admin.ChangePassword(QStringLiteral("Marie"), QStringLiteral("Pâquerette 9"), QStringLiteral("Rose 2"));
    EXPECT_EQ(numberOf([&] { admin.Authenticate(QStringLiteral("Marie"), QStringLiteral("Pâquerette 9")); }),
              vb::ErrDbAuthentication);
    PgCnx marie;
    // The server now asks for the password, so it joins the connection string, in quotes because
    // of its space.
    marie.Open(cellar->as(QStringLiteral("Marie")) + QStringLiteral(" password='Rose 2'"));
    Workgroup herself;
    herself.Use(std::make_unique<Roles>(marie));
    // Marie is no administrator. PostgreSQL lets a role change its own password, so she needs no
    // right over the accounts for it.
    herself.ChangePassword(QStringLiteral("Marie"), QStringLiteral("Rose 2"), QStringLiteral("Lilas 3"));
    EXPECT_EQ(numberOf([&] { admin.Authenticate(QStringLiteral("Marie"), QStringLiteral("Lilas 3")); }), 0);
    EXPECT_EQ(numberOf([&] { admin.Authenticate(QStringLiteral("Marie"), QStringLiteral("Rose 2")); }),
              vb::ErrDbAuthentication);
}


// Whatever they may run, the cellar's functions change nothing for a reader, a
// writer or another cellar's administrator: each is refused as a denial.
TEST_F(RolesPg, OnlyTheCellarsAdministratorsChangeItsAccountsWhateverTheyMayRun)
{
    const QStringList tables = {QStringLiteral("Client"), QStringLiteral("Pays")};
    admin.CreateGroup(QStringLiteral("Lecteurs"));
    admin.CreateGroup(QStringLiteral("Cavistes"));
    giveLevel(admin, QStringLiteral("Lecteurs"), kReadSet, tables);
    giveLevel(admin, QStringLiteral("Cavistes"), kWrite, tables);
    admin.CreateUser(QStringLiteral("Marie"));
    admin.AddMember(QStringLiteral("Marie"), QStringLiteral("Lecteurs"));
    admin.CreateUser(QStringLiteral("Paul"));
    admin.AddMember(QStringLiteral("Paul"), QStringLiteral("Cavistes"));
    CellarRoles other("voisine");
    ASSERT_FALSE(other.prefix.isEmpty());

    // Turns an account's plain name into this cellar's role, as the raw calls below expect.
    const auto role = [&](const char* account) {
        return RoleName(cellar->prefix, QString::fromUtf8(account));
    };
    const QString otherAdmin = RoleName(other.prefix, QStringLiteral("admin"));
    // As if an earlier release had given them the right to run every function
    // (the group every account belongs to, among them), and let the other
    // cellar's administrator in.
    PgCnx su;
    su.Open(cellar->conninfo);
    // With the right to run the functions given away, a refusal can only come from the check each
    // function makes of its caller. Marie receives it through Users, Paul through Users and
    // Cavistes. The names are quoted because they contain dots.
    su.ExecuteScript(QStringLiteral("GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA vadu_roles TO \"%1\", \"%2\", "
                                    "\"%3\"; GRANT CONNECT ON DATABASE \"%4\" TO \"%3\"")
                         .arg(role("Users"), role("Cavistes"), otherAdmin, databaseOf(cellar->conninfo)));
    // Taken after the GRANTs, which are thus part of the reference, and before the first attempt.
    // Compared at the end, it would betray a call that was refused but had already changed
    // something.
    const QString before = testsupport::AccountsCatalog(su, cellar->prefix);

    // Has the form of a hashed password on purpose: a clear one is refused as Other, which would
    // hide whether the caller himself was checked.
    const QString verifier = QStringLiteral("SCRAM-SHA-256$4096:c2FsdA==$c3RvcmVk:c2VydmVy");
    // The arguments are ones an administrator could give: roles of this cellar, known tables and
    // privileges. Nothing but the caller is left to refuse.
    const struct {
        const char* sql;
        QVariantList values;
    } calls[] = {
        {"SELECT vadu_roles.create_account($1, 'Intrus', false, NULL)", {role("Intrus")}},
        {"SELECT vadu_roles.drop_account($1)", {role("admin")}},
        {"SELECT vadu_roles.set_member($1, $2, true)", {role("Marie"), role("Admins")}},
        {"SELECT vadu_roles.set_member($1, $2, true)", {role("Paul"), role("Admins")}},
        {"SELECT vadu_roles.set_member($1, $2, false)", {role("admin"), role("Admins")}},
        {"SELECT vadu_roles.set_rights($1, 'pays', ARRAY['SELECT','INSERT','UPDATE','DELETE'])",
         {role("Marie")}},
        {"SELECT vadu_roles.set_rights($1, 'client', ARRAY['SELECT','INSERT','UPDATE','DELETE'])",
         {role("Lecteurs")}},
        {"SELECT vadu_roles.set_admin($1, true)", {role("Users")}},
        {"SELECT vadu_roles.set_admin($1, true)", {role("Cavistes")}},
        {"SELECT vadu_roles.set_password($1, $2)", {role("admin"), verifier}},
        {"SELECT vadu_roles.set_password($1, NULL)", {role("Marie")}},
    };
    const struct {
        const char* who;
        QString conninfo;
    } callers[] = {{"reader", cellar->as(QStringLiteral("Marie"))},
                   {"writer", cellar->as(QStringLiteral("Paul"))},
                   {"another cellar's administrator", asRole(cellar->conninfo, otherAdmin)}};
    for (const auto& caller : callers) {
        PgCnx cnx;
        cnx.Open(caller.conninfo);
        // Asked first, so that a caller who passes for an administrator shows up here and not as a
        // series of puzzling failures below.
        EXPECT_FALSE(cnx.Scalar(QStringLiteral("SELECT vadu_roles.is_admin()")).toBool()) << caller.who;
        // The calls follow each other on one connection, so a refusal must leave it usable for the
        // next. Their order does not matter, since none may take effect.
        for (const auto& c : calls)
            EXPECT_EQ(numberOf([&] { cnx.Execute(QString::fromLatin1(c.sql), c.values); }),
                      vb::ErrDbPermission)
                << caller.who << ": " << c.sql;
        // Through the program's own workgroup too.
        Workgroup wg;
        wg.Use(std::make_unique<Roles>(cnx));
        EXPECT_EQ(numberOf([&] { wg.AddMember(QStringLiteral("Paul"), QStringLiteral("Admins")); }),
                  vb::ErrDbPermission)
            << caller.who;
        // Users holds every account: had this passed, everyone in the cellar would have become an
        // administrator.
        EXPECT_EQ(numberOf([&] {
                      wg.SetPermissions(QStringLiteral("Users"), QStringLiteral("Client"), adPermObjTable,
                                        adAccessSet, kAdmin);
                  }),
                  vb::ErrDbPermission)
            << caller.who;
    }
    // The other cellar's administrator, in his own cellar, reaches none of this one's roles.
    PgCnx otherCnx;
    // Unlike the third caller above, he is a true administrator where he is connected. What stops
    // him is that the roles named carry another cellar's prefix.
    otherCnx.Open(other.as(QStringLiteral("admin")));
    for (const auto& c : calls)
        EXPECT_EQ(numberOf([&] { otherCnx.Execute(QString::fromLatin1(c.sql), c.values); }),
                  vb::ErrDbPermission)
            << c.sql;
    // No attempt may have left a trace, whoever made it.
    EXPECT_EQ(testsupport::AccountsCatalog(su, cellar->prefix), before);

    // Marie reads and writes nothing more than before; the administrator still changes the accounts.
    PgCnx marie;
    marie.Open(cellar->as(QStringLiteral("Marie")));
    EXPECT_EQ(kindOf([&] {
                  marie.Execute(
                      QStringLiteral("INSERT INTO pays(paylib, paylab, paymaj) VALUES ('X', 'X', 0)"));
              }),
              ErrorKind::Denied);
    EXPECT_TRUE(adminCnx.Scalar(QStringLiteral("SELECT vadu_roles.is_admin()")).toBool());
    // A real change must alter the catalogue's text. This also shows that the equality above was
    // not blind to changes in membership.
    admin.AddMember(QStringLiteral("Paul"), QStringLiteral("Lecteurs"));
    EXPECT_NE(testsupport::AccountsCatalog(su, cellar->prefix), before);
}

// A cellar whose accounts an earlier release made: the administration was the
// right to run the functions. Brought up to date, the groups given it keep it,
// the group of every account loses it, and the cellar keeps a word of that.
TEST_F(RolesPg, AnEarlierCellarsAdministratorsAreKeptButTheGroupOfEveryAccount)
{
    // Gestion is given no level here: its administration will come from the old-style GRANT alone,
    // and Marie, in no group but Users, will have had it only through that one.
    admin.CreateGroup(QStringLiteral("Gestion"));
    admin.CreateUser(QStringLiteral("Paul"));
    admin.AddMember(QStringLiteral("Paul"), QStringLiteral("Gestion"));
    admin.CreateUser(QStringLiteral("Marie"));
    const QString owner = databaseOf(cellar->conninfo) + QStringLiteral("_owner");
    PgCnx own;
    // Changing the tables of vadu_roles takes their owner; an administrator could not do it.
    own.Open(asRole(cellar->conninfo, owner));
    // The earlier shape: no mark on the accounts, the functions' right given to Gestion and Users.
    own.ExecuteScript(
        QStringLiteral("ALTER TABLE vadu_roles.account DROP COLUMN admin; DROP TABLE vadu_roles.record; "
                       "GRANT EXECUTE ON FUNCTION vadu_roles.create_account(text,text,boolean,text), "
                       "vadu_roles.drop_account(text) TO \"%1\", \"%2\"")
            .arg(RoleName(cellar->prefix, QStringLiteral("Gestion")),
                 RoleName(cellar->prefix, QStringLiteral("Users"))));
    // Its numbering of then: 3, no record of its upgrades.
    adodb::pg::SetSchemaVersion(own, 3);
    own.ExecuteScript(QStringLiteral("DROP TABLE %1").arg(QLatin1String(adodb::pg::kUpgradeTable)));

    {
        adodb::Connection cnx;
        // The upgrade goes through the program's own connection, opened as the owner. The text is
        // copied first because replace works in place and cellar->conninfo is used again below.
        cnx.Open(testsupport::AdresseCave(
            QString(cellar->conninfo).replace(QRegularExpression(QStringLiteral("user=\\S+")), QStringLiteral("user=") + owner)));
        // The old number 3, without a table of upgrades, reads as 8 in the present numbering; the
        // upgrade starts from there.
        ASSERT_EQ(VersionDesign(cnx), 8);
        EXPECT_TRUE(MetAJourDesign(cnx, 8, {}).fait);
        EXPECT_EQ(VersionDesign(cnx), db::kVersionDesign);
    }
    // The old right to run the functions has become the administration of today for Gestion, and
    // nothing at all for Users.
    EXPECT_EQ(admin.GetPermissions(QStringLiteral("Gestion"), QStringLiteral("Client")), kAdmin);
    EXPECT_EQ(admin.GetPermissions(QStringLiteral("Users"), QStringLiteral("Client")), adRightNone);
    // LEC is also what an account with no right on any table shows, so it tells here that she is
    // no administrator, not that she may read.
    EXPECT_EQ(levelOf(admin, QStringLiteral("Marie")), QStringLiteral("LEC"));
    // The lines are joined into one text, in any order, as only the group's name is looked for.
    // With no line the result is NULL, read as an empty string, and the check fails.
    const QString record =
        own.Scalar(QStringLiteral("SELECT string_agg(what, ' ') FROM vadu_roles.record")).toString();
    EXPECT_TRUE(record.contains(QStringLiteral("\"Users\""))) << record.toStdString();

    PgCnx paul;
    paul.Open(cellar->as(QStringLiteral("Paul")));
    // Called in raw SQL on a connection opened after the upgrade: Paul's administration holds in
    // the function itself, not just in the levels shown.
    paul.Execute(QStringLiteral("SELECT vadu_roles.create_account($1, 'Zoé', false, NULL)"),
                 {RoleName(cellar->prefix, QStringLiteral("Zoé"))});
    PgCnx marie;
    marie.Open(cellar->as(QStringLiteral("Marie")));
    // Before the upgrade she had the right to run this very function, through Users.
    EXPECT_EQ(numberOf([&] {
                  marie.Execute(QStringLiteral("SELECT vadu_roles.drop_account($1)"),
                                {RoleName(cellar->prefix, QStringLiteral("Zoé"))});
              }),
              vb::ErrDbPermission);
    // One look confirms both: Paul's creation took effect and Marie's refused deletion did not.
    EXPECT_TRUE(admin.UserExists(QStringLiteral("Zoé")));
}
