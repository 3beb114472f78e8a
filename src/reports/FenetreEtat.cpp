/*
 * Builds a report window's buttons and labels at twip positions, and ends the life of the windows
 * that OuvreEtat flags for deletion.
 */
#include "reports/FenetreEtat.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "platform/ui/Twips.h"

QPushButton* FenetreEtat::Bouton(const char* nom, int gauche, int haut, int largeur)
{
    auto* b = ui::NouveauControle<QPushButton>(this, nom, gauche, haut, largeur, 465);
    b->setFont(ui::Police(QStringLiteral("Tahoma"), 11.25));
    return b;
}

QLabel* FenetreEtat::Etiquette(const char* nom, int gauche, int haut, int largeur, int hauteur,
                               Qt::Alignment alignement, QWidget* parent)
{
    auto* e = ui::NouveauControle<QLabel>(parent ? parent : this, nom, gauche, haut, largeur, hauteur);
    e->setAlignment(alignement);
    return e;
}

void FenetreEtat::Form_Unload()
{
    // deleteLater waits for the event loop, so unload code still running on this object can
    // finish.
    if (detruireApres)
        deleteLater();
}
