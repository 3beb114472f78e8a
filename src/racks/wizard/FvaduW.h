/*
 * Declares a modal form that is normally run through Affiche, which builds it, loads it, waits for
 * the user and hands back the number of the next step.
 */
#pragma once
// Rack wizard, step 1: the name, format, rows and columns of the rack.
#include "app/FormBase.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class FvaduW : public FormBase {
    Q_OBJECT
public:
    explicit FvaduW(QWidget* parent = nullptr);
    // Shows the step modally; returns the step to run next (0: leave).
    static int Affiche(QWidget* parent);
    // Stays 0 until Suivant_Click has written the layout, then becomes 2.
    int suivante() const { return m_suivante; }

    // The controls are created in the constructor and owned by their Qt parents, so nothing here
    // deletes them.
    QLabel* Label1;
    QLineEdit* Rngmnt;
    QGroupBox* Frame1;
    QRadioButton* Option1;
    QRadioButton* Option3;
    QCheckBox* Check1;
    QCheckBox* Check3;
    QCheckBox* Check4;
    QGroupBox* Frame2;
    QLabel* Label2;
    QLineEdit* NbLig;
    QLabel* Label3;
    QRadioButton* Option4;
    QRadioButton* Option5;
    QCheckBox* Check2;
    QGroupBox* Frame3;
    QLabel* Label4;
    QLineEdit* NbCol;
    QLabel* Label5;
    QRadioButton* Option6;
    QRadioButton* Option7;
    QPushButton* Precedent;
    QPushButton* Suivant;
    QPushButton* Annul;

    void Suivant_Click();
    // Also called directly by Form_Load and by the Option1 and Option3 handlers to refresh Check3
    // and Check4.
    void Check1_Click();
    void Option1_Click();
    void Option3_Click();
    void Option4_Click();
    void Option5_Click();

protected:
    void Form_Load() override;
    bool Form_QueryUnload() override;

private:
    int m_suivante = 0;
};
