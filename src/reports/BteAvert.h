#pragma once
// The print confirmation of the report window, and the printout of the report.
#include <QtCore/QHash>

#include "app/FormBase.h"

class QCheckBox;
class QLabel;
class QPushButton;

// A column of the printed report: its title, its texts' side, where it lies (twips).
struct ColonneImprimee {
    int genre = 0;  // a level's kind, the classification, the place, the quantity or the price
    QString titre;
    bool droite = false;  // numbers, to the column's right
    int debut = 0, largeur = 0;
};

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
    // The table's columns of the last printout, left to right.
    const std::vector<ColonneImprimee>& colonnes() const { return m_colonnes; }
    // The print of the table's rows, its titles' row as its cells (points).
    double tailleLignes() const { return m_taille; }
    // No usable printer was found when the window loaded (already reported).
    bool sansImprimante() const { return m_sansImprimante; }

protected:
    void Form_Load() override;

private:
    void creeControles();
    void EnTete();
    void FinPage();
    // The table's columns in their order, each as wide as its widest text
    // in the rows' print, and that print: what every row shares.
    void LargeursColonnes(const QString* const (&niveaux)[9], bool classement,
                          const QHash<int32_t, QString>& emplacements);
    bool m_enCours = false;
    bool m_annule = false;
    bool m_sansImprimante = false;
    int m_page = 0;
    int m_y0 = 0;
    std::vector<ColonneImprimee> m_colonnes;
    double m_taille = 10;
    QString m_etape;
};

// The print command of the report window: the confirmation, shown modally.
void MImp_Imprimer(QWidget* parent);
