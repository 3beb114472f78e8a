#pragma once
// What the dish, recipe and pairing windows share: the caption, the place
// kept in the Setting table and given back on each activation, the design
// size on a double-click, Esc and Enter.
#include <vector>

#include "app/FormBase.h"

class QLabel;
class QPushButton;

class FenetreAccord : public FormBase {
    Q_OBJECT
protected:
    FenetreAccord(const QString& nom, int largeur, int hauteur, QWidget* parent);

    // Caption of the window: program, database, owner.
    void Titre();
    // Registers the controls for resizing, then reads and applies the kept place.
    void Geometrie(const std::vector<QWidget*>& controles);
    // A label that gives the design size on a double-click.
    void TailleParDoubleClic(QLabel* label);
    // Answers Enter and Esc.
    QPushButton* m_defaut = nullptr;
    QPushButton* m_annule = nullptr;

    bool Form_QueryUnload() override;
    void Form_Activate() override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    int m_largeur, m_hauteur;
    int m_haut = 0, m_gauche = 0;  // the place taken at load
    QLabel* m_labelTaille = nullptr;
};
