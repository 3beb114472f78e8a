#pragma once
// The label of the wine the opening window works on, shown read-only.
#include "labels/Etiquette.h"

#include "ui/consult/Consultation.h"

class FvaduN : public FEtiquette {
    Q_OBJECT
public:
    explicit FvaduN(QWidget* parent = nullptr);

    QLabel *Pays = nullptr, *Terroir = nullptr, *LApp = nullptr, *LCru = nullptr, *Lcat = nullptr,
           *LMil = nullptr;

    // Hides the caller and shows the window on the current selection (the
    // current stock line when the selection has no country), starting from
    // the label gEtiIdSel. Not modal.
    static FvaduN* Ouvre(QWidget* appelant);

protected:
    bool estH() const override { return false; }
    bool IdentiteChoisie(bool focus) override;
    void ChercheEtiquette() override;
    void EtiquetteChangee(int32_t id) override { gEtiIdSel = id; }
    void Form_Load() override;
    bool Form_QueryUnload() override;
};
