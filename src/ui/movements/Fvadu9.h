#pragma once
// The exit window: bottles taken out of the cellar.
#include <functional>

#include "ui/movements/FenetreMvt.h"
#include "ui/movements/Mouvements.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

extern int32_t gNbCasesSortie;  // cells chosen for the exit being typed

struct Rec_Devise;

class Fvadu9 : public FenetreMvt {
    Q_OBJECT
public:
    explicit Fvadu9(QWidget* parent = nullptr);


    QComboBox *LPays, *LTer, *LApp, *LCru, *LCou, *LCnt, *LMil, *Empl;
    QListWidget* LC;
    QLabel *LTit, *LArt, *Solde, *Label8, *Label9, *Label12, *Label13, *Etiquette9, *Etiquette10, *FormName;
    QLineEdit *Qté, *PUA, *Achat, *Apres, *Avant, *Garde, *Apo1, *Apo2;
    QPushButton *btnCns, *Notes, *Enre, *Fermer;
    QList<QLabel*> Legendes;

    bool mChoixCases = false;
    bool mSaisieBloquee = false;
    bool mPreselection = false;

    void Init_Listes();
    void AffSolde();
    void Aff_Classement();
    void Activer_Enregistrer();
    void Enregistrer_Sortie();
    ControlesMouvement Controles();
    mvt::FichierCases& FichierTravail() { return m_fichier; }

    void LPays_Click();
    void LTer_Click();
    void LApp_Click();
    void LCru_Click();
    void LCou_Click();
    void LCnt_Click();
    void LMil_Click();
    void Empl_Click();
    void Qté_GotFocus();
    void Qté_LostFocus();
    void btnCns_Click();
    void Notes_Click();

    static constexpr int kLargeur = 11430, kHauteur = 7155;

protected:
    void Form_Load() override;
    bool Form_QueryUnload() override;
    void Form_Unload() override;
    void Form_Activate() override;
    bool eventFilter(QObject* o, QEvent* e) override;
    QList<QLabel*> TitresImage() const override;

private:
    void creeControles();
    // The Click of one of the seven lists.
    void ListeClick(QComboBox* l);
    // A choice typed into a list (its search, its arrows) waits until the user
    // leaves the list or presses Enter; then its Click runs, moving the focus
    // on only after Enter.
    void ChoixTape(bool enter);
    void Focus(QWidget* w);
    void VideSous(QComboBox* l, bool optionnels);
    void Suivante(QComboBox* l);
    void RemplitDates(bool controle);
    // changees: the columns of the line the user changed that another user
    // changed too since the window read it (nothing written then).
    void EcrireSortie(int32_t quantite, double prix, const Rec_Devise& cli, QString& etape, bool& caseAbsente,
                      bool& insuffisant, mvt::Rec_CaseMvt& caseRefusee, QStringList& changees);
    void CasesOubliees();
    // Opens the picker of each rack in turn; false when one was cancelled.
    bool ChoisitCasesDesCasiers();
    // The racks holding the line's bottles in Empl, or its storage text.
    void RemplitCasiers();
    // The question of the cells to free before a save of quantite bottles,
    // and the pickers; false when the user gave the save up. venues: a save
    // met cells placed since (told first).
    bool DemandeCases(int32_t quantite, bool venues);
    ChampsDates Dates();
    mvt::FichierCases m_fichier;
    bool m_emplTexte = false;    // Empl holds the line's storage text, not its racks
    bool m_choixAnnule = false;  // a cell picker was cancelled
    int32_t m_casesVues = 0;     // the line's cells when the user was last asked about them
    bool m_casesVenues = false;  // the save met more cells since, beyond the bottles left
    QComboBox* m_listeAuClavier = nullptr;  // the list handling a key press
    QComboBox* m_choixTape = nullptr;       // the list whose typed choice waits
    bool m_focusLaisse = false;             // the Click running leaves the focus where it is
};

// Opens the exit window on a stock line (0 for none); the caller has hidden itself.
Fvadu9* Ouvrir_Fvadu9(int32_t solIdSel = 0, QWidget* parent = nullptr);
