#pragma once
// The to-drink filter window: narrows the stock report to the bottles ready to
// drink, or to those whose drinking dates say something else.
#include "reports/FenetreEtat.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class FvaduA : public FenetreEtat {
    Q_OBJECT
public:
    explicit FvaduA(QWidget* parent = nullptr);

    QLabel* Label7 = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QRadioButton* Option3 = nullptr;
    QRadioButton* Option4 = nullptr;
    QRadioButton* Option5 = nullptr;
    QRadioButton* Option6 = nullptr;
    QRadioButton* Option7 = nullptr;
    QRadioButton* Option10 = nullptr;
    QLineEdit* Dat1 = nullptr;
    QGroupBox* Frame3D1 = nullptr;
    QWidget* Picture1 = nullptr;
    QRadioButton* Option8 = nullptr;
    QRadioButton* Option9 = nullptr;
    QPushButton* Valider = nullptr;
    QPushButton* Annuler = nullptr;

    void RazOptions();
    void Valider_Click();
    void Annuler_Click();
    void Form_Activate() override;
    // What the confirmation opens next (tests replace it): the report window.
    static void (*gSuite)();

protected:
    void Form_Load() override;
    bool Form_QueryUnload() override;

private:
    void creeControles();
    bool m_chargement = false;
    bool m_saisie = false;
};

// Opens the to-drink filter window (the main window sets gModeEtat to "0" first).
void OuvrirFvaduA(QWidget* parent = nullptr);
