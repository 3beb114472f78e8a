#pragma once
// Rack wizard, step 2: which cells of the grid exist.
#include "racks/wizard/EtapeCasier.h"

class FvaduX : public EtapeCasier {
    Q_OBJECT
public:
    explicit FvaduX(QWidget* parent = nullptr);
    // Shows the step modally; returns the step to run next (0: leave).
    static int Affiche(QWidget* parent);

    // Pointer on the picture, in its twips.
    void Picture1_MouseDown(Qt::MouseButton bouton, QPoint tw);
    void Picture1_MouseMove(QPoint tw);
    void Suivant_Click();
    void Precedent_Click();

protected:
    void Form_Load() override;
};
