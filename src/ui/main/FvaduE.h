/*
 * Declares the options form, whose control pointers stay null until the constructor has called
 * creeControles. The controls belong to their Qt parents, so the class deletes none of them.
 * Loading fills them from storage, the click methods keep dependent controls in step, and OK_Click
 * writes the values back.
 */
#pragma once
// The options window: four tabs of options stored by OK.
#include <array>

#include "app/FormBase.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabBar;

class FvaduE : public FormBase {
    Q_OBJECT
public:
    explicit FvaduE(QWidget* parent = nullptr);

    QLabel* Label7 = nullptr;
    QTabBar* Tab1 = nullptr;
    // One page for each tab, at the same index as in Tab1.
    QWidget* Fram1[4] = {};
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QGroupBox* Frame4 = nullptr;
    QGroupBox* Frame5 = nullptr;
    QGroupBox* Frame6 = nullptr;
    QGroupBox* Frame7 = nullptr;
    QGroupBox* Frame8 = nullptr;
    QCheckBox* Check1 = nullptr;
    QCheckBox* Check2 = nullptr;
    QCheckBox* Check3 = nullptr;
    QCheckBox* Check4 = nullptr;
    QCheckBox* Check5 = nullptr;
    QCheckBox* Check6 = nullptr;
    QCheckBox* Check7 = nullptr;
    QCheckBox* Check8 = nullptr;
    QCheckBox* Check9 = nullptr;
    QCheckBox* Check10 = nullptr;
    QCheckBox* Check11 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label14 = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QRadioButton* Option3 = nullptr;
    QRadioButton* Option4 = nullptr;
    QRadioButton* Option5 = nullptr;
    QRadioButton* Option6 = nullptr;
    QRadioButton* Option7 = nullptr;
    QRadioButton* Option8 = nullptr;
    // Only the first character that is not blank is stored.
    QLineEdit* Separ = nullptr;
    QLineEdit* SepDec = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Fermer = nullptr;

    void Tab1_Click(int index);
    void Check4_Click();
    void Check5_Click();
    void Option3_Click();
    void OptionsFormat_Click();
    void OK_Click();
    void Fermer_Click();
    // Shows the window modally.
    static void Affiche();

protected:
    void Form_Load() override;
    bool Form_QueryUnload() override;
    void Form_Activate() override;

private:
    void creeControles();
    // Enables the separator controls for Option3 and disables them for the other formats.
    void GroupeSeparateurs(bool actif);
    // The export formats' buttons, stored as "1" to "4".
    std::array<QRadioButton*, 4> Formats() const { return {Option3, Option4, Option5, Option8}; }
    // Number of the visible page counted from 1, or 0 before any is shown: the page Fram1[2] is
    // noted as 3. Subtract one before using it as an index.
    int m_onglet = 0;
};
