// Two households' cellars on one server, set up as the README says, tried as
// hostile users would with psql: the other household's owner and
// administrator, a writer and a reader reach none of the cellar's roles, none
// of another's save tokens, and no more connections than their share. A
// cellar of the design before is brought to this one once the server's
// administrator prepared its database, its rights as they were.
#include <QtCore/QUuid>
#include <functional>
#include <memory>

#include "MaisonsPg.h"

// Lea's cellar, with a writer group (Paul, Luc) and a reader group (Zoé),
// and Marc's cellar beside it, each made by its own owner.
class DeuxMaisons : public ::testing::Test {
protected:
    void SetUp() override
    {
        VADU_EXIGE_POSTGRESQL();
        lea = std::make_unique<CellarRoles>("cave");
        ASSERT_FALSE(lea->prefix.isEmpty()) << ServeurPg::Commun().raison().toStdString();
        marc = std::make_unique<CellarRoles>("cave2");
        ASSERT_FALSE(marc->prefix.isEmpty()) << ServeurPg::Commun().raison().toStdString();
        adminCnx.Open(lea->as(QStringLiteral("admin")));
        admin.Use(std::make_unique<Roles>(adminCnx));
        admin.CreateGroup(QStringLiteral("Cavistes"));
        admin.CreateGroup(QStringLiteral("Lecteurs"));
        giveLevel(admin, QStringLiteral("Cavistes"), kWrite, cellarTables());
        giveLevel(admin, QStringLiteral("Lecteurs"), kReadSet, cellarTables());
        usersIn(admin, QStringLiteral("Cavistes"), {"Paul", "Luc"});
        usersIn(admin, QStringLiteral("Lecteurs"), {"Zoé"});
        su.Open(lea->conninfo);
    }
    QString role(const char* account) const { return RoleName(lea->prefix, QString::fromUtf8(account)); }

    std::unique_ptr<CellarRoles> lea, marc;
    PgCnx adminCnx, su;
    Workgroup admin;
};

TEST_F(DeuxMaisons, NoLoginOfAHouseholdActsOnAnotherCellarsRolesNorCreatesRoles)
{
    const QString before = testsupport::AccountsCatalog(su, lea->prefix);
    const QString leaOwner = lea->owner();
    const struct {
        const char* who;
        QString conninfo;
    } intrus[] = {
        {"the other household's owner", marc->asOwner()},
        {"the other household's administrator", marc->as(QStringLiteral("admin"))},
        {"a writer", lea->as(QStringLiteral("Paul"))},
        {"a reader", lea->as(QStringLiteral("Zoé"))},
    };
    const QStringList attempts = intrusions(*lea);
    for (const auto& i : intrus) {
        SCOPED_TRACE(i.who);
        for (const QString& sql : attempts) {
            const Psql r = psql(i.conninfo, sql);
            EXPECT_FALSE(r.ok) << sql.toStdString();
            EXPECT_FALSE(r.erreur.isEmpty()) << sql.toStdString();
        }
    }
    // The other household reaches the cellar's database no more than before.
    for (const QString& c : {asRole(lea->conninfo, marc->owner()), asRole(lea->conninfo, RoleName(marc->prefix, QStringLiteral("admin")))})
        EXPECT_FALSE(psql(c, QStringLiteral("SELECT 1")).ok) << c.toStdString();
    // Nobody logs in as the keeper.
    EXPECT_FALSE(psql(asRole(lea->conninfo, QStringLiteral("vadu_keeper")), QStringLiteral("SELECT 1")).ok);

    EXPECT_EQ(testsupport::AccountsCatalog(su, lea->prefix), before);
    EXPECT_EQ(su.Scalar(QStringLiteral("SELECT count(*) FROM pg_auth_members m JOIN pg_roles r ON r.oid = m.member "
                                       "WHERE r.rolname = ANY($1::text[]) OR m.roleid = 'vadu_keeper'::regrole"),
                        {QStringLiteral("{%1,%2}").arg(marc->owner(), leaOwner)})
                  .toInt(),
              0);
    EXPECT_EQ(su.Scalar(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolcreaterole AND NOT rolsuper "
                                       "AND rolname <> 'vadu_keeper' AND (rolname = ANY($1::text[]) OR "
                                       "starts_with(rolname, $2) OR starts_with(rolname, $3))"),
                        {QStringLiteral("{%1,%2}").arg(marc->owner(), leaOwner), lea->prefix, marc->prefix})
                  .toInt(),
              0);
    // The administrator still makes the cellar's accounts, through the keeper.
    admin.CreateUser(QStringLiteral("Après"));
    EXPECT_TRUE(admin.UserExists(QStringLiteral("Après")));
}

// A save token is its writer's: no other user reads, settles or forges it,
// and a reader writes none.
TEST_F(DeuxMaisons, ASaveTokenIsItsWritersAlone)
{
    PgCnx paul;
    paul.Open(lea->as(QStringLiteral("Paul")));
    const QString jeton = QUuid::createUuid().toString(QUuid::WithoutBraces);
    paul.Begin();
    paul.Execute(
        QStringLiteral("INSERT INTO vadu_jeton (jeton, design) VALUES ($1, %1)").arg(adodb::kDesignVersion),
        {jeton});
    paul.Commit();

    const QString zoe = lea->as(QStringLiteral("Zoé"));
    const QString luc = lea->as(QStringLiteral("Luc"));
    for (const QString& autre : {zoe, luc}) {
        EXPECT_EQ(psql(autre, QStringLiteral("SELECT count(*) FROM vadu_jeton")).sortie, QStringLiteral("0"));
        // Settled through its function alone, and only by its own login.
        EXPECT_FALSE(psql(autre, QStringLiteral("DELETE FROM vadu_jeton")).ok);
        EXPECT_TRUE(psql(autre, QStringLiteral("SELECT vadu_jeton_settle('%1')").arg(jeton)).ok);
        EXPECT_FALSE(psql(autre, QStringLiteral("UPDATE vadu_jeton SET quand = now()")).ok);
        EXPECT_FALSE(psql(autre, QStringLiteral("TRUNCATE vadu_jeton")).ok);
        EXPECT_FALSE(psql(autre, QStringLiteral("ALTER TABLE vadu_jeton DISABLE ROW LEVEL SECURITY")).ok);
    }
    // A reader makes no token, his own or another's; nor a flood of them.
    for (const QString& sql :
         {QStringLiteral("INSERT INTO vadu_jeton (jeton, design) VALUES (gen_random_uuid(), %1)")
              .arg(adodb::kDesignVersion),
          QStringLiteral("INSERT INTO vadu_jeton (jeton, owner, design) VALUES (gen_random_uuid(), '%1', %2)")
              .arg(role("Paul"))
              .arg(adodb::kDesignVersion),
          QStringLiteral("INSERT INTO vadu_jeton (jeton, design) SELECT gen_random_uuid(), %1 FROM "
                         "generate_series(1, 1000)")
              .arg(adodb::kDesignVersion)})
        EXPECT_FALSE(psql(zoe, sql).ok) << sql.toStdString();
    // Another writer's tokens are his own, whatever owner he writes.
    EXPECT_TRUE(
        psql(luc, QStringLiteral(
                      "INSERT INTO vadu_jeton (jeton, owner, design) VALUES (gen_random_uuid(), '%1', %2)")
                      .arg(role("Paul"))
                      .arg(adodb::kDesignVersion))
            .ok);
    EXPECT_EQ(psql(luc, QStringLiteral("SELECT owner FROM vadu_jeton")).sortie, role("Luc"));

    EXPECT_EQ(paul.Scalar(QStringLiteral("SELECT count(*) FROM vadu_jeton")).toInt(), 1);
    EXPECT_EQ(paul.Scalar(QStringLiteral("SELECT count(*) FROM vadu_jeton WHERE jeton = $1"), {jeton}).toInt(), 1);
    EXPECT_EQ(su.Scalar(QStringLiteral("SELECT count(*) FROM vadu_jeton")).toInt(), 2);
    paul.Execute(QStringLiteral("SELECT vadu_jeton_settle($1::uuid)"), {jeton});
    EXPECT_EQ(su.Scalar(QStringLiteral("SELECT count(*) FROM vadu_jeton")).toInt(), 1);
}

// What others do on the server gives none of the cellar's accounts to anybody
// else: a right the neighbour household grants them on its own database and
// tables, or a copy of the cellar's database kept beside it (CREATE DATABASE
// ... TEMPLATE, as a restored dump would be). The administrator still makes
// users, joins them to groups and changes their passwords.
TEST_F(DeuxMaisons, RightsGivenElsewhereOrACopyOfTheDatabaseLeaveTheAccountsTheCellars)
{
    const QString sienne = databaseOf(marc->conninfo);
    QString copie;
    const struct {
        const char* what;
        std::function<void()> fait;
        std::function<void()> defait;
    } cas[] = {
        {"the neighbour grants a right on his database and a table to the cellar's groups",
         [&] {
             ASSERT_TRUE(psql(marc->asOwner(),
                              QStringLiteral("GRANT CONNECT ON DATABASE %1 TO %2; CREATE TABLE mien (x int); "
                                             "GRANT SELECT ON mien TO %3")
                                  .arg(sienne, quoted(role("Users")), quoted(role("Admins"))))
                             .ok);
         },
         [&] {
             ASSERT_TRUE(psql(marc->asOwner(),
                              QStringLiteral("REVOKE CONNECT ON DATABASE %1 FROM %2; DROP TABLE mien")
                                  .arg(sienne, quoted(role("Users"))))
                             .ok);
         }},
        {"a copy of the cellar's database beside it",
         [&] {
             adminCnx.Close();
             su.Close();
             copie = ServeurPg::Commun().nouvelleBase(QStringLiteral("copie"), databaseOf(lea->conninfo));
             ASSERT_FALSE(copie.isEmpty()) << ServeurPg::Commun().raison().toStdString();
             adminCnx.Open(lea->as(QStringLiteral("admin")));
             su.Open(lea->conninfo);
         },
         [&] {
             if (!copie.isEmpty())
                 ServeurPg::Commun().supprimeBase(copie);
         }},
    };
    int n = 0;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.what);
        c.fait();
        const QString nouveau = QStringLiteral("Nouveau %1").arg(++n);
        try {
            admin.CreateUser(nouveau, QStringLiteral("Sésame 2"));
            admin.AddMember(nouveau, QStringLiteral("Cavistes"));
            admin.ChangePassword(nouveau, QStringLiteral("Sésame 2"), QStringLiteral("Sésame 3"));
        } catch (const vb::Error& e) {
            ADD_FAILURE() << e.description.toStdString();
        }
        EXPECT_TRUE(admin.UserExists(nouveau));
        c.defait();
    }
}

// Every login of the cellar holds a few connections at once, a group none:
// one account looping on connections leaves the others theirs.
TEST_F(DeuxMaisons, EachAccountHoldsAFewConnectionsAtMost)
{
    const int limite = su.Scalar(QStringLiteral("SELECT vadu_keeper.connection_limit()")).toInt();
    EXPECT_GE(limite, 2);
    EXPECT_EQ(su.Scalar(QStringLiteral("SELECT string_agg(DISTINCT rolconnlimit::text || ' ' || rolcanlogin::text, "
                                       "',') FROM pg_roles WHERE starts_with(rolname, $1)"),
                        {lea->prefix})
                  .toString(),
              QStringLiteral("0 false,%1 true").arg(limite));

    std::vector<std::unique_ptr<PgCnx>> zoe;
    ErrorKind refus = ErrorKind::Other;
    for (int i = 0; i < limite + 5 && refus == ErrorKind::Other; ++i) {
        auto c = std::make_unique<PgCnx>();
        try {
            c->Open(lea->as(QStringLiteral("Zoé")));
            zoe.push_back(std::move(c));
        } catch (const Error& e) {
            refus = e.kind;
        }
    }
    EXPECT_EQ(int(zoe.size()), limite);
    EXPECT_EQ(refus, ErrorKind::Busy);
    // Paul and the other household connect as before.
    PgCnx paul, autre;
    paul.Open(lea->as(QStringLiteral("Paul")));
    autre.Open(marc->as(QStringLiteral("admin")));
    EXPECT_EQ(paul.Scalar(QStringLiteral("SELECT 1")).toInt(), 1);
}

// The design before: the owner made the roles himself (and could create any),
// no account was limited, the tokens were everybody's. Until the server's
// administrator prepares the database, its upgrade changes nothing and says
// why; then it keeps every right, membership and password as they were.
TEST_F(DeuxMaisons, AnOlderCellarIsBroughtToTheKeeperOnceTheServerIsPreparedItsRightsAsBefore)
{
    // Lea's owner may create roles, as an earlier release made him: on a
    // server of other households, neither the program nor the script lets
    // him keep the accounts himself.
    upgradedOncePrepared(su, *lea, {}, [this] {
        const QString catalog = testsupport::AccountsCatalog(su, marc->prefix, false) +
                                testsupport::AccountsCatalog(su, lea->prefix, false);
        const QString refus = ServeurPg::Commun().prepareBaseCommeLui(lea->asOwner());
        for (const QString& w :
             {QStringLiteral("vadu_keeper"), databaseOf(marc->conninfo), marc->owner(),
              RoleName(marc->prefix, QStringLiteral("admin")), QStringLiteral("Nothing was done")})
            EXPECT_TRUE(refus.contains(w)) << refus.toStdString();
        EXPECT_EQ(adodb::pg::KeeperOf(su), adodb::pg::KeeperKind::None);
        EXPECT_EQ((testsupport::AccountsCatalog(su, marc->prefix, false) +
                   testsupport::AccountsCatalog(su, lea->prefix, false))
                      .toStdString(),
                  catalog.toStdString());
        return ServeurPg::Commun().prepareBase(lea->conninfo);
    }, {databaseOf(marc->conninfo), marc->owner(), RoleName(marc->prefix, QStringLiteral("admin"))});
    if (HasFatalFailure())
        return;
    EXPECT_FALSE(su.Scalar(QStringLiteral("SELECT rolcreaterole FROM pg_roles WHERE rolname = $1"), {lea->owner()})
                     .toBool());
    EXPECT_EQ(su.Scalar(QStringLiteral("SELECT count(*) FROM pg_roles WHERE starts_with(rolname, $1) AND "
                                       "rolconnlimit = CASE WHEN rolcanlogin THEN vadu_keeper.connection_limit() "
                                       "ELSE 0 END"),
                        {lea->prefix})
                  .toInt(),
              su.Scalar(QStringLiteral("SELECT count(*) FROM pg_roles WHERE starts_with(rolname, $1)"), {lea->prefix})
                  .toInt());
    const QString record =
        su.Scalar(QStringLiteral("SELECT string_agg(what, ' ') FROM vadu_roles.record")).toString();
    EXPECT_TRUE(record.contains(lea->owner()) && record.contains(QStringLiteral("\"Zoé\" (no limit)")))
        << record.toStdString();

    // The rights as before; the accounts changed through the keeper.
    PgCnx paul;
    paul.Open(lea->as(QStringLiteral("Paul")));
    paul.Execute(QStringLiteral("INSERT INTO pays (paylib, paylab, paymaj) VALUES ('Chili', 'Ch', 0)"));
    EXPECT_FALSE(psql(lea->as(QStringLiteral("Zoé")), QStringLiteral("DELETE FROM pays")).ok);
    EXPECT_FALSE(psql(lea->as(QStringLiteral("Zoé")),
                      QStringLiteral("INSERT INTO vadu_jeton (jeton, design) VALUES (gen_random_uuid(), %1)")
                          .arg(adodb::kDesignVersion))
                     .ok);
    admin.CreateUser(QStringLiteral("Après"), QStringLiteral("Sésame 2"));
    admin.DeleteUser(QStringLiteral("Luc"));
    EXPECT_EQ(admin.Users(), (QStringList{"admin", "Paul", "Zoé", "Après"}));
}

namespace {

// The cellar's roles that log in, and the connections they and its owner may hold at once.
struct Logins {
    int count = 0;
    int connections = 0;  // -1: one of them unbounded
};

Logins loginsOf(PgCnx& su, const CellarRoles& c)
{
    const adodb::pg::Result r = su.Execute(
        QStringLiteral("SELECT count(*) FILTER (WHERE rolname <> $2), "
                       "CASE WHEN bool_or(rolconnlimit < 0) THEN -1 ELSE sum(rolconnlimit) END "
                       "FROM pg_roles WHERE rolcanlogin AND (starts_with(rolname, $1) OR rolname = $2)"),
        {c.prefix, c.owner()});
    return {r.rows[0][0].toInt(), r.rows[0][1].toInt()};
}

// The fault of the error f raises; None when it raises none.
template <class F> adodb::Fault faultOf(F f)
{
    try {
        f();
    } catch (const vb::Error& e) {
        return adodb::FaultOf(e);
    }
    return adodb::Fault::None;
}

}  // namespace

// The server's administrator sets how many users the cellar may have; its
// administrators make no more, through the program or with psql as its owner
// or its first administrator, whatever they change; so its logins hold at
// most 4 x (N + 1) connections. Prepared again, the number changes and every
// account stays.
TEST_F(DeuxMaisons, ACellarsUsersAreCappedAtThePreparedNumber)
{
    ASSERT_EQ(loginsOf(su, *lea).count, 4);  // admin, Paul, Luc, Zoé
    ASSERT_EQ(ServeurPg::Commun().prepareBase(lea->conninfo, QStringLiteral("5")), QString());
    admin.CreateUser(QStringLiteral("Cinq"));
    EXPECT_EQ(refusedBeyondTheNumber(admin, QStringLiteral("Six")), QStringList{QStringLiteral("5")});
    EXPECT_FALSE(admin.UserExists(QStringLiteral("Six")));
    // A group holds no connection: not counted.
    admin.CreateGroup(QStringLiteral("Encore"));

    const QString six = role("Six");
    const QString db = databaseOf(lea->conninfo);
    const QString before = testsupport::AccountsCatalog(su, lea->prefix);
    const QStringList attempts = {
        QStringLiteral("SELECT vadu_keeper.create_role('%1', true, NULL)").arg(six),
        QStringLiteral("SELECT vadu_roles.create_account('%1', 'Six', false, NULL)").arg(six),
        QStringLiteral("UPDATE vadu_keeper.allowance SET accounts = 100"),
        QStringLiteral("DELETE FROM vadu_keeper.allowance"),
        QStringLiteral("DROP TABLE vadu_keeper.allowance"),
        QStringLiteral("ALTER TABLE vadu_keeper.allowance DROP CONSTRAINT allowance_accounts_check"),
        QStringLiteral("CREATE OR REPLACE FUNCTION vadu_keeper.logins() RETURNS integer LANGUAGE sql AS $$SELECT 0$$"),
        QStringLiteral("CREATE ROLE %1 LOGIN").arg(quoted(six)),
        QStringLiteral("ALTER ROLE %1 LOGIN").arg(quoted(role("Encore"))),
        QStringLiteral("ALTER ROLE %1 CONNECTION LIMIT -1").arg(quoted(role("Paul"))),
        QStringLiteral("ALTER ROLE CURRENT_USER CONNECTION LIMIT -1"),
        QStringLiteral("ALTER DATABASE %1 SET vadu_keeper.accounts = '100'").arg(db),
    };
    for (const QString& login : {lea->asOwner(), lea->as(QStringLiteral("admin"))}) {
        for (const QString& sql : attempts) {
            const Psql r = psql(login, sql);
            EXPECT_FALSE(r.ok) << login.toStdString() << ": " << sql.toStdString();
        }
    }
    // The owner may set his database's own limit, which bounds nothing here.
    EXPECT_TRUE(psql(lea->asOwner(), QStringLiteral("ALTER DATABASE %1 CONNECTION LIMIT -1").arg(db)).ok);
    EXPECT_EQ(testsupport::AccountsCatalog(su, lea->prefix), before);
    const Logins held = loginsOf(su, *lea);
    EXPECT_EQ(held.count, 5);
    EXPECT_EQ(held.connections, 4 * (5 + 1));

    // Prepared again without a number, the one set stays; with one, it is the new bound.
    ASSERT_EQ(ServeurPg::Commun().prepareBase(lea->conninfo), QString());
    EXPECT_EQ(faultOf([&] { admin.CreateUser(QStringLiteral("Six")); }), adodb::Fault::AccountsFull);
    ASSERT_EQ(ServeurPg::Commun().prepareBase(lea->conninfo, QStringLiteral("6")), QString());
    admin.CreateUser(QStringLiteral("Six"));
    EXPECT_EQ(loginsOf(su, *lea).connections, 4 * (6 + 1));
    // Below what the cellar has: every account kept, none made.
    ASSERT_EQ(ServeurPg::Commun().prepareBase(lea->conninfo, QStringLiteral("3")), QString());
    EXPECT_EQ(admin.Users(), (QStringList{"admin", "Paul", "Luc", "Zoé", "Cinq", "Six"}));
    EXPECT_EQ(faultOf([&] { admin.CreateUser(QStringLiteral("Sept")); }), adodb::Fault::AccountsFull);
    EXPECT_FALSE(admin.UserExists(QStringLiteral("Sept")));
    // What is not a number of accounts changes nothing.
    for (const char* n : {"0", "-2", "dix", "4; DROP TABLE vadu_keeper.allowance"})
        EXPECT_NE(ServeurPg::Commun().prepareBase(lea->conninfo, QString::fromUtf8(n)), QString()) << n;
    EXPECT_EQ(su.Scalar(QStringLiteral("SELECT accounts FROM vadu_keeper.allowance")).toInt(), 3);
}

// Two users made at once are counted one after the other: the second, whose
// transaction read the roles before the first was made, does not go past the
// bound.
TEST_F(DeuxMaisons, TwoUsersMadeAtOnceDoNotPassTheBound)
{
    ASSERT_EQ(ServeurPg::Commun().prepareBase(lea->conninfo, QStringLiteral("5")), QString());
    PgCnx a, b;
    a.Open(lea->asOwner());
    b.Open(lea->asOwner());
    b.Begin();
    b.Scalar(QStringLiteral("SELECT count(*) FROM pg_roles"));
    a.Begin();
    a.Execute(QStringLiteral("SELECT vadu_keeper.create_role($1, true, NULL)"), {role("Un")});
    a.Commit();
    EXPECT_NE(numberOf([&] {
                  b.Execute(QStringLiteral("SELECT vadu_keeper.create_role($1, true, NULL)"), {role("Deux")});
                  b.Commit();
              }),
              0);
    if (b.InTransaction())
        b.Rollback();
    EXPECT_EQ(loginsOf(su, *lea).count, 5);
}

// A database prepared before the bound: prepared again, it gets the
// default number and keeps every account.
TEST_F(DeuxMaisons, ADatabasePreparedBeforeTheBoundKeepsItsAccountsWhenPreparedAgain)
{
    su.ExecuteScript(QStringLiteral(
        "DROP TABLE vadu_keeper.allowance; DROP FUNCTION vadu_keeper.logins(); "
        "CREATE OR REPLACE FUNCTION vadu_keeper.version() RETURNS integer LANGUAGE sql AS $$SELECT 1$$"));
    const QString before = testsupport::AccountsCatalog(su, lea->prefix);
    ASSERT_EQ(ServeurPg::Commun().prepareBase(lea->conninfo), QString());
    EXPECT_EQ(su.Scalar(QStringLiteral("SELECT vadu_keeper.version()")).toInt(), adodb::pg::kKeeperVersion);
    EXPECT_EQ(su.Scalar(QStringLiteral("SELECT accounts FROM vadu_keeper.allowance")).toInt(), 10);
    EXPECT_EQ(testsupport::AccountsCatalog(su, lea->prefix), before);
    admin.CreateUser(QStringLiteral("Après"));
    EXPECT_EQ(loginsOf(su, *lea).count, 5);
}
