#pragma once
// The movement history of one wine of one owner, grouped by vintage and
// container with month and closing balances; its printout, and the dialog
// asking which lines to print.
#include <QtCore/QString>

#include "app/FormBase.h"
#include "db/access/ListesMvt.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QGroupBox;

class Fvadu40 : public FormBase {
    Q_OBJECT
public:
    explicit Fvadu40(QWidget* parent = nullptr);

    // Shows the history: modal over the caller (the stock sheet Fvadu4), else
    // the caller hides and the window stack brings it back.
    static void Ouvre(QWidget* appelant, bool modale);
    void MarqueModale() { m_modaleSurFenetre = true; }

    // What each line of List1 keeps beside its text.
    enum Donnee { Genre = Qt::UserRole, Millesime, Contenant, AnneeMois, Colonnes };
    // The leading words of the lines (entry, exit, month total, closing) and
    // the width they are padded to: twelve, or the longest of the language.
    static QStringList MotsDesLignes();
    static int LargeurMot();

    QLabel *Label2 = nullptr, *Label3 = nullptr, *Label6 = nullptr, *Label4 = nullptr, *Etiquette2 = nullptr,
           *Etiquette4 = nullptr, *Etiquette1 = nullptr, *Label7 = nullptr, *Label8 = nullptr,
           *Label1 = nullptr, *Label9 = nullptr, *Label10 = nullptr;
    QComboBox *LPays = nullptr, *LTer = nullptr, *LApp = nullptr, *LCru = nullptr, *LCat = nullptr,
              *LMil = nullptr;
    QListWidget* List1 = nullptr;
    QPushButton *LdCCmd = nullptr, *Imprimer = nullptr, *Fermer = nullptr;

    Rec_Selection mSel;
    QString mMilLivre;
    QStringList List2;  // wine ids of LCru

    void LPays_Click();
    void LTer_Click();
    void LApp_Click();
    void LCru_Click();
    void LCat_Click();
    void LMil_Click();
    void Remplir_Histo();
    void Maj_BoutonLivre();
    void LdCCmd_Click();
    void Imprimer_Histo();
    void Init_Variables();

    static constexpr int kLargeur = 11895;
    static constexpr int kHauteur = 8160;

protected:
    void Form_Load() override;
    bool Form_QueryUnload() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void Preselection();
    // A line from its five columns: word, date, quantity, unit, vintage and supplier.
    void Ajoute(const QStringList& colonnes, QChar genre, const QString& mil, int32_t cntId,
                const QString& anneeMois);
    int32_t m_solIdSel = 0;
    int m_largeurMot = 12;
};

// Which lines to print: the selected ones or all (answer in gPorteeImpr).
class FvaduR : public FormBase {
    Q_OBJECT
public:
    explicit FvaduR(QWidget* parent = nullptr);
    QLabel* Label1 = nullptr;
    QLabel* FormName = nullptr;
    QGroupBox* Frame1 = nullptr;
    QWidget* Picture1 = nullptr;
    QRadioButton *Option1 = nullptr, *Option2 = nullptr;
    QPushButton *OK = nullptr, *Abandon = nullptr;

    static constexpr int kLargeur = 4785;
    static constexpr int kHauteur = 4050;

protected:
    void Form_Load() override;
    bool Form_QueryUnload() override;
};
