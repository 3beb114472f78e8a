#pragma once
// The report window: every stock report and movement list of the report mode
// gModeEtat in one list, its layouts, display toggles, totals and export rows.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "app/FormBase.h"
#include "app/LVSort.h"
#include "reports/ExportLignes.h"
#include "reports/FenetreEtat.h"
#include "platform/ui/ListSink.h"

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QStatusBar;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
struct RemplissageEtat;

class Fvadu5 : public FormBase {
    Q_OBJECT
public:
    explicit Fvadu5(QWidget* parent = nullptr);
    // Deleted once unloaded (a window opened by its opener).
    bool detruireApres = false;
    ~Fvadu5() override;

    QMenuBar* MenuBar = nullptr;
    QAction* MFin = nullptr;
    QMenu* MAff = nullptr;
    QAction* MAEmp = nullptr;
    QAction* MAFou = nullptr;
    QAction* MACla = nullptr;
    QAction* MAVC = nullptr;
    QMenu* MChoix = nullptr;
    QAction* MEtat[12] = {};
    QMenu* MImpr = nullptr;
    QAction* MImp = nullptr;
    QAction* MICImp = nullptr;
    QAction* MIRImp = nullptr;
    QAction* MExp = nullptr;
    QAction* FSelcol = nullptr;
    QMenu* PopMnu = nullptr;
    QAction* MPEnt = nullptr;
    QAction* MPSor = nullptr;
    QAction* MPFou = nullptr;
    QAction* MPRng = nullptr;
    QAction* MPPrix = nullptr;
    QMenu* MPCh = nullptr;
    QAction* MPChMil = nullptr;
    QAction* MPChCnt = nullptr;
    QAction* MPChCru = nullptr;
    QAction* MPChApp = nullptr;
    QAction* MPChCat = nullptr;
    QAction* MPChFou = nullptr;
    QAction* MPChPU = nullptr;
    QAction* MPChCla = nullptr;
    QAction* MPChTer = nullptr;
    QAction* MPChPays = nullptr;
    QAction* MPChRng = nullptr;
    QAction* MPCon = nullptr;
    QAction* MPHis = nullptr;
    QAction* MPEti = nullptr;
    QAction* MPLVadu = nullptr;
    QAction* MPNot = nullptr;
    QAction* MPVad = nullptr;
    QAction* MPCol = nullptr;
    QAction* MCImp = nullptr;
    QAction* MPFer = nullptr;
    QTreeWidget* ListView1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QTimer* Timer1 = nullptr;
    // Keeps the window's place and size a moment after the user resized it:
    // a session ended with the window open finds it as it was.
    QTimer* TimerTaille = nullptr;
    // Hidden lists: the rack cells of the clicked stock line, the racks holding it.
    ui::StringListSink LC;
    ui::StringListSink List1;

    // Column headers of the current mode, levels and toggles (or, while an
    // export runs, the header record).
    void ImpLV1Ent();
    // The list, the summaries, the totals and the status bar (or, while an
    // export runs, one record per report row). lignesLues: the rows are as
    // the report's query gave them (read or kept): what was made of them
    // before, kept with them, serves again.
    void RemplirLV1(bool lignesLues = false);
    // Layout command: query of the mode in layout index (0 to 11), levels, list.
    void MEtat_Click(int16_t index);
    void RafraichirEtat();
    void Timer1_Timer();
    void SauveLargeursLV1();
    void MAEmp_Click();
    void MAFou_Click();
    void MACla_Click();
    void MFin_Click();
    // column: 0-based.
    void ListView1_ColumnClick(int column);
    // Pointer positions in the list's viewport.
    void ListView1_MouseMove(const QPoint& p);
    void ListView1_MouseDown(Qt::MouseButton bouton, const QPoint& p);
    void ListView1_MouseUp(Qt::MouseButton bouton, const QPoint& p);
    // The row menu on the current row, from the keyboard.
    void ListView1_MenuClavier();
    void FSelcol_Click();
    void MPVad_Click();
    // 1-based row of the list last found under the pointer, 0 before any.
    int ligneChaude() const { return m_ligneChaude; }

    // The header record and one record per row, written with the separators.
    QByteArray LignesExport(const QString& carSepar, const QString& decSepar);
    // The same records, fields unquoted, with "," and "." as the pass writes them.
    QList<QStringList> EnregistrementsExport();
    // Export command: the report in the format of the option "FmtExp".
    void MExp_Click();

    void Form_Activate() override;

    // The totals' line under the list ("" where the report has none).
    QString texteStatut() const;
    // The report shows its rows' classification in a column of its own.
    bool colonneClassement() const;
    double facteurLargeur() const { return m_facteur; }
    bool gardeRafraichir() const { return m_garde; }
    int nbRelayouts() const { return m_nbRelayouts; }
    LVSort* trieur() { return m_tri.get(); }

protected:
    void Form_Load() override;
    bool Form_QueryUnload() override;
    void Form_Unload() override;
    void resizeEvent(QResizeEvent* e) override;
    // A hidden report waits until it is shown again to lay itself out.
    void hideEvent(QHideEvent* e) override;
    void showEvent(QShowEvent* e) override;
    // Starts the relayout timer when the width changed since the last layout.
    void RelanceMiseEnPage();
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // The rows read again as the report comes back to the front after a
    // save elsewhere; false when the user gave up under another user's locks.
    bool RelitALActivation();
    void creeControles();
    void EtatsMenus();
    void AjouteColonnesCachees(const QStringList& titres);
    void EntetesCliquables();
    void ChargeLigne();
    // Takes the list's rows out, to be filled again by the next fill.
    void RecupereLignes();
    // The list's rows made of a fill, with the sums they add to.
    void Montre(const std::shared_ptr<RemplissageEtat>& rempli);
    // The export pass: header and rows into a record writer (texte: the
    // delimited text, else the records).
    EnregistreurExport PasseExport(const QString& carSepar, const QString& decSepar, bool texte);
    // Index in gLignesEtat of the list's row (1-based), 0 for none.
    int32_t IndexRapport(int rangee) const;
    void SuiviSouris(const QPoint& p);
    // A row command: its own steps, then the window named cible, to which the report gives way.
    void Commande(const char* cible, const std::function<void()>& avant, bool cacher = true);
    void ChargeSolde(int32_t id);
    void IdsDeLaLigne();
    // A first opening: wide enough for the columns' titles and rows, tall
    // enough for the rows, within the screen; the columns scaled to the width.
    void TaillePremiereOuverture();
    // Widens the columns shown whose title the width would cut.
    void EntetesEntieres();
    // Every column shown reads whole, its title and its rows: one that needs
    // more takes the room the others hold beyond their own needs.
    void ColonnesEntieres();
    // What the texts of a column (0-based) need, each measured once with the
    // rows that hold it.
    int BesoinColonne(int colonne);
    int m_ligneChaude = 0;

    std::unique_ptr<LVSort> m_tri;
    std::vector<QTreeWidgetItem*> m_reserve;  // rows of the last fill, out of the list
    std::shared_ptr<RemplissageEtat> m_remplissage;  // what the list's rows are made of
    QLabel* m_statut = nullptr;
    EnregistreurExport* m_export = nullptr;
    double m_facteur = 1;
    int m_aide = 1013;
    bool m_garde = false;
    bool m_pret = false;
    int m_derniereLargeur = 0;
    // A first opening sized the window to its report: kept once it shows.
    bool m_tailleAGarder = false;
    int16_t m_disposition = 0;
    int m_sensTri = 2;
    int m_nbRelayouts = 0;
    int m_idxCat = 0, m_idxMil = 0, m_idxApp = 0;
    // Values of the last fill's rows its sums left out (Montrable).
    int32_t m_horsSommes = 0;
};

// Title of the report: the subtitle, the to-drink filter's words and the
// mode's name; kept in gTitreEtat.
QString TitreEtat();
// The report's name, as its window's title leads with it: the mode's name,
// the to-drink filter's words, the period of a movement list, the layout
// (|1 of the key 0226tit) when one is given.
QString NomEtat(int disposition = 0);
// Merges the adjacent rows of a criteria report that agree on every chosen criterion.
void CumulLignes();
// Loads the wine of the clicked row (gIdsVin) into the current records.
void LireIdsVin();
// Opens a new report window for the report mode set in gModeEtat.
void OuvrirFvadu5(QWidget* parent = nullptr);
// The rows of the open report window as it shows them (sorted by a column or
// not): their indexes in gLignesEtat; empty when it shows the array order or
// no report window is open.
std::vector<int32_t> OrdreRapportAffiche();

// The report mode in force is one of modes (one letter each).
bool ModeParmi(const char* modes);
