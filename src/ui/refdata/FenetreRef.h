#pragma once
// What the reference windows share: their texts, captions and boxes, the
// geometry kept under their name, and the base size given back by a
// double-click on the background.
#include "app/FormBase.h"

class QLabel;
class QLineEdit;

namespace refdata {
// The text of a language key.
QString texte(const char* cle);
// The address, phone and remarks boxes of a supplier's card from gFournisseur,
// and the supplier's type read into gTypFou.
void MontreFournisseur(QLineEdit* adr, QLineEdit* cpo, QLineEdit* vil, QLineEdit* tel, QLineEdit* fax,
                       QLineEdit* obs);
}  // namespace refdata

class FenetreRef : public FormBase {
    Q_OBJECT
protected:
    // largeur, hauteur: the base size in twips.
    FenetreRef(const QString& nom, const QString& codePile, QWidget* parent, int largeur, int hauteur);

    // A right-aligned caption and a text box, named and placed in twips.
    QLabel* Etiquette(const char* nom, int gauche, int haut, int largeur, int hauteur);
    QLineEdit* Boite(const char* nom, int gauche, int haut, int largeur, int hauteur);
    // At the end of a load: the base size, every control but those of
    // horsTaille following the window's size (captions first widened to their
    // text when elargit), a double-click on the window or on one of
    // clicTaille giving the base size, then the place and size kept.
    void Dimensionne(std::initializer_list<QWidget*> horsTaille = {},
                     std::initializer_list<QWidget*> clicTaille = {}, bool elargit = false);

    // Saves the geometry; a place not remembered never keeps the window open.
    bool Form_QueryUnload() override;

private:
    int m_largeur;
    int m_hauteur;
};
