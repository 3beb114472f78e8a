#pragma once
// Entry cell picker: the free cells of a rack where the bottles of the entry
// being typed will go.
#include <QtCore/QStringList>
#include <optional>

#include "racks/pickers/FenetreCasier.h"

class FvaduZ : public FenetreCasier {
    Q_OBJECT
public:
    // lc: the cells already chosen for this entry in this rack (position
    // texts), left holding the cells chosen (empty after Annuler).
    // quantite: bottles of the entry; dejaPlacees: cells recorded for the
    // entry in every rack; nbCasiers: racks in the entry window's list.
    FvaduZ(QStringList& lc, int quantite, int dejaPlacees, int nbCasiers, QWidget* parent = nullptr);

    // Opens the picker on the rack gRng staged in gFicRngmnt (modal); the
    // bottles are counted in contenant, the stock line's container when none.
    static void Choisit(QStringList& lc, int quantite, int dejaPlacees, int nbCasiers, QWidget* parent = nullptr,
                        std::optional<int32_t> contenant = {});

    void Picture1_MouseDown(Qt::MouseButton bouton, QPoint tw) override;
    void Valider_Click();
    void Annul_Click();
    int reste() const { return m_reste; }

protected:
    void Form_Load() override;
    bool RelitCasier() override;

private:
    void Marquer();
    // The cells chosen that are no longer free, or no longer in the rack, are
    // given back: the bottles they were for remain to be placed.
    void RendCasesPrises();
    QStringList& m_lc;
    int m_quantite;
    int m_dejaPlacees;
    int m_nbCasiers;
    int m_reste = 0;
};
