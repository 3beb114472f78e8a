#include "platform/ui/Instance.h"

#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <memory>
#include <unistd.h>

namespace ui {

namespace {
std::unique_ptr<QLocalServer> g_server;
std::function<void()> g_onActivate;

QString serverName(const QString& key)
{
    return key + QLatin1Char('-') + QString::number(::getuid());
}
}  // namespace

bool AnotherInstanceRunning(const QString& key, std::function<void()> onActivate)
{
    const QString name = serverName(key);
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(500)) {
        probe.write("activate\n");
        probe.waitForBytesWritten(1000);
        probe.disconnectFromServer();
        return true;
    }
    // Nobody answers: a server left by a crashed process is removed.
    QLocalServer::removeServer(name);
    g_onActivate = std::move(onActivate);
    g_server = std::make_unique<QLocalServer>();
    g_server->setSocketOptions(QLocalServer::UserAccessOption);
    g_server->listen(name);
    QObject::connect(g_server.get(), &QLocalServer::newConnection, [] {
        while (QLocalSocket* s = g_server->nextPendingConnection()) {
            QObject::connect(s, &QLocalSocket::readyRead, s, [s] {
                if (s->readAll().startsWith("activate") && g_onActivate)
                    g_onActivate();
            });
            QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        }
    });
    return false;
}

void ReleaseInstance()
{
    g_server.reset();
    g_onActivate = nullptr;
}

}  // namespace ui
