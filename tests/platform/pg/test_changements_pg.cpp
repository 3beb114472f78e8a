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
