#pragma once
// The stock sheet of a wine: a cascade of seven lists down to one stock line,
// its quantity, price, suppliers, storage, classification, drinking window
// (edited in place) and label picture. Fvadu41 is the same sheet opened on a
// given stock line by the entry, exit and report windows.
#include <QtCore/QRect>
#include <QtCore/QString>
#include <vector>

#include "app/FormBase.h"
#include "db/access/Solde.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class Fvadu4 : public FormBase {
    Q_OBJECT
public:
    // surLigne: the twin Fvadu41, preselected on the line gSolIdSel.
    explicit Fvadu4(bool surLigne = false, QWidget* parent = nullptr);

    // Hide the caller and show the sheet: Fvadu4 empty, Fvadu41 on the stock
    // line gSolIdSel (gSolde holding it).
    static Fvadu4* Ouvre(QWidget* appelant);
    static Fvadu4* Ouvre41(QWidget* appelant);

    bool estFvadu41() const { return m_41; }

    QLabel *Label7 = nullptr, *Label6 = nullptr, *Etiquette2 = nullptr, *Etiquette3 = nullptr,
           *Etiquette8 = nullptr, *Etiquette9 = nullptr, *Etiquette4 = nullptr, *Etiquette1 = nullptr,
           *Etiquette5 = nullptr, *Etiquette6 = nullptr, *Etiquette7 = nullptr, *Etiquette10 = nullptr,
           *Etiquette13 = nullptr, *Etiquette14 = nullptr, *Label4 = nullptr, *Label9 = nullptr,
           *Label1 = nullptr, *Label2 = nullptr, *Label11 = nullptr, *Label12 = nullptr, *Label10 = nullptr,
           *Classement = nullptr, *Label3 = nullptr, *Comm1 = nullptr, *Label5 = nullptr, *Im1 = nullptr,
           *Label8 = nullptr, *Label14 = nullptr, *Label13 = nullptr;
    QComboBox *LPays = nullptr, *LTer = nullptr, *LApp = nullptr, *LCru = nullptr, *LCat = nullptr,
              *LMil = nullptr, *LCnt = nullptr, *LRng = nullptr, *LC = nullptr, *LFou = nullptr;
    QCheckBox* Check1 = nullptr;
    QGroupBox *Frame1 = nullptr, *Frame2 = nullptr;
    QWidget *Picture1 = nullptr, *Picture2 = nullptr;
    QLineEdit *Apres = nullptr, *Avant = nullptr, *Apo1 = nullptr, *Apo2 = nullptr, *Garde = nullptr;
    // Notes is the cellar-book button (named LdVadu in Fvadu41).
    QPushButton *AffRng = nullptr, *Degust = nullptr, *Histo = nullptr, *Notes = nullptr, *Fermer = nullptr;

    void LPays_Click();
    void LTer_Click();
    void LApp_Click();
    void LCru_Click();
    void LCat_Click();
    void LMil_Click();
    void LCnt_Click();
    void LRng_Click();
    void AffRng_Click();
    void Histo_Click();
    void Degust_Click();
    void Notes_Click();
    void Im1_Click();
    void Im1_DblClick();

    void Aff_Stock();
    void Aff_Classement();
    void Effacer_Stock();
    void Effacer_Conso();
    void Charger_Etiquette();
    void Afficher_Image(const QString& chemin);
    bool Deg_Existe();

    // The lists read again, each choice kept while it is still there: after
    // another user's changes, when the user asks.
    void Relire();

    // The leave handling of a drinking-window field (its LostFocus).
    void Champ_LostFocus(QLineEdit* champ);

    // The geometry of the sheet as stored and corrected at load (twips).
    static constexpr int kLargeur = 14700;
    static constexpr int kHauteur = 7065;
    // Place and size read from the settings at load, corrected (twips).
    QRect m_geomLue;

protected:
    void Form_Load() override;
    bool Form_QueryUnload() override;
    void Form_Unload() override;
    void Form_Activate() override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    bool event(QEvent* e) override;

private:
    QString cle(const char* suffixe) const;  // key in this window's own section
    void creeControles();
    void Preselection();
    void Champ_Change(QLineEdit* champ);
    void ChampsActifs(bool actifs);
    // The field's place in m_memo and m_reentree.
    int Indice(QLineEdit* champ) const;
    QString& Memo(QLineEdit* champ);
    bool& Garde_(QLineEdit* champ);
    QWidget* Suivant(QLineEdit* champ);
    void VideEmplacement();
    // The drinking-window fields empty; then showing the line as m_lue holds it.
    void VideBoire();
    void Aff_Boire();
    // The line on show (m_lue) as the sheet shows it: its bottles, price and
    // drinking window; the text typed in the boxes of garder stays (their
    // values as stored taken as read, for the user's save again).
    void AffLigne(const std::vector<QLineEdit*>& garder);
    void AffChiffres();
    // The line on show read again as stored now, what the user typed and has
    // not saved kept: when the sheet comes to the front again.
    void RelitLigne();
    // A field's value as its save writes it (yyyymm for a month, the digits of a year).
    QString Pris(QLineEdit* champ) const;
    void ChoixHaut();
    void PasDeLigne();

    bool m_41;
    Rec_Solde m_lue;             // the stock line on show as read, Sol_Id 0 while none
    bool m_gardeChange = false;  // the window writes the drinking-window fields
    bool m_question = false;     // a leave question is open
    int m_sorties = 0;           // the fields' leaves handled so far
    // The drinking-window fields, in the order of m_memo and m_reentree.
    enum { kApres, kAvant, kApo1, kApo2, kGarde };
    QString m_memo[5];
    bool m_reentree[5] = {};
    float m_prix = 0;
    bool m_chargement = false;
    bool m_placeLue = false;
    void PlaceSelonReglages();
};
