// The tests' throwaway PostgreSQL server: databases of their own, reachable,
// holding nothing, with the settings the tests rely on.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include "ServeurPg.h"

using testsupport::ServeurPg;

namespace {

// The first value of a query's first row, or the error.
std::string Valeur(const QString& connexion, const char* sql)
{
    PGconn* c = PQconnectdb(connexion.toUtf8().constData());
    std::string v;
    if (PQstatus(c) != CONNECTION_OK) {
        v = std::string("no connection: ") + PQerrorMessage(c);
    } else {
        PGresult* r = PQexec(c, sql);
        v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0)
                                                                   : PQresultErrorMessage(r);
        PQclear(r);
    }
    PQfinish(c);
    return v;
}

}  // namespace

TEST(ServeurPg, GivesEachTestAnEmptyDatabaseOfItsOwn)
{
    VADU_EXIGE_POSTGRESQL();
    ServeurPg& s = ServeurPg::Commun();
    const QString a = s.nouvelleBase(QStringLiteral("Essai-A"));
    const QString b = s.nouvelleBase(QStringLiteral("Essai-A"));
    ASSERT_FALSE(a.isEmpty()) << s.raison().toStdString();
    ASSERT_FALSE(b.isEmpty()) << s.raison().toStdString();
    EXPECT_NE(Valeur(a, "SELECT current_database()"), Valeur(b, "SELECT current_database()"));
    EXPECT_EQ(Valeur(a, "SELECT count(*) FROM pg_tables WHERE schemaname = 'public'"), "0");
    EXPECT_EQ(Valeur(a, "SHOW server_encoding"), "UTF8");
    EXPECT_EQ(Valeur(a, "SHOW fsync"), "off");
    EXPECT_EQ(Valeur(a, "SELECT rolsuper::text FROM pg_roles WHERE rolname = current_user"), "true");
}
