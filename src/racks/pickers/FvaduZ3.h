#pragma once
// Placing a stock line: free cells of one rack given to the bottles of gSolde
// not yet placed (gResteARanger).
#include <QtCore/QStringList>

#include "racks/pickers/FenetreCasier.h"

// Bottles of the stock line sent to the racks still to place; negative when
// more are placed than in stock.
extern int32_t gResteARanger;
// Set to -1 when the report window must run its report again.
extern int16_t gRafraichirEtat;

class FvaduZ3 : public FenetreCasier {
    Q_OBJECT
public:
    explicit FvaduZ3(QWidget* parent = nullptr);
    // Opens the window on the rack gRng staged in gFicRngmnt (modal).
    static void Place(QWidget* parent = nullptr);

    QStringList LC;  // cells picked, in order
    int reste() const { return m_reste; }

    void Picture1_MouseDown(Qt::MouseButton bouton, QPoint tw) override;
    void Valider_Click();

protected:
    void Form_Load() override;

private:
    int m_reste = 0;
};
