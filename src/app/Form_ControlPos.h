#pragma once
// Keeps the controls of a resizable window placed relative to its client area.
// Each registered control keeps the left, top, width, height (twips) and font
// size it had when registered, with a move mode per property; every resize of
// the window while gRedimActif is on places it again from those values, so
// repeated resizing accumulates no rounding.
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <optional>
#include <vector>

// One registered control.
class Form_Control {
public:
    struct Proprietes {
        // Values at registration: twips, and points for the font.
        std::optional<double> Left, Top, Width, Height, FontSize;
        // 0 unchanged, 1 follows the change of size, 2 proportional,
        // 3 follows 4/5 of a change of width and 1/2 of a change of height.
        int MoveLeft = 0, MoveTop = 0, MoveWidth = 0, MoveHeight = 0;
        bool MoveFontSize = false;
    };
    QPointer<QWidget> Control;
    Proprietes Properties;
};

namespace controlpos {

// How far the client area has moved from its size at registration (twips).
struct Ecart {
    int dW = 0, dH = 0;                       // change of width and height
    int dW3 = 0, dH2 = 0;                     // dW / 1.25 and dH / 2, halves to even
    double rW = 0, rH = 0;                    // ratios of the client size to the start size
    bool rWValide = false, rHValide = false;  // false for a start size of 0
};
Ecart CalculeEcart(int largeurDepart, int hauteurDepart, double largeur, double hauteur);

// New value of one property under its mode, from its value at registration;
// horizontal says whether it is "Left"/"Width" or "Top"/"Height". Empty when
// the property stays as it is (mode 0 or unknown, or an undefined ratio).
std::optional<double> NouvelleValeur(double stockee, int mode, bool horizontal, const Ecart& e);

// The window state as 0 normal, 1 minimised, 2 maximised.
int EtatFenetre(const QWidget* w);

}  // namespace controlpos

class Form_ControlPos : public QObject {
    Q_OBJECT
public:
    explicit Form_ControlPos(QObject* parent = nullptr);
    ~Form_ControlPos() override;

    // Binds the window and takes its client size and state as the start;
    // any earlier registration is dropped. Resize events of the window reach
    // this object after the window's own resize handling has run.
    void Init(QWidget* frm);
    // Registers a control (nothing before Init).
    void Add(QWidget* ctl, int MoveLeft, int MoveTop, int MoveWidth, int MoveHeight, bool MoveFontSize);
    // Position, size and font proportional to the client area.
    void AddProp(QWidget* ctl);

    const std::vector<Form_Control>& Controles() const { return m_Controles; }

    // A band across the top of the window that the controls keep clear of (a
    // notice shown there, the widget bande): from now on they are placed in
    // the client area below it, as in a window that much shorter; 0 gives them
    // the whole window again. The band's widget is never placed as a control.
    // Nothing moves until the next resize.
    void SetBandeHaut(QWidget* bande, int px);
    int BandeHaut() const { return m_BandeHaut; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void m_Form_Resize();
    void Place(const Form_Control& item, const controlpos::Ecart& e);

    QPointer<QWidget> m_Form;
    std::vector<Form_Control> m_Controles;
    int m_LargeurDepart = 0;
    int m_HauteurDepart = 0;
    int m_EtatDernier = 0;
    QPointer<QWidget> m_Bande;
    int m_BandeHaut = 0;
};
