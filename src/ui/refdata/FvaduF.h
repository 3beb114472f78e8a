#pragma once
// The attribute-change window: one attribute of a stock line, of one of its
// movements or of a reference entry, changed where it is used.
#include <exception>

#include "ui/refdata/FenetreRef.h"
#include "reports/EtatsGlobaux.h"
#include "db/access/Solde.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

enum TypeModif {
    ModAucun = -1,
    ModMillesime = 0,
    ModContenant,
    ModCru,
    ModAppellation,
    ModCategorie,
    ModFournisseur,
    ModPrix,
    ModClassement,
    ModTerroir,
    ModRangement,
    ModPays,
};

// The kind handed in by the report window (-1: none) and the kind in force.
extern int16_t gTypeEnCours;

class FvaduF : public FenetreRef {
    Q_OBJECT
public:
    explicit FvaduF(QWidget* parent = nullptr);

    QGroupBox *Frame1 = nullptr, *Frame2 = nullptr, *Frame3 = nullptr;
    QRadioButton* Opt_Maj[11] = {};
    QComboBox *LPays = nullptr, *LTer = nullptr, *LApp = nullptr, *LCru = nullptr, *LCnt = nullptr,
              *LCat = nullptr, *LMil = nullptr, *LRng = nullptr;
    QListWidget* LMvt = nullptr;
    QComboBox *LNPays = nullptr, *LNTer = nullptr, *LNApp = nullptr, *LNCru = nullptr, *LNCnt = nullptr,
              *LNCat = nullptr, *LNMil = nullptr, *LNFou = nullptr, *LNCla = nullptr, *LNRng = nullptr;
    QLineEdit *NPUn = nullptr, *TNRng = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
           *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr, *Label9 = nullptr, *Label10 = nullptr,
           *Label11 = nullptr, *Label12 = nullptr, *Label13 = nullptr, *Label14 = nullptr, *Label15 = nullptr,
           *Label16 = nullptr, *Label17 = nullptr, *Label18 = nullptr, *Label19 = nullptr, *Label20 = nullptr,
           *Label21 = nullptr, *Label22 = nullptr, *Label23 = nullptr, *Label24 = nullptr, *Label26 = nullptr,
           *Label27 = nullptr, *PrixUn = nullptr, *FormName = nullptr;
    QPushButton *Valider = nullptr, *Fermer = nullptr;
    // Hidden lists parallel to LCru, LNCru and LMvt.
    QStringList SLCru, STCru, MTCru, STMvt;

    void Opt_Maj_Click(int index);
    void LPays_Click();
    void LTer_Click();
    void LApp_Click();
    void LCru_Click();
    void LCnt_Click();
    void LCat_Click();
    void LMil_Click();
    void LMvt_Click();
    void LRng_Click();
    void LNPays_Click();
    void LNTer_Click();
    void LNApp_Click();
    void LNCru_Click();
    void LNCnt_Click();
    void LNCat_Click();
    void LNMil_Click();
    void LNCla_Click();
    void LNFou_Click();
    void LNRng_Click();
    void NPUn_Change();
    void TNRng_Change();
    void Valider_Click();
    // Shows or hides Valider; never shown to a read-only user.
    void MontreValider(bool montre);

    // Kinds whose change this window applies; the others stay disabled.
    static bool GenreApplique(int kind);

    // Shows the window modally over the caller (the main window's command):
    // no stock line is taken over, whatever gSolIdSel holds.
    static void Ouvre(QWidget* appelant);
    // From a report row: hides the caller and shows the window on the stock
    // line gSolIdSel (an entry's id for the supplier kind, the line then
    // being gSolde) with the kind gTypeModif, the line's lists locked.
    static FvaduF* OuvreSurLigne(QWidget* appelant);
    // A list locked by a preselection: it keeps its choice, the user cannot change it.
    static bool Verrouille(const QWidget* liste);

protected:
    void Form_Load() override;

private:
    void Chercher_Solde();
    void Lire_Solde();
    // A selection list changed: what was chosen below it is no longer shown.
    void LigneQuittee();
    // The key of the stock line chosen in the lists (owner included).
    Rec_Solde CleChoisie() const;
    void Miroir(QComboBox* selection, QComboBox* nouveau);
    bool RefusSortie(QComboBox* nouveau);
    void Refus(const char* cle, QWidget* liste);
    void Fin();
    void Preselection();
    bool m_surLigne = false;
    // Moves the chosen movement to the stock line of the new value (one
    // transaction); false when refused or failed, nothing written.
    bool DeplaceMouvement(int kind, bool entree);
    // The kinds written row by row: supplier, price, classification, place.
    void EcritSimple(int kind, bool entree, int ligneMvt, double prix);
    // A transactional change that failed and was rolled back.
    void RapporteTransaction(const std::exception& e, const QString& table, int kind);
    // Re-reads the families a change may have written past.
    static void Relit();
    int32_t mPayId = 0, mTerId = 0, mAppId = 0, mCruId = 0, mCntId = 0, mCatId = 0, mMilId = 0;
};
