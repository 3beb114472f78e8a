// Others on a household's server: the owner keeps the accounts himself only
// while nobody else has his hosted server, and roles named as the cellar's
// that it did not make are none of its accounts.
#include <functional>
#include <memory>

#include "MaisonsPg.h"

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
