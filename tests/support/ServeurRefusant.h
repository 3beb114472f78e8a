#pragma once
// A server on 127.0.0.1 that speaks just enough of PostgreSQL's protocol to
// refuse every login with one error: its SQLSTATE, its text and the server's
// function that refused, as the server sends them. For refusals the run's
// server cannot give (one starting up) or in words it does not speak.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QtEndian>
#include <atomic>
#include <thread>

namespace testsupport {

class ServeurRefusant {
public:
    // fonction "": the error names no place in the server's code.
    ServeurRefusant(const char* etat, const QString& texte, const char* fonction = "")
    {
        QByteArray champs;
        const auto champ = [&champs](char type, const QByteArray& valeur) {
            champs += type;
            champs += valeur;
            champs += '\0';
        };
        champ('S', "FATAL");
        champ('V', "FATAL");
        champ('C', etat);
        champ('M', texte.toUtf8());
        if (*fonction) {
            champ('F', "postmaster.c");
            champ('L', "1");
            champ('R', fonction);
        }
        champs += '\0';
        m_refus = 'E' + entier(quint32(champs.size() + 4)) + champs;

        m_ecoute = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t taille = sizeof a;
        if (m_ecoute < 0 || ::bind(m_ecoute, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(m_ecoute, 8) != 0 ||
            ::getsockname(m_ecoute, reinterpret_cast<sockaddr*>(&a), &taille) != 0)
            return;
        m_port = ntohs(a.sin_port);
        m_fil = std::thread([this] { sert(); });
    }
    ~ServeurRefusant()
    {
        m_fin = true;
        if (m_fil.joinable())
            m_fil.join();
        if (m_ecoute >= 0)
            ::close(m_ecoute);
    }
    ServeurRefusant(const ServeurRefusant&) = delete;
    ServeurRefusant& operator=(const ServeurRefusant&) = delete;

    // 0 when it could not listen.
    int port() const { return m_port; }
    // A cellar's address there, over the network, encrypted as sslmode says.
    QString adresse(const char* sslmode = "disable") const
    {
        return QStringLiteral("postgresql://lea@127.0.0.1:%1/cave?sslmode=%2")
            .arg(m_port)
            .arg(QLatin1String(sslmode));
    }

private:
    static QByteArray entier(quint32 n)
    {
        const quint32 b = qToBigEndian(n);
        return QByteArray(reinterpret_cast<const char*>(&b), 4);
    }
    // Waits for the socket to be readable while the server lives.
    bool attend(int s) const
    {
        for (;;) {
            pollfd p{s, POLLIN, 0};
            const int n = ::poll(&p, 1, 50);
            if (n > 0)
                return true;
            if (n < 0 || m_fin)
                return false;
        }
    }
    bool lit(int s, char* dans, qsizetype n) const
    {
        while (n > 0) {
            if (!attend(s))
                return false;
            const ssize_t lus = ::recv(s, dans, size_t(n), 0);
            if (lus <= 0)
                return false;
            dans += lus;
            n -= lus;
        }
        return true;
    }
    void sert()
    {
        while (attend(m_ecoute)) {
            const int c = ::accept4(m_ecoute, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0)
                continue;
            // An encryption asked (TLS, GSS) is declined; the login that follows is refused.
            for (;;) {
                char tete[8];
                if (!lit(c, tete, 8))
                    break;
                const quint32 longueur = qFromBigEndian<quint32>(tete);
                const quint32 code = qFromBigEndian<quint32>(tete + 4);
                if (code == 80877103 || code == 80877104) {
                    ::send(c, "N", 1, MSG_NOSIGNAL);
                    continue;
                }
                QByteArray reste(qsizetype(longueur > 8 && longueur < 10000 ? longueur - 8 : 0), '\0');
                if (!lit(c, reste.data(), reste.size()))
                    break;
                ::send(c, m_refus.constData(), size_t(m_refus.size()), MSG_NOSIGNAL);
                break;
            }
            ::close(c);
        }
    }

    QByteArray m_refus;
    int m_ecoute = -1;
    int m_port = 0;
    std::atomic<bool> m_fin{false};
    std::thread m_fil;
};

}  // namespace testsupport
