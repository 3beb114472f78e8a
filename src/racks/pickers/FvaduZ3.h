#pragma once
// Placing a stock line: free cells of one rack given to the bottles of gSolde
// not yet placed (gResteARanger).
#include <QtCore/QStringList>

#include "racks/pickers/FenetreCasier.h"

#include "base/EtatRapport.h"

class FvaduZ3 : public FenetreCasier {
    Q_OBJECT
public:
    explicit FvaduZ3(QWidget* parent = nullptr);
    // Opens the window on the rack gRng staged in gFicRngmnt (modal); whether
    // cells were stored.
    static bool Place(QWidget* parent = nullptr);

    QStringList LC;  // cells picked, in order
    int reste() const { return m_reste; }

    void Picture1_MouseDown(Qt::MouseButton bouton, QPoint tw) override;
    void Valider_Click();

protected:
    void Form_Load() override;
    bool RelitCasier() override;

private:
    int m_reste = 0;
    bool m_place = false;
};
