#pragma once
// A delaying relay on loopback TCP, for the figures of a server far away:
// it accepts on 127.0.0.1 (a free port), connects each client to a server's
// TCP port there, and forwards both ways, each chunk read held for a set time
// before it is written on (chunks keep their order; one held does not hold
// back the next one's clock). A round trip then costs twice the delay more.
// The bench's own: blocking writes, a thread per connection, no TLS.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QtCore/QByteArray>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace mesure {

class Relais {
public:
    using Horloge = std::chrono::steady_clock;

    Relais(int portServeur, std::chrono::microseconds retard) : m_portServeur(portServeur), m_retard(retard)
    {
        m_ecoute = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = adresse(0);
        socklen_t taille = sizeof a;
        if (m_ecoute < 0 || ::bind(m_ecoute, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(m_ecoute, 16) != 0 || ::getsockname(m_ecoute, reinterpret_cast<sockaddr*>(&a), &taille) != 0)
            return;
        m_port = ntohs(a.sin_port);
        m_accueil = std::thread([this] { accueille(); });
    }
    ~Relais()
    {
        m_fin = true;
        if (m_ecoute >= 0)
            ::shutdown(m_ecoute, SHUT_RDWR);
        if (m_accueil.joinable())
            m_accueil.join();
        if (m_ecoute >= 0)
            ::close(m_ecoute);
        // Every connection cut: its readers wake up, its writers end.
        std::lock_guard<std::mutex> verrou(m_mutex);
        for (const std::unique_ptr<Liaison>& l : m_liaisons)
            l->coupe();
        m_liaisons.clear();
    }
    Relais(const Relais&) = delete;
    Relais& operator=(const Relais&) = delete;

    // The port to connect to on 127.0.0.1; 0 when the relay could not listen.
    int port() const { return m_port; }
    // The connections relayed so far.
    int liaisons()
    {
        std::lock_guard<std::mutex> verrou(m_mutex);
        return int(m_liaisons.size());
    }

private:
    static sockaddr_in adresse(int port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }
    static void sansAttente(int s)
    {
        const int un = 1;
        ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &un, sizeof un);
    }

    // A connection relayed by a thread of its own: each chunk read from one
    // side is stamped with its time of release and written to the other side
    // then, in order; the thread sleeps until the next release or the next
    // chunk (one wake-up for each, so the delay stays near the one asked).
    struct Liaison {
        int cote[2] = {-1, -1};  // the client, the server
        std::chrono::microseconds retard{};
        std::atomic<bool> fin{false};
        std::thread fil;

        void relaie()
        {
            ::prctl(PR_SET_TIMERSLACK, 1UL);
            std::deque<std::pair<Horloge::time_point, QByteArray>> file[2];  // toward each side
            bool ouvert[2] = {true, true};
            char tampon[65536];
            while (!fin && (ouvert[0] || ouvert[1] || !file[0].empty() || !file[1].empty())) {
                pollfd p[2];
                for (int k = 0; k < 2; ++k)
                    p[k] = {ouvert[k] ? cote[k] : -1, POLLIN, 0};
                timespec attente{};
                timespec* t = nullptr;
                for (int k = 0; k < 2; ++k)
                    if (!file[k].empty()) {
                        const auto reste = std::max(file[k].front().first - Horloge::now(), Horloge::duration::zero());
                        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(reste).count();
                        if (!t || ns < attente.tv_sec * 1000000000LL + attente.tv_nsec)
                            attente = {time_t(ns / 1000000000), long(ns % 1000000000)};
                        t = &attente;
                    }
                if (::ppoll(p, 2, t, nullptr) < 0 && errno != EINTR)
                    return;
                for (int k = 0; k < 2; ++k) {
                    if (!ouvert[k] || !(p[k].revents & (POLLIN | POLLHUP | POLLERR)))
                        continue;
                    const ssize_t n = ::read(cote[k], tampon, sizeof tampon);
                    if (n <= 0)
                        ouvert[k] = false;
                    else
                        file[1 - k].emplace_back(Horloge::now() + retard, QByteArray(tampon, qsizetype(n)));
                }
                for (int k = 0; k < 2; ++k) {
                    while (!file[k].empty() && file[k].front().first <= Horloge::now()) {
                        const QByteArray& o = file[k].front().second;
                        for (qsizetype fait = 0; fait < o.size();) {
                            const ssize_t n =
                                ::send(cote[k], o.constData() + fait, size_t(o.size() - fait), MSG_NOSIGNAL);
                            if (n <= 0)
                                return;
                            fait += n;
                        }
                        file[k].pop_front();
                    }
                    // A side that ended: the other is told once all it sent is through.
                    if (!ouvert[1 - k] && file[k].empty())
                        ::shutdown(cote[k], SHUT_WR);
                }
            }
        }
        void coupe()
        {
            fin = true;
            ::shutdown(cote[0], SHUT_RDWR);
            ::shutdown(cote[1], SHUT_RDWR);
            if (fil.joinable())
                fil.join();
            ::close(cote[0]);
            ::close(cote[1]);
        }
    };

    void accueille()
    {
        for (;;) {
            const int client = ::accept4(m_ecoute, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                if (m_fin)
                    return;
                continue;
            }
            const int serveur = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_in a = adresse(m_portServeur);
            if (serveur < 0 || ::connect(serveur, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
                ::close(client);
                if (serveur >= 0)
                    ::close(serveur);
                continue;
            }
            sansAttente(client);
            sansAttente(serveur);
            auto l = std::make_unique<Liaison>();
            l->cote[0] = client;
            l->cote[1] = serveur;
            l->retard = m_retard;
            Liaison* brut = l.get();
            l->fil = std::thread([brut] { brut->relaie(); });
            std::lock_guard<std::mutex> verrou(m_mutex);
            m_liaisons.push_back(std::move(l));
        }
    }

    int m_portServeur;
    std::chrono::microseconds m_retard;
    int m_ecoute = -1;
    int m_port = 0;
    std::atomic<bool> m_fin{false};
    std::thread m_accueil;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Liaison>> m_liaisons;
};

}  // namespace mesure
