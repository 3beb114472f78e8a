/*
 * Runs the main window: an accordion menu of seven groups beside a picture and eight big buttons,
 * built in code from the group and command tables. A click on a menu row or a big button ends in
 * Execute, which checks that the command is enabled, sets the globals it needs and runs it through
 * Garde, where a busy cellar, a lost connection or a failure is handled. Aff_Fvadu1_Init
 * recomputes what is enabled and the caption from the open cellar. Layout methods share the group
 * positions and m_dispositionPrete, which holds back resize handling until loading is done.
 * Closing saves settings first, then closes the cellar.
 */
#include "ui/main/Fvadu1.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <optional>

#include "base/AdresseCave.h"
#include "base/EtatRapport.h"
#include "app/Fintro.h"
#include "app/FvaduP.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "base/Nombres.h"
#include "app/MiseEnPage.h"
#include "app/OuvreFenetres.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/Sauvegarde.h"
#include "ui/database/FvaduCQ.h"
#include "ui/database/FvaduU.h"
#include "db/cellar/Ouverture.h"
#include "db/access/Setting.h"
#include "db/TableSet.h"
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Categ.h"
#include "db/access/Classement.h"
#include "db/access/Client.h"
#include "db/access/Cond.h"
#include "db/access/Cont.h"
#include "db/access/Cru.h"
#include "db/access/CruMet.h"
#include "db/access/Deg.h"
#include "db/access/Fournisseur.h"
#include "db/access/Met.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/Rng.h"
#include "db/access/Solde.h"
#include "db/access/Sortie.h"
#include "db/access/Terroir.h"
#include "db/access/Titre.h"
#include "db/access/TypFou.h"
#include "db/access/TypMet.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Fin.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Translations.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Error.h"
#include "platform/vb/Vb.h"
#include "racks/layout/RngEntete.h"
#include "racks/layout/Rangement.h"
#include "racks/wizard/Assistant.h"
#include "ui/main/Activation.h"
#include "ui/main/Aide.h"
#include "ui/main/Commandes.h"
#include "ui/main/Menu.h"
#include "ui/main/Raccourcis.h"
#include "ui/main/TableCommandes.h"
#include "ui/main/Demarrage.h"

namespace {
// Entry i of this table, of kCleBulle and of kCommandeBouton belongs to the same big button, so
// the three must keep one order: button 0 shows Fvadu10376btn, has the tip Fvadu10572tip and runs
// MSEnt.
const char* const kCleBouton[8] = {"Fvadu10376btn", "Fvadu10476btn", "Fvadu10242btn", "Fvadu10244btn",
                                   "Fvadu10022btn", "Fvadu10336btn", "Fvadu10338btn", "Fvadu10014btn"};
const char* const kCleBulle[8] = {"Fvadu10572tip", "Fvadu10574tip", "Fvadu10578tip", "Fvadu10576tip",
                                  "Fvadu10570tip", "Fvadu10568tip", "Fvadu10566tip", "Fvadu10564tip"};
// The command each big button runs.
const char* const kCommandeBouton[8] = {"MSEnt", "MSSor", "MEStd", "MESp", "MEaCo", "MECo", "MFOuv", "MFQuit"};
// These two minimums are in twips, as the SetWindowSizeTw calls expect, unlike the pixel sizes of
// the column below.
constexpr int kLargeurMin = 11715;
constexpr int kHauteurMin = 6825;
// Menu column, in pixels.
constexpr int kLargeurColonne = 263;
constexpr int kHautEntete = 25;
// Both the top of group 1 and the gap between groups at the first layout. Once a group has been
// toggled, BasculeGroupe spaces the groups it moves by kEcartGroupes instead.
constexpr int kPremierHaut = 12;
constexpr int kEcartGroupes = 16;
constexpr int kAideFenetre = 1001;

// Said in the caption of a backup opened to be looked at.
QString MarqueSauvegarde()
{
    // Empty with no cellar open, so a caption can append the result without a test.
    if (gBaseOuverte == 0 || EstFichierDonnees(gNomBase))
        return {};
    return u' ' + Lire_Lang(QStringLiteral("Fvadu11122lab"));
}

// Makes a label that lets the mouse through to the click zones and panels around it. Plain text
// keeps a translated text or a name with "<" or "&lt;" in it from being read as rich text.
QLabel* etiquette(QWidget* parent, const QString& nom, const QRect& r, double taille)
{
    auto* l = new QLabel(parent);
    l->setObjectName(nom);
    l->setGeometry(r);
    l->setFont(ui::Police(QStringLiteral("Tahoma"), taille));
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// The disabled colour group is left alone, so a disabled label still takes its greyed colour from
// the palette.
void couleurTexte(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Active, QPalette::WindowText, c);
    p.setColor(QPalette::Inactive, QPalette::WindowText, c);
    w->setPalette(p);
}

// Returns early when nothing changes: each hover goes over all the rows of a group, and setting a
// font again would cost a needless layout and repaint for every row.
void souligne(QLabel* l, bool oui)
{
    QFont f = l->font();
    if (f.underline() == oui)
        return;
    f.setUnderline(oui);
    l->setFont(f);
}

}  // namespace

// The main window is the bottom of the window stack: it writes entry 0 itself, with the level at
// 0.
Fvadu1::Fvadu1(QWidget* parent) : FormBase(QStringLiteral("Fvadu1"), QStringLiteral("1"), parent)
{
    m_gerePile = false;
    gNivPile = 0;
    gPile[0] = QStringLiteral("1");
    setFont(ui::Police(QStringLiteral("Tahoma"), 12));
    creeControles();
}

// Form_Unload removes the filter too, but a window whose load failed is deleted directly. Qt
// ignores the removal of a filter that is not installed.
Fvadu1::~Fvadu1()
{
    qApp->removeEventFilter(this);
}

// Positions here are in twips and describe the window at its minimum size; Form_Load records them
// as the base for later resizing.
void Fvadu1::creeControles()
{
    creeMenu();
    Image45 = new QLabel(this);
    Image45->setObjectName(QStringLiteral("Image45"));
    Image45->setScaledContents(true);
    ui::SetGeometryTw(Image45, 4260, 30, 4470, 6165);
    Image45->installEventFilter(this);
    for (int i = 0; i < 8; ++i) {
        MCde[i] = new QPushButton(this);
        MCde[i]->setObjectName(QStringLiteral("MCde%1").arg(i));
        MCde[i]->setFont(ui::Police(QStringLiteral("Tahoma"), 11.25));
        ui::SetGeometryTw(MCde[i], 8730, i == 0 ? 30 : 780 * i, 2730, 780);
        connect(MCde[i], &QPushButton::clicked, this, [this, i] { MCde_Click(i); });
    }
    // Image1 and Image2 stay hidden. They only hold the closed and open arrows, which the group
    // headers copy from their pixmaps.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(Chevron(false));
    Image1->hide();
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(Chevron(true));
    Image2->hide();
}

// Creates the column before its groups, because creeGroupe makes each group panel a child of
// MnuP0.
void Fvadu1::creeMenu()
{
    MnuP0 = new Colonne(this);
    MnuP0->setObjectName(QStringLiteral("MnuP0"));
    MnuP0->setCouleur(couleurs::LegendeInactive());
    ui::SetGeometryTw(MnuP0, 0, 0, 3945, 6195);
    // Reaching the bare column means that the mouse has left the rows. Index 99 matches no row, so
    // each group loses its highlight.
    connect(MnuP0, &Colonne::survol, this, [this] {
        for (int g = 1; g <= 7; ++g)
            SurvolGroupe(g, 99);
    });
    connect(MnuP0, &Colonne::doubleClic, this, &Fvadu1::MnuP0_DblClick);
    VScroll1 = new QScrollBar(Qt::Vertical, this);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    ui::SetGeometryTw(VScroll1, 3960, 30, 255, 6165);
    // Without tracking, valueChanged waits for the end of a drag. VScroll1_Scroll follows the drag
    // through sliderMoved, and VScroll1_Change, which also processes events, runs once at the end.
    VScroll1->setTracking(false);
    connect(VScroll1, &QScrollBar::valueChanged, this, [this] { VScroll1_Change(); });
    connect(VScroll1, &QScrollBar::sliderMoved, this, &Fvadu1::VScroll1_Scroll);
    for (int g = 1; g <= 7; ++g)
        creeGroupe(g);
}

// Builds one closed group: a header, and under it a hidden panel with one row per command. Qt puts
// later siblings on top, so the order of creation matters: backgrounds first, then labels, then
// the click zones that must receive the mouse.
void Fvadu1::creeGroupe(int g)
{
    const Groupe& gr = kGroupes[g];
    auto* p = new Panneau(MnuP0);
    MnuP[g] = p;
    p->setObjectName(QStringLiteral("MnuP%1").arg(g * 10));
    p->setCouleur(couleurs::LegendeInactive());
    // The panel is as high as its header only. A child is clipped to its parent, so the rows can
    // show only once BasculeGroupe has made this panel taller.
    p->setGeometry(24, kPremierHaut, 220, kHautEntete);

    MnuSFond[g] = new Aplat(p, true);
    MnuSFond[g]->setObjectName(QStringLiteral("MnuS%1").arg(g * 10));
    MnuSFond[g]->setCouleur(couleurs::LegendeActive());
    MnuSFond[g]->setGeometry(0, 0, 223, kHautEntete);
    MnuSBande[g] = new Aplat(p, false);
    MnuSBande[g]->setObjectName(QStringLiteral("MnuS%1").arg(g * 10 + 1));
    MnuSBande[g]->setCouleur(couleurs::LegendeActive());
    MnuSBande[g]->setGeometry(0, 22, 223, 5);
    MnuL[g] = etiquette(p, QStringLiteral("MnuL%1").arg(g * 10), QRect(12, 4, 177, 17), 11.25);
    couleurTexte(MnuL[g], couleurs::TexteLegende());
    MnuIFleche[g] = etiquette(p, QStringLiteral("MnuI%1").arg(g * 10), QRect(192, 3, 19, 21), 8);
    MnuIFleche[g]->setAlignment(Qt::AlignCenter);

    // The item panel: its rows sit inside a 2-pixel border.
    auto* items = new Panneau(p);
    MnuPItems[g] = items;
    // Group 5 breaks the naming pattern with a lower-case p; a lookup by object name has to use
    // "Mnup51".
    items->setObjectName(g == 5 ? QStringLiteral("Mnup51") : QStringLiteral("MnuP%1").arg(g * 10 + 1));
    items->setBordure(true);
    items->setCouleur(couleurs::FaceBouton());
    items->setGeometry(0, kHautEntete, 220, 0);
    items->hide();
    // Width of the panel's border. It is added to the coordinates of the tables, which count from
    // inside the border.
    constexpr int b = 2;
    MnuSBord[g] = new Aplat(items, false);
    MnuSBord[g]->setObjectName(QStringLiteral("MnuS%1").arg(g * 10 + 2));
    MnuSBord[g]->setCouleur(couleurs::FaceBouton());
    MnuSBord[g]->setGeometry(b, b, 25, gr.hauteur);
    for (int16_t y : Separateurs(g)) {
        auto* s = new Aplat(items, false);
        s->setCouleur(couleurs::TexteMenu());
        s->setGeometry(b + 32, b + y, 170, 1);
    }
    // The three vectors are indexed by item number and not by position on screen. Rangees(g) must
    // give a row to every item below nbItems, since Aff_Fvadu1_Init and SurvolGroupe use the
    // entries without a null test.
    MnuLIt[g].assign(gr.nbItems, nullptr);
    Shape[g].assign(gr.nbItems, nullptr);
    Zone[g].assign(gr.nbItems, nullptr);
    for (const Rangee& r : Rangees(g)) {
        // The result is used unchecked, so each row of the layout table needs a command with the
        // same group and item.
        const Commande* c = Commande_ParItem(g, r.item);
        const QString nom = QLatin1String(c->nom);
        // y is the top of the clickable row and yl that of its frame, icon and text. With haut 50
        // and decalage 1, the zone starts at 52 and the frame at 53.
        const int y = b + r.haut, yl = y + r.decalage;
        auto* cadre = new CadreSurvol(items);
        cadre->setObjectName(QStringLiteral("Shape%1(%2)").arg(g).arg(r.item));
        cadre->setGeometry(b + 2, yl, 215, 23);
        Shape[g][r.item] = cadre;
        auto* icone = new QLabel(items);
        icone->setObjectName(QStringLiteral("Icone") + nom);
        icone->setGeometry(b + 4, yl + 4, 16, 16);
        icone->setPixmap(IconeCommande(nom));
        icone->setAttribute(Qt::WA_TransparentForMouseEvents);
        MnuLIt[g][r.item] =
            etiquette(items, QStringLiteral("MnuLIt%1(%2)").arg(g).arg(r.item), QRect(b + 32, yl + 2, 183, 17), 11.25);
        // Created after the frame, icon and text of its row, so it lies over them and takes the
        // clicks and hovers for the whole row. The name is captured by value because nom ends with
        // this pass of the loop.
        auto* zone = new ZoneClic(items);
        zone->setObjectName(nom);
        zone->setGeometry(b, y, 217, r.courte ? 23 : 25);
        connect(zone, &ZoneClic::clic, this, [this, nom] { Commande_Click(nom); });
        connect(zone, &ZoneClic::survol, this, [this, nom] { Commande_Survol(nom); });
        Zone[g][r.item] = zone;
    }

    // Created last so that it covers the header's background, text and arrow. Its enabled state is
    // also the state of the whole group: BasculeGroupe and Execute both test it.
    MnuI[g] = new ZoneClic(p);
    MnuI[g]->setObjectName(QStringLiteral("MnuI%1").arg(g));
    MnuI[g]->setGeometry(0, 0, 220, kHautEntete);
    connect(MnuI[g], &ZoneClic::clic, this, [this, g] { BasculeGroupe(g); });
    connect(MnuI[g], &ZoneClic::survol, this, [this, g] {
        if (!EnBascule)
            SurvolGroupe(g, 99);
    });
}

// Returns nullptr for a name the command table does not hold; the caller must know the name or
// test the result.
ZoneClic* Fvadu1::ZoneCommande(const QString& nom) const
{
    const Commande* c = Commande_ParNom(nom);
    return c ? Zone[c->groupe][c->item] : nullptr;
}

namespace {

// The row counts kept by the table states the commands follow.
ComptesTables ComptesFvadu1()
{
    ComptesTables nb;
    nb.Client = gEtatClient.Nb;
    nb.Solde = gEtatSolde.Nb;
    nb.Sortie = gEtatSortie.Nb;
    nb.Rng = gEtatRng.Nb;
    nb.CruMet = gEtatCruMet.Nb;
    nb.Deg = gEtatDeg.Nb;
    nb.Met = gEtatMet.Nb;
    nb.TypMet = gEtatTypMet.Nb;
    nb.Pays = gEtatPays.Nb;
    nb.Terroir = gEtatTerroir.Nb;
    nb.App = gEtatApp.Nb;
    nb.Categ = gEtatCateg.Nb;
    nb.Cru = gEtatCru.Nb;
    nb.Titre = gEtatTitre.Nb;
    nb.Art = gEtatArt.Nb;
    nb.Cont = gEtatCont.Nb;
    nb.Cond = gEtatCond.Nb;
    nb.Mill = gEtatMill.Nb;
    nb.Fournisseur = gEtatFournisseur.Nb;
    nb.TypFou = gEtatTypFou.Nb;
    nb.Classement = gEtatClassement.Nb;
    return nb;
}

// The counts the commands were last enabled by.
ComptesTables g_comptesFvadu1;

// Tells whether the commands need enabling again, by comparing the present counts with those
// Aff_Fvadu1_Init last used. Form_Load installs it in gCommandesPerimees and Form_Unload takes it
// out.
bool CommandesPerimeesFvadu1()
{
    return ComptesFvadu1().Remplies() != g_comptesFvadu1.Remplies();
}

}  // namespace

// The order counts: states first, then the minimum size, the first layout and the record of the
// control positions at that size, and only then the geometry kept from the last session. Recording
// after the restore would take an enlarged window as the base.
void Fvadu1::Form_Load()
{
    setHelpContextID(kAideFenetre);
    gCommandesPerimees = CommandesPerimeesFvadu1;
    gFinProg = false;
    gNivPile = 0;
    gPile[0] = QStringLiteral("1");
    // Keeps resizeEvent from adjusting the column or noting a position while the sizes below are
    // still provisional.
    m_dispositionPrete = false;
    Aff_Fvadu1_Init();
    ui::SetWindowSizeTw(this, kLargeurMin, kHauteurMin);
    Image45->setGeometry(Image45->x(), 0, Image45->width(), HauteurClient() + 3);
    DispositionInitiale();
    m_ControlPos.Init(this);
    m_ControlPos.Add(Image45, 0, 2, 3, 2, false);
    for (QPushButton* b : MCde)
        m_ControlPos.AddProp(b);
    ChargeGeometrie(455, 781);
    // Never below its minimum; maximised, it keeps its proportions at the left edge.
    Redimensionnable(kLargeurMin, kHauteurMin, false);
    // Each dimension is raised on its own: a kept size of 9000 by 7000 becomes 11715 by 7000.
    ui::SetWindowSizeTw(this, qMax(kLargeurMin, ui::WindowWidthTw(this)),
                        qMax(kHauteurMin, ui::WindowHeightTw(this)));
    MemoPosition();
    m_dispositionPrete = true;
    AjusteColonne();
    ChargeTextesMenu();
    // Installed last, so the filter sees application events only when controls, layout and texts
    // are ready.
    qApp->installEventFilter(this);
}

// Stacks the seven closed groups with a step of 25 + 12 = 37 pixels: group 1 at 12, group 2 at 49,
// and so on to group 7 at 234.
void Fvadu1::DispositionInitiale()
{
    int haut = kPremierHaut;
    for (int g = 1; g <= 7; ++g) {
        MnuPItems[g]->setGeometry(MnuPItems[g]->x(), MnuPItems[g]->y(), 220, 0);
        MnuPItems[g]->hide();
        MnuPItems[g]->setCouleur(couleurs::FaceBouton());
        MnuP[g]->setGeometry(24, haut, 220, MnuSFond[g]->height());
        // Relies on the enabled states that Aff_Fvadu1_Init has set just before in Form_Load; a
        // disabled header gets no arrow here.
        if (MnuI[g]->isEnabled())
            MnuIFleche[g]->setPixmap(Image1->pixmap());
        haut += MnuP[g]->height() + kPremierHaut;
    }
    // The scroll bar counts in percent of the hidden part of the menu and not in pixels, so its
    // range stays the same whatever groups are open.
    VScroll1->setMaximum(100);
    VScroll1->setPageStep(50);
    VScroll1->setSingleStep(20);
    VScroll1->move(VScroll1->x(), 0);
    MnuP0->move(0, 0);
}

int Fvadu1::HauteurClient() const
{
    return height();
}

int Fvadu1::haut(int g) const
{
    return MnuP[g]->y();
}

int Fvadu1::hauteur(int g) const
{
    return MnuP[g]->height();
}

void Fvadu1::setHaut(int g, int valeur)
{
    MnuP[g]->move(MnuP[g]->x(), valeur);
}

// h is zero or negative once the menu is scrolled: the whole column slides up behind the top edge
// of the window.
void Fvadu1::placeColonne(int h, int hauteurColonne)
{
    MnuP0->setGeometry(0, h, kLargeurColonne, hauteurColonne);
}

// Brings menu, buttons and caption in line with the open cellar, closing all groups on the way.
// With relireProprietaire false and an owner chosen, it returns before the database read and
// leaves the caption as it was, which Execute uses after the user gave up on a busy cellar.
void Fvadu1::Aff_Fvadu1_Init(bool relireProprietaire)
{
    gFiltreBoire = QStringLiteral("0");
    gRafMenu = false;
    // Titre_Appli can change the current text section, so it is kept and put back for the caller.
    const QString section = strFormTrt;
    Titre_Appli();
    strFormTrt = section;
    // No group has the index 99, so none is spared.
    FermeGroupes(99);

    DonneesActivation d;
    // A cellar found damaged after its opening is read only.
    d.droits = CaveEndommagee() ? QStringLiteral("LEC") : gDroits;
    d.ficPath = gFicPath;
    d.reseau = !gFicPath.isEmpty() && EstCheminReseau(gFicPath);
    // True only for an open cellar in a local file that is secured or was opened under a user
    // name. A server cellar gives false even with a user named.
    d.comptes = gBaseOuverte != 0 && adodb::AddressHas(gFicOuvert, adodb::Feature::LocalFile) &&
                (CaveSecurisee() || !gUtilisateur.isEmpty());
    // AdministrateurComptes is called only for a network path or a cellar with accounts; otherwise
    // the answer is false without asking.
    d.administrateur = (d.reseau || d.comptes) && AdministrateurComptes();
    d.cliId = gCliId;
    d.nomBase = gNomBase;
    d.plan = gPlan;
    d.ouverte = gBaseOuverte != 0;
    // Write rights are looked up only with a cellar open. The tables refused are collected by name
    // for the activation rules.
    if (d.ouverte)
        for (const char* table :
             {"Entree", "Sortie", "Solde", "Met", "CruMet", "Deg", "Etiquet", "Rng", "RDt", "Devise"})
            if (!DroitEcriture(QLatin1String(table)))
                d.tablesInterdites << QLatin1String(table);
    // The same counts go to the rules and to g_comptesFvadu1, so that CommandesPerimeesFvadu1
    // compares with exactly what this enabling was based on.
    d.nb = g_comptesFvadu1 = ComptesFvadu1();

    // A control no rule names keeps the state the last cellar gave it.
    const EtatsFvadu1 e = EtatsActivation(d, m_etatsAvecCave);
    // Stored only with a cellar open, so a spell without one does not overwrite the states that
    // the next cellar starts from.
    if (d.ouverte)
        m_etatsAvecCave = e;
    for (int g = 1; g <= 7; ++g) {
        MnuI[g]->setEnabled(e.entete[g]);
        for (size_t i = 0; i < MnuLIt[g].size(); ++i)
            MnuLIt[g][i]->setEnabled(e.item[g][i]);
    }
    // A big button is offered only where its command runs.
    for (int i = 0; i < 8; ++i) {
        // Three conditions must hold together: button 3, for instance, needs its own rule, the row
        // of MESp and the header of that row's group all enabled.
        const Commande* c = Commande_ParNom(QLatin1String(kCommandeBouton[i]));
        MCde[i]->setEnabled(e.bouton[i] && c && e.item[c->groupe][c->item] && e.entete[c->groupe]);
    }
    gBaseLib = LibelleCave(gNomBase);
    // The closed arrow suits every enabled header because FermeGroupes(99) ran above.
    for (int g = 1; g <= 7; ++g)
        MnuIFleche[g]->setPixmap(MnuI[g]->isEnabled() ? Image1->pixmap() : QPixmap());

    // Set before the search, as Client_FindById gets no other key than the record itself.
    gClient.Cli_Id = gCliId;
    if (gCliId != 0 && gBaseOuverte != 0) {
        if (!relireProprietaire)
            return;
        try {
            Client_FindById(gClient);
            setWindowTitle(gTitreAppli + QStringLiteral(" '") + gBaseLib + QStringLiteral("'   ") +
                           gClient.Prénom.trimmed() + u' ' + gClient.Nom.trimmed() + MarqueSauvegarde());
        } catch (const std::exception&) {
            // The cellar cannot be read just now (another program holds it): the caption stays.
            if (windowTitle().isEmpty())
                setWindowTitle(gTitreAppli);
        }
        return;
    }
    // No owner chosen: none of a cellar closed before stays on show.
    gClient = Rec_Client();
    setWindowTitle(gBaseOuverte != 0
                       ? gTitreAppli + QStringLiteral(" '") + gBaseLib + u'\'' + MarqueSauvegarde()
                       : gTitreAppli);
}

// Puts all texts in the language of the current file. Langue_Click calls it again after a new
// choice, so it must stay repeatable with the window on screen.
void Fvadu1::ChargeTextesMenu()
{
    gBaseLib = LibelleCave(gNomBase);
    for (int g = 1; g <= 7; ++g)
        MnuL[g]->setText(Lire_Lang(QLatin1String(kGroupes[g].cleLegende)));
    for (const Commande& c : Commandes())
        MnuLIt[c.groupe][c.item]->setText(Lire_Lang(QLatin1String(c.cle)));
    for (int i = 0; i < 8; ++i)
        MCde[i]->setText(Lire_Lang(QLatin1String(kCleBouton[i])));
    gChargeAide();
    strFormTrt = QStringLiteral("Lang");
    // The language is taken from the text file itself, so the saved setting names the language
    // really shown, even where another one had been asked for.
    gLangueChoix = Lire_Lang(QStringLiteral("Lang0194lab"));
    settings::Save(QStringLiteral("Language"), gLangueChoix);
    ui::InstallQtTranslations(CodeLangue());
    MarquesDeSession();
    gLangueAide = Lire_Lang(QStringLiteral("Lang0308lab"));
    strFormTrt = QStringLiteral("Fvadu1");
    gVerifieAide();
}

// Sets the tips, or clears them: with gInfoBulles off, bulle gives an empty string, which removes
// a Qt tooltip. Form_QueryUnload relies on this by turning the flag off and calling here.
void Fvadu1::Aff_Fvadu1_ToolTips()
{
    strFormTrt = QStringLiteral("Fvadu1");
    auto bulle = [](const char* cle) { return gInfoBulles ? Lire_Lang(QLatin1String(cle)) : QString(); };
    for (int i = 0; i < 8; ++i)
        MCde[i]->setToolTip(bulle(kCleBulle[i]));
    Image45->setToolTip(bulle("Fvadu11068tip"));
    for (int g = 1; g <= 7; ++g)
        MnuI[g]->setToolTip(bulle(kGroupes[g].cleBulle));
    // These two rows get no tip in this method, so a text put on them elsewhere has to be cleared
    // separately.
    if (!gInfoBulles) {
        ZoneCommande(QStringLiteral("MFSauv"))->setToolTip({});
        ZoneCommande(QStringLiteral("MMMaJ"))->setToolTip({});
    }
}

void Fvadu1::Form_Activate()
{
    // Other windows leave a request in either variable. Both are reset below, after the refresh,
    // so one request gives one refresh.
    if (gRafMenuCar == u"1" || gRafMenu)
        Aff_Fvadu1_Init();
    Aff_Fvadu1_ToolTips();
    // Painted now, without processing events: Qt is still activating the
    // window, and holds the one that gave way, which a pending delete would free.
    repaint();
    gRafMenuCar = QStringLiteral("0");
    gFiltreBoire = QStringLiteral("0");
    gRafMenu = false;
    // Goes back to the place last noted by MemoPosition. A maximised or minimised window is left
    // alone, since moving it would disturb its state.
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
        ui::MoveWindowTw(this, m_gaucheMemo, m_hautMemo);
    // Only when no window is open over it: a desktop without a window
    // manager activates it while the window stack still holds others.
    if (gNivPile == 0)
        for (int i = 1; i < kPileTaille; ++i)
            gPile[i].clear();
}

void Fvadu1::resizeEvent(QResizeEvent* e)
{
    FormBase::resizeEvent(e);
    if (!m_dispositionPrete)
        return;
    // The flag also guards against re-entry: a resize caused by the adjustments below returns at
    // the test above instead of starting them again.
    m_dispositionPrete = false;
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))) {
        MemoPosition();
        AjusteColonne();
    }
    m_dispositionPrete = true;
}

// Scrolls the column so that the end of the menu is visible, or to the top when everything fits.
// With all groups closed as first laid out, bas is 234 + 25 + 4 = 263: a client height of 400
// gives top 0 and height 400, while 200 gives top -63 and height 263.
void Fvadu1::AjusteColonne()
{
    const int client = HauteurClient();
    VScroll1->setGeometry(VScroll1->x(), 0, VScroll1->width(), client);
    if (MnuP0->height() < client)
        placeColonne(MnuP0->y(), client);
    const int bas = haut(7) + hauteur(7) + 4;
    int h = 0;
    if (client >= bas) {
        VScroll1->setEnabled(false);
    } else {
        h = client - bas;
        VScroll1->setEnabled(true);
    }
    placeColonne(h, client - h);
}

// The geometry kept by the database just opened, as the load applies it.
void Fvadu1::ReappliqueGeometrie()
{
    // Held false through the changes of state and size, so that the intermediate sizes neither
    // overwrite the noted position nor move the column; the adjustment is made once at the end.
    m_dispositionPrete = false;
    showNormal();
    ChargeGeometrie(455, 781);
    ui::SetWindowSizeTw(this, qMax(kLargeurMin, ui::WindowWidthTw(this)),
                        qMax(kHauteurMin, ui::WindowHeightTw(this)));
    MemoPosition();
    m_dispositionPrete = true;
    AjusteColonne();
}

// Form_Activate moves the window back to this place, so it has to be called before a command that
// may hide the window or open others over it.
void Fvadu1::MemoPosition()
{
    m_hautMemo = ui::WindowTopTw(this);
    m_gaucheMemo = ui::WindowLeftTw(this);
}

void Fvadu1::MnuP0_DblClick()
{
    if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))
        return;
    TailleDeBase();
}

// ---- accordion ---------------------------------------------------------

void Fvadu1::Fleche(int g)
{
    MnuIFleche[g]->setPixmap(GroupeOuvert[g] ? Image2->pixmap() : Image1->pixmap());
}

// Opens or closes group g, moves the groups below it and then scrolls the result into view. A
// disabled group cannot be opened, but one that is open can still be closed.
void Fvadu1::BasculeGroupe(int g)
{
    if (!GroupeOuvert[g] && !MnuI[g]->isEnabled())
        return;
    // The hover handlers test this flag, because AjusteMenu processes events and the mouse may
    // then seem to enter rows that are still moving.
    EnBascule = true;
    Panneau* items = MnuPItems[g];
    if (GroupeOuvert[g]) {
        if (g < 7) {
            // Uses the header height because panel g still has its open height at this point.
            // Closing group 1 at 12 puts group 2 at 12 + 25 + 16 = 53 and group 3 at 53 + 25 + 16
            // = 94.
            setHaut(g + 1, haut(g) + MnuSFond[g]->height() + kEcartGroupes);
            for (int k = g + 2; k <= 7; ++k)
                setHaut(k, haut(k - 1) + hauteur(k - 1) + kEcartGroupes);
        }
        items->resize(items->width(), 0);
        items->hide();
        items->setCouleur(couleurs::FaceBouton());
        MnuP[g]->resize(MnuP[g]->width(), kHautEntete);
        GroupeOuvert[g] = false;
        Fleche(g);
        setHelpContextID(kAideFenetre);
    } else {
        // With gFermMenu on, only one group stays open. This has to come before the positions are
        // computed, since closing a group above moves this one up.
        if (gFermMenu)
            FermeGroupes(g - 1);
        items->setCouleur(couleurs::FondFenetre());
        items->show();
        // Group 1 stays at 12, which gives 25 + 12 - 11 = 26: its rows start one pixel lower than
        // those of the other groups, placed at 25.
        if (g == 1)
            items->move(0, kHautEntete + haut(1) - 11);
        const int ouvert = kGroupes[g].hauteur;
        // Adds to the present height, which is that of the header alone since the group was closed
        // until now.
        MnuP[g]->resize(MnuP[g]->width(), hauteur(g) + ouvert);
        items->resize(items->width(), ouvert);
        if (g > 1) {
            setHaut(g, haut(g - 1) + hauteur(g - 1) + kEcartGroupes);
            items->move(0, kHautEntete);
        }
        // Each group is placed from the one before it, so the loop must go downwards in order.
        for (int k = g + 1; k <= 7; ++k) {
            setHaut(k, haut(k - 1) + hauteur(k - 1) + kEcartGroupes);
            MnuPItems[k]->move(0, kHautEntete);
        }
        GroupeOuvert[g] = true;
        Fleche(g);
        // Set after the optional FermeGroupes above, which puts the help topic back to that of the
        // window.
        setHelpContextID(kGroupes[g].aide);
    }
    // The bottom of the toggled group plus a margin of 8 is the point AjusteDefil has to bring
    // into view.
    const int bas = haut(g) + hauteur(g) + 8;
    placeColonne(MnuP0->y(), bas);
    AjusteDefil(bas);
    AjusteMenu();
    if (items->height() > 1)
        SurvolGroupe(g, 99);
    EnBascule = false;
}

// garde counts from 0 while groups count from 1: FermeGroupes(2) spares group 3, and 99 closes all
// of them.
void Fvadu1::FermeGroupes(int garde)
{
    setHelpContextID(kAideFenetre);
    for (int g = 1; g <= 7; ++g)
        if (g - 1 != garde && GroupeOuvert[g])
            BasculeGroupe(g);
}

// Lights row index of group g and puts out its other rows. A disabled row is not lit, and an index
// beyond the rows, such as 99, puts out the whole group.
void Fvadu1::SurvolGroupe(int g, int index)
{
    for (size_t i = 0; i < MnuLIt[g].size(); ++i) {
        if (static_cast<int>(i) == index) {
            if (MnuLIt[g][i]->isEnabled()) {
                souligne(MnuLIt[g][i], true);
                Shape[g][i]->setAllume(true);
            }
        } else {
            souligne(MnuLIt[g][i], false);
            Shape[g][i]->setAllume(false);
        }
    }
}

// Scrolls so that cible, a height within the menu, ends 8 pixels above the window's bottom, and
// sets the bar to match. With client 400, cible 450 and bas 500, the top becomes 400 - 450 - 8 =
// -58 and the bar 58 / 100, or 58 percent.
void Fvadu1::AjusteDefil(int cible)
{
    const int client = HauteurClient();
    const int bas = haut(7) + hauteur(7) + 4;
    if (cible >= client) {
        placeColonne(client - cible - 8, MnuP0->height());
        VScroll1->setEnabled(true);
        int valeur = 100;
        // A menu that ends exactly at the bottom is scrolled all the way.
        if (bas != client) {
            // The test above also avoids a division by zero. The result is held between 1 and 100,
            // inside the range of the bar.
            double v = -double(MnuP0->y()) / double(bas - client) * 100.0;
            v = qBound(1.0, v, 100.0);
            valeur = vb::CInt(v);
        }
        // A changed value runs VScroll1_Change at once, which places the column again from the
        // rounded percentage. In the example above, 58 percent of 504 - 400 moves the top from -58
        // to -60.
        VScroll1->setValue(valeur);
    } else {
        placeColonne(0, MnuP0->height());
        if (bas <= client) {
            VScroll1->setEnabled(false);
        } else {
            VScroll1->setEnabled(true);
            VScroll1->setValue(1);
        }
    }
    // Reads the top again instead of using the one computed above, because setValue may have moved
    // the column meanwhile.
    placeColonne(MnuP0->y(), bas);
}

void Fvadu1::AjusteMenu()
{
    const int client = HauteurClient();
    VScroll1->setGeometry(VScroll1->x(), 0, VScroll1->width(), client);
    // The bar is given up only with 60 pixels to spare under the last group; nearer than that it
    // stays enabled.
    if (client >= haut(7) + hauteur(7) + 60) {
        VScroll1->setEnabled(false);
        placeColonne(0, MnuP0->height());
    } else {
        VScroll1->setEnabled(true);
    }
    // Stretches the column from its top, perhaps negative, down to the bottom of the window, so no
    // bare strip shows beneath it.
    placeColonne(MnuP0->y(), client - MnuP0->y());
    // Shows the new layout before the caller goes on. Other pending events run here too, so the
    // group positions must be consistent by now.
    QCoreApplication::processEvents();
}

// Turns the percentage into a top position. With the menu ending at 504, a client height of 400
// and the bar at 50, the top is -(104 * 50 / 100) = -52 and the column is 452 high.
void Fvadu1::VScroll1_Change()
{
    const int client = HauteurClient();
    const int portee = haut(7) + hauteur(7) + 8;
    // The limit of 0 keeps a menu shorter than the window from sliding down: 300 in a window of
    // 400 would otherwise give a positive top.
    const int h = qMin(0, vb::CLng(-double(portee - client) * VScroll1->value() / 100.0));
    if (portee < client && h >= 0)
        VScroll1->setEnabled(false);
    placeColonne(h, client - h);
    QCoreApplication::processEvents();
}

// Same computation for a drag in progress. It uses the slider's position passed in, as value() is
// not updated before the release while tracking is off.
void Fvadu1::VScroll1_Scroll(int valeur)
{
    const int client = HauteurClient();
    const int portee = haut(7) + hauteur(7) + 8;
    const int h = qMin(0, vb::CLng(-double(portee - client) * valeur / 100.0));
    placeColonne(h, client - h);
}

// ---- commands ------------------------------------------------------------

void Fvadu1::Commande_Click(const QString& nom)
{
    // An unknown name does nothing. Image45_DblClick passes through here too and so obeys the same
    // tests as the menu row.
    if (const Commande* c = Commande_ParNom(nom))
        Execute(*c);
}

void Fvadu1::Commande_Survol(const QString& nom)
{
    const Commande* c = Commande_ParNom(nom);
    // While groups are moving, only commands marked survolLibre react. Those same commands leave
    // the help topic unchanged.
    if (!c || (EnBascule && !c->survolLibre))
        return;
    SurvolGroupe(c->groupe, c->item);
    if (!c->survolLibre)
        setHelpContextID(c->aideSurvol);
}

// Runs a command in one of two ways: a method of this window when the table gives one, or else the
// opener registered under the name c.cible. Only the second way goes through the preparation and
// the refresh below.
void Fvadu1::Execute(const Commande& c)
{
    // A key reaches the commands of a closed group too: a disabled group runs none.
    if (!MnuLIt[c.groupe][c.item]->isEnabled() || !MnuI[c.groupe]->isEnabled()) {
        if (c.aideToujours)
            setHelpContextID(c.aideApres);
        return;
    }
    if (c.methode) {
        // Of the window's own commands, the new rack and the options open windows on the cellar.
        const bool fenetre = c.methode == &Fvadu1::MFNRg_Click || c.methode == &Fvadu1::MFPOpt_Click;
        // The last argument tells Garde whether the command opens a window, which it passes on to
        // OuvertureEnUneAttente.
        Garde(
            QLatin1String(c.nom), [this, &c] { (this->*c.methode)(); }, fenetre);
        return;
    }
    const Ouvreur* ouvreur = Fvadu1_Ouvreur(QLatin1String(c.cible));
    if (!ouvreur) {
        if (c.aideToujours)
            setHelpContextID(c.aideApres);
        return;
    }
    // A copy, so the function being run does not depend on the table entry staying in place while
    // the command works.
    const Ouvreur ouvre = *ouvreur;
    // This and the flags below set globals before the opener is called, as it takes no arguments.
    // The bits of avant are independent, and one command may carry several.
    if (c.modeEtat)
        gModeEtat = QString(QLatin1Char(c.modeEtat));
    if (c.avant & SolIdSel0)
        gSolIdSel = 0;
    if (c.avant & EffaceSelection)
        Selection_Clear();
    if (c.avant & PrixUnitaire)
        gPrixValeur = false;
    if (c.avant & ModeLibM)
        gModeLib = QStringLiteral("M");
    if (c.place == Place::Garde || c.place == Place::GardeCache)
        MemoPosition();
    const bool cache = c.place == Place::GardeCache || c.place == Place::Cache;
    bool ouverte = false;
    bool occupee = false;
    {
        // Hidden once the window shows: a load that waits on the server, or
        // fails, leaves the main window on the screen.
        std::optional<CedeALOuverture> cede;
        // Created only for commands that hide this window. The block ends its life before the
        // visibility test below, which must see the final state.
        if (cache)
            cede.emplace(this);
        // A command run under its own name is one of the file's (new, open, backup, compaction).
        ouverte = Garde(QLatin1String(c.nom), ouvre, qstrcmp(c.cible, c.nom) != 0, &occupee);
    }
    // A window that could not open leaves the main window to the user.
    if (((c.modale && cache) || !ouverte) && !isVisible() && estCharge())
        show();
    if (!ouverte) {
        // Given up on a busy cellar: reading the owner again would wait for
        // the other user's lock a second time, for a name that has not changed.
        Aff_Fvadu1_Init(!occupee);
        return;
    }
    // Names of widgets in the opened window, separated by spaces. A closed window or a name not
    // found is skipped.
    if (c.visibles)
        if (FormBase* f = FormBase::Forme(QLatin1String(c.cible)))
            for (const QString& n : QString::fromLatin1(c.visibles).split(u' '))
                if (QWidget* w = f->findChild<QWidget*>(n))
                    w->setVisible(true);
    if (c.aideApres)
        setHelpContextID(c.aideApres);
    // A modal window is closed by now: what it changed shows at once.
    if (c.initApres || (c.modale && gRafMenu))
        Aff_Fvadu1_Init();
}

// Returns true only when the command went through. False means either that the user gave up on a
// busy cellar, and only then is *occupee set, or that the failure was already reported, so the
// caller shows no message of its own.
bool Fvadu1::Garde(const QString& nom, const std::function<void()>& commande, bool ouvreFenetre, bool* occupee)
{
    bool rejoint = false;
    for (;;) {
        try {
            // A busy cellar: the user may try again, or give up.
            if (OuvertureEnUneAttente(commande, ouvreFenetre))
                return true;
            if (occupee)
                *occupee = true;
            return false;
        } catch (const ui::ProgramEnded&) {
            // The end of the program is passed on to the callers instead of being reported as a
            // failure of this command.
            throw;
        } catch (const std::exception& e) {
            if (const auto* perte = dynamic_cast<const vb::Error*>(&e);
                perte && ConnexionPerdue(e) && !perte->told && !rejoint) {
                // The link found lost on the way: the connection opened again (the
                // user asked while the server cannot be reached), then the command once more.
                rejoint = true;
                // A retry runs the whole command again from its start. rejoint allows this once: a
                // second loss during the same command is reported, so the loop cannot go on
                // without end.
                try {
                    ReconnecteCave();
                    continue;
                } catch (const std::exception& e2) {
                    // The report is about the failed reconnection, e2, and not the first error
                    // that led to it.
                    RapportInattendu(e2, QStringLiteral("Fvadu1"), nom);
                }
            } else {
                RapportInattendu(e, QStringLiteral("Fvadu1"), nom);
            }
            return false;
        }
    }
}

void Fvadu1::MCde_Click(int index)
{
    // Form_QueryUnload sets gFinProg while the window closes and resets it if the user cancels, so
    // clicks in between are dropped.
    if (gFinProg)
        return;
    CdeBouton(index);
}

void Fvadu1::CdeBouton(int index)
{
    if (index < 0 || index > 7)
        return;
    const Commande* c = Commande_ParNom(QLatin1String(kCommandeBouton[index]));
    // Tested before gPrixValeur is touched, so a refused button 4 does not change the prices in
    // use.
    if (!MnuLIt[c->groupe][c->item]->isEnabled())
        return;
    if (index == 4)
        gPrixValeur = true;
    Execute(*c);
}

void Fvadu1::Langue_Click()
{
    ChoixLangueFichier();
    // Must precede the caption below, as it recomputes gBaseLib in the new language.
    ChargeTextesMenu();
    gTitreCli = TitreProprietaire(gClient);
    strFormTrt = QStringLiteral("Fvadu1");
    if (gClient.Cli_Id != 0) {
        Titre_Appli();
        strFormTrt = QStringLiteral("Fvadu1");
        setWindowTitle(gTitreAppli + QStringLiteral(" '") + gBaseLib + QStringLiteral("'   ") +
                       gClient.Prénom.trimmed() + u' ' + gClient.Nom.trimmed() + MarqueSauvegarde());
    }
}

// Cancelling the choice loads the present picture again from its file. A chosen file that cannot
// be loaded returns early, so gBmpPath and the saved setting keep the former picture.
void Fvadu1::MFDec_Click()
{
    const QString choisi =
        ui::GetOpenFileName(TitreFenetre(Lire_Lang(QStringLiteral("Fvadu10328tit"))),
                            QFileInfo(gBmpPath).absolutePath(), Lire_Lang(QStringLiteral("Fvadu10728mes")));
    QPixmap image;
    if (!choisi.isEmpty()) {
        if (!image.load(choisi)) {
            // Not a picture this program can show: the former one stays.
            AffMessage(Lire_Lang(QStringLiteral("Fvadu11996mes"), {{QStringLiteral("|1"), choisi}}), 48);
            setHelpContextID(1002);
            return;
        }
        gBmpPath = choisi;
        Image45->setPixmap(image);
    } else if (image.load(gBmpPath)) {
        Image45->setPixmap(image);
    }
    // The picture is already on show, so a setting that cannot be written, for instance with no
    // cellar open, is passed over. The Requery lets the open settings recordset see the new value.
    try {
        Setting_Save(gSetting, QStringLiteral("BmpPath"), gBmpPath);
        if (gEtatSetting.Ouvert != 0)
            gEtatSetting.Rs->Requery();
    } catch (...) {
    }
    setHelpContextID(1002);
}

void Fvadu1::Image45_DblClick()
{
    Commande_Click(QStringLiteral("MFDec"));
}

void Fvadu1::MFNRg_Click()
{
    MemoPosition();
    // A new rack, never the change of the one a former change left behind.
    gRngModif = false;
    gRngModifNom.clear();
    // Step 1 opens the assistant at its beginning. Step 2 resumes through gOuvreFvaduX and any
    // other step through gOuvreFvaduY; an opener that is not installed is skipped.
    const int etape = Assistant_EtapeDeDepart();
    if (etape != 1) {
        const auto& reprise = etape == 2 ? gOuvreFvaduX : gOuvreFvaduY;
        if (reprise)
            reprise();
        return;
    }
    if (gOuvreFvaduW)
        gOuvreFvaduW();
    setHelpContextID(1002);
}

// Before closing, computes the reminders if the user has all rights, the plan and reminder options
// are on and a cellar is open. A message appears only when there is at least one line.
void Fvadu1::MFQuit_Click()
{
    if (gDroits == u"ALL" && gPlan && gRappels && gBaseOuverte != 0) {
        gModeEtat = QStringLiteral("7");
        // Kept to be put back after the query, which is reached on failure too because the catch
        // lets nothing out.
        gSourisAvant = static_cast<int16_t>(ui::MousePointer());
        ui::SetMousePointer(11);
        try {
            gRequeteEtatStd(4);
        } catch (...) {
            // A reminder that cannot be computed never keeps the user from quitting.
            gNbLignesEtat = 0;
        }
        ui::SetMousePointer(gSourisAvant);
        if (gNbLignesEtat > 0)
            AffMessage(Lire_Lang(QStringLiteral("Fvadu11330mes")), 64,
                       TitreFenetre(Lire_Lang(QStringLiteral("Fvadu11326mes"))));
    }
    close();
}

void Fvadu1::MFCIm_Click()
{
    ChoixImprimante(this);
}

void Fvadu1::MFPOpt_Click()
{
    const Ouvreur* ouvreur = Fvadu1_Ouvreur(QStringLiteral("FvaduE"));
    if (!ouvreur)
        return;
    const Ouvreur ouvre = *ouvreur;
    MemoPosition();
    ouvre();
    // The Login option on asks who is there when nobody was named (an
    // administrator named has every right too); off, it changes nothing now:
    // whoever was named at a login keeps the rights of his groups.
    if (gLogin && gDroits == u"ALL" && gUtilisateur.isEmpty() && gBaseOuverte != 0 && gSecurite &&
        gSecurite->IsOpen()) {
        // The rights go to whoever proves who he is: a wrong password asks again.
        // Cancel keeps the session as it is; without an open database, or after
        // Cancel, the next opening asks.
        try {
            // False leaves the present rights in place; SetUserRights runs only after a successful
            // identification.
            if (IdentifieUtilisateur(*gSecurite))
                SetUserRights();
        } catch (const std::exception& e) {
            // A workgroup file that cannot be read gives the lowest level.
            gDroits = QStringLiteral("LEC");
            Rapport_Erreur(e, QStringLiteral("Fvadu1"), QStringLiteral("MFPOpt_Click"), gFicSyst, QString(),
                           QStringLiteral("TrtErr"), 0, QStringLiteral("Login"));
        }
    }
    // The connection applies the level shown.
    LieDroitsConnexion();
    Aff_Fvadu1_Init();
    Aff_Fvadu1_ToolTips();
    setHelpContextID(1012);
}

// Decides whether the window may close and saves what must outlast it. The cellar is still open
// here, which the settings written below need; Form_Unload closes it afterwards.
bool Fvadu1::Form_QueryUnload()
{
    gFinProg = true;
    // Data changed since the last copy: a backup is offered, and may cancel the close.
    // A cellar on a server is no file to back up.
    if (gModifBase == u"1" && gRapSauv == u"OUI" && gBaseOuverte != 0) {
        // A provisional mark that the backup window may replace. If it comes back as "a" or "A",
        // the close is cancelled and "1" is restored, so the next attempt offers the backup again.
        // FinDeSession sets "0" beforehand to avoid the question.
        gModifBase = QStringLiteral("Q");
        FvaduCQ::Affiche();
        if (gModifBase.compare(QLatin1String("a"), Qt::CaseInsensitive) == 0) {
            gModifBase = QStringLiteral("1");
            gFinProg = false;
            return false;
        }
    }
    if (gInfoBulles) {
        gInfoBulles = false;
        Aff_Fvadu1_ToolTips();
    }
    // With no cellar open the next start opens the last one that opened.
    if (gBaseOuverte != 0)
        NoteDerniereCave(CheminARetenir(gFicPath));
    // Kept outside the cellar, so it is saved even when none is open.
    settings::Save(QStringLiteral("Language"), gLangueChoix);
    if (gBaseOuverte != 0) {
        Setting_Save(gSetting, QStringLiteral("BmpPath"), gBmpPath);
        Setting_Save(gSetting, QStringLiteral("RapSauv"), gRapSauv);
        Setting_Save(gSetting, QStringLiteral("Backup"), gBackup);
        // The owner is written with eight digits: 12 becomes "00000012".
        Setting_Save(gSetting, QStringLiteral("Owner"), vb::Format(gCliId, QStringLiteral("00000000")));
        Setting_Save(gSetting, QStringLiteral("Fvadu1Top"), QString::number(ui::WindowTopTw(this)));
        Setting_Save(gSetting, QStringLiteral("Fvadu1W"), QString::number(ui::WindowWidthTw(this)));
        Setting_Save(gSetting, QStringLiteral("Fvadu1H"), QString::number(ui::WindowHeightTw(this)));
        Setting_Save(gSetting, QStringLiteral("Fvadu1Left"), QString::number(ui::WindowLeftTw(this)));
        if (gEtatSetting.Ouvert != 0)
            gEtatSetting.Rs->Requery();
    }
    // Tells Form_Unload that this is a real close. Without it, an unload leaves the cellar open.
    m_fermetureConfirmee = true;
    return true;
}

void Fvadu1::Form_Unload()
{
    qApp->removeEventFilter(this);
    if (m_fermetureConfirmee) {
        // Reset before DB_Close, so an unload entered again meanwhile does not close the cellar
        // twice.
        m_fermetureConfirmee = false;
        try {
            DB_Close();
        } catch (...) {
        }
        RetireCopiesDeRegard();
    }
    try {
        // After a confirmed close the cellar is already closed when the other windows unload here.
        // Failures are swallowed so that the help window and the callback below are still dealt
        // with.
        FermeFenetres();
    } catch (...) {
    }
    // The help goes with the program.
    if (FenetreAide* aide = FenetreAide::Instance())
        aide->close();
    // The callback compares with counts that only this window refreshes, so it must not stay
    // installed after the unload.
    gCommandesPerimees = nullptr;
}
