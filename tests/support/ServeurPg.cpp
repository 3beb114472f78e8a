/*
 * Finds or starts a throwaway PostgreSQL server, makes databases and roles on it, and reads
 * libpq's traces to count what a piece of work cost. The constructor ends with either a connection
 * string that has answered a query or an empty one and a reason in m_raison. The other methods
 * derive their strings from that one by replacing the user or the database. Administrative
 * statements go through Execute, each on a connection of its own, outside any transaction block,
 * as CREATE and DROP DATABASE require.
 */
#include "ServeurPg.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace testsupport {

namespace {

QString Script() { return QStringLiteral(VADU_PG_JETABLE); }

// Runs one statement on a connection string; the server's message on failure.
QString Execute(const QString& connexion, const QString& sql)
{
    PGconn* c = PQconnectdb(connexion.toUtf8().constData());
    QString erreur;
    if (PQstatus(c) != CONNECTION_OK) {
        erreur = QString::fromUtf8(PQerrorMessage(c)).trimmed();
    } else {
        PGresult* r = PQexec(c, sql.toUtf8().constData());
        if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK)
            erreur = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
    }
    // Due after a failed connection too: libpq still hands out an object to free.
    PQfinish(c);
    return erreur;
}

// A new empty database: UTF-8, the server's C order.
QString CreationBase(const QString& nom)
{
    // Only template0 may be copied with another encoding or locale than its own. The name goes in
    // unquoted, so it must be a plain identifier, as nomNouveau makes them.
    return QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LOCALE 'C.UTF-8'").arg(nom);
}

}  // namespace

ServeurPg& ServeurPg::Commun()
{
    // Made at the first call and destroyed at exit, one for the process; Heberge keeps a separate
    // one that ignores the launch's file.
    static ServeurPg serveur(true);
    return serveur;
}

ServeurPg& ServeurPg::Heberge()
{
    static ServeurPg serveur(false);
    return serveur;
}

ServeurPg::ServeurPg(bool celuiDuLancement)
{
    const QByteArray fichier = celuiDuLancement ? qgetenv("VADU_PG_CONNINFO_FILE") : QByteArray();
    if (!fichier.isEmpty() && QFile::exists(QString::fromLocal8Bit(fichier))) {
        QFile f(QString::fromLocal8Bit(fichier));
        if (f.open(QIODevice::ReadOnly)) {
            const QString ligne = QString::fromUtf8(f.readAll()).trimmed();
            // The file holds either a connection string or a line saying why there is none; that
            // line becomes the reason and m_connexion stays empty.
            if (ligne.startsWith(u"SKIPPED"))
                m_raison = ligne;
            else
                m_connexion = ligne;
        }
    } else {
        QProcess p;
        p.start(QStringLiteral("bash"), {Script(), QStringLiteral("start"), QString::number(getpid())});
        p.waitForFinished(180000);
        const QString sortie = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        const QString erreurs = QString::fromUtf8(p.readAllStandardError()).trimmed();
        if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && !sortie.isEmpty()) {
            m_connexion = sortie;
            // Makes the destructor stop the server. One found through the file is left running,
            // since others may be using it.
            m_lanceIci = true;
        } else if (p.exitCode() == 77) {
            m_raison = erreurs;
        } else {
            m_raison = QStringLiteral("the throwaway PostgreSQL server did not start: ") + erreurs;
        }
    }
    if (m_connexion.isEmpty())
        return;
    // Tried whichever way the string came: a file, for one, can outlast the server it names.
    const QString erreur = Execute(m_connexion, QStringLiteral("SELECT 1"));
    if (!erreur.isEmpty()) {
        m_raison = QStringLiteral("the throwaway PostgreSQL server does not answer: ") + erreur;
        m_connexion.clear();
    }
}

ServeurPg::~ServeurPg()
{
    // At exit the application is gone: no QProcess.
    if (m_lanceIci) {
        // The string holds spaces, so it is quoted to stay one argument for the shell.
        const QString commande = QStringLiteral("bash '%1' stop '%2'").arg(Script(), m_connexion);
        if (std::system(commande.toLocal8Bit().constData()) != 0)
            std::fprintf(stderr, "the throwaway PostgreSQL server did not stop cleanly\n");
    }
}

QString ServeurPg::connexion(const QString& base) const
{
    QString c = m_connexion;
    // The other pairs stay as they are; a string with no dbname= comes back unchanged.
    c.replace(QRegularExpression(QStringLiteral("dbname=\\S+")), QStringLiteral("dbname=") + base);
    return c;
}

QString ServeurPg::nomNouveau(const QString& prefixe)
{
    // With process 4242, a first name from the prefix Cave-Test is cave_test_4242_1. The process
    // number keeps apart test programs that share a server, the counter the names within one.
    // Lower case matters because PostgreSQL folds unquoted names to it.
    QString nom = QStringLiteral("%1_%2_%3").arg(prefixe.toLower()).arg(getpid()).arg(++m_bases);
    nom.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
    return nom;
}

QString ServeurPg::nouvelleBase(const QString& prefixe, const QString& modele)
{
    if (!pret())
        return {};
    const QString nom = nomNouveau(prefixe);
    // The server refuses to copy modele while another session is connected to it.
    const QString erreur = Execute(m_connexion, modele.isEmpty() ? CreationBase(nom)
                                                                 : QStringLiteral("CREATE DATABASE %1 TEMPLATE %2")
                                                                       .arg(nom, modele));
    if (!erreur.isEmpty()) {
        m_raison = erreur;
        return {};
    }
    return connexion(nom);
}

QString ServeurPg::nouvelleBaseDeSonProprietaire(const QString& prefixe, const QString& proprietaire)
{
    if (!pret())
        return {};
    const QString nom = nomNouveau(prefixe);
    const QString role = nom + u'_' + proprietaire;
    QString erreur =
        Execute(m_connexion, QStringLiteral("CREATE ROLE %1 LOGIN CREATEDB CREATEROLE CONNECTION LIMIT 4").arg(role));
    if (erreur.isEmpty()) {
        // The database is created in a session of the new role, which thereby owns it; CREATEDB
        // above is what allows this. The string returned in the end still names the user of
        // m_connexion.
        QString commeLui = m_connexion;
        commeLui.replace(QRegularExpression(QStringLiteral("user=\\S+")), QStringLiteral("user=") + role);
        erreur = Execute(commeLui, CreationBase(nom));
    }
    if (!erreur.isEmpty()) {
        m_raison = erreur;
        return {};
    }
    return connexion(nom);
}

void ServeurPg::supprimeBase(const QString& connexion)
{
    // A string without dbname gives an empty name and nothing is dropped. FORCE ends the sessions
    // still open on the database, which would otherwise make the server refuse.
    const QString nom = NomBase(connexion);
    if (pret() && !nom.isEmpty() && nom != u"postgres")
        Execute(m_connexion, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(nom));
}

void ServeurPg::videMaisons()
{
    if (!pret())
        return;
    // DROP DATABASE runs in no transaction: one statement each.
    const auto noms = [this](const char* sql) {
        // A failed query gives an empty list, so nothing is dropped. quote_ident in the queries
        // returns names ready to be put into a statement, whatever characters they hold.
        QStringList l;
        PGconn* c = PQconnectdb(m_connexion.toUtf8().constData());
        PGresult* r = PQexec(c, sql);
        for (int i = 0; PQresultStatus(r) == PGRES_TUPLES_OK && i < PQntuples(r); ++i)
            l << QString::fromUtf8(PQgetvalue(r, i, 0));
        PQclear(r);
        PQfinish(c);
        return l;
    };
    // Databases go before roles, since the server refuses to drop a role that still owns one.
    for (const QString& base : noms("SELECT quote_ident(datname) FROM pg_database "
                                    "WHERE datname NOT IN ('postgres', 'template0', 'template1')"))
        Execute(m_connexion, QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(base));
    for (const QString& role : noms("SELECT quote_ident(rolname) FROM pg_roles "
                                    "WHERE NOT rolsuper AND NOT starts_with(rolname, 'pg_')"))
        Execute(m_connexion, QStringLiteral("DROP ROLE %1").arg(role));
}

QString ServeurPg::prepareBase(const QString& connexion, const QString& comptes, QString* dit) const
{
    QString base = connexion;
    base.replace(QRegularExpression(QStringLiteral("user=\\S+")), QStringLiteral("user=vadu"));
    return lanceScript(base, comptes, dit);
}

QString ServeurPg::prepareBaseCommeLui(const QString& connexion, const QString& comptes, QString* dit) const
{
    return lanceScript(connexion, comptes, dit);
}

QString ServeurPg::lanceScript(const QString& connexion, const QString& comptes, QString* dit) const
{
    // The arguments reach psql without a shell, so the spaces of connexion need no quoting. -X
    // leaves out the user's own psqlrc, which could change how the script runs.
    QStringList arguments = {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-d"), connexion,
                             QStringLiteral("-f"), QStringLiteral(VADU_SCRIPT_SERVEUR)};
    if (!comptes.isEmpty())
        arguments << QStringLiteral("-v") << QStringLiteral("accounts=") + comptes;
    QProcess p;
    p.start(QStringLiteral("psql"), arguments);
    // After a minute the caller gets an error, and the QProcess destructor kills what still runs.
    if (!p.waitForFinished(60000))
        return QStringLiteral("psql did not end: ") + p.errorString();
    const QString erreurs = QString::fromUtf8(p.readAllStandardError()).trimmed();
    // Filled on success as well, so that the caller can read the script's notices.
    if (dit)
        *dit = erreurs;
    // An empty return means success, so a failure without a message needs a text of its own.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return erreurs.isEmpty() ? QStringLiteral("psql failed") : erreurs;
    return {};
}

QString NomBase(const QString& connexion)
{
    static const QRegularExpression base(QStringLiteral("dbname=(\\S+)"));
    return base.match(connexion).captured(1);
}

QString AdresseCave(const QString& connexion)
{
    QString hote, port, utilisateur, base;
    for (const QString& paire : connexion.split(u' ', Qt::SkipEmptyParts)) {
        const QString cle = paire.section(u'=', 0, 0);
        // Everything after the first equals sign, so a value that holds one stays whole: a=b=c
        // gives b=c.
        const QString valeur = paire.section(u'=', 1);
        if (cle == u"host")
            hote = valeur;
        else if (cle == u"port")
            port = valeur;
        else if (cle == u"user")
            utilisateur = valeur;
        else if (cle == u"dbname")
            base = valeur;
    }
    // The host goes into the query part, because the slashes of a socket directory would end the
    // part after the @. A key missing from the string leaves its place empty.
    return QStringLiteral("postgresql://%1@/%2?host=%3&port=%4").arg(utilisateur, base, hote, port);
}

}  // namespace testsupport

namespace testsupport {

namespace {

// libpq's trace of what work sent and received on the connection, without times.
QByteArray Trace(pg_conn* connexion, const std::function<void()>& work)
{
    char* texte = nullptr;
    size_t taille = 0;
    FILE* trace = open_memstream(&texte, &taille);
    PQtrace(connexion, trace);
    // After PQtrace, which sets the flags back to none. Without times each line starts with F or
    // B, which the counting below relies on.
    PQsetTraceFlags(connexion, PQTRACE_SUPPRESS_TIMESTAMPS);
    // texte and taille are settled only once the stream is closed, so the copy comes after fclose;
    // libpq must let go of the stream before that. The buffer comes from malloc, hence free.
    const auto fin = [&] {
        PQuntrace(connexion);
        std::fclose(trace);
        QByteArray lu(texte, qsizetype(taille));
        std::free(texte);
        return lu;
    };
    try {
        work();
    } catch (...) {
        // The trace must stop here too, or the connection would go on writing to a stream that no
        // longer exists.
        fin();
        throw;
    }
    return fin();
}

}  // namespace

int AllersRetour(pg_conn* connexion, const std::function<void()>& work)
{
    // What is sent before the first answer comes, however many Syncs, is one.
    int n = 0;
    // True from a Sync or a Query sent until the first line received. Two Syncs, three answers,
    // then a Query and its answers make 2.
    bool attente = false;
    for (const QByteArray& l : Trace(connexion, work).split('\n')) {
        if (l.startsWith("F\t") && (l.contains("\tSync") || l.contains("\tQuery\t")))
            attente = true;
        else if (l.startsWith("B\t") && attente) {
            ++n;
            attente = false;
        }
    }
    return n;
}

int Refus(pg_conn* connexion, const char* etat, const std::function<void()>& work)
{
    // In the trace the SQLSTATE is the error field marked C, so 40001 is looked for as C "40001"
    // with a space before it. The same digits in the message's text do not count.
    const QByteArray code = QByteArrayLiteral(" C \"") + etat + '"';
    int n = 0;
    for (const QByteArray& l : Trace(connexion, work).split('\n'))
        n += l.startsWith("B\t") && l.contains("\tErrorResponse\t") && l.contains(code);
    return n;
}

int AttentesDeVerrouPg(pg_conn* connexion, const std::function<void()>& work)
{
    // A try under a lock wait of 1 ms (the program looking without waiting) is no wait.
    int n = 0;
    bool breve = false;
    for (const QByteArray& l : Trace(connexion, work).split('\n')) {
        // The last timeout sent in this trace decides for the errors after it. The closing quote
        // in the pattern keeps 1000 from passing for 1.
        if (l.startsWith("F\t") && l.contains("SET lock_timeout = "))
            breve = l.contains("SET lock_timeout = 1\"");
        // 55P03 is the server's code for a lock not obtained, which a lock_timeout that runs out
        // also raises.
        n += !breve && l.startsWith("B\t") && l.contains("\tErrorResponse\t") && l.contains(" C \"55P03\"");
    }
    return n;
}

}  // namespace testsupport
