#include <QtCore/QCoreApplication>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <gtest/gtest.h>

#include "platform/net/Net.h"
#include "platform/vb/Error.h"

namespace {

// A web server of one page on this machine: its head, then body bytes sent
// as fast as they are taken, up to `taille`.
class Serveur {
public:
    Serveur(QByteArray tete, qint64 taille) : m_tete(std::move(tete)), m_taille(taille)
    {
        m_serveur.listen(QHostAddress::LocalHost);
        QObject::connect(&m_serveur, &QTcpServer::newConnection, [this] {
            QTcpSocket* s = m_serveur.nextPendingConnection();
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                s->readAll();
                s->write(m_tete);
                envoie(s);
            });
            QObject::connect(s, &QTcpSocket::bytesWritten, s, [this, s] { envoie(s); });
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        });
    }
    QString adresse() const
    {
        return QStringLiteral("http://127.0.0.1:%1/vadu.ver").arg(m_serveur.serverPort());
    }
    qint64 envoye() const { return m_envoye; }

private:
    void envoie(QTcpSocket* s)
    {
        if (s->bytesToWrite() > 0 || m_envoye >= m_taille)
            return;
        const qint64 n = std::min<qint64>(1 << 16, m_taille - m_envoye);
        s->write(QByteArray(n, '7'));
        m_envoye += n;
    }
    QTcpServer m_serveur;
    QByteArray m_tete;
    qint64 m_taille;
    qint64 m_envoye = 0;
};

// An answer longer than the reader takes stops the reading there with an
// error: its memory stays bounded whatever the server sends.
TEST(ReadUrl, StopsAtItsBound)
{
    Serveur court("HTTP/1.1 200 OK\r\nContent-Length: 7\r\nConnection: close\r\n\r\n", 7);
    EXPECT_EQ(net::ReadUrl(court.adresse(), 5000), QStringLiteral("7777777"));

    // Three gigabytes announced, sent as long as they are read.
    const qint64 annonce = qint64(3) << 30;
    Serveur enorme("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(annonce) + "\r\n\r\n", annonce);
    try {
        net::ReadUrl(enorme.adresse(), 20000, 1 << 20);
        ADD_FAILURE();
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number, net::ErrAnswerTooLong);
    }
    EXPECT_LT(enorme.envoye(), qint64(64) << 20);

    // A redirection to a file of this machine is not followed.
    Serveur renvoi("HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n", 0);
    try {
        const QString lu = net::ReadUrl(renvoi.adresse(), 5000);
        EXPECT_FALSE(lu.contains(QStringLiteral("root:"))) << lu.toStdString();
    } catch (const vb::Error&) {
    }
}

}  // namespace
