// Changes made by other users of a cellar on the server are heard by each
// connection that listens: which tables, only others', only once committed,
// never inside this connection's transaction, never after it closed.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <poll.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

#include "BasePg.h"
#include "db/Schema.h"
#include "platform/adodb/Connection.h"
#include "platform/adodb/pg/Schema.h"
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

    // Waits until the server has written to c's socket (what it says not read yet).
    static void attendSocket(adodb::Connection& c)
    {
        pollfd p{PQsocket(static_cast<pg_conn*>(c.Driver().NativeHandle())), POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 30000), 1);
    }

    void ajoutePays(adodb::Connection& c, const QString& nom)
    {
        c.Execute(u"INSERT INTO Pays (PayLib, PayLab, PayMaj) VALUES (?, 'X', 'x')"_s, {nom});
    }

    QString adresse;
};

TEST_F(ChangementsPg, AChangeIsHeardByTheOthersWithItsTableOnlyOnceCommitted)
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

    // The notice changes no row: what a table's cursor adds is kept as written.
    adodb::StoredTable pays;
    ASSERT_TRUE(a.Driver().FindTable(QString(), u"Pays"_s, pays));
    EXPECT_FALSE(pays.triggers);
}

TEST_F(ChangementsPg, NoticesHeardInsideATransactionAreToldAfterIt)
{
    QStringList entendus;
    adodb::Connection a, b;
    ecoute(a, entendus);
    b.Open(adresse);

    ajoutePays(b, u"France"_s);
    attendSocket(a);
    // The statement reads the notice along with its rows, inside the transaction.
    a.BeginTrans();
    EXPECT_EQ(a.Scalar(u"SELECT count(*) FROM Pays"_s).toInt(), 1);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(entendus.isEmpty());
    a.CommitTrans();
    ASSERT_TRUE(attend([&] { return !entendus.isEmpty(); }));
    EXPECT_EQ(entendus, QStringList{u"pays"_s});
}

TEST_F(ChangementsPg, NothingIsHeardAfterClosing)
{
    QStringList entendusA, entendusC;
    adodb::Connection a, b, c;
    ecoute(a, entendusA);
    ecoute(c, entendusC);
    b.Open(adresse);

    // A notice on its way as it closes, and one after.
    ajoutePays(b, u"France"_s);
    attendSocket(a);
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

// A save never carries a notice: it commits whatever the server's queue of
// notices holds (a listener that reads none keeps it from emptying) and even
// when the notice after it is refused; another user's kept list shows it at
// its next reading, by the table's mark.
TEST_F(ChangementsPg, ASaveCommitsWhateverTheQueueOfNoticesHoldsAndOthersSeeIt)
{
    adodb::pg::Connection tient;
    tient.Open(base);
    tient.ExecuteScript(u"LISTEN %1"_s.arg(QLatin1String(adodb::pg::kChangeChannel)));
    tient.Begin();
    EXPECT_EQ(tient.Scalar(u"SELECT 1"_s).toInt(), 1);
    // The notice after the commit refused, as a full queue refuses it.
    cnx.ExecuteScript(u"REVOKE EXECUTE ON FUNCTION %1(text[]) FROM PUBLIC"_s.arg(QLatin1String(adodb::pg::kTouchFunction)));
    const QString nom = u"ecrivain_%1"_s.arg(QCoreApplication::applicationPid());
    cnx.ExecuteScript(u"CREATE ROLE %1 LOGIN; GRANT ALL ON ALL TABLES IN SCHEMA public TO %1; "
                      "GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO %1"_s.arg(nom));

    adodb::Connection a, b;
    a.Open(testsupport::AdresseCave(base + u" user="_s + nom));
    b.Open(adresse);
    const QString sql = u"SELECT PayLib FROM Pays ORDER BY PayLib"_s;
    EXPECT_TRUE(b.QueryKept(sql).empty());
    a.BeginTrans();
    ajoutePays(a, u"France"_s);
    EXPECT_NO_THROW(a.CommitTrans());
    ajoutePays(a, u"Chili"_s);
    QCoreApplication::processEvents();
    const std::vector<QVariantList> lues = b.QueryKept(sql);
    ASSERT_EQ(lues.size(), 2u);
    EXPECT_EQ(lues[0].value(0).toString().trimmed(), u"Chili"_s);
    EXPECT_EQ(lues[1].value(0).toString().trimmed(), u"France"_s);
    // Nothing queued by the saves: the listener held apart is told nothing as it goes on.
    tient.Rollback();
    EXPECT_EQ(tient.Scalar(u"SELECT 1"_s).toInt(), 1);
    int notices = 0;
    while (PGnotify* n = PQnotifies(tient.Handle())) {
        ++notices;
        PQfreemem(n);
    }
    EXPECT_EQ(notices, 0);
    a.Close();
    cnx.ExecuteScript(u"DROP OWNED BY %1; DROP ROLE %1"_s.arg(nom));
}

// Notices anyone may send on the cellar's channel: a flood of payloads of
// every size, and names of its tables when nothing changed. None is told as
// a change, nor can a reader move a table's mark by the function that tells
// the changes; a real change is told as before.
TEST_F(ChangementsPg, ForgedNoticesAreNotToldAndAReaderMovesNoMark)
{
    QStringList entendus;
    adodb::Connection a, b;
    ecoute(a, entendus);
    b.Open(adresse);
    const QString nom = u"lecteur_%1"_s.arg(QCoreApplication::applicationPid());
    cnx.ExecuteScript(u"CREATE ROLE %1 LOGIN; GRANT SELECT ON ALL TABLES IN SCHEMA public TO %1"_s.arg(nom));
    adodb::pg::Connection lecteur;
    lecteur.Open(base + u" user="_s + nom);
    const QString schema = lecteur.Scalar(u"SELECT current_schema()"_s).toString();
    const QString marques = u"SELECT mark FROM (%1) m (tbl, mark) WHERE tbl = 'pays'"_s.arg(adodb::pg::MarksQuery());
    const qint64 avant = lecteur.Scalar(marques).toLongLong();

    lecteur.ExecuteScript(u"SELECT pg_notify('%1', repeat(md5(i::text), 220)) FROM generate_series(1, 2000) i; "
                          "SELECT pg_notify('%1', i::text) FROM generate_series(1, 20000) i; "
                          "SELECT pg_notify('%1', '%2.' || t) FROM unnest(ARRAY['pays', 'titre', 'cru']) t"_s
                              .arg(QLatin1String(adodb::pg::kChangeChannel), schema));
    EXPECT_TRUE(lecteur.Execute(u"SELECT * FROM %1('{pays,titre}')"_s.arg(QLatin1String(adodb::pg::kTouchFunction)))
                    .rows.empty());
    EXPECT_EQ(lecteur.Scalar(marques).toLongLong(), avant);
    attendSocket(a);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(entendus.isEmpty()) << entendus.join(u',').toStdString();

    ajoutePays(b, u"France"_s);
    ASSERT_TRUE(attend([&] { return !entendus.isEmpty(); }));
    EXPECT_EQ(entendus, QStringList{u"pays"_s});
    lecteur.Close();
    cnx.ExecuteScript(u"DROP OWNED BY %1; DROP ROLE %1"_s.arg(nom));
}

