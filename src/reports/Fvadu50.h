#pragma once
// The summary of the report shown: bottles and value per colour, vintage and
// appellation, with its printout on landscape pages.
#include "reports/FenetreEtat.h"

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

class Fvadu50 : public FenetreEtat {
    Q_OBJECT
public:
    explicit Fvadu50(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QListWidget* List1 = nullptr;
    QListWidget* List2 = nullptr;
    QListWidget* List3 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* Impr = nullptr;
    QPushButton* Fermer = nullptr;

    // Printing positions of the landscape printout, in twips.
    struct Marges {
        int gauche = 0, droite = 0, haut = 0, bas = 0;
        int catX = 0, catQte = 0, catMnt = 0;
        int milX = 0, milQte = 0, milMnt = 0;
        int appX = 0, appQte = 0, appMnt = 0;
    };
    void LireMarges();
    const Marges& marges() const { return m_marges; }
    void ImprimerRecap();
    void Fermer_Click();

protected:
    void Form_Load() override;
    bool Form_QueryUnload() override;

private:
    void creeControles();
    void EnteteRecap(int& y0);
    void FinPage(int y0);
    Marges m_marges;
    int m_page = 0;
};

// Shows the summary of the report window's last list, modally.
void OuvrirFvadu50(QWidget* parent = nullptr);
