// A connection to the server: values both ways, statements kept, the kinds of
// the errors the program answers differently (a clash, a lock, a lost server).
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

#include "BasePg.h"
#include "platform/adodb/pg/Connection.h"

using namespace adodb::pg;

// Runs the connection class against a real server through two sessions on one database: cnx, ready
// from the base fixture, and b, opened here. Fixture tests start from a table stock holding the
// single row (1, 4), so a last read of 4 shows that nothing was committed and 5 that one save was.
// Failures are compared by ErrorKind, which kindOf gets by running the call it is handed. The
// mapping from state codes to kinds and numbers is checked apart, without the fixture.
class ConnexionPg : public BasePg {
protected:
    void SetUp() override
    {
        BasePg::SetUp();
        // A return inside the base SetUp does not leave this one, so readiness is asked again
        // before the server is used.
        if (!pret())
            return;
        b.Open(base);
        cnx.ExecuteScript(QStringLiteral("CREATE TABLE stock (id integer PRIMARY KEY, qte integer NOT NULL);"
                                         "INSERT INTO stock VALUES (1, 4)"));
    }
    Connection b;
};

// Kind and number are checked apart because one kind can carry several numbers: 42501 and 28P01
// are both Denied, yet one gives the permission number and the other the authentication number.
// That is why ErrorNumberOf takes the state as well as the kind.
TEST(ErreursPg, KindOfEachState)
{
    const struct {
        const char* state;
        ErrorKind kind;
        long number;
    } cas[] = {
        {"42501", ErrorKind::Denied, vb::ErrDbPermission},
        {"28P01", ErrorKind::Denied, vb::ErrDbAuthentication},
        {"40001", ErrorKind::SerializationFailure, vb::ErrDbUnspecified},
        {"40P01", ErrorKind::SerializationFailure, vb::ErrDbUnspecified},
        {"55P03", ErrorKind::Busy, vb::ErrDbUnspecified},
        {"57P01", ErrorKind::ConnectionLost, vb::ErrDbUnspecified},
        {"08006", ErrorKind::ConnectionLost, vb::ErrDbUnspecified},
        {"23505", ErrorKind::Constraint, vb::ErrDbIntegrity},
        {"23503", ErrorKind::Constraint, vb::ErrDbIntegrity},
        {"23514", ErrorKind::Constraint, vb::ErrDbIntegrity},
        {"22001", ErrorKind::Constraint, vb::ErrDbIntegrity},
        {"25006", ErrorKind::ReadOnly, vb::ErrDbUnspecified},
        {"53100", ErrorKind::DiskFull, vb::ErrDiskFull},
        {"58030", ErrorKind::IO, vb::ErrDbUnspecified},
        {"42P01", ErrorKind::NotFound, vb::ErrDbNoTable},
        {"XX001", ErrorKind::Damaged, vb::ErrDbUnspecified},
        {"42601", ErrorKind::Other, vb::ErrDbSyntax},
        {"22012", ErrorKind::Other, vb::ErrDbUnspecified},
        {"", ErrorKind::Other, vb::ErrDbUnspecified},
        {nullptr, ErrorKind::Other, vb::ErrDbUnspecified},
    };
    for (const auto& c : cas) {
        const char* nom = c.state ? c.state : "(none)";
        EXPECT_EQ(KindOfSqlState(c.state), c.kind) << nom;
        EXPECT_EQ(ErrorNumberOf(KindOfSqlState(c.state), c.state), c.number) << nom;
    }
}

TEST_F(ConnexionPg, ValuesComeBackAsTheyWent)
{
    cnx.ExecuteScript(QStringLiteral("CREATE TABLE v (i integer, s smallint, g bigint, d double precision, "
                                     "r real, n numeric(19,4), t text, o bytea)"));
    // The length is given because the first byte is zero: without it the array would be built
    // empty.
    QByteArray octets("\0\x01\xff\x80'\\", 6);
    // A letter followed by a combining accent, and a character that takes two UTF-16 units:
    // neither may be normalised or cut on the way.
    const QString texte = QStringLiteral("Château d'Yquem \u00e9\u0301 \U0001F377");
    const QString insere = QStringLiteral("INSERT INTO v VALUES ($1, $2, $3, $4, $5, $6, $7, $8)");
    cnx.Execute(insere, {-7, true, Q_INT64_C(-9000000000), 0.1 + 0.2, 1.5, 12345.6789, texte, octets});
    // The same text as the first insert, with NULLs where that one had values: it must reuse the
    // kept statement, hence the count of 1 below.
    cnx.Execute(insere,
                {QVariant(), false, QVariant(), QVariant(), QVariant(), -0.5, QString(), QByteArray()});
    EXPECT_EQ(cnx.PreparedCount(), 1);
    // The second row has a NULL i, so this order puts the first insert in rows[0].
    const Result r = cnx.Execute(QStringLiteral("SELECT * FROM v ORDER BY i NULLS LAST"));
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.columns, QStringList({"i", "s", "g", "d", "r", "n", "t", "o"}));
    const QVariantList& l = r.rows[0];
    EXPECT_EQ(l[0].toInt(), -7);
    EXPECT_EQ(l[1].toInt(), -1);  // a true Boolean is -1
    EXPECT_EQ(l[2].toLongLong(), Q_INT64_C(-9000000000));
    EXPECT_EQ(l[3].toDouble(), 0.1 + 0.2);  // all 17 digits
    EXPECT_EQ(l[4].toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(l[5].toDouble(), 12345.6789);
    EXPECT_EQ(l[6].toString(), texte);
    EXPECT_EQ(l[7].toByteArray(), octets);
    const QVariantList& m = r.rows[1];
    EXPECT_TRUE(m[0].isNull());
    EXPECT_EQ(m[1].toInt(), 0);
    EXPECT_DOUBLE_EQ(m[5].toDouble(), -0.5);
    EXPECT_EQ(m[6].toString(), QString());
    EXPECT_FALSE(m[6].isNull());  // an empty text is not NULL
    EXPECT_FALSE(m[7].isNull());
}

TEST_F(ConnexionPg, ATransactionAStatementFailedInCommitsNothing)
{
    cnx.Begin();
    cnx.Execute(QStringLiteral("UPDATE stock SET qte = 5 WHERE id = 1"));
    EXPECT_EQ(kindOf([&] { cnx.Execute(QStringLiteral("INSERT INTO stock VALUES (1, 0)")); }),
              ErrorKind::Constraint);
    // PostgreSQL answers a COMMIT in a failed transaction with a rollback and no error, so Commit
    // has to notice this and throw, or the caller would believe the 5 was saved.
    EXPECT_THROW(cnx.Commit(), Error);
    EXPECT_FALSE(cnx.InTransaction());
    // Read through b, which sees committed data only.
    EXPECT_EQ(b.Scalar(QStringLiteral("SELECT qte FROM stock")).toInt(), 4);
}

TEST_F(ConnexionPg, TwoSavesOfOneQuantityOneRefused)
{
    // Each reads 4 and writes one more: the second must not write 5 over 5.
    cnx.Begin();
    b.Begin();
    const int qa = cnx.Scalar(QStringLiteral("SELECT qte FROM stock WHERE id = 1")).toInt();
    // This read must come before cnx commits, since it fixes what b's transaction sees. Read
    // later, qb would be 5 and b would write 6 without any conflict.
    const int qb = b.Scalar(QStringLiteral("SELECT qte FROM stock WHERE id = 1")).toInt();
    cnx.Execute(QStringLiteral("UPDATE stock SET qte = $1 WHERE id = 1"), {qa + 1});
    cnx.Commit();
    // Both computed 4 + 1 = 5. The refusal needs an isolation level of repeatable read or
    // stricter; under read committed this update would go through.
    EXPECT_EQ(kindOf([&] { b.Execute(QStringLiteral("UPDATE stock SET qte = $1 WHERE id = 1"), {qb + 1}); }),
              ErrorKind::SerializationFailure);
    // The refused transaction stays failed until rolled back, and the read below would be refused
    // in it.
    b.Rollback();
    EXPECT_EQ(b.Scalar(QStringLiteral("SELECT qte FROM stock")).toInt(), 5);
}

TEST_F(ConnexionPg, ALockHeldTooLongIsBusyAndAKilledServerIsLost)
{
    cnx.Begin();
    cnx.Execute(QStringLiteral("UPDATE stock SET qte = 0 WHERE id = 1"));
    // The same thread drives both sessions, so cnx cannot release the row while b waits: b has to
    // give up by itself, after 50 ms.
    b.ExecuteScript(QStringLiteral("SET lock_timeout = 50"));
    EXPECT_EQ(kindOf([&] { b.Execute(QStringLiteral("UPDATE stock SET qte = 1 WHERE id = 1")); }),
              ErrorKind::Busy);
    // Readers are not held up by the lock.
    EXPECT_EQ(b.Scalar(QStringLiteral("SELECT qte FROM stock")).toInt(), 4);
    b.Execute(QStringLiteral("SELECT pg_terminate_backend($1)"),
              {cnx.Scalar(QStringLiteral("SELECT pg_backend_pid()"))});
    EXPECT_EQ(kindOf([&] { cnx.Execute(QStringLiteral("UPDATE stock SET qte = 2 WHERE id = 1")); }),
              ErrorKind::ConnectionLost);
    // The server rolled back the killed session's open transaction, so its 0 was never committed.
    EXPECT_EQ(b.Scalar(QStringLiteral("SELECT qte FROM stock")).toInt(), 4);
}

TEST_F(ConnexionPg, WhatARoleMayNotDoIsDenied)
{
    // Roles belong to the whole server: one of this process's own.
    const QString role = QStringLiteral("lecteur_%1").arg(QCoreApplication::applicationPid());
    cnx.ExecuteScript(QStringLiteral("CREATE ROLE %1 LOGIN").arg(role));
    Connection lecteur;
    lecteur.Open(base + QStringLiteral(" user=") + role);
    // The login itself succeeds; the refusal comes from the table, on which the new role was
    // granted nothing.
    EXPECT_EQ(kindOf([&] { lecteur.Execute(QStringLiteral("SELECT qte FROM stock")); }), ErrorKind::Denied);
    lecteur.Close();
    cnx.ExecuteScript(QStringLiteral("DROP ROLE %1").arg(role));
}

TEST_F(ConnexionPg, AKeptStatementFollowsATableThatGainedAColumn)
{
    const QString tout = QStringLiteral("SELECT * FROM stock");
    EXPECT_EQ(cnx.Execute(tout).columns.size(), 2);
    b.ExecuteScript(QStringLiteral("ALTER TABLE stock ADD COLUMN empl text"));
    // PostgreSQL refuses to run a prepared statement whose result columns have changed, so Execute
    // must prepare the text again and refresh the kept column names.
    EXPECT_EQ(cnx.Execute(tout).columns, QStringList({"id", "qte", "empl"}));
}

TEST_F(ConnexionPg, ANewStatementIsPreparedAndDescribedInOneRoundTrip)
{
    // Prepared, described and run together the first time, then run alone.
    const QString lire = QStringLiteral("SELECT qte FROM stock WHERE id = $1");
    const auto lu = [&] { EXPECT_EQ(cnx.Execute(lire, {1}).rows.at(0).at(0).toInt(), 4); };
    // A separate trip to prepare would make this first count at least 2.
    EXPECT_EQ(testsupport::AllersRetour(cnx.Handle(), lu), 1);
    EXPECT_EQ(testsupport::AllersRetour(cnx.Handle(), lu), 1);
    // Prepared for its description alone.
    const auto prepare = [&] { EXPECT_EQ(cnx.Prepare(QStringLiteral("SELECT id FROM stock")).columns.size(), 1u); };
    EXPECT_EQ(testsupport::AllersRetour(cnx.Handle(), prepare), 1);
    EXPECT_EQ(cnx.PreparedCount(), 2);
}

TEST_F(ConnexionPg, AStatementThatCannotBePreparedSaysWhyAndTheConnectionGoesOn)
{
    // The third one parses and its table exists: the + 1 makes the server read 'x' as an integer,
    // which fails during preparation. The first two take no parameter, yet their own errors must
    // come out despite the 9 passed.
    const struct {
        const char* sql;
        ErrorKind kind;
    } cas[] = {
        {"SELEC qte FROM stock", ErrorKind::Other},
        {"SELECT qte FROM nulle_part", ErrorKind::NotFound},
        {"INSERT INTO stock VALUES ($1, 'x' + 1)", ErrorKind::Other},
    };
    for (const auto& c : cas) {
        const QString sql = QString::fromLatin1(c.sql);
        // Outside a transaction, then inside one, which it ends: nothing of it is committed.
        EXPECT_EQ(kindOf([&] { cnx.Execute(sql, {9}); }), c.kind) << c.sql;
        cnx.Begin();
        // Work done before the failure, so that a wrongly committed transaction would show as 5.
        cnx.Execute(QStringLiteral("UPDATE stock SET qte = 5 WHERE id = 1"));
        EXPECT_EQ(kindOf([&] { cnx.Execute(sql, {9}); }), c.kind) << c.sql;
        EXPECT_THROW(cnx.Commit(), Error) << c.sql;
        EXPECT_FALSE(cnx.InTransaction());
        EXPECT_EQ(cnx.Scalar(QStringLiteral("SELECT qte FROM stock WHERE id = 1")).toInt(), 4) << c.sql;
    }
    // Two texts over three laps, each kept once; the six failed attempts leave no entry.
    EXPECT_EQ(cnx.PreparedCount(), 2);  // the update and the read only
    // A statement prepared by a connection that was lost is prepared again on the next.
    b.Execute(QStringLiteral("SELECT pg_terminate_backend($1)"), {cnx.Scalar(QStringLiteral("SELECT pg_backend_pid()"))});
    EXPECT_EQ(kindOf([&] { cnx.Execute(QStringLiteral("SELECT count(*) FROM stock")); }), ErrorKind::ConnectionLost);
    cnx.Open(base);
    // Prepared statements end with their session, so an entry kept from the old one would name a
    // statement the new session does not know.
    EXPECT_EQ(cnx.Scalar(QStringLiteral("SELECT qte FROM stock WHERE id = 1")).toInt(), 4);
    EXPECT_EQ(cnx.Scalar(QStringLiteral("SELECT count(*) FROM stock")).toInt(), 1);
}
