#pragma once
// A rack picture in a frame of its own: as large as the picture where the
// window leaves room for it, scrolled where it does not (a large rack on a
// small screen).
#include <QtWidgets/QScrollArea>

class CasierVue;

class CadreCasier : public QScrollArea {
    Q_OBJECT
public:
    CadreCasier(CasierVue* vue, QWidget* parent);
    // The frame's size for the picture within largeur x hauteur (pixels):
    // the picture's own size, less what does not fit, plus the bars it then needs.
    QSize Taille(int largeur, int hauteur) const;
    // The frame at x, y with that size, the picture at its own size inside.
    void Place(int x, int y, const QSize& taille);

private:
    CasierVue* m_vue;
};
