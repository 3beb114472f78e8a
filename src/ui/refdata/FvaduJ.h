#pragma once
// The currencies: code, label, rate to the reference currency, decimals and
// date of effect of each row of the currency table.
#include "db/access/Devise.h"
#include "ui/refdata/FenetreRef.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class FvaduJ : public FenetreRef {
    Q_OBJECT
public:
    explicit FvaduJ(QWidget* parent = nullptr);

    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
           *Label6 = nullptr, *FormName = nullptr;
    QComboBox* CDev = nullptr;
    QLineEdit *LDev = nullptr, *Taux = nullptr, *DVal = nullptr;
    QCheckBox* Check1 = nullptr;
    QPushButton *Enreg = nullptr, *Fermer = nullptr;

    void CDev_Click();
    // A code typed that names a currency: its label, rate and decimals in the
    // boxes still empty, for a new row of that code.
    void CDev_Tape();
    void Taux_LostFocus();
    void AfficheTaux();
    void DVal_Change();
    void Enreg_Click();
    // The entry of CDev chosen from the list; -1 when a code was typed.
    int choix() const { return m_choix; }

    // Hides the caller and shows the window; closing it shows the window below
    // on the window stack.
    static FvaduJ* Ouvre(QWidget* appelant);

protected:
    void Form_Load() override;
    void RemplitListe();
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QString CodeSaisi() const;
    // The boxes emptied of the row they showed.
    void VideBoites();
    int m_choix = -1;
    int32_t m_devId = 0;  // the currency shown, 0 for a new one
    Rec_Devise m_lu;         // the row chosen, as read
    double m_taux = 0;       // its rate as stored
    QString m_tauxAffiche;   // and as the box showed it
    bool m_remplissage = false;
    bool m_saisie = false;
    QString m_reference;  // the code of the reference currency
};

// The date of a box in the user's date order as "yyyymmdd"; "00000000" for
// "00/00/0000"; empty when incomplete or not in the calendar.
QString DateEffet(const QString& texte, const QString& ordre);
// "yyyymmdd" as the box shows it, in the user's date order; a date never
// written (blank, "0") as 00/00/0000, in effect since always.
QString DateEffetAffichee(const QString& yyyymmdd, const QString& ordre);
// A rate as the windows show it: two decimals at least, and every decimal it has.
QString TauxAffiche(double taux);
