#pragma once
// Geometry and fonts of controls as the original windows give them: twips and
// the original font names.
#include <QtCore/QString>
#include <QtGui/QFont>
#include <QtWidgets/QWidget>

namespace ui {

// Window borders and caption of a sizable or fixed window, in twips, included
// in a window's Width and Height.
inline constexpr int kCadreLargeurTw = 90;
inline constexpr int kCadreHauteurTw = 375;

// Places a control inside its parent's client area.
void SetGeometryTw(QWidget* w, int left, int top, int width, int height);
// A new control of type W on parent, named, placed in twips.
template <class W>
W* NouveauControle(QWidget* parent, const char* nom, int left, int top, int width, int height)
{
    auto* c = new W(parent);
    c->setObjectName(QString::fromUtf8(nom));
    SetGeometryTw(c, left, top, width, height);
    return c;
}
// Outer size of a top-level window (borders and caption included).
void SetWindowSizeTw(QWidget* w, int width, int height);
int WindowWidthTw(const QWidget* w);
int WindowHeightTw(const QWidget* w);
void MoveWindowTw(QWidget* w, int left, int top);
int WindowLeftTw(const QWidget* w);
int WindowTopTw(const QWidget* w);
// A top-level window widened, within its screen, so that the window manager's
// title bar shows its whole title: the title in the desktop's font made bold,
// with room for the bar's icon and buttons. Never narrowed.
void ElargitPourTitre(QWidget* w);

// The original font names map to the Liberation fonts, symbol fonts to DejaVu Sans.
QFont Police(const QString& nom, double taille, bool gras = false, bool italique = false);
QString FamillePolice(const QString& nom);

}  // namespace ui
