#pragma once
// What the movement windows share: their remembered place and the making of
// their controls in twips.
#include "app/FormBase.h"

class QComboBox;
class QFont;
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
    // The program title in red at the top right, the notice line under it.
    void Entete(QLabel*& titre, QLabel*& notice, const QFont& police);

    // The movement date, the drinking window and the years, checked before a
    // save: the first fault is told, its box selected and focused; false then.
    struct ChampsDates {
        QLineEdit *Achat, *Apres, *Avant, *Garde, *Apo1, *Apo2;
        QString section;      // text section of the date and month messages
        int iconeDate;        // icon of the date message
        const char* cles[3];  // messages of the three years (full keys)
        bool* suspension;     // the windows' flag that holds their typing aids off
    };
    static bool ControleDates(const ChampsDates& c);

    // A field every movement needs has the tool-tip background colour.
    static void Principal(QWidget* w);

    // Going back to the report window hands no stock line and lets its list react again.
    void MontreFenetreDessous() override;
    void resizeEvent(QResizeEvent* e) override;

    int m_haut = 0, m_gauche = 0;
    QLabel* m_fond = nullptr;  // background picture, over the whole window
};
