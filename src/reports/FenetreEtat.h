#pragma once
// What the report road's windows share: their base size back on a
// double-click, and an opening that deletes the window once unloaded.
#include "app/FormBase.h"

class QLabel;
class QPushButton;

class FenetreEtat : public FormBase {
    Q_OBJECT
public:
    using FormBase::FormBase;
    // Deleted once unloaded (a window opened by its opener).
    bool detruireApres = false;

protected:
    // A push button in "Tahoma" 11.25, 465 twips high, placed in twips.
    QPushButton* Bouton(const char* nom, int gauche, int haut, int largeur);
    // A label placed in twips in parent (the window when none).
    QLabel* Etiquette(const char* nom, int gauche, int haut, int largeur, int hauteur, Qt::Alignment alignement,
                      QWidget* parent = nullptr);

    void Form_Unload() override;
};

// Loads and shows a window of type F that deletes itself once unloaded.
template <class F> F* OuvreEtat(QWidget* parent)
{
    auto* f = new F(parent);
    f->detruireApres = true;
    f->Load();
    f->show();
    return f;
}
