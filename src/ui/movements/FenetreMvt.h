#pragma once
// What the movement windows share: their remembered place and the making of
// their controls in twips.
#include "app/FormBase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class FenetreMvt : public FormBase {
public:
    using FormBase::FormBase;

protected:
    // The place is taken from the window (in normal state) and put back at activation.
    void RetientPlace();
    void RevientPlace();
    // Close request: the place taken in normal state, the geometry stored.
    void RetientEtSauve();

    QLabel* Etiquette(const char* nom, int x, int y, int w, int h = 300);
    // saisie: the list also takes typed text; principal: a field every movement needs.
    QComboBox* Liste(const char* nom, int x, int y, int w, bool saisie, bool principal);
    QLineEdit* Texte(const char* nom, int x, int y, int w);
    QPushButton* Bouton(const char* nom, int x, int y, int w);
    // A field every movement needs has the tool-tip background colour.
    static void Principal(QWidget* w);

    // Going back to the report window hands no stock line and lets its list react again.
    void MontreFenetreDessous() override;
    void resizeEvent(QResizeEvent* e) override;

    int m_haut = 0, m_gauche = 0;
    QLabel* m_fond = nullptr;  // background picture, over the whole window
};
