// A household whose server gives it no superuser: its owner prepares his
// database himself and keeps its accounts, held to the keeper's checks; a
// cellar of the release before is upgraded on his right; older releases take
// nothing of his keeper.
#include <functional>
#include <memory>

#include "MaisonsPg.h"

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
