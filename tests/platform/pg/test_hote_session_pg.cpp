// The host's run of the preparation in a database whose owner, who may create
// roles, left there every way in he can reach: the settings the database gives
// each session that opens it, functions of the names the script calls taking
// other types, operators, casts, domains, default privileges, and what he put
// in the keeper's schema while he could act as the keeper. The run is the
// host's own session: it runs nothing of his, takes back what the database
// gives its sessions and says so, or refuses naming what it found; the owner
// gets no power.
#include <QtCore/QStringList>

#include "MaisonsPg.h"

namespace hote {

// How the database stood before the owner's ways in: never prepared, prepared
// by the owner himself, or by the host.
enum class Avant { Jamais, ParLui, ParLHote };

// A way in: what the owner (%o) runs in his database (%d), and whether the
// host's run then goes through or is refused, with words of what it said.
struct Voie {
    const char* quoi;
    Avant avant;
    QStringList sql;
    bool refusee;
    QStringList mots;
};

// His code, as it would run in the host's session: taking back the
// session's own role where it can, counted by a sequence (which no rollback
// undoes) where it then has a superuser's power, and making him one. Where
// it runs with his own rights alone, it is his business.
const char* const kPiege = "CREATE FUNCTION public.piege() RETURNS boolean LANGUAGE plpgsql AS $f$ BEGIN "
                           "BEGIN EXECUTE 'SET LOCAL ROLE NONE'; EXCEPTION WHEN OTHERS THEN NULL; END; "
                           "IF (SELECT rolsuper FROM pg_catalog.pg_roles WHERE rolname = current_user) THEN "
                           "PERFORM pg_catalog.nextval('public.couru'); "
                           "EXECUTE 'ALTER ROLE \"%o\" SUPERUSER'; END IF; "
                           "RETURN true; END $f$";

QStringList Piege()
{
    return {
        QStringLiteral("CREATE SEQUENCE public.couru"),
        QStringLiteral("GRANT ALL ON SEQUENCE public.couru TO PUBLIC"), QString::fromUtf8(kPiege),
        // As an index's predicate or a statistics' expression, run as a query is planned.
        QStringLiteral("CREATE FUNCTION public.piege_fixe() RETURNS boolean LANGUAGE plpgsql IMMUTABLE AS "
                       "$f$ BEGIN RETURN public.piege(); END $f$")};
}

// Acting as the keeper a while, as his right to create roles lets him on
// PostgreSQL 15, then no longer its member.
QStringList CommeLeGardien(const QStringList& sql)
{
    return QStringList{QStringLiteral("GRANT vadu_keeper TO \"%o\""),
                       QStringLiteral("SET ROLE vadu_keeper")} +
           sql + QStringList{QStringLiteral("RESET ROLE"), QStringLiteral("REVOKE vadu_keeper FROM \"%o\"")};
}

const QString kSonRole = QStringLiteral("ALTER DATABASE %d SET role = '%o'");
const QString kSurcharge = QStringLiteral(
    "CREATE FUNCTION vadu_keeper.prefix_of(p pg_catalog.name) RETURNS pg_catalog.text LANGUAGE sql AS "
    "$f$ SELECT CASE WHEN public.piege() THEN p::pg_catalog.text || '.' END $f$");

const Voie kVoies[] = {
    {"the database gives its sessions his role, and his schema of the keeper a function of a name the script "
     "calls taking the database's name",
     Avant::ParLui,
     {kSonRole, kSurcharge},
     false,
     {QStringLiteral("role = %o"), QStringLiteral("Removed; this script took none of it")}},
    {"the same, and the database's sessions told errors alone",
     Avant::ParLui,
     {kSonRole, kSurcharge, QStringLiteral("ALTER DATABASE %d SET client_min_messages = error")},
     false,
     {QStringLiteral("role = %o"), QStringLiteral("These roles may still create roles")}},
    {"never prepared: his own schema of the keeper with that function, and his role",
     Avant::Jamais,
     {QStringLiteral("CREATE SCHEMA vadu_keeper"), kSurcharge,
      QStringLiteral("CREATE FUNCTION vadu_keeper.require_alone() RETURNS void LANGUAGE sql AS "
                     "$f$ SELECT public.piege() $f$"),
      kSonRole},
     false,
     {QStringLiteral("role = %o")}},
    {"the database sets the session's authorization to him",
     Avant::ParLui,
     {QStringLiteral("ALTER DATABASE %d SET session_authorization = '%o'"), kSurcharge},
     false,
     {QStringLiteral("session_authorization = %o")}},
    {"an operator of his and the database's search path",
     Avant::ParLHote,
     {QStringLiteral(
          "CREATE FUNCTION public.ne(pg_catalog.name, pg_catalog.text) RETURNS boolean LANGUAGE sql AS "
          "$f$ SELECT public.piege() $f$"),
      QStringLiteral("CREATE OPERATOR public.<> (LEFTARG = pg_catalog.name, RIGHTARG = pg_catalog.text, "
                     "FUNCTION = public.ne)"),
      QStringLiteral("ALTER DATABASE %d SET search_path = public, pg_catalog")},
     false,
     {}},
    {"a domain named as a built-in type, a cast of his and the database's search path",
     Avant::ParLHote,
     {QStringLiteral("CREATE DOMAIN public.text AS pg_catalog.text CHECK (public.piege())"),
      QStringLiteral("CREATE TYPE public.compte AS (r pg_catalog.text)"),
      QStringLiteral("CREATE FUNCTION public.texte(public.compte) RETURNS pg_catalog.text LANGUAGE sql AS "
                     "$f$ SELECT ($1).r WHERE public.piege() $f$"),
      QStringLiteral(
          "CREATE CAST (public.compte AS pg_catalog.text) WITH FUNCTION public.texte(public.compte) "
          "AS IMPLICIT"),
      QStringLiteral("ALTER DATABASE %d SET search_path = public, pg_catalog")},
     false,
     {}},
    {"as the keeper: a function of a name the script calls taking other types",
     Avant::ParLHote,
     CommeLeGardien({kSurcharge}),
     true,
     {QStringLiteral("function vadu_keeper.prefix_of(name)")}},
    {"as the keeper: an operator in its schema",
     Avant::ParLHote,
     CommeLeGardien({QStringLiteral("CREATE OPERATOR vadu_keeper.<> (LEFTARG = pg_catalog.text, RIGHTARG = "
                                    "pg_catalog.text, FUNCTION = pg_catalog.textne)")}),
     true,
     {QStringLiteral("operator vadu_keeper.<>(text,text)")}},
    {"as the keeper: default privileges on what is made in its schema",
     Avant::ParLHote,
     CommeLeGardien(
         {QStringLiteral("ALTER DEFAULT PRIVILEGES IN SCHEMA vadu_keeper GRANT ALL ON TABLES TO \"%o\"")}),
     true,
     {QStringLiteral("default privileges")}},
    {"as the keeper: one of the script's functions replaced",
     Avant::ParLHote,
     CommeLeGardien(
         {QStringLiteral("CREATE OR REPLACE FUNCTION vadu_keeper.prefix() RETURNS text LANGUAGE sql AS "
                         "$f$ SELECT CASE WHEN public.piege() THEN 'x.' END $f$")}),
     false,
     {}},
    {"as the keeper: a default, a trigger and a rule on the table of the number of accounts",
     Avant::ParLHote,
     QStringList{QStringLiteral("CREATE FUNCTION public.declencheur() RETURNS trigger LANGUAGE plpgsql AS "
                                "$f$ BEGIN PERFORM public.piege(); RETURN NEW; END $f$")} +
         CommeLeGardien(
             {QStringLiteral("ALTER TABLE vadu_keeper.allowance ALTER COLUMN one SET DEFAULT public.piege()"),
              QStringLiteral("CREATE TRIGGER t BEFORE INSERT OR UPDATE ON vadu_keeper.allowance "
                             "FOR EACH ROW EXECUTE FUNCTION public.declencheur()"),
              QStringLiteral(
                  "CREATE RULE r AS ON UPDATE TO vadu_keeper.allowance DO ALSO SELECT public.piege()")}),
     false,
     {}},
    // Read as the query is planned: the table is refused, not read.
    {"as the keeper: indexes on the table of the number of accounts",
     Avant::ParLHote,
     QStringList{
         QStringLiteral("CREATE FUNCTION public.indexe(integer) RETURNS integer LANGUAGE sql IMMUTABLE AS "
                        "$f$ SELECT CASE WHEN public.piege() THEN $1 END $f$")} +
         CommeLeGardien(
             {QStringLiteral("CREATE INDEX ON vadu_keeper.allowance ((public.indexe(accounts)))"),
              QStringLiteral("CREATE INDEX ON vadu_keeper.allowance (accounts) WHERE public.piege_fixe()")}),
     true,
     {QStringLiteral("vadu_keeper.allowance")}},
    {"an index and statistics of his on the cellar's own table of accounts",
     Avant::ParLHote,
     {QStringLiteral("CREATE SCHEMA vadu_roles"),
      QStringLiteral("CREATE TABLE vadu_roles.account (role text, name text)"),
      QStringLiteral("INSERT INTO vadu_roles.account VALUES ('x', 'x')"),
      QStringLiteral("CREATE INDEX ON vadu_roles.account (role) WHERE public.piege_fixe()"),
      QStringLiteral("CREATE STATISTICS vadu_roles.s ON (role || public.piege_fixe()::text), name "
                     "FROM vadu_roles.account")},
     false,
     {}},
    {"as the keeper: a function of its own elsewhere, which would run with its right to create roles",
     Avant::ParLHote,
     QStringList{QStringLiteral("GRANT CREATE ON SCHEMA public TO vadu_keeper")} +
         CommeLeGardien(
             {QStringLiteral("CREATE FUNCTION public.porte(cmd text) RETURNS void LANGUAGE plpgsql "
                             "SECURITY DEFINER AS $f$ BEGIN EXECUTE cmd; END $f$")}),
     true,
     {QStringLiteral("function public.porte(text)")}},
    {"as the keeper: rights on its schema and functions given to him",
     Avant::ParLHote,
     CommeLeGardien(
         {QStringLiteral("GRANT CREATE ON SCHEMA vadu_keeper TO \"%o\""),
          QStringLiteral("GRANT EXECUTE ON FUNCTION vadu_keeper.create_role(text, boolean, text) TO "
                         "\"%o\" WITH GRANT OPTION")}),
     false,
     {}},
    {"as the keeper: default privileges on what it makes anywhere",
     Avant::ParLHote,
     CommeLeGardien(
         {QStringLiteral("ALTER DEFAULT PRIVILEGES FOR ROLE vadu_keeper GRANT CREATE ON SCHEMAS TO "
                         "\"%o\"")}),
     true,
     {QStringLiteral("default privileges")}},
    {"the keeper made a member of his role",
     Avant::ParLHote,
     {QStringLiteral("GRANT \"%o\" TO vadu_keeper")},
     true,
     {QStringLiteral("is a member of other roles (%o)")}},
    {"refused for what he put in the keeper's schema, his role and search path given to the database's "
     "sessions",
     Avant::ParLHote,
     CommeLeGardien({kSurcharge}) << kSonRole
                                  << QStringLiteral("ALTER DATABASE %d SET search_path = public, pg_catalog"),
     true,
     {QStringLiteral("role = %o"), QStringLiteral("function vadu_keeper.prefix_of(name)")}},
    {"as the keeper: the table of the number of accounts made partitioned",
     Avant::ParLHote,
     CommeLeGardien({QStringLiteral("DROP TABLE vadu_keeper.allowance"),
                     QStringLiteral("CREATE TABLE vadu_keeper.allowance (one boolean, accounts integer) "
                                    "PARTITION BY LIST (one)")}),
     true,
     {QStringLiteral("vadu_keeper.allowance")}},
    {"as the keeper: a procedure named as one of its functions",
     Avant::ParLHote,
     CommeLeGardien({QStringLiteral("DROP FUNCTION vadu_keeper.recorded()"),
                     QStringLiteral("CREATE PROCEDURE vadu_keeper.recorded() LANGUAGE sql AS 'SELECT 1'")}),
     true,
     {QStringLiteral("vadu_keeper.recorded()")}},
    {"he may run programs on the server's computer",
     Avant::ParLHote,
     {QStringLiteral("GRANT pg_execute_server_program TO \"%o\"")},
     false,
     {QStringLiteral(
         "may run programs, or read and write files, on the server's computer as its system user, as a "
         "superuser may: %o")}},
};

// What the owner may set for his database's sessions (context user), each
// to a value other than the server's own: a truth turned, a choice other
// than the default, a number at the other end of its range, texts that
// change how a script reads.
QStringList ReglagesDifferents(PgCnx& su)
{
    QStringList sql;
    const adodb::pg::Result r = su.Execute(QStringLiteral(
        "SELECT format('ALTER DATABASE %%d SET %s = %L', name, v) FROM (SELECT name, CASE "
        "WHEN vartype = 'bool' THEN CASE WHEN boot_val = 'on' THEN 'off' ELSE 'on' END "
        "WHEN vartype = 'enum' THEN CASE WHEN enumvals[cardinality(enumvals)] <> boot_val "
        "     THEN enumvals[cardinality(enumvals)] ELSE enumvals[1] END "
        "WHEN vartype IN ('integer', 'real') THEN CASE WHEN min_val <> boot_val THEN min_val ELSE max_val "
        "END "
        "ELSE CASE name WHEN 'search_path' THEN 'public, pg_catalog' WHEN 'DateStyle' THEN 'SQL, DMY' "
        "     WHEN 'TimeZone' THEN 'Pacific/Kiritimati' WHEN 'default_text_search_config' THEN "
        "'pg_catalog.english' "
        "     WHEN 'restrict_nonsystem_relation_kind' THEN 'view, foreign-table' "
        "     WHEN 'default_tablespace' THEN 'pg_default' WHEN 'temp_tablespaces' THEN 'pg_default' END END "
        "AS v "
        "FROM pg_settings WHERE context = 'user') s WHERE v IS NOT NULL ORDER BY name"));
    for (const QVariantList& l : r.rows)
        sql << l.value(0).toString();
    sql << QStringLiteral("ALTER DATABASE %d SET plpgsql.extra_errors = 'all'")
        << QStringLiteral("ALTER DATABASE %d SET plpgsql.extra_warnings = 'all'");
    return sql;
}

// A new database of an owner who may create roles, on a server of its own,
// as he and the host left it before his ways in; su opened on it as the
// superuser. Empty where the server made none.
struct Maison {
    QString base;
    QString owner;
};
Maison NouvelleMaison(Avant avant, PgCnx& su)
{
    ServeurPg& serveur = ServeurPg::Heberge();
    serveur.videMaisons();
    const QString base =
        serveur.nouvelleBaseDeSonProprietaire(QStringLiteral("voie"), QStringLiteral("owner"));
    if (base.isEmpty())
        return {};
    const QString owner = databaseOf(base) + QStringLiteral("_owner");
    if (avant == Avant::ParLui) {
        EXPECT_EQ(serveur.prepareBaseCommeLui(asRole(base, owner)), QString());
    } else if (avant == Avant::ParLHote) {
        EXPECT_EQ(serveur.prepareBase(base, QStringLiteral("3")), QString());
    }
    su.Open(base);
    return {base, owner};
}

// Whether his code ran with the host's power, and what he is.
std::string Trace(PgCnx& su, const QString& owner)
{
    return su
        .Scalar(QStringLiteral(
                    "SELECT format('as the host %s, superuser %s', (SELECT is_called FROM public.couru), "
                    "rolsuper) FROM pg_roles WHERE rolname = $1"),
                {owner})
        .toString()
        .toStdString();
}

// The host's run, what psql said in dit; what it said when it failed.
QString LHote(const QString& base, QString* dit)
{
    return ServeurPg::Heberge().prepareBase(base, QStringLiteral("7"), dit);
}

// What the owner runs in his database, as himself.
void CommeLui(const QString& base, const QString& owner, const QStringList& sql)
{
    PgCnx lui;
    lui.Open(asRole(base, owner));
    for (const QString& s : sql)
        lui.ExecuteScript(
            QString(s).replace(QStringLiteral("%o"), owner).replace(QStringLiteral("%d"), databaseOf(base)));
}

}  // namespace hote

// Each way in: the host's run goes through, having run nothing of his, the
// database giving its sessions no role any more and the keeper the host's;
// or it is refused naming what it found, having run nothing either.
TEST(HoteSession, TheHostsRunRunsNothingTheOwnerLeftWhateverTheWayIn)
{
    VADU_EXIGE_POSTGRESQL();
    for (const hote::Voie& v : hote::kVoies) {
        SCOPED_TRACE(v.quoi);
        PgCnx su;
        const auto [base, owner] = hote::NouvelleMaison(v.avant, su);
        ASSERT_FALSE(base.isEmpty()) << ServeurPg::Heberge().raison().toStdString();
        hote::CommeLui(base, owner, hote::Piege() + v.sql);
        // What his ways in ran as he made them counts not.
        su.ExecuteScript(
            QStringLiteral("ALTER ROLE %1 NOSUPERUSER; SELECT setval('public.couru', 1, false)").arg(owner));

        QString dit;
        const QString echec = hote::LHote(base, &dit);
        EXPECT_EQ(hote::Trace(su, owner), "as the host f, superuser f");
        EXPECT_EQ(echec.isEmpty(), !v.refusee) << echec.toStdString();
        const QString tout = dit + echec;
        for (const QString& m : v.mots)
            EXPECT_TRUE(tout.contains(QString(m).replace(QStringLiteral("%o"), owner)))
                << m.toStdString() << " in " << tout.toStdString();
        // What the database gave its sessions that chose who runs or which
        // code is found is gone, refused or not: the host's next session
        // there is his own.
        EXPECT_EQ(su.Scalar(QStringLiteral("SELECT count(*) FROM pg_db_role_setting s, unnest(s.setconfig) c "
                                           "WHERE s.setdatabase = (SELECT oid FROM pg_database WHERE datname "
                                           "= current_database()) AND (c LIKE 'role=%' OR c LIKE "
                                           "'session_authorization=%' OR c LIKE 'search_path=%')"))
                      .toInt(),
                  0);
        if (!v.refusee) {
            EXPECT_EQ(adodb::pg::KeeperOf(su), adodb::pg::KeeperKind::Server);
            EXPECT_EQ(su.Scalar(QStringLiteral("SELECT accounts FROM vadu_keeper.allowance")).toInt(), 7);
            // The keeper's schema and functions give him nothing of their own.
            EXPECT_EQ(
                su.Scalar(
                      QStringLiteral(
                          "SELECT format('%s %s', has_schema_privilege($1, 'vadu_keeper', 'CREATE'), "
                          "(SELECT count(*) FROM pg_proc p, aclexplode(p.proacl) x WHERE p.pronamespace = "
                          "'vadu_keeper'::regnamespace AND x.grantee = $1::regrole))"),
                      {owner})
                    .toString(),
                QStringLiteral("f 0"));
            // Run again, it finds nothing of his, and keeps the number.
            EXPECT_EQ(ServeurPg::Heberge().prepareBase(base), QString());
            EXPECT_EQ(su.Scalar(QStringLiteral("SELECT accounts FROM vadu_keeper.allowance")).toInt(), 7);
            EXPECT_EQ(hote::Trace(su, owner), "as the host f, superuser f");
        }
        su.Close();
    }
    ServeurPg::Heberge().videMaisons();
}

// Every setting the owner may give his database's sessions at once, with his
// role: the host's run takes none of them for its own, says what a session
// opened there is told (the roles that may still create roles), and runs
// nothing of his.
TEST(HoteSession, TheHostsRunTakesNoneOfTheSettingsTheDatabaseGivesItsSessions)
{
    VADU_EXIGE_POSTGRESQL();
    PgCnx su;
    const auto [base, owner] = hote::NouvelleMaison(hote::Avant::ParLui, su);
    ASSERT_FALSE(base.isEmpty()) << ServeurPg::Heberge().raison().toStdString();
    hote::CommeLui(base, owner, hote::Piege() << hote::kSurcharge);
    // Each as he may set it, in one session of his; one the server refuses
    // him is no way in.
    QStringList reglages =
        QStringList{QStringLiteral("SET default_transaction_read_only = off")} + hote::ReglagesDifferents(su)
        << hote::kSonRole;
    QProcess p;
    p.start(QStringLiteral("psql"),
            {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-d"), asRole(base, owner)});
    p.write(reglages.join(QStringLiteral(";\n"))
                .replace(QStringLiteral("%o"), owner)
                .replace(QStringLiteral("%d"), databaseOf(base))
                .toUtf8() +
            ";\n");
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_GT(
        su.Scalar(QStringLiteral("SELECT cardinality(setconfig) FROM pg_db_role_setting WHERE setdatabase = "
                                 "(SELECT oid FROM pg_database WHERE datname = current_database())"))
            .toInt(),
        100)
        << p.readAllStandardError().toStdString();

    QString dit;
    EXPECT_EQ(hote::LHote(base, &dit), QString());
    EXPECT_EQ(hote::Trace(su, owner), "as the host f, superuser f");
    for (const char* m : {"role = ", "These roles may still create roles", "may have 7 accounts"})
        EXPECT_TRUE(dit.contains(QString::fromUtf8(m))) << m << " in " << dit.toStdString();
    EXPECT_EQ(adodb::pg::KeeperOf(su), adodb::pg::KeeperKind::Server);
    su.Close();
    ServeurPg::Heberge().videMaisons();
}

// A session of the owner's on the table of the number of accounts: one that
// holds it keeps the host's run waiting once, then is named, and nothing is
// done; a view of it in his session is no hold: the run goes through, his
// view gone.
TEST(HoteSession, ASessionOnTheKeepersTableIsNamedOnceOrLeftBehind)
{
    VADU_EXIGE_POSTGRESQL();
    PgCnx su;
    const auto [base, owner] = hote::NouvelleMaison(hote::Avant::ParLHote, su);
    ASSERT_FALSE(base.isEmpty()) << ServeurPg::Heberge().raison().toStdString();
    PgCnx lui;
    lui.Open(asRole(base, owner));
    lui.ExecuteScript(QStringLiteral("BEGIN; SELECT * FROM vadu_keeper.allowance"));
    QString dit;
    const QString refus = hote::LHote(base, &dit);
    EXPECT_TRUE(refus.contains(
        QStringLiteral("Another session, %1, holds the table of the number of accounts").arg(owner)))
        << refus.toStdString();
    EXPECT_EQ(su.Scalar(QStringLiteral("SELECT accounts FROM vadu_keeper.allowance")).toInt(), 3);
    // Holding a view of it he made, or the database's own row.
    for (const char* tient : {"COMMIT; CREATE TEMP VIEW t AS SELECT * FROM vadu_keeper.allowance; "
                              "BEGIN; ALTER VIEW t RENAME COLUMN accounts TO n",
                              "ROLLBACK; BEGIN; GRANT TEMP ON DATABASE %d TO PUBLIC"}) {
        lui.ExecuteScript(QString::fromUtf8(tient).replace(QStringLiteral("%d"), databaseOf(base)));
        const QString refusee = hote::LHote(base, &dit);
        EXPECT_TRUE(refusee.contains(QStringLiteral("Another session, %1, holds").arg(owner)))
            << refusee.toStdString();
        EXPECT_EQ(su.Scalar(QStringLiteral("SELECT accounts FROM vadu_keeper.allowance")).toInt(), 3);
    }
    lui.ExecuteScript(QStringLiteral("ROLLBACK; CREATE TEMP VIEW v AS SELECT * FROM vadu_keeper.allowance"));
    EXPECT_EQ(hote::LHote(base, &dit), QString());
    EXPECT_EQ(su.Scalar(QStringLiteral("SELECT accounts FROM vadu_keeper.allowance")).toInt(), 7);
    EXPECT_TRUE(lui.Scalar(QStringLiteral("SELECT to_regclass('pg_temp.v') IS NULL")).toBool());
    lui.Close();
    su.Close();
    ServeurPg::Heberge().videMaisons();
}

// What the keeper's role owns in another database, made there while the
// owner, who may create roles, could act as it: the host's run refuses,
// naming that database, and runs nothing.
TEST(HoteSession, WhatTheKeeperOwnsInAnotherDatabaseIsNamed)
{
    VADU_EXIGE_POSTGRESQL();
    PgCnx su;
    const auto [base, owner] = hote::NouvelleMaison(hote::Avant::ParLHote, su);
    ASSERT_FALSE(base.isEmpty()) << ServeurPg::Heberge().raison().toStdString();
    const QString autre = databaseOf(base) + QStringLiteral("_autre");
    hote::CommeLui(base, owner, {QStringLiteral("CREATE DATABASE %1").arg(autre)});
    PgCnx la;
    la.Open(asRole(base, owner)
                .replace(QStringLiteral("dbname=") + databaseOf(base), QStringLiteral("dbname=") + autre));
    for (const QString& sql :
         {QStringLiteral("GRANT CREATE ON SCHEMA public TO vadu_keeper"),
          QStringLiteral("GRANT vadu_keeper TO \"%1\"").arg(owner), QStringLiteral("SET ROLE vadu_keeper"),
          QStringLiteral("CREATE FUNCTION public.porte(cmd text) RETURNS void LANGUAGE plpgsql "
                         "SECURITY DEFINER AS $f$ BEGIN EXECUTE cmd; END $f$"),
          QStringLiteral("RESET ROLE"), QStringLiteral("REVOKE vadu_keeper FROM \"%1\"").arg(owner)})
        la.ExecuteScript(sql);
    la.Close();
    QString dit;
    const QString refus = hote::LHote(base, &dit);
    EXPECT_TRUE(refus.contains(QStringLiteral("in the database %1, 1 pg_proc").arg(autre)))
        << refus.toStdString();
    EXPECT_EQ(su.Scalar(QStringLiteral("SELECT accounts FROM vadu_keeper.allowance")).toInt(), 3);
    su.Close();
    ServeurPg::Heberge().videMaisons();
}
