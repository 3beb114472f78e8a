/*
 * Lets the user delete one recorded stock movement, an entry or an exit, and corrects the matching
 * stock line. Eight lists narrow the choice from country down to movement: each pick stores its
 * record in shared globals, empties the lists below it and fills the next one from those globals.
 * A list left with one item picks it itself, so a single click can run down several levels.
 * Supprimer_Mouvement then reads everything again inside a transaction and commits only when the
 * quantities and the rack cells still agree. Afterwards the lists start over, and bottles given
 * back by an undone exit may be placed in a rack.
 */
#include "ui/movements/Fvadu31.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "base/Saisie.h"
#include "base/Selection.h"
#include "app/AvisChangements.h"
#include "app/OuvreFenetres.h"
#include "app/SousTitre.h"
#include "db/access/Setting.h"
#include "db/TableSet.h"
#include "db/cellar/Ouverture.h"
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Categ.h"
#include "db/access/Client.h"
#include "db/access/Cont.h"
#include "db/access/Cru.h"
#include "db/access/Entree.h"
#include "db/access/ListeNoms.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/RDt.h"
#include "db/access/Rng.h"
#include "db/access/Solde.h"
#include "db/access/Sortie.h"
#include "db/access/Terroir.h"
#include "db/access/Titre.h"
#include "platform/ui/ListSink.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"
#include "racks/layout/Rangement.h"
#include "racks/pickers/CasesEnTrop.h"
#include "racks/pickers/FvaduW2.h"
#include "reports/EtatsGlobaux.h"
#include "ui/movements/Dialogues.h"
#include "ui/movements/Mouvements.h"
#include "db/access/Vin.h"

namespace {

// A movement's item: its id as its data, whether it is an entry under this role.
constexpr int kEntree = Qt::UserRole + 1;

// Builds a text key from the window's prefix and a short key: "0524lst" is looked up as
// "Fvadu310524lst".
QString LFvadu31(const char* cle)
{
    return Lire_Lang(QStringLiteral("Fvadu31") + QLatin1String(cle));
}

using mvt::TexteChoisi;

}  // namespace

Fvadu31::Fvadu31(QWidget* parent) : FenetreMvt(QStringLiteral("Fvadu31"), QStringLiteral("31"), parent)
{
    creeControles();
}

// Positions and sizes are in twips, 1440 to the inch, so a label 300 high is 20 pixels at 96 dpi.
// The signals are connected last, once every list exists, because a handler touches the lists
// below its own as well.
void Fvadu31::creeControles()
{
    setFont(ui::Police(QStringLiteral("Tahoma"), 8.25));
    auto etiquette = [this](const char* nom, int x, int y, int w) {
        auto* l = ui::NouveauControle<QLabel>(this, nom, x, y, w, 300);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    auto liste = [this](const char* nom, int x, int y, int w) {
        auto* l = ui::NouveauControle<QComboBox>(this, nom, x, y, w, 330);
        // The handlers read index -1 as "nothing picked"; a combo in that state shows its
        // placeholder, here a blank.
        l->setPlaceholderText(QStringLiteral(" "));
        QPalette p = l->palette();
        p.setColor(QPalette::Base, QColor(255, 255, 225));
        l->setPalette(p);
        return l;
    };
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(ui::Police(QStringLiteral("Tahoma"), 18, true, true));
    {
        QPalette p = Label1->palette();
        p.setColor(QPalette::WindowText, Qt::red);
        Label1->setPalette(p);
    }
    ui::SetGeometryTw(Label1, 120, 120, 9360, 540);
    Label9 = etiquette("Label9", 120, 900, 1200);
    LPays = liste("LPays", 1380, 870, 3000);
    Label8 = etiquette("Label8", 4500, 900, 1200);
    LTer = liste("LTer", 5760, 870, 3720);
    Label3 = etiquette("Label3", 120, 1440, 1200);
    LApp = liste("LApp", 1380, 1410, 3000);
    Label4 = etiquette("Label4", 120, 1980, 1200);
    LCru = liste("LCru", 1380, 1950, 8100);
    Label2 = etiquette("Label2", 120, 2520, 1200);
    LCat = liste("LCat", 1380, 2490, 3000);
    Label6 = etiquette("Label6", 4500, 2520, 1200);
    LMil = liste("LMil", 5760, 2490, 1200);
    Label5 = etiquette("Label5", 120, 3060, 1200);
    LCnt = liste("LCnt", 1380, 3030, 3000);
    Label7 = etiquette("Label7", 4500, 3060, 1200);
    LMvt = liste("LMvt", 5760, 3030, 3720);
    LMvt->setFont(ui::Police(QStringLiteral("Courier New"), 8.25));
    Valider = new QPushButton(this);
    Valider->setObjectName(QStringLiteral("Valider"));
    ui::SetGeometryTw(Valider, 2400, 3840, 1800, 450);
    Valider->setDefault(true);
    Fermer = new QPushButton(this);
    Fermer->setObjectName(QStringLiteral("Fermer"));
    ui::SetGeometryTw(Fermer, 5400, 3840, 1800, 450);
    setBoutonDefaut(Valider);
    setBoutonAnnuler(Fermer);
    setHelpContextID(kAideFvadu31);
    FormName = new QLabel(QStringLiteral("Fvadu31"), this);
    FormName->setObjectName(QStringLiteral("FormName"));
    ui::SetGeometryTw(FormName, 120, 4400, 1200, 240);
    FormName->hide();

    // currentIndexChanged fires for a change made by code as well as by the user. UnSeul depends
    // on this to carry the cascade down.
    connect(LPays, &QComboBox::currentIndexChanged, this, &Fvadu31::LPays_Click);
    connect(LTer, &QComboBox::currentIndexChanged, this, &Fvadu31::LTer_Click);
    connect(LApp, &QComboBox::currentIndexChanged, this, &Fvadu31::LApp_Click);
    connect(LCru, &QComboBox::currentIndexChanged, this, &Fvadu31::LCru_Click);
    connect(LCat, &QComboBox::currentIndexChanged, this, &Fvadu31::LCat_Click);
    connect(LMil, &QComboBox::currentIndexChanged, this, &Fvadu31::LMil_Click);
    connect(LCnt, &QComboBox::currentIndexChanged, this, &Fvadu31::LCnt_Click);
    connect(LMvt, &QComboBox::currentIndexChanged, this, &Fvadu31::LMvt_Click);
    connect(Valider, &QPushButton::clicked, this, &Fvadu31::Supprimer_Mouvement);
    connect(Fermer, &QPushButton::clicked, this, [this] { close(); });
}

// The last character, E or S, is data: Supprimer_Mouvement reads it to tell an entry from an exit,
// and Confirme cuts it off before showing the text. Any change to this layout must keep that
// letter last. The 20 spaces set it apart from the readable part.
QString Fvadu31::TexteMouvement(double date, int32_t quantite, bool entree)
{
    // A quantity of 1 takes the singular wording: an entry of 1 uses 0524lst, an entry of 6 uses
    // 0486lst, an exit of 6 uses 0488lst.
    const char* cle = entree ? (quantite == 1 ? "0524lst" : "0486lst") : (quantite == 1 ? "0526lst" : "0488lst");
    // strFormTrt is kept aside and put back after the lookup, so building a list line leaves it as
    // the caller had it.
    const QString section = strFormTrt;
    const QString genre = LFvadu31(cle).toLower();
    strFormTrt = section;
    return consult::DateCourte(date) + u' ' +
           vb::Format(static_cast<qint64>(quantite), QStringLiteral("####")) + u' ' + genre + vb::Space(20) +
           (entree ? u'E' : u'S');
}

// Texts and design size come first, then the control positions, then the kept geometry, and the
// lists last. Init_Listes can run the whole cascade at once, so it needs the window already set
// up.
void Fvadu31::Form_Load()
{
    // The window's name, then the selection and the owner.
    const QString selection = vb::Trim(PeriodeSelection());
    Intitule(this, LFvadu31("0782tit"),
             (selection.isEmpty() ? QString() : selection + QStringLiteral("   ")) + Client_Noms());
    const std::pair<QLabel*, const char*> textes[] = {
        {Label1, "0782tit"}, {Label9, "1992lab"}, {Label8, "0786lab"}, {Label3, "0060lab"}, {Label4, "0064lab"},
        {Label2, "0058lab"}, {Label6, "0070lab"}, {Label5, "0068lab"}, {Label7, "0532lab"}};
    for (const auto& [l, cle] : textes)
        l->setText(LFvadu31(cle));
    Valider->setText(LFvadu31("0150btn"));
    Fermer->setText(LFvadu31("0090btn"));
    InfoBulles({{LPays, "0502tip"},
                {LTer, "0920tip"},
                {LCat, "0154tip"},
                {LApp, "0156tip"},
                {LCru, "0816tip"},
                {LCnt, "0896tip"},
                {LMil, "0894tip"},
                {LMvt, "0928tip"},
                {Fermer, "0906tip"}});
    // The internal window name shows only in development mode.
    FormName->setVisible(gModeDev);
    Valider->setEnabled(false);
    ui::SetWindowSizeTw(this, kLargeur, kHauteur);
    ui::MoveWindowTw(this, (ui::ScreenWidthTwips() - kLargeur) / 2, (ui::ScreenHeightTwips() - kHauteur) / 2);
    m_ControlPos.Init(this);
    // Only direct children are registered; the inner widgets that a combo box creates for itself
    // are left out.
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        m_ControlPos.AddProp(w);
    Redimensionnable(kLargeur, kHauteur);
    TailleParDoubleClic({Label1});
    ChargeGeometrie(kHauteur, kLargeur);
    RetientPlace();
    Init_Listes();
    // The findChild test keeps a second load from adding another watcher. Relire is its callback
    // for the listed tables, which are those the cascade and the movements draw on.
    if (!findChild<AvisChangements*>())
        new AvisChangements(this,
                            QStringLiteral("Entree Sortie Solde Pays Terroir App Cru Categ Mill Cont Titre Art")
                                .split(u' '),
                            [this] { Relire(); });
}

void Fvadu31::Relire()
{
    // The lists are given from top to bottom, in the same order as in VideSous; a list added to
    // the window must go into both.
    AvisChangements::RelitCascade({LPays, LTer, LApp, LCru, LCat, LMil, LCnt, LMvt}, [this] { Init_Listes(); });
}

void Fvadu31::Form_Activate()
{
    RevientPlace();
}

bool Fvadu31::Form_QueryUnload()
{
    RetientEtSauve();
    return true;
}


// ---- lists ------------------------------------------------------------------

void Fvadu31::VideSous(QComboBox* l)
{
    QComboBox* ordre[] = {LPays, LTer, LApp, LCru, LCat, LMil, LCnt, LMvt};
    bool dessous = false;
    for (QComboBox* c : ordre) {
        if (dessous) {
            // Signals are blocked so that clearing a list does not call its handler.
            const bool b = c->blockSignals(true);
            c->clear();
            c->blockSignals(b);
        }
        // Set after the clearing test, which is why l itself keeps its items.
        dessous = dessous || c == l;
    }
    // A change higher up leaves no movement selected, so deletion stays disabled until LMvt_Click
    // accepts one.
    Valider->setEnabled(false);
}

// Setting index 0 runs that list's handler, which fills the next list and may call this again. The
// index must be -1 beforehand, otherwise nothing changes and no signal is sent.
void Fvadu31::UnSeul(QComboBox* l)
{
    if (l->count() == 1)
        l->setCurrentIndex(0);
}

void Fvadu31::Init_Listes()
{
    // VideSous keeps the list it is given, so the country list is handled apart: filled with
    // nothing, then with the countries once the selection has been cleared.
    VideSous(LPays);
    mvt::Remplit(LPays, [] {});
    Selection_Clear();
    mvt::Remplit(LPays, [this] {
        ui::ComboSink s(LPays);
        ListePay(s);
    });
    UnSeul(LPays);
}

// Gives the filler a sink on the combo. The fillers receive nothing else, so the handlers set the
// global records and ids before calling this.
template <class Remplissage> static void RemplitSans(QComboBox* l, Remplissage r)
{
    mvt::Remplit(l, [l, &r] {
        ui::ComboSink s(l);
        r(s);
    });
}

void Fvadu31::LPays_Click()
{
    if (LPays->currentIndex() < 0)
        return;
    VideSous(LPays);
    gPays.PayLib = TexteChoisi(LPays);
    Pays_FindByLib(gPays);
    gPayId = gPays.Pay_Id;
    // The ids of the narrower levels go back to 0, so that a choice made under the previous
    // country does not linger in the shared selection.
    gTerId = gCatId = gAppId = gCruId = 0;
    RemplitSans(LTer, [](ui::ListSink& s) { ListeTerPay2(s); });
    UnSeul(LTer);
}

void Fvadu31::LTer_Click()
{
    if (LTer->currentIndex() < 0)
        return;
    VideSous(LTer);
    // The terroir is looked up by label within the chosen country. If none is found, an empty
    // record replaces the previous one instead of leaving it current.
    gTerroir = Terroir_ParLibPay(TexteChoisi(LTer), gPays.Pay_Id).value_or(Rec_Terroir{});
    gTerId = gTerroir.Ter_Id;
    gCatId = gAppId = gCruId = 0;
    RemplitSans(LApp, [](ui::ListSink& s) { ListeAppTer(s); });
    UnSeul(LApp);
}

// Fills the wine list by hand because each item must carry its Cru_Id; LCru_Click then finds the
// wine by id and not by its composed name. VideSous has already emptied LCru.
void Fvadu31::LApp_Click()
{
    if (LApp->currentIndex() < 0)
        return;
    VideSous(LApp);
    gApp = App_ParLibTer(TexteChoisi(LApp), gTerroir.Ter_Id).value_or(Rec_App{});
    // Signals stay blocked until the index is back at -1. Otherwise an item becoming current
    // during the filling could start LCru_Click on a half-filled list.
    const bool b = LCru->blockSignals(true);
    for (const Rec_Cru& vin : Cru_DeLApp(gApp.App_Id)) {
        // Loads the title and article of this wine into gTitre and gArt, which the next line reads
        // to compose the name.
        Vin_ChargeDuCru(vin, VinTitre | VinArt);
        LCru->addItem(NomCompletVin(gTitre.TitLib, gArt.ArtLib, vin.CruLib), vin.Cru_Id);
    }
    // No wine current until one is picked, as the walk leaves it.
    gCru = Rec_Cru{};
    LCru->setCurrentIndex(-1);
    LCru->blockSignals(b);
    LCru->setFocus();
    UnSeul(LCru);
}

void Fvadu31::LCru_Click()
{
    const int i = LCru->currentIndex();
    if (i < 0)
        return;
    VideSous(LCru);
    gCru = Cru_ParId(LCru->itemData(i).toInt()).value_or(Rec_Cru{});
    RemplitSans(LCat, [](ui::ListSink& s) { ListeCatCru(s); });
    UnSeul(LCat);
}

void Fvadu31::LCat_Click()
{
    if (LCat->currentIndex() < 0)
        return;
    VideSous(LCat);
    gCateg.CatLib = TexteChoisi(LCat);
    Categ_FindByLib(gCateg);
    gCatId = gCateg.Cat_Id;
    RemplitSans(LMil, [](ui::ListSink& s) { ListeMilCruCat(s); });
    UnSeul(LMil);
}

void Fvadu31::LMil_Click()
{
    if (LMil->currentIndex() < 0)
        return;
    VideSous(LMil);
    gMill.MilLib = TexteChoisi(LMil);
    Mill_FindByLib(gMill);
    RemplitSans(LCnt, [](ui::ListSink& s) { ListeCntCru(s); });
    // Does the work of UnSeul, then moves the focus. Setting the index runs LCnt_Click first, so
    // the movements are already listed when LMvt gets the focus.
    if (LCnt->count() == 1) {
        LCnt->setCurrentIndex(0);
        LMvt->setFocus();
    }
}

void Fvadu31::LCnt_Click()
{
    if (LCnt->currentIndex() < 0)
        return;
    VideSous(LCnt);
    gCont.CntLib = TexteChoisi(LCnt);
    Cont_FindByLib(gCont);
    Remplir_Mouvements();
}

// Lists the movements that match the client, container, wine, vintage and category held in the
// globals. Each item carries the movement id and, under kEntree, whether it is an entry;
// LMvt_Click needs both, since the id alone does not say which table to read.
void Fvadu31::Remplir_Mouvements()
{
    const bool b = LMvt->blockSignals(true);
    LMvt->clear();
    for (const mvt::MouvementListe& m : mvt::MouvementsDuVin(gClient.Cli_Id, gCont.Cnt_Id, gCru.Cru_Id,
                                                             gMill.Mil_Id, gCateg.Cat_Id)) {
        LMvt->addItem(TexteMouvement(m.date, m.quantite, m.entree), m.id);
        LMvt->setItemData(LMvt->count() - 1, m.entree, kEntree);
    }
    LMvt->setCurrentIndex(-1);
    LMvt->blockSignals(b);
    LMvt->setFocus();
    UnSeul(LMvt);
}

// Loads the chosen movement and enables deletion if it can be undone. Only an entry is checked
// against the stock, because undoing an exit adds bottles; this is why quantite stays 0 for an
// exit.
void Fvadu31::LMvt_Click()
{
    const int i = LMvt->currentIndex();
    if (i < 0)
        return;
    gMvtId = LMvt->itemData(i).toInt();
    const bool entree = LMvt->itemData(i, kEntree).toBool();
    int32_t quantite = 0;
    int32_t cru = 0;
    if (entree) {
        gEntree = Entree_ParId(gMvtId).value_or(Rec_Entree{});
        cru = gEntree.Cru_Id;
        quantite = gEntree.QtéCnt;
    } else {
        gSortie = Sortie_ParId(gMvtId).value_or(Rec_Sortie{});
        cru = gSortie.Cru_Id;
    }
    gCru = Cru_ParId(cru).value_or(Rec_Cru{});
    Solde_FindCurrent(gSolde);
    // An entry of 12 cannot be undone when the line holds 10: the result would be -2.
    // Supprimer_Mouvement repeats this test under the write lock, since the stock may change in
    // between.
    if (entree && quantite > gSolde.QtéCnt) {
        AffMessage(LFvadu31("0538mes"), 64, QString());
        // Supprimer_Mouvement takes an id of 0 as no movement chosen.
        gMvtId = 0;
        const bool b = LMvt->blockSignals(true);
        LMvt->setCurrentIndex(-1);
        LMvt->blockSignals(b);
        LMvt->setFocus();
        return;
    }
    Valider->setEnabled(true);
    Valider->setFocus();
}

bool Fvadu31::Confirme()
{
    // The movement as listed, without its kind letter, and the wine it belongs to.
    QString mouvement = LMvt->currentText();
    mouvement.chop(1);
    QString vin = LCru->currentText().simplified();
    for (QComboBox* l : {LCat, LMil, LCnt})
        vin += QStringLiteral(", ") + l->currentText().trimmed();
    // simplified() reduces the run of padding spaces to one. "No" is the default button, so a bare
    // Enter deletes nothing.
    return ui::MsgBox(LFvadu31("0544mes") + QStringLiteral("\r\n\r\n") + mouvement.simplified() +
                          QStringLiteral("\r\n") + vin,
                      ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, TitreMessage()) == ui::vbYes;
}

// Asks which cells to free before an entry is undone. With 10 bottles, an entry of 4 and 8 cells,
// 6 bottles remain and 2 cells must go. Returns true with an empty list when there is nothing to
// choose, and otherwise the chooser's answer; on false the caller gives up the deletion. A missing
// stock line also returns true, as the transaction refuses that case itself.
bool Fvadu31::CasesALiberer(std::vector<Rec_RDt>& cases)
{
    cases.clear();
    const std::optional<Rec_Solde> ligne = Solde_Courante();
    gSolde = ligne.value_or(Rec_Solde{});
    gEntree = Entree_ParId(gMvtId).value_or(Rec_Entree{});
    const int32_t reste = gSolde.QtéCnt - gEntree.QtéCnt;
    const int32_t surplus = RDt_NbCasesSol(gSolde.Sol_Id) - reste;
    // A line emptied goes with its cells.
    if (!ligne || reste <= 0 || surplus <= 0)
        return true;
    return ChoisitCasesEnTrop(surplus, QStringLiteral("Fvadu310550mes"), QStringLiteral("Fvadu310552mes"), cases,
                              this);
}

// Offers to place the bottles of a line that have no cell yet: 10 bottles with 7 cells leave 3.
// Does nothing without a plan, when all bottles are placed, or when the line does not belong to a
// rack.
void Fvadu31::OffrePlacement(const Rec_Solde& ligne)
{
    if (!gPlan)
        return;
    const int32_t cellules = RDt_NbCasesSol(ligne.Sol_Id);
    const int32_t reste = ligne.QtéCnt - cellules;
    // A line kept on a shelf is no concern of the racks.
    bool enCasier = cellules > 0;
    // With no cell to go by, the line counts as racked only if its location is not blank and names
    // a known rack.
    if (!enCasier) {
        Rec_Rng r;
        r.Nom = ligne.Empl.trimmed();
        enCasier = Rng_FindByNom(r, false) && !ligne.Empl.trimmed().isEmpty();
    }
    if (reste <= 0 || !enCasier)
        return;
    if (ui::MsgBox(
            Lire_Lang(QStringLiteral("Fvadu310546mes"), {{QStringLiteral("|1"), QString::number(reste)}}),
            ui::vbYesNo | ui::vbQuestion, TitreMessage()) != ui::vbYes)
        return;
    // FvaduW2::Ouvre takes no argument, so the line and the number of bottles to place are set in
    // the globals before it opens.
    gSolde = ligne;
    gResteARanger = reste;
    // The chooser shows this window again when it closes.
    const CedeALOuverture cede(this);
    FvaduW2::Ouvre();
}

// Checks the choice, asks for confirmation, has surplus cells chosen if needed, then writes. The
// dialogs stay outside the transaction, so no write lock is held while the user thinks; the price
// is that everything must be read and tested again inside it.
void Fvadu31::Supprimer_Mouvement()
{
    bool complet = gMvtId != 0;
    for (QComboBox* l : {LMil, LCnt, LCru, LApp, LCat, LTer, LPays})
        complet = complet && l->currentIndex() >= 0;
    if (!complet || LMvt->currentIndex() < 0) {
        AffMessage(LFvadu31("0540mes"), 64, QString());
        return;
    }
    if (!Confirme())
        return;
    // Reads the kind letter that TexteMouvement puts at the end of each line.
    const bool entree = LMvt->currentText().endsWith(u'E');
    // An entry undone must not leave more cells than bottles: the user frees the extra ones.
    std::vector<Rec_RDt> liberees;
    if (entree && !CasesALiberer(liberees))
        return;
    Rec_Solde ligne;
    // Holds the message key of a refusal, or null. It is set inside the transaction and shown only
    // after it has ended.
    const char* refus = nullptr;
    RapportEcriture rapport{QStringLiteral("FVadu31"), QStringLiteral("Fvadu31"),          {},
                            QStringLiteral("Solde"),   QStringLiteral("Transaction_erreur"), false,
                            QStringLiteral("Valider_Click")};
    // A reference into the report: each step name assigned below is the one the report carries if
    // a write fails.
    QString& etape = rapport.etape;
    // The families read their rows again: nothing of a failed run stays in their cache.
    const auto relire = [] {
        Solde_Close();
        Entree_Close();
        Sortie_Close();
    };
    // Cells placed meanwhile by another user: the surplus is asked for again.
    bool enTrop = false;
    bool ecrit = false;
    // Runs again only when the write went through without error but found too many cells, and the
    // user has chosen which to free. If that choice is refused, the loop ends with enTrop still
    // true and nothing committed.
    do {
        ecrit = EcritAvecReprise(
            [&] {
                // Both results are cleared on each run, so a refusal or surplus from an earlier
                // pass cannot block the commit of this one.
                refus = nullptr;
                enTrop = false;
                etape = QStringLiteral("Solde");
                Transaction tr;
                // The movement and the line are read again under the write lock.
                mvt::RelitLignes();
                Entree_Close();
                Sortie_Close();
                const std::optional<Rec_Solde> courante = Solde_Courante();
                gSolde = courante.value_or(Rec_Solde{});
                if (entree)
                    gEntree = Entree_ParId(gMvtId).value_or(Rec_Entree{});
                else
                    gSortie = Sortie_ParId(gMvtId).value_or(Rec_Sortie{});
                const int32_t quantite = entree ? gEntree.QtéCnt : gSortie.QtéCnt;
                if (!courante || (entree && quantite > gSolde.QtéCnt)) {
                    // No line to give the bottles back to, or fewer bottles than the entry: nothing is
                    // written.
                    refus = entree ? "0538mes" : "0542mes";
                } else if (entree) {
                    // An entry of 6 taken from 10 leaves 4 and the line is saved; taken from 6 it
                    // leaves 0 and the line is deleted.
                    gSolde.QtéCnt -= quantite;
                    // An optional hook, called with the current step before each write; when it is
                    // unset the writes go ahead directly.
                    if (mvt::gAvantEcriture)
                        mvt::gAvantEcriture(etape);
                    if (gSolde.QtéCnt == 0) {
                        Solde_Delete(gSolde);
                    } else {
                        Solde_Enregistre(gSolde);
                    }
                    etape = QStringLiteral("Delete Entrée");
                    if (mvt::gAvantEcriture)
                        mvt::gAvantEcriture(etape);
                    // Entree_Delete is given no id, so the entry is read by gMvtId right before
                    // it.
                    gEntree = Entree_ParId(gMvtId).value_or(Rec_Entree{});
                    Entree_Delete();
                    etape = QStringLiteral("Delete RDt");
                    // A cell that another window emptied or filled meanwhile: nothing is deleted.
                    if (!LibereCases(liberees, gSolde.Sol_Id, [&etape] {
                            if (mvt::gAvantEcriture)
                                mvt::gAvantEcriture(etape);
                        }))
                        refus = "0554mes";
                    // A negative remainder means more cells than bottles. An emptied line is not
                    // tested, as it keeps no bottles to compare with.
                    enTrop = !refus && gSolde.QtéCnt > 0 && RDt_ResteARanger(gSolde.Sol_Id) < 0;
                } else {
                    // Undoing an exit returns its bottles: a line of 4 with an exit of 2 goes back
                    // to 6. No cell is touched here, hence the later offer to place them.
                    gSolde.QtéCnt += quantite;
                    if (mvt::gAvantEcriture)
                        mvt::gAvantEcriture(etape);
                    Solde_Enregistre(gSolde);
                    etape = QStringLiteral("Delete Sortie");
                    if (mvt::gAvantEcriture)
                        mvt::gAvantEcriture(etape);
                    gSortie = Sortie_ParId(gMvtId).value_or(Rec_Sortie{});
                    Sortie_Delete();
                }
                // A copy is kept because gSolde is shared and the lists are reloaded before
                // OffrePlacement needs the line.
                ligne = gSolde;
                // The only commit: on a refusal or a surplus the transaction ends without it, and
                // neither the stock line nor the movement changes.
                if (!refus && !enTrop)
                    tr.Commit();
            },
            relire, rapport);
    } while (ecrit && enTrop && CasesALiberer(liberees));
    // The write failed, so the cached rows are closed and the lists keep the user's choice for
    // another try.
    if (!ecrit) {
        relire();
        return;
    }
    // The surplus not freed: nothing deleted.
    if (enTrop)
        return;
    if (refus) {
        AffMessage(LFvadu31(refus), 64, QString());
        return;
    }
    if (entree) {
        // The tables are opened again before Init_Listes, which reads the countries from them.
        DB_Close();
        Ouvrir_Tables();
        gRafMenu = true;
    }
    Init_Listes();
    // The user starts over from the country.
    LPays->setFocus();
    // An exit undone gives its bottles back to no cell: the user may place them.
    if (!entree)
        OffrePlacement(ligne);
}

Fvadu31* Ouvrir_Fvadu31(QWidget* parent)
{
    return OuvreFenetre<Fvadu31>(parent);
}
