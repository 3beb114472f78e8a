/*
 * Passes bytes both ways between clients and a server on the loopback, holding each chunk in a
 * queue until it is due. One thread runs relaie in a fixed round: take the commands, write what is
 * due, drop ended connections, publish the counts, sleep in ppoll, then read. The commands change
 * the wanted settings under a mutex, wake the thread through an eventfd and wait until a round has
 * published their number. While the thread runs, the sockets, the queues and the settings in force
 * are its own and need no lock.
 */
#include "Relais.h"

#include "ServeurPg.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QtCore/QByteArray>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace testsupport {

namespace {

using Horloge = std::chrono::steady_clock;

// What the relay holds from one side before it stops reading it (the
// kernel's buffers, then the sender, wait for the rest).
constexpr qint64 PlafondEnAttente = qint64(8) << 20;
constexpr size_t TailleLecture = 256 * 1024;

sockaddr_in Local(int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Closes a socket with a reset instead of an orderly end.
void FermeBrutalement(int s)
{
    const linger sansAttente{1, 0};
    ::setsockopt(s, SOL_SOCKET, SO_LINGER, &sansAttente, sizeof sansAttente);
    ::close(s);
}

// A socket listening on 127.0.0.1:port, port 0 for one the kernel picks
// (port then says which); -1 on failure.
int Ecoute(int& port)
{
    // Non-blocking, since accueille accepts until nothing is left and would hang on the last try;
    // close-on-exec, so that no child process keeps the port taken.
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0)
        return -1;
    // The port is taken back after a refusal, while connections accepted on it live on.
    const int un = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &un, sizeof un);
    sockaddr_in a = Local(port);
    socklen_t taille = sizeof a;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s, 64) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &taille) != 0) {
        ::close(s);
        return -1;
    }
    port = ntohs(a.sin_port);
    return s;
}

}  // namespace

struct Relais::Etat {
    // Bytes read from one side, to be written to the other from du on; none: the
    // side's end, passed on as a shutdown.
    struct Morceau {
        Horloge::time_point du;
        QByteArray octets;
    };

    // One way of a connection.
    struct Sens {
        std::deque<Morceau> file;
        qsizetype ecrits = 0;  // of the first chunk, written already
        qint64 enAttente = 0;  // bytes held
        bool fini = false;     // the side read from has ended
        bool plein = false;    // the last write found the other side full
    };

    // A client's connection and the relay's own to the server.
    struct Liaison {
        int fd[2] = {-1, -1};  // the client, the server
        Sens sens[2];          // sens[k]: read from fd[k], written to fd[1 - k]
        // Once true, fd must not be used again: both are closed, or the server's has moved to
        // muets, and the kernel may have given the numbers to other sockets.
        bool morte = false;

        bool finie() const
        {
            return sens[0].fini && sens[1].fini && sens[0].file.empty() && sens[1].file.empty();
        }
    };

    struct Reglages {
        std::chrono::microseconds retard[2]{};  // toward the server, toward the client
        bool bloque = false;
        bool perdReponses = false;
        bool refuse = false;
        // Counters, not flags, since a cut is done once: coupes at 2 against coupesFaites at 1
        // cuts in this round, and the next finds 2 and 2 and does nothing.
        int coupes = 0;
        int laches = 0;
    };

    // This and the next three are set before the thread starts and left alone until it is joined,
    // so they are read without the mutex.
    QString connexionServeur;
    int portServeur = 0;
    int port = 0;
    int reveil = -1;  // an eventfd: a command came
    std::thread fil;

    // Shared with the commands, under mutex.
    mutable std::mutex mutex;
    mutable std::condition_variable signal;
    Reglages demandes;
    bool fin = false;     // the destructor's
    bool arrete = false;  // the thread's: it ended
    // Each command takes the next number here and waits for appliquees to reach it; with two
    // waiting as 4 and 5, one round that has seen 5 frees both.
    quint64 demandees = 0;
    quint64 appliquees = 0;
    bool ecouteOuverte = true;
    Comptes publies;

    // The relay's thread's own.
    int ecoute = -1;
    Reglages reglages;
    int coupesFaites = 0;
    int lachesFaits = 0;
    Comptes comptes;
    std::vector<std::unique_ptr<Liaison>> liaisons;
    std::vector<int> muets;  // the server's sides of the connections dropped silently

    void commande(const std::function<void(Reglages&)>& change);
    void reveille() const;
    std::optional<quint64> appliqueCommandes();
    void publie(quint64 vues);
    void relaie();
    void accueille();
    void lit(Liaison& l, int k, Horloge::time_point arrivee, char* tampon);
    void ecrit(Liaison& l, Horloge::time_point maintenant);
    static void abandonne(Liaison& l);
};

void Relais::Etat::reveille() const
{
    // The eventfd keeps its count until read, so a wake-up sent before the thread reaches ppoll is
    // not lost.
    const uint64_t un = 1;
    [[maybe_unused]] const ssize_t n = ::write(reveil, &un, sizeof un);
}

// Hands a change to the relay's thread and waits until it has taken it.
void Relais::Etat::commande(const std::function<void(Reglages&)>& change)
{
    if (!fil.joinable())
        return;
    std::unique_lock<std::mutex> verrou(mutex);
    change(demandes);
    const quint64 n = ++demandees;
    reveille();
    // The wait lets go of the mutex, which the thread needs to take the command. arrete frees the
    // caller when the thread has ended by itself, after a failed ppoll.
    signal.wait(verrou, [&] { return appliquees >= n || arrete; });
}

// The commands come into force; how many were seen (none: the relay ends).
std::optional<quint64> Relais::Etat::appliqueCommandes()
{
    std::lock_guard<std::mutex> verrou(mutex);
    if (fin)
        return std::nullopt;
    reglages = demandes;
    if (reglages.coupes != coupesFaites) {
        coupesFaites = reglages.coupes;
        for (const std::unique_ptr<Liaison>& l : liaisons)
            abandonne(*l);
    }
    if (reglages.laches != lachesFaits) {
        lachesFaits = reglages.laches;
        for (const std::unique_ptr<Liaison>& l : liaisons) {
            // Dead already through the cut above or a failed read in the last round, and not yet
            // erased: closing again could hit a descriptor reused since.
            if (l->morte)
                continue;
            FermeBrutalement(l->fd[0]);
            muets.push_back(l->fd[1]);
            l->morte = true;
        }
    }
    if (reglages.refuse && ecoute >= 0) {
        ::close(ecoute);
        ecoute = -1;
    } else if (!reglages.refuse && ecoute < 0) {
        // Ecoute writes to its argument, and port() reads the member from other threads without
        // the mutex: hence the copy. If listening fails, the next round tries again.
        int memePort = port;
        ecoute = Ecoute(memePort);
    }
    ecouteOuverte = ecoute >= 0;
    return demandees;
}

void Relais::Etat::publie(quint64 vues)
{
    std::lock_guard<std::mutex> verrou(mutex);
    comptes.ouvertes = int(liaisons.size());
    publies = comptes;
    appliquees = vues;
    signal.notify_all();
}

void Relais::Etat::relaie()
{
    // Timers to the microsecond: a delay of 1 ms stays 1 ms.
    ::prctl(PR_SET_TIMERSLACK, 1UL);
    std::vector<char> tampon(TailleLecture);
    std::vector<pollfd> p;
    std::vector<std::pair<Liaison*, int>> cotes;  // of p[2...]
    for (;;) {
        const std::optional<quint64> vues = appliqueCommandes();
        if (!vues)
            break;
        const Horloge::time_point maintenant = Horloge::now();
        for (const std::unique_ptr<Liaison>& l : liaisons)
            ecrit(*l, maintenant);
        // Dead connections have given up their descriptors already; those that ended in good order
        // are closed here. This comes before publie, so that coupe returns with none of the cut
        // ones counted as open.
        std::erase_if(liaisons, [](const std::unique_ptr<Liaison>& l) {
            if (!l->morte && l->finie()) {
                ::close(l->fd[0]);
                ::close(l->fd[1]);
                l->morte = true;
            }
            return l->morte;
        });
        publie(*vues);

        // Reads while there is room, writes where a side was full, wakes up
        // when the next chunk is due.
        p.assign({{reveil, POLLIN, 0}, {ecoute, POLLIN, 0}});
        cotes.clear();
        std::optional<Horloge::time_point> prochain;
        for (const std::unique_ptr<Liaison>& l : liaisons) {
            for (int k = 0; k < 2; ++k) {
                const Sens& s = l->sens[k];
                short evenements = 0;
                if (!s.fini && s.enAttente < PlafondEnAttente)
                    evenements |= POLLIN;
                // fd[k] is written by the other way, sens[1 - k]. Room is asked for only after a
                // full write, or a writable socket would end every ppoll at once.
                if (l->sens[1 - k].plein)
                    evenements |= POLLOUT;
                // No events: left out, or a hang-up would wake the loop forever.
                p.push_back({evenements ? l->fd[k] : -1, evenements, 0});
                cotes.emplace_back(l.get(), k);
                // Only the first chunk counts, as those behind it wait their turn. A stall needs
                // no timer, since reprend wakes the thread, nor does a full side, which POLLOUT
                // wakes.
                if (!reglages.bloque && !s.file.empty() && !s.plein &&
                    (!prochain || s.file.front().du < *prochain))
                    prochain = s.file.front().du;
            }
        }
        timespec attente{};
        if (prochain) {
            // A time already past becomes 0, since ppoll refuses a negative one and the loop would
            // end on it. A chunk due in 2.5 s gives 2 s and 500000000 ns.
            const auto ns = std::max<int64_t>(
                0, std::chrono::duration_cast<std::chrono::nanoseconds>(*prochain - Horloge::now()).count());
            attente = {time_t(ns / 1000000000), long(ns % 1000000000)};
        }
        if (::ppoll(p.data(), p.size(), prochain ? &attente : nullptr, nullptr) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (p[0].revents) {
            uint64_t n;
            [[maybe_unused]] const ssize_t lu = ::read(reveil, &n, sizeof n);
        }
        // Accepting may make liaisons grow, yet the pointers in cotes hold: the vector moves its
        // unique_ptr, not the Liaison objects. With ecoute at -1 ppoll skips the entry.
        if (p[1].revents)
            accueille();
        const Horloge::time_point arrivee = Horloge::now();
        for (size_t i = 0; i < cotes.size(); ++i) {
            const auto [l, k] = cotes[i];
            // A hang-up or an error is read too: recv then gives the end or the error, which is
            // how a refused connect to the server comes to light. Reading the client's side may
            // have ended the connection, so morte is looked at for each side.
            if (!l->morte && (p[i + 2].events & POLLIN) && (p[i + 2].revents & (POLLIN | POLLHUP | POLLERR)))
                lit(*l, k, arrivee, tampon.data());
        }
    }
    for (const std::unique_ptr<Liaison>& l : liaisons)
        abandonne(*l);
    liaisons.clear();
    for (const int s : muets)
        FermeBrutalement(s);
    muets.clear();
    std::lock_guard<std::mutex> verrou(mutex);
    publies.ouvertes = 0;
    arrete = true;
    signal.notify_all();
}

void Relais::Etat::accueille()
{
    for (;;) {
        const int client = ::accept4(ecoute, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0) {
            // A signal, or a client that gave up while queued, does not spoil the rest of the
            // queue. Other errors, the empty queue included, end the accepting for this round.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        ++comptes.acceptees;
        const int serveur = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const sockaddr_in a = Local(portServeur);
        // Connected when the first write goes through: until then writes wait.
        if (serveur < 0 || (::connect(serveur, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 &&
                            errno != EINPROGRESS)) {
            FermeBrutalement(client);
            if (serveur >= 0)
                ::close(serveur);
            continue;
        }
        // Without this the kernel may hold small packets back and add waits of its own to those
        // set by retarde.
        const int un = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &un, sizeof un);
        ::setsockopt(serveur, IPPROTO_TCP, TCP_NODELAY, &un, sizeof un);
        auto l = std::make_unique<Liaison>();
        l->fd[0] = client;
        l->fd[1] = serveur;
        liaisons.push_back(std::move(l));
    }
}

void Relais::Etat::lit(Liaison& l, int k, Horloge::time_point arrivee, char* tampon)
{
    // One read per side and round, so that a busy connection does not keep the others waiting.
    const ssize_t n = ::recv(l.fd[k], tampon, TailleLecture, 0);
    if (n < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            abandonne(l);  // a reset: the other side gets one too
        return;
    }
    Sens& s = l.sens[k];
    (k == 0 ? comptes.recusDuClient : comptes.recusDuServeur) += n;
    // Set even if the answers are thrown away: an ended socket stays readable, and polling it
    // again would spin the loop.
    s.fini = n == 0;
    if (k == 1 && reglages.perdReponses)
        return;
    // An end is queued as an empty chunk, behind the data and with the same delay, so it overtakes
    // nothing.
    s.file.push_back({arrivee + reglages.retard[k], QByteArray(tampon, qsizetype(n))});
    s.enAttente += n;
}

void Relais::Etat::ecrit(Liaison& l, Horloge::time_point maintenant)
{
    for (int k = 0; k < 2 && !l.morte; ++k) {
        Sens& s = l.sens[k];
        const int vers = l.fd[1 - k];
        s.plein = false;
        // Queue order wins over due times: behind a chunk due at 50 ms, one read at 10 ms with no
        // delay still goes out at 50 ms.
        while (!reglages.bloque && !s.file.empty() && s.file.front().du <= maintenant) {
            const QByteArray& octets = s.file.front().octets;
            if (octets.isEmpty()) {
                ::shutdown(vers, SHUT_WR);
                s.file.pop_front();
                continue;
            }
            // A partial write goes on from ecrits: of 262144 bytes with 100000 taken, the next
            // send offers 162144. MSG_NOSIGNAL turns a closed peer into an error here instead of a
            // SIGPIPE, which would by default kill the test.
            const ssize_t n =
                ::send(vers, octets.constData() + s.ecrits, size_t(octets.size() - s.ecrits), MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                if (errno != EAGAIN && errno != EWOULDBLOCK) {
                    abandonne(l);
                    return;
                }
                s.plein = true;
                break;
            }
            s.ecrits += n;
            s.enAttente -= n;
            (k == 0 ? comptes.livresAuServeur : comptes.livresAuClient) += n;
            if (s.ecrits == octets.size()) {
                s.file.pop_front();
                s.ecrits = 0;
            }
        }
    }
}

void Relais::Etat::abandonne(Liaison& l)
{
    if (l.morte)
        return;
    FermeBrutalement(l.fd[0]);
    FermeBrutalement(l.fd[1]);
    l.morte = true;
}

Relais::Relais(const QString& connexionServeur) : m(std::make_unique<Etat>())
{
    m->connexionServeur = connexionServeur;
    // No port in the string gives an empty capture, hence 0, and the thread is not started.
    static const QRegularExpression port(QStringLiteral("(?:^|\\s)port=(\\d+)"));
    m->portServeur = port.match(connexionServeur).captured(1).toInt();
    m->ecoute = Ecoute(m->port);
    m->reveil = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m->portServeur > 0 && m->ecoute >= 0 && m->reveil >= 0)
        m->fil = std::thread([e = m.get()] { e->relaie(); });
}

Relais::~Relais()
{
    if (m->fil.joinable()) {
        {
            std::lock_guard<std::mutex> verrou(m->mutex);
            m->fin = true;
        }
        m->reveille();
        m->fil.join();
    }
    // Only after the join: until then the thread may close or reopen ecoute.
    if (m->ecoute >= 0)
        ::close(m->ecoute);
    if (m->reveil >= 0)
        ::close(m->reveil);
}

bool Relais::pret() const
{
    return m->fil.joinable();
}

int Relais::port() const
{
    return m->port;
}

QString Relais::connexion(const QString& base) const
{
    QStringList paires = m->connexionServeur.split(u' ', Qt::SkipEmptyParts);
    const auto pose = [&](const QString& cle, const QString& valeur) {
        for (QString& paire : paires)
            if (paire.section(u'=', 0, 0) == cle) {
                paire = cle + u'=' + valeur;
                return;
            }
        paires << cle + u'=' + valeur;
    };
    pose(QStringLiteral("host"), QStringLiteral("127.0.0.1"));
    pose(QStringLiteral("port"), QString::number(m->port));
    if (!base.isEmpty())
        pose(QStringLiteral("dbname"), base);
    return paires.join(u' ');
}

QString Relais::adresse(const QString& base) const
{
    return AdresseCave(connexion(base));
}

void Relais::retarde(std::chrono::microseconds versServeur, std::chrono::microseconds versClient)
{
    m->commande([&](Etat::Reglages& r) {
        r.retard[0] = versServeur;
        r.retard[1] = versClient;
    });
}

void Relais::bloque()
{
    m->commande([](Etat::Reglages& r) { r.bloque = true; });
}

void Relais::reprend()
{
    m->commande([](Etat::Reglages& r) { r.bloque = false; });
}

void Relais::perdReponses(bool perdre)
{
    m->commande([&](Etat::Reglages& r) { r.perdReponses = perdre; });
}

void Relais::coupe()
{
    m->commande([](Etat::Reglages& r) {
        ++r.coupes;
        r.bloque = false;
    });
}

void Relais::lache()
{
    m->commande([](Etat::Reglages& r) {
        ++r.laches;
        r.bloque = false;
    });
}

bool Relais::refuse(bool refuser)
{
    m->commande([&](Etat::Reglages& r) { r.refuse = refuser; });
    // commande has waited for the round that tried to listen again, so ecouteOuverte is its
    // outcome.
    std::lock_guard<std::mutex> verrou(m->mutex);
    return refuser || m->ecouteOuverte;
}

Relais::Comptes Relais::comptes() const
{
    std::lock_guard<std::mutex> verrou(m->mutex);
    return m->publies;
}

bool Relais::attends(const std::function<bool(const Comptes&)>& condition,
                     std::chrono::milliseconds limite) const
{
    // condition runs with the mutex held: it must look at its argument only, as a call to
    // comptes() or to a command would lock the mutex twice. It is tried again each time a round
    // publishes.
    std::unique_lock<std::mutex> verrou(m->mutex);
    return m->signal.wait_for(verrou, limite, [&] { return condition(m->publies); });
}

}  // namespace testsupport
