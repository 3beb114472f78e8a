#pragma once
// Printer calibration: a test page of lettered rulers along the four edges,
// and the margins read from the letters the user picks.
#include "reports/FenetreEtat.h"

class QComboBox;
class QLabel;
class QPushButton;

class FvaduD : public FenetreEtat {
    Q_OBJECT
public:
    explicit FvaduD(QWidget* parent = nullptr);

    QPushButton* Impr = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QComboBox* Lst1 = nullptr;  // top
    QComboBox* Lst2 = nullptr;  // bottom
    QComboBox* Lst3 = nullptr;  // left
    QComboBox* Lst4 = nullptr;  // right
    QPushButton* OK = nullptr;
    QPushButton* Fermer = nullptr;

    void ImprimerMire();
    // False when nothing was stored.
    bool EnregistrerCalibrage();
    void OK_Click();
    void Fermer_Click();

protected:
    void Form_Load() override;
    bool Form_QueryUnload() override;

private:
    void creeControles();
};

// Opens the calibration window (its opener hides itself first).
void OuvrirFvaduD(QWidget* parent = nullptr);
