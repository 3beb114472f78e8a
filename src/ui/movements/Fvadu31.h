#pragma once
// Undoing one entry or exit of bottles.
#include <vector>

#include "ui/movements/FenetreMvt.h"

class QComboBox;
class QLabel;
class QPushButton;
struct Rec_RDt;
struct Rec_Solde;

class Fvadu31 : public FenetreMvt {
    Q_OBJECT
public:
    explicit Fvadu31(QWidget* parent = nullptr);

    QComboBox *LPays, *LTer, *LApp, *LCru, *LCat, *LMil, *LCnt, *LMvt;
    QPushButton *Valider, *Fermer;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9, *FormName;

    void Init_Listes();
    void Remplir_Mouvements();
    void Supprimer_Mouvement();
    void LPays_Click();
    void LTer_Click();
    void LApp_Click();
    void LCru_Click();
    void LCat_Click();
    void LMil_Click();
    void LCnt_Click();
    void LMvt_Click();
    // The lists read again after another user's movements, each choice kept
    // while it is still there.
    void Relire();

    static constexpr int kLargeur = 9735, kHauteur = 5160;
    // An item of the movement list: date, quantity, kind text, 20 blanks and the kind letter.
    static QString TexteMouvement(double date, int32_t quantite, bool entree);

protected:
    void Form_Load() override;
    bool Form_QueryUnload() override;
    void Form_Activate() override;

private:
    void creeControles();
    // Empties the lists below l in the cascade and disables Valider.
    void VideSous(QComboBox* l);
    void UnSeul(QComboBox* l);
    // The question naming the movement chosen; true for Yes.
    bool Confirme();
    // The cells to free with the entry chosen, when the line would keep more
    // cells than bottles: asked, then picked rack by rack. False: nothing is to be deleted.
    bool CasesALiberer(std::vector<Rec_RDt>& cases);
    // After an exit undone: the bottles of the line with no cell told, and
    // the rack chooser offered.
    void OffrePlacement(const Rec_Solde& ligne);
};

// Opens the deletion window; the caller has hidden itself. It deletes itself when it closes.
Fvadu31* Ouvrir_Fvadu31(QWidget* parent = nullptr);
