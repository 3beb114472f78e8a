#pragma once
// The tasting-sheet viewer: shows the current owner's stored sheet of a wine
// and vintage, only the recorded marks enabled; it never writes a sheet.
#include "tasting/FenetreDegust.h"

class Fvadu42 : public FenetreDegust {
    Q_OBJECT
public:
    explicit Fvadu42(QWidget* parent = nullptr);

protected:
    void Form_Load() override;
    bool Form_QueryUnload() override;
    void Init_Examens() override;
    void FicheAffichee() override;
    void LegendesBoutons() override {}
    QList<QWidget*> BoutonsPropres() const override { return {}; }

private:
    // Chooses the six lists on the wine identity of the sheet in gDeg.
    void Preselection();
};

// The stock sheet's button: shows the viewer modally; with gSolIdSel not 0 it
// opens on the wine and vintage of the sheet in gDeg.
void Ouvrir_Fvadu42(QWidget* parent = nullptr);
// The main window's consultation command: the viewer from an empty selection.
void Consulter_Fvadu42(QWidget* parent = nullptr);
