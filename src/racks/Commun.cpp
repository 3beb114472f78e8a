/*
 * Turns language keys, count words and cell colours into what a rack window shows; nothing is kept
 * between calls, so each plural follows the language in force at that moment.
 */
#include "racks/Commun.h"

#include <QtGui/QPainter>

#include "base/EtatRapport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "db/access/Client.h"
#include "racks/layout/Rangement.h"
#include "racks/view/CasierVue.h"

QString TexteCasier(const QString& cle)
{
    return Lire_Lang(cle);
}

QString PlurielCasier(const QString& mot, bool remplaceNeerlandais)
{
    if (gLangue == QLatin1String("Italian"))
        return mot.left(mot.size() - 1) + u'e';
    if (gLangue == QLatin1String("Dutch"))
        return (remplaceNeerlandais ? mot.left(mot.size() - 1) : mot) + QStringLiteral("sen");
    return mot + u's';
}

void MessageRangementIllisible(const QString& section)
{
    AffMessage(Lire_Lang(section + QStringLiteral("1194mes")), 0, Lire_Lang(section + QStringLiteral("0562tit")));
}

QPixmap PastilleCouleur(int32_t bgr, int taillePx)
{
    QPixmap p(taillePx, taillePx);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::black);
    g.setBrush(CouleurBgr(bgr));
    // The half-pixel inset keeps the one-pixel outline whole inside the picture: at 14 pixels the
    // circle runs from 0.5 to 13.5.
    g.drawEllipse(QRectF(0.5, 0.5, taillePx - 1.0, taillePx - 1.0));
    return p;
}
