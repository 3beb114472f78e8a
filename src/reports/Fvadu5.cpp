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

#include "app/EtatRapport.h"
#include "app/MiseEnPage.h"
#include "app/OuvreFenetres.h"
#include "app/Ouvreurs.h"
#include "app/Langue.h"
#include "app/MVadu1.h"
#include "app/Messages.h"
#include "app/Saisie.h"
#include "app/Selection.h"
#include "app/SousTitre.h"
#include "db/Connexion.h"
#include "db/Setting.h"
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

namespace {

constexpr int kLargeurMin = 9600;
constexpr int kHauteurMin = 3000;
constexpr int kLargeurDessin = 6165;
constexpr int kHauteurDessin = 2265;

// Kinds of column, also the kinds of grouping level.
enum Genre { GAucun = -1, GCat, GApp, GCru, GMil, GCnt, GTer, GCla, GEmpl, GQte, GPrix, GPays, GDat, GFou };

struct Largeur {
    const char* cle;
    int defaut;
    bool droite;
    int tri;
};
// Width key, default width, alignment and sort type of each kind.
const Largeur kLargeurs[] = {
    {"LV11", 945, false, 0},  {"LV12", 1830, false, 0}, {"LV13", 2355, false, 1}, {"LV14", 660, false, 0},
    {"LV15", 915, false, 0},  {"LV16", 990, false, 0},  {"LV17", 1695, false, 0}, {"LV18", 1160, false, 0},
    {"LV19", 570, true, 2},   {"LV110", 720, true, 4},  {"LV111", 870, false, 0}, {"LV114", 1140, false, 5},
    {"LV115", 1725, false, 0},
};

// The kind a level name designates; the first equal title decides.
int GenreNiveau(const QString& n)
{
    if (n.isEmpty())
        return GAucun;
    if (n == gTitPays)
        return GPays;
    if (n == gTitTer)
        return GTer;
    if (n == gTitCla)
        return GCla;
    if (n == gTitFou)
        return GFou;
    if (n == gTitDat)
        return GDat;
    if (n == gTitCat)
        return GCat;
    if (n == gTitApp)
        return GApp;
    if (n == gTitCru)
        return GCru;
    if (n == gTitMil)
        return GMil;
    if (n == gTitCnt)
        return GCnt;
    return GAucun;
}

QString* Niveaux(int i)
{
    static QString* const n[9] = {&gNiveau1, &gNiveau2, &gNiveau3, &gNiveau4, &gNiveau5,
                                  &gNiveau6, &gNiveau7, &gNiveau8, &gNiveau9};
    return n[i];
}

bool ModeParmi(const char* modes)
{
    return gModeEtat.size() == 1 && QString::fromLatin1(modes).contains(gModeEtat[0]);
}

QString ImageDate()
{
    return gFmtDate == u"E" ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("mm/dd/yyyy");
}

// The regional text of a row's price, whole.
QString PrixRegional(double prix)
{
    static QHash<double, QString> memo;
    static QChar separateur;
    if (separateur != vb::decimalSeparator()) {
        memo.clear();
        separateur = vb::decimalSeparator();
    }
    auto it = memo.constFind(prix);
    if (it == memo.constEnd()) {
        if (memo.size() > 100000)
            memo.clear();
        it = memo.insert(prix, vb::Format(prix, QString()));
    }
    return *it;
}

QString Proprietaire()
{
    return gClient.Prénom.trimmed() + u' ' + gClient.Nom.trimmed();
}

int16_t Clamp16(double v)
{
    if (!std::isfinite(v))
        return 0;
    return static_cast<int16_t>(std::clamp<double>(std::nearbyint(v), -32768, 32767));
}

// The six columns of a layout (Fvadu5's grouping levels), by index.
QStringList NiveauxDisposition(int index)
{
    const QString cnt = gTitCnt, mil = gTitMil, pays = gTitPays, ter = gTitTer, cat = gTitCat, app = gTitApp,
                  cru = gTitCru;
    switch (index) {
    case 0: return {cnt, mil, cat, app, cru};
    case 1: return {cnt, mil, pays, ter, cat, app, cru};
    case 2: return {cnt, cat, app, cru, mil};
    case 3: return {cnt, pays, ter, cat, app, cru, mil};
    case 4: return {cnt, cat, app, mil, cru};
    case 5: return {cnt, pays, ter, cat, app, mil, cru};
    case 6: return {cat, app, mil, cru, cnt};
    case 7: return {pays, ter, cat, app, mil, cru, cnt};
    case 8: return {cat, app, cru, mil, cnt};
    case 9: return {pays, ter, cat, app, cru, mil, cnt};
    case 10: return {mil, cat, app, cru, cnt};
    case 11: return {mil, pays, ter, cat, app, cru, cnt};
    default: return {};
    }
}

// Texts of numbers in one picture, each formatted once.
class FormatMemo {
public:
    explicit FormatMemo(const QString& image) : m_image(image) {}
    const QString& texte(double v)
    {
        auto it = m_textes.constFind(v);
        if (it == m_textes.constEnd())
            it = m_textes.insert(v, vb::Format(v, m_image));
        return *it;
    }
    const QString& texteDate(double v)
    {
        auto it = m_textes.constFind(v);
        if (it == m_textes.constEnd())
            it = m_textes.insert(v, vb::FormatDate(v, m_image));
        return *it;
    }

private:
    QString m_image;
    QHash<double, QString> m_textes;
};

}  // namespace

Fvadu5::Fvadu5(QWidget* parent) : FormBase(QStringLiteral("Fvadu5"), QStringLiteral("5"), parent)
{
    // The form's default font: the columns are sized for it.
    setFont(ui::Police(QStringLiteral("MS Sans Serif"), 8.25));
    creeControles();
}

Fvadu5::~Fvadu5()
{
    for (QTreeWidgetItem* it : m_reserve)
        delete it;
}

void Fvadu5::RecupereLignes()
{
    for (QTreeWidgetItem* it : ListView1->invisibleRootItem()->takeChildren()) {
        if (it->type() == QTreeWidgetItem::UserType)
            m_reserve.push_back(it);
        else
            delete it;
    }
    ListView1->clear();
}

void Fvadu5::creeControles()
{
    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->setSpacing(0);
    MenuBar = new QMenuBar(this);
    MenuBar->setNativeMenuBar(false);
    disposition->setMenuBar(MenuBar);

    auto action = [](QWidget* parent, const char* nom) {
        auto* a = new QAction(parent);
        a->setObjectName(QLatin1String(nom));
        parent->addAction(a);
        return a;
    };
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
    for (QAction* a : {MAEmp, MAFou, MACla})
        a->setCheckable(true);
    MAVC = action(MenuBar, "MAVC");
    MChoix = menu(MenuBar, "MChoix");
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
    ListView1->setUniformRowHeights(true);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setColumnCount(0);
    ListView1->header()->setStretchLastSection(false);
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
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);

    connect(MFin, &QAction::triggered, this, &Fvadu5::MFin_Click);
    setCommandeAnnuler(MFin);
    connect(MAEmp, &QAction::triggered, this, &Fvadu5::MAEmp_Click);
    connect(MAFou, &QAction::triggered, this, &Fvadu5::MAFou_Click);
    connect(MACla, &QAction::triggered, this, &Fvadu5::MACla_Click);
    connect(Timer1, &QTimer::timeout, this, &Fvadu5::Timer1_Timer);
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, &Fvadu5::ListView1_ColumnClick);
    ListView1->viewport()->setMouseTracking(true);
    ListView1->viewport()->installEventFilter(this);
    connect(FSelcol, &QAction::triggered, this, &Fvadu5::FSelcol_Click);
    connect(MExp, &QAction::triggered, this, &Fvadu5::MExp_Click);
    connect(MAVC, &QAction::triggered, this, [this] { OuvrirFvadu50(this); });
    connect(MImp, &QAction::triggered, this, [this] { MImp_Imprimer(this); });
    connect(MICImp, &QAction::triggered, this, [this] { ChoixImprimante(this); });
    connect(MCImp, &QAction::triggered, this, [this] { ChoixImprimante(this); });
    connect(MIRImp, &QAction::triggered, this, [this] {
        hide();
        OuvrirFvaduD();
    });

    // Row commands: their own steps, then their window.
    auto ligne = [this] {
        gSolIdSel = gSolId;
        ChargeSolde(gSolId);
    };
    auto mouvement = [] {
        gSolIdSel = gSolId;
        gDateDebutEtat = gDateDebut;
        gDateFinEtat = gDateFin;
    };
    connect(MPEnt, &QAction::triggered, this, [this, mouvement] { Commande("Fvadu2", mouvement); });
    connect(MPSor, &QAction::triggered, this, [this, mouvement] { Commande("Fvadu9", mouvement); });
    connect(MPFou, &QAction::triggered, this, [this] { Commande("FvaduO", [] { gSolIdSel = gFouId; }); });
    connect(MPRng, &QAction::triggered, this, [this] {
        Commande(gPlan ? "FvaduW2" : "FvaduW3", [] { gResteARanger = gSolde.QtéCnt - gEtatRngSol.Nb; });
    });
    connect(MPPrix, &QAction::triggered, this, [this, ligne] { Commande("FvaduB1", ligne); });
    const std::pair<QAction*, int16_t> changements[] = {
        {MPChMil, 0}, {MPChCnt, 1}, {MPChCru, 2}, {MPChApp, 3}, {MPChCat, 4}, {MPChFou, 5},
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
            gCru.Cru_Id = gSolde.Cru_Id;
            Cru_FindById(gCru);
            gTitre.Tit_Id = gCru.Tit_Id;
            Titre_FindById(gTitre);
            gArt.Art_Id = gCru.Art_Id;
            Art_FindById(gArt);
            gMill.Mil_Id = gSolde.Mil_Id;
            Mill_FindById(gMill);
        });
    });
    connect(MPVad, &QAction::triggered, this, &Fvadu5::MPVad_Click);
    connect(MPCol, &QAction::triggered, this, [this] {
        hide();
        OuvreFenetre(QStringLiteral("Fvadu52"), this);
    });
    connect(MPFer, &QAction::triggered, this, [] { gListeLibre = -1; });
}

QString Fvadu5::texteStatut() const
{
    return m_statut->text();
}

bool Fvadu5::eventFilter(QObject* o, QEvent* e)
{
    if (o == ListView1->viewport()) {
        auto* m = static_cast<QMouseEvent*>(e);
        if (e->type() == QEvent::MouseMove)
            ListView1_MouseMove(m->position().toPoint());
        else if (e->type() == QEvent::MouseButtonPress && m->button() == Qt::RightButton) {
            ListView1_MouseDown(m->button(), m->position().toPoint());
            return true;
        } else if (e->type() == QEvent::MouseButtonRelease)
            ListView1_MouseUp(m->button(), m->position().toPoint());
        return FormBase::eventFilter(o, e);
    }
    // Typed characters never reach the list: no search by typing.
    if (o == ListView1 && e->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(e)->text().isEmpty() &&
        static_cast<QKeyEvent*>(e)->text()[0].isPrint())
        return true;
    return FormBase::eventFilter(o, e);
}

void Fvadu5::Form_Load()
{
    m_pret = false;
    m_garde = false;
    // Centred at the design size.
    ui::MoveWindowTw(this, (ui::ScreenWidthTwips() - kLargeurDessin) / 2,
                     static_cast<int>(std::lround((ui::ScreenHeightTwips() - kHauteurDessin) * 0.85)) / 2);
    gSolIdSel = 0;
    gListeLibre = -1;
    gSelCollerettes = 0;
    m_statut->clear();

    auto texte = [](const char* cle) { return Lire_Lang(QLatin1String(cle)); };
    MFin->setText(texte("0090mnu"));
    MAff->setTitle(texte("0258mnu"));
    MACla->setText(texte("1244mnu"));
    MAEmp->setText(texte("1388mnu"));
    MAFou->setText(texte("0738mnu"));
    MAVC->setText(texte("1588mnu"));
    MChoix->setTitle(texte("0198mnu"));
    for (int i = 0; i < 12; ++i)
        MEtat[i]->setText(Lire_Lang(QStringLiteral("0%1mnu").arg(200 + i)));
    MImp->setText(texte("0544mnu"));
    MImpr->setTitle(texte("0212mnu"));
    MICImp->setText(texte("0012mnu"));
    MIRImp->setText(texte("0452mnu"));
    MExp->setText(texte("0426mnu"));
    FSelcol->setText(texte("1616mnu"));
    MPEnt->setText(texte("0038mnu"));
    MPSor->setText(texte("0040mnu"));
    MPFou->setText(texte("0738mnu"));
    MPSor->setEnabled(true);
    MPPrix->setEnabled(true);
    MPVad->setEnabled(true);
    MPCol->setVisible(false);
    EtatsMenus();
    MPRng->setText(texte("1226mnu"));
    MPPrix->setText(texte("1228mnu"));
    MPCh->setTitle(texte("1230mnu"));
    MPChMil->setText(texte("1232mnu"));
    MPChCnt->setText(texte("1234mnu"));
    MPChCru->setText(texte("1236mnu"));
    MPChApp->setText(texte("1238mnu"));
    MPChCat->setText(texte("1240mnu"));
    MPChFou->setText(texte("0772mnu"));
    MPChPU->setText(texte("1242mnu"));
    MPChCla->setText(texte("1244mnu"));
    MPChTer->setText(texte("1246mnu"));
    MPChPays->setText(texte("1486mnu"));
    MPChRng->setText(texte("1388mnu"));
    MPCon->setText(texte("0024mnu"));
    MPHis->setText(texte("0854mnu"));
    MPEti->setText(texte("0306mnu"));
    MPCol->setText(texte("1614mnu"));
    // Without racks nothing can be stored.
    if (gEtatRng.Fin == -1)
        MPRng->setEnabled(false);
    else
        MPRng->setEnabled(gModeEtat != u"6");
    MCImp->setText(texte("0013mnu"));
    MPLVadu->setText(texte("0086mnu"));
    MPNot->setText(texte("0418mnu"));
    MPVad->setText(texte("1248mnu"));
    MPFer->setText(texte("0456mnu"));
    MImp->setEnabled(false);
    MExp->setEnabled(false);

    gTitCat = texte("0058tit");
    gTitApp = texte("0060tit");
    gTitCru = texte("0064tit");
    gTitCnt = texte("0068tit");
    gTitMil = texte("0070tit");
    gTitEmpl = texte("0078tit");
    gTitPU = texte("0184tit");
    gTitVal = texte("0290tit");
    gTitQte = texte("0360tit");
    gTitMilCol = texte("0362tit");
    gTitFou = texte("0772tit");
    gTitDat = texte("0774tit");
    gTitTer = texte("0786tit");
    gTitCla = texte("0788tit");
    gTitPays = texte("1992tit");
    setWindowTitle(TitreEtat() + QStringLiteral("   ") + Proprietaire() + QStringLiteral("   ") +
                   gDeviseCli.DevCod.str());

    // Geometry: floors on the size and the place, numbers held to 16 bits.
    const bool premiere = !Setting_Existe(nom() + QStringLiteral("W"));
    ui::SetWindowSizeTw(this, kLargeurMin, kHauteurMin);
    auto lit = [this](const char* suffixe, int defaut) {
        return Clamp16(vb::Val(Setting_Get(gSetting, nom() + QLatin1String(suffixe), QString::number(defaut))));
    };
    const int haut = std::max<int>(0, lit("Top", ui::WindowTopTw(this)));
    const int gauche = std::max<int>(0, lit("Left", ui::WindowLeftTw(this)));
    const int largeur = std::max<int>(kLargeurMin, lit("W", kLargeurMin));
    const int hauteur = std::max<int>(kHauteurMin, lit("H", kHauteurMin));
    setWindowState(Qt::WindowNoState);
    ui::SetWindowSizeTw(this, largeur, hauteur);
    ui::MoveWindowTw(this, gauche, haut);

    auto coche = [](QAction* a, const char* cle, const char* defaut) {
        a->setChecked(Setting_Get(gSetting, QLatin1String(cle), QLatin1String(defaut)) == u"1");
    };
    coche(MACla, "Fvad5Cla", "1");
    coche(MAFou, "Fvad5Fou", "0");
    coche(MAEmp, "Fvad5Emp", "1");

    gTriDate = Setting_Get(gSetting, QStringLiteral("intTriDate"), QStringLiteral("0")) == u"1" ? 1 : 0;
    if (Setting_Get(gSetting, QStringLiteral("TriMois"), QStringLiteral("0")) == u"1" && gTriDate == 1)
        gTriDate = 2;
    m_disposition = 0;
    m_sensTri = Setting_Get(gSetting, QStringLiteral("OrdTri"), QStringLiteral("1")) == u"1" && gTriDate == 1 ? 1 : 2;
    m_aide = 1013;

    // Opening dispatch.
    if (EstModeCriteres(gModeEtat)) {
        MAff->menuAction()->setVisible(false);
        for (int i = 0; i < 9; ++i)
            *Niveaux(i) = vb::Trim(vb::Left(gCriteres[i], 14));
        m_aide = 1123;
        setProperty("Tag", QStringLiteral("Fvadu7"));
        MChoix->menuAction()->setVisible(false);
        MImp->setEnabled(true);
        MExp->setEnabled(true);
        if (gNbLignesEtat > 0) {
            CumulLignes();
            ListView1->setUpdatesEnabled(false);
            ImpLV1Ent();
            AjouteColonnesCachees({QStringLiteral("---Xtra---"), QStringLiteral("---Xtra2---"),
                                   QStringLiteral("---XtraI---")});
            m_tri = std::make_unique<LVSort>();
            m_tri->SetUp(ListView1);
            EntetesCliquables();
            RemplirLV1();
            if (gModeEtat == u"A" || gModeEtat == u"B") {
                m_tri->Init_LV();
                if (m_sensTri == 2)
                    m_tri->Sort(true, 1, 5);
            } else {
                m_tri->Sort(true, 1, 0);
            }
            ListView1->setUpdatesEnabled(true);
        }
    } else if (ModeParmi("0126789")) {
        if (gModeEtat == u"0")
            MAFou->setVisible(false);
        if (gModeEtat == u"1")
            m_aide = 1074;
        else if (gModeEtat == u"6")
            m_aide = 1053;
        else if (gModeEtat == u"7")
            m_aide = 1054;
        else if (gModeEtat == u"8")
            m_aide = 1055;
        else if (gModeEtat == u"9")
            m_aide = 1057;
        const QString cle = QStringLiteral("Fvadu5Tri") + gModeEtat;
        const QString valeur = Setting_Get(gSetting, cle, QStringLiteral("9"));
        if (!vb::Trim(valeur).isEmpty()) {
            int index = static_cast<int>(vb::Val(valeur));
            // A stored layout that is none of the twelve runs the default one.
            if (index < 0 || index > 11)
                index = 9;
            m_disposition = int16_t(index);
            MEtat_Click(m_disposition);
            if ((gModeEtat == u"1" || gModeEtat == u"2") && m_sensTri == 2 && m_tri)
                m_tri->Sort(true, 1, 5);
        }
    }

    setHelpContextID(m_aide);
    if (premiere)
        TaillePremiereOuverture();

    m_garde = true;
    m_derniereLargeur = ui::WindowWidthTw(this);
    m_pret = true;
}

void Fvadu5::TaillePremiereOuverture()
{
    if (layout())
        layout()->activate();
    QHeaderView* entete = ListView1->header();
    const QFontMetrics fm(ListView1->font());
    const int marge = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, entete) + 8;
    // Each column as wide as the widest of its title and its first rows.
    const int rangees = std::min(ListView1->topLevelItemCount(), 500);
    std::vector<std::pair<int, int>> colonnes;  // column, width needed
    int avant = 0, besoins = 0;
    for (int c = 0; c < ListView1->columnCount(); ++c) {
        if (entete->sectionSize(c) <= 0 || entete->isSectionHidden(c))
            continue;
        int besoin = QFontMetrics(entete->font()).horizontalAdvance(ListView1->headerItem()->text(c));
        for (int r = 0; r < rangees; ++r)
            besoin = std::max(besoin, fm.horizontalAdvance(ListView1->topLevelItem(r)->text(c)));
        colonnes.emplace_back(c, besoin + marge);
        avant += entete->sectionSize(c);
        besoins += besoin + marge;
    }
    if (colonnes.empty())
        return;
    // The columns fill the window's width less a fixed allowance: the window
    // grows (or shrinks) by what they do, and its list shows the rows.
    const int barre = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ListView1);
    const int rangee = rangees > 0 ? ListView1->sizeHintForRow(0) : 0;
    const int hauteurListe =
        entete->sizeHint().height() + rangee * std::max(rangees, 1) + 2 * ListView1->frameWidth() + barre;
    const QSize voulue(width() + besoins - avant + barre, height() - ListView1->height() + hauteurListe);
    const int largeur = width();
    const QSize minimum(vb::twipsToPx(kLargeurMin - ui::kCadreLargeurTw),
                        vb::twipsToPx(kHauteurMin - ui::kCadreHauteurTw));
    resize(TailleOuverture(voulue, minimum, ZoneEcran(this)));
    // The columns fill the width they were given: on a screen too small for
    // them every column gives up its share, in a wider window each gains one.
    const bool defile = height() < voulue.height();
    const int place = avant + width() - largeur - (defile ? barre : 0);
    const double echelle = double(place) / besoins;
    int apres = 0;
    for (const auto& [c, besoin] : colonnes) {
        entete->resizeSection(c, int(besoin * echelle));
        apres += int(besoin * echelle);
    }
    m_facteur *= double(apres) / avant;
}

void Fvadu5::EtatsMenus()
{
    const QString m = gModeEtat;
    auto etat = [](QAction* a, int e) {
        if (e >= 0)
            a->setEnabled(e == 1);
    };
    // -1 leaves the item as it is, 0 disables it, 1 enables it.
    struct Ligne {
        const char* modes;
        int aff, emp, fou, mpfou, mpvad;
        bool col;
    };
    static const Ligne lignes[] = {
        {"0", -1, -1, -1, 0, -1, false}, {"1", 0, -1, -1, 1, 0, true},   {"2", 0, -1, -1, 0, 0, false},
        {"3", 1, -1, -1, -1, 0, true},   {"45", 1, -1, -1, 0, 0, false}, {"6", 1, 0, 0, 0, 0, false},
        {"7", 1, 0, 0, 0, 0, false},     {"89", 1, 1, 0, 0, 0, false},  {"A", 0, -1, -1, -1, 0, true},
        {"BC", 1, -1, -1, 0, 0, false},
    };
    for (const Ligne& l : lignes) {
        if (m.size() != 1 || !QString::fromLatin1(l.modes).contains(m[0]))
            continue;
        etat(MAff->menuAction(), l.aff);
        etat(MAEmp, l.emp);
        etat(MAFou, l.fou);
        etat(MPFou, l.mpfou);
        etat(MPVad, l.mpvad);
        if (l.col)
            MPCol->setVisible(true);
    }
    if (m == u"6") {
        MPRng->setEnabled(false);
        MPSor->setEnabled(false);
        MPPrix->setEnabled(false);
    }
}

void Fvadu5::Form_Activate()
{
    if (gRafraichirEtat && gChoixEtat != 0) {
        if (gModeEtat == u"1") {
            gDateDebut = gDateDebutEtat;
            gDateFin = gDateFinEtat;
        }
        MEtat_Click(int16_t(gChoixEtat - 1));
        gRafraichirEtat = false;
    }
    m_garde = false;
    gTypeModif = -1;
    gSolIdSel = 0;
    FSelcol->setVisible(gSelCollerettes != 0);
}

void Fvadu5::resizeEvent(QResizeEvent* e)
{
    FormBase::resizeEvent(e);
    RelanceMiseEnPage();
}

void Fvadu5::RelanceMiseEnPage()
{
    if (!m_pret || isMinimized() || !isVisible())
        return;
    if (ui::WindowWidthTw(this) != m_derniereLargeur) {
        Timer1->stop();
        Timer1->setInterval(gDelaiRelayoutMs);
        Timer1->start();
    }
}

void Fvadu5::hideEvent(QHideEvent* e)
{
    Timer1->stop();
    FormBase::hideEvent(e);
}

void Fvadu5::showEvent(QShowEvent* e)
{
    FormBase::showEvent(e);
    RelanceMiseEnPage();
}

void Fvadu5::Timer1_Timer()
{
    Timer1->stop();
    if (!m_pret || isMinimized() || !isVisible())
        return;
    m_derniereLargeur = ui::WindowWidthTw(this);
    ++m_nbRelayouts;
    // The report's own texts, whichever window's section is current.
    const QString section = strFormTrt;
    strFormTrt = nom();
    RafraichirEtat();
    strFormTrt = section;
}

bool Fvadu5::Form_QueryUnload()
{
    SauveGeometrie();
    SauveLargeursLV1();
    return true;
}

void Fvadu5::Form_Unload()
{
    Timer1->stop();
    m_tri.reset();
    OublieChargement();  // the rows kept for another layout
    gChoixEtat = 0;
    gRafraichirEtat = false;
    gSolIdSel = 0;
    if (detruireApres)
        deleteLater();
}

void Fvadu5::MFin_Click()
{
    gSolIdSel = 0;
    Unload();
}

void Fvadu5::MAEmp_Click()
{
    Setting_Save(gSetting, QStringLiteral("Fvad5Emp"), MAEmp->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    RafraichirEtat();
}

void Fvadu5::MAFou_Click()
{
    Setting_Save(gSetting, QStringLiteral("Fvad5Fou"), MAFou->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    RafraichirEtat();
}

void Fvadu5::MACla_Click()
{
    Setting_Save(gSetting, QStringLiteral("Fvad5Cla"), MACla->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    RafraichirEtat();
}

void Fvadu5::ListView1_ColumnClick(int column)
{
    const QString tag = ListView1->headerItem()->data(column, LVSort::RoleTag).toString();
    if (tag.isEmpty() || !m_tri)
        return;
    m_tri->Sort(true, column + 1, vb::CInt(vb::Val(tag)));
}

void Fvadu5::MEtat_Click(int16_t index)
{
    gLignesDetail = true;
    m_disposition = index;
    gChoixEtat = int16_t(index + 1);
    setWindowTitle(TitreEtat() + QStringLiteral("  ") +
                   Lire_Lang(QStringLiteral("0226tit"), {{QStringLiteral("|1"), QString::number(index + 1)}}) +
                   QStringLiteral("   ") + Proprietaire() + QStringLiteral("   ") + gDeviseCli.DevCod.str());
    gCodeImpr = int16_t(index + 1);
    Selection_Clear();
    if (ModeParmi("0679")) {
        qqEtat_Std(index);
    } else if (gModeEtat == u"8") {
        qqEtat_PU0(index);
    } else if (gModeEtat == u"1" || gModeEtat == u"2") {
        gTypeMvt = gModeEtat == u"1" ? 7 : 8;
        qqEnt_Std(index);
    }
    if (gNbLignesEtat == 0 && !gErreurEtat)
        AffMessage(Lire_Lang(QStringLiteral("Fvadu50228mes")));
    gSourisAvant = int16_t(ui::MousePointer());
    ui::SetMousePointer(13);

    for (int i = 0; i < 9; ++i)
        Niveaux(i)->clear();
    QStringList niveaux = NiveauxDisposition(index);
    if ((gModeEtat == u"1" || gModeEtat == u"2") && gTriDate > 0)
        niveaux.prepend(gTitDat);
    for (int i = 0; i < niveaux.size() && i < 9; ++i)
        *Niveaux(i) = niveaux[i];
    Setting_Save(gSetting, QStringLiteral("Fvadu5Tri") + gModeEtat, QString::number(index));
    setProperty("Tag", QStringLiteral("Fvadu5"));

    ListView1->setUpdatesEnabled(false);
    ListView1->hide();
    ImpLV1Ent();
    AjouteColonnesCachees({QStringLiteral("--XtraS--"), QStringLiteral("--XtraF--"), QStringLiteral("--XtraC--"),
                           QStringLiteral("--XtraI--")});
    if (!m_tri)
        m_tri = std::make_unique<LVSort>();
    m_tri->SetUp(ListView1);
    EntetesCliquables();
    RemplirLV1();
    m_tri->Init_LV();
    ListView1->show();
    ListView1->setUpdatesEnabled(true);
    ui::SetMousePointer(gSourisAvant);
    MImp->setEnabled(true);
    MExp->setEnabled(true);
    m_garde = false;
}

void Fvadu5::RafraichirEtat()
{
    if (m_garde)
        return;
    if (gChoixEtat != 0) {
        m_garde = true;
        MEtat_Click(int16_t(gChoixEtat - 1));
        m_garde = false;
    } else if (EstModeCriteres(gModeEtat) && gNbLignesEtat > 0) {
        SauveLargeursLV1();
        m_garde = true;
        ListView1->setUpdatesEnabled(false);
        ImpLV1Ent();
        AjouteColonnesCachees({QStringLiteral("---Xtra---"), QStringLiteral("---Xtra2---"),
                               QStringLiteral("---XtraI---")});
        if (!m_tri)
            m_tri = std::make_unique<LVSort>();
        m_tri->SetUp(ListView1);
        EntetesCliquables();
        RemplirLV1();
        ListView1->setUpdatesEnabled(true);
        m_garde = false;
    }
}

void Fvadu5::SauveLargeursLV1()
{
    if (m_facteur <= 0)
        return;
    struct Cle {
        const QString* titre;
        const char* cle;
    };
    const Cle cles[] = {
        {&gTitCat, "LV11"},  {&gTitApp, "LV12"}, {&gTitCru, "LV13"},  {&gTitMilCol, "LV14"}, {&gTitCnt, "LV15"},
        {&gTitPays, "LV111"}, {&gTitTer, "LV16"}, {&gTitCla, "LV17"}, {&gTitEmpl, "LV18"},  {&gTitQte, "LV19"},
        {&gTitPU, "LV110"},  {&gTitVal, "LV110"}, {&gTitDat, "LV114"}, {&gTitFou, "LV115"},
    };
    QTreeWidgetItem* entete = ListView1->headerItem();
    for (int c = 0; c < ListView1->columnCount(); ++c) {
        const QString titre = entete->text(c);
        for (const Cle& k : cles) {
            if (titre != *k.titre)
                continue;
            const int largeur = Clamp16(vb::pxToTwips(ListView1->header()->sectionSize(c)) / m_facteur);
            QString valeur = QString::number(largeur);
            if (k.titre == &gTitEmpl && largeur == 0)
                valeur = QStringLiteral("1110");
            Setting_Save(gSetting, QLatin1String(k.cle), valeur);
            break;
        }
    }
    if (gEtatSetting.Ouvert != 0)
        gEtatSetting.Rs->Requery();
}

void Fvadu5::EntetesCliquables()
{
    // The sorter switches the list's own sorting off, and with it the clicks
    // on the headers: the headers sort through the sorter.
    ListView1->header()->setSectionsClickable(true);
}

void Fvadu5::AjouteColonnesCachees(const QStringList& titres)
{
    if (gExportEnCours)
        return;
    const int n = ListView1->columnCount();
    ListView1->setColumnCount(n + int(titres.size()));
    for (int i = 0; i < titres.size(); ++i) {
        ListView1->headerItem()->setText(n + i, titres[i]);
        ListView1->header()->resizeSection(n + i, 0);
    }
}

void Fvadu5::ImpLV1Ent()
{
    // Width pass.
    double total = 0;
    int p = 0;
    double largeurs[13] = {};
    auto lit = [&](int genre, int espace) {
        largeurs[genre] =
            vb::Val(Setting_Get(gSetting, QLatin1String(kLargeurs[genre].cle), QString::number(kLargeurs[genre].defaut)));
        total += largeurs[genre];
        p += espace;
    };
    int genres[9];
    for (int i = 0; i < 9; ++i) {
        genres[i] = GenreNiveau(*Niveaux(i));
        switch (genres[i]) {
        case GAucun: break;
        case GDat: break;
        case GPays: lit(GPays, 0); break;
        default: lit(genres[i], 40); break;
        }
    }
    const QString m = gModeEtat;
    if (m != u"6")
        lit(GQte, 40);
    if (m != u"8")
        lit(GPrix, 0);
    if (ModeParmi("06789")) {
        if (MACla->isChecked())
            lit(GCla, 0);
        p += 40;
    }
    if (ModeParmi("089")) {
        if (MAEmp->isChecked())
            lit(GEmpl, 0);
        p += 40;
    }
    if (m == u"1")
        lit(GFou, 40);
    if (!gExportEnCours) {
        if (ModeParmi("12AB"))
            lit(GDat, 40);
        float f = total == 0 ? 1.0f : float((vb::pxToTwips(width()) - p + 20) / total);
        if (f <= 0.25f)
            f = 0.25f;
        m_facteur = f;
        RecupereLignes();
        ListView1->setColumnCount(0);
        QFont police = ListView1->font();
        police.setBold(false);
        ListView1->setFont(police);
    }

    // Header pass.
    const QString titrePrix = EstModeCriteres(m) || gAffValeur ? gTitVal : gTitPU;
    struct Entete {
        QString titre;
        int genre;
    };
    std::vector<Entete> entetes;
    auto ajoute = [&](const QString& titre, int genre) { entetes.push_back({titre, genre}); };
    for (int i = 0; i < 9; ++i) {
        const int g = genres[i];
        if (g == GAucun || (g == GDat && gTriDate == 0))
            continue;
        static const QString* const titres[] = {&gTitCat, &gTitApp, &gTitCru, &gTitMilCol, &gTitCnt, &gTitTer,
                                                &gTitCla, &gTitEmpl, &gTitQte, &gTitPU,     &gTitPays, &gTitDat,
                                                &gTitFou};
        ajoute(*titres[g], g);
    }
    if (ModeParmi("06789") && MACla->isChecked())
        ajoute(gTitCla, GCla);
    if (ModeParmi("089") && MAEmp->isChecked())
        ajoute(gTitEmpl, GEmpl);
    if (m == u"1")
        ajoute(gTitFou, GFou);
    if (ModeParmi("12AB") && gTriDate == 0)
        ajoute(gTitDat, GDat);
    if (m != u"6")
        ajoute(gTitQte, GQte);
    // The report without prices shows no price column, nor do its exports.
    if (m != u"8")
        ajoute(titrePrix, GPrix);

    if (gExportEnCours) {
        if (m_export) {
            for (const Entete& e : entetes)
                m_export->Champ(e.titre);
            m_export->FinEnregistrement();
        }
        return;
    }
    const int n = int(entetes.size());
    ListView1->setColumnCount(n);
    QTreeWidgetItem* h = ListView1->headerItem();
    for (int c = 0; c < n; ++c) {
        const Largeur& l = kLargeurs[entetes[c].genre];
        h->setText(c, entetes[c].titre);
        h->setTextAlignment(c, l.droite ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
        h->setData(c, LVSort::RoleTag, QString::number(l.tri));
        ListView1->header()->resizeSection(c, vb::twipsToPx(Clamp16(m_facteur * largeurs[entetes[c].genre])));
    }
}

namespace {

// The label of the wine level: title, article and wine joined by no-break
// spaces (no space after an article ending with an apostrophe); none for a
// row without a wine name.
QString NomCompose(const QString& cru, const QString& titre, const QString& article)
{
    const QString w = vb::Trim(cru);
    if (w.isEmpty())
        return QString();
    const QString t = vb::Trim(titre);
    const QString a = vb::Trim(article);
    const QChar s(0xA0);
    if (t != u".") {
        if (a.isEmpty())
            return t + s + w;
        if (a.endsWith(u'\''))
            return t + s + a + w;
        return t + s + a + s + w;
    }
    if (a.isEmpty())
        return w;
    QString n = a + (a.endsWith(u'\'') ? QString() : QString(s)) + w;
    n[0] = n[0].toUpper();
    return n;
}

// Composed wine names, each made once per fill.
class NomsComposes {
public:
    const QString& nom(const Rec_Etat& r)
    {
        const Cle c{r.CruLib, r.TitLib, r.ArtLib};
        auto it = m_noms.constFind(c);
        if (it == m_noms.constEnd())
            it = m_noms.insert(c, NomCompose(r.CruLib, r.TitLib, r.ArtLib));
        return *it;
    }

private:
    struct Cle {
        QString cru, titre, article;
        bool operator==(const Cle&) const = default;
    };
    friend size_t qHash(const Cle& c, size_t graine) { return qHashMulti(graine, c.cru, c.titre, c.article); }
    QHash<Cle, QString> m_noms;
};

// Up to three texts of the report rows, by their addresses: the rows hold
// one text per name, so within one fill equal keys are equal texts.
struct CleTextes {
    std::array<const QChar*, 3> p{};
    std::array<qsizetype, 3> n{};
    explicit CleTextes(const QString& a, const QString& b = QString(), const QString& c = QString())
        : p{a.constData(), b.constData(), c.constData()}, n{a.size(), b.size(), c.size()}
    {
    }
    bool operator==(const CleTextes&) const = default;
};
size_t qHash(const CleTextes& c, size_t graine)
{
    // Addresses mixed by multiplication: cheap, and enough for a table of a fill.
    size_t h = graine;
    for (size_t i = 0; i < 3; ++i)
        h = (h ^ (quintptr(c.p[i]) + size_t(c.n[i]))) * 0x9E3779B97F4A7C15ULL;
    return h ^ (h >> 29);
}

// What a level's label gives a row, made once per label.
struct Niveau {
    QString libelle;   // as the export writes it
    QString colonne;   // trimmed, as the list shows it
    QString premiere;  // in the first column, indented
    int recap = -1;    // summary row of a colour, appellation or vintage
};

// The text a level's label is made of (the wine's is made of three, a date's of a number).
const QString& TexteNiveau(int g, const Rec_Etat& r)
{
    static const QString aucun;
    switch (g) {
    case GPays:
        return r.PayLib;
    case GTer:
        return r.TerLib;
    case GCla:
        return r.ClaLib;
    case GFou:
        return r.FouNom;
    case GCat:
        return r.CatLib;
    case GApp:
        return r.AppLib;
    case GMil:
        return r.MilLib;
    case GCnt:
        return r.CntLib;
    default:
        return aucun;
    }
}

// A price of a row: its regional text and its value.
struct Prix {
    QString texte;
    double valeur = 0;
};

// Padded with blanks to the width, never cut: a large value keeps its digits.
QString AuMoins(const QString& t, int largeur)
{
    return t.size() >= largeur ? t : vb::Fixed(t, largeur);
}

// The bottles of a row: the leading whole number of its text.
int32_t Quantite(const QString& t)
{
    qint64 n = 0;
    qsizetype i = 0;
    while (i < t.size() && t[i] == u' ')
        ++i;
    const bool negatif = i < t.size() && t[i] == u'-';
    if (negatif)
        ++i;
    const qsizetype debut = i;
    while (i < t.size() && t[i] >= u'0' && t[i] <= u'9' && i - debut < 10)
        n = n * 10 + (t[i++].unicode() - u'0');
    // Anything else (a decimal part, another notation): the general reading.
    if (i == debut || (i < t.size() && t[i] != u' '))
        return static_cast<int32_t>(vb::Val(t));
    return static_cast<int32_t>(negatif ? -n : n);
}

// A row of the report list: its texts held once, its report row and the
// alignment of its columns, all read through data().
class ItemEtat final : public QTreeWidgetItem {
public:
    ItemEtat(QStringList cellules, int32_t index, quint64 droites)
        : QTreeWidgetItem(UserType), m_cellules(std::move(cellules)), m_index(index), m_droites(droites)
    {
    }
    int32_t index() const { return m_index; }
    // Another row for the item, while it is out of the list.
    void remplace(QStringList cellules, int32_t index, quint64 droites)
    {
        m_cellules = std::move(cellules);
        m_index = index;
        m_droites = droites;
    }

    QVariant data(int column, int role) const override
    {
        if (column >= 0) {
            if ((role == Qt::DisplayRole || role == Qt::EditRole) && column < m_cellules.size())
                return m_cellules.at(column);
            if (role == Qt::TextAlignmentRole && column < 64 && (m_droites >> column & 1))
                return int(Qt::AlignRight | Qt::AlignVCenter);
            if (role == Qt::UserRole && column == 0)
                return QString::number(m_index);
        }
        return QTreeWidgetItem::data(column, role);
    }

    void setData(int column, int role, const QVariant& value) override
    {
        if ((role == Qt::DisplayRole || role == Qt::EditRole) && column >= 0) {
            if (column >= m_cellules.size())
                m_cellules.resize(column + 1);
            m_cellules[column] = value.toString();
            // In the list, the view hears of the change.
            if (treeWidget())
                QTreeWidgetItem::setData(column, role, value);
            return;
        }
        QTreeWidgetItem::setData(column, role, value);
    }

private:
    QStringList m_cellules;
    int32_t m_index;
    quint64 m_droites;
};

}  // namespace

void Fvadu5::ChargeLigne()
{
    // The levels' fields, then the others.
    for (int i = 0; i < 9; ++i) {
        gCritereCourant = *Niveaux(i);
        CopieLibCritere();
    }
    const Rec_Etat& r = gLignesEtat(gIndice);
    Rec_Etat& c = gLigneCourante;
    c.ClaLib = r.ClaLib;
    c.PayLib = r.PayLib;
    c.TerLib = r.TerLib;
    c.FouNom = r.FouNom;
    c.TitLib = r.TitLib;
    c.ArtLib = r.ArtLib;
    c.Empl = r.Empl;
    c.QtéCnt = r.QtéCnt;
    c.PrixUn = PrixRegional(r.Prix);
    c.Prix = r.Prix;
    c.Sol_Id = r.Sol_Id;
    c.Fou_Id = r.Fou_Id;
    c.Mvt_Id = r.Mvt_Id;
    c.Date = r.Date;
    c.Dat1 = r.Dat1;
    c.Dat2 = r.Dat2;
    // An empty vintage is summed as ".".
    for (int i = 0; i < 9; ++i)
        if (GenreNiveau(*Niveaux(i)) == GMil && vb::Trim(c.MilLib).isEmpty())
            c.MilLib = QStringLiteral(".");
}

void Fvadu5::RemplirLV1()
{
    const QString m = gModeEtat;
    const bool exporte = gExportEnCours;
    // Summary labels: the first element of each label.
    QHash<QString, int> cat, mil, app;
    auto indexe = [](const std::vector<Rec_Recap>& r, QHash<QString, int>& h) {
        h.reserve(int(r.size()));
        for (size_t i = 1; i < r.size(); ++i) {
            const QString l = r[i].Lib.trimmed();
            if (!h.contains(l))
                h.insert(l, int(i));
        }
    };
    if (!exporte) {
        ChargeCat();
        ChargeMil();
        ChargeApp();
        indexe(gRecapCat, cat);
        indexe(gRecapMil, mil);
        indexe(gRecapApp, app);
        RecupereLignes();
        gTotalBout = 0;
        gTotalValeur = 0;
        gNbSansPrix = 0;
        m_idxCat = m_idxMil = m_idxApp = 0;
    }
    int genres[9];
    bool aColonne[9];
    for (int i = 0; i < 9; ++i) {
        genres[i] = GenreNiveau(*Niveaux(i));
        aColonne[i] = genres[i] != GAucun && !(genres[i] == GDat && gTriDate == 0);
    }
    const bool colCla = ModeParmi("06789") && MACla->isChecked();
    const bool colEmpl = ModeParmi("089") && MAEmp->isChecked();
    const bool colFou = m == u"1";
    const bool colDate = ModeParmi("12AB") && gTriDate == 0;
    const bool colQte = m != u"6";
    const bool criteres = EstModeCriteres(m);
    const QString imageValeur = gDeviseCli.Decim ? QStringLiteral("####0.00;;\\ ") : QStringLiteral("######0;;\\ ");
    const int nbColonnes = ListView1->columnCount();
    // Right-aligned columns by their headers.
    quint64 droites = 0;
    for (int c = 0; c < nbColonnes && c < 64; ++c)
        if (ListView1->headerItem()->textAlignment(c) & Qt::AlignRight)
            droites |= quint64(1) << c;

    // Many rows share their texts: each is made once. The rows hold one text
    // per name, so a text is known by its address while they live.
    FormatMemo formatQte(QStringLiteral("###0;;\\ "));
    FormatMemo formatValeur(imageValeur);
    FormatMemo valeurExport(gDeviseCli.Decim ? QStringLiteral("####0.00") : QStringLiteral("######0"));
    FormatMemo jours(ImageDate());
    FormatMemo moisAnnee(QStringLiteral("mm/yyyy"));
    NomsComposes noms;
    QHash<CleTextes, Niveau> niveaux[GFou + 1];
    QHash<double, Niveau> dates;
    QHash<CleTextes, QString> tailles;  // texts trimmed
    QHash<double, Prix> prixLus;
    const QString zero = QStringLiteral("0");
    const QString blanc = QStringLiteral(" ");
    const QString point = QStringLiteral(".");
    auto date = [&jours](double d) -> const QString& { return jours.texteDate(d); };
    auto numero = [&zero](int32_t n) { return n == 0 ? zero : QString::number(n); };
    auto taille = [&tailles](const QString& t) -> const QString& {
        const CleTextes c(t);
        auto it = tailles.constFind(c);
        if (it == tailles.constEnd())
            it = tailles.insert(c, vb::Trim(t));
        return *it;
    };
    // The label of a level, and the one its summary is found by.
    auto libelle = [&](int g, const Rec_Etat& r) -> QString {
        switch (g) {
        case GPays:
            return vb::Trim(r.PayLib);
        case GTer:
            return vb::Trim(r.TerLib);
        case GCla: {
            const QString t = vb::Trim(r.ClaLib);
            return t == u"." ? blanc : t;
        }
        case GFou:
            return vb::Trim(r.FouNom);
        case GDat:
            if (gTriDate == 1)
                return date(r.Date);
            if (gTriDate == 2)
                return moisAnnee.texteDate(r.Date);
            return QString();
        case GCat:
            return vb::Trim(r.CatLib);
        case GApp:
            return vb::Trim(r.AppLib);
        case GCru:
            return noms.nom(r);
        case GMil:
            return vb::Trim(r.MilLib) == u"." ? blanc : vb::Fixed(r.MilLib, 4);
        case GCnt:
            return vb::Trim(r.CntLib);
        default:
            return QString();
        }
    };
    auto niveau = [&](int g, const Rec_Etat& r) -> const Niveau& {
        auto fait = [&] {
            Niveau n;
            n.libelle = libelle(g, r);
            n.colonne = vb::Trim(n.libelle);
            n.premiere = QStringLiteral("  ") + n.colonne;
            if (g == GCat) {
                n.recap = cat.value(n.colonne, -1);
            } else if (g == GApp) {
                n.recap = app.value(n.colonne, -1);
            } else if (g == GMil) {
                // An empty vintage is summed as ".".
                const QString milTrim = vb::Trim(r.MilLib);
                n.recap = mil.value(milTrim.isEmpty() ? point : milTrim, -1);
            }
            return n;
        };
        if (g == GDat) {
            auto it = dates.constFind(r.Date);
            return it != dates.constEnd() ? *it : *dates.insert(r.Date, fait());
        }
        const CleTextes c =
            g == GCru ? CleTextes(r.CruLib, r.TitLib, r.ArtLib) : CleTextes(TexteNiveau(g, r));
        QHash<CleTextes, Niveau>& h = niveaux[g];
        auto it = h.constFind(c);
        return it != h.constEnd() ? *it : *h.insert(c, fait());
    };

    const int32_t n = gNbLignesEtat;
    // The rows of the previous fill are filled again rather than made anew.
    std::vector<ItemEtat*> items;
    if (!exporte) {
        items.reserve(size_t(n));
        for (QTreeWidgetItem* it : m_reserve) {
            if (items.size() < size_t(n))
                items.push_back(static_cast<ItemEtat*>(it));
            else
                delete it;
        }
        m_reserve.clear();
    }
    QStringList cellules;
    // An export follows the order the list shows.
    const std::vector<int32_t> ordre = exporte ? OrdreRapportAffiche() : std::vector<int32_t>();
    for (int32_t j = 1; j <= n; ++j) {
        const int32_t i = ordre.size() == size_t(n) ? ordre[size_t(j - 1)] : j;
        const Rec_Etat& r = gLignesEtat(i);
        const bool emplVide = !r.Empl.isEmpty() && r.Empl[0] == QChar(0);
        if (exporte) {
            // The price's regional text: the export's alone.
            auto itPrix = prixLus.constFind(r.Prix);
            if (itPrix == prixLus.constEnd())
                itPrix = prixLus.insert(r.Prix, Prix{PrixRegional(r.Prix), r.Prix});
            const Prix& prix = *itPrix;
            for (int k = 0; k < 9; ++k) {
                const int g = genres[k];
                if (g == GAucun || (g == GDat && gTriDate != 1 && gTriDate != 2))
                    continue;
                const Niveau& niv = niveau(g, r);
                m_export->Champ(g == GMil ? niv.libelle : niv.colonne);
            }
            if (colCla)
                m_export->Champ(taille(r.ClaLib));
            if (colEmpl)
                m_export->Champ(emplVide ? QString() : taille(r.Empl));
            if (colFou)
                m_export->Champ(taille(r.FouNom));
            if (colDate)
                m_export->Champ(date(r.Date));
            if (colQte)
                m_export->Champ(vb::Fixed(r.QtéCnt, 8));
            // The last column holds what its title says: the value of the
            // row's bottles when the report shows values, else the unit price.
            if (gModeEtat != u"8") {  // the report without prices has no price column
                if (gAffValeur && !criteres)
                    m_export->Prix(AuMoins(valeurExport.texte(Quantite(r.QtéCnt) * prix.valeur), 10));
                else
                    m_export->Prix(AuMoins(prix.texte, 10));
            }
            m_export->FinEnregistrement();
            continue;
        }

        cellules.clear();
        cellules.reserve(nbColonnes);
        // Each level that has a header takes the next cell, an empty label
        // included: the cells stay under their headers.
        int pos = 0;
        auto colonne = [&](const QString& t) {
            while (cellules.size() <= pos)
                cellules.append(QString());
            cellules[pos] = t;
            ++pos;
        };
        for (int k = 0; k < 9; ++k) {
            const int g = genres[k];
            if (g == GAucun)
                continue;
            const Niveau& niv = niveau(g, r);
            if (g == GCat)
                m_idxCat = niv.recap;
            else if (g == GApp)
                m_idxApp = niv.recap;
            else if (g == GMil)
                m_idxMil = niv.recap;
            if (aColonne[k])
                colonne(pos == 0 ? niv.premiere : niv.colonne);
        }
        if (colCla)
            colonne(taille(r.ClaLib));
        if (colEmpl)
            colonne(emplVide ? QString() : taille(r.Empl));
        if (colFou)
            colonne(taille(r.FouNom));
        if (colDate)
            colonne(date(r.Date));
        const int32_t q = Quantite(r.QtéCnt);
        if (colQte)
            colonne(formatQte.texte(q));
        // A merged row's price is already its value.
        const double valeur = gAffValeur && !criteres ? q * r.Prix : r.Prix;
        colonne(formatValeur.texte(valeur));
        colonne(QString::number(r.Sol_Id));
        colonne(numero(r.Fou_Id));
        colonne(numero(r.Mvt_Id));
        if (cellules.size() > nbColonnes)
            cellules.resize(nbColonnes);
        if (size_t(i) <= items.size())
            items[size_t(i - 1)]->remplace(std::move(cellules), i, droites);
        else
            items.push_back(new ItemEtat(std::move(cellules), i, droites));
        cellules = QStringList();

        const double montant = criteres ? r.Prix : r.Prix * q;
        if (colQte)
            gTotalBout += q;
        gTotalValeur += montant;
        auto ajoute = [&](std::vector<Rec_Recap>& rc, int idx) {
            if (idx < 0 || size_t(idx) >= rc.size())
                return;
            if (colQte)
                rc[size_t(idx)].Nb += q;
            rc[size_t(idx)].Mnt += montant;
        };
        ajoute(gRecapCat, m_idxCat);
        ajoute(gRecapMil, m_idxMil);
        ajoute(gRecapApp, m_idxApp);
        if (r.Prix == 0)
            ++gNbSansPrix;
    }
    // The current row is the last one, as the fill leaves it.
    gIndice = n;
    if (n > 0)
        ChargeLigne();
    if (exporte)
        return;
    ListView1->addTopLevelItems(QList<QTreeWidgetItem*>(items.begin(), items.end()));
    MAVC->setEnabled(m != u"6");
    if (m == u"6") {
        m_statut->clear();
        return;
    }
    m_statut->setText(Lire_Lang(QStringLiteral("Fvadu50482tit")) + QStringLiteral(" : ") +
                      Lire_Lang(QStringLiteral("Fvadu50068tit")) + QStringLiteral("s: ") +
                      vb::Format(qint64(gTotalBout), QStringLiteral("##,###,##0")) + QStringLiteral(", ") +
                      Lire_Lang(QStringLiteral("Fvadu50290tit")) + QStringLiteral(": ") +
                      vb::Format(gTotalValeur, QStringLiteral("###,###,##0.00")) + SuffixeDevise());
}

QByteArray Fvadu5::LignesExport(const QString& carSepar, const QString& decSepar)
{
    return PasseExport(carSepar, decSepar, true).Octets();
}

EnregistreurExport Fvadu5::PasseExport(const QString& carSepar, const QString& decSepar, bool texte)
{
    EnregistreurExport e(carSepar, decSepar, texte);
    m_export = &e;
    gExportEnCours = true;
    try {
        ImpLV1Ent();
        RemplirLV1();
    } catch (...) {
        gExportEnCours = false;
        m_export = nullptr;
        throw;
    }
    gExportEnCours = false;
    m_export = nullptr;
    return e;
}

int32_t Fvadu5::IndexRapport(int rangee) const
{
    QTreeWidgetItem* it = ListView1->topLevelItem(rangee - 1);
    return it ? static_cast<int32_t>(it->data(0, Qt::UserRole).toInt()) : 0;
}

void Fvadu5::SuiviSouris(const QPoint& p)
{
    // The row at the pointer's height; beyond the rows the last one found stays.
    QTreeWidgetItem* it = ListView1->itemAt(QPoint(1, p.y()));
    if (it)
        m_ligneChaude = ListView1->indexOfTopLevelItem(it) + 1;
    if (QTreeWidgetItem* chaude = ListView1->topLevelItem(m_ligneChaude - 1))
        ListView1->setCurrentItem(chaude);
}

void Fvadu5::ListView1_MouseMove(const QPoint& p)
{
    if (gListeLibre != 0)
        SuiviSouris(p);
}

void Fvadu5::ChargeSolde(int32_t id)
{
    gSolde = Rec_Solde();
    gSolde.Sol_Id = id;
    Solde_FindById(gSolde);
    if (gEtatSolde.Fin == -1 || gSolde.Sol_Id != id) {
        gSolde = Rec_Solde();
        gSolde.Sol_Id = id;
    }
}

void Fvadu5::IdsDeLaLigne()
{
    gPays.Pay_Id = gPayId = gSolde.Pay_Id;
    gTerroir.Ter_Id = gTerId = gSolde.Ter_Id;
    gCateg.Cat_Id = gCatId = gSolde.Cat_Id;
    gApp.App_Id = gAppId = gSolde.App_Id;
    gCru.Cru_Id = gCruId = gSolde.Cru_Id;
    gMill.Mil_Id = gMilId = gSolde.Mil_Id;
    gCont.Cnt_Id = gCntId = gSolde.Cnt_Id;
}

void Fvadu5::ListView1_MouseDown(Qt::MouseButton bouton, const QPoint& p)
{
    if (bouton != Qt::RightButton || !MImp->isEnabled() || !gLignesDetail || gListeLibre == 0)
        return;
    SuiviSouris(p);
    PopMnu->setEnabled(true);
    const int32_t index = m_ligneChaude >= 1 && m_ligneChaude <= gNbLignesEtat ? IndexRapport(m_ligneChaude) : 0;
    if (index < 1 || index > gNbLignesEtat) {
        PopMnu->setEnabled(false);
        return;
    }
    // The ids of the report row the list row stands for.
    const Rec_Etat& r = gLignesEtat(index);
    const QString m = gModeEtat;
    gSolId = r.Sol_Id;
    gFouId = m == u"C" ? 0 : r.Fou_Id;
    ChargeSolde(gSolId);
    for (QAction* a : {MPRng, MPPrix, MPCh->menuAction(), MPSor})
        a->setEnabled(true);
    MPChFou->setEnabled(false);
    if (ModeParmi("1234AB")) {
        for (QAction* a : {MPRng, MPPrix, MPCh->menuAction()})
            a->setEnabled(false);
    }
    const bool entrees = m == u"1" || m == u"A";
    for (QAction* a : {MPChMil, MPChCnt, MPChCru, MPChApp, MPChCat, MPChPU, MPChCla, MPChTer, MPChPays})
        a->setEnabled(!entrees);
    if (entrees) {
        MPCh->menuAction()->setEnabled(true);
        MPChFou->setEnabled(true);
    }
    LC.Clear();
    MPVad->setEnabled(gPlan);
    ListeRDtSolCli(LC);
    // A line with no bottle has none to take out, nor to store when no cell holds it.
    if (gSolde.QtéCnt == 0) {
        MPSor->setEnabled(false);
        if (LC.Count() == 0)
            MPRng->setEnabled(false);
    }
    const int d = LC.Count() - gSolde.QtéCnt;
    MPRng->setText(Lire_Lang(d == 0 ? QStringLiteral("FVadu51594mnu")
                                    : d < 0 ? QStringLiteral("FVadu51226mnu") : QStringLiteral("FVadu51974mnu")));
    if (m != u"1") {
        gSolIdSel = gSolId;
        RngSol_Close();
        RngSol_Open();
        MPChRng->setEnabled(gEtatRngSol.Nb > 0);
        gIdsVin = {gSolde.Pay_Id, gSolde.Ter_Id, gSolde.Cat_Id, gSolde.App_Id,
                   gSolde.Cru_Id, gSolde.Mil_Id, gSolde.Cnt_Id};
    } else {
        gSolIdSel = r.Mvt_Id;
    }
    // Criteria rows carry no entry to put on a collar.
    if (m == u"3" || m == u"A")
        MPCol->setEnabled(false);
    // A command whose window is not there yet stays disabled.
    const std::pair<QAction*, const char*> cibles[] = {
        {MPEnt, "Fvadu2"},  {MPSor, "Fvadu9"},    {MPFou, "FvaduO"},  {MPPrix, "FvaduB1"}, {MPCon, "Fvadu41"},
        {MPHis, "Fvadu40"}, {MPEti, "FvaduH"},    {MPLVadu, "FvaduM"}, {MPNot, "FvaduB"},  {MPVad, "FvaduZ1"},
        {MPCol, "Fvadu52"}, {MPRng, gPlan ? "FvaduW2" : "FvaduW3"},
    };
    for (const auto& [action, cible] : cibles)
        if (!Ouvreur_Existe(QLatin1String(cible)))
            action->setEnabled(false);
    if (!Ouvreur_Existe(QStringLiteral("FvaduF")))
        MPCh->menuAction()->setEnabled(false);
    // What would change the cellar is not offered to whoever may not change it.
    if (!EcritureCave())
        for (QAction* a : {MPEnt, MPSor, MPRng, MPPrix, MPCh->menuAction(), MPEti})
            a->setEnabled(false);
    PopMnu->setDefaultAction(m == u"7" ? MPRng : m == u"6" ? nullptr : MPSor);
    PopMnu->move(ListView1->viewport()->mapToGlobal(p) + QPoint(0, vb::twipsToPx(90)));
    ui::ShowModal(PopMnu);
}

void Fvadu5::ListView1_MouseUp(Qt::MouseButton bouton, const QPoint& p)
{
    SuiviSouris(p);
    if (!gLignesDetail || m_ligneChaude < 1 || m_ligneChaude > gNbLignesEtat)
        return;
    const int32_t index = IndexRapport(m_ligneChaude);
    if (index < 1 || index > gNbLignesEtat)
        return;
    gSolId = gLignesEtat(index).Sol_Id;
    gSolIdSel = gSolId;
    ChargeSolde(gSolId);
    IdsDeLaLigne();
    if (bouton == Qt::LeftButton && MImp->isEnabled() && gListeLibre != 0 &&
        Ouvreur_Existe(QStringLiteral("Fvadu41"))) {
        hide();
        OuvreFenetre(QStringLiteral("Fvadu41"), this);
    }
}

void Fvadu5::Commande(const char* cible, const std::function<void()>& avant, bool cacher)
{
    gListeLibre = 0;
    avant();
    if (cacher)
        hide();
    OuvreFenetre(QLatin1String(cible), this);
    gListeLibre = -1;
}

void Fvadu5::MPVad_Click()
{
    gListeLibre = 0;
    List1.Clear();
    gFicRngmnt = CheminRngmnt();
    ListeRngSol2(List1);
    // One plan per rack, in name order, each closed before the next.
    for (const QString& nomRng : List1.texts) {
        gRng.Nom = nomRng;
        Rng_FindByNom(gRng, true);
        LC.Clear();
        ListeRDtSolRng(LC);
        OuvreFenetre(QStringLiteral("FvaduZ1"), this);
    }
    gListeLibre = -1;
}

void Fvadu5::FSelcol_Click()
{
    gSolIdSel = 0;
    hide();
    OuvreFenetre(QStringLiteral("Fvadu52"), this);
}

QList<QStringList> Fvadu5::EnregistrementsExport()
{
    return PasseExport(QStringLiteral(","), QStringLiteral("."), false).enregistrements();
}

void Fvadu5::MExp_Click()
{
    ExporterListe(*this);
}

QString TitreEtat()
{
    QString t = vb::Trim(TitreSelection()) + MotsFiltre(QStringLiteral("Fvadu5"));
    t += QStringLiteral("    ");
    static const char* const cles[10] = {"Fvadu50506tit", "Fvadu50508tit", "Fvadu50510tit", "Fvadu50512tit",
                                         "Fvadu50514tit", "Fvadu50516tit", "Fvadu50518tit", "Fvadu51324tit",
                                         "Fvadu50640tit", "Fvadu51972tit"};
    if (gModeEtat.size() == 1 && gModeEtat[0] >= u'0' && gModeEtat[0] <= u'9')
        t += Lire_Lang(QLatin1String(cles[gModeEtat[0].unicode() - '0']));
    gTitreEtat = t;
    return t;
}

void CumulLignes()
{
    const int32_t n = gNbLignesEtat;
    if (n <= 0)
        return;
    // Kinds of the chosen criteria that take part, in their order.
    std::vector<int> genres;
    const int m = std::min<int>(gNbCriteres, 9);
    for (int i = 0; i < m; ++i) {
        const QString nomCritere = vb::Trim(vb::Left(gCriteres[i], 14));
        const int g = nomCritere.isEmpty() ? GAucun : GenreNiveau(nomCritere);
        if (g != GAucun)
            genres.push_back(g);
    }
    auto partie = [](const Rec_Etat& r, int g) -> QString {
        switch (g) {
        case GDat: return QString::number(r.Date, 'g', 15);
        case GPays: return vb::Trim(r.PayLib);
        case GTer: return vb::Trim(r.TerLib);
        case GCla: return vb::Trim(r.ClaLib);
        case GFou: return vb::Trim(r.FouNom);
        case GCat: return vb::Trim(r.CatLib);
        case GApp: return vb::Trim(r.AppLib);
        case GCru: return vb::Trim(r.CruLib);
        case GMil: return vb::Trim(r.MilLib);
        case GCnt: return vb::Trim(r.CntLib);
        default: return QString();
        }
    };
    // Keys compared part by part: "AB"+"C" is not "A"+"BC".
    auto cle = [&](const Rec_Etat& r) {
        QStringList k;
        for (int g : genres)
            k << partie(r, g);
        return k;
    };
    auto debut = [&](const Rec_Etat& r) {
        Rec_Etat f;
        for (int g : genres) {
            switch (g) {
            case GDat: f.Date = r.Date; break;
            case GPays: f.PayLib = r.PayLib; break;
            case GTer: f.TerLib = r.TerLib; break;
            case GCla: f.ClaLib = r.ClaLib; break;
            case GFou: f.FouNom = r.FouNom; break;
            case GCat: f.CatLib = r.CatLib; break;
            case GApp: f.AppLib = r.AppLib; break;
            case GCru:
                f.CruLib = r.CruLib;
                f.TitLib = r.TitLib;
                f.ArtLib = r.ArtLib;
                break;
            case GMil: f.MilLib = r.MilLib; break;
            case GCnt: f.CntLib = r.CntLib; break;
            default: break;
            }
        }
        f.Empl = r.Empl;
        f.Sol_Id = r.Sol_Id;
        f.Fou_Id = r.Fou_Id;
        f.Mvt_Id = r.Mvt_Id;
        f.Date = r.Date;
        return f;
    };
    std::vector<Rec_Etat> fusion;
    QStringList groupe = cle(gLignesEtat(1));
    fusion.push_back(debut(gLignesEtat(1)));
    int32_t qte = 0;
    double valeur = 0;
    // The value of a merged row is summed from the rows' prices and rounded once.
    auto ecrit = [&] {
        Rec_Etat& f = fusion.back();
        f.QtéCnt = QString::number(qte);
        f.Prix = vb::RoundAway(valeur, 2);
        f.PrixUn = vb::Format(f.Prix, QString());
    };
    for (int32_t i = 1; i <= n; ++i) {
        const Rec_Etat& r = gLignesEtat(i);
        const int32_t q = Quantite(r.QtéCnt);
        const double p = r.Prix;
        QStringList k = cle(r);
        if (k == groupe) {
            qte += q;
            valeur += q * p;
        } else {
            ecrit();
            qte = q;
            valeur = q * p;
            fusion.push_back(debut(r));
            groupe = std::move(k);
        }
    }
    ecrit();
    const int32_t k = static_cast<int32_t>(fusion.size());
    gLignesEtat.ReDim(k);
    for (int32_t i = 1; i <= k; ++i)
        gLignesEtat(i) = std::move(fusion[size_t(i - 1)]);
    gNbLignesEtat = k;
}

void LireIdsVin()
{
    gPays.Pay_Id = gIdsVin.Pay_Id;
    Pays_FindById(gPays);
    gTerroir.Ter_Id = gIdsVin.Ter_Id;
    Terroir_FindById(gTerroir);
    gCateg.Cat_Id = gIdsVin.Cat_Id;
    Categ_FindById(gCateg);
    gApp.App_Id = gIdsVin.App_Id;
    App_FindById(gApp);
    gCru.Cru_Id = gIdsVin.Cru_Id;
    Cru_FindById(gCru);
    gMill.Mil_Id = gIdsVin.Mil_Id;
    gCont.Cnt_Id = gIdsVin.Cnt_Id;
    Cont_FindById(gCont);
    gTitre.Tit_Id = gCru.Tit_Id;
    Titre_FindById(gTitre);
    gArt.Art_Id = gCru.Art_Id;
    Art_FindById(gArt);
}

void OuvrirFvadu5(QWidget* parent)
{
    OuvreEtat<Fvadu5>(parent);
}

std::vector<int32_t> OrdreRapportAffiche()
{
    auto* f = qobject_cast<Fvadu5*>(FormBase::Forme(QStringLiteral("Fvadu5")));
    const int32_t n = gNbLignesEtat;
    if (!f || f->ListView1->topLevelItemCount() != n)
        return {};
    std::vector<int32_t> ordre;
    ordre.reserve(size_t(n));
    std::vector<bool> vu(size_t(n) + 1, false);
    bool tel = true;  // the array order itself
    for (int k = 0; k < n; ++k) {
        const int32_t i = f->ListView1->topLevelItem(k)->data(0, Qt::UserRole).toInt();
        if (i < 1 || i > n || vu[size_t(i)])
            return {};
        vu[size_t(i)] = true;
        tel = tel && i == k + 1;
        ordre.push_back(i);
    }
    return tel ? std::vector<int32_t>() : ordre;
}
