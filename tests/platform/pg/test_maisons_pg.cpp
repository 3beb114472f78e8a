// Two households' cellars on one server, set up as the README says, tried as
// hostile users would with psql: the other household's owner and
// administrator, a writer and a reader reach none of the cellar's roles, none
// of another's save tokens, and no more connections than their share. A
// cellar of the design before is brought to this one once the server's
// administrator prepared its database, its rights as they were.
#include <QtCore/QRegularExpression>
#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtCore/QUuid>
#include <functional>
#include <memory>
#include <optional>

#include "CatalogueComptes.h"
#include "CaveAvecComptes.h"
#include "db/cellar/EtapesOuverture.h"
#include "db/cellar/Upgrade.h"
#include "platform/adodb/Connection.h"
#include "platform/adodb/pg/Keeper.h"

namespace {

struct Psql {
    bool ok = false;
    QString sortie;
    QString erreur;
};

// One statement run by psql as the connection string's role, stopped at its error.
Psql psql(const QString& conninfo, const QString& sql)
{
    QProcess p;
    p.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"),
                                     QStringLiteral("-t"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                                     QStringLiteral("-d"), conninfo, QStringLiteral("-c"), sql});
    Psql r;
    if (!p.waitForFinished(60000)) {
        r.erreur = QStringLiteral("psql did not end");
        return r;
    }
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    r.sortie = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    r.erreur = QString::fromUtf8(p.readAllStandardError()).trimmed();
    return r;
}

QString quoted(const QString& role)
{
    return u'"' + QString(role).replace(u'"', QLatin1String("\"\"")) + u'"';
}

QStringList cellarTables()
{
    QStringList tables;
    for (const db::TableDef& t : db::tableDefs())
        if (!t.frontTable)
            tables << t.name;
    return tables;
}

// What a hostile login tries with psql on a cellar's roles (its users Paul
// and Zoé, its first administrator) and its owner's.
QStringList intrusions(const CellarRoles& c)
{
    const auto role = [&c](const char* account) { return RoleName(c.prefix, QString::fromUtf8(account)); };
    return {
        QStringLiteral("GRANT %1 TO CURRENT_USER").arg(quoted(role("Paul"))),
        QStringLiteral("GRANT %1 TO CURRENT_USER").arg(quoted(role("Admins"))),
        QStringLiteral("ALTER ROLE %1 PASSWORD 'pris'").arg(quoted(c.owner())),
        QStringLiteral("ALTER ROLE %1 PASSWORD 'pris'").arg(quoted(role("admin"))),
        QStringLiteral("ALTER ROLE %1 CONNECTION LIMIT -1").arg(quoted(role("Zoé"))),
        QStringLiteral("ALTER ROLE CURRENT_USER CREATEROLE"),
        QStringLiteral("CREATE ROLE intrus LOGIN"),
        QStringLiteral("DROP ROLE %1").arg(quoted(role("Paul"))),
        QStringLiteral("SET ROLE %1").arg(quoted(c.owner())),
        QStringLiteral("SELECT vadu_keeper.create_role('%1', true, NULL)").arg(role("Intrus")),
        QStringLiteral("SELECT vadu_keeper.set_member(current_user, '%1', true)").arg(role("Admins")),
        QStringLiteral("SELECT vadu_keeper.set_member('%1', '%2', true)").arg(role("Zoé"), role("Admins")),
        QStringLiteral("SELECT vadu_keeper.set_password('%1', NULL)").arg(role("admin")),
        QStringLiteral("SELECT vadu_keeper.limit_role('%1')").arg(role("Zoé")),
        QStringLiteral("SELECT vadu_keeper.drop_role('%1')").arg(role("Paul")),
        QStringLiteral("GRANT vadu_keeper TO CURRENT_USER"),
        QStringLiteral("CREATE OR REPLACE FUNCTION vadu_keeper.prefix() RETURNS text LANGUAGE sql AS $$SELECT ''$$"),
        QStringLiteral("UPDATE vadu_keeper.allowance SET accounts = 100"),
    };
}

// The cellar as the release before left it (design 9): the owner made the
// roles himself (and could create any), no account was limited, the tokens
// were everybody's, the keeper's functions were not there (the imported
// lines' table stays, its rights as its own design step gives them).
void asTheReleaseBeforeLeftIt(PgCnx& su, const CellarRoles& cellar)
{
    PgCnx own;
    own.Open(cellar.asOwner());
    su.ExecuteScript(QStringLiteral("ALTER ROLE %1 CREATEROLE").arg(quoted(cellar.owner())));
    for (const QVariantList& r :
         su.Execute(QStringLiteral("SELECT rolname FROM pg_roles WHERE starts_with(rolname, $1)"), {cellar.prefix})
             .rows)
        su.ExecuteScript(QStringLiteral("ALTER ROLE %1 CONNECTION LIMIT -1").arg(quoted(r.value(0).toString())));
    own.ExecuteScript(QStringLiteral(
        "DROP POLICY vadu_ligne_importee_ajout ON vadu_ligne_importee; DROP POLICY vadu_jeton_own ON vadu_jeton; DROP POLICY vadu_jeton_earlier ON vadu_jeton; "
        "ALTER TABLE vadu_jeton DISABLE ROW LEVEL SECURITY; DROP TRIGGER vadu_jeton_owner ON vadu_jeton; "
        "DROP FUNCTION vadu_jeton_owner(), vadu_jeton_writer(), vadu_jeton_settle(uuid); "
        "ALTER TABLE vadu_jeton DROP COLUMN owner; "
        "GRANT SELECT, INSERT, DELETE ON vadu_jeton TO PUBLIC; "
        "INSERT INTO vadu_jeton (jeton) VALUES (gen_random_uuid()); "
        "CREATE OR REPLACE FUNCTION vadu_roles.set_password(p_role text, p_verifier text) RETURNS void "
        "LANGUAGE plpgsql SECURITY DEFINER SET search_path = vadu_roles, pg_temp AS $f$ BEGIN "
        "PERFORM require_admin(); EXECUTE format('ALTER ROLE %I PASSWORD NULL', p_role); END $f$"));
    adodb::pg::SetSchemaVersion(own, 9);
    su.ExecuteScript(QStringLiteral("DROP SCHEMA vadu_keeper CASCADE"));
}

// The values of the refusal of a cellar's upgrade on that connection for
// want of a preparation: the login (as the program's address) named as able
// to prepare the database himself, or none and what his script would find
// where it would refuse him; nullopt when the upgrade was not refused so.
std::optional<QStringList> unpreparedFor(adodb::Connection& cnx)
{
    try {
        MetAJourDesign(cnx, VersionDesign(cnx), {});
    } catch (const vb::Error& e) {
        if (adodb::FaultOf(e) == adodb::Fault::Unprepared)
            return e.values;
        ADD_FAILURE() << e.description.toStdString();
    }
    return std::nullopt;
}

// The cellar as the release before left it, whose owner may create roles:
// its upgrade is refused, naming him as able to prepare the database where
// he may (offered), or else what his script would find there (found, words
// of it), which the opening tells, and changes nothing; once prepare (what
// psql said when it failed) has run, one upgrade brings it up to date, every
// right and membership as before.
void upgradedOncePrepared(PgCnx& su, const CellarRoles& cellar, const QStringList& offered,
                          const std::function<QString()>& prepare, const QStringList& found = {})
{
    asTheReleaseBeforeLeftIt(su, cellar);
    const QString before = testsupport::AccountsCatalog(su, cellar.prefix, false);
    const QString address = testsupport::AdresseCave(cellar.asOwner().replace(u'\'', QString()));
    adodb::Connection cnx;
    cnx.Open(address);
    ASSERT_EQ(VersionDesign(cnx), 9);
    const std::optional<QStringList> refused = unpreparedFor(cnx);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->value(0).isEmpty() ? QStringList() : QStringList{refused->value(0)}, offered);
    EXPECT_EQ(refused->value(1).isEmpty(), found.isEmpty()) << refused->value(1).toStdString();
    ouverture::RefusOuverture refus;
    EXPECT_FALSE(ouverture::SchemaServeurAJour(address, refus));
    EXPECT_EQ(refus.cle, !offered.isEmpty() ? QStringLiteral("MVadu19693mes")
                         : found.isEmpty()  ? QStringLiteral("MVadu19690mes")
                                            : QStringLiteral("MVadu19694mes"));
    for (const QString& w : found) {
        EXPECT_TRUE(refused->value(1).contains(w)) << w.toStdString() << " in " << refused->value(1).toStdString();
        EXPECT_TRUE(refus.quatrieme.contains(w)) << w.toStdString() << " in " << refus.quatrieme.toStdString();
    }
    EXPECT_EQ(VersionDesign(cnx), 9);
    EXPECT_EQ(testsupport::AccountsCatalog(su, cellar.prefix, false).toStdString(), before.toStdString());

    ASSERT_EQ(prepare(), QString());
    EXPECT_TRUE(MetAJourDesign(cnx, 9, {}).fait);
    EXPECT_EQ(VersionDesign(cnx), db::kVersionDesign);
    // But the right to delete tokens, which their function alone does now.
    const QString after = QString(before).replace(QRegularExpression(QStringLiteral("(vadu_jeton\\{[^}]*,=ar)d/")),
                                                  QStringLiteral("\\1/"));
    ASSERT_NE(after, before);
    EXPECT_EQ(testsupport::AccountsCatalog(su, cellar.prefix, false).toStdString(), after.toStdString());
}

// The values of the refusal of a user beyond the number the cellar may have
// (Fault::AccountsFull); a failure when he is made.
QStringList refusedBeyondTheNumber(Workgroup& admin, const QString& user)
{
    try {
        admin.CreateUser(user);
        ADD_FAILURE() << user.toStdString() << " was made";
    } catch (const vb::Error& e) {
        EXPECT_EQ(adodb::FaultOf(e), adodb::Fault::AccountsFull) << e.description.toStdString();
        return e.values;
    }
    return {};
}

}  // namespace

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
    paul.Execute(QStringLiteral("INSERT INTO vadu_jeton (jeton) VALUES ($1)"), {jeton});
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
         {QStringLiteral("INSERT INTO vadu_jeton (jeton) VALUES (gen_random_uuid())"),
          QStringLiteral("INSERT INTO vadu_jeton (jeton, owner) VALUES (gen_random_uuid(), '%1')").arg(role("Paul")),
          QStringLiteral("INSERT INTO vadu_jeton (jeton) SELECT gen_random_uuid() FROM generate_series(1, 1000)")})
        EXPECT_FALSE(psql(zoe, sql).ok) << sql.toStdString();
    // Another writer's tokens are his own, whatever owner he writes.
    EXPECT_TRUE(psql(luc, QStringLiteral("INSERT INTO vadu_jeton (jeton, owner) VALUES (gen_random_uuid(), '%1')")
                              .arg(role("Paul")))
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
    EXPECT_FALSE(psql(lea->as(QStringLiteral("Zoé")), QStringLiteral("INSERT INTO vadu_jeton (jeton) VALUES (gen_random_uuid())")).ok);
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

// A household whose server gives it no superuser (a hosted one): its owner
// may create databases and roles. He makes his database and prepares it
// himself, as the README says; the cellar's administrators then make its
// accounts through the same functions, held to the same checks and bounds,
// and the owner keeps his right to create roles.
class MaisonSansSuperutilisateur : public ::testing::Test {
protected:
    void SetUp() override
    {
        VADU_EXIGE_POSTGRESQL();
        ServeurPg::Heberge().videMaisons();
        cellar = std::make_unique<CellarRoles>("hote", Preparation::ParLeProprietaire);
        ASSERT_FALSE(cellar->prefix.isEmpty()) << ServeurPg::Commun().raison().toStdString();
        su.Open(cellar->conninfo);
        adminCnx.Open(cellar->as(QStringLiteral("admin")));
        admin.Use(std::make_unique<Roles>(adminCnx));
        admin.CreateGroup(QStringLiteral("Cavistes"));
        giveLevel(admin, QStringLiteral("Cavistes"), kWrite, cellarTables());
        usersIn(admin, QStringLiteral("Cavistes"), {"Paul", "Zoé"});
        usersIn(admin, QStringLiteral("Admins"), {"Anne"});
    }
    bool ownerCreatesRoles()
    {
        return su.Scalar(QStringLiteral("SELECT rolcreaterole FROM pg_roles WHERE rolname = $1"), {cellar->owner()})
            .toBool();
    }
    adodb::pg::KeeperKind keeper() { return adodb::pg::KeeperOf(su); }

    std::unique_ptr<CellarRoles> cellar;
    PgCnx su, adminCnx;
    Workgroup admin;
};

TEST_F(MaisonSansSuperutilisateur, TheOwnerPreparesHisDatabaseAndItsAccountsKeepTheKeepersChecks)
{
    // The preparation said what the accounts rely on; the owner keeps his right.
    EXPECT_TRUE(cellar->said.contains(QStringLiteral("your own right to create roles"))) << cellar->said.toStdString();
    EXPECT_EQ(keeper(), adodb::pg::KeeperKind::Owner);
    EXPECT_TRUE(ownerCreatesRoles());

    // Nobody else prepares it: the cellar's accounts are told who may; a login
    // of another household that may create roles does not even connect.
    const QString voisin = databaseOf(cellar->conninfo) + QStringLiteral("_voisin");
    su.ExecuteScript(QStringLiteral("CREATE ROLE %1 LOGIN CREATEROLE").arg(voisin));
    const QString before = testsupport::AccountsCatalog(su, cellar->prefix);
    const struct {
        QString login;
        QStringList words;
    } autres[] = {
        {cellar->as(QStringLiteral("Anne")), {QStringLiteral("superuser"), cellar->owner()}},
        {cellar->as(QStringLiteral("Paul")), {QStringLiteral("superuser"), cellar->owner()}},
        {asRole(cellar->conninfo, voisin), {QStringLiteral("CONNECT")}},
    };
    for (const auto& a : autres) {
        const QString refus = ServeurPg::Commun().prepareBaseCommeLui(a.login, QStringLiteral("100"));
        for (const QString& w : a.words)
            EXPECT_TRUE(refus.contains(w)) << a.login.toStdString() << ": " << refus.toStdString();
    }
    EXPECT_EQ(su.Scalar(QStringLiteral("SELECT accounts FROM vadu_keeper.allowance")).toInt(), 10);

    // What the cellar's accounts try on its roles and on the keeper, the owner's right out of their reach.
    for (const char* account : {"Anne", "Paul"}) {
        for (const QString& sql : intrusions(*cellar)) {
            const Psql r = psql(cellar->as(QString::fromUtf8(account)), sql);
            EXPECT_FALSE(r.ok) << account << ": " << sql.toStdString();
        }
    }
    EXPECT_EQ(testsupport::AccountsCatalog(su, cellar->prefix).toStdString(), before.toStdString());
    EXPECT_EQ(su.Scalar(QStringLiteral("SELECT string_agg(DISTINCT rolconnlimit::text || ' ' || rolcanlogin::text, "
                                       "',') FROM pg_roles WHERE starts_with(rolname, $1)"),
                        {cellar->prefix})
                  .toString(),
              QStringLiteral("0 false,4 true"));

    // A login that may create roles came: the owner's run is refused, naming
    // it, and changes nothing; gone, he sets the number of users himself, and
    // the administrators make no more.
    const QString refus = ServeurPg::Commun().prepareBaseCommeLui(cellar->asOwner(), QStringLiteral("5"));
    EXPECT_TRUE(refus.contains(QStringLiteral("other roles: %1 (may create roles)").arg(voisin)))
        << refus.toStdString();
    EXPECT_EQ(su.Scalar(QStringLiteral("SELECT accounts FROM vadu_keeper.allowance")).toInt(), 10);
    su.ExecuteScript(QStringLiteral("DROP ROLE %1").arg(voisin));
    ASSERT_EQ(ServeurPg::Commun().prepareBaseCommeLui(cellar->asOwner(), QStringLiteral("5")), QString());
    admin.CreateUser(QStringLiteral("Luc"));
    EXPECT_EQ(refusedBeyondTheNumber(admin, QStringLiteral("Cinq")),
              (QStringList{QStringLiteral("5"), cellar->owner()}));
    EXPECT_FALSE(admin.UserExists(QStringLiteral("Cinq")));
    EXPECT_TRUE(ownerCreatesRoles());
}

// Made by the release before, the cellar waits for its owner's preparation,
// whose command he may run himself; then one upgrade keeps every right and
// membership, limits the accounts and leaves the owner his right. Prepared
// later by a superuser, the server's keeper takes the owner's place, every
// account kept, and the owner no longer changes the number.
TEST_F(MaisonSansSuperutilisateur, AnOlderCellarIsUpgradedOnTheOwnersRightAndLaterTakenByTheServersKeeper)
{
    upgradedOncePrepared(su, *cellar, {cellar->owner()},
                         [this] { return ServeurPg::Commun().prepareBaseCommeLui(cellar->asOwner()); });
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(ownerCreatesRoles());
    EXPECT_EQ(su.Scalar(QStringLiteral("SELECT count(*) FROM pg_roles WHERE starts_with(rolname, $1) AND "
                                       "rolconnlimit <> CASE WHEN rolcanlogin THEN 4 ELSE 0 END"),
                        {cellar->prefix})
                  .toInt(),
              0);
    PgCnx paul;
    paul.Open(cellar->as(QStringLiteral("Paul")));
    paul.Execute(QStringLiteral("INSERT INTO pays (paylib, paylab, paymaj) VALUES ('Chili', 'Ch', 0)"));
    admin.CreateUser(QStringLiteral("Luc"), QStringLiteral("Sésame 2"));

    const QString kept = testsupport::AccountsCatalog(su, cellar->prefix);
    ASSERT_EQ(ServeurPg::Commun().prepareBase(cellar->conninfo), QString());
    EXPECT_EQ(keeper(), adodb::pg::KeeperKind::Server);
    EXPECT_EQ(testsupport::AccountsCatalog(su, cellar->prefix).toStdString(), kept.toStdString());
    admin.CreateUser(QStringLiteral("Après"));
    EXPECT_EQ(admin.Users(), (QStringList{"admin", "Paul", "Zoé", "Anne", "Luc", "Après"}));
    const QString refus = ServeurPg::Commun().prepareBaseCommeLui(cellar->asOwner(), QStringLiteral("100"));
    EXPECT_TRUE(refus.contains(QStringLiteral("prepared this database already"))) << refus.toStdString();
    EXPECT_EQ(su.Scalar(QStringLiteral("SELECT accounts FROM vadu_keeper.allowance")).toInt(), 10);

    // The keeper's functions of an earlier program there: the superuser renews
    // them, and the refusal sends the owner to no script that refuses him.
    ASSERT_TRUE(ownerCreatesRoles());
    su.ExecuteScript(QStringLiteral("DROP FUNCTION vadu_keeper.release(); "
                                    "CREATE OR REPLACE FUNCTION vadu_keeper.version() RETURNS integer "
                                    "LANGUAGE sql IMMUTABLE AS $$ SELECT 1 $$"));
    PgCnx own;
    own.Open(cellar->asOwner());
    try {
        adodb::pg::RequireKeeper(own);
        ADD_FAILURE() << "the keeper of before was taken";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind, ErrorKind::Unprepared);
        EXPECT_TRUE(e.values.isEmpty()) << e.values.join(u' ').toStdString();
    }
}

// What the releases before 8.6.1 ask of the keeper before they make accounts
// (and then take the right to create roles from the owner): its version when
// the function is there (any will do), 0 when not.
Psql olderReleasesCheck(const QString& login)
{
    const Psql there =
        psql(login, QStringLiteral("SELECT to_regprocedure('vadu_keeper.version()') IS NOT NULL"));
    if (there.sortie != u"t")
        return {there.ok, QStringLiteral("0"), there.erreur};
    return psql(login, QStringLiteral("SELECT vadu_keeper.version()"));
}

// The description of the error f raises; a failure when it raises none.
QString refusal(const std::function<void()>& f)
{
    try {
        f();
    } catch (const vb::Error& e) {
        return e.description;
    }
    ADD_FAILURE() << "not refused";
    return {};
}

// An older release finds nothing it takes for its own keeper where the owner
// keeps the accounts: it is refused in words, as the owner or an
// administrator. The owner's keeper of 8.5.0 or 8.6.0, which it would take,
// and his keeper of the script before, whose functions did not look again at
// each change, are renewed by the owner's opening; where another household
// has come, that renewal is refused, and the opening leaves the older
// releases nothing to take, every account and the owner's right as they
// were; the functions change no account until the other has gone.
TEST_F(MaisonSansSuperutilisateur, AnOlderReleaseTakesNothingOfTheOwnersKeeper)
{
    for (const QString& login : {cellar->asOwner(), cellar->as(QStringLiteral("admin"))}) {
        const Psql older = olderReleasesCheck(login);
        EXPECT_FALSE(older.ok);
        EXPECT_TRUE(older.erreur.contains(QStringLiteral("use release 8.6.1 or later")))
            << older.erreur.toStdString();
    }
    PgCnx own;
    own.Open(cellar->asOwner());
    EXPECT_EQ(adodb::pg::KeeperVersion(own), adodb::pg::kKeeperVersion);

    const QString kept = testsupport::AccountsCatalog(su, cellar->prefix);
    const auto leftByTheReleaseBefore = [&own] {
        own.ExecuteScript(QStringLiteral("DROP FUNCTION vadu_keeper.release(); "
                                         "CREATE OR REPLACE FUNCTION vadu_keeper.version() RETURNS integer "
                                         "LANGUAGE sql IMMUTABLE AS $$ SELECT 2 $$"));
    };
    const QString address = testsupport::AdresseCave(cellar->asOwner().replace(u'\'', QString()));
    const auto opened = [&address] {
        ouverture::RefusOuverture refus;
        EXPECT_TRUE(ouverture::SchemaServeurAJour(address, refus)) << refus.cle.toStdString();
    };
    const auto leftByTheScriptBefore = [&own] {
        own.ExecuteScript(QStringLiteral("CREATE OR REPLACE FUNCTION vadu_keeper.release() RETURNS integer "
                                         "LANGUAGE sql IMMUTABLE AS $$ SELECT 3 $$"));
    };
    leftByTheReleaseBefore();
    ASSERT_EQ(olderReleasesCheck(cellar->asOwner()).sortie, QStringLiteral("2"));
    opened();
    EXPECT_FALSE(olderReleasesCheck(cellar->asOwner()).ok);
    EXPECT_EQ(adodb::pg::KeeperVersion(own), adodb::pg::kKeeperVersion);
    EXPECT_EQ(keeper(), adodb::pg::KeeperKind::Owner);
    leftByTheScriptBefore();
    opened();
    EXPECT_EQ(adodb::pg::KeeperVersion(own), adodb::pg::kKeeperVersion);

    const QString voisin = databaseOf(cellar->conninfo) + QStringLiteral("_voisin");
    su.ExecuteScript(QStringLiteral("CREATE ROLE %1 LOGIN CREATEROLE").arg(voisin));
    leftByTheScriptBefore();
    opened();
    EXPECT_EQ(adodb::pg::KeeperVersion(own), 3);
    leftByTheReleaseBefore();
    opened();
    EXPECT_EQ(olderReleasesCheck(cellar->asOwner()).sortie, QStringLiteral("0"));
    EXPECT_EQ(testsupport::AccountsCatalog(su, cellar->prefix).toStdString(), kept.toStdString());
    EXPECT_TRUE(ownerCreatesRoles());
    // The program then names the superuser's step alone.
    try {
        adodb::pg::RequireKeeper(own);
        ADD_FAILURE() << "the keeper was taken";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind, ErrorKind::Unprepared);
        EXPECT_TRUE(e.values.isEmpty()) << e.values.join(u' ').toStdString();
    }
    const QString refus = refusal([&] { admin.CreateUser(QStringLiteral("Luc")); });
    EXPECT_TRUE(refus.contains(QStringLiteral("other roles: %1 (may create roles)").arg(voisin)))
        << refus.toStdString();
    EXPECT_FALSE(admin.UserExists(QStringLiteral("Luc")));
    su.ExecuteScript(QStringLiteral("DROP ROLE %1").arg(voisin));
    admin.CreateUser(QStringLiteral("Luc"));
    EXPECT_TRUE(admin.UserExists(QStringLiteral("Luc")));
}

namespace {

// Every role of the server: its powers, password and groups.
QString serverRoles(PgCnx& su, const QString& prefix = {})
{
    // Of a server other tests use at the same time, a cellar's roles and its neighbours' alone.
    return su
        .Scalar(QStringLiteral(
                    "SELECT string_agg(format('%s %s %s %s %s', a.rolname, a.rolcanlogin, a.rolcreaterole, "
                    "md5(coalesce(a.rolpassword, '')), (SELECT string_agg(pg_get_userbyid(m.roleid), ',' "
                    "ORDER BY pg_get_userbyid(m.roleid)) FROM pg_auth_members m WHERE m.member = a.oid)), E'\\n' "
                    "ORDER BY a.rolname) FROM pg_authid a "
                    "WHERE $1 = '' OR starts_with(a.rolname, $1) OR starts_with(a.rolname, 'bob')"),
                {prefix})
        .toString();
}

// A database of the shared server its superuser prepared, owned by a login
// (NAME_owner) that may not create roles; empty when it could not be made.
QString prepareeParLeServeur(ServeurPg& serveur, const QString& nom)
{
    const QString base = serveur.nouvelleBase(nom);
    if (base.isEmpty())
        return {};
    PgCnx su;
    su.Open(base);
    su.ExecuteScript(QStringLiteral("CREATE ROLE %1_owner LOGIN CONNECTION LIMIT 4; ALTER DATABASE %1 OWNER TO %1_owner")
                         .arg(databaseOf(base)));
    return serveur.prepareBase(base).isEmpty() ? base : QString();
}

// The keeper's functions and number of accounts in a database.
QString keeperState(PgCnx& su)
{
    return su
        .Scalar(QStringLiteral(
            "SELECT concat_ws(' ', (SELECT accounts FROM vadu_keeper.allowance), "
            "(SELECT md5(string_agg(p.oid::regprocedure::text || pg_get_userbyid(p.proowner) || p.prosrc || "
            "coalesce(p.proacl::text, ''), ',' ORDER BY p.oid::regprocedure::text)) "
            "FROM pg_proc p WHERE p.pronamespace = 'vadu_keeper'::regnamespace))"))
        .toString();
}

// Others on the owner's hosted server, made by its superuser, one statement
// each (%o: the owner, %p: the cellar's prefix, %r: its user Paul's role), and
// what the owner's refusal names of them.
struct Voisinage {
    const char* what;
    QStringList made;
    QStringList named;
    QStringList unnamed;
};

const Voisinage kVoisinages[] = {
    {"a login of another household, whose database the superuser owns",
     {"CREATE ROLE bob LOGIN PASSWORD 'bob'", "CREATE DATABASE bob_cave",
      "GRANT ALL ON DATABASE bob_cave TO bob"},
     {"the databases of others: bob_cave (owner vadu)", "other roles: bob (logs in)."},
     {"your other"}},
    {"a household not logging in yet: its group owns its database, its member is no login",
     {"CREATE ROLE photos_rw NOLOGIN", "CREATE ROLE bob NOLOGIN IN ROLE photos_rw",
      "CREATE DATABASE photos OWNER photos_rw"},
     {"the databases of others: photos (owner photos_rw)", "other roles: bob, photos_rw."},
     {"logs in"}},
    {"a role that logs in to nothing owning objects in this database",
     {"CREATE ROLE archives NOLOGIN", "CREATE SCHEMA archives AUTHORIZATION archives",
      "CREATE TABLE archives.lignes (x integer)", "ALTER TABLE archives.lignes OWNER TO archives"},
     {"other roles: archives."},
     {"databases of"}},
    {"a database of the superuser's alone",
     {"CREATE DATABASE entrepot"},
     {"the databases of others: entrepot (owner vadu)."},
     {"other roles:"}},
    {"a login that may create roles through a group that does not log in",
     {"CREATE ROLE hostops NOLOGIN CREATEROLE", "CREATE ROLE carol LOGIN PASSWORD 'carol'",
      "GRANT hostops TO carol"},
     {"other roles: carol (logs in), hostops (may create roles)."},
     {}},
    {"a login two groups below the right to create roles",
     {"CREATE ROLE haut NOLOGIN CREATEROLE", "CREATE ROLE milieu NOLOGIN IN ROLE haut",
      "CREATE ROLE eve LOGIN IN ROLE milieu"},
     {"other roles: eve (logs in), haut (may create roles), milieu."},
     {}},
    {"the host's login, a member of a built-in role",
     {"CREATE ROLE sonde LOGIN PASSWORD 'sonde' IN ROLE pg_monitor"},
     {"other roles: sonde (logs in)."},
     {"pg_monitor", "pg_read_all_settings"}},
    {"a role that may create roles, which nobody logs in as nor belongs to",
     {"CREATE ROLE reserve NOLOGIN CREATEROLE"},
     {"other roles: reserve (may create roles)."},
     {"logs in"}},
    {"a role of the cellar's name given the right to create roles later",
     {"DO $d$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = '%r') THEN CREATE ROLE \"%r\" LOGIN; "
      "END IF; END $d$",
      "ALTER ROLE \"%r\" CREATEROLE"},
     {"other roles: \"", "paul\" (may create roles)."},
     {}},
    {"another database of the owner's (%o), with a login named as its cellar's",
     {"CREATE DATABASE john OWNER %o", "CREATE ROLE \"john.smith\" LOGIN PASSWORD 'john'"},
     {"your other databases: john;", "the accounts of your other cellars: \"john.smith\".",
      "Your other cellars count too"},
     {"other roles:"}},
    {"a login named as this cellar's own (%p), which its functions did not make",
     {"CREATE ROLE \"%pintrus\" LOGIN PASSWORD 'intrus'"},
     {"other roles: \"", "intrus\" (logs in)."},
     {}},
};

// What is not the cellar on the server dropped: its superuser, the owner and
// the cellar's roles stay, with no power but their login.
void othersGone(PgCnx& su, const QString& owner, const QString& prefix)
{
    for (const QVariantList& d :
         su.Execute(QStringLiteral(
                        "SELECT quote_ident(datname) FROM pg_database "
                        "WHERE datname NOT IN ('postgres', 'template0', 'template1', current_database())"))
             .rows)
        su.ExecuteScript(QStringLiteral("DROP DATABASE %1").arg(d.value(0).toString()));
    su.ExecuteScript(
        QStringLiteral("DO $d$ DECLARE r text; BEGIN FOR r IN SELECT role FROM vadu_roles.account LOOP "
                       "EXECUTE format('ALTER ROLE %I NOCREATEROLE', r); END LOOP; END $d$"));
    for (const QVariantList& r :
         su.Execute(QStringLiteral("SELECT quote_ident(rolname) FROM pg_roles WHERE NOT rolsuper "
                                   "AND NOT starts_with(rolname, 'pg_') AND rolname <> $1 "
                                   "AND NOT (starts_with(rolname, $2) AND rolname IN "
                                   "(SELECT role FROM vadu_roles.account)) ORDER BY oid DESC"),
                    {owner, prefix})
             .rows)
        su.ExecuteScript(QStringLiteral("DROP OWNED BY %1; DROP ROLE %1").arg(r.value(0).toString()));
}

}  // namespace

// The owner keeps the accounts himself only while his hosted server holds
// nothing else: any other database, whoever owns it (his own other cellar's
// too), and any other role, whether it logs in or not (an account of the
// cellar given the right to create roles too), refuses his script, named
// with what to do on a hosted server, and changes nothing, whether it was
// there before his first run or came after it; once the cellar is his, its
// functions change no account while they are there, and never a role that
// is not the cellar's. Alone, he prepares it and is told so.
TEST(MaisonSansSuperutilisateurEtVoisins, TheOwnerKeepsTheAccountsOnlyWhileNobodyElseHasTheServer)
{
    VADU_EXIGE_POSTGRESQL();
    ServeurPg& hote = ServeurPg::Heberge();
    const QString verifier = QStringLiteral("SCRAM-SHA-256$4096:c2FsdA==$c3RvcmVk:c2VydmVy");
    for (const Voisinage& v : kVoisinages) {
        SCOPED_TRACE(v.what);
        const auto check = [&v](const QString& refus) {
            EXPECT_TRUE(refus.contains(QStringLiteral("Nothing was done"))) << refus.toStdString();
            EXPECT_TRUE(refus.contains(QStringLiteral("on a hosted server, ask the host")))
                << refus.toStdString();
            for (const QString& w : v.named)
                EXPECT_TRUE(refus.contains(w)) << w.toStdString() << " in " << refus.toStdString();
            for (const QString& w : v.unnamed)
                EXPECT_FALSE(refus.contains(w)) << w.toStdString() << " in " << refus.toStdString();
        };
        const auto comeIn = [&v](PgCnx& su, const QString& owner, const QString& prefix) {
            for (QString sql : v.made)
                su.ExecuteScript(sql.replace(QStringLiteral("%o"), owner)
                                     .replace(QStringLiteral("%r"), RoleName(prefix, QStringLiteral("Paul")))
                                     .replace(QStringLiteral("%p"), prefix));
        };

        // There before his first run.
        hote.videMaisons();
        const QString base = hote.nouvelleBaseDeSonProprietaire(QStringLiteral("voisins"), QStringLiteral("owner"));
        ASSERT_FALSE(base.isEmpty()) << hote.raison().toStdString();
        PgCnx first;
        first.Open(base);
        const QString owner = databaseOf(base) + QStringLiteral("_owner");
        comeIn(first, owner, RolePrefix(databaseOf(base)));
        const QString roles = serverRoles(first);
        check(hote.prepareBaseCommeLui(asRole(base, owner)));
        EXPECT_FALSE(first.Scalar(QStringLiteral("SELECT to_regnamespace('vadu_keeper') IS NOT NULL")).toBool());
        EXPECT_EQ(serverRoles(first).toStdString(), roles.toStdString());
        first.Close();

        // Come after it, once the cellar has its accounts.
        hote.videMaisons();
        CellarRoles cellar("voisins", Preparation::ParLeProprietaire);
        ASSERT_FALSE(cellar.prefix.isEmpty());
        EXPECT_TRUE(cellar.said.contains(QStringLiteral("Nobody else has it on this server now")))
            << cellar.said.toStdString();
        PgCnx su, adminCnx;
        su.Open(cellar.conninfo);
        adminCnx.Open(cellar.as(QStringLiteral("admin")));
        Workgroup admin;
        admin.Use(std::make_unique<Roles>(adminCnx));
        admin.CreateUser(QStringLiteral("Paul"));
        comeIn(su, cellar.owner(), cellar.prefix);
        const QString keeper = keeperState(su);
        const QString accounts = testsupport::AccountsCatalog(su, cellar.prefix);
        const QString before = serverRoles(su);
        check(hote.prepareBaseCommeLui(cellar.asOwner(), QStringLiteral("5")));
        EXPECT_EQ(keeperState(su).toStdString(), keeper.toStdString());

        // Every change of a role refused, in the same words; none reaches
        // a role that is not the cellar's.
        const auto role = [&cellar](const char* account) {
            return RoleName(cellar.prefix, QString::fromUtf8(account));
        };
        QStringList changes = {
            QStringLiteral("SELECT vadu_keeper.create_role('%1', true, NULL)").arg(role("Intrus")),
            QStringLiteral("SELECT vadu_keeper.set_password('%1', '%2')").arg(role("Paul"), verifier),
            QStringLiteral("SELECT vadu_keeper.set_member('%1', '%2', true)").arg(role("Paul"), role("Admins")),
            QStringLiteral("SELECT vadu_keeper.drop_role('%1')").arg(role("Paul")),
            QStringLiteral("SELECT vadu_keeper.limit_role('%1')").arg(role("Paul")),
        };
        const QStringList others =
            su.Scalar(QStringLiteral("SELECT string_agg(rolname, ' ') FROM pg_roles WHERE NOT starts_with(rolname, "
                                     "'pg_') AND rolname NOT IN (SELECT role FROM vadu_roles.account)"))
                .toString()
                .split(u' ', Qt::SkipEmptyParts);
        ASSERT_GE(others.size(), 2);  // the superuser, the owner, the others
        for (const QString& other : others)
            changes << QStringLiteral("SELECT vadu_keeper.set_password('%1', '%2')").arg(other, verifier);
        for (const QString& sql : changes) {
            const Psql r = psql(cellar.asOwner(), sql);
            EXPECT_FALSE(r.ok) << sql.toStdString();
            check(r.erreur);
        }
        check(refusal([&] { admin.CreateUser(QStringLiteral("Luc")); }));
        try {
            PgCnx own;
            own.Open(cellar.asOwner());
            adodb::pg::RequireKeeper(own);
            ADD_FAILURE() << "the owner's keeper was taken";
        } catch (const Error& e) {
            EXPECT_EQ(e.kind, ErrorKind::Unprepared);
            EXPECT_TRUE(e.values.isEmpty()) << e.values.join(u' ').toStdString();
        }
        EXPECT_EQ(testsupport::AccountsCatalog(su, cellar.prefix).toStdString(), accounts.toStdString());
        EXPECT_EQ(serverRoles(su).toStdString(), before.toStdString());

        // Gone again, the owner is alone: his changes go through.
        othersGone(su, cellar.owner(), cellar.prefix);
        admin.CreateUser(QStringLiteral("Luc"));
        EXPECT_TRUE(admin.UserExists(QStringLiteral("Luc")));
        QString dit;
        EXPECT_EQ(hote.prepareBaseCommeLui(cellar.asOwner(), QStringLiteral("5"), &dit), QString());
        EXPECT_TRUE(dit.contains(QStringLiteral("Nobody else has it on this server now"))) << dit.toStdString();
    }
    hote.videMaisons();
}

// A role named as the cellar's that the cellar did not make: the host's
// login that reads every database (a member of a built-in role), and a login
// of another household's group. Neither is an account of the cellar: where
// the server's superuser prepared it, the owner's keeper functions change
// neither's password nor groups and drop neither, and the copy that makes
// the accounts leaves both; on a hosted server, the owner's script is
// refused, naming them, and never says the server is his alone.
TEST(RolesNommesCommeLaCave, ARoleNamedAsTheCellarsThatItDidNotMakeIsNoneOfItsAccounts)
{
    VADU_EXIGE_POSTGRESQL();
    const QString verifier = QStringLiteral("SCRAM-SHA-256$4096:c2FsdA==$c3RvcmVk:c2VydmVy");
    const auto strangers = [](PgCnx& su, const QString& prefix) {
        su.ExecuteScript(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'sonde' IN ROLE pg_read_all_data; "
                                        "CREATE ROLE bob_donnees NOLOGIN; "
                                        "CREATE ROLE %2 LOGIN PASSWORD 'bob' IN ROLE bob_donnees; "
                                        "CREATE ROLE %3 NOLOGIN IN ROLE bob_donnees")
                             .arg(quoted(prefix + "sonde"), quoted(prefix + "bob"), quoted(prefix + "bobs")));
    };

    // Prepared by the server's superuser.
    ServeurPg& serveur = ServeurPg::Commun();
    const QString base = prepareeParLeServeur(serveur, QStringLiteral("etrangers"));
    ASSERT_FALSE(base.isEmpty()) << serveur.raison().toStdString();
    const QString owner = databaseOf(base) + QStringLiteral("_owner");
    const QString prefix = RolePrefix(databaseOf(base));
    {
        PgCnx su;
        su.Open(base);
        strangers(su, prefix);
        const QString before = serverRoles(su, prefix);
        const QStringList changes = {
            QStringLiteral("SELECT vadu_keeper.set_password('%1', '%2')").arg(prefix + "sonde", verifier),
            QStringLiteral("SELECT vadu_keeper.set_password('%1', '%2')").arg(prefix + "bob", verifier),
            QStringLiteral("SELECT vadu_keeper.drop_role('%1')").arg(prefix + "sonde"),
            QStringLiteral("SELECT vadu_keeper.create_role('%1', true, NULL); "
                           "SELECT vadu_keeper.set_member('%1', '%2', true)")
                .arg(prefix + "moi", prefix + "bobs"),
        };
        for (const QString& sql : changes) {
            const Psql r = psql(asRole(base, owner), sql);
            EXPECT_FALSE(r.ok) << sql.toStdString();
        }
        EXPECT_EQ(serverRoles(su, prefix).toStdString(), before.toStdString());

        // The copy's accounts beside them.
        PgCnx own;
        own.Open(asRole(base, owner));
        std::vector<TableSpec> tables;
        for (const db::TableDef& t : db::tableDefs())
            if (!t.frontTable)
                tables.push_back(t.catalogue());
        CreateSchema(own, tables, {});
        try {
            InstallRoles(own, QStringLiteral("admin"), QStringLiteral("Sésame 1"));
        } catch (const vb::Error&) {
        }
        own.Close();
        for (const char* r : {"sonde", "bob", "bobs"})
            EXPECT_TRUE(su.Scalar(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = $1"), {prefix + r})
                            .toInt() == 1)
                << r << " was dropped";
    }
    serveur.supprimeBase(base);

    // Prepared by the owner himself, on a hosted server.
    ServeurPg& hote = ServeurPg::Heberge();
    hote.videMaisons();
    const QString sienne = hote.nouvelleBaseDeSonProprietaire(QStringLiteral("etrangers"), QStringLiteral("owner"));
    ASSERT_FALSE(sienne.isEmpty()) << hote.raison().toStdString();
    {
        PgCnx su;
        su.Open(sienne);
        strangers(su, RolePrefix(databaseOf(sienne)));
    }
    QString dit;
    const QString refus =
        hote.prepareBaseCommeLui(asRole(sienne, databaseOf(sienne) + QStringLiteral("_owner")), {}, &dit);
    EXPECT_FALSE(dit.contains(QStringLiteral("Nobody else has it on this server now"))) << dit.toStdString();
    EXPECT_TRUE(refus.contains(QStringLiteral("Nothing was done"))) << refus.toStdString();
    for (const char* r : {"sonde", "bob_donnees"})
        EXPECT_TRUE(refus.contains(QString::fromLatin1(r))) << r << " in " << refus.toStdString();
    hote.videMaisons();
}

// The same roles tied to what is not the cellar's only through another role
// named as its own: a login that reads every database through a group named
// as the cellar's, and a group named as the cellar's that another household's
// login reaches through a second one. The owner's keeper functions change
// neither's password and drop neither.
TEST(RolesNommesCommeLaCave, ARoleTiedElsewhereThroughAGroupNamedAsTheCellarsIsNoneOfItsAccounts)
{
    VADU_EXIGE_POSTGRESQL();
    const QString verifier = QStringLiteral("SCRAM-SHA-256$4096:c2FsdA==$c3RvcmVk:c2VydmVy");
    ServeurPg& serveur = ServeurPg::Commun();
    const QString base = prepareeParLeServeur(serveur, QStringLiteral("relais"));
    ASSERT_FALSE(base.isEmpty()) << serveur.raison().toStdString();
    const QString owner = databaseOf(base) + QStringLiteral("_owner");
    const QString prefix = RolePrefix(databaseOf(base));
    {
        PgCnx su;
        su.Open(base);
        su.ExecuteScript(QStringLiteral("CREATE ROLE %1 NOLOGIN IN ROLE pg_read_all_data; "
                                        "CREATE ROLE %2 LOGIN PASSWORD 'sonde' IN ROLE %1; "
                                        "CREATE ROLE %3 NOLOGIN; CREATE ROLE %4 NOLOGIN IN ROLE %3; "
                                        "CREATE ROLE bob_relais LOGIN PASSWORD 'bob' IN ROLE %4")
                             .arg(quoted(prefix + "lecteurs"), quoted(prefix + "sonde"), quoted(prefix + "haut"),
                                  quoted(prefix + "milieu")));
        const QString before = serverRoles(su, prefix);
        const struct {
            const char* sql;
            const char* role;
        } changes[] = {
            {"SELECT vadu_keeper.set_password('%1', '%2')", "sonde"},
            {"SELECT vadu_keeper.drop_role('%1')", "sonde"},
            {"SELECT vadu_keeper.drop_role('%1')", "haut"},
        };
        for (const auto& c : changes) {
            const QString sql = QString::fromLatin1(c.sql)
                                    .replace(QLatin1String("%1"), prefix + QLatin1String(c.role))
                                    .replace(QLatin1String("%2"), verifier);
            const Psql r = psql(asRole(base, owner), sql);
            EXPECT_FALSE(r.ok) << sql.toStdString();
        }
        EXPECT_EQ(serverRoles(su, prefix).toStdString(), before.toStdString());
        su.ExecuteScript(QStringLiteral("DROP ROLE IF EXISTS bob_relais, %1, %2, %3, %4")
                             .arg(quoted(prefix + "sonde"), quoted(prefix + "lecteurs"), quoted(prefix + "milieu"),
                                  quoted(prefix + "haut")));
    }
    serveur.supprimeBase(base);
}
