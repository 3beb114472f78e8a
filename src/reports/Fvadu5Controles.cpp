// The report window's controls: the list, its menus and popup, the status bar.
#include "racks/layout/Rangement.h"
#include "reports/Fvadu5.h"
#include <QtCore/QHash>
#include <QtCore/QHashFunctions>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include "base/EtatRapport.h"
#include "app/MiseEnPage.h"
#include "app/OuvreFenetres.h"
#include "base/Ouvreurs.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "base/Saisie.h"
#include "base/Selection.h"
#include "app/SousTitre.h"
#include "db/Connexion.h"
#include "db/access/Setting.h"
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Categ.h"
#include "db/access/Client.h"
#include "db/access/Cont.h"
#include "db/access/Cru.h"
#include "db/access/Devise.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/RDt.h"
#include "db/access/Recap.h"
#include "db/access/Rng.h"
#include "db/access/Solde.h"
#include "db/access/Terroir.h"
#include "db/access/Titre.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"
#include "reports/EtatsGlobaux.h"
#include "reports/Export.h"
#include "reports/BteAvert.h"
#include "reports/Fvadu50.h"
#include "reports/FvaduD.h"
#include "reports/ExportLignes.h"
#include "reports/Requetes.h"
#include "db/access/Vin.h"

// Builds the report window's bar, row popup, list, status line and two timers, then connects them
// to their handlers. The bar, list and status line sit in one layout; the popup belongs to the
// window but stays out of it until a right click on a row shows it. Row commands go through
// Commande with a step to run before the window opens, and those steps read globals such as gSolId
// that the right click has set. The actions and list must exist before the connections, so the
// method creates first and connects last.
void Fvadu5::creeControles()
{
    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->setSpacing(0);
    MenuBar = new QMenuBar(this);
    // Keeps the bar inside the window on platforms that would otherwise move it to a system-wide
    // menu bar.
    MenuBar->setNativeMenuBar(false);
    disposition->setMenuBar(MenuBar);

    // The parent owns the action and shows its actions in the order of these calls, so moving a
    // call moves the entry. No text is set here, only the object name.
    auto action = [](QWidget* parent, const char* nom) {
        auto* a = new QAction(parent);
        a->setObjectName(QLatin1String(nom));
        parent->addAction(a);
        return a;
    };
    // The name goes on both the QMenu and its menuAction, so a search by name finds either,
    // depending on the type asked for. The menuAction is what gets enabled or disabled for a whole
    // submenu.
    auto menu = [](QWidget* parent, const char* nom) {
        auto* m = new QMenu(parent);
        m->setObjectName(QLatin1String(nom));
        m->menuAction()->setObjectName(QLatin1String(nom));
        parent->addAction(m->menuAction());
        return m;
    };
    MFin = action(MenuBar, "MFin");
    MAff = menu(MenuBar, "MAff");
    MAEmp = action(MAff, "MAEmp");
    MAFou = action(MAff, "MAFou");
    MACla = action(MAff, "MACla");
    // Qt flips the check mark before it emits triggered, so the click handlers already see the new
    // state. RemplirLV1 reads MAEmp's mark to decide on a column.
    for (QAction* a : {MAEmp, MAFou, MACla})
        a->setCheckable(true);
    MAVC = action(MenuBar, "MAVC");
    MChoix = menu(MenuBar, "MChoix");
    // The entries share one object name, so only the index tells them apart. It is captured by
    // value: the fourth entry calls MEtat_Click(3).
    for (int i = 0; i < 12; ++i) {
        MEtat[i] = action(MChoix, "MEtat");
        connect(MEtat[i], &QAction::triggered, this, [this, i] { MEtat_Click(int16_t(i)); });
    }
    MImpr = menu(MenuBar, "MImpr");
    MImp = action(MImpr, "MImp");
    MImpr->addSeparator();
    MICImp = action(MImpr, "MICImp");
    MIRImp = action(MImpr, "MIRImp");
    MExp = action(MenuBar, "MExp");
    FSelcol = action(MenuBar, "FSelcol");

    PopMnu = new QMenu(this);
    PopMnu->setObjectName(QStringLiteral("PopMnu"));
    MPEnt = action(PopMnu, "MPEnt");
    MPSor = action(PopMnu, "MPSor");
    MPFou = action(PopMnu, "MPFou");
    PopMnu->addSeparator();
    MPRng = action(PopMnu, "MPRng");
    MPPrix = action(PopMnu, "MPPrix");
    MPCh = menu(PopMnu, "MPCh");
    MPChMil = action(MPCh, "MPChMil");
    MPChCnt = action(MPCh, "MPChCnt");
    MPChCru = action(MPCh, "MPChCru");
    MPChApp = action(MPCh, "MPChApp");
    MPChCat = action(MPCh, "MPChCat");
    MPChFou = action(MPCh, "MPChFou");
    MPChPU = action(MPCh, "MPChPU");
    MPChCla = action(MPCh, "MPChCla");
    MPChTer = action(MPCh, "MPChTer");
    MPChPays = action(MPCh, "MPChPays");
    MPChRng = action(MPCh, "MPChRng");
    // Stays off until ListView1_MouseDown sets it from gEtatRngSol.Nb, which it does in modes
    // other than "1".
    MPChRng->setEnabled(false);
    MPCon = action(PopMnu, "MPCon");
    MPHis = action(PopMnu, "MPHis");
    MPEti = action(PopMnu, "MPEti");
    MPLVadu = action(PopMnu, "MPLVadu");
    MPNot = action(PopMnu, "MPNot");
    MPVad = action(PopMnu, "MPVad");
    PopMnu->addSeparator();
    MPCol = action(PopMnu, "MPCol");
    MCImp = action(PopMnu, "MCImp");
    PopMnu->addSeparator();
    MPFer = action(PopMnu, "MPFer");

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    // Qt measures one row and uses its height for the rest, which keeps long reports quick; a row
    // of another height would be drawn wrongly.
    ListView1->setUniformRowHeights(true);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setAllColumnsShowFocus(true);
    // RemplirLV1 cuts each row's cells to the column count it finds, so the headers have to be in
    // place before a fill.
    ListView1->setColumnCount(0);
    ListView1->header()->setStretchLastSection(false);
    // The header emits sectionClicked, connected below to ListView1_ColumnClick, only while its
    // sections are clickable.
    ListView1->header()->setSectionsClickable(true);
    ListView1->installEventFilter(this);
    disposition->addWidget(ListView1, 1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    m_statut = new QLabel(StatusBar1);
    // However long the totals, they never widen the window.
    m_statut->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    StatusBar1->addWidget(m_statut, 1);
    disposition->addWidget(StatusBar1);
    // No interval is set, and Qt's default is 0, so whoever starts this timer has to give the
    // delay.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);

    connect(MFin, &QAction::triggered, this, &Fvadu5::MFin_Click);
    setCommandeAnnuler(MFin);
    connect(MAEmp, &QAction::triggered, this, &Fvadu5::MAEmp_Click);
    connect(MAFou, &QAction::triggered, this, &Fvadu5::MAFou_Click);
    connect(MACla, &QAction::triggered, this, &Fvadu5::MACla_Click);
    connect(Timer1, &QTimer::timeout, this, &Fvadu5::Timer1_Timer);
    // Starting a running QTimer restarts it, so a burst of starts ends in a single SauveGeometrie,
    // one second after the last.
    TimerTaille = new QTimer(this);
    TimerTaille->setObjectName(QStringLiteral("TimerTaille"));
    TimerTaille->setSingleShot(true);
    TimerTaille->setInterval(1000);
    connect(TimerTaille, &QTimer::timeout, this, [this] { SauveGeometrie(); });
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, &Fvadu5::ListView1_ColumnClick);
    // Without tracking, Qt reports moves only while a button is held, and the current row would
    // not follow the pointer. Mouse events go to the viewport and keys to the list itself, hence a
    // filter on each.
    ListView1->viewport()->setMouseTracking(true);
    ListView1->viewport()->installEventFilter(this);
    connect(FSelcol, &QAction::triggered, this, &Fvadu5::FSelcol_Click);
    connect(MExp, &QAction::triggered, this, &Fvadu5::MExp_Click);
    connect(MAVC, &QAction::triggered, this, [this] { OuvrirFvadu50(this); });
    connect(MImp, &QAction::triggered, this, [this] { MImp_Imprimer(this); });
    connect(MICImp, &QAction::triggered, this, [this] { ChoixImprimante(this); });
    connect(MCImp, &QAction::triggered, this, [this] { ChoixImprimante(this); });
    connect(MIRImp, &QAction::triggered, this, [this] {
        // Has to be a named local: an unnamed temporary would be destroyed before OuvrirFvaduD
        // runs.
        const CedeALOuverture cede(this);
        OuvrirFvaduD();
    });

    // Row commands: their own steps, then their window.
    auto ligne = [this] {
        // ChargeSolde refills gSolde, so steps that read it, such as IdsDeLaLigne or Vin_Charge,
        // come after this one.
        gSolIdSel = gSolId;
        ChargeSolde(gSolId);
    };
    auto mouvement = [] {
        gSolIdSel = gSolId;
        gDateDebutEtat = gDateDebut;
        gDateFinEtat = gDateFin;
    };
    // The shared steps are locals of this method and the slots run after it has returned, so they
    // are captured by copy.
    connect(MPEnt, &QAction::triggered, this, [this, mouvement] { Commande("Fvadu2", mouvement); });
    connect(MPSor, &QAction::triggered, this, [this, mouvement] { Commande("Fvadu9", mouvement); });
    // Here gSolIdSel carries gFouId, not a line's id; it is 0 in mode "C", where the right click
    // clears gFouId.
    connect(MPFou, &QAction::triggered, this, [this] { Commande("FvaduO", [] { gSolIdSel = gFouId; }); });
    connect(MPRng, &QAction::triggered, this, [this] {
        // gPlan is read at the click, and ListView1_MouseDown makes the same choice when it checks
        // that the window exists; keep the two alike. With QtéCnt 12 and Nb 5, gResteARanger is 7.
        Commande(gPlan ? "FvaduW2" : "FvaduW3", [] { gResteARanger = gSolde.QtéCnt - gEtatRngSol.Nb; });
    });
    connect(MPPrix, &QAction::triggered, this, [this, ligne] { Commande("FvaduB1", ligne); });
    // The number ends up in gTypeModif and does not follow the menu's order: MPChPays comes before
    // MPChRng in the menu but has 10 against 9.
    const std::pair<QAction*, int16_t> changements[] = {
        {MPChMil, 0}, {MPChCnt, 1}, {MPChCru, 2}, {MPChApp, 3}, {MPChCat, 4},   {MPChFou, 5},
        {MPChPU, 6},  {MPChCla, 7}, {MPChTer, 8}, {MPChRng, 9}, {MPChPays, 10},
    };
    for (const auto& [item, genre] : changements)
        connect(item, &QAction::triggered, this, [this, genre = genre] {
            Commande("FvaduF", [genre] {
                LireIdsVin();
                gTypeModif = genre;
            });
        });
    connect(MPCon, &QAction::triggered, this, [this, ligne] {
        Commande("Fvadu41", [this, ligne] {
            ligne();
            IdsDeLaLigne();
        });
    });
    connect(MPHis, &QAction::triggered, this, [this] { Commande("Fvadu40", [] { gSolIdSel = gSolId; }); });
    // The label picture is a stock line's, in the entries list too.
    connect(MPEti, &QAction::triggered, this, [this] { Commande("FvaduH", [] { gSolIdSel = gSolId; }); });
    connect(MPLVadu, &QAction::triggered, this, [this, ligne] {
        Commande("FvaduM", [this, ligne] {
            ligne();
            IdsDeLaLigne();
        });
    });
    connect(MPNot, &QAction::triggered, this, [this, ligne] {
        Commande("FvaduB", [ligne] {
            ligne();
            Vin_Charge(gSolde, VinNom | VinMill);
        });
    });
    connect(MPVad, &QAction::triggered, this, &Fvadu5::MPVad_Click);
    // Goes round Commande, so gSolIdSel keeps what the right click put there.
    connect(MPCol, &QAction::triggered, this, [this] { OuvreFenetre(QStringLiteral("Fvadu52"), this, true); });
    // Opens nothing; it only lets the rows follow the mouse again.
    connect(MPFer, &QAction::triggered, this, [] { gListeLibre = -1; });
}
