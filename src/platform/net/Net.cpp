/*
 * Fetches a document over HTTP and blocks the caller in a local event loop until the reply
 * finishes, so other events still run and one of them can call Cancel. The reply under way is
 * shared through a global pointer, set only while ReadUrl waits. A handler, when set, answers in
 * place of the network.
 */
#include "platform/net/Net.h"

#include <QtCore/QEventLoop>
#include <QtCore/QPointer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include "platform/vb/Error.h"

namespace net {
namespace {
std::function<QString(const QString&, int)>& handler()
{
    static std::function<QString(const QString&, int)> h;
    return h;
}
QPointer<QNetworkReply> gEnCours;
}  // namespace

QString ReadUrl(const QString& adresse, int delaiMs, qint64 maxOctets)
{
    if (handler())
        return handler()(adresse, delaiMs);
    QNetworkAccessManager acces;
    QNetworkRequest requete{QUrl(adresse)};
    requete.setTransferTimeout(delaiMs);
    requete.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reponse = acces.get(requete);
    gEnCours = reponse;
    // The answer is taken as it comes: beyond maxOctets the reading stops,
    // whatever the server says it sends.
    QByteArray octets;
    bool tropLong = false;
    auto lit = [&] {
        // Asks for one byte beyond the limit at most: with 1048576 allowed, a 1048577th is enough
        // to know the answer is too long. abort() then ends the reply, which quits the loop.
        octets += reponse->read(std::max<qint64>(0, maxOctets + 1 - octets.size()));
        if (octets.size() > maxOctets && !tropLong) {
            tropLong = true;
            reponse->abort();
        }
    };
    QObject::connect(reponse, &QIODevice::readyRead, reponse, lit);
    QEventLoop boucle;
    QObject::connect(reponse, &QNetworkReply::finished, &boucle, &QEventLoop::quit);
    if (!reponse->isFinished())
        boucle.exec();
    gEnCours = nullptr;
    // Takes what arrived after the last readyRead.
    if (!tropLong)
        lit();
    const auto erreur = reponse->error();
    const QString texte = reponse->errorString();
    reponse->deleteLater();
    // Tested before the reply's own error, since abort() also leaves one.
    if (tropLong)
        throw vb::Error{ErrAnswerTooLong, QStringLiteral("The answer is longer than %1 bytes").arg(maxOctets),
                        QStringLiteral("Inet")};
    if (erreur != QNetworkReply::NoError)
        throw vb::Error{35761, texte, QStringLiteral("Inet")};
    return QString::fromUtf8(octets);
}

void Cancel()
{
    if (gEnCours)
        gEnCours->abort();
}

void SetReadHandler(std::function<QString(const QString&, int)> h)
{
    handler() = std::move(h);
}

}  // namespace net
