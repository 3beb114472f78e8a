#pragma once
// The entry window: a purchase or gift of bottles.
#include <QtCore/QPoint>
#include <QtCore/QSize>
#include <QtGui/QPixmap>
#include <functional>
#include <optional>

#include "db/access/Cru.h"
#include "ui/movements/FenetreMvt.h"
#include "ui/movements/Mouvements.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;

class Fvadu2 : public FenetreMvt {
    Q_OBJECT
public:
    explicit Fvadu2(QWidget* parent = nullptr);
    ~Fvadu2() override;

    // Controls.
    QComboBox *LPays, *LTer, *LApp, *LTit, *LArt, *LCru, *LFou, *LCou, *LCnt, *LMil, *LCla, *LDev, *Empl, *LC;
    QLineEdit *AdrFouTxt, *Comment, *Qté, *PUA, *Achat, *Apres, *Avant, *Garde, *Apo1, *Apo2;
    QLabel* Solde;
    QPushButton *btnCns, *Notes, *Etiq, *Enre, *Fermer;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9, *Label10, *Label12,
        *Label13, *Label14, *Label16;
    QLabel *Etiquette1, *Etiquette2, *Etiquette3, *Etiquette4, *Etiquette5, *Etiquette6, *Etiquette7, *Etiquette8,
        *Etiquette9, *Etiquette10, *Etiquette11, *Etiquette13;
    QLabel* FormName;

    // Form-level flags.
    bool VinChoisi = false;
    bool RemplissageEnCours = false;
    bool PlacementFait = false;

    // Routines of the window.
    void Init_Listes(int16_t niveau);
    void Chercher_Solde();
    void Aff_Classement();
    void Activer_Enregistrer();
    void Activer_Notes();
    void Raz_SelectionSaisie();
    void Enregistrer_Entree();
    // The currency list: a code, or one of its rows by its date of effect.
    void Remplir_Devises();
    ControlesMouvement Controles();
    mvt::FichierCases& FichierTravail() { return m_fichier; }

    // Selection handlers (Click).
    void LPays_Click();
    void LTer_Click();
    void LApp_Click();
    void LCru_Click();
    void LArt_Click();
    void LCou_Click();
    void LCnt_Click();
    void LMil_Click();
    void LCla_Click();
    void LFou_Click();
    // Leave handlers.
    void LPays_LostFocus();
    void LTer_LostFocus();
    void LApp_LostFocus();
    void LCru_LostFocus();
    void LTit_LostFocus();
    void LArt_LostFocus();
    void LCou_LostFocus();
    void LCnt_LostFocus();
    void LMil_LostFocus();
    void LCla_LostFocus();
    void LFou_LostFocus();
    void Creer_Cru();
    // Quantity box.
    void Qté_Change();
    void Qté_GotFocus();
    void Qté_LostFocus();
    // Storage place.
    void Empl_Click();
    void Empl_LostFocus();
    // Buttons and popup items.
    void btnCns_Click();
    void Notes_Click();
    void Etiq_Click();

    // Geometry of the window, in twips.
    static constexpr int kLargeurMin = 11670, kHauteurMin = 7920;
    static constexpr int kLargeurDessin = 11430, kHauteurDessin = 7335;
    // First place: centred across, a little above the middle.
    static QPoint PlacementInitial(const QSize& ecranTw);
    // The built-in picture of Im1.
    static QPixmap ImageInterne(const QSize& taille);

protected:
    void Form_Load() override;
    bool Form_QueryUnload() override;
    void Form_Unload() override;
    void Form_Activate() override;
    bool eventFilter(QObject* o, QEvent* e) override;
    QList<QLabel*> TitresImage() const override;

private:
    enum class Raz { Couleur, Vin, Appellation, Region, Pays };
    void creeControles();
    void RazNiveau(Raz niveau);
    void AfficheSolde();
    void AffichePrix();
    void RemplitDates();
    ChampsDates Dates();
    void Annee_Change(QLineEdit* boite, QWidget* suivante, bool& garde);
    bool QuestionNouveau(const QString& cleQuestion, const QString& cleFin, const QString& nom);
    bool CodeAbrege(const QString& nom, bool toujours);
    void SelectionneNouveau(QComboBox* l, int32_t nbLignes);
    void RazSortieApp();
    void RefusAutreParent(QComboBox* l, const QString& message);
    // The columns of the wine, its stock line and its classification the
    // user changed that another user changed too since the window read them,
    // and those rows as stored then.
    struct Changees {
        QStringList vin, ligne, cla;
        Rec_Cru vinStocke;
        Rec_Solde ligneStockee;
        int32_t classement = 0;
        // The list of an entry whose row another user deleted since it was shown.
        QComboBox* disparue = nullptr;
        bool refusee() const { return !vin.isEmpty() || !ligne.isEmpty() || !cla.isEmpty(); }
    };
    // claTrouve: the classification the wine and vintage had when shown.
    void EcrireEntree(double prixUn, double prixUE, const QString& devOri, int32_t claTrouve, QString& table,
                      QString& etape, bool& caseOccupee, bool& caseAbsente, mvt::Rec_CaseMvt& caseRefusee,
                      Changees& changees);
    // Tells of a save refused for them (nothing saved, the input kept).
    void DitChangees(const Changees& c);
    void Effacement();
    // A cell chosen in the rack casier that the save found taken by another
    // user, or gone from the rack: the rack's plan, read again, is shown for
    // the user to choose others, those still free kept; what he typed stays.
    void RechoisitCases(const QString& casier);
    // The cells chosen for this entry given up: none listed or held, every
    // bottle to place again (the place was emptied, or nothing was stored).
    void OublieCases();
    // The rack chosen in the place list is no longer stored: told so, it
    // leaves the list with the cells chosen in it.
    void CasierIntrouvable(const QString& nom);
    // The rows saved are those of the entries the lists show, read again;
    // false (told, the list read again and focused) when another user deleted
    // one of them meanwhile.
    bool ChoixAffiches();
    // The same rows, as the save's transaction sees them: false, changees
    // naming the list, when one is no longer stored.
    bool EntreesStockees(Changees& changees);

    mvt::FichierCases m_fichier;
    // The wine as read when it was chosen.
    Rec_Cru m_cruLu;
    int32_t m_solIdSel = 0;
    bool m_gardeGarde = false, m_gardeApo1 = false, m_gardeApo2 = false;
    bool m_quitteEnCours = false;
    // A dialog of a new name (short code, volume, supplier, rack wizard) is open:
    // coming back from it leaves the focus where its handler puts it.
    bool m_gardeFocus = false;
    // A place typed that the user chose not to make a rack.
    QString m_placeSansCasier;
    // A save whose cells would outnumber the line's bottles (another user
    // placed some, or took some out keeping their cells): the bottles left to
    // place then; none when it was not so.
    std::optional<int32_t> m_resteARanger;
};

// Opens the entry window on a stock line (0 for a blank entry); the caller
// has hidden itself. The window deletes itself when it closes.
Fvadu2* Ouvrir_Fvadu2(int32_t solIdSel = 0, QWidget* parent = nullptr);
// Prints the storage tickets of the entry just saved on the current printer.
void Imprimer_Coupon(const QString& quantite, const QString& dateAchat,
                     const std::vector<mvt::Rec_CaseMvt>& cases);
