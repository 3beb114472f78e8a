#pragma once
// The PostgreSQL side of the figures: a server (a running one named by its
// libpq connection string, or a throwaway cluster started here and stopped at
// the end, as the tests start theirs), databases holding copies of a cellar
// file, the open cellar's connection swapped for another's between figures,
// and the statements and round trips a routine sends to the server.
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>
#include <unistd.h>
#include <utility>
#include <vector>

#include "base/AdresseCave.h"
#include "db/Connexion.h"
#include "db/TableSet.h"
#include "db/cellar/Copie.h"
#include "platform/adodb/Connection.h"
#include "platform/adodb/Engine.h"
#include "platform/adodb/pg/Connection.h"
#include "platform/vb/Error.h"

namespace mesure {

class ServeurBench {
public:
    // conninfo: "host=... port=... user=..." of a server whose user may make
    // databases; empty: a throwaway cluster.
    explicit ServeurBench(const QString& conninfo) : m_conninfo(conninfo)
    {
        if (m_conninfo.isEmpty()) {
            QProcess p;
            p.start(QStringLiteral("bash"), {QStringLiteral(VADU_PG_JETABLE), QStringLiteral("start"),
                                             QString::number(getpid())});
            p.waitForFinished(180000);
            m_conninfo = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
            if (p.exitCode() != 0 || m_conninfo.isEmpty()) {
                m_raison = QString::fromUtf8(p.readAllStandardError()).trimmed();
                m_conninfo.clear();
                return;
            }
            m_jetable = true;
        }
        try {
            m_admin.Open(conninfo_(QStringLiteral("postgres")));
        } catch (const vb::Error& e) {
            m_raison = e.description;
        }
    }
    ~ServeurBench()
    {
        for (const QString& b : std::as_const(m_bases))
            supprime(b);
        m_admin.Close();
        if (m_jetable)
            QProcess::execute(QStringLiteral("bash"), {QStringLiteral(VADU_PG_JETABLE), QStringLiteral("stop"),
                                                        m_conninfo});
    }
    ServeurBench(const ServeurBench&) = delete;
    ServeurBench& operator=(const ServeurBench&) = delete;

    bool pret() const { return m_admin.IsOpen(); }
    QString raison() const { return m_raison; }
    QString version() const
    {
        const int v = m_admin.ServerVersion();
        return QStringLiteral("%1.%2").arg(v / 10000).arg(v % 10000);
    }

    // A new database (from a template, or empty) and the cellar address of it.
    QString nouvelleBase(const QString& nom, const QString& modele = {})
    {
        m_admin.ExecuteScript(
            modele.isEmpty()
                ? QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LOCALE 'C.UTF-8'").arg(nom)
                : QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY").arg(nom, modele));
        m_bases << nom;
        return adresse(nom);
    }
    // A cellar file copied to a new database by the program's copy; its address.
    QString copie(const QString& fichier, const QString& nom)
    {
        const QString a = nouvelleBase(nom);
        const ResultatCopie r = CopieCave(fichier, a);
        if (r.issue != ResultatCopie::Issue::Faite) {
            std::fprintf(stderr, "the copy to the server failed: %s\n", qPrintable(r.detail));
            std::exit(2);
        }
        // The planner's statistics, as the server's own maintenance gathers
        // them within a minute or so of the copy.
        adodb::pg::Connection c;
        c.Open(conninfo_(nom));
        c.ExecuteScript(QStringLiteral("ANALYZE"));
        return a;
    }
    void supprime(const QString& nom)
    {
        if (m_bases.removeAll(nom) && m_admin.IsOpen())
            m_admin.ExecuteScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(nom));
    }
    // libpq's connection string of a database of the server.
    QString conninfo(const QString& nom) const { return conninfo_(nom); }
    QString adresse(const QString& nom) const
    {
        adodb::ServerAddress a;
        const QString hote = valeur(QStringLiteral("host"));
        (hote.startsWith(u'/') ? a.socketFolder : a.host) = hote;
        a.port = valeur(QStringLiteral("port")).toInt();
        a.user = valeur(QStringLiteral("user"));
        a.database = nom;
        return adodb::WriteServerAddress(a);
    }

    // The server's port (its TCP port on 127.0.0.1 as well).
    int port() const { return valeur(QStringLiteral("port")).toInt(); }
    // The address of a database through 127.0.0.1's TCP port port (a relay's), without TLS.
    QString adresseTcp(const QString& nom, int port) const
    {
        adodb::ServerAddress a;
        a.host = QStringLiteral("127.0.0.1");
        a.port = port;
        a.user = valeur(QStringLiteral("user"));
        a.database = nom;
        a.sslmode = QStringLiteral("disable");
        return adodb::WriteServerAddress(a);
    }

private:
    QString valeur(const QString& cle) const
    {
        for (const QString& paire : m_conninfo.split(u' ', Qt::SkipEmptyParts))
            if (paire.section(u'=', 0, 0) == cle)
                return paire.section(u'=', 1);
        return {};
    }
    QString conninfo_(const QString& base) const
    {
        QString c;
        for (const QString& paire : m_conninfo.split(u' ', Qt::SkipEmptyParts))
            if (paire.section(u'=', 0, 0) != u"dbname")
                c += paire + u' ';
        return c + QStringLiteral("dbname=") + base;
    }
    QString m_conninfo;
    QString m_raison;
    bool m_jetable = false;
    QStringList m_bases;
    adodb::pg::Connection m_admin;
};

// "what    file <a> ms   server <b> ms   ratio <b / a>": the same routine on
// the cellar's file and on its copy on the server.
inline void reportServeur(const QString& what, double fichier, double serveur)
{
    std::printf("%-52s file %9.2f ms   server %9.2f ms   ratio %5.2f\n", what.toUtf8().constData(), fichier,
                serveur, fichier > 0 ? serveur / fichier : 0.0);
}

// The open cellar's connection (gCnx) and another one swapped, each family
// closed first: the figures of two cellars by turns, each connection keeping
// its prepared statements.
inline void Bascule(std::unique_ptr<adodb::Connection>& autre)
{
    Fermer_Tables();
    ReinitialiseEtats();
    std::swap(gCnx, autre);
    gCatalog.SetActiveConnection(gCnx.get());
    gBaseOuverte = gCnx ? -1 : 0;
}

// What a routine sends to the server, read from libpq's trace of the
// connection: statements run (each run counts once, however many rows it
// gives) and round trips (each a wait for the server's answer: what was sent
// before the first answer came, however many statements and Syncs, is one),
// all of them and those inside its transaction (from BEGIN's end to COMMIT,
// included).
class CompteAllers {
public:
    explicit CompteAllers(adodb::Connection& c)
        : m_cnx(c), m_conn(static_cast<PGconn*>(c.Driver().NativeHandle())), m_f(open_memstream(&m_texte, &m_taille))
    {
        // The statements the connection prepared before, known by their names.
        PGresult* r = PQexec(m_conn, "SELECT name, statement FROM pg_prepared_statements");
        for (int i = 0; PQresultStatus(r) == PGRES_TUPLES_OK && i < PQntuples(r); ++i)
            m_connus.insert(PQgetvalue(r, i, 0), PQgetvalue(r, i, 1));
        PQclear(r);
        PQtrace(m_conn, m_f);
        PQsetTraceFlags(m_conn, PQTRACE_SUPPRESS_TIMESTAMPS);
    }
    ~CompteAllers()
    {
        // A connection opened again meanwhile freed the traced one.
        if (m_cnx.Driver().NativeHandle() == m_conn)
            PQuntrace(m_conn);
        std::fclose(m_f);
        std::free(m_texte);
    }
    CompteAllers(const CompteAllers&) = delete;
    CompteAllers& operator=(const CompteAllers&) = delete;

    struct Compte {
        long instructions = 0, allers = 0, instructionsTransaction = 0, allersTransaction = 0;
        long preparations = 0;  // statements prepared (each a Parse and a Describe)
        // The runs of each statement text, most run first.
        std::vector<std::pair<long, QByteArray>> parTexte;
    };
    Compte compte()
    {
        std::fflush(m_f);
        Compte n;
        bool dedans = false;
        // Sent and waiting for its answer; whether it was sent inside the transaction.
        bool attente = false, attenteDedans = false;
        bool fin = false;  // a COMMIT or ROLLBACK sent, the transaction's until its round trip is sent
        QHash<QByteArray, QByteArray> textes = m_connus;  // a prepared statement's name -> its text
        QHash<QByteArray, long> runs;
        for (const QByteArray& l : QByteArray(m_texte, qsizetype(m_taille)).split('\n')) {
            const QList<QByteArray> champs = l.split('\t');
            if (champs.value(0) == "B" && attente) {
                ++n.allers;
                n.allersTransaction += attenteDedans;
                attente = false;
            }
            if (champs.value(0) != "F")
                continue;
            const QByteArray& quoi = champs.value(2);
            const bool query = quoi == "Query";
            // Parse: "name" "text" n; Bind: "portal" "name" ...
            const QByteArray brut = champs.value(3).trimmed();
            if (quoi == "Parse") {
                ++n.preparations;
                const qsizetype a = brut.indexOf("\" \""), b = brut.lastIndexOf("\" ");
                if (a > 0 && b > a)
                    textes.insert(brut.mid(1, a - 1), brut.mid(a + 3, b - a - 3));
            } else if (quoi == "Bind") {
                const qsizetype a = brut.indexOf("\" \"") + 3, b = brut.indexOf('"', a);
                ++runs[textes.value(brut.mid(a, b - a))];
            } else if (query) {
                ++runs[brut.mid(1, brut.size() - 2)];
            }
            QByteArray texte = brut.toUpper();
            if (texte.startsWith('"'))
                texte.remove(0, 1);
            // A transaction's word sent in a pipeline (unnamed): it takes effect at its Sync.
            if (quoi == "Parse" && texte.startsWith("\" \""))
                texte.remove(0, 3);
            const bool mot = query || quoi == "Parse";
            if (mot && texte.startsWith("COMMIT"))
                dedans = true;  // the commit counts as the transaction's
            if (query || quoi == "Execute") {
                ++n.instructions;
                n.instructionsTransaction += dedans;
            }
            if ((query || quoi == "Sync") && !attente) {
                attente = true;
                attenteDedans = dedans;
            }
            if (mot && texte.startsWith("BEGIN"))
                dedans = true;
            if (mot && (texte.startsWith("COMMIT") || texte.startsWith("ROLLBACK")))
                fin = true;
            if (fin && (query || quoi == "Sync")) {
                dedans = false;
                fin = false;
            }
        }
        for (auto it = runs.cbegin(); it != runs.cend(); ++it)
            n.parTexte.emplace_back(it.value(), it.key());
        std::sort(n.parTexte.begin(), n.parTexte.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        return n;
    }

private:
    adodb::Connection& m_cnx;
    PGconn* m_conn;
    QHash<QByteArray, QByteArray> m_connus;
    char* m_texte = nullptr;
    size_t m_taille = 0;
    FILE* m_f;
};

// Where a routine's time went: the CPU time of this program's thread and of
// the server process behind its connection, and the time each waited for a
// CPU (/proc/PID/schedstat: nanoseconds on a CPU, then in its queue).
class TempsCpu {
public:
    struct Temps {
        double programme = 0, programmeFile = 0, serveur = 0, serveurFile = 0;
    };
    explicit TempsCpu(adodb::Connection& c)
        : m_pid(PQbackendPID(static_cast<PGconn*>(c.Driver().NativeHandle()))), m_debut(lit())
    {
    }
    Temps ecoule() const
    {
        const Temps f = lit();
        return {f.programme - m_debut.programme, f.programmeFile - m_debut.programmeFile,
                f.serveur - m_debut.serveur, f.serveurFile - m_debut.serveurFile};
    }

private:
    static std::pair<double, double> schedstat(const QString& chemin)
    {
        QFile f(chemin);
        if (!f.open(QIODevice::ReadOnly))
            return {0, 0};
        const QList<QByteArray> v = f.readAll().split(' ');
        return {v.value(0).toDouble() / 1e6, v.value(1).toDouble() / 1e6};
    }
    Temps lit() const
    {
        const auto [p, pf] = schedstat(QStringLiteral("/proc/thread-self/schedstat"));
        const auto [s, sf] = schedstat(QStringLiteral("/proc/%1/schedstat").arg(m_pid));
        return {p, pf, s, sf};
    }
    int m_pid;
    Temps m_debut;
};

// "  CPU: the program a ms (b ms waiting for one), the server c ms (d ms)". The
// server's figures include what it does after each answer (its statistics),
// while the program goes on: the four may add up to more than the time taken.
inline void reportTemps(const TempsCpu::Temps& t)
{
    std::printf("  CPU: the program %.1f ms (%.1f ms waiting for one), the server %.1f ms (%.1f ms)\n",
                t.programme, t.programmeFile, t.serveur, t.serveurFile);
}

// The statements most run, with their runs (at most n of them, their texts cut).
inline void reportTextes(const CompteAllers::Compte& c, size_t n)
{
    for (size_t i = 0; i < c.parTexte.size() && i < n; ++i)
        std::printf("  %7ld  %s\n", c.parTexte[i].first, c.parTexte[i].second.left(150).constData());
}

}  // namespace mesure
