#include "reports/FenetreEtat.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "platform/ui/Twips.h"

QPushButton* FenetreEtat::Bouton(const char* nom, int gauche, int haut, int largeur)
{
    auto* b = new QPushButton(this);
    b->setObjectName(QLatin1String(nom));
    b->setFont(ui::Police(QStringLiteral("Tahoma"), 11.25));
    ui::SetGeometryTw(b, gauche, haut, largeur, 465);
    return b;
}

QLabel* FenetreEtat::Etiquette(const char* nom, int gauche, int haut, int largeur, int hauteur,
                               Qt::Alignment alignement, QWidget* parent)
{
    auto* e = new QLabel(parent ? parent : this);
    e->setObjectName(QLatin1String(nom));
    e->setAlignment(alignement);
    ui::SetGeometryTw(e, gauche, haut, largeur, hauteur);
    return e;
}

void FenetreEtat::Form_Unload()
{
    if (detruireApres)
        deleteLater();
}
