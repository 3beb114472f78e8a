/*
 * Shows the rows of gLignesEtat as a list grouped by up to nine levels, for the mode held in
 * gModeEtat. A layout runs through MEtat_Click, which reads the rows, sets the levels, then
 * rebuilds the headers and fills the list. A criteria report finds its rows already read:
 * Form_Load merges them with CumulLignes and fills the list itself. Option changes and new widths
 * come back through RafraichirEtat, and rows to be read again through Form_Activate. Most of this
 * state is global, so the mode must be set before the window loads and the level titles before any
 * level is compared.
 */
#include "racks/layout/Rangement.h"
#include "reports/Fvadu5.h"

#include <QtCore/QHash>
#include <QtCore/QHashFunctions>
#include <QtCore/QSet>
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
#include <optional>

#include "base/EtatRapport.h"
#include "app/AvisChangements.h"
#include "app/EcritureReprise.h"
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
#include "racks/plans/FvaduZ1.h"
#include "reports/EtatsGlobaux.h"
#include "reports/Export.h"
#include "reports/BteAvert.h"
#include "reports/Fvadu50.h"
#include "reports/Fvadu5Outils.h"
#include "reports/FvaduD.h"
#include "reports/ExportLignes.h"
#include "reports/Requetes.h"
#include "db/access/Vin.h"

namespace fvadu5 {

// A level is recognised by its title in the language loaded, so the gTit globals must be filled
// first and the name must come from them. The empty name is answered before the comparisons
// because it would equal a title that is still empty.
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

// Gives the nine level globals an index from 0 to 8, which the caller must respect. Writing
// through the pointer changes the global itself.
QString* Niveaux(int i)
{
    static QString* const n[9] = {&gNiveau1, &gNiveau2, &gNiveau3, &gNiveau4, &gNiveau5,
                                  &gNiveau6, &gNiveau7, &gNiveau8, &gNiveau9};
    return n[i];
}

QString ImageDate()
{
    return gFmtDate == u"E" ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("mm/dd/yyyy");
}

// Keeps the text of each price already formatted, since the same prices come back row after row.
// The texts contain the decimal separator, so a change of separator empties the memo.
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
        // Bounds the memory used. Emptying comes before the insertion, so the iterator returned by
        // insert is still valid when it is read.
        if (memo.size() > 100000)
            memo.clear();
        it = memo.insert(prix, vb::Format(prix, QString()));
    }
    return *it;
}

// Rounds to the nearest whole number, then stops at the 16-bit limits: 40000 gives 32767. NaN and
// infinities are answered first with 0, because clamp would let NaN through and its conversion to
// an integer is undefined.
int16_t Clamp16(double v)
{
    if (!std::isfinite(v))
        return 0;
    return static_cast<int16_t>(std::clamp<double>(std::nearbyint(v), -32768, 32767));
}

// The layouts go in pairs: an odd index is the even one before it with pays and ter inserted just
// ahead of cat. So 2 gives cnt, cat, app, cru, mil and 3 gives cnt, pays, ter, cat, app, cru, mil.
// The longest has seven levels, which leaves room for a date in front within the nine globals. An
// index outside 0 to 11 gives no level.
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

}  // namespace fvadu5

using namespace fvadu5;

// The mode must be exactly one character. Without the size test an empty mode would have no first
// character to read, and a longer one would match on its first.
bool ModeParmi(const char* modes)
{
    return gModeEtat.size() == 1 && QString::fromLatin1(modes).contains(gModeEtat[0]);
}

Fvadu5::Fvadu5(QWidget* parent) : FormBase(QStringLiteral("Fvadu5"), QStringLiteral("5"), parent)
{
    // The form's default font: the columns are sized for it.
    setFont(ui::Police(QStringLiteral("MS Sans Serif"), 8.25));
    creeControles();
    // The rack plan opened from here shows and moves the positions of the list.
    FvaduZ1::PositionsTexte = [](FormBase* f) {
        // The function captures nothing, so it stays valid after this window is gone. The form
        // passed in tells whose list is meant, and a form of another class gives null.
        auto* etat = qobject_cast<Fvadu5*>(f);
        return etat ? &etat->LC.texts : nullptr;
    };
}

Fvadu5::~Fvadu5()
{
    // Items waiting in m_reserve were detached from the tree, so the list does not delete them
    // with itself.
    for (QTreeWidgetItem* it : m_reserve)
        delete it;
}

// Empties the list but puts its UserType items aside in m_reserve, to be used again. They have to
// be taken out of the tree before clear(), which deletes the items it still finds there.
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

QString Fvadu5::texteStatut() const
{
    return m_statut->text();
}

bool Fvadu5::colonneClassement() const
{
    return ModeParmi("06789") && MACla->isChecked();
}

bool Fvadu5::eventFilter(QObject* o, QEvent* e)
{
    if (o == ListView1->viewport()) {
        // The cast is made before the type is known, so m may be read only after a test for a
        // mouse event.
        auto* m = static_cast<QMouseEvent*>(e);
        if (e->type() == QEvent::MouseMove)
            ListView1_MouseMove(m->position().toPoint());
        else if (e->type() == QEvent::MouseButtonPress && m->button() == Qt::RightButton) {
            ListView1_MouseDown(m->button(), m->position().toPoint());
            // The right press stops here, so the list does not also handle it.
            return true;
        } else if (e->type() == QEvent::MouseButtonRelease)
            ListView1_MouseUp(m->button(), m->position().toPoint());
        return FormBase::eventFilter(o, e);
    }
    // The menu key and Shift+F10 open the row menu on the current row; the
    // context menu the platform makes of the same key is then spent.
    if (o == ListView1 && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // The keypad flag is dropped before comparing; any other extra modifier leaves the key to
        // the code below.
        const Qt::KeyboardModifiers etat = k->modifiers() & ~Qt::KeypadModifier;
        if ((k->key() == Qt::Key_Menu && etat == Qt::NoModifier) ||
            (k->key() == Qt::Key_F10 && etat == Qt::ShiftModifier)) {
            ListView1_MenuClavier();
            return true;
        }
    }
    if (o == ListView1 && e->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(e)->reason() == QContextMenuEvent::Keyboard)
        return true;
    // Typed characters never reach the list: no search by typing.
    if (o == ListView1 && e->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(e)->text().isEmpty() &&
        static_cast<QKeyEvent*>(e)->text()[0].isPrint())
        return true;
    return FormBase::eventFilter(o, e);
}

// Works with m_pret false, so that the moves and resizes made here start no timer. Texts and
// titles come first, since the levels are made of them, then geometry and stored options, and last
// the branch on the mode that fills the list.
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
    // Keys 0200mnu to 0211mnu, one for each of the twelve layouts.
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
    // Starting state for EtatsMenus, which leaves alone what its table marks -1 and can show MPCol
    // but not hide it. These lines must therefore stay before that call.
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
    TitreEtat();
    Intitule(this, NomEtat(), Client_Noms() + QStringLiteral("   ") + gDeviseCli.DevCod.str());

    // The settings a first opening stores as it reads them: one commit.
    std::optional<Setting_Lot> lot;
    lot.emplace();
    // Geometry: the stored place with bounds, the design size at least.
    // A first opening, or a stored place that is no place, sizes the window to its report.
    bool premiere = !Setting_Existe(nom() + QStringLiteral("W"));
    ui::SetWindowSizeTw(this, kLargeurMin, kHauteurMin);
    setWindowState(Qt::WindowNoState);
    // ChargeGeometrie stands left of the || so that it runs on a first opening too. Whether the
    // setting existed had to be asked earlier, because reading settings can store them.
    premiere = !ChargeGeometrie(kHauteurMin, kLargeurMin) || premiere;

    auto coche = [](QAction* a, const char* cle, const char* defaut) {
        a->setChecked(Setting_Get(gSetting, QLatin1String(cle), QLatin1String(defaut)) == u"1");
    };
    coche(MACla, "Fvad5Cla", "1");
    coche(MAFou, "Fvad5Fou", "0");
    coche(MAEmp, "Fvad5Emp", "1");

    // TriMois counts only when intTriDate is 1, and turns gTriDate from 1 into 2. The test of
    // OrdTri below wants gTriDate at exactly 1: with all three settings at 1, gTriDate ends at 2
    // and m_sensTri at 2.
    gTriDate = Setting_Get(gSetting, QStringLiteral("intTriDate"), QStringLiteral("0")) == u"1" ? 1 : 0;
    if (Setting_Get(gSetting, QStringLiteral("TriMois"), QStringLiteral("0")) == u"1" && gTriDate == 1)
        gTriDate = 2;
    m_disposition = 0;
    m_sensTri = Setting_Get(gSetting, QStringLiteral("OrdTri"), QStringLiteral("1")) == u"1" && gTriDate == 1 ? 1 : 2;
    m_aide = 1013;
    lot.reset();

    // Opening dispatch.
    if (EstModeCriteres(gModeEtat)) {
        MAff->menuAction()->setVisible(false);
        // The title of the level is in the first 14 characters of a criterion. CumulLignes cuts it
        // the same way, so both work on the same levels.
        for (int i = 0; i < 9; ++i)
            *Niveaux(i) = vb::Trim(vb::Left(gCriteres[i], 14));
        m_aide = 1123;
        setProperty("Tag", QStringLiteral("Fvadu7"));
        MChoix->menuAction()->setVisible(false);
        MImp->setEnabled(true);
        MExp->setEnabled(true);
        if (gNbLignesEtat > 0) {
            // Merged once, before the list is filled, so that it shows one line per group.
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
        // Each mode remembers its own layout: mode 7 uses the key Fvadu5Tri7, which MEtat_Click
        // writes. A missing setting gives layout 9, while a stored blank runs no layout and leaves
        // the list unfilled.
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

    // The stock and movement lists read again, when the user asks, what another user changed.
    if (ModeParmi("0126789"))
        new AvisChangements(this,
                            QStringLiteral("Solde Entree Sortie Client App Art Categ Cru Mill Cont Pays Terroir "
                                           "Classement ClaVin Fournisseur Rng RDt Titre Devise")
                                .split(u' '),
                            [this] {
                                // Goes through the same path as a return to the window.
                                // Form_Activate reads again only if this flag is raised and a
                                // layout has been run.
                                gRafraichirEtat = true;
                                try {
                                    Form_Activate();
                                } catch (...) {
                                    // Not read: the notice stays for that, not the next activation.
                                    gRafraichirEtat = false;
                                    throw;
                                }
                            });

    setHelpContextID(m_aide);
    if (premiere)
        TaillePremiereOuverture();
    EntetesEntieres();
    ColonnesEntieres();
    // The design size was stored as the settings were read: the size given is kept instead.
    m_tailleAGarder = premiere;

    // Keeps RafraichirEtat from filling the list a second time while the window is first shown;
    // Form_Activate lowers it.
    m_garde = true;
    // The width the list has just been laid out for. RelanceMiseEnPage compares with it, so
    // showing the window at this width starts no refill.
    m_derniereLargeur = ui::WindowWidthTw(this);
    m_pret = true;
}

// Applies to the menus the table row whose modes text contains the current mode: "89" serves modes
// 8 and 9. In mode 0 the only change is MPFou, disabled; the other items keep the state the caller
// gave them.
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

// The refresh flag is lowered only after a successful reading, so one the user gave up is tried
// again at the next activation. Lowering m_garde afterwards lets option and width changes refill
// the list.
void Fvadu5::Form_Activate()
{
    if (gRafraichirEtat && gChoixEtat != 0) {
        if (gModeEtat == u"1") {
            // The report's own period is put back before reading, in case these two globals have
            // changed since it was first read.
            gDateDebut = gDateDebutEtat;
            gDateFin = gDateFinEtat;
        }
        if (RelitALActivation())
            gRafraichirEtat = false;
    }
    m_garde = false;
    gTypeModif = -1;
    gSolIdSel = 0;
    FSelcol->setVisible(gSelCollerettes != 0);
}

// Returns true once the rows have been read again and false when the user gives up on a busy
// cellar. Any other error goes on to the caller.
bool Fvadu5::RelitALActivation()
{
    const int16_t disposition = int16_t(gChoixEtat - 1);
    // Within an operation of the user (a Refresh), a busy cellar goes back to it.
    if (OperationGardee()) {
        MEtat_Click(disposition);
        return true;
    }
    // Coming back to the report is an operation of its own: another user's
    // locks are waited for once, then the user says whether to try again;
    // given up, the rows stay as they were, to be read at the next activation.
    for (;;) {
        try {
            const OuvertureGardee operation;
            MEtat_Click(disposition);
            return true;
        } catch (const std::exception& e) {
            if (!EstCaveOccupee(e))
                throw;
            // The exception left MEtat_Click before its last line, which lowers the guard. By now
            // operation has been destroyed too, so nothing of it is held during the wait.
            m_garde = false;
            if (!ReessaiApresAttente(e, Lire_LangAilleurs(QStringLiteral("AvisChangements0040mes"))))
                return false;
        }
    }
}

void Fvadu5::resizeEvent(QResizeEvent* e)
{
    FormBase::resizeEvent(e);
    RelanceMiseEnPage();
    if (m_pret && isVisible() && !isMinimized())
        TimerTaille->start();
}

// Each new width restarts the timer, so dragging the border gives one refill, gDelaiRelayoutMs
// after the last step. A change of height alone leaves the columns as they are and starts nothing.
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
    // A hidden window is not refilled. showEvent compares the width again and catches a change
    // made in the meantime.
    Timer1->stop();
    FormBase::hideEvent(e);
}

void Fvadu5::showEvent(QShowEvent* e)
{
    FormBase::showEvent(e);
    RelanceMiseEnPage();
    if (m_tailleAGarder) {
        m_tailleAGarder = false;
        Setting_Lot lot;
        SauveGeometrie();
    }
}

void Fvadu5::Timer1_Timer()
{
    Timer1->stop();
    if (!m_pret || isMinimized() || !isVisible())
        return;
    // Noted before the refill, so that a resize event arriving during it is compared with the
    // width being laid out.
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
    Setting_Lot lot;
    // Saved at the query stage, before Form_Unload takes the window's state apart, and in one
    // batch with the column widths.
    SauveGeometrie();
    SauveLargeursLV1();
    return true;
}

void Fvadu5::Form_Unload()
{
    Timer1->stop();
    TimerTaille->stop();
    // MEtat_Click and RafraichirEtat make a new sorter when they find none.
    m_tri.reset();
    // The rows read stay, with their ranks: opened again on an unchanged
    // database, the report shows them without reading them again.
    gChoixEtat = 0;
    gRafraichirEtat = false;
    gSolIdSel = 0;
    // This override does not call the base one, so it has to carry out the deletion asked for by
    // OuvreEtat itself.
    if (detruireApres)
        deleteLater();
}

void Fvadu5::MFin_Click()
{
    gSolIdSel = 0;
    Unload();
}

// Like the two handlers after it, stores the choice under the key that Form_Load reads back, then
// refills the list to match.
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

// The header's tag carries the kind of sort as a number, and a column without a tag does not sort.
// The sorter counts columns from 1 and Qt from 0, hence the + 1.
void Fvadu5::ListView1_ColumnClick(int column)
{
    const QString tag = ListView1->headerItem()->data(column, LVSort::RoleTag).toString();
    if (tag.isEmpty() || !m_tri)
        return;
    m_tri->Sort(true, column + 1, vb::CInt(vb::Val(tag)));
}

// Runs one layout from reading to display, for an index from 0 to 11. Reading comes first: if it
// throws, the list still holds its former rows, because the headers and items are touched only
// afterwards.
void Fvadu5::MEtat_Click(int16_t index)
{
    gLignesDetail = true;
    m_disposition = index;
    // Stored one higher than the index so that 0 can mean no layout: layout 3 is kept as 4, and
    // those who run it again subtract 1.
    gChoixEtat = int16_t(index + 1);
    TitreEtat();
    Intitule(this, NomEtat(index + 1), Client_Noms() + QStringLiteral("   ") + gDeviseCli.DevCod.str());
    gCodeImpr = int16_t(index + 1);
    Selection_Clear();
    // The line tells how far it went from the reading to the list filled.
    std::optional<SuiviLecture> suivi;
    suivi.emplace();
    if (ModeParmi("0679")) {
        qqEtat_Std(index);
    } else if (gModeEtat == u"8") {
        qqEtat_PU0(index);
    } else if (gModeEtat == u"1" || gModeEtat == u"2") {
        // One reader serves both modes, so gTypeMvt must be set before the call.
        gTypeMvt = gModeEtat == u"1" ? 7 : 8;
        qqEnt_Std(index);
    }
    if (gNbLignesEtat == 0 && !gErreurEtat) {
        // The progress line ends before the message, or it would stay up until the user answers.
        // When gErreurEtat is set the message is left out, since no rows then does not mean an
        // empty result.
        suivi.reset();
        AffMessage(Lire_Lang(QStringLiteral("Fvadu50228mes")));
    }
    gSourisAvant = int16_t(ui::MousePointer());
    ui::SetMousePointer(13);

    // All nine are emptied first: layout 0 has five levels, and after layout 1, which has seven,
    // the sixth and seventh would remain.
    for (int i = 0; i < 9; ++i)
        Niveaux(i)->clear();
    QStringList niveaux = NiveauxDisposition(index);
    // With the date in front, the longest layout reaches eight levels, still within nine.
    if ((gModeEtat == u"1" || gModeEtat == u"2") && gTriDate > 0)
        niveaux.prepend(gTitDat);
    for (int i = 0; i < niveaux.size() && i < 9; ++i)
        *Niveaux(i) = niveaux[i];
    std::optional<Setting_Lot> lot;
    lot.emplace();
    Setting_Save(gSetting, QStringLiteral("Fvadu5Tri") + gModeEtat, QString::number(index));
    setProperty("Tag", QStringLiteral("Fvadu5"));

    ListView1->setUpdatesEnabled(false);
    ListView1->hide();
    ImpLV1Ent();
    // The batch covers the layout and whatever ImpLV1Ent stores, and is closed before the longer
    // work of filling the rows.
    lot.reset();
    AjouteColonnesCachees({QStringLiteral("--XtraS--"), QStringLiteral("--XtraF--"), QStringLiteral("--XtraC--"),
                           QStringLiteral("--XtraI--")});
    if (!m_tri)
        m_tri = std::make_unique<LVSort>();
    // Set up again at each run, once the hidden columns have been added, because the headers have
    // just been rebuilt.
    m_tri->SetUp(ListView1);
    EntetesCliquables();
    RemplirLV1(true);
    m_tri->Init_LV();
    // During loading this is left to Form_Load, which calls it once the window has its final size.
    if (m_pret)
        ColonnesEntieres();
    ListView1->show();
    ListView1->setUpdatesEnabled(true);
    ui::SetMousePointer(gSourisAvant);
    MImp->setEnabled(true);
    MExp->setEnabled(true);
    m_garde = false;
}

// A call that arrives while m_garde is raised returns at once, so refills do not nest. A layout is
// run again in full. A criteria report is only laid out again from the rows in memory, which are
// already merged and must not go through CumulLignes twice.
void Fvadu5::RafraichirEtat()
{
    if (m_garde)
        return;
    if (gChoixEtat != 0) {
        m_garde = true;
        MEtat_Click(int16_t(gChoixEtat - 1));
        m_garde = false;
    } else if (EstModeCriteres(gModeEtat) && gNbLignesEtat > 0) {
        // The current widths are saved before ImpLV1Ent rebuilds the headers.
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
        ColonnesEntieres();
        ListView1->setUpdatesEnabled(true);
        m_garde = false;
    }
}

QList<QStringList> Fvadu5::EnregistrementsExport()
{
    return PasseExport(QStringLiteral(","), QStringLiteral("."), false).enregistrements();
}

void Fvadu5::MExp_Click()
{
    ExporterListe(*this);
}

namespace {

// The name of a report mode; "" for a mode that has none.
QString NomMode(const QString& mode)
{
    static const char* const cles[10] = {"Fvadu50506tit", "Fvadu50508tit", "Fvadu50510tit", "Fvadu50512tit",
                                         "Fvadu50514tit", "Fvadu50516tit", "Fvadu50518tit", "Fvadu51324tit",
                                         "Fvadu50640tit", "Fvadu51972tit"};
    // The digit is the index into the table: mode 7 takes cles[7]. The range test keeps letters
    // such as A out of it.
    if (mode.size() == 1 && mode[0] >= u'0' && mode[0] <= u'9')
        return Lire_Lang(QLatin1String(cles[mode[0].unicode() - '0']));
    return {};
}

}  // namespace

// Also leaves the title in gTitreEtat, which is why callers can ignore the result.
QString TitreEtat()
{
    QString t = vb::Trim(TitreSelection()) + MotsFiltre(QStringLiteral("Fvadu5"));
    t += QStringLiteral("    ") + NomMode(gModeEtat);
    gTitreEtat = t;
    return t;
}

QString NomEtat(int disposition)
{
    // A criteria report on every descriptive criterion (A, B, C) is named as its kind (3, 4, 5).
    const int fusion = QStringLiteral("ABC").indexOf(gModeEtat);
    // Mode B is found at 1 and becomes 3 + 1, the name of mode 4. The size test matters because an
    // empty mode would be found at 0 and pass for A. A disposition counts from 1; 0 leaves the
    // number out.
    QString t = NomMode(gModeEtat.size() == 1 && fusion >= 0 ? QString(QChar(u'3' + fusion)) : gModeEtat) +
                MotsFiltre(QStringLiteral("Fvadu5")) + PeriodeSelection();
    if (disposition > 0)
        t += u' ' +
             Lire_Lang(QStringLiteral("0226tit"), {{QStringLiteral("|1"), QString::number(disposition)}});
    return t.simplified();
}

// Merges neighbouring rows that agree on every chosen criterion and shortens gLignesEtat, which
// counts from 1. Only neighbours merge, so the rows must come ordered by the criteria: keys X, X,
// Y, X give three rows. It must run once per reading, because Prix then holds a total: 6 at 10
// becomes 60, and a second pass would make it 360.
void CumulLignes()
{
    const int32_t n = gNbLignesEtat;
    if (n <= 0)
        return;
    // Kinds of the chosen criteria that take part, in their order.
    std::vector<int> genres;
    // Criteria with an empty or unknown title are skipped. If none is left every key is empty, and
    // all the rows merge into one.
    const int m = std::min<int>(gNbCriteres, 9);
    for (int i = 0; i < m; ++i) {
        const QString nomCritere = vb::Trim(vb::Left(gCriteres[i], 14));
        const int g = nomCritere.isEmpty() ? GAucun : GenreNiveau(nomCritere);
        if (g != GAucun)
            genres.push_back(g);
    }
    auto partie = [](const Rec_Etat& r, int g) -> QString {
        switch (g) {
        // Fifteen digits keep close dates apart; with the default six, 45123.26 and 45123.27 would
        // both read 45123.3.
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
    // Starts a merged row with the texts of the chosen criteria only, since the others may differ
    // within the group. The place, the identifiers and the date are those of the group's first
    // row.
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
        // Prix now holds the value of the whole group: 3 at 10.50 and 2 at 8.00 give a quantity of
        // 5 and a Prix of 47.50.
        f.Prix = vb::RoundAway(valeur, 2);
        f.PrixUn = vb::Format(f.Prix, QString());
    };
    // Row 1 opened the first group with totals at zero, so the loop begins with it again to count
    // it.
    for (int32_t i = 1; i <= n; ++i) {
        const Rec_Etat& r = gLignesEtat(i);
        const int32_t q = Quantite(r.QtéCnt);
        const double p = r.Prix;
        QStringList k = cle(r);
        if (k == groupe) {
            qte += q;
            valeur += q * p;
        } else {
            // The totals go to the last merged row, so they must be written before the next one is
            // pushed.
            ecrit();
            qte = q;
            valeur = q * p;
            fusion.push_back(debut(r));
            groupe = std::move(k);
        }
    }
    // No later row closes the last group.
    ecrit();
    const int32_t k = static_cast<int32_t>(fusion.size());
    // Resized only now that all the groups are copied into fusion, since the loop read its rows
    // from this array.
    gLignesEtat.ReDim(k);
    for (int32_t i = 1; i <= k; ++i)
        gLignesEtat(i) = std::move(fusion[size_t(i - 1)]);
    gNbLignesEtat = k;
}

void LireIdsVin()
{
    Vin_Charge(gIdsVin, VinPays | VinTerroir | VinCateg | VinApp | VinNom);
    // gMill receives only its identifier here, while the gCont record is looked up as well.
    gMill.Mil_Id = gIdsVin.Mil_Id;
    gCont.Cnt_Id = gIdsVin.Cnt_Id;
    Cont_FindById(gCont);
}

void OuvrirFvadu5(QWidget* parent)
{
    OuvreEtat<Fvadu5>(parent);
}

// Gives the gLignesEtat indexes in the order the list shows them: rows shown as 3, 1, 2 give {3,
// 1, 2}. An empty result means the array order itself, or that no full order can be had: no
// window, a different number of rows, or an index out of range or seen twice.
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
        // An item without a stored index reads as 0, which the range test refuses because the
        // indexes start at 1.
        const int32_t i = f->ListView1->topLevelItem(k)->data(0, Qt::UserRole).toInt();
        if (i < 1 || i > n || vu[size_t(i)])
            return {};
        vu[size_t(i)] = true;
        tel = tel && i == k + 1;
        ordre.push_back(i);
    }
    return tel ? std::vector<int32_t>() : ordre;
}
