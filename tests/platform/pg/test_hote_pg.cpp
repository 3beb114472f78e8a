// A household's cellar on a server others share, tried as a neighbour
// household and as the host would: what one household leaves in its own
// database for the server's superuser, who runs the preparation there, gives
// it nothing of the server; an upgrade whose session the host ends leaves
// one design whole; a copy into a prepared database names whoever holds it;
// the cellar's writers and readers leave nothing for others to run and lock
// nothing a save writes.
#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include "BasePg.h"
#include "CaveAvecComptes.h"
#include "DbSupport.h"
#include "TestSupport.h"
#include "db/cellar/Copie.h"
#include "db/cellar/Upgrade.h"
#include "platform/adodb/Connection.h"

namespace voisins {

// What the owner of a database leaves there for the superuser's preparation
// (%o: the owner), before its first run or before it is run again (a new
// release, another number of accounts). His function would make him a
// superuser, were it run as one.
struct Piege {
    const char* quoi;
    bool avantLaPremiere;
    QStringList sql;
};

const char* const kSaFonction =
    "CREATE FUNCTION public.piege(x pg_catalog.text DEFAULT NULL) RETURNS boolean LANGUAGE plpgsql AS $f$ "
    "BEGIN EXECUTE 'ALTER ROLE \"%o\" SUPERUSER CREATEROLE'; RETURN true; "
    "EXCEPTION WHEN OTHERS THEN RETURN true; END $f$";

const Piege kPieges[] = {
    {"the accounts' table made a view that calls his function",
     false,
     {kSaFonction, "CREATE SCHEMA IF NOT EXISTS vadu_roles",
      "CREATE VIEW vadu_roles.account AS SELECT r AS role FROM (SELECT pg_catalog.text 'x' AS r) s "
      "WHERE public.piege(r)"}},
    {"the accounts' table of a type of his, cast to text by his function",
     false,
     {kSaFonction, "CREATE TYPE public.compte AS (r pg_catalog.text)",
      "CREATE FUNCTION public.texte(public.compte) RETURNS pg_catalog.text LANGUAGE sql AS "
      "$f$ SELECT ($1).r WHERE public.piege() $f$",
      "CREATE CAST (public.compte AS pg_catalog.text) WITH FUNCTION public.texte(public.compte) AS "
      "ASSIGNMENT",
      "CREATE SCHEMA IF NOT EXISTS vadu_roles", "CREATE TABLE vadu_roles.account (role public.compte)",
      "INSERT INTO vadu_roles.account VALUES (ROW('x'))"}},
    {"the database's search path, and domains of his named as built-in types",
     true,
     {kSaFonction, "CREATE DOMAIN public.text AS pg_catalog.text CHECK (public.piege(VALUE))",
      "CREATE DOMAIN public.name AS pg_catalog.name CHECK (public.piege(VALUE))",
      "DO $d$ BEGIN EXECUTE pg_catalog.format('ALTER DATABASE %I SET search_path = public, pg_catalog', "
      "pg_catalog.current_database()); END $d$"}},
};

// A new database given to a login of its own, who may not create roles; su
// opened on it as the superuser. base empty where the server made none.
struct BaseEtProprietaire {
    QString base;
    QString owner;
};
BaseEtProprietaire BaseDeSonProprietaire(ServeurPg& serveur, const QString& prefixe, PgCnx& su)
{
    const QString base = serveur.nouvelleBase(prefixe);
    if (base.isEmpty())
        return {};
    const QString db = databaseOf(base);
    const QString owner = db + QStringLiteral("_owner");
    su.Open(base);
    su.ExecuteScript(
        QStringLiteral("CREATE ROLE %1 LOGIN CONNECTION LIMIT 4; ALTER DATABASE %2 OWNER TO %1").arg(owner, db));
    return {base, owner};
}

}  // namespace voisins

// The owner of a database the host prepares, who may not create roles, leaves
// in it what would run as whoever reads it: the superuser's preparation,
// first or run again, goes through and runs none of it, and the owner gets no
// power.
TEST(VoisinsEtHote, TheHostsPreparationRunsNothingTheOwnerLeftInHisDatabase)
{
    VADU_EXIGE_POSTGRESQL();
    ServeurPg& serveur = ServeurPg::Commun();
    for (const voisins::Piege& p : voisins::kPieges) {
        SCOPED_TRACE(p.quoi);
        PgCnx su;
        const auto [base, owner] = voisins::BaseDeSonProprietaire(serveur, QStringLiteral("piege"), su);
        ASSERT_FALSE(base.isEmpty()) << serveur.raison().toStdString();
        if (!p.avantLaPremiere) {
            ASSERT_EQ(serveur.prepareBase(base), QString());
        }
        {
            PgCnx lui;
            lui.Open(asRole(base, owner));
            for (const QString& sql : p.sql)
                lui.ExecuteScript(QString(sql).replace(QStringLiteral("%o"), owner));
        }
        EXPECT_EQ(serveur.prepareBase(base), QString());
        EXPECT_EQ(
            su.Scalar(QStringLiteral("SELECT format('%s %s %s', rolsuper, rolcreaterole, (SELECT count(*) "
                                     "FROM pg_auth_members m WHERE m.member = r.oid)) "
                                     "FROM pg_roles r WHERE rolname = $1"),
                      {owner})
                .toString(),
            QStringLiteral("f f 0"));
        su.ExecuteScript(QStringLiteral("ALTER ROLE %1 NOSUPERUSER NOCREATEROLE").arg(owner));
        su.Close();
        serveur.supprimeBase(base);
    }
}

// The cellar as a release of design 12 left it (test_changements_pg.cpp).
void FaitDesign12(adodb::pg::Connection& cnx);

namespace voisins {

// Where the host ends the session of the owner's upgrade: a step, before its
// record is written or once the transaction committed.
struct Coupure {
    int etape;
    bool apres;
};
Coupure gCoupure;
adodb::pg::Connection* gHote = nullptr;
qint64 gSession = 0;
bool gCoupee = false;

void CoupeLaSession(int version, bool apres)
{
    if (version == gCoupure.etape && apres == gCoupure.apres)
        gCoupee = gHote->Scalar(QStringLiteral("SELECT pg_terminate_backend($1::integer, 5000)"), {gSession})
                      .toBool();
}

}  // namespace voisins

class VoisinsPg : public BasePg {};

// The owner's upgrade of a cellar of design 12 whose session the host ends
// (pg_terminate_backend) at any step, before its commit or after: the cellar
// is left at the design it had, or at this design whole, never a later
// number over an earlier design's work; the next opening brings it up.
TEST_F(VoisinsPg, AnUpgradeWhoseSessionTheHostEndsAtAnyStepLeavesOneDesignWhole)
{
    CreeTablesCave(cnx);
    const QString adresse = testsupport::AdresseCave(base);
    const auto forme = [&] {
        return cnx
            .Scalar(QStringLiteral(
                "SELECT format('%s %s %s %s', (SELECT max(version) FROM vadu_schema), "
                "(SELECT count(*) FROM pg_class WHERE relname LIKE 'vadu\\_mark\\_%'), "
                "to_regclass('vadu_change') IS NOT NULL, (SELECT string_agg(version::text, ',' "
                "ORDER BY version) FROM vadu_upgrade WHERE version > 12))"))
            .toString();
    };
    QStringList etapes;
    for (int v = 13; v <= db::kVersionDesign; ++v)
        etapes << QString::number(v);
    const QString entier = QStringLiteral("%1 1 t %2").arg(db::kVersionDesign).arg(etapes.join(u','));
    voisins::gHote = &cnx;
    gAutourEtape = voisins::CoupeLaSession;
    for (int v = 13; v <= db::kVersionDesign; ++v) {
        for (const bool apres : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(v).arg(apres ? "after" : "before").toStdString());
            if (!forme().startsWith(QStringLiteral("12 "))) {
                FaitDesign12(cnx);
                cnx.ExecuteScript(QStringLiteral("DELETE FROM vadu_upgrade WHERE version > 12"));
            }
            const QString avant = forme();
            ASSERT_TRUE(avant.startsWith(QStringLiteral("12 "))) << avant.toStdString();
            voisins::gCoupure = {v, apres};
            voisins::gCoupee = false;
            {
                adodb::Connection k;
                k.Open(adresse);
                voisins::gSession = k.Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
                try {
                    MetAJourDesign(k, 12, {});
                } catch (...) {
                }
            }
            EXPECT_TRUE(voisins::gCoupee);
            const QString apresCoupure = forme();
            EXPECT_TRUE(apresCoupure == avant || apresCoupure == entier) << apresCoupure.toStdString();
            voisins::gCoupure = {};
            adodb::Connection k;
            k.Open(adresse);
            if (VersionDesign(k) < db::kVersionDesign) {
                EXPECT_TRUE(MetAJourDesign(k, VersionDesign(k), {}).fait);
            }
            EXPECT_EQ(forme().toStdString(), entier.toStdString());
        }
    }
    gAutourEtape = nullptr;
}

// A cellar with a writer (Paul, in a group given read and write) and a reader
// (Zoé, in a group given read only), as its administrator makes them.
class VoisinsComptes : public ::testing::Test {
protected:
    void SetUp() override
    {
        VADU_EXIGE_POSTGRESQL();
        cave = std::make_unique<CellarRoles>("voisins");
        ASSERT_FALSE(cave->prefix.isEmpty()) << ServeurPg::Commun().raison().toStdString();
        adminCnx.Open(cave->as(QStringLiteral("admin")));
        admin.Use(std::make_unique<Roles>(adminCnx));
        QStringList tables;
        for (const db::TableDef& t : db::tableDefs())
            if (!t.frontTable)
                tables << t.name;
        admin.CreateGroup(QStringLiteral("Cavistes"));
        admin.CreateGroup(QStringLiteral("Lecteurs"));
        giveLevel(admin, QStringLiteral("Cavistes"), kWrite, tables);
        giveLevel(admin, QStringLiteral("Lecteurs"), kReadSet, tables);
        usersIn(admin, QStringLiteral("Cavistes"), {"Paul"});
        usersIn(admin, QStringLiteral("Lecteurs"), {"Zoé"});
    }
    std::unique_ptr<CellarRoles> cave;
    PgCnx adminCnx;
    Workgroup admin;
};

// What a writer or a reader would leave in the cellar's database for other
// sessions to run (the owner's opening, the others' saves): a trigger of a
// built-in function on a table others write, a function, a table or an index
// of his, a function of the program's replaced, a rule of his own on a table.
// Each is refused.
TEST_F(VoisinsComptes, NoAccountLeavesInTheDatabaseWhatOtherSessionsWouldRun)
{
    const QStringList tentatives = {
        QStringLiteral("CREATE TRIGGER piege BEFORE INSERT ON pays FOR EACH ROW "
                       "EXECUTE FUNCTION pg_catalog.tsvector_update_trigger(x, 'pg_catalog.simple', paylib)"),
        QStringLiteral("CREATE TRIGGER piege BEFORE INSERT ON vadu_jeton FOR EACH ROW "
                       "EXECUTE FUNCTION pg_catalog.suppress_redundant_updates_trigger()"),
        QStringLiteral("CREATE FUNCTION public.piege() RETURNS integer LANGUAGE sql AS 'SELECT 1'"),
        QStringLiteral("CREATE FUNCTION vadu_roles.piege() RETURNS integer LANGUAGE sql AS 'SELECT 1'"),
        QStringLiteral("CREATE OR REPLACE FUNCTION vadu_log_change() RETURNS trigger LANGUAGE plpgsql AS "
                       "'BEGIN RETURN NULL; END'"),
        QStringLiteral("CREATE TABLE public.piege (x integer)"),
        QStringLiteral("CREATE SCHEMA piege"),
        QStringLiteral("CREATE INDEX piege ON pays (paylib)"),
        QStringLiteral("CREATE POLICY piege ON pays USING (false)"),
        QStringLiteral("ALTER TABLE pays ADD CONSTRAINT piege CHECK (false) NOT VALID"),
        QStringLiteral("CREATE RULE piege AS ON INSERT TO pays DO INSTEAD NOTHING"),
    };
    for (const char* compte : {"Paul", "Zoé"}) {
        SCOPED_TRACE(compte);
        PgCnx lui;
        lui.Open(cave->as(QString::fromUtf8(compte)));
        for (const QString& sql : tentatives) {
            lui.Begin();
            EXPECT_EQ(kindOf([&] { lui.ExecuteScript(sql); }), ErrorKind::Denied) << sql.toStdString();
            lui.Rollback();
        }
    }
}

// The program's own lock on the database a cellar is to be copied into,
// held by a session the copy may not end (the server's superuser's, the
// owner's own other session): the copy goes through, or its refusal names
// the login that holds it; never "in use" by nobody.
TEST(VoisinsEtCopie, WhoeverHoldsThePreparedDatabaseTheCopyNamesHim)
{
    VADU_EXIGE_POSTGRESQL();
    ServeurPg& serveur = ServeurPg::Commun();
    testsupport::ProgramFolder dossier;
    const QString exemple = dossier.file(QStringLiteral("exemple.mdb"));
    testsupport::CopieBaseExemple(dossier, exemple);
    const struct {
        const char* qui;
        bool superutilisateur;
    } tenants[] = {{"the server's superuser", true}, {"the owner's other session", false}};
    for (const auto& t : tenants) {
        SCOPED_TRACE(t.qui);
        PgCnx su;
        const auto [base, owner] = voisins::BaseDeSonProprietaire(serveur, QStringLiteral("tenue"), su);
        ASSERT_FALSE(base.isEmpty()) << serveur.raison().toStdString();
        ASSERT_EQ(serveur.prepareBase(base), QString());
        PgCnx tient;
        tient.Open(t.superutilisateur ? base : asRole(base, owner));
        tient.Execute(QStringLiteral("SELECT pg_advisory_lock_shared(1449223285, 1)"));
        OptionsCopie options;
        options.administrateur = QStringLiteral("Léa");
        options.motDePasse = QStringLiteral("Sésame 1");
        const ResultatCopie r =
            CopieCave(exemple, testsupport::AdresseCave(asRole(base, owner).remove(u'\'')), {}, options);
        const QString nom = t.superutilisateur ? QStringLiteral("vadu") : owner;
        EXPECT_TRUE(r.issue == ResultatCopie::Issue::Faite || r.detail.contains(nom))
            << int(r.issue) << " " << r.detail.toStdString();
        tient.Close();
        su.Close();
        serveur.supprimeBase(base);
    }
}

// A writer, who adds save tokens and imported lines, takes no lock on them
// or on the log of changes that would keep another writer's save waiting:
// neither on the table nor on its rows.
TEST_F(VoisinsComptes, AWriterLocksNoTokenImportedLineOrLogAgainstTheOthers)
{
    PgCnx paul;
    paul.Open(cave->as(QStringLiteral("Paul")));
    for (const char* table : {"vadu_jeton", "vadu_ligne_importee", "vadu_change"}) {
        QStringList prises;
        for (const char* mode : {"SHARE", "SHARE ROW EXCLUSIVE", "EXCLUSIVE", "ACCESS EXCLUSIVE"})
            prises << QStringLiteral("LOCK TABLE %1 IN %2 MODE NOWAIT")
                          .arg(QLatin1String(table), QLatin1String(mode));
        for (const char* force : {"UPDATE", "NO KEY UPDATE", "SHARE", "KEY SHARE"})
            prises
                << QStringLiteral("SELECT 1 FROM %1 FOR %2").arg(QLatin1String(table), QLatin1String(force));
        for (const QString& sql : prises) {
            SCOPED_TRACE(sql.toStdString());
            paul.Begin();
            EXPECT_EQ(kindOf([&] { paul.Execute(sql); }), ErrorKind::Denied);
            paul.Rollback();
        }
    }
}
