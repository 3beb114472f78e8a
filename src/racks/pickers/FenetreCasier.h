#pragma once
// What the rack pickers share: the title, the rack picture with its
// occupation, the position under the pointer, the count, the legend and the
// two buttons; the layout read when the window loads.
#include <functional>

#include "app/FormBase.h"

class CadreCasier;
class CasierVue;
struct Rec_RDt;
class QGroupBox;
class QLabel;
class QPushButton;

// A container word for a count: plural from 2, else the singular rules of
// Italian and Catalan.
QString MotCompte(QString mot, int n);
// The placement key of a position text ("B, 7") in a rack.
Rec_RDt CelluleDe(const QString& position, int32_t rngId);

class FenetreCasier : public FormBase {
    Q_OBJECT
public:
    // The layout could not be read: the window closes after its message.
    bool illisible() const { return m_illisible; }

    QLabel* Label1;
    CasierVue* Picture1;
    // Picture1's frame, scrolled when the screen is too small for the rack.
    CadreCasier* Cadre1;
    QLabel* Label3;
    QLabel* Label2;
    QLabel* Label4;
    QGroupBox* Frame1;
    QLabel* Im[6];   // ImA … ImF
    QLabel* Lab[6];  // LabelA … LabelF
    QPushButton* Valider;
    QPushButton* Annul;

    // Pointer pressed over the picture (twips of the picture).
    virtual void Picture1_MouseDown(Qt::MouseButton bouton, QPoint tw) = 0;

protected:
    // What a press on the picture did (ClicCase).
    enum class Clic {
        Hors,    // not on a cell: nothing
        Epuise,  // left button with nothing left to pick: beep and message
        Aucune,  // right button before any pick: message
        Choisie,
        Rendue,
        Rien,         // on a cell that cannot be picked or given back
        AutreBouton,  // neither left nor right
    };
    // How a picker picks: a cell of colour libre becomes prise (its colour
    // as stored, or as read under the pointer when couleurLue).
    struct RegleChoix {
        int32_t libre;
        int32_t prise;
        bool couleurLue;
        const char* cleEpuise;  // message key: nothing left to pick
        const char* cleAucune;  // message key: nothing picked yet
    };
    // A left press picks the cell under the pointer (its position joins
    // choix, reste drops by one), a right press gives back a picked one.
    Clic ClicCase(Qt::MouseButton bouton, QPoint tw, QStringList& choix, int& reste, bool rienChoisi,
                  const RegleChoix& regle);
    // Count label after a press: empty and Valider enabled at 0.
    void MajCompte(int reste, const char* cleFin);
    // The layout shown is the one the rack's row holds now (read inside the
    // caller's transaction when it writes): the same cells, present or not.
    bool CasierInchange() const;
    // The rack was changed elsewhere since the window read it: the user is
    // told and the window draws it again as stored. False when it can no
    // longer be read (told; the window closes).
    bool CasierChangeAilleurs();
    // A save of what was picked on the rack drawn, run again when another
    // user's save won and offered again after a lost connection: each run one
    // transaction that first finds the rack stored as drawn (else change is
    // set and AbandonTransaction raised), then ecrire; the work file as it was
    // before each run. False when the user gave it up (nothing written).
    bool EcritSurCasier(const std::function<void()>& ecrire, bool& change);
    // The stored layout and its occupation read again and drawn; a window
    // whose choices lie on the cells takes them up again after the base's.
    virtual bool RelitCasier();

    FenetreCasier(const QString& nom, const QString& codePile, QWidget* parent);
    // Texts, the layout, its occupation and the window's size; false (message
    // shown) when the layout is unusable. The window takes the rack's size.
    bool ChargeCasier(const QString& titre);
    // The container word for a count (singular rules of Italian and Catalan):
    // the container given, else the stock line's (gSolde).
    QString MotContenant(int n) const;
    // Colours the occupied cells (the plans have their own rule).
    virtual void ChargeOccupation();
    // "n word text-of-key"
    QString TexteCompte(int n, const char* cleFin) const;
    void CentreImage();
    bool Form_QueryUnload() override;
    void Form_Unload() override;
    void resizeEvent(QResizeEvent* e) override;
    // Shows a window's modal session unless its load refused the layout.
    static void Execute(FenetreCasier& f);
    QString cle(const char* suffixe) const { return nom() + QLatin1String(suffixe); }

    static constexpr int kLargeurMin = 7470;
    static constexpr int kHauteurMin = 9000;
    bool m_illisible = false;
    bool m_charge = false;
    // The container the bottles are counted in.
    int32_t m_contenant = 0;
};
