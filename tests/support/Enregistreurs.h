#pragma once
// Other users of a server cellar saving while the program works: threads,
// each on a connection of its own, each save a SERIALIZABLE transaction that
// reads one of the first stock lines and writes it back unchanged (as the
// program's saves read and write the lines they change), then a pause at
// random, until the object goes. Its saves meet the program's transactions
// that write those lines or read what the saves write.
#include <QtCore/QString>
#include <atomic>
#include <thread>
#include <vector>

namespace testsupport {

class Enregistreurs {
public:
    // nombre users on the database of conninfo (libpq's string), each saving
    // every 0 to pauseMs ms, one of the first `lignes` stock lines at random.
    Enregistreurs(const QString& conninfo, int nombre, int pauseMs, int lignes = 5);
    ~Enregistreurs();
    Enregistreurs(const Enregistreurs&) = delete;
    Enregistreurs& operator=(const Enregistreurs&) = delete;
    // Their saves committed so far.
    int faites() const { return m_faites; }

private:
    std::atomic<bool> m_fin{false};
    std::atomic<int> m_faites{0};
    std::vector<std::thread> m_fils;
};

}  // namespace testsupport
