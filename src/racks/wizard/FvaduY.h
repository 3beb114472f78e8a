#pragma once
// Rack wizard, step 3: the finished rack, stored by Terminer.
#include "racks/wizard/EtapeCasier.h"

class FvaduY : public EtapeCasier {
    Q_OBJECT
public:
    explicit FvaduY(QWidget* parent = nullptr);
    // Shows the step modally; returns the step to run next (0: leave or stored).
    static int Affiche(QWidget* parent);

    QLabel* Label4;  // number of places
    QPushButton* Terminer() const { return Suivant; }

    void Picture1_MouseMove(QPoint tw);
    void Terminer_Click();
    void Precedent_Click();
    // Draws the finished rack and writes the count of places.
    void Dessiner_Apercu();

protected:
    void Form_Load() override;
};
