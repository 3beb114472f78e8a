#pragma once
// What steps 2 and 3 of the rack wizard share: the heading, the rack picture
// centred in the window, the position under the pointer and three buttons.
#include "app/FormBase.h"

class CasierVue;
class QLabel;
class QPushButton;

class EtapeCasier : public FormBase {
    Q_OBJECT
public:
    int suivante() const { return m_suivante; }
    // The layout could not be read: the window closes after its message.
    bool illisible() const { return m_illisible; }

    QLabel* Label1;
    CasierVue* Picture1;
    QLabel* Label3;
    QLabel* Label2;
    QPushButton* Precedent;
    QPushButton* Suivant;  // "Terminer" in step 3
    QPushButton* Annul;

protected:
    // boutonSuivant: the object name of the forward button.
    EtapeCasier(const QString& nom, const char* boutonSuivant, QWidget* parent);
    // Sizes the window around the picture once the layout is read.
    void PlaceFenetre();
    void CentreImage();
    bool Form_QueryUnload() override;
    void resizeEvent(QResizeEvent* e) override;

    static constexpr int kLargeur = 7470;
    static constexpr int kHauteur = 9000;
    // A count shown after the position (step 3).
    QLabel* m_compte = nullptr;
    int m_suivante = 0;
    bool m_charge = false;
    bool m_illisible = false;
};
