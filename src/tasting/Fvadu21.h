#pragma once
// The tasting-sheet editor: choose a wine identity, tick its marks, save,
// delete or print the sheet of the current owner.
#include "db/access/Deg.h"
#include "tasting/FenetreDegust.h"

class Fvadu21 : public FenetreDegust {
    Q_OBJECT
public:
    explicit Fvadu21(QWidget* parent = nullptr);

    QPushButton* Enreg = nullptr;
    QPushButton* Suppr = nullptr;
    QPushButton* Init = nullptr;

    void Enreg_Degust();
    void Suppr_Degust();
    void Init_Click();
    void Label19_Click();

protected:
    void Form_Load() override;
    bool Form_QueryUnload() override;
    void Init_Examens() override;
    void PaysChoisi() override;
    void FicheAffichee() override;
    void LegendesBoutons() override;
    QList<QWidget*> BoutonsPropres() const override;

private:
    Rec_Deg m_lue;  // the sheet as shown
};

// The main window's tasting-sheet command: shows the editor modally from an
// empty selection (gSolIdSel 0).
void Ouvrir_Fvadu21(QWidget* parent = nullptr);
