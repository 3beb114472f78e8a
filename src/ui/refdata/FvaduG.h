#pragma once
// The owners' accounts: list, creation, modification (with the conversion of
// the current owner's prices when its currency changes) and the choice of the
// current owner.
#include <vector>

#include "ui/refdata/FenetreRef.h"
#include "db/access/Client.h"
#include "db/access/Devise.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;

class FvaduG : public FenetreRef {
    Q_OBJECT
public:
    explicit FvaduG(QWidget* parent = nullptr);

    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
           *Label6 = nullptr, *Label7 = nullptr, *Im1 = nullptr, *FormName = nullptr;
    QComboBox *LCli = nullptr, *LMon = nullptr;
    QLineEdit *CNom = nullptr, *CPre = nullptr, *CAdr = nullptr;
    QPushButton *RajDev = nullptr, *CreCli = nullptr, *ValCli = nullptr, *CanCli = nullptr;
    QMenu* PopMnu2 = nullptr;
    QAction *MPINou = nullptr, *MPISup = nullptr, *MPCoul = nullptr;

    void Remplir_Devises();
    void Remplir_Comptes();
    void LCli_Click();
    void CNom_Change();
    void Autre_Change();
    void LMon_Click();
    void CreCli_Click();
    void ValCli_Click();
    void RajDev_Click();
    void MPINou_Click();
    void MPISup_Click();
    void MPCoul_Click();
    bool modeModif() const { return m_modif; }

    // Hides the caller and shows the window; closing it reopens the table set.
    static FvaduG* Ouvre(QWidget* appelant);

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void Couleur_Titres();
    bool ChargeImage();
    QString texteCompte() const;
    bool nomsPris(int32_t sauf) const;
    void finEnregistrement(const Rec_Devise& devise);
    std::vector<Rec_Devise> m_devises;  // one per entry of LMon
    bool m_modif = false;
    Rec_Client m_lu;  // the account chosen, as read

    QString m_image;
    int32_t m_couleur = 0;
    int32_t m_compteOuverture = 0;
};
