#pragma once
// What every window of the program does: the window-stack protocol, its text
// section, its geometry kept in the Setting table, and the program's own
// notion of activation.
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <functional>
#include <initializer_list>
#include <optional>

#include "app/Form_ControlPos.h"
#include "platform/ui/Modal.h"

class QAbstractButton;
class QAction;
class QKeyEvent;
class QMouseEvent;

// The largest place or size kept that is read, in twips (100,000 pixels: no
// desktop is that large); beyond, it is no place at all.
inline constexpr int kPlaceMaxTw = 1'500'000;
// Reads the place and size a window keeps under these keys (twips) and
// applies them (sizes at least the minimum; the window, once shown, is kept
// whole on the screen); a value that is no number or lies beyond
// kPlaceMaxTw gives the minimum size, centred. Returns what was applied; never raises.
// *gardee tells whether the stored place was usable.
QRect PlaceGardee(QWidget* w, const QString& cleHaut, const QString& cleGauche, const QString& cleH,
                  const QString& cleW, int hauteurMin, int largeurMin, bool* gardee = nullptr);

class FormBase : public QWidget {
    Q_OBJECT
public:
    // nom: the window's name (its text section); codePile: its code on the
    // window stack, empty for windows that never touch it.
    FormBase(const QString& nom, const QString& codePile, QWidget* parent = nullptr);
    ~FormBase() override;

    QString nom() const { return objectName(); }
    QString codePile() const { return m_codePile; }
    bool estCharge() const { return m_charge; }
    // Help topic of the window.
    int HelpContextID() const { return m_HelpContextID; }
    void setHelpContextID(int id) { m_HelpContextID = id; }

    // Load: stack push and text section, then the window's own load. When
    // that raises, the window is left unloaded, the stack and text section as
    // before, and the error goes to the caller.
    void Load();
    // Unload: the window's own checks (which may cancel), its unload, the stack
    // pop showing the window below, the text section restored. False when cancelled.
    bool Unload();

    // The largest window of the base proportions on a screen (twips): the full
    // width, centred vertically, or the full height, centred horizontally
    // (at the left edge when centreHorizontal is false).
    static QRect GeometrieMaximisee(const QSize& ecranTw, int largeurBase, int hauteurBase,
                                    bool centreHorizontal = true);

    // Keyboard of a window: Escape clicks its cancel button, Enter its default
    // button (each only when enabled and visible); a focused push button takes
    // Enter itself and a multi-line text box keeps it. Set once the controls
    // exist: unlike a key shortcut, the language texts cannot replace it.
    // Unset, the cancel button is the window's shown close or cancel button
    // (BoutonFermeture) and the default one its default push button.
    void setBoutonAnnuler(QAbstractButton* bouton);
    void setBoutonDefaut(QAbstractButton* bouton);
    // The button Escape presses now (nullptr when none).
    QAbstractButton* boutonAnnuler() const;
    // A window closed by a menu command: Escape runs it when no button serves.
    void setCommandeAnnuler(QAction* commande);
    // The same rule for a window that is not a FormBase (a QDialog calls it
    // from its keyPressEvent): true when the key pressed a button.
    static bool ToucheBouton(QKeyEvent* e, QAbstractButton* annuler, QAbstractButton* defaut);
    // Keys of any window: F1 shows the help page of aide, then ToucheBouton
    // with the given buttons, or those found in the window when none is given.
    static bool ToucheFenetre(QWidget* fenetre, QKeyEvent* e, int aide, QAbstractButton* annuler = nullptr,
                              QAbstractButton* defaut = nullptr);
    // The shown and enabled close or cancel button of a window (by its
    // control name: Annul, Fermer, Abandon...), nullptr when it has none.
    static QAbstractButton* BoutonFermeture(const QWidget* fenetre);

    // Where a window of outer size taille opens (pixels): a saved place moved
    // just enough for the whole window to be on the screen; without one,
    // centred on its owner (on the screen when it has none), then kept on it.
    static QPoint PlaceOuverture(const QSize& taille, const std::optional<QPoint>& placeSauvee,
                                 const QRect& ecran, const QRect& proprietaire = {});

    // Widens a control whose text needs more than its designed width (a
    // caption in a longer language); call before registering it for resizing.
    static void ElargitSelonTexte(QWidget* controle);

    // The size a window opens at (pixels, its frame excluded): the size it
    // asks for, within the free area of the screen less the window frame, and
    // no smaller than its minimum where the screen leaves room for it.
    static QSize TailleOuverture(const QSize& voulue, const QSize& minimum, const QRect& ecran);
    // The free area of the screen a window opens on: its owner's screen, else
    // the one under its place, else (and for no window) the first; tests give their own.
    static std::function<QRect(const QWidget* fenetre)> ZoneEcran;

    // F1 shows the help page of this context (0: the index); set by the help window.
    static std::function<void(int)> AfficheAide;

    // What places the controls on a resize (a notice at the top of the window
    // keeps them below it).
    Form_ControlPos& PlacementControles() { return m_ControlPos; }

    // Loaded windows, oldest first.
    static QList<FormBase*> Formes();
    static FormBase* Forme(const QString& nom);

signals:
    // No longer loaded: unloaded, whatever closed it, or its load failed.
    void Dechargee();

protected:
    virtual void Form_Load() {}
    virtual bool Form_QueryUnload() { return true; }
    virtual void Form_Unload() {}
    virtual void Form_Activate() {}
    // After the stack pop: shows the window whose code is now on top.
    virtual void MontreFenetreDessous();

    // Geometry kept under the window's name + "Top", "Left", "W", "H", in twips.
    // (some windows name the size keys otherwise, as "Height" and "Width",
    // and some keep their place under a shorter name: m_clePosition).
    // False when what is stored is no usable place (the window then opens centred at the minimum size).
    bool ChargeGeometrie(int hauteurMin, int largeurMin, const char* cleH = "H", const char* cleW = "W");
    void SauveGeometrie(const char* cleH = "H", const char* cleW = "W");
    // The place's keys (a window may name them "T" and "L").
    const char* m_cleTop = "Top";
    const char* m_cleLeft = "Left";
    // Base size, centred on the screen (a double-click on the window).
    void TailleDeBase();
    // A double-click on one of these controls, and on the window itself unless
    // surLaFenetre is false, gives the base size.
    void TailleParDoubleClic(std::initializer_list<QWidget*> controles = {}, bool surLaFenetre = true);

    // A resizable window: never smaller than its base size (twips); a maximise
    // request gives the largest size of the same proportions instead.
    void Redimensionnable(int largeurBase, int hauteurBase, bool centreHorizontal = true);
    // Moves and scales the registered controls on every resize.
    Form_ControlPos m_ControlPos;

    // Places the window once its load has sized and moved it: see
    // PlaceOuverture; placeSauvee when the Setting table held its place
    // (its name + "Left") before the load. Load calls it.
    void PlaceFenetre(bool placeSauvee);
    void GardePlaceOuverture();
    // Back to the place given at load (a window in its normal state only).
    void RetablitPlace();

    // A window opened modally over another working window only pops the stack.
    bool m_modaleSurFenetre = false;
    // Set when the load changes the stack itself (the main window).
    bool m_gerePile = true;
    // Start of the "Top" and "Left" keys, and of the size keys; empty: the window's name.
    QString m_clePosition;
    QString m_cleTaille;

    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QString m_codePile;
    QString m_sectionSauvee;
    bool m_charge = false;
    bool m_dechargement = false;
    int m_largeurBase = 0;
    int m_hauteurBase = 0;
    bool m_centreHorizontal = true;
    bool m_enRedim = false;
    QPointer<QAbstractButton> m_annuler;
    QPointer<QAbstractButton> m_defaut;
    QPointer<QAction> m_commandeAnnuler;
    // Shown once at least: only such a window keeps its place.
    bool m_montree = false;
    bool m_tailleParDoubleClic = false;
    QList<QPointer<QWidget>> m_controlesTaille;
    // The place given at load, and the one the window's own load had chosen.
    std::optional<QPoint> m_placeOuverture;
    QPoint m_placeChargee;
    int m_HelpContextID = 0;
};

// Loads a window of type F, shows it modally (through the modal runner) and
// unloads it when it closes.
// Loads and shows a window that deletes itself when it closes (the caller has hidden itself).
template <class F> F* OuvreFenetre(QWidget* parent = nullptr)
{
    auto* f = new F(parent);
    f->setAttribute(Qt::WA_DeleteOnClose);
    try {
        f->Load();
    } catch (...) {
        delete f;
        throw;
    }
    f->show();
    return f;
}

template <class F> void MontreModale(QWidget* parent = nullptr)
{
    F fenetre(parent);
    fenetre.Load();
    ui::ShowModal(&fenetre);
    fenetre.Unload();
}
