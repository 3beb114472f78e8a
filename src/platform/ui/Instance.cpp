#include "platform/ui/Instance.h"

#include <QtCore/QElapsedTimer>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <memory>
#include <unistd.h>

namespace ui {

namespace {
std::unique_ptr<QLocalServer> g_server;
std::function<QString(const QString&)> g_onRequest;

// A request and its answer are one line each; the texts travel encoded, so
// that any byte of a file name goes through.
constexpr char kOpen[] = "open ";
constexpr char kActivate[] = "activate";
constexpr char kRefused[] = "refused ";
constexpr char kTaken[] = "ok";
// How long a new start waits for the running one to answer.
constexpr int kAnswerMs = 10000;

QString serverName(const QString& key)
{
    return key + QLatin1Char('-') + QString::number(::getuid());
}

QByteArray encode(const QString& s)
{
    return s.toUtf8().toBase64();
}

QString decode(const QByteArray& b)
{
    return QString::fromUtf8(QByteArray::fromBase64(b.trimmed()));
}

// One line from the socket, waiting at most the time left.
QByteArray readLine(QLocalSocket& s, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!s.canReadLine()) {
        const int left = ms - int(clock.elapsed());
        if (left <= 0 || !s.waitForReadyRead(left))
            break;
    }
    return s.canReadLine() ? s.readLine() : QByteArray();
}

}  // namespace

bool AnotherInstanceRunning(const QString& key, const QString& request, QString* answer,
                            std::function<QString(const QString&)> onRequest)
{
    const QString name = serverName(key);
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(500)) {
        probe.write(request.isEmpty() ? QByteArray(kActivate) + '\n' : kOpen + encode(request) + '\n');
        probe.waitForBytesWritten(1000);
        // Coming to the front needs no answer.
        const QByteArray reply = request.isEmpty() ? QByteArray() : readLine(probe, kAnswerMs);
        if (answer)
            *answer = reply.startsWith(kRefused) ? decode(reply.mid(int(sizeof kRefused) - 1)) : QString();
        probe.disconnectFromServer();
        return true;
    }
    // Nobody answers: a server left by a crashed process is removed.
    QLocalServer::removeServer(name);
    g_onRequest = std::move(onRequest);
    g_server = std::make_unique<QLocalServer>();
    g_server->setSocketOptions(QLocalServer::UserAccessOption);
    g_server->listen(name);
    QObject::connect(g_server.get(), &QLocalServer::newConnection, [] {
        while (QLocalSocket* s = g_server->nextPendingConnection()) {
            QObject::connect(s, &QLocalSocket::readyRead, s, [s] {
                if (!s->canReadLine())
                    return;
                const QByteArray line = s->readLine().trimmed();
                QString asked;
                if (line.startsWith(kOpen))
                    asked = decode(line.mid(int(sizeof kOpen) - 1));
                else if (line != kActivate)
                    return;
                const QString refusal = g_onRequest ? g_onRequest(asked) : QString();
                s->write(refusal.isEmpty() ? QByteArray(kTaken) + '\n' : kRefused + encode(refusal) + '\n');
                s->flush();
            });
            QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        }
    });
    return false;
}

void ReleaseInstance()
{
    g_server.reset();
    g_onRequest = nullptr;
}

}  // namespace ui
