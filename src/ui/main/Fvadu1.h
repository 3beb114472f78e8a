#pragma once
// The main window: the accordion menu column, the background picture and the
// big buttons.
#include <functional>
#include <vector>

#include "app/FormBase.h"
#include "ui/main/Activation.h"

class QLabel;
class QPushButton;
class QScrollBar;
class ZoneClic;
class Aplat;
class CadreSurvol;
class Panneau;
class Colonne;
struct Commande;

class Fvadu1 : public FormBase {
    Q_OBJECT
public:
    explicit Fvadu1(QWidget* parent = nullptr);
    ~Fvadu1() override;

    Colonne* MnuP0 = nullptr;
    QScrollBar* VScroll1 = nullptr;
    QLabel* Image45 = nullptr;
    QPushButton* MCde[8] = {};
    // Arrows of a closed and of an open group.
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;

    // Controls of the groups, indexed 1 to 7.
    Panneau* MnuP[8] = {};      // header panels MnuP10 ... MnuP70
    Aplat* MnuSFond[8] = {};    // header backgrounds MnuS10 ... MnuS70
    Aplat* MnuSBande[8] = {};   // header bands MnuS11 ... MnuS71
    QLabel* MnuL[8] = {};       // group captions MnuL10 ... MnuL70
    QLabel* MnuIFleche[8] = {}; // arrows MnuI10 ... MnuI70
    ZoneClic* MnuI[8] = {};     // header click areas MnuI1 ... MnuI7
    Panneau* MnuPItems[8] = {}; // item panels MnuP11 ... MnuP71
    Aplat* MnuSBord[8] = {};    // left strips MnuS12 ... MnuS72
    std::vector<QLabel*> MnuLIt[8];       // item captions MnuLIt1 ... MnuLIt7
    std::vector<CadreSurvol*> Shape[8];   // hover frames Shape1 ... Shape7
    std::vector<ZoneClic*> Zone[8];       // item click areas, named after their commands

    Panneau*& MnuP10 = MnuP[1];
    Panneau*& MnuP20 = MnuP[2];
    Panneau*& MnuP30 = MnuP[3];
    Panneau*& MnuP40 = MnuP[4];
    Panneau*& MnuP50 = MnuP[5];
    Panneau*& MnuP60 = MnuP[6];
    Panneau*& MnuP70 = MnuP[7];
    ZoneClic*& MnuI1 = MnuI[1];
    ZoneClic*& MnuI2 = MnuI[2];
    ZoneClic*& MnuI3 = MnuI[3];
    ZoneClic*& MnuI4 = MnuI[4];
    ZoneClic*& MnuI5 = MnuI[5];
    ZoneClic*& MnuI6 = MnuI[6];
    ZoneClic*& MnuI7 = MnuI[7];
    std::vector<QLabel*>& MnuLIt1 = MnuLIt[1];
    std::vector<QLabel*>& MnuLIt2 = MnuLIt[2];
    std::vector<QLabel*>& MnuLIt3 = MnuLIt[3];
    std::vector<QLabel*>& MnuLIt4 = MnuLIt[4];
    std::vector<QLabel*>& MnuLIt5 = MnuLIt[5];
    std::vector<QLabel*>& MnuLIt6 = MnuLIt[6];
    std::vector<QLabel*>& MnuLIt7 = MnuLIt[7];
    std::vector<CadreSurvol*>& Shape1 = Shape[1];
    std::vector<CadreSurvol*>& Shape2 = Shape[2];
    std::vector<CadreSurvol*>& Shape3 = Shape[3];
    std::vector<CadreSurvol*>& Shape4 = Shape[4];
    std::vector<CadreSurvol*>& Shape5 = Shape[5];
    std::vector<CadreSurvol*>& Shape6 = Shape[6];
    std::vector<CadreSurvol*>& Shape7 = Shape[7];
    // The item click area of a command ("MSEnt"); nullptr for another name.
    ZoneClic* ZoneCommande(const QString& nom) const;

    // Menu state: a group is being opened or closed; the open groups, as
    // drawn (only BasculeGroupe opens or closes one, the keys read them).
    bool EnBascule = false;
    bool GroupeOuvert[8] = {};

    // The commands enabled as the cellar now allows, and the caption;
    // relireProprietaire false: the owner's name shown is kept, not read again.
    void Aff_Fvadu1_Init(bool relireProprietaire = true);
    void Aff_Fvadu1_ToolTips();
    void ChargeTextesMenu();
    void MemoPosition();
    int hautMemo() const { return m_hautMemo; }
    int gaucheMemo() const { return m_gaucheMemo; }

    // Accordion. A greyed group does not open; an open one always closes.
    void BasculeGroupe(int g);
    void FermeGroupes(int garde);
    void SurvolGroupe(int g, int index);
    void AjusteDefil(int cible);
    void AjusteMenu();
    void VScroll1_Change();
    void VScroll1_Scroll(int valeur);
    void MnuP0_DblClick();
    // Client height of the window, in pixels.
    int HauteurClient() const;

    // Commands: the Click and MouseMove of an item's click area, by its name.
    void Commande_Click(const QString& nom);
    void Commande_Survol(const QString& nom);
    void MCde_Click(int index);
    void CdeBouton(int index);
    void Form_KeyUp(int touche, Qt::KeyboardModifiers etat);

    // Commands of the window itself.
    void Langue_Click();
    void MFDec_Click();
    void MFNRg_Click();
    void MFQuit_Click();
    void MFCIm_Click();
    void MFPOpt_Click();
    // Database commands.
    void MFNou_Click();
    void MFOuv_Click();
    // A cellar on a server, asked for in its window.
    void MFOuvSrv_Click();
    // The open cellar copied to a server, or from a server to a new file (administrators).
    void MFCopSrv_Click();
    void MFCopFic_Click();
    void MFSauv_Click();
    void MMUID_Click();
    void MMUser_Click();
    void MMChUser_Click();
    void MMCompDB_Click();
    void MAHlp_Click();
    // The backup offered before another database: false when the user cancels.
    bool OffreSauvegarde();
    // A file asked for by another start of the program: opened as the open
    // command opens the file chosen, once the current event is over. The
    // sentence of why not when a window or a question of the program is in
    // use (also shown here), "" when the opening goes ahead.
    QString OuvreDemande(const QString& chemin);
    void Image45_DblClick();

protected:
    void Form_Load() override;
    bool Form_QueryUnload() override;
    void Form_Unload() override;
    void Form_Activate() override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // The states of the last enabling pass with a cellar open (every command
    // on the first load): a pass with none turns nearly all of them off, and
    // the next cellar starts again from these.
    EtatsFvadu1 m_etatsAvecCave = EtatsFvadu1::Tous();
    void creeControles();
    void creeMenu();
    void creeGroupe(int g);
    void DispositionInitiale();
    void AjusteColonne();
    void ReappliqueGeometrie();
    // The open command once the cellar is chosen ("": the former one opens
    // again); `avant`, the cellar open before the caller closed it, comes back
    // when the chosen one does not open.
    void OuvreChoisi(const QString& choisi, const QString& avant = QString());
    // The cellar open now, "" when none.
    static QString CaveOuverte();
    void Execute(const Commande& c);
    // Runs a command: an error is reported (a busy cellar offers to try again)
    // and the program goes on; false when the command failed. A command that
    // opens a window is offered to try again when its window reports a busy
    // cellar; *occupee, when given, says that the user gave up on one.
    bool Garde(const QString& nom, const std::function<void()>& commande, bool ouvreFenetre,
               bool* occupee = nullptr);
    void RaccourciGroupe(int g, int touche);
    void ExecuteCible(const QString& cible);
    void Fleche(int g);
    int haut(int g) const;
    int hauteur(int g) const;
    void setHaut(int g, int valeur);
    void placeColonne(int haut, int hauteur);

    int m_hautMemo = 0;
    int m_gaucheMemo = 0;
    bool m_dispositionPrete = false;
    bool m_fermetureConfirmee = false;
    // The letter whose press ran a shortcut: its release does nothing more.
    int m_lettrePrise = 0;
};
