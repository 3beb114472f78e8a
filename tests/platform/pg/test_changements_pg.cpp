// Changes made to a cellar on the server, whoever makes them: a list kept is
// read again once their commit shows, and a connection that listens is told
// which tables others changed, only once committed, never inside its own
// transaction, never after it closed. What other accounts can do with the
// marks and notices changes none of that.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QUuid>
#include <csignal>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

#include "BasePg.h"
#include "db/Schema.h"
#include "platform/adodb/Connection.h"
#include "platform/adodb/pg/Schema.h"
#include "platform/ui/Modal.h"
#include "db/cellar/EtapesOuverture.h"
#include "db/cellar/Upgrade.h"

using namespace Qt::StringLiterals;

class ChangementsPg : public BasePg {
protected:
    void SetUp() override
    {
        BasePg::SetUp();
        if (!pret())
            return;
        CreeTablesCave(cnx);
        adresse = testsupport::AdresseCave(base);
    }

    // Opens c on the cellar, what it hears kept in heard.
    void ecoute(adodb::Connection& c, QStringList& heard)
    {
        c.Open(adresse);
        c.SetChangeListener([&heard](const QStringList& tables) { heard << tables; });
    }

    // Runs the event loop until cond holds; false when it never does (the
    // deadline only keeps a failing test from hanging).
    static bool attend(const std::function<bool()>& cond)
    {
        const QDeadlineTimer limite(30000);
        while (!cond() && !limite.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return cond();
    }

    // Runs the event loop for ms.
    static void tourne(int ms)
    {
        const QDeadlineTimer limite(ms);
        while (!limite.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    // Longer than the engine takes to read the marks again while a listener is set.
    static constexpr int kAttente = 2500;

    // A login of the server with these rights on every table of the cellar (as
    // its accounts get them), dropped at the end.
    QString role(const QString& nom, const QString& droits)
    {
        const QString r = u"%1_%2"_s.arg(nom).arg(QCoreApplication::applicationPid());
        // Every sequence but the one no reader may read.
        cnx.ExecuteScript(
            u"CREATE ROLE %1 LOGIN; GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO %1; "
            "DO $d$ BEGIN IF to_regclass('\"vadu_mark_ of design 12: install the newer release\"') IS NOT NULL "
            "THEN REVOKE ALL ON SEQUENCE \"vadu_mark_ of design 12: install the newer release\" FROM %1; "
            "END IF; END $d$"_s.arg(r));
        for (const QString& t : adodb::pg::Tables(cnx))
            cnx.ExecuteScript(u"GRANT %1 ON %2 TO %3"_s.arg(droits, t, r));
        roles << r;
        return r;
    }
    void TearDown() override
    {
        for (const QString& r : std::as_const(roles)) {
            cnx.ExecuteScript(
                u"SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = '%1'"_s.arg(r));
            cnx.ExecuteScript(u"DROP OWNED BY %1; DROP ROLE %1"_s.arg(r));
        }
        BasePg::TearDown();
    }
    // Each table's mark as a session of the role reads it (its own changes counted).
    static qint64 marque(adodb::pg::Connection& c, const QString& table)
    {
        return c
            .Scalar(u"SELECT m FROM (%1) x (t, m, o, r) WHERE t = $1"_s.arg(adodb::pg::MarksQuery()), {table})
            .toLongLong();
    }
    static qint64 lignesDuJournal(adodb::pg::Connection& c)
    {
        return c.Scalar(u"SELECT count(*) FROM %1"_s.arg(QLatin1String(adodb::pg::kChangeLog))).toLongLong();
    }
    QString sqlPays = u"SELECT PayLib FROM Pays ORDER BY PayLib"_s;
    static QStringList noms(const std::vector<QVariantList>& lignes)
    {
        QStringList l;
        for (const QVariantList& r : lignes)
            l << r.value(0).toString().trimmed();
        return l;
    }

    QStringList roles;

    void ajoutePays(adodb::Connection& c, const QString& nom)
    {
        c.Execute(u"INSERT INTO Pays (PayLib, PayLab, PayMaj) VALUES (?, 'X', 'x')"_s, {nom});
    }

    QString adresse;
};

TEST_F(ChangementsPg, AChangeIsToldToTheOthersWithItsTableOnlyOnceCommitted)
{
    QStringList entendusA, entendusB;
    adodb::Connection a, b;
    ecoute(a, entendusA);
    ecoute(b, entendusB);

    // Its own change, and one rolled back, are told to nobody as another's.
    a.Execute(u"INSERT INTO Titre (TitLib, TitMaj) VALUES ('Grand vin', 'x')"_s);
    b.BeginTrans();
    b.Execute(u"INSERT INTO Titre (TitLib, TitMaj) VALUES ('Second vin', 'x')"_s);
    b.RollbackTrans();
    ajoutePays(b, u"France"_s);
    ASSERT_TRUE(attend([&] { return !entendusA.isEmpty(); }));
    ASSERT_TRUE(attend([&] { return !entendusB.isEmpty(); }));
    EXPECT_EQ(entendusA, QStringList{u"pays"_s});
    EXPECT_EQ(entendusB, QStringList{u"titre"_s});

    // The mark changes no row: what a table's cursor adds is kept as written.
    adodb::StoredTable pays;
    ASSERT_TRUE(a.Driver().FindTable(QString(), u"Pays"_s, pays));
    EXPECT_FALSE(pays.triggers);
}

TEST_F(ChangementsPg, NothingIsToldInsideATransactionOnlyAfterIt)
{
    QStringList entendus;
    adodb::Connection a, b;
    ecoute(a, entendus);
    b.Open(adresse);

    a.BeginTrans();
    ajoutePays(b, u"France"_s);
    EXPECT_EQ(a.Scalar(u"SELECT count(*) FROM Pays"_s).toInt(), 1);
    tourne(kAttente);
    EXPECT_TRUE(entendus.isEmpty());
    a.CommitTrans();
    ASSERT_TRUE(attend([&] { return !entendus.isEmpty(); }));
    EXPECT_EQ(entendus, QStringList{u"pays"_s});
}

TEST_F(ChangementsPg, WhatOthersChangedBeforeItListensIsNotTold)
{
    QStringList entendus;
    adodb::Connection a, b;
    a.Open(adresse);
    b.Open(adresse);
    ajoutePays(b, u"France"_s);
    a.SetChangeListener([&entendus](const QStringList& tables) { entendus << tables; });
    tourne(kAttente);
    EXPECT_TRUE(entendus.isEmpty()) << entendus.join(u',').toStdString();
    b.Execute(u"INSERT INTO Titre (TitLib, TitMaj) VALUES ('Grand vin', 'x')"_s);
    ASSERT_TRUE(attend([&] { return !entendus.isEmpty(); }));
    EXPECT_EQ(entendus, QStringList{u"titre"_s});
}

TEST_F(ChangementsPg, NothingIsHeardAfterClosing)
{
    QStringList entendusA, entendusC;
    adodb::Connection a, b, c;
    ecoute(a, entendusA);
    ecoute(c, entendusC);
    b.Open(adresse);

    // A change on its way as it closes, and one after.
    ajoutePays(b, u"France"_s);
    a.Close();
    b.Execute(u"INSERT INTO Titre (TitLib, TitMaj) VALUES ('Grand vin', 'x')"_s);
    ASSERT_TRUE(attend([&] { return entendusC.contains(u"titre"_s); }));
    EXPECT_TRUE(entendusA.isEmpty());
}

TEST_F(ChangementsPg, AnUpgradedCellarTellsItsChanges)
{
    // A cellar made before its tables told their changes.
    for (const QString& t : adodb::pg::Tables(cnx))
        cnx.ExecuteScript(u"DROP TRIGGER %1 ON %2"_s.arg(QLatin1String(adodb::pg::kChangeTrigger), t));
    // Its numbering of then: 1, no record of its upgrades.
    adodb::pg::SetSchemaVersion(cnx, 1);
    cnx.ExecuteScript(u"DROP TABLE %1"_s.arg(QLatin1String(adodb::pg::kUpgradeTable)));
    {
        adodb::Connection c;
        c.Open(adresse);
        ASSERT_EQ(VersionDesign(c), 6);
        EXPECT_TRUE(MetAJourDesign(c, 6, {}).fait);
        EXPECT_EQ(VersionDesign(c), db::kVersionDesign);
        // Each step once: nothing left to do.
        EXPECT_EQ(c.Scalar(u"SELECT count(*) FROM vadu_upgrade"_s).toInt(), db::kVersionDesign - 6);
    }

    QStringList entendus;
    adodb::Connection a, b;
    ecoute(a, entendus);
    b.Open(adresse);
    b.Execute(u"INSERT INTO Titre (TitLib, TitMaj) VALUES ('Grand vin', 'x')"_s);
    ASSERT_TRUE(attend([&] { return !entendus.isEmpty(); }));
    EXPECT_EQ(entendus, QStringList{u"titre"_s});
}

// What a release of design 12 read at each reading: the marks of every
// sequence named as its marks were.
const char* const kMarquesDesign12 =
    "SELECT substr(c.relname, 11), coalesce(pg_sequence_last_value(c.oid), 0) FROM pg_class c "
    "WHERE c.relkind = 'S' AND c.relname LIKE 'vadu\\_mark\\_%' "
    "AND c.relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema())";
// What a release of design 13 read at each reading and while a window listened.
const char* const kMarquesDesign13 =
    "SELECT c.relname::text, coalesce(m.n, 0), coalesce(m.n, 0) - CASE WHEN current_setting('vadu.own_' || "
    "c.relname, true) ~ '^[0-9]{1,18}$' THEN current_setting('vadu.own_' || c.relname, true)::bigint ELSE 0 END, "
    "coalesce(m.r, 0) FROM pg_class c JOIN pg_trigger g ON g.tgrelid = c.oid AND g.tgname = 'vadu_changed' "
    "LEFT JOIN (SELECT tbl, sum(n)::bigint AS n, count(*) AS r FROM vadu_change GROUP BY tbl) m "
    "ON m.tbl = c.relname "
    "WHERE c.relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema())";

// The cellar made as a release of design 12 left it: each table's mark a
// sequence every login reads, moved by a trigger of every statement.
void FaitDesign12(adodb::pg::Connection& cnx)
{
    cnx.ExecuteScript(
        u"DROP TABLE %1 CASCADE; DROP FUNCTION vadu_log_change() CASCADE; "
        "DROP FUNCTION %2(); DROP SEQUENCE \"vadu_mark_ of design 12: install the newer release\"; "
        "CREATE FUNCTION vadu_notify_change() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN "
        "PERFORM nextval(format('%I.%I', TG_TABLE_SCHEMA, 'vadu_mark_' || TG_TABLE_NAME)::regclass); "
        "RETURN NULL; END $f$; "
        "CREATE FUNCTION vadu_touch(p text[]) RETURNS TABLE (tbl text, mark bigint) LANGUAGE sql "
        "AS 'SELECT NULL::text, NULL::bigint WHERE false'"_s.arg(QLatin1String(adodb::pg::kChangeLog),
                                                                 QLatin1String(adodb::pg::kFoldFunction)));
    for (const QString& t : adodb::pg::Tables(cnx))
        cnx.ExecuteScript(
            u"CREATE SEQUENCE vadu_mark_%1; GRANT SELECT ON SEQUENCE vadu_mark_%1 TO PUBLIC; "
            "CREATE TRIGGER %2 AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON %1 FOR EACH STATEMENT "
            "EXECUTE FUNCTION vadu_notify_change()"_s.arg(t, QLatin1String(adodb::pg::kChangeTrigger)));

    adodb::pg::SetSchemaVersion(cnx, 12);
}

// A cellar of design 12, whose tables' marks were sequences moved before the
// commit, brought up to date while a program of that design reads it: nothing
// of the former marks is left but the one that refuses that program's next
// reading (its user may not read it), and a change is seen as it commits.
TEST_F(ChangementsPg, TheFormerMarksAreReplacedByTheLogAndTheirReadersRefused)
{
    FaitDesign12(cnx);
    const QString lecteur = role(u"lecteur"_s, u"SELECT"_s);
    adodb::pg::Connection design12;
    design12.Open(base + u" user="_s + lecteur);
    EXPECT_FALSE(design12.Execute(QString::fromLatin1(kMarquesDesign12)).rows.empty());
    {
        adodb::Connection c;
        c.Open(adresse);
        ASSERT_EQ(VersionDesign(c), 12);
        EXPECT_TRUE(MetAJourDesign(c, 12, {}).fait);
        EXPECT_EQ(VersionDesign(c), db::kVersionDesign);
    }
    EXPECT_EQ(kindOf([&] { design12.Execute(QString::fromLatin1(kMarquesDesign12)); }),
              adodb::pg::ErrorKind::Denied);
    // Nobody but the server's superusers may read it, its owner included.
    EXPECT_EQ(cnx.Scalar(u"SELECT string_agg(relname || ' ' || relacl::text, ',') FROM pg_class "
                         "WHERE relname LIKE 'vadu\\_mark\\_%'"_s)
                  .toString(),
              u"vadu_mark_ of design 12: install the newer release {}"_s);
    EXPECT_EQ(
        cnx.Scalar(u"SELECT count(*) FROM pg_proc WHERE proname IN ('vadu_touch', 'vadu_notify_change')"_s)
            .toInt(),
        0);
    EXPECT_EQ(cnx.Scalar(u"SELECT count(*) FROM pg_trigger g JOIN pg_proc p ON p.oid = g.tgfoid "
                         "WHERE starts_with(g.tgname, $1) AND p.proname <> 'vadu_log_change'"_s,
                         {QString::fromLatin1(adodb::pg::kChangeTrigger)})
                  .toInt(),
              0);
    adodb::Connection b;
    b.Open(adresse);
    EXPECT_TRUE(b.QueryKept(sqlPays).empty());
    cnx.ExecuteScript(u"BEGIN; INSERT INTO Pays (PayLib, PayLab, PayMaj) VALUES ('France', 'X', 'x')"_s);
    QCoreApplication::processEvents();
    EXPECT_TRUE(b.QueryKept(sqlPays).empty());
    cnx.ExecuteScript(u"COMMIT"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(noms(b.QueryKept(sqlPays)), QStringList{u"France"_s});

    // Kept for good, whoever is connected: a program of design 12 may come
    // back by itself long after.
    const auto refus = [](adodb::pg::Connection& c) {
        return c.Scalar(u"SELECT count(*) FROM pg_class WHERE relname LIKE 'vadu\\_mark\\_%'"_s).toInt();
    };
    b.OwnersUpkeep();
    EXPECT_EQ(refus(cnx), 1);
    design12.Close();
    b.OwnersUpkeep();
    EXPECT_EQ(refus(cnx), 1);
}

// A program of design 12 whose connection the server ended (a restart, a
// computer asleep) while the owner's opening brought the cellar up to date:
// it opens it again by itself at its next reading, asking nothing of the
// design, and that reading is refused all the same; never an empty list of
// marks, which would leave it showing rows no longer true.
TEST_F(ChangementsPg, AProgramOfDesign12ConnectedAgainAfterTheUpgradeIsRefused)
{
    FaitDesign12(cnx);
    const QString lecteur = role(u"lecteur"_s, u"SELECT"_s);
    {
        adodb::pg::Connection design12;
        design12.Open(base + u" user="_s + lecteur);
        EXPECT_FALSE(design12.Execute(QString::fromLatin1(kMarquesDesign12)).rows.empty());
    }
    cnx.Close();
    // The owner's opening: the upgrade, then the owner's upkeep, nobody else connected.
    {
        adodb::Connection c;
        c.Open(adresse);
        ASSERT_TRUE(MetAJourDesign(c, 12, {}).fait);
        c.OwnersUpkeep();
    }
    cnx.Open(base);
    adodb::pg::Connection design12;
    design12.Open(base + u" user="_s + lecteur);
    EXPECT_EQ(kindOf([&] { design12.Execute(QString::fromLatin1(kMarquesDesign12)); }),
              adodb::pg::ErrorKind::Denied)
        << "read as marks: "
        << design12.Execute(QString::fromLatin1(kMarquesDesign12)).rows.size() << " rows";
}

// A server's upgrade killed at any step, before its commit or after: the
// cellar is left at the design it had, every object of it as it was, or at
// this design whole; never a later number over an earlier design's work.
TEST_F(ChangementsPg, AnUpgradeKilledAtAnyStepLeavesOneDesignWhole)
{
    FaitDesign12(cnx);
    adodb::pg::SetSchemaVersion(cnx, 11);
    const auto forme = [&] {
        return cnx
            .Scalar(u"SELECT format('%s %s %s', (SELECT max(version) FROM vadu_schema), "
                    "(SELECT count(*) FROM pg_class WHERE relname LIKE 'vadu\\_mark\\_%'), "
                    "to_regclass('vadu_change') IS NOT NULL)"_s)
            .toString();
    };
    const QString avant = forme();
    const int tables = int(adodb::pg::Tables(cnx).size());
    ASSERT_EQ(avant, u"11 %1 f"_s.arg(tables));
    struct Cas {
        int etape;
        bool apres;
    };
    QStringList etapes;
    for (int v = 12; v <= db::kVersionDesign; ++v)
        etapes << QString::number(v);
    const QString etapesApres11 = etapes.join(u',');
    for (const Cas c : {Cas{12, false}, Cas{13, false}, Cas{db::kVersionDesign, false}, Cas{12, true}}) {
        SCOPED_TRACE(u"%1 %2"_s.arg(c.etape).arg(c.apres ? "after" : "before").toStdString());
        static Cas tue;
        tue = c;
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            gAutourEtape = [](int v, bool a) {
                if (v == tue.etape && a == tue.apres)
                    ::raise(SIGKILL);
            };
            adodb::Connection k;
            k.Open(adresse);
            MetAJourDesign(k, 11, {});
            ::_exit(0);
        }
        int statut = 0;
        ASSERT_EQ(::waitpid(pid, &statut, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(statut));
        if (!c.apres) {
            EXPECT_EQ(forme(), avant);
            continue;
        }
        EXPECT_EQ(forme(), u"%1 1 t"_s.arg(db::kVersionDesign));
        EXPECT_EQ(cnx.Scalar(u"SELECT string_agg(version::text, ',' ORDER BY version) FROM vadu_upgrade "
                             "WHERE version > 11"_s)
                      .toString(),
                  etapesApres11);
    }
}

// The cellar made as release 8.6.3 (design 13) left it: the single trigger of
// every statement, its function logging each without looking at its rows,
// no table of the lines imports stored, no mark refusing design 12, the save
// tokens deleted by their writers themselves and naming no design.
void FaitDesign13(adodb::pg::Connection& cnx)
{
    const QString journal = cnx.Scalar(u"SELECT format('%I.%I', current_schema(), $1::text)"_s,
                                       {QString::fromLatin1(adodb::pg::kChangeLog)})
                                .toString();
    cnx.ExecuteScript(
        u"CREATE OR REPLACE FUNCTION vadu_log_change() RETURNS trigger LANGUAGE plpgsql "
        "SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$ BEGIN "
        "INSERT INTO %1 (tbl, n) VALUES (TG_TABLE_NAME, 1); RETURN NULL; END $f$"_s.arg(journal));
    for (const QString& t : adodb::pg::Tables(cnx))
        cnx.ExecuteScript(u"DROP TRIGGER %2_i ON %1; DROP TRIGGER %2_d ON %1; DROP TRIGGER %2_t ON %1; "
                          "DROP TRIGGER %2 ON %1; CREATE TRIGGER %2 AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE "
                          "ON %1 FOR EACH STATEMENT EXECUTE FUNCTION vadu_log_change()"_s.arg(
                              t, QLatin1String(adodb::pg::kChangeTrigger)));
    cnx.ExecuteScript(u"DROP TABLE %1; DROP FUNCTION %1_lit(); "
                      "DROP SEQUENCE \"vadu_mark_ of design 12: install the newer release\"; "
                      "DROP FUNCTION vadu_jeton_settle(uuid); ALTER TABLE vadu_jeton DROP COLUMN %2; "
                      "CREATE OR REPLACE FUNCTION vadu_jeton_owner() RETURNS trigger LANGUAGE plpgsql "
                      "SET search_path = pg_catalog, pg_temp AS $f$ BEGIN "
                      "NEW.owner := session_user; NEW.quand := now(); RETURN NEW; END $f$; "
                      "GRANT DELETE ON vadu_jeton TO PUBLIC; DELETE FROM %3 WHERE version > 13"_s.arg(
                          QLatin1String(adodb::pg::kImportedLinesTable),
                          QLatin1String(adodb::pg::kSaveTokenDesign),
                          QLatin1String(adodb::pg::kUpgradeTable)));
    adodb::pg::SetSchemaVersion(cnx, 13);
}

// A program of design 13 left open while the cellar is brought to this
// design reads the marks as it did, and sees every change that changed rows.
TEST_F(ChangementsPg, AProgramOfDesign13StillSeesEveryChangeOnceTheCellarIsUpToDate)
{
    FaitDesign13(cnx);
    const QString lecteur = role(u"lecteur"_s, u"SELECT"_s);
    adodb::pg::Connection design13;
    design13.Open(base + u" user="_s + lecteur);
    const auto pays = [&] {
        for (const QVariantList& r : design13.Execute(QString::fromLatin1(kMarquesDesign13)).rows)
            if (r.value(0).toString() == u"pays"_s)
                return r.value(1).toLongLong();
        return qint64(-1);
    };
    const qint64 avant = pays();
    {
        adodb::Connection c;
        c.Open(adresse);
        EXPECT_TRUE(MetAJourDesign(c, 13, {}).fait);
        EXPECT_EQ(VersionDesign(c), db::kVersionDesign);
    }
    EXPECT_EQ(pays(), avant);
    adodb::Connection b;
    b.Open(adresse);
    ajoutePays(b, u"France"_s);
    EXPECT_EQ(pays(), avant + 1);
    b.Execute(u"UPDATE Pays SET PayLib = PayLib WHERE 1 = 0"_s);
    EXPECT_EQ(pays(), avant + 1);
}

// A program of design 13 (8.6.3) left open while the owner's program brings
// the cellar to this design, as a member's: before, its saves go through and
// their tokens go; after, its next save is refused whole as its rights do not
// allow it (which it tells in its own words), the server saying why, and so
// is its import's next commit under the token it keeps over the run, never
// as data that breaks a rule; nothing of them stored, no token left behind.
// A save of this release goes through.
TEST_F(ChangementsPg, AProgramOfDesign13LeftOpenDuringTheUpgradeHasItsNextSaveRefusedInWords)
{
    FaitDesign13(cnx);
    const QString membre = role(u"membre"_s, u"SELECT, INSERT, UPDATE, DELETE"_s);
    adodb::pg::Connection design13;
    design13.Open(base + u" user="_s + membre);
    // What it ran for a save: its rows and its token in one transaction, then its token taken away.
    const auto sauve = [&](const QString& jeton, const QString& pays) -> std::optional<adodb::pg::Error> {
        try {
            design13.Begin();
            design13.Execute(u"INSERT INTO pays (paylib, paylab, paymaj) VALUES ($1, 'X', 'x')"_s, {pays});
            design13.Execute(u"INSERT INTO vadu_jeton (jeton) VALUES ($1)"_s, {jeton});
            design13.Commit();
        } catch (const adodb::pg::Error& e) {
            design13.Rollback();
            return e;
        }
        try {
            design13.Execute(u"DELETE FROM vadu_jeton WHERE jeton = $1"_s, {jeton});
        } catch (const adodb::pg::Error&) {
        }
        return std::nullopt;
    };
    const auto compte = [&](const QString& sql) { return cnx.Scalar(sql).toInt(); };
    const QString unJeton = QUuid::createUuid().toString(QUuid::WithoutBraces);
    EXPECT_FALSE(sauve(unJeton, u"Avant"_s));
    EXPECT_EQ(compte(u"SELECT count(*) FROM pays WHERE paylib = 'Avant'"_s), 1);
    {
        adodb::Connection c;
        c.Open(adresse);
        ASSERT_TRUE(MetAJourDesign(c, 13, {}).fait);
        ASSERT_EQ(VersionDesign(c), db::kVersionDesign);
    }
    // Its next save; its import's next commits, under the token of the run.
    const QString jetonImport = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString jetons[] = {QUuid::createUuid().toString(QUuid::WithoutBraces), jetonImport, jetonImport};
    for (const QString& jeton : jetons) {
        const std::optional<adodb::pg::Error> e = sauve(jeton, u"Après"_s);
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->kind, adodb::pg::ErrorKind::Denied) << e->description.toStdString();
        EXPECT_TRUE(e->description.contains(u"install the newer release"_s)) << e->description.toStdString();
    }
    EXPECT_EQ(compte(u"SELECT count(*) FROM pays WHERE paylib = 'Après'"_s), 0);
    EXPECT_EQ(compte(u"SELECT count(*) FROM vadu_jeton"_s), 0);
    // This release's save names its design with its token, and settles it.
    design13.Begin();
    design13.Execute(u"INSERT INTO pays (paylib, paylab, paymaj) VALUES ('Après', 'X', 'x')"_s);
    design13.Execute(u"INSERT INTO vadu_jeton (jeton, design) VALUES ($1, $2)"_s,
                     {jetonImport, db::kVersionDesign});
    design13.Commit();
    design13.Execute(u"SELECT vadu_jeton_settle($1::uuid)"_s, {jetonImport});
    EXPECT_EQ(compte(u"SELECT count(*) FROM pays WHERE paylib = 'Après'"_s), 1);
    EXPECT_EQ(compte(u"SELECT count(*) FROM vadu_jeton"_s), 0);
}

// A program of this release open on the cellar when a newer release brings it
// to its design is told so, in words, at its next reading, and its listener
// hears of it at once: it never goes on showing rows as they were.
TEST_F(ChangementsPg, AProgramIsToldWhenANewerReleaseBroughtTheCellarUp)
{
    QStringList entendus;
    adodb::Connection a;
    ecoute(a, entendus);
    ASSERT_TRUE(a.QueryKept(sqlPays).empty());
    tourne(kAttente);
    ASSERT_TRUE(entendus.isEmpty());
    adodb::pg::SetSchemaVersion(cnx, db::kVersionDesign + 1);
    ASSERT_TRUE(attend([&] { return !entendus.isEmpty(); }));
    QCoreApplication::processEvents();
    try {
        a.QueryKept(sqlPays);
        ADD_FAILURE() << "read";
    } catch (const vb::Error& e) {
        EXPECT_EQ(adodb::FaultOf(e), adodb::Fault::NewerDesign);
        EXPECT_EQ(e.values.value(0), QString::number(db::kVersionDesign + 1));
    }
}

// A list kept by one connection is read again once another session's change
// commits, whenever it was read: between the other's statement and its
// commit too, and whoever commits (a login on psql in a transaction, or by
// itself; a program gone right after its commit, which does nothing more).
TEST_F(ChangementsPg, AListKeptShowsEveryCommitWhoeverCommitsAndWhenever)
{
    adodb::Connection b;
    b.Open(adresse);
    const QString ecrivain = role(u"ecrivain"_s, u"SELECT, INSERT, UPDATE, DELETE"_s);
    adodb::pg::Connection psql;
    psql.Open(base + u" user="_s + ecrivain);
    ajoutePays(b, u"France"_s);
    ASSERT_EQ(noms(b.QueryKept(sqlPays)), QStringList{u"France"_s});

    // Renamed in a transaction, the list read between the statement and the commit.
    psql.ExecuteScript(u"BEGIN; UPDATE Pays SET PayLib = 'Francia'"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(noms(b.QueryKept(sqlPays)), QStringList{u"France"_s});
    psql.ExecuteScript(u"COMMIT"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(noms(b.QueryKept(sqlPays)), QStringList{u"Francia"_s});

    // By itself, then its session ended at once.
    QCoreApplication::processEvents();
    psql.ExecuteScript(u"INSERT INTO Pays (PayLib, PayLab, PayMaj) VALUES ('Chile', 'X', 'x')"_s);
    cnx.ExecuteScript(
        u"SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = '%1'"_s.arg(ecrivain));
    QCoreApplication::processEvents();
    EXPECT_EQ(noms(b.QueryKept(sqlPays)), (QStringList{u"Chile"_s, u"Francia"_s}));

    // Another program of the layer, which commits a transaction and is closed.
    {
        adodb::Connection c;
        c.Open(adresse);
        c.BeginTrans();
        c.Execute(u"DELETE FROM Pays WHERE PayLib = 'Chile'"_s);
        c.CommitTrans();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(noms(b.QueryKept(sqlPays)), QStringList{u"Francia"_s});
    // Nothing changed: the list is kept.
    QCoreApplication::processEvents();
    const int allers = testsupport::AllersRetour(static_cast<pg_conn*>(b.Driver().NativeHandle()),
                                                 [&] { EXPECT_EQ(noms(b.QueryKept(sqlPays)).size(), 1); });
    EXPECT_EQ(allers, 1) << "the marks alone";
}

// The log of changes is folded once it grew: a reading gives the same marks
// before and after, so that no list kept is read again for it, and a change
// after it is seen.
TEST_F(ChangementsPg, TheLogFoldedKeepsEveryMark)
{
    adodb::Connection b;
    b.Open(adresse);
    ajoutePays(b, u"France"_s);
    for (int i = 0; i < 300; ++i)
        cnx.ExecuteScript(u"UPDATE Pays SET PayMaj = 'y'"_s);
    const qint64 avant = marque(cnx, u"pays"_s);
    EXPECT_EQ(avant, 301);
    ASSERT_GT(lignesDuJournal(cnx), 300);
    QCoreApplication::processEvents();
    ASSERT_EQ(noms(b.QueryKept(sqlPays)), QStringList{u"France"_s});  // its reading folds the log
    EXPECT_LE(lignesDuJournal(cnx), 3);
    EXPECT_EQ(marque(cnx, u"pays"_s), avant);
    QCoreApplication::processEvents();
    EXPECT_EQ(testsupport::AllersRetour(static_cast<pg_conn*>(b.Driver().NativeHandle()),
                                        [&] { b.QueryKept(sqlPays); }),
              1);
    ajoutePays(b, u"Chile"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(noms(b.QueryKept(sqlPays)), (QStringList{u"Chile"_s, u"France"_s}));
    EXPECT_EQ(marque(cnx, u"pays"_s), avant + 1);
}

// A writer's statements that change no row leave no row in the log and move
// no mark: nobody is told of a change that did not happen. A statement that
// changed a row is told as before.
TEST_F(ChangementsPg, StatementsThatChangeNoRowMoveNoMark)
{
    QStringList entendus;
    adodb::Connection a, b;
    ecoute(a, entendus);
    b.Open(adresse);
    ajoutePays(b, u"France"_s);
    ASSERT_TRUE(attend([&] { return !entendus.isEmpty(); }));
    entendus.clear();
    const QString ecrivain = role(u"ecrivain"_s, u"SELECT, INSERT, UPDATE, DELETE, TRUNCATE"_s);
    adodb::pg::Connection psql;
    psql.Open(base + u" user="_s + ecrivain);
    const qint64 avant = marque(cnx, u"pays"_s);
    const qint64 commentaires = marque(cnx, u"cmnt"_s);
    const qint64 lignes = lignesDuJournal(cnx);
    psql.ExecuteScript(u"DO $$ BEGIN FOR i IN 1..2000 LOOP "
                       "UPDATE pays SET paylib = paylib WHERE false; DELETE FROM pays WHERE false; "
                       "INSERT INTO pays (paylib, paylab, paymaj) SELECT paylib, paylab, paymaj FROM pays "
                       "WHERE false; END LOOP; END $$"_s);
    psql.ExecuteScript(u"UPDATE pays SET paylib = paylib WHERE paylib = 'Nowhere'; TRUNCATE cmnt; TRUNCATE cmnt"_s);
    EXPECT_EQ(lignesDuJournal(cnx), lignes);
    EXPECT_EQ(marque(cnx, u"pays"_s), avant);
    EXPECT_EQ(marque(cnx, u"cmnt"_s), commentaires);
    tourne(2 * kAttente);
    EXPECT_TRUE(entendus.isEmpty()) << entendus.join(u',').toStdString();
    psql.ExecuteScript(u"UPDATE pays SET paylib = paylib"_s);
    EXPECT_EQ(marque(cnx, u"pays"_s), avant + 1);
    ASSERT_TRUE(attend([&] { return !entendus.isEmpty(); }));
    EXPECT_EQ(entendus, QStringList{u"pays"_s});
    // A truncation that takes rows away is a change.
    cnx.ExecuteScript(u"SET session_replication_role = replica; "
                      "INSERT INTO cmnt (pay_id, ter_id, cat_id, app_id, cru_id, mil_id, commaj) "
                      "VALUES (1, 1, 1, 1, 1, 1, 'x'); SET session_replication_role = DEFAULT"_s);
    entendus.clear();
    psql.ExecuteScript(u"TRUNCATE cmnt"_s);
    EXPECT_EQ(marque(cnx, u"cmnt"_s), commentaires + 1);
    ASSERT_TRUE(attend([&] { return !entendus.isEmpty(); }));
    EXPECT_EQ(entendus, QStringList{u"cmnt"_s});
}

// Whoever holds what, the log stays bounded: a program that only listens folds
// it as it reads the marks, while a reader holds the lock earlier releases
// folded under and keeps a fold of his own open, and a writer changes a row
// thousands of times; every mark stays the sum of the changes.
TEST_F(ChangementsPg, TheLogStaysBoundedWhoeverHoldsWhat)
{
    adodb::Connection b;
    b.Open(adresse);
    ajoutePays(b, u"France"_s);
    const qint64 avant = marque(cnx, u"pays"_s);
    const QString lecteur = role(u"lecteur"_s, u"SELECT"_s);
    adodb::pg::Connection tient;
    tient.Open(base + u" user="_s + lecteur);
    tient.ExecuteScript(u"SELECT pg_advisory_lock(1449223285, 2)"_s);
    for (int i = 0; i < 400; ++i)
        cnx.ExecuteScript(u"UPDATE Pays SET PayMaj = 'y'"_s);
    // The rows his fold takes stay his until he ends it; the folds he asks
    // again in the same transaction take no more.
    const QString pli = u"SELECT %1()"_s.arg(QLatin1String(adodb::pg::kFoldFunction));
    tient.Begin();
    tient.Execute(pli);
    const qint64 lesSiennes = lignesDuJournal(cnx);
    ASSERT_GT(lesSiennes, 400);

    QStringList entendus;
    adodb::Connection a;
    ecoute(a, entendus);
    for (int i = 0; i < 6; ++i) {
        cnx.ExecuteScript(u"DO $$ BEGIN FOR i IN 1..500 LOOP UPDATE pays SET paymaj = 'z'; END LOOP; END $$"_s);
        tient.Execute(pli);
    }
    EXPECT_GT(lignesDuJournal(cnx), 3000);
    EXPECT_TRUE(attend([&] { return lignesDuJournal(cnx) <= lesSiennes + 2; })) << lignesDuJournal(cnx);
    EXPECT_EQ(marque(cnx, u"pays"_s), avant + 3400);
    tient.Commit();
    EXPECT_EQ(marque(cnx, u"pays"_s), avant + 3400);
    // The reader's own fold, committed, kept every mark too.
    EXPECT_EQ(noms(b.QueryKept(sqlPays)), QStringList{u"France"_s});
    EXPECT_EQ(marque(cnx, u"pays"_s), avant + 3400);
}

// A writer's long transaction commits a log of many rows at once; a reader
// who asks a fold in a transaction he leaves open takes one share of it, no
// more: the listeners' folds bring the log down to that share and fewer rows
// than a fold's bound, not to what his one call could take within its moment.
TEST_F(ChangementsPg, AReadersFoldLeftOpenHoldsOneShareOfALargeLog)
{
    adodb::Connection b;
    b.Open(adresse);
    ajoutePays(b, u"France"_s);
    {
        const adodb::pg::WaitBounds longue(600000);
        cnx.ExecuteScript(u"INSERT INTO pays (paylib, paylab, paymaj) SELECT 'P' || i, 'X', 'x' "
                          "FROM generate_series(1, 2000) i"_s);
        cnx.ExecuteScript(u"DO $$ DECLARE d integer := (SELECT max(pay_id) - 2000 FROM pays); BEGIN "
                          "FOR i IN 1..100000 LOOP UPDATE pays SET paymaj = 'z' WHERE pay_id = d + i % 2000 + 1; "
                          "END LOOP; END $$"_s);
    }
    const qint64 avant = marque(cnx, u"pays"_s);
    const QString lecteur = role(u"lecteur"_s, u"SELECT"_s);
    adodb::pg::Connection tient;
    tient.Open(base + u" user="_s + lecteur);
    tient.Begin();
    tient.Execute(u"SELECT %1()"_s.arg(QLatin1String(adodb::pg::kFoldFunction)));
    QStringList entendus;
    adodb::Connection a;
    ecoute(a, entendus);
    attend([&] { return lignesDuJournal(cnx) <= 20000 + 256; });
    EXPECT_LE(lignesDuJournal(cnx), 20000 + 256) << "rows a fold left open holds";
    EXPECT_EQ(marque(cnx, u"pays"_s), avant);
    EXPECT_TRUE(entendus.isEmpty()) << entendus.join(u',').toStdString();
    tient.Rollback();
}

// A reader who leaves a fold open holds the log's older rows: every fold
// asked meanwhile, by a member or by a program that only listens, writes
// nothing, however many times it is asked; once his session ends, the
// listener's folds take them, every mark kept. Held in his transaction, or
// in a savepoint of it, his session ended by a rollback or by its closing.
TEST_F(ChangementsPg, AFoldHeldOpenLeavesTheListenersWritingNothing)
{
    const QString lecteur = role(u"lecteur"_s, u"SELECT"_s);
    const QString pli = u"SELECT %1()"_s.arg(QLatin1String(adodb::pg::kFoldFunction));
    const QString journal = QLatin1String(adodb::pg::kChangeLog);
    // The calls of the fold counted by the server, in the sessions opened from now on.
    cnx.ExecuteScript(
        u"DO $d$ BEGIN EXECUTE format('ALTER DATABASE %I SET track_functions = ''pl''', current_database()); "
        "END $d$"_s);
    const auto plis = [&] {
        return cnx
            .Scalar(u"SELECT coalesce(sum(calls), 0) FROM pg_stat_user_functions WHERE funcname = $1"_s,
                    {QString::fromLatin1(adodb::pg::kFoldFunction)})
            .toLongLong();
    };
    // Every row of the log as the others see it, and what wrote it last.
    const auto lignes = [&] {
        return cnx
            .Scalar(u"SELECT string_agg(ctid::text || ' ' || xmin::text || ' ' || xmax::text, ', ' ORDER BY ctid) "
                    "FROM %1"_s.arg(journal))
            .toString();
    };
    struct Cas {
        const char* nom;
        bool savepoint;  // his fold in a savepoint of his transaction
        bool ferme;      // his session ended by its closing, else by a rollback
    };
    cnx.ExecuteScript(u"INSERT INTO Pays (PayLib, PayLab, PayMaj) VALUES ('France', 'X', 'x')"_s);
    for (const Cas& c : {Cas{"in his transaction", false, false}, Cas{"in a savepoint", true, true}}) {
        SCOPED_TRACE(c.nom);
        for (int i = 0; i < 400; ++i)
            cnx.ExecuteScript(u"UPDATE Pays SET PayMaj = 'y'"_s);
        adodb::pg::Connection tient;
        tient.Open(base + u" user="_s + lecteur);
        tient.Begin();
        if (c.savepoint)
            tient.ExecuteScript(u"SAVEPOINT s"_s);
        tient.Execute(pli);
        // A few changes since, fewer than a fold's bound.
        for (int i = 0; i < 3; ++i)
            cnx.ExecuteScript(u"UPDATE Pays SET PayMaj = 'z'"_s);
        const qint64 marqueAvant = marque(cnx, u"pays"_s);
        const QString tenues = lignes();
        ASSERT_GT(lignesDuJournal(cnx), 400);

        // Asked as the listeners ask it, each in its own transaction: nothing written.
        for (int i = 0; i < 3; ++i) {
            cnx.Begin();
            cnx.Execute(u"SELECT count(*) FROM (%1) f"_s.arg(pli));
            EXPECT_TRUE(cnx.Scalar(u"SELECT pg_current_xact_id_if_assigned() IS NULL"_s).toBool());
            cnx.Commit();
        }
        EXPECT_EQ(lignes().toStdString(), tenues.toStdString());

        // A program that only listens, through several of its readings.
        QStringList entendus;
        adodb::Connection a;
        ecoute(a, entendus);
        // A session of the case before may still count its last calls.
        const qint64 avant = plis() + 2;
        const QDeadlineTimer limite(120000);  // keeps a failing test from hanging
        while (plis() < avant + 3 && !limite.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        EXPECT_GE(plis(), avant + 3) << "folds the listener asked";
        EXPECT_EQ(lignes().toStdString(), tenues.toStdString());
        EXPECT_TRUE(entendus.isEmpty()) << entendus.join(u',').toStdString();

        // His session ended: the listener folds the rows he held.
        if (c.ferme)
            tient.Close();
        else
            tient.Rollback();
        EXPECT_TRUE(attend([&] { return lignesDuJournal(cnx) <= 1; })) << lignesDuJournal(cnx);
        EXPECT_EQ(marque(cnx, u"pays"_s), marqueAvant);
        EXPECT_TRUE(entendus.isEmpty()) << entendus.join(u',').toStdString();
    }
}

// The program's own tables a save writes (its token, its imported lines, the
// log): a reader may take no lock on them that would keep a writer's insert
// waiting, whatever the rows he may touch.
TEST_F(ChangementsPg, AReaderLocksNoTableASaveWritesAgainstItsWriters)
{
    const QString lecteur = role(u"lecteur"_s, u"SELECT"_s);
    adodb::pg::Connection tient;
    tient.Open(base + u" user="_s + lecteur);
    for (const char* table : {"vadu_jeton", "vadu_ligne_importee", adodb::pg::kChangeLog}) {
        for (const char* mode : {"SHARE", "SHARE ROW EXCLUSIVE", "EXCLUSIVE", "ACCESS EXCLUSIVE"}) {
            SCOPED_TRACE(std::string(table) + " in " + mode + " mode");
            tient.Begin();
            EXPECT_EQ(kindOf([&] {
                          tient.Execute(u"LOCK TABLE %1 IN %2 MODE NOWAIT"_s.arg(QLatin1String(table),
                                                                                   QLatin1String(mode)));
                      }),
                      adodb::pg::ErrorKind::Denied);
            tient.Rollback();
        }
    }
}

// A log an earlier design let grow large is folded whole by the upgrade,
// every mark kept; a reader who holds it meanwhile stops no upgrade, the log
// then left to the readings' folds.
TEST_F(ChangementsPg, AnUpgradeFoldsALogGrownLargeUnlessSomebodyHoldsIt)
{
    const QString lecteur = role(u"lecteur"_s, u"SELECT"_s);
    for (const bool tenu : {false, true}) {
        SCOPED_TRACE(tenu ? "held" : "free");
        cnx.ExecuteScript(u"INSERT INTO %1 (tbl, n) SELECT 'pays', 1 FROM generate_series(1, 150000)"_s.arg(
            QLatin1String(adodb::pg::kChangeLog)));
        const qint64 avant = marque(cnx, u"pays"_s);
        adodb::pg::SetSchemaVersion(cnx, 13);
        cnx.ExecuteScript(u"DELETE FROM %1 WHERE version > 13"_s.arg(QLatin1String(adodb::pg::kUpgradeTable)));
        // Held as a reader holds it, its rows as an administrator's session
        // holds them: no reading's fold takes them meanwhile.
        adodb::pg::Connection tient, lignes;
        if (tenu) {
            tient.Open(base + u" user="_s + lecteur);
            tient.Begin();
            tient.Execute(u"SELECT count(*) FROM %1"_s.arg(QLatin1String(adodb::pg::kChangeLog)));
            lignes.Open(base);
            lignes.Begin();
            lignes.Execute(u"SELECT count(*) FROM (SELECT 1 FROM %1 FOR UPDATE) x"_s.arg(
                QLatin1String(adodb::pg::kChangeLog)));
        }
        {
            adodb::Connection c;
            c.Open(adresse);
            EXPECT_TRUE(MetAJourDesign(c, 13, {}).fait);
            EXPECT_EQ(VersionDesign(c), db::kVersionDesign);
        }
        if (tenu) {
            tient.Commit();
            lignes.Commit();
        }
        EXPECT_EQ(lignesDuJournal(cnx) > 150000, tenu);
        EXPECT_EQ(marque(cnx, u"pays"_s), avant);
    }
}

// What other accounts may do: writers' transactions left open and overlapping
// stop no save; a reader writes nothing of the log, runs none of the
// trigger's work, and his flood of notices on any channel reaches no program,
// which listens to none: a listener is told only of real changes.
TEST_F(ChangementsPg, OtherAccountsStopNoSaveAndMoveNoMark)
{
    QStringList entendus;
    adodb::Connection a, b;
    ecoute(a, entendus);
    b.Open(adresse);
    const QString ecrivain = role(u"ecrivain"_s, u"SELECT, INSERT, UPDATE, DELETE"_s);
    const QString lecteur = role(u"lecteur"_s, u"SELECT"_s);
    adodb::pg::Connection psql, lit;
    psql.Open(base + u" user="_s + ecrivain);
    lit.Open(base + u" user="_s + lecteur);

    // A writer's transaction left open after its change; another overlaps it: both saves commit.
    psql.ExecuteScript(u"BEGIN ISOLATION LEVEL SERIALIZABLE; "
                       "INSERT INTO Pays (PayLib, PayLab, PayMaj) VALUES ('Chile', 'X', 'x')"_s);
    b.BeginTrans();
    ajoutePays(b, u"France"_s);
    EXPECT_NO_THROW(b.CommitTrans());
    psql.ExecuteScript(u"COMMIT"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(noms(b.QueryKept(sqlPays)), (QStringList{u"Chile"_s, u"France"_s}));
    ASSERT_TRUE(attend([&] { return !entendus.isEmpty(); }));
    entendus.clear();

    const qint64 avant = marque(cnx, u"pays"_s);
    const QString log = QLatin1String(adodb::pg::kChangeLog);
    for (const QString& sql :
         {u"INSERT INTO %1 VALUES ('pays', -5)"_s.arg(log), u"DELETE FROM %1"_s.arg(log),
          u"TRUNCATE %1"_s.arg(log), u"UPDATE %1 SET n = 0"_s.arg(log),
          u"SELECT * FROM %1 FOR UPDATE"_s.arg(log), u"LOCK TABLE %1 IN EXCLUSIVE MODE"_s.arg(log),
          u"SELECT vadu_log_change()"_s, u"DROP TABLE %1"_s.arg(log),
          u"ALTER TABLE %1 DISABLE TRIGGER ALL"_s.arg(log), u"ALTER TABLE pays DISABLE TRIGGER ALL"_s,
          u"SET session_replication_role = replica"_s}) {
        SCOPED_TRACE(sql.toStdString());
        EXPECT_NE(kindOf([&] { lit.ExecuteScript(sql); }), adodb::pg::ErrorKind::ConnectionLost);
        EXPECT_NE(kindOf([&] { psql.ExecuteScript(sql); }), adodb::pg::ErrorKind::ConnectionLost);
    }
    // His own count of his own changes is his session's only.
    lit.ExecuteScript(u"SET %1pays = '1000'"_s.arg(QLatin1String(adodb::pg::kOwnChanges)));
    EXPECT_EQ(marque(cnx, u"pays"_s), avant);

    lit.ExecuteScript(
        u"SELECT pg_notify('vadu_changes', repeat(md5(i::text), 220)) FROM generate_series(1, 2000) i; "
        "SELECT pg_notify('vadu_changes', 'public.' || t) FROM unnest(ARRAY['pays', 'titre']) t, "
        "generate_series(1, 5000); SELECT pg_notify(c, 'x') FROM unnest(ARRAY['cave', 'pays']) c"_s);
    tourne(2 * kAttente);
    EXPECT_TRUE(entendus.isEmpty()) << entendus.join(u',').toStdString();
    pg_conn* programme = static_cast<pg_conn*>(a.Driver().NativeHandle());
    EXPECT_EQ(a.Scalar(u"SELECT count(*) FROM pg_listening_channels()"_s).toInt(), 0);
    EXPECT_EQ(PQnotifies(programme), nullptr);

    ajoutePays(b, u"Peru"_s);
    ASSERT_TRUE(attend([&] { return !entendus.isEmpty(); }));
    EXPECT_EQ(entendus, QStringList{u"pays"_s});
    EXPECT_EQ(marque(cnx, u"pays"_s), avant + 1);
}

// A reader who holds what the owner's upgrade must take alone (the program's
// own lock, as a copy out of it holds it; the save tokens read in a
// transaction he leaves open): the owner's opening that he stops asks
// whether to wait for him again, naming him: never "in use" by nobody the
// owner can find, for as long as the reader likes. Given up, nothing more is
// said; once he has let go, the upgrade goes through.
TEST_F(ChangementsPg, AReaderWhoStopsTheOwnersUpgradeIsNamed)
{
    const QString lecteur = role(u"lecteur"_s, u"SELECT"_s);
    const struct {
        const char* cas;
        const char* sql;
    } prises[] = {
        {"the program's lock", "SELECT pg_advisory_lock_shared(1449223285, 1)"},
        {"the save tokens read", "BEGIN; SELECT count(*) FROM vadu_jeton"},
    };
    for (const auto& p : prises) {
        SCOPED_TRACE(p.cas);
        adodb::pg::SetSchemaVersion(cnx, 13);
        cnx.ExecuteScript(u"DELETE FROM %1 WHERE version > 13"_s.arg(QLatin1String(adodb::pg::kUpgradeTable)));
        adodb::pg::Connection tient;
        tient.Open(base + u" user="_s + lecteur);
        tient.ExecuteScript(QString::fromLatin1(p.sql));
        ouverture::RefusOuverture refus;
        {
            // Named as those who hold the cellar are (the sentences are the program's folder's).
            ui::ModalScript s;
            s.message(ui::vbCancel, QString(), [&](const ui::ModalCall&) {
                adodb::Connection c;
                c.Open(adresse);
                EXPECT_EQ(c.HoldersOfCellar(), QStringList{lecteur});
            });
            EXPECT_FALSE(ouverture::SchemaServeurAJour(adresse, refus));
            EXPECT_TRUE(s.done());
        }
        EXPECT_TRUE(refus.cle.isEmpty()) << refus.cle.toStdString();
        tient.Close();
        ASSERT_TRUE(ouverture::SchemaServeurAJour(adresse, refus)) << refus.cle.toStdString();
    }
}

// A cellar copied afresh to the server (a backup restored into a database
// made anew under the same name, say) while a program of design 12 was
// connected to the one before: its connection, opened again by itself, asks
// nothing of the design, and its reading of the marks is refused all the
// same; never an empty list of marks, which would leave it showing rows no
// longer true.
TEST_F(ChangementsPg, AProgramOfDesign12ConnectedAgainToACellarCopiedAfreshIsRefused)
{
    const QString lecteur = role(u"lecteur"_s, u"SELECT"_s);
    adodb::pg::Connection design12;
    design12.Open(base + u" user="_s + lecteur);
    std::size_t lues = 0;
    const adodb::pg::ErrorKind refus = kindOf([&] {
        lues = design12.Execute(QString::fromLatin1(kMarquesDesign12)).rows.size();
    });
    EXPECT_EQ(refus, adodb::pg::ErrorKind::Denied) << "read as marks: " << lues << " rows";
}
