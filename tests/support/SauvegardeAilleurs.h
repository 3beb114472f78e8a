#pragma once
// Another copy of the program saving on a server cellar at the same moment as
// the test's own save, on a connection and in a thread of its own: one
// transaction at REPEATABLE READ, as the program's saves run, its statements
// in two parts. The first part has run when lance() returns (the snapshot
// taken, the rows it writes held); the second runs after, then the COMMIT: at
// once, or once another session waits for a row this transaction holds (the
// test's save reaching it), within a few seconds.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <thread>
#include <vector>

namespace testsupport {

class SauvegardeAilleurs {
public:
    enum class Commit { AuBout, QuandAttendue };

    // conninfo: libpq's string of the cellar's database.
    explicit SauvegardeAilleurs(const QString& conninfo) : m_conninfo(conninfo.toUtf8()) {}
    ~SauvegardeAilleurs() { fin(); }
    SauvegardeAilleurs(const SauvegardeAilleurs&) = delete;
    SauvegardeAilleurs& operator=(const SauvegardeAilleurs&) = delete;

    void lance(std::vector<QByteArray> avant, std::vector<QByteArray> apres, Commit commit);
    bool lancee() const { return m_lancee; }
    // Waits for the end: empty when committed, else the SQLSTATE of the
    // statement the server refused (the transaction rolled back).
    QString fin();

private:
    QByteArray m_conninfo;
    std::thread m_fil;
    bool m_lancee = false;
    QString m_etat;
};

}  // namespace testsupport
