/*
 * Shows the entry and exit history of one wine, chosen through six dependent lists, with month and
 * closing balances, and prints it. Each list handler stores its row in mSel and in a global
 * record, empties the lists below and fills the next one, so the levels must be set from country
 * down to vintage. Remplir_Histo turns the sorted movement keys into lines of List1, and Ajoute
 * stores the parts of each line as item data. The cellar-book button and the printing work from
 * that data rather than from the displayed text. A small modal dialog at the end asks for the
 * print scope and answers through gPorteeImpr.
 */
#include "ui/consult/Fvadu40.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include "base/Langue.h"
#include "base/EtatRapport.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "app/ListesSuivies.h"
#include "app/AvisChangements.h"
#include "app/MiseEnPage.h"
#include "app/OuvreFenetres.h"
#include "base/Saisie.h"
#include "base/Selection.h"
#include "db/access/Setting.h"
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Categ.h"
#include "db/access/Client.h"
#include "db/access/Cont.h"
#include "db/access/Cru.h"
#include "db/access/Entree.h"
#include "db/access/Fournisseur.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/Solde.h"
#include "db/access/Sortie.h"
#include "db/access/Terroir.h"
#include "db/access/Titre.h"
#include "platform/print/Printer.h"
#include "platform/ui/ListSink.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"
#include "ui/consult/Consultation.h"
#include "db/access/Vin.h"

using ui::SetGeometryTw;

namespace {
QString texteFvadu40(const char* cle)
{
    return Lire_Lang(QString::fromLatin1(cle));
}

}  // namespace

// Builds the controls at fixed positions in twips and connects them; the captions come later, in
// Form_Load, because they depend on the language. Nothing here reads the database.
Fvadu40::Fvadu40(QWidget* parent) : FormBase(QStringLiteral("Fvadu40"), QStringLiteral("40"), parent)
{
    setHelpContextID(1008);
    // Its place is kept under "Fvad40Top" and "Fvad40Left".
    m_clePosition = QStringLiteral("Fvad40");
    setFont(ui::Police(QStringLiteral("Tahoma"), 9.75));
    const QString infoBulle = QStringLiteral("background-color: palette(tool-tip-base);");
    auto legende = [this](QLabel*& l, const char* n, int g, int t, int w, int h) {
        l = ui::NouveauControle<QLabel>(this, n, g, t, w, h);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    };
    auto liste = [&](QComboBox*& c, const char* n, int g, int t, int w) {
        c = ui::NouveauControle<QComboBox>(this, n, g, t, w, 360);
        c->setStyleSheet(infoBulle);
    };
    auto bouton = [this](QPushButton*& b, const char* n, int g) {
        b = ui::NouveauControle<QPushButton>(this, n, g, 7020, 1815, 465);
        b->setFont(ui::Police(QStringLiteral("Tahoma"), 11.25));
    };
    legende(Label2, "Label2", 30, 180, 2160, 225);
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setFrameShape(QFrame::Box);
    SetGeometryTw(Label3, 2220, 150, 5865, 330);
    legende(Label6, "Label6", 30, 600, 2160, 225);
    liste(LPays, "LPays", 2220, 540, 3615);
    legende(Label4, "Label4", 30, 1020, 2160, 225);
    liste(LTer, "LTer", 2220, 960, 3615);
    legende(Etiquette2, "Etiquette2", 30, 1440, 2160, 225);
    liste(LApp, "LApp", 2220, 1380, 5865);
    legende(Etiquette4, "Etiquette4", 30, 1860, 2160, 255);
    liste(LCru, "LCru", 2220, 1800, 5865);
    legende(Etiquette1, "Etiquette1", 30, 2280, 2160, 225);
    liste(LCat, "LCat", 2220, 2220, 2580);
    legende(Label7, "Label7", 4860, 2280, 2025, 255);
    liste(LMil, "LMil", 6930, 2220, 1155);
    Label8 = new QLabel(this);
    Label8->setObjectName(QStringLiteral("Label8"));
    Label8->setAlignment(Qt::AlignCenter);
    Label8->setFont(ui::Police(QStringLiteral("Tahoma"), 32.25, true, true));
    Label8->setStyleSheet(QStringLiteral("color: red;"));
    SetGeometryTw(Label8, 7470, 510, 4065, 855);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    List1->setFont(ui::Police(QStringLiteral("Courier New"), 12));
    // Qt delivers the mouse events of an item view to its viewport, so a filter set on List1
    // itself would not see the button release that eventFilter waits for.
    List1->viewport()->installEventFilter(this);
    SetGeometryTw(List1, 30, 2700, 11595, 3570);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(ui::Police(QStringLiteral("Arial"), 8.25));
    // The printing notice stands beside the buttons, never over the list.
    SetGeometryTw(Label1, 30, 7080, 5520, 300);
    Label9 = new QLabel(this);
    Label9->setObjectName(QStringLiteral("Label9"));
    Label9->setAlignment(Qt::AlignCenter);
    Label9->setFont(ui::Police(QStringLiteral("Tahoma"), 20.25, true, true));
    Label9->setStyleSheet(QStringLiteral("color: red;"));
    SetGeometryTw(Label9, 0, 6330, 5205, 555);
    Label10 = new QLabel(this);
    Label10->setObjectName(QStringLiteral("Label10"));
    Label10->setFont(ui::Police(QStringLiteral("Tahoma"), 9.75, false, true));
    Label10->setWordWrap(true);
    SetGeometryTw(Label10, 5340, 6480, 4455, 315);
    bouton(LdCCmd, "LdCCmd", 5640);
    // Stays hidden until Maj_BoutonLivre finds lines that belong to a single vintage.
    LdCCmd->hide();
    bouton(Imprimer, "Imprimer", 7650);
    bouton(Fermer, "Fermer", 9660);

    // Index -1 is ignored, so emptying a list or taking its choice away does not run a handler. A
    // handler can therefore count on its list having a current row.
    auto relie = [this](QComboBox* c, void (Fvadu40::*h)()) {
        connect(c, &QComboBox::currentIndexChanged, this, [this, h](int i) {
            if (i >= 0)
                (this->*h)();
        });
    };
    relie(LPays, &Fvadu40::LPays_Click);
    relie(LTer, &Fvadu40::LTer_Click);
    relie(LApp, &Fvadu40::LApp_Click);
    relie(LCru, &Fvadu40::LCru_Click);
    relie(LCat, &Fvadu40::LCat_Click);
    relie(LMil, &Fvadu40::LMil_Click);
    connect(LdCCmd, &QPushButton::clicked, this, &Fvadu40::LdCCmd_Click);
    connect(Imprimer, &QPushButton::clicked, this, &Fvadu40::Imprimer_Histo);
    connect(Fermer, &QPushButton::clicked, this, [this] { Unload(); });
}

// Clears the selection but keeps the owner, Cla_Id and Cnd_Id, which are saved first because the
// whole record is replaced. Mil_Id goes to -1, the value LMil_Click uses for all vintages
// together, not to 0.
void Fvadu40::Init_Variables()
{
    const int32_t cli = mSel.Cli_Id, cla = mSel.Cla_Id, cnd = mSel.Cnd_Id;
    mSel = Rec_Selection();
    mSel.Cli_Id = cli;
    mSel.Cla_Id = cla;
    mSel.Cnd_Id = cnd;
    mSel.Mil_Id = -1;
}

// The order matters here: selection reset, then the country list filled, then the geometry, and
// only then the preselection, which needs LPays already filled.
void Fvadu40::Form_Load()
{
    const QString pp = DeuxPoints();
    Label2->setText(texteFvadu40("Fvadu400380lab") + pp);
    Label6->setText(texteFvadu40("Fvadu401992lab") + pp);
    Label4->setText(texteFvadu40("Fvadu400786lab") + pp);
    Etiquette2->setText(texteFvadu40("Fvadu400060lab") + pp);
    Etiquette4->setText(texteFvadu40("Fvadu400064lab") + pp);
    Etiquette1->setText(texteFvadu40("Fvadu400058lab") + pp);
    Label7->setText(texteFvadu40("Fvadu400862lab") + pp);
    Label8->setText(texteFvadu40("Fvadu401484lab"));
    LdCCmd->setText(texteFvadu40("Fvadu400086btn"));
    Imprimer->setText(texteFvadu40("Fvadu400544btn"));
    Fermer->setText(texteFvadu40("Fvadu400090btn"));
    Label1->clear();
    Label9->setText(gTitreAppli);
    Label10->setText(texteFvadu40("Fvadu400998lab"));
    Init_Variables();
    Label3->setText(gClient.Nom.trimmed() + u' ' + gClient.Prénom.trimmed());
    if (gInfoBulles) {
        Label3->setToolTip(texteFvadu40("Fvadu400930tip"));
        LPays->setToolTip(texteFvadu40("Fvadu400502tip"));
        LTer->setToolTip(texteFvadu40("Fvadu400920tip"));
        LApp->setToolTip(texteFvadu40("Fvadu400156tip"));
        LCru->setToolTip(texteFvadu40("Fvadu400816tip"));
        LCat->setToolTip(texteFvadu40("Fvadu400154tip"));
        LMil->setToolTip(texteFvadu40("Fvadu400894tip"));
        Fermer->setToolTip(texteFvadu40("Fvadu400906tip"));
    }
    Imprimer->setEnabled(false);
    ui::SetWindowSizeTw(this, kLargeur, kHauteur);
    // Opened from the main window, an earlier hand-over is not this window's.
    m_solIdSel = gPile[gNivPile - 1] == QLatin1String("1") ? 0 : gSolIdSel;
    mSel.Mil_Id = 0;
    mSel.Cli_Id = gCliId;
    consult::Vide({LPays, LTer, LCat, LMil});
    consult::Remplit(LPays, ListePay);
    // The lists of rows, named by their captions in what is told of them; one
    // whose entry chosen another user deleted leaves the lists below it empty.
    const std::pair<QComboBox*, QLabel*> nommees[] = {{LPays, Label6},     {LTer, Label4},     {LApp, Etiquette2},
                                                      {LCru, Etiquette4},  {LCat, Etiquette1}, {LMil, Label7}};
    for (const auto& [l, legende] : nommees) {
        listes::Nomme(l, legende->text());
        // The flag is raised after the test, so the list concerned is left alone and only those
        // after it are emptied. If the entry chosen in LApp disappears, LCru, LCat and LMil are
        // emptied while LPays, LTer and LApp stay. The pointer l is copied into the lambda because
        // the loop variable is gone by the time it runs.
        listes::SurDisparition(l, [this, l = l] {
            bool dessous = false;
            for (QComboBox* c : {LPays, LTer, LApp, LCru, LCat, LMil}) {
                if (dessous)
                    consult::Vide({c});
                dessous = dessous || c == l;
            }
            List1->clear();
        });
    }
    // A single row is chosen for the user. Its handler fills the next list and applies the same
    // rule there, so with one country and one region the window opens directly on the list of
    // appellations.
    if (LPays->count() == 1)
        consult::Choisit(LPays, 0);
    LdCCmd->setEnabled(false);
    Intitule(this, NomFenetre(nom()), Client_Noms());
    for (QWidget* w :
         {static_cast<QWidget*>(Label2), static_cast<QWidget*>(Label6), static_cast<QWidget*>(Label4),
          static_cast<QWidget*>(Etiquette2), static_cast<QWidget*>(Etiquette4),
          static_cast<QWidget*>(Etiquette1), static_cast<QWidget*>(Label7)})
        ElargitSelonTexte(w);
    // The captions are widened before this point, so m_ControlPos is handed the widgets with the
    // widths their translated texts need.
    m_ControlPos.Init(this);
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        m_ControlPos.AddProp(w);
    Redimensionnable(kLargeur, kHauteur);
    TailleParDoubleClic({Label8, Label9, Label10});
    setWindowState(Qt::WindowNoState);
    // Place under the short keys, size under the full name.
    consult::LitPlace(this, QStringLiteral("Fvad40Top"), QStringLiteral("Fvad40Left"),
                      QStringLiteral("Fvadu40H"), QStringLiteral("Fvadu40W"), kHauteur, kLargeur);
    if (m_solIdSel != 0)
        Preselection();
    // The cascade from a single country may have filled List1 and enabled LdCCmd before it was
    // disabled above, so the button is worked out again from the lines. With an empty list the
    // call changes nothing.
    Maj_BoutonLivre();
    // The history read again, when the user asks, after another user's movements.
    new AvisChangements(this, {QStringLiteral("Entree"), QStringLiteral("Sortie"), QStringLiteral("Solde")},
                        [this] { Remplir_Histo(); });
}

// Replays the user's choices for the stock line m_solIdSel: each step sets the global record and
// key of a level, then picks the row whose text matches, and the handler of that list fills the
// next one. The steps can't be reordered, since a list has no rows until the level above it is
// chosen.
void Fvadu40::Preselection()
{
    Rec_Solde ligne;
    ligne.Sol_Id = m_solIdSel;
    Solde_FindById(ligne);
    // A line gone meanwhile: the window opens empty and the owner stays.
    if (ligne.Sol_Id != m_solIdSel || ligne.Sol_Id == 0)
        return;
    gSolde = ligne;
    mSel.Sol_Id = ligne.Sol_Id;
    mSel.Cli_Id = ligne.Cli_Id;
    gClient.Cli_Id = ligne.Cli_Id;
    // When the text is not found, a lone row is taken instead. With several rows and no match the
    // list keeps no choice, and the lists below it get no rows from this step.
    auto choisit = [](QComboBox* l, const QString& t) {
        const int i = consult::Cherche(l, t);
        if (i >= 0)
            consult::Choisit(l, i);
        else if (l->count() == 1)
            consult::Choisit(l, 0);
    };
    // Each level becomes current just before its list is set, as its handler expects.
    const NomsVin noms = Vin_Noms(ligne);
    // The names come from the local copy noms, because the handlers started by each choice
    // overwrite gPays, gTerroir and the records after them.
    gPays = noms.pays;
    choisit(LPays, gPays.PayLib.trimmed());
    gTerroir = noms.terroir;
    choisit(LTer, gTerroir.TerLib.trimmed());
    gApp = noms.app;
    mSel.App_Id = ligne.App_Id;
    choisit(LApp, gApp.AppLib.trimmed());
    gCru = noms.cru;
    gTitre = noms.titre;
    gArt = noms.art;
    // These keys must be set after LApp, whose handler puts Tit_Id and Cru_Id back to zero.
    // LCru_Click then takes Cru_Id again from List2 and leaves Tit_Id and Art_Id as they are set
    // here.
    mSel.Cru_Id = ligne.Cru_Id;
    mSel.Tit_Id = gTitre.Tit_Id;
    mSel.Art_Id = gArt.Art_Id;
    choisit(LCru, NomCompletVin(gTitre.TitLib, gArt.ArtLib, gCru.CruLib));
    gCateg = noms.categ;
    mSel.Cat_Id = ligne.Cat_Id;
    choisit(LCat, gCateg.CatLib.trimmed());
    gMill = noms.mill;
    mSel.Mil_Id = ligne.Mil_Id;
    choisit(LMil, gMill.MilLib.trimmed());
    // A window opened on a given stock line stays on that wine, so its lists are locked. The focus
    // goes to Fermer, as the lists can no longer take it.
    for (QComboBox* c : {LPays, LTer, LApp, LCru, LCat, LMil})
        c->setEnabled(false);
    Fermer->setFocus();
}

// The keys below the country are zeroed before the row is read. If the row is gone and the method
// returns early, Remplir_Histo finds Ter_Id at zero and queries nothing for a mixed selection.
void Fvadu40::LPays_Click()
{
    mSel.Ter_Id = mSel.App_Id = mSel.Tit_Id = mSel.Art_Id = mSel.Cru_Id = 0;
    const std::optional<Rec_Pays> pays = listes::LigneChoisie(LPays, &Rec_Pays::Pay_Id, Pays_LitParId);
    if (!pays)
        return;
    gPays = *pays;
    mSel.Pay_Id = gPays.Pay_Id;
    consult::Vide({LTer, LApp, LCru, LCat, LMil});
    List1->clear();
    List2.clear();
    consult::Remplit(LTer, ListeTerPay2);
    if (LTer->count() == 1)
        consult::Choisit(LTer, 0);
}

// Same scheme as LPays_Click, one level down. The owner is put back into gClient before LApp is
// filled, because the filler receives nothing but the list to write to.
void Fvadu40::LTer_Click()
{
    mSel.App_Id = mSel.Tit_Id = mSel.Art_Id = mSel.Cru_Id = 0;
    const std::optional<Rec_Terroir> region = listes::LigneChoisie(LTer, &Rec_Terroir::Ter_Id, Terroir_LitParId);
    if (!region)
        return;
    gTerroir = *region;
    mSel.Ter_Id = gTerroir.Ter_Id;
    gClient.Cli_Id = mSel.Cli_Id;
    consult::Remplit(LApp, ListeAppCli);
    consult::Vide({LCru, LCat, LMil});
    List1->clear();
    List2.clear();
    if (LApp->count() == 1)
        consult::Choisit(LApp, 0);
}

// Fills LCru together with List2, which holds the wine's id as text at the same index as its row.
// The two must be filled and emptied together, or LCru_Click would read the id of another wine.
void Fvadu40::LApp_Click()
{
    mSel.Tit_Id = mSel.Cru_Id = 0;
    consult::Vide({LCru, LCat, LMil});
    List1->clear();
    List2.clear();
    LdCCmd->hide();
    const std::optional<Rec_App> app = listes::LigneChoisie(LApp, &Rec_App::App_Id, App_LitParId);
    if (!app)
        return;
    gApp = *app;
    {
        // Adding the first row to an empty combo box makes it current and emits the change signal.
        // Unblocked, LCru_Click would run while List2 is still empty and select wine 0. The index
        // is put back to -1 within the block, so that choosing row 0 later counts as a change and
        // runs the handler.
        const QSignalBlocker b(LCru);
        ui::ComboSink vins(LCru);
        ui::StringListSink ids, effs;
        ListeCruAppCli(vins, ids, effs);
        LCru->setCurrentIndex(-1);
        List2 = ids.texts;
    }
    // Must come before the lone wine is chosen: that choice can run down to LMil_Click and
    // Remplir_Histo, which refuses to list anything while App_Id is zero.
    mSel.App_Id = gApp.App_Id;
    if (LCru->count() == 1)
        consult::Choisit(LCru, 0);
}

// Takes the wine's id from List2 rather than from the row itself: with List2 holding 14, 7 and 31,
// row 2 gives Cru_Id 31. An index past the end of List2 gives 0.
void Fvadu40::LCru_Click()
{
    const int i = LCru->currentIndex();
    gCru.Cru_Id = i < List2.size() ? static_cast<int32_t>(vb::Val(List2[i])) : 0;
    Cru_FindById(gCru);
    mSel.Cru_Id = gCru.Cru_Id;
    consult::Vide({LCat, LMil});
    List1->clear();
    LdCCmd->hide();
    consult::Remplit(LCat, ListeCatCruCli);
    if (LCat->count() == 1)
        consult::Choisit(LCat, 0);
    // While LMil has no current row this only empties List1, sets Mil_Id to -1 and disables
    // Imprimer. If single rows have carried the choice down to a vintage, the history is built
    // again for it.
    Remplir_Histo();
}

void Fvadu40::LCat_Click()
{
    List1->clear();
    LdCCmd->hide();
    const std::optional<Rec_Categ> couleur = listes::LigneChoisie(LCat, &Rec_Categ::Cat_Id, Categ_LitParId);
    if (!couleur)
        return;
    gCateg = *couleur;
    // Every vintage first (no row), unless there is only one.
    consult::Remplit(LMil, [](ui::ListSink& s) {
        // The vintages are collected first because their number decides whether the general row
        // goes on top. Three vintages give four rows and one gives one row. None at all gives the
        // general row alone, which is then chosen below as the only one.
        ui::StringListSink millesimes;
        ListeMilFiltre(millesimes);
        if (millesimes.Count() != 1)
            s.AddItem(texteFvadu40("Fvadu401250lab"));
        for (qsizetype i = 0; i < millesimes.texts.size(); ++i)
            s.AddItem(millesimes.texts[i], millesimes.datas[size_t(i)]);
    });
    // Set before the lone row is chosen, since LMil_Click builds the history from mSel at once.
    mSel.Cat_Id = gCateg.Cat_Id;
    if (LMil->count() == 1)
        consult::Choisit(LMil, 0);
}

// The general row has id 0 and becomes Mil_Id -1, while a real vintage stores its own id. The
// state given to LdCCmd here is provisional: Remplir_Histo ends in Maj_BoutonLivre, which decides
// from the lines when there are some.
void Fvadu40::LMil_Click()
{
    if (listes::IdChoisi(LMil) != 0) {
        const std::optional<Rec_Mill> millesime = listes::LigneChoisie(LMil, &Rec_Mill::Mil_Id, Mill_LitParId);
        if (!millesime)
            return;
        gMill = *millesime;
        mSel.Mil_Id = gMill.Mil_Id;
        LdCCmd->setEnabled(true);
    } else {
        mSel.Mil_Id = -1;
        LdCCmd->setEnabled(false);
    }
    Remplir_Histo();
    // The focus moves only when the user makes the choice. During Form_Load the window is not
    // visible yet, and a preselected window gives the focus to Fermer.
    if (m_solIdSel == 0 && isVisible())
        List1->setFocus();
}

// The order is a contract with Remplir_Histo, which takes the words by index: entry, exit, month
// balance, closing balance.
QStringList Fvadu40::MotsDesLignes()
{
    return {texteFvadu40("Fvadu400864tit"), texteFvadu40("Fvadu400866tit"), texteFvadu40("Fvadu400868tit"),
            texteFvadu40("Fvadu400870tit")};
}

// Used both for the lines on screen and for the first printed column, so that the two stay the
// same width. If the longest of the four words has 15 characters, both use 15.
int Fvadu40::LargeurMot()
{
    // Twelve characters, or the longest word of the language.
    int largeur = 12;
    for (const QString& m : MotsDesLignes())
        largeur = std::max(largeur, static_cast<int>(m.size()));
    return largeur;
}

// The argument colonnes must hold exactly five parts, as they are read by index without a check.
// The parts are kept as item data beside the joined text, so the printing can place each at its
// own column.
void Fvadu40::Ajoute(const QStringList& colonnes, QChar genre, const QString& mil, int32_t cntId,
                     const QString& anneeMois)
{
    // Word, date, quantity, unit and the rest, each at its own width so that the lines form columns.
    const QString t = vb::Fixed(colonnes[0], m_largeurMot) + QStringLiteral("  ") + colonnes[1] +
                      QStringLiteral("  ") + colonnes[2] + u' ' + colonnes[3] + QStringLiteral("  ") +
                      colonnes[4];
    // Giving List1 as the parent appends the item and makes the list its owner, so List1->clear()
    // deletes it.
    auto* item = new QListWidgetItem(t, List1);
    item->setData(Colonnes, colonnes);
    item->setData(Genre, QString(genre));
    item->setData(Millesime, mil);
    item->setData(Contenant, cntId);
    item->setData(AnneeMois, anneeMois);
}

// Each key from ListeHistoVin is fixed-width text: vintage in positions 0 to 3, container in 4 to
// 11, date as yyyymmdd in 12 to 19, kind at 20 and movement id from 21. The first 18 characters
// therefore name a vintage, container and month, and the first 12 a vintage and container. The
// balances rely on equal keys standing next to each other.
void Fvadu40::Remplir_Histo()
{
    List1->clear();
    if (LMil->currentIndex() < 0) {
        mSel.Mil_Id = -1;
        Imprimer->setEnabled(false);
        return;
    }
    // The pointer shape is saved here and put back at both ways out that follow. A new return
    // added below must put it back too.
    gSourisAvant = static_cast<int16_t>(ui::MousePointer());
    ui::SetMousePointer(13);
    const QString aujourdhui = consult::DateCourte(vb::Date());
    if (mSel.Cli_Id != 0 && mSel.Pay_Id != 0 && mSel.Ter_Id != 0 && mSel.App_Id != 0 && mSel.Cru_Id != 0) {
        ListeTriee brouillon;
        ListeHistoVin(brouillon, mSel);
        // A blank first entry would give a blank group key, and the first real movement would then
        // look like a change of container and get a closing line of zero above it.
        while (!brouillon.texts.isEmpty() && brouillon.texts.first().trimmed().isEmpty())
            brouillon.texts.removeFirst();
        if (brouillon.texts.isEmpty()) {
            ui::SetMousePointer(gSourisAvant);
            Imprimer->setEnabled(false);
            return;
        }
        Imprimer->setEnabled(true);
        const QStringList mots = MotsDesLignes();
        const QString &motE = mots[0], &motS = mots[1], &motM = mots[2], &motC = mots[3];
        m_largeurMot = LargeurMot();
        // Right-aligns the number in six characters: 42 becomes four spaces and 42.
        auto qte = [](long long n) {
            return vb::Right(vb::Space(6) + vb::Format(static_cast<qint64>(n), QStringLiteral("#####0")), 6);
        };
        // The plural is used from 2 upwards, so 0, 1 and a negative balance keep the singular. The
        // result is then brought to the 8 characters of the unit column.
        auto unite = [](const QString& lab, long long n) {
            return vb::Fixed(n > 1 ? Pluriel(lab.trimmed()) : lab, 8);
        };
        // A closing line stands at today's date and is filed under today's month.
        const QString moisCourant = vb::FormatDate(vb::Date(), QStringLiteral("yyyymm"));
        long long solde = 0;
        bool dernierMois = false;
        QString cleGroupe = brouillon.texts.first().left(18);
        QString milDernier, labDernier;
        int32_t cntDernier = 0;
        for (const QString& l : std::as_const(brouillon.texts)) {
            // A new group first closes the one before it. Take 12 bottles in and 4 out in 03/2023,
            // then 2 out in 05/2023: the May movement first writes a month line of 8 for March.
            // When another container follows, a closing line of 6 is written and the balance
            // restarts at zero. A month change keeps the balance running.
            if (l.left(18) != cleGroupe) {
                const QString milG = cleGroupe.left(4), labG = cleGroupe.mid(4, 8);
                // The month 202303 is shown as three spaces and 03/2023, ten characters in all,
                // which is the width the printing gives to the date column.
                const QString am = cleGroupe.mid(12, 6);
                if (l.left(12) == cleGroupe.left(12)) {
                    if (!dernierMois)
                        Ajoute({motM, vb::Space(3) + am.mid(4, 2) + u'/' + am.left(4), qte(solde),
                                unite(labDernier, solde), milDernier},
                               u'M', milDernier, cntDernier, am);
                } else {
                    if (!dernierMois)
                        Ajoute({motC, aujourdhui, qte(solde), unite(labG, solde), QString()}, u'C', milG,
                               cntDernier, moisCourant);
                    solde = 0;
                }
            }
            // The movement line.
            const bool entree = l.mid(20, 1) == QLatin1String("E");
            const int32_t id = l.mid(21).toInt();  // after vintage, container, date and kind
            double date = 0;
            long long n = 0;
            int32_t cnt = 0, mil = 0, fou = 0;
            // The key carries only the kind and the id, so the quantity and the rest are read from
            // the movement's own record. The global records used here are left on the last
            // movement once the loop ends, and code that follows must not expect the earlier
            // values in them.
            if (entree) {
                gEntree.MvE_Id = id;
                Entree_FindById(gEntree);
                date = gEntree.Date;
                n = gEntree.QtéCnt;
                cnt = gEntree.Cnt_Id;
                mil = gEntree.Mil_Id;
                fou = gEntree.Fou_Id;
            } else {
                gSortie.MvS_Id = id;
                Sortie_FindById(gSortie);
                date = gSortie.Date;
                n = gSortie.QtéCnt;
                cnt = gSortie.Cnt_Id;
                mil = gSortie.Mil_Id;
            }
            gCont.Cnt_Id = cnt;
            Cont_FindById(gCont);
            gMill.Mil_Id = mil;
            Mill_FindById(gMill);
            QString reste = gMill.MilLib.str();
            // Only an entry has a supplier, so the last column of an exit shows the vintage alone.
            if (entree) {
                gFournisseur.Fou_Id = fou;
                Fournisseur_FindById(gFournisseur);
                reste += QStringLiteral("  ") + gFournisseur.FouNom.trimmed() + u' ' +
                         gFournisseur.FouCPo.trimmed() + u' ' + gFournisseur.FouVil.trimmed();
            }
            Ajoute({entree ? motE : motS, consult::DateCourte(date), qte(n), unite(gCont.CntLAb.str(), n),
                    reste},
                   entree ? u'E' : u'S', gMill.MilLib.str(), cnt, l.mid(12, 6));
            dernierMois = false;
            // Added after the group test above, so a balance line counts the movements before it
            // and not the one that opens the new group. The values of this movement are then kept
            // for the next balance line.
            solde += entree ? n : -n;
            milDernier = gMill.MilLib.str();
            labDernier = gCont.CntLAb.str();
            cntDernier = cnt;
            cleGroupe = l.left(18);
        }
        // The loop writes a balance only when a later movement opens another group, so the last
        // container gets its closing line here.
        if (!dernierMois)
            Ajoute({motC, aujourdhui, qte(solde), unite(labDernier, solde), milDernier}, u'C', milDernier,
                   cntDernier, moisCourant);
    }
    Maj_BoutonLivre();
    ui::SetMousePointer(gSourisAvant);
}

// Offers the cellar book when the selected lines, or the whole list if none is selected, share one
// vintage, which is left in mMilLivre for LdCCmd_Click. The last line looked at decides, which
// relies on the lines standing in vintage groups: 2015, 2015, 2016 ends with the button hidden.
// With an empty list it returns early, and the handlers of LApp, LCru and LCat hide the button
// themselves.
void Fvadu40::Maj_BoutonLivre()
{
    if (List1->count() == 0)
        return;
    mMilLivre.clear();
    auto parcourt = [this](bool selectionnees) {
        for (int i = 0; i < List1->count(); ++i) {
            QListWidgetItem* it = List1->item(i);
            if (selectionnees && !it->isSelected())
                continue;
            const QString mil = it->data(Millesime).toString();
            if (mMilLivre.isEmpty()) {
                mMilLivre = mil;
                LdCCmd->setVisible(true);
                LdCCmd->setEnabled(true);
            } else if (mil != mMilLivre)
                LdCCmd->hide();
            else {
                LdCCmd->setVisible(true);
                LdCCmd->setEnabled(true);
            }
        }
    };
    if (!List1->selectedItems().isEmpty())
        parcourt(true);
    else {
        mMilLivre.clear();
        parcourt(false);
    }
    // The cellar book opens only where its window is there.
    if (!OuvreurExiste(QStringLiteral("FvaduM")))
        LdCCmd->setEnabled(false);
}

// Hands the wine over to the cellar-book window through global ids. The vintage is found from its
// label in mMilLivre, because LMil may stand on the row for all vintages.
void Fvadu40::LdCCmd_Click()
{
    gPayId = mSel.Pay_Id;
    gTerId = mSel.Ter_Id;
    gCatId = mSel.Cat_Id;
    gAppId = mSel.App_Id;
    gCruId = mSel.Cru_Id;
    gMill.MilLib = mMilLivre;
    Mill_FindByLib(gMill);
    mSel.Mil_Id = gMill.Mil_Id;
    gMilId = gMill.Mil_Id;
    // The owner's line of that wine, vintage and first selected container; with
    // no line selected, the first container of that vintage.
    const bool choisies = !List1->selectedItems().isEmpty();
    int32_t cnt = 0;
    for (int i = 0; i < List1->count(); ++i) {
        const QListWidgetItem* it = List1->item(i);
        // Balance lines count as well as movements, since Ajoute gives them the container of the
        // group they close.
        if (choisies ? it->isSelected() : it->data(Millesime).toString() == mMilLivre) {
            cnt = it->data(Contenant).toInt();
            break;
        }
    }
    gCntId = cnt;
    gCliId = mSel.Cli_Id;
    gSolId = 0;
    // gSolId stays 0 unless both keys are known and the search succeeds. The record is passed in
    // blank, so the global ids above must already be set.
    if (cnt != 0 && gMilId != 0) {
        Rec_Solde s;
        Solde_FindCurrentKey(s);
        if (gEtatSolde.Fin == 0)
            gSolId = s.Sol_Id;
    }
    OuvreFenetre(QStringLiteral("FvaduM"), this);
}

// Prints the lines as List1 holds them, without reading the movements again. The scope portee is 1
// for the selected lines and 2 for the whole list. The user is asked only when something is
// selected.
void Fvadu40::Imprimer_Histo()
{
    if (mSel.Cli_Id == 0 || mSel.Pay_Id == 0 || mSel.Ter_Id == 0 || mSel.Cat_Id == 0 || mSel.App_Id == 0 ||
        mSel.Cru_Id == 0)
        return;
    int portee = 2;
    if (!List1->selectedItems().isEmpty()) {
        // Reset before the dialog opens, so that closing it without pressing either button counts
        // as giving up, like Abandon.
        gPorteeImpr = 0;
        FvaduR r;
        r.Load();
        ui::ShowModal(&r);
        // The buttons of the dialog unload it themselves; this covers a dialog that was closed
        // while still loaded.
        if (r.estCharge())
            r.Unload();
        if (gPorteeImpr == 0)
            return;
        portee = gPorteeImpr;
    }
    if (!ImprimantePrete(this))
        return;
    Label1->setText(texteFvadu40("Fvadu400890mes"));
    // Lets the notice be painted before the printing keeps this thread busy.
    QCoreApplication::processEvents();
    print::Printer& p = print::CurrentPrinter();
    try {
        // The page header is made from the global records, so these are loaded again from mSel to
        // match the wine and owner on show.
        gClient.Cli_Id = mSel.Cli_Id;
        Client_FindById(gClient);
        Vin_Charge(mSel, VinPays | VinTerroir | VinCateg | VinApp | VinNom);
        const QString vin = texteFvadu40("Fvadu400530lab") + DeuxPoints() + u' ' + gPays.PayLib.trimmed() +
                            u' ' + gTerroir.TerLib.trimmed() + u' ' +
                            NomCompletVin(gTitre.TitLib, gArt.ArtLib, gCru.CruLib) + QStringLiteral("  ") +
                            gApp.AppLib.trimmed() + u' ' + gCateg.CatLib.trimmed();
        const QString titres[] = {texteFvadu40("Fvadu400881tit"), texteFvadu40("Fvadu400882tit"), texteFvadu40("Fvadu400884tit"),
                                  texteFvadu40("Fvadu400886tit"), texteFvadu40("Fvadu400888tit")};
        // The frame's columns hold the columns of the lines: word, date,
        // quantity, unit, then vintage and supplier (Courier New 10).
        p.SetFontName(QStringLiteral("Courier New"));
        p.SetFontSize(10);
        // Measured after the font is set, as the width depends on it. Courier New is monospaced,
        // so the width of one digit holds for the other characters too.
        const double car = p.TextWidth(QStringLiteral("0"));
        const int largeurs[4] = {LargeurMot(), 10, 6, 8};
        double debut[5] = {390, 0, 0, 0, 0};
        double regles[6] = {300, 0, 0, 0, 0, 11400};
        // Each ruling stands 90 twips after its column's text, and the next text starts 90 after
        // the ruling. With a 12-character word and 120 twips a character, the first column starts
        // at 390, its ruling falls at 390 + 1440 + 90 = 1920, and the dates start at 2010.
        for (int i = 0; i < 4; ++i) {
            regles[i + 1] = debut[i] + largeurs[i] * car + 90;
            debut[i + 1] = regles[i + 1] + 90;
        }
        int page = 0;
        int lignes = 0;
        // Starts a page: it counts the page, sets lignes back to zero and leaves the font at
        // Courier New 10, not bold, which the column positions were computed for.
        auto entete = [&] {
            ++page;
            p.SetFontName(QStringLiteral("Times New Roman"));
            p.SetFontBold(false);
            p.SetFontSize(4);
            p.SetCurrentY(0);
            p.SetCurrentX(11400 - p.TextWidth(gTitreAppli));
            p.Print(gTitreAppli);
            p.SetFontSize(16);
            p.SetFontBold(true);
            const QString titre = texteFvadu40("Fvadu400876tit");
            p.SetCurrentY(360);
            p.SetCurrentX((11400 - p.TextWidth(titre)) / 2);
            p.Print(titre);
            p.SetFontSize(10);
            p.SetFontBold(false);
            const QString date = consult::DateCourte(vb::Date());
            p.SetCurrentY(300);
            p.SetCurrentX(11400 - p.TextWidth(date));
            p.Print(date);
            const QString numero =
                QStringLiteral("Page: ") + vb::Format(static_cast<qint64>(page), QStringLiteral("#0"));
            p.SetCurrentX(11400 - p.TextWidth(numero));
            p.Print(numero);
            p.SetFontSize(11);
            const QString proprio =
                gClient.Nom.trimmed() + u' ' + gClient.Prénom.trimmed() + u' ' + gClient.Adr1.trimmed();
            p.SetCurrentY(750);
            p.SetCurrentX((11400 - p.TextWidth(proprio)) / 2);
            p.Print(proprio);
            p.SetFontBold(true);
            p.Print();
            p.SetCurrentX(390);
            p.Print(vin);
            p.Line(300, 1630, 11400, 1630);
            p.SetFontSize(10);
            p.SetFontBold(true);
            // Each title is centred between its two rulings at the same height. The first four
            // keep the print position on the line and the fifth ends it. The size goes back to 10
            // each time, so that fitting one title does not affect the next.
            for (int i = 0; i < 5; ++i) {
                p.SetCurrentY(1720);
                const QString t = TexteAjuste(p, titres[i], regles[i + 1] - regles[i] - 60);
                p.SetCurrentX((regles[i] + regles[i + 1] - p.TextWidth(t)) / 2);
                p.Print(t, i < 4 ? print::End::Stay : print::End::Line);
                p.SetFontSize(10);
            }
            const double y = 1720 + p.TextHeight(titres[0]) + 90;
            p.Line(300, y, 11400, y);
            p.SetCurrentY(y);
            p.SetFontBold(false);
            p.SetFontName(QStringLiteral("Courier New"));
            lignes = 0;
        };
        // The vertical rulings can be drawn only once the bottom of the lines is known, so this
        // must run before NewPage and before EndDoc.
        auto fermePage = [&] {
            p.SetCurrentY(p.CurrentY() + 60);
            const double bas = p.CurrentY();
            for (double x : regles)
                p.Line(x, 1630, x, bas);
            p.Line(300, bas, 11400, bas);
        };
        entete();
        // Six blanks match no real month, so the first printed line is preceded by an empty one.
        // The key is not reset on a new page, so a month that carries over gets no second gap.
        QString cleGroupe(6, u' ');
        for (int i = 0; i < List1->count(); ++i) {
            QListWidgetItem* it = List1->item(i);
            if (portee == 1 && !it->isSelected())
                continue;
            // A page is opened only for a line printed on it.
            if (lignes > 55) {
                fermePage();
                p.NewPage();
                entete();
            }
            const QString am = it->data(AnneeMois).toString();
            const QString cleLigne = am.left(4) + am.mid(4, 2);
            // Month lines carry the month they close and stay with its movements. A closing line
            // is filed under the current month, so a gap precedes it unless the line above has
            // that month too.
            if (cleLigne != cleGroupe) {
                p.Print();
                cleGroupe = cleLigne;
                ++lignes;
            }
            const QStringList colonnes = it->data(Colonnes).toStringList();
            if (colonnes.size() == 5) {
                for (int c = 0; c < 4; ++c) {
                    p.SetCurrentX(debut[c]);
                    p.Print(colonnes[c], print::End::Stay);
                }
                QString reste = colonnes[4];
                // Characters are dropped from the end until the text stops 60 twips short of the
                // right-hand ruling, so a long supplier name does not run over the frame.
                while (!reste.isEmpty() && p.TextWidth(reste) > regles[5] - 60 - debut[4])
                    reste.chop(1);
                p.SetCurrentX(debut[4]);
                p.Print(reste);
            } else {
                p.SetCurrentX(390);
                p.Print(it->text());
            }
            ++lignes;
        }
        fermePage();
        p.EndDoc();
    } catch (const std::exception& e) {
        // Dropping the document can fail in its turn. That second error is swallowed so that the
        // first one still reaches Rapport_Erreur.
        try {
            p.KillDoc();
        } catch (const std::exception&) {
            // Nothing more to drop.
        }
        Label1->clear();
        Rapport_Erreur(e, QStringLiteral("Fvadu40"), QStringLiteral("Imprimer_Histo"), gFicPath, {}, {}, 0,
                       {});
        return;
    }
    Label1->setText(texteFvadu40("Fvadu400874mes"));
    QCoreApplication::processEvents();
}

// The filter sees the release before the list has handled it, so the button update is queued and
// runs once the selection is settled. The event is passed on, as the list still needs it.
bool Fvadu40::eventFilter(QObject* o, QEvent* e)
{
    if (o == List1->viewport() && e->type() == QEvent::MouseButtonRelease)
        QMetaObject::invokeMethod(
            this, [this] { Maj_BoutonLivre(); }, Qt::QueuedConnection);
    return FormBase::eventFilter(o, e);
}


// Clears the selection on the way out and stores the place under the same four keys that Form_Load
// reads back.
bool Fvadu40::Form_QueryUnload()
{
    Init_Variables();
    try {
        consult::SauveCles({{QStringLiteral("Fvad40Top"), ui::WindowTopTw(this)},
                            {QStringLiteral("Fvad40Left"), ui::WindowLeftTw(this)},
                            {QStringLiteral("Fvadu40H"), ui::WindowHeightTw(this)},
                            {QStringLiteral("Fvadu40W"), ui::WindowWidthTw(this)}});
    } catch (const std::exception&) {
        // A place not remembered must not keep the window open.
    }
    return true;
}

void Fvadu40::Ouvre(QWidget* appelant, bool modale)
{
    consult::Montre<Fvadu40>(appelant, modale);
}

// ---- print scope ------------------------------------------------------------

FvaduR::FvaduR(QWidget* parent) : FormBase(QStringLiteral("FvaduR"), QString(), parent)
{
    setWindowFlag(Qt::Dialog);
    setFont(ui::Police(QStringLiteral("Tahoma"), 9.75));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(ui::Police(QStringLiteral("Arial"), 20.25, true, true));
    Label1->setStyleSheet(QStringLiteral("color: red;"));
    SetGeometryTw(Label1, 60, 60, 4395, 525);
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    SetGeometryTw(Frame1, 330, 780, 3825, 1755);
    Picture1 = new QWidget(Frame1);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    SetGeometryTw(Picture1, 60, 240, 3735, 1305);
    Option1 = new QRadioButton(Picture1);
    Option1->setObjectName(QStringLiteral("Option1"));
    SetGeometryTw(Option1, 60, 180, 3585, 345);
    Option2 = new QRadioButton(Picture1);
    Option2->setObjectName(QStringLiteral("Option2"));
    SetGeometryTw(Option2, 60, 750, 3615, 375);
    auto bouton = [this](QPushButton*& b, const char* n, int g) {
        b = ui::NouveauControle<QPushButton>(this, n, g, 2940, 1635, 465);
        b->setFont(ui::Police(QStringLiteral("Tahoma"), 11.25));
    };
    bouton(OK, "OK", 1110);
    bouton(Abandon, "Abandon", 2820);
    FormName = new QLabel(QStringLiteral("FvaduR"), this);
    FormName->setObjectName(QStringLiteral("FormName"));
    SetGeometryTw(FormName, 30, 3270, 705, 225);
    FormName->setVisible(false);
    // The answer is written before Unload, because Imprimer_Histo reads gPorteeImpr as soon as the
    // modal call returns: 1 for the selected lines, 2 for the whole list, 0 to give up.
    connect(OK, &QPushButton::clicked, this, [this] {
        gPorteeImpr = Option1->isChecked() ? 1 : 2;
        Unload();
    });
    connect(Abandon, &QPushButton::clicked, this, [this] {
        gPorteeImpr = 0;
        Unload();
    });
    setBoutonDefaut(OK);
    setBoutonAnnuler(Abandon);
}

void FvaduR::Form_Load()
{
    Label1->setText(texteFvadu40("FvaduR1484lab"));
    Frame1->setTitle(texteFvadu40("FvaduR0892lab"));
    Option1->setText(texteFvadu40("FvaduR0530lab"));
    Option2->setText(texteFvadu40("FvaduR0218lab"));
    OK->setText(texteFvadu40("FvaduR0150btn"));
    Abandon->setText(texteFvadu40("FvaduR0322btn"));
    if (gInfoBulles) {
        Option1->setToolTip(texteFvadu40("FvaduR1070tip"));
        Option2->setToolTip(texteFvadu40("FvaduR1072tip"));
        OK->setToolTip(texteFvadu40("FvaduR1074tip"));
        Abandon->setToolTip(texteFvadu40("FvaduR0906tip"));
    }
    // One option is checked from the start, so pressing OK at once prints the selected lines only.
    Option1->setChecked(true);
    Intitule(this, NomFenetre(nom()), Client_Noms());
    ui::SetWindowSizeTw(this, kLargeur, kHauteur);
    FormName->setVisible(gModeDev);
    // The options are widened to their translated texts before m_ControlPos is given the widgets
    // below.
    ElargitSelonTexte(Option1);
    ElargitSelonTexte(Option2);
    m_ControlPos.Init(this);
    for (QWidget* w :
         std::initializer_list<QWidget*>{Label1, Frame1, Picture1, Option1, Option2, FormName, OK, Abandon})
        m_ControlPos.AddProp(w);
    Redimensionnable(kLargeur, kHauteur);
    TailleParDoubleClic({Label1});
    setWindowState(Qt::WindowNoState);
    ChargeGeometrie(kHauteur, kLargeur);
}

bool FvaduR::Form_QueryUnload()
{
    try {
        SauveGeometrie();
    } catch (const std::exception&) {
        // A place not remembered must not keep the dialog open.
    }
    return true;
}

