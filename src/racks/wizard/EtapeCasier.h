#pragma once
// What steps 2 and 3 of the rack wizard share: the heading, the rack picture
// centred in the window, the position under the pointer and three buttons.
#include "app/FormBase.h"
#include "platform/ui/Modal.h"
#include "racks/layout/Rangement.h"

class CadreCasier;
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
    // Texts of the step (cleSuivant: the forward button's key), then the
    // staged layout read as lecteur reads it and the heading; false, after
    // the message of an unusable layout, when it cannot be read.
    bool ChargeEtape(LecteurRangement lecteur, const char* cleSuivant);
    // The cell whose square holds a point of the picture (twips), rows and
    // columns limited to the last; false left of or above the first cell.
    bool CaseSous(QPoint tw, int& ligne, int& indexCase) const;
    // Loads a step, shows it modally unless its layout was refused, and
    // returns the step to run next.
    template <class Etape> static int AfficheEtape(QWidget* parent)
    {
        Etape f(parent);
        f.Load();
        if (f.estCharge() && !f.illisible())
            ui::ShowModal(&f);
        if (f.estCharge())
            f.Unload();
        return f.suivante();
    }
    // Sizes the window around the picture once the layout is read: the size
    // of this rack within the screen (never taller than it needs), whatever
    // size was saved; the saved place.
    void PlaceFenetre();
    void CentreImage();
    // Where the picture starts, and the room the controls below it take in a
    // window of that width (pixels).
    int HautImage() const;
    int Dessous(int largeur) const;
    bool Form_QueryUnload() override;
    void resizeEvent(QResizeEvent* e) override;

    static constexpr int kLargeur = 7470;
    static constexpr int kHauteur = 9000;
    // A count shown after the position (step 3).
    QLabel* m_compte = nullptr;
    // A note under the position, as wide as the window (step 2 of a change).
    QLabel* m_note = nullptr;
    // The picture's frame, scrolled when the screen is too small for it.
    CadreCasier* m_cadre = nullptr;
    int m_suivante = 0;
    bool m_charge = false;
    bool m_illisible = false;
};
