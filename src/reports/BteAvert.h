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
    // The classification's column, as the report shows it: its width (0:
    // none) and where it starts (twips).
    int largeurClassement() const { return m_largCla; }
    int debutClassement() const { return m_debutCla; }
    // No usable printer was found when the window loaded (already reported).
    bool sansImprimante() const { return m_sansImprimante; }

protected:
    void Form_Load() override;

private:
    void creeControles();
    void EnTete();
    void FinPage();
    // A level's column as this printout draws it (twips).
    int Largeur(int genre) const;
    // The level columns' and the classification's widths, shared by the texts
    // of every row.
    void LargeursColonnes(const QString* const (&niveaux)[9], bool classement);
    bool m_enCours = false;
    bool m_annule = false;
    bool m_sansImprimante = false;
    int m_page = 0;
    int m_y0 = 0;
    std::vector<int> m_regles;
    std::vector<int> m_largeurs;  // by level kind
    int m_largCla = 0;
    int m_debutCla = 0;
    QString m_etape;
};

// The print command of the report window: the confirmation, shown modally.
void MImp_Imprimer(QWidget* parent);
