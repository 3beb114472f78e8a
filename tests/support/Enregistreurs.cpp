/*
 * Keeps a server's stock lines under concurrent transactions from background threads. The
 * constructor starts the threads and returns at once; they share only the stop flag and the
 * counter, both atomic, and the destructor ends them.
 */
#include "Enregistreurs.h"

#include <chrono>
#include <libpq-fe.h>
#include <random>

namespace testsupport {

Enregistreurs::Enregistreurs(const QString& conninfo, int nombre, int pauseMs, int lignes)
{
    for (int i = 0; i < nombre; ++i)
        m_fils.emplace_back([this, conninfo, i, pauseMs, lignes] {
            PGconn* cnx = PQconnectdb(conninfo.toUtf8().constData());
            // Seeded by the thread's rank, so each thread draws its own sequence, the same at
            // every run.
            std::minstd_rand hasard(i + 1);
            while (!m_fin) {
                const QByteArray ligne = "(SELECT sol_id FROM solde ORDER BY sol_id OFFSET " +
                                         QByteArray::number(int(hasard() % lignes)) + " LIMIT 1)";
                PQclear(PQexec(cnx, "BEGIN ISOLATION LEVEL SERIALIZABLE"));
                PQclear(PQexec(cnx, "SELECT qtécnt FROM solde WHERE sol_id = " + ligne));
                PQclear(PQexec(cnx, "UPDATE solde SET qtécnt = qtécnt WHERE sol_id = " + ligne));
                PGresult* r = PQexec(cnx, "COMMIT");
                m_faites += PQresultStatus(r) == PGRES_COMMAND_OK;
                PQclear(r);
                // The + 1 makes pauseMs itself reachable and keeps the modulo valid when pauseMs
                // is 0.
                std::this_thread::sleep_for(std::chrono::milliseconds(hasard() % (pauseMs + 1)));
            }
            PQfinish(cnx);
        });
}

Enregistreurs::~Enregistreurs()
{
    // Set before the joins, which would otherwise never return; a thread still finishes its
    // current save and pause.
    m_fin = true;
    for (std::thread& f : m_fils)
        f.join();
}

}  // namespace testsupport
