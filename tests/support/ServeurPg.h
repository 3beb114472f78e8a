#pragma once
// The throwaway PostgreSQL server of a test run (tests/support/pg-jetable.sh).
// Under ctest one cluster serves the whole run (the fixture pg_serveur started it
// and named its connection in VADU_PG_CONNINFO_FILE); a test program run by hand
// starts its own at first use and stops it when it ends.
#include <QtCore/QString>
#include <functional>

struct pg_conn;

namespace testsupport {

class ServeurPg {
public:
    // The run's server, started at first use.
    static ServeurPg& Commun();
    // A hosted server of one household at a time, this process's own: the
    // household it is given for leaves it bare again (videMaisons).
    static ServeurPg& Heberge();

    // False when no server could be had; raison() says why (a test skips then).
    bool pret() const { return !m_connexion.isEmpty(); }
    QString raison() const { return m_raison; }

    // libpq's connection string of a database of the server.
    QString connexion(const QString& base = QStringLiteral("postgres")) const;
    // A new empty database (UTF-8, the server's C order), unique to this
    // process, or a copy of the database modele (no one connected to it);
    // its connection string. Empty, with raison() set, on failure.
    QString nouvelleBase(const QString& prefixe, const QString& modele = {});
    // A new empty database as a household makes it on a server that gives it
    // no superuser: by a new role, named after it and proprietaire
    // ("<database>_<proprietaire>"), that may create databases and roles and
    // holds 4 connections at once. Its connection string, as the superuser.
    QString nouvelleBaseDeSonProprietaire(const QString& prefixe, const QString& proprietaire);
    // Drops the database of a connection string, whoever is connected to it.
    void supprimeBase(const QString& connexion);
    // Every database and role that the tests made dropped: the server as it
    // was started, its superuser alone.
    void videMaisons();
    // The server's administrator prepares a database for a cellar's accounts,
    // as the README says: psql runs the program's vadu-server.sql in it as
    // the superuser, with the number of accounts given (-v accounts=N) unless
    // comptes is empty. What psql said when it failed; empty when done; what
    // the server told, warnings and notices, in dit.
    QString prepareBase(const QString& connexion, const QString& comptes = {}, QString* dit = nullptr) const;
    // The same script run by psql as the connection string's own role (the
    // database's owner preparing it himself, on a server that gives his
    // household no superuser): what psql said when it failed, empty when done;
    // what the server told, warnings and notices, in dit.
    QString prepareBaseCommeLui(const QString& connexion, const QString& comptes = {}, QString* dit = nullptr) const;

    ~ServeurPg();
    ServeurPg(const ServeurPg&) = delete;
    ServeurPg& operator=(const ServeurPg&) = delete;

private:
    explicit ServeurPg(bool celuiDuLancement);
    QString nomNouveau(const QString& prefixe);
    QString lanceScript(const QString& connexion, const QString& comptes, QString* dit) const;
    QString m_connexion;  // to the database "postgres"
    QString m_raison;
    bool m_lanceIci = false;
    int m_bases = 0;
};

// The database a connection string names.
QString NomBase(const QString& connexion);

// A connection string of the server ("host=... port=... user=... dbname=...")
// as the address a cellar on it is opened by (postgresql://user@/db?host=...).
QString AdresseCave(const QString& connexion);

// The round trips (each a wait for the server's answer: what is sent before
// it comes, Syncs or plain queries, however many) work makes on a libpq
// connection, read from libpq's trace of it.
int AllersRetour(pg_conn* connexion, const std::function<void()>& work);
// The statements the server refused with that SQLSTATE while work ran on a
// libpq connection ("55P03": a lock not had within the lock wait), read from
// libpq's trace of it.
int Refus(pg_conn* connexion, const char* etat, const std::function<void()>& work);
// The waits for another session's lock that ended refused (55P03) while work ran.
int AttentesDeVerrouPg(pg_conn* connexion, const std::function<void()>& work);

// Skips the running test when the run has no PostgreSQL server.
#define VADU_EXIGE_POSTGRESQL()                                                  \
    do {                                                                       \
        if (!::testsupport::ServeurPg::Commun().pret())                        \
            GTEST_SKIP() << ::testsupport::ServeurPg::Commun().raison().toStdString(); \
    } while (0)

}  // namespace testsupport
