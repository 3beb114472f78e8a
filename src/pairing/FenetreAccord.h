#pragma once
// What the dish, recipe and pairing windows share: the caption, the place
// kept in the Setting table and given back on each activation, the design
// size on a double-click.
#include <vector>

#include "app/FormBase.h"

class FenetreAccord : public FormBase {
    Q_OBJECT
protected:
    FenetreAccord(const QString& nom, int largeur, int hauteur, QWidget* parent);

    // Caption of the window: program, database, owner.
    void Titre();
    // Registers the controls for resizing, then reads and applies the kept place.
    void Geometrie(const std::vector<QWidget*>& controles);

    bool Form_QueryUnload() override;
    void Form_Activate() override;

private:
    int m_largeur, m_hauteur;
    int m_haut = 0, m_gauche = 0;  // the place taken at load
};
