#pragma once
// Removing placements: cells of the stock line gSolde taken out of one rack.
#include <QtCore/QStringList>

#include "racks/pickers/FenetreCasier.h"

class FvaduZ5 : public FenetreCasier {
    Q_OBJECT
public:
    // lc: the line's cells in this rack (position texts).
    FvaduZ5(const QStringList& lc, QWidget* parent = nullptr);
    // Opens the window on the rack gRng staged in gFicRngmnt (modal).
    static void Retire(const QStringList& lc, QWidget* parent = nullptr);

    QStringList List2;  // cells picked, in order
    int reste() const { return m_reste; }
    int nbCasesLigne() const { return m_nbCases; }

    void Picture1_MouseDown(Qt::MouseButton bouton, QPoint tw) override;
    void Valider_Click();

protected:
    void Form_Load() override;
    bool RelitCasier() override;

private:
    // The line's cells among the occupied ones drawn blue, the count and Valider set.
    void Marquer();
    QStringList m_lc;
    int m_reste = 0;
    int m_ouverture = 0;
    int m_nbCases = 0;
};
