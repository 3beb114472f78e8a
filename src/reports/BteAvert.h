#pragma once
// The print confirmation of the report window, and the printout of the report.
#include "app/FormBase.h"

class QCheckBox;
class QLabel;
class QPushButton;

class BteAvert : public FormBase {
    Q_OBJECT
public:
    explicit BteAvert(QWidget* parent = nullptr);

    QLabel* Etiquette2 = nullptr;
    QCheckBox* R_V = nullptr;
    QLabel* Etiquette1 = nullptr;
    QPushButton* Continuer = nullptr;
    QLabel* Etiquette3 = nullptr;
    QPushButton* Annul = nullptr;

    void Continuer_Click();
    void Annul_Click();
    // Prints every row of the report; false when it was cancelled or failed.
    bool ImprimerEtat();
    // Rule positions after the level columns of the last page (twips).
    const std::vector<int>& reglesNiveaux() const { return m_regles; }
    // No usable printer was found when the window loaded (already reported).
    bool sansImprimante() const { return m_sansImprimante; }

protected:
    void Form_Load() override;

private:
    void creeControles();
    void EnTete();
    void FinPage();
    bool m_enCours = false;
    bool m_annule = false;
    bool m_sansImprimante = false;
    int m_page = 0;
    int m_y0 = 0;
    std::vector<int> m_regles;
    QString m_etape;
};

// The print command of the report window: the confirmation, shown modally.
void MImp_Imprimer(QWidget* parent);
