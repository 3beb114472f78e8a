#pragma once
// The inventory count sheet window: order, page breaks, columns and filter of
// the printed sheet of the current owner's stock, kept from one use to the next.
#include <QtCore/QStringList>

#include "app/FormBase.h"
#include "inventory/Inventaire.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// Writes the window's eight choices to the Setting table.
void SauveOptionsInv();

class FInvt01 : public FormBase {
    Q_OBJECT
public:
    explicit FInvt01(QWidget* parent = nullptr);

    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
           *Label6 = nullptr, *Label7 = nullptr, *FormName = nullptr;
    QGroupBox *Frame1 = nullptr, *Frame2 = nullptr, *Frame3 = nullptr, *Frame4 = nullptr, *Frame5 = nullptr;
    QWidget *Picture1 = nullptr, *Picture2 = nullptr, *Picture3 = nullptr, *Picture4 = nullptr,
            *Picture5 = nullptr, *Picture6 = nullptr;
    QRadioButton *Option0 = nullptr, *Option1 = nullptr, *Option2 = nullptr;
    QCheckBox* Check[18] = {};
    QComboBox *LPays = nullptr, *LTer = nullptr, *LApp = nullptr, *LCru = nullptr, *LCat = nullptr;
    QStringList List1;  // Cru_Id of each wine of LCru under the geographic order
    QPushButton *Sel = nullptr, *Impr = nullptr, *Annul = nullptr, *Fermer = nullptr;

    void Option0_Click();
    void Option1_Click();
    void Option2_Click();
    void Check6_Click();
    void Check10_Click();
    void Check12_Click();
    void Check13_Click();
    void Check14_Click();
    void Check15_Click();
    void Sel_Click();
    void LPays_Click();
    void LTer_Click();
    void LApp_Click();
    void LCru_Click();
    void LCat_Click();
    void Imprimer_Inventaire();
    void Annul_Click();
    void Fermer_Click();

    // The choices a print reads, from the controls.
    OptionsInv Options() const;
    bool panneauOuvert() const;

    // Shows the window modally over parent.
    static void Affiche(QWidget* parent);

protected:
    void Form_Load() override;
    bool Form_QueryUnload() override;
    void Form_Unload() override;

private:
    void creeControles();
    void descente(int depuis);
    void videListes();
    bool coche(int n) const;
    void fixeCoche(int n, bool on);
    bool m_enCours = false;
    bool m_annule = false;
};
