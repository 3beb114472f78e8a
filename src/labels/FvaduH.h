#pragma once
// The label of any wine, put together from six lists of criteria.
#include "labels/Etiquette.h"

class QComboBox;

class FvaduH : public FEtiquette {
    Q_OBJECT
public:
    explicit FvaduH(QWidget* parent = nullptr);

    QComboBox *LPays = nullptr, *LTer = nullptr, *LApp = nullptr, *LCru = nullptr, *LCat = nullptr,
              *LMil = nullptr;

    void LPays_Click();
    void LTer_Click();
    void LApp_Click();
    void LCru_Click();
    void LMil_Click();
    void LCat_Click();

    // Hides the caller and shows the window, on the stock line gSolIdSel
    // when it is not 0. Not modal.
    static FvaduH* Ouvre(QWidget* appelant);

protected:
    bool estH() const override { return true; }
    bool IdentiteChoisie(bool focus) override;
    void ChercheEtiquette() override;
    bool PeutAfficher() const override;
    void Form_Load() override;
    void Form_Unload() override;

private:
    // Chooses the entry of a list equal to a label (its click runs, even on
    // the entry already chosen); nothing when no entry matches.
    void Positionne(QComboBox* liste, const QString& libelle);
    void Choisit(QComboBox* liste, int index);
    void Clic(QComboBox* liste);
    QComboBox* creeListe(const char* n, int g, int t, int w);
    QStringList m_idsCru;  // wine ids of LCru's entries
};
