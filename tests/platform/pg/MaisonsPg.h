#pragma once
// What the tests of households' cellars on one server share: psql run as any
// role, what a hostile login tries on a cellar's roles, the cellar as the
// release before left it and its upgrade once prepared, the refusals read.
#include <QtCore/QRegularExpression>
#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <functional>
#include <memory>
#include <optional>

#include "CatalogueComptes.h"
#include "CaveAvecComptes.h"
#include "db/cellar/EtapesOuverture.h"
#include "db/cellar/Upgrade.h"
#include "platform/adodb/Connection.h"
#include "platform/adodb/pg/Keeper.h"

struct Psql {
    bool ok = false;
    QString sortie;
    QString erreur;
};

// One statement run by psql as the connection string's role, stopped at its error.
inline Psql psql(const QString& conninfo, const QString& sql)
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

inline QString quoted(const QString& role)
{
    return u'"' + QString(role).replace(u'"', QLatin1String("\"\"")) + u'"';
}

inline QStringList cellarTables()
{
    QStringList tables;
    for (const db::TableDef& t : db::tableDefs())
        if (!t.frontTable)
            tables << t.name;
    return tables;
}

// What a hostile login tries with psql on a cellar's roles (its users Paul
// and Zoé, its first administrator) and its owner's.
inline QStringList intrusions(const CellarRoles& c)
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
inline void asTheReleaseBeforeLeftIt(PgCnx& su, const CellarRoles& cellar)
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
inline std::optional<QStringList> unpreparedFor(adodb::Connection& cnx)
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
inline void upgradedOncePrepared(PgCnx& su, const CellarRoles& cellar, const QStringList& offered,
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
inline QStringList refusedBeyondTheNumber(Workgroup& admin, const QString& user)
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

// The description of the error f raises; a failure when it raises none.
inline QString refusal(const std::function<void()>& f)
{
    try {
        f();
    } catch (const vb::Error& e) {
        return e.description;
    }
    ADD_FAILURE() << "not refused";
    return {};
}
