#pragma once
// Exit cell picker: which of the stock line's cells the bottles of the exit leave.
#include <QtCore/QStringList>

#include "racks/pickers/FenetreCasier.h"

class FvaduZ4 : public FenetreCasier {
    Q_OBJECT
public:
    // lc: the candidate cells (position texts), left holding the cells chosen
    // in order (empty after Annuler or the close box). quantite: bottles of
    // the exit; nbCasesSorties: cells chosen for the exit in every rack,
    // changed by one per cell and restored when the choice is cancelled;
    // nbCasiers: racks in the exit window's list.
    FvaduZ4(QStringList& lc, int quantite, int32_t& nbCasesSorties, int nbCasiers, QWidget* parent = nullptr);

    // Opens the picker on the rack gRng staged in gFicRngmnt (modal); false
    // when the choice was cancelled.
    static bool Choisit(QStringList& lc, int quantite, int32_t& nbCasesSorties, int nbCasiers,
                        QWidget* parent = nullptr);

    QStringList List2;  // cells chosen in this opening
    int reste() const { return m_reste; }

    void Picture1_MouseDown(Qt::MouseButton bouton, QPoint tw) override;
    void Valider_Click();

protected:
    void Form_Load() override;
    void Form_Unload() override;
    bool RelitCasier() override;

private:
    QStringList& m_lc;
    int m_quantite;
    int32_t& m_nbCasesSorties;
    int32_t m_nbOuverture;
    int m_nbCasiers;
    int m_reste = 0;
    bool m_valide = false;
};
