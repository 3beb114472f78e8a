#include "platform/ui/Twips.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <algorithm>

#include "platform/vb/Vb.h"

namespace ui {

using vb::pxToTwips;
using vb::twipsToPx;

void SetGeometryTw(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(twipsToPx(left), twipsToPx(top), twipsToPx(width), twipsToPx(height));
}

void SetWindowSizeTw(QWidget* w, int width, int height)
{
    w->resize(qMax(1, twipsToPx(width - kCadreLargeurTw)), qMax(1, twipsToPx(height - kCadreHauteurTw)));
}

int WindowWidthTw(const QWidget* w)
{
    return pxToTwips(w->width()) + kCadreLargeurTw;
}
int WindowHeightTw(const QWidget* w)
{
    return pxToTwips(w->height()) + kCadreHauteurTw;
}
void MoveWindowTw(QWidget* w, int left, int top)
{
    w->move(twipsToPx(left), twipsToPx(top));
}
int WindowLeftTw(const QWidget* w)
{
    return pxToTwips(w->x());
}
int WindowTopTw(const QWidget* w)
{
    return pxToTwips(w->y());
}

QString FamillePolice(const QString& nom)
{
    const QString n = nom.trimmed().toLower();
    if (n == u"times new roman")
        return QStringLiteral("Liberation Serif");
    if (n == u"courier new" || n == u"courier")
        return QStringLiteral("Liberation Mono");
    if (n.startsWith(u"wingdings") || n == u"symbol" || n == u"webdings")
        return QStringLiteral("DejaVu Sans");
    // Arial, Tahoma, MS Sans Serif, Verdana and the rest.
    return QStringLiteral("Liberation Sans");
}

QFont Police(const QString& nom, double taille, bool gras, bool italique)
{
    QFont f(FamillePolice(nom));
    f.setPointSizeF(taille);
    f.setBold(gras);
    f.setItalic(italique);
    return f;
}

void ElargitPourTitre(QWidget* w)
{
    QFont police = QApplication::font();
    police.setBold(true);
    const QFontMetrics fm(police);
    // The icon, three buttons and the margins of the bar.
    const int voulue = fm.horizontalAdvance(w->windowTitle()) + 8 * fm.height();
    const int largeur = std::max(w->width(), voulue);
    if (largeur == w->width())
        return;
    const QScreen* ecran = w->screen();
    if (!ecran) {
        w->resize(largeur, w->height());
        return;
    }
    // Whole on its screen: moved left as far as it grew past the edge.
    const QRect r = ecran->availableGeometry();
    w->resize(std::min(largeur, r.width()), w->height());
    if (w->x() + w->width() > r.right() + 1)
        w->move(std::max(r.left(), r.right() + 1 - w->width()), w->y());
}

}  // namespace ui
