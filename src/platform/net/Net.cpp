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

QString ReadUrl(const QString& adresse, int delaiMs)
{
    if (handler())
        return handler()(adresse, delaiMs);
    QNetworkAccessManager acces;
    QNetworkRequest requete{QUrl(adresse)};
    requete.setTransferTimeout(delaiMs);
    requete.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reponse = acces.get(requete);
    gEnCours = reponse;
    QEventLoop boucle;
    QObject::connect(reponse, &QNetworkReply::finished, &boucle, &QEventLoop::quit);
    if (!reponse->isFinished())
        boucle.exec();
    gEnCours = nullptr;
    const QByteArray octets = reponse->readAll();
    const auto erreur = reponse->error();
    const QString texte = reponse->errorString();
    reponse->deleteLater();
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
