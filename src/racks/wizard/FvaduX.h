#pragma once
// Rack wizard, step 2: which cells of the grid exist.
#include <QtCore/QStringList>
#include <map>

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

    // In a change, the bottles of a cell of the stored rack (by its place in
    // the grid): the colour of their wine and their names.
    struct Occupant {
        int32_t couleur = 0;
        QStringList noms;
    };
    const Occupant* OccupantDe(int ligne, int indexCase) const;
    // The note that cells in colour hold bottles (a change only).
    QLabel* Label5 = nullptr;

protected:
    void Form_Load() override;

private:
    void ChargeOccupants();
    std::map<std::pair<int, int>, Occupant> m_occupants;
};
