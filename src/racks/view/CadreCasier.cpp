/*
 * Puts a rack picture in a scroll area and works out the frame's size, scroll bars included,
 * before placing it.
 */
#include "racks/view/CadreCasier.h"

#include <QtWidgets/QStyle>
#include <algorithm>

#include "racks/view/CasierVue.h"

CadreCasier::CadreCasier(CasierVue* vue, QWidget* parent) : QScrollArea(parent), m_vue(vue)
{
    setObjectName(vue->objectName() + QStringLiteral("Cadre"));
    setFrameShape(QFrame::NoFrame);
    // The scroll area leaves the picture's size alone, so Place has to set it.
    setWidgetResizable(false);
    setBackgroundRole(QPalette::Window);
    setWidget(vue);
}

QSize CadreCasier::Taille(int largeur, int hauteur) const
{
    const QSize image = m_vue->sizeHint();
    const int barre = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    int w = image.width();
    int h = image.height();
    bool verticale = h > hauteur;
    bool horizontale = w > largeur;
    if (verticale)
        w += barre;
    if (horizontale)
        h += barre;
    // One bar can take the room that then calls for the other.
    if (!horizontale && w > largeur) {
        // With 200 x 100 available and bars of 15, a picture of 195 x 120 becomes 210 wide through
        // its vertical bar, and so needs the horizontal one too.
        horizontale = true;
        h += barre;
    }
    if (!verticale && h > hauteur)
        w += barre;
    return {std::max(1, std::min(w, largeur)), std::max(1, std::min(h, hauteur))};
}

void CadreCasier::Place(int x, int y, const QSize& taille)
{
    m_vue->resize(m_vue->sizeHint());
    setGeometry(x, y, taille.width(), taille.height());
}
