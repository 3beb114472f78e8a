/*
 * Drives a window that changes one attribute of a stocked wine, such as its vintage, container,
 * price or rack. The user picks a kind of change, then narrows down through a chain of lists from
 * country to movement; each handler records its id, empties the levels below it and fills the
 * next. Opt_Maj_Click must run first, because it sets gTypeEnCours and enables the lists that the
 * later handlers test. Choosing a new value stores a "Nouv" id and shows Valider. The window opens
 * either empty and modal, or on a stock line handed in through globals, in which case Preselection
 * replays the chain by code. Relit and Fin refresh the tables and then close or reset the window.
 */
#include "ui/refdata/FvaduF.h"

#include <QtCore/QEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include "base/EtatRapport.h"
#include "base/Langue.h"
#include "base/Nombres.h"
#include "base/MVadu1.h"
#include "app/OuvreFenetres.h"
#include "base/Messages.h"
#include "base/Saisie.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "reports/EtatsGlobaux.h"
#include "db/TableSet.h"
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Categ.h"
#include "db/access/ClaVin.h"
#include "db/access/Classement.h"
#include "db/access/Client.h"
#include "db/access/Cmnt.h"
#include "db/access/Cont.h"
#include "db/access/Cru.h"
#include "db/access/CruMet.h"
#include "db/access/Deg.h"
#include "db/access/Devise.h"
#include "db/access/Entree.h"
#include "db/access/Etiquet.h"
#include "db/access/Fournisseur.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/RDt.h"
#include "db/access/Rng.h"
#include "db/access/Solde.h"
#include "db/access/Sortie.h"
#include "db/access/Terroir.h"
#include "db/access/Titre.h"
#include "platform/adodb/Connection.h"
#include "platform/ui/ComboClick.h"
#include "platform/ui/ListSink.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"
#include "base/EtatCommandes.h"
#include "db/access/Changement.h"
#include "ui/refdata/ListesRef.h"
#include "db/access/Vin.h"

using ui::SetGeometryTw;

// The kind of change in force, written by Opt_Maj_Click. The same number indexes the Opt_Maj
// buttons and the genres table, so the three orders must stay aligned.
int16_t gTypeEnCours = 0;

namespace {
constexpr int kAideFvaduF = 1021;

// Prefixes the key with the window's name, so "0150btn" is looked up as "FvaduF0150btn".
QString texteFvaduF(const char* cle)
{
    return Lire_Lang(QStringLiteral("FvaduF") + QLatin1String(cle));
}

// A choice made from code runs the list's handler, also on the entry already chosen.
void select(QComboBox* c, int i)
{
    // setCurrentIndex emits nothing when the index does not change, so the signal is sent by hand.
    // An index of -1 takes the other branch and simply leaves no entry chosen.
    if (i >= 0 && c->currentIndex() == i)
        emit c->currentIndexChanged(i);
    else
        c->setCurrentIndex(i);
}

// Clears the choice with signals blocked, so the list's handler does not run and the ids already
// recorded stay as they are.
void deselect(QComboBox* c)
{
    const QSignalBlocker b(c);
    c->setCurrentIndex(-1);
}

// Clearing a combo that has a current entry emits an index change; blocking it keeps one handler's
// clean-up from starting the handlers of the lists it empties.
void vide(QComboBox* c)
{
    const QSignalBlocker b(c);
    c->clear();
}

// Returns the first entry equal to t once both are trimmed, or -1. A blank t matches a blank
// entry, which is why callers that remove the entry found test for an empty name first.
int cherche(const QComboBox* c, const QString& t)
{
    for (int i = 0; i < c->count(); ++i)
        if (vb::Trim(c->itemText(i)) == vb::Trim(t))
            return i;
    return -1;
}

// Qt makes the first item added to an empty combo current. The fill therefore runs with signals
// blocked and ends on -1, so a filled list starts with nothing chosen and no handler has run.
void remplit(QComboBox* c, void (*filler)(ui::ListSink&))
{
    const QSignalBlocker b(c);
    c->clear();
    ui::ComboSink s(c);
    filler(s);
    c->setCurrentIndex(-1);
}
}  // namespace

// Tells whether a number is one of the kinds this window handles. The bounds are inclusive and
// rely on the kinds being consecutive.
bool FvaduF::GenreApplique(int kind)
{
    return kind >= ModMillesime && kind <= ModPays;
}

void FvaduF::Form_Load()
{
    Intitule(this, NomFenetre(nom()), Client_Noms());
    Frame1->setTitle(texteFvaduF("0528lab"));
    Frame2->setTitle(texteFvaduF("0530lab"));
    Frame3->setTitle(texteFvaduF("0116lab"));
    // In the order of the kinds: entry i captions Opt_Maj[i], whose index goes to Opt_Maj_Click as
    // the kind.
    const char* options[] = {"0070lab", "0068lab", "0064lab", "0060lab", "0058lab", "0772lab",
                             "0491lab", "0788lab", "0786lab", "0078lab", "1992lab"};
    for (int i = 0; i < 11; ++i)
        Opt_Maj[i]->setText(texteFvaduF(options[i]));
    const std::pair<QLabel*, const char*> deux[] = {
        {Label24, "1992lab"}, {Label19, "0786lab"}, {Label2, "0060lab"}, {Label3, "0064lab"},
        {Label4, "0068lab"},  {Label1, "0058lab"},  {Label5, "0070lab"}, {Label6, "0532lab"},
        {Label17, "0794lab"}, {Label23, "0078lab"}};
    for (const auto& [l, k] : deux)
        l->setText(texteFvaduF(k) + DeuxPoints());
    Label7->setText(texteFvaduF("0184lab"));
    Label14->setText(texteFvaduF("0730lab"));
    // The new-value side repeats the captions of the selection side. This must come after the
    // source labels are set, since it copies their text.
    const std::pair<QLabel*, QLabel*> copies[] = {{Label27, Label24}, {Label22, Label19}, {Label11, Label2},
                                                  {Label10, Label3},  {Label9, Label4},   {Label12, Label1},
                                                  {Label8, Label5},   {Label13, Label7},  {Label16, Label14},
                                                  {Label21, Label17}, {Label26, Label23}};
    for (const auto& [l, source] : copies)
        l->setText(source->text());
    Label15->clear();
    Label18->clear();
    Valider->setText(texteFvaduF("0150btn"));
    Fermer->setText(texteFvaduF("0090btn"));
    if (gInfoBulles) {
        Frame1->setToolTip(texteFvaduF("1034tip"));
        Frame2->setToolTip(texteFvaduF("1036tip"));
        Frame3->setToolTip(texteFvaduF("1038tip"));
        Valider->setToolTip(texteFvaduF("0914tip"));
        Fermer->setToolTip(texteFvaduF("0906tip"));
    }
    FormName->setVisible(gModeDev);
    setHelpContextID(kAideFvaduF);
    Dimensionne({TNRng, Label20});
    Valider->hide();
    mPayId = mTerId = mAppId = mCruId = mCntId = mCatId = mMilId = 0;
    // Both conditions are needed: the window was opened on a line, and the globals do hold one.
    // Otherwise it starts empty on kind 0.
    if (m_surLigne && gSolIdSel != 0) {
        Preselection();
        return;
    }
    // Opened from the main window: no stock line handed in, nothing chosen yet.
    Opt_Maj[0]->setChecked(true);
    // setChecked does not emit clicked, so the set-up of the kind is called directly.
    Opt_Maj_Click(0);
    for (int i = 0; i < 11; ++i)
        Opt_Maj[i]->setEnabled(GenreApplique(i));
}

namespace {
// Locks a list against mouse and keyboard while leaving it enabled. Disabling it would change the
// chain: LPays_Click stops early on a disabled list, and other handlers use isEnabled to decide
// where the focus goes.
void Verrouille(QComboBox* c)
{
    c->setProperty("verrou", true);
    c->setAttribute(Qt::WA_TransparentForMouseEvents);
    c->setFocusPolicy(Qt::NoFocus);
}
}  // namespace

// Reads back the mark left by the function of the same name above. A list never locked has no such
// property, and the invalid value converts to false.
bool FvaduF::Verrouille(const QWidget* liste)
{
    return liste->property("verrou").toBool();
}

void FvaduF::Preselection()
{
    // gSoldeTmp keeps the line handed in during the whole replay, because Chercher_Solde and
    // Lire_Solde overwrite gSolde on the way. For a supplier change the line comes from gSolde
    // itself, otherwise from gSolIdSel.
    gSoldeTmp.Sol_Id = gTypeModif == ModFournisseur ? gSolde.Sol_Id : gSolIdSel;
    Solde_FindById(gSolde);
    Solde_FindById(gSoldeTmp);
    for (QRadioButton* o : Opt_Maj)
        o->setEnabled(false);
    // A kind out of range falls back to kind 0: its lists are set up, but no line is replayed into
    // them.
    const bool connu = gTypeModif >= 0 && gTypeModif <= ModPays && GenreApplique(gTypeModif);
    const int k = connu ? gTypeModif : 0;
    Opt_Maj[k]->setChecked(true);
    // Has to come before the replay, since it empties the lists, fills the countries and
    // categories, and sets the gTypeEnCours that the handlers test.
    Opt_Maj_Click(k);
    if (!connu)
        return;
    if (k == ModRangement && gPlan) {
        // The racks holding the handed line; a single one is chosen.
        gSolde = gSoldeTmp;
        remplit(LRng, ListeRngSol);
        if (LRng->count() == 1)
            select(LRng, 0);
        return;
    }
    // Choosing through select runs the list's handler, which fills the next list, so the calls
    // below must follow the order of the chain. The leading :: reaches the file's locking
    // function, which the member of the same name would otherwise hide.
    auto rejoue = [](QComboBox* c, const QString& libelle) {
        select(c, cherche(c, libelle));
        ::Verrouille(c);
    };
    // Each level becomes current just before its list is set, as its handler expects.
    const NomsVin noms = Vin_Noms(gSoldeTmp, VinPays | VinTerroir | VinApp | VinCru | VinCateg | VinMill);
    gPaysNouv = noms.pays;
    rejoue(LPays, gPaysNouv.PayLib);
    gTerroirNouv = noms.terroir;
    rejoue(LTer, gTerroirNouv.TerLib);
    if (k != ModPays) {
        gAppNouv = noms.app;
        rejoue(LApp, gAppNouv.AppLib);
        gCruNouv = noms.cru;
        // LCru shows full names built from title, article and cru, so the bare cru name is
        // searched in SLCru, which has the same indexes. A name not found gives -1 and chooses
        // nothing.
        select(LCru, SLCru.indexOf(gCruNouv.CruLib.trimmed()));
        ::Verrouille(LCru);
        // The appellation and terroir kinds select no further than the cru, so neither container
        // nor vintage is replayed for them. The classification kind skips only the container,
        // which its own lists leave out.
        const bool cleCourte = k == ModAppellation || k == ModTerroir;
        if (k != ModClassement && !cleCourte) {
            gContNouv.Cnt_Id = gSoldeTmp.Cnt_Id;
            Cont_FindById(gContNouv);
            rejoue(LCnt, gContNouv.CntLib);
        }
        gCategNouv = noms.categ;
        // Choosing the container may already have chosen the category through Chercher_Solde.
        // Choosing it again would run LCat_Click a second time and empty the vintages it has just
        // listed.
        if (LCat->currentIndex() < 0 || vb::Trim(LCat->currentText()) != gCategNouv.CatLib.trimmed())
            select(LCat, cherche(LCat, gCategNouv.CatLib));
        ::Verrouille(LCat);
        if (!cleCourte) {
            gMillNouv = noms.mill;
            // LCat_Click chooses the vintage itself when there is only one; it is set here only if
            // that did not happen.
            if (LMil->currentIndex() < 0)
                select(LMil, cherche(LMil, gMillNouv.MilLib));
            ::Verrouille(LMil);
        }
    }
    if (k == ModCru || k == ModPrix || k == ModCategorie || k == ModClassement) {
        Label14->setEnabled(false);
        Label15->setEnabled(false);
    }
    // The replayed handlers write into boxes such as TNRng, whose change handler can show Valider,
    // yet the user has entered nothing new.
    Valider->hide();
}

// Puts the window back to its starting state for one kind: everything emptied and disabled, then
// only the controls that kind needs enabled. Fin also calls it to start over after a change.
void FvaduF::Opt_Maj_Click(int index)
{
    for (QComboBox* c : {LCat, LNCat, LApp, LNApp, LCru, LNCru, LCnt, LNCnt, LMil, LNMil, LNCla, LNTer, LPays,
                         LTer, LNPays, LRng, LNRng, LNFou})
        vide(c);
    {
        const QSignalBlocker b(LMvt);
        LMvt->clear();
    }
    SLCru.clear();
    STCru.clear();
    MTCru.clear();
    STMvt.clear();
    // Every list is emptied: no line stays chosen for the new kind.
    mPayId = mTerId = mAppId = mCruId = mCntId = mCatId = mMilId = 0;
    for (QLabel* l : {PrixUn, Label18, Label20, Label15})
        l->clear();
    {
        const QSignalBlocker b1(NPUn), b2(TNRng);
        NPUn->clear();
        TNRng->clear();
    }
    Selection_Clear();
    // Only direct children are touched, so widgets placed inside another container keep their
    // state. FormName is left out of the labels disabled.
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QListWidget*>(w) ||
            (qobject_cast<QLabel*>(w) && w != FormName))
            w->setEnabled(false);
    Label6->show();
    LMvt->show();
    TNRng->setVisible(!gPlan);
    Label20->setVisible(!gPlan);
    LNRng->setVisible(gPlan);
    LRng->setVisible(gPlan);
    gTypeEnCours = int16_t(index);
    remplit(LCat, ListeCat);
    remplit(LPays, ListePay);
    // The selection lists and the new-value control of each kind, with their captions.
    const std::pair<QWidget*, QLabel*> legendes[] = {
        {LPays, Label24}, {LTer, Label19},  {LApp, Label2},   {LCru, Label3},   {LCnt, Label4},
        {LCat, Label1},   {LMil, Label5},   {LMvt, Label6},   {LRng, Label23},  {LNMil, Label8},
        {LNCnt, Label9},  {LNCru, Label10}, {LNApp, Label11}, {LNCat, Label12}, {LNFou, Label16},
        {NPUn, Label13},  {LNCla, Label21}, {LNTer, Label22}, {LNRng, Label26}, {TNRng, Label26},
        {LNPays, Label27}};
    const QList<QWidget*> huit{LPays, LTer, LApp, LCru, LCnt, LCat, LMil, LMvt};
    const QList<QWidget*> vin{LPays, LTer, LApp, LCru};
    // Indexed by kind: the lists used to find the line, then the control that takes the new value.
    // The order of the rows must follow the kinds. With gPlan, the rack kind works from LRng to
    // LNRng instead of going through the wine.
    const std::pair<QList<QWidget*>, QWidget*> genres[] = {
        {huit, LNMil},
        {huit, LNCnt},
        {huit, LNCru},
        {vin, LNApp},
        {vin + QList<QWidget*>{LCnt, LCat, LMil, LMvt}, LNCat},
        {huit, LNFou},
        {huit, NPUn},
        {vin + QList<QWidget*>{LCat, LMil}, LNCla},
        {vin, LNTer},
        {gPlan ? QList<QWidget*>{LRng} : huit, gPlan ? static_cast<QWidget*>(LNRng) : TNRng},
        {{LPays, LTer}, LNPays},
    };
    if (index >= ModMillesime && index <= ModPays) {
        // For index 3 the row is {vin, LNApp}: LPays, LTer, LApp, LCru and LNApp are enabled with
        // Label24, Label19, Label2, Label3 and Label11, and the rest stays disabled.
        const auto& [listes, valeur] = genres[index];
        for (const auto& [w, l] : legendes)
            if (w == valeur || listes.contains(w)) {
                w->setEnabled(true);
                l->setEnabled(true);
            }
    }
    if (index == ModClassement) {
        Label17->setEnabled(true);
        Label18->setEnabled(true);
    }
    // The owner's racks are listed here; Preselection later replaces them with those holding the
    // handed line.
    if (index == ModRangement && gPlan)
        remplit(LRng, ListeRngCli);
    if (index == ModRangement) {
        if (gPlan)
            LRng->setFocus();
    } else {
        LPays->setFocus();
    }
}

// Fills the new-value list from the selection list in one of two ways, depending on whether the
// new-value list takes part in the kind in force.
void FvaduF::Miroir(QComboBox* selection, QComboBox* nouveau)
{
    const int choisi = selection->currentIndex();
    vide(nouveau);
    // An enabled list offers the other entries only, since a new value must differ from the
    // current one. Indexes then shift: from A, B, C with B chosen it holds A, C, and index 1 means
    // C.
    if (nouveau->isEnabled()) {
        const QSignalBlocker b(nouveau);
        for (int i = 0; i < selection->count(); ++i)
            if (i != choisi)
                nouveau->addItem(selection->itemText(i));
        nouveau->setCurrentIndex(-1);
        return;
    }
    {
        const QSignalBlocker b(nouveau);
        for (int i = 0; i < selection->count(); ++i)
            nouveau->addItem(selection->itemText(i));
        nouveau->setCurrentIndex(-1);
    }
    // A disabled list just shows the current value. Its handler still runs and records the current
    // id as the new one, so callers must have ready whatever that handler reads.
    select(nouveau, choisi);
}

void FvaduF::LPays_Click()
{
    gPays.PayLib = LPays->currentText();
    Pays_FindByLib(gPays);
    mPayId = gPayId = gPays.Pay_Id;
    // A disabled country list only records its id; the lists below are neither emptied nor filled.
    if (!LPays->isEnabled())
        return;
    mTerId = mAppId = mCruId = mCntId = mCatId = mMilId = 0;
    LigneQuittee();
    vide(LNPays);
    // The filler receives nothing but the sink, so the country must already be in the globals at
    // this point.
    remplit(LTer, ListeTerPay);
    for (QComboBox* c : {LApp, LCru, LNTer, LNApp, LNCru, LNCnt, LNMil, LNCla, LNFou})
        vide(c);
    {
        const QSignalBlocker b(LMvt);
        LMvt->clear();
    }
    for (QComboBox* c : {LCat, LCnt, LMil})
        deselect(c);
    Miroir(LPays, LNPays);
}

void FvaduF::LTer_Click()
{
    gTerroir.TerLib = LTer->currentText();
    // The terroir is searched within the chosen country, so the same name under another country is
    // not taken for it.
    gTerroir.Pay_Id = mPayId;
    Terroir_FindByLibPay(gTerroir);
    mTerId = gTerId = gTerroir.Ter_Id;
    mAppId = mCruId = mCntId = mCatId = mMilId = 0;
    LigneQuittee();
    gPaysNouv.Pay_Id = gTerroir.Pay_Id;
    Pays_FindById(gPaysNouv);
    remplit(LApp, ListeAppTer);
    for (QComboBox* c : {LCru, LRng, LNTer, LNApp, LNCru, LNCnt, LNMil, LNCla, LNFou, LNRng})
        vide(c);
    {
        const QSignalBlocker b(LMvt);
        LMvt->clear();
    }
    for (QComboBox* c : {LCat, LCnt, LMil, LNCat})
        deselect(c);
    for (QLabel* l : {PrixUn, Label18, Label15, Label20})
        l->clear();
    TNRng->clear();
    NPUn->clear();
    Miroir(LTer, LNTer);
    // For these kinds the country shown on the new-value side is dropped once a terroir is chosen,
    // without running LNPays_Click.
    if (gTypeEnCours == ModAppellation || gTypeEnCours == ModFournisseur || gTypeEnCours == ModPays)
        deselect(LNPays);
}

void FvaduF::LApp_Click()
{
    mCruId = mCntId = mMilId = 0;
    LigneQuittee();
    for (QComboBox* c : {LCru, LNCru, LCnt, LNCnt, LMil, LNMil, LNApp})
        vide(c);
    SLCru.clear();
    STCru.clear();
    MTCru.clear();
    STMvt.clear();
    {
        const QSignalBlocker b(LMvt);
        LMvt->clear();
    }
    Label20->clear();
    TNRng->clear();
    // Comes before the lookup because, when LNApp is disabled, Miroir runs LNApp_Click, which
    // writes gApp. The lines below then set gApp to the appellation chosen here.
    Miroir(LApp, LNApp);
    gApp.AppLib = LApp->currentText();
    gApp.Ter_Id = mTerId;
    App_FindByLibTer(gApp);
    mAppId = gAppId = gApp.App_Id;
    {
        const QSignalBlocker b(LCru);
        Rec_Cru c;
        // The whole cru table is walked and filtered on the appellation. LCru, SLCru and STCru
        // each receive one entry per match, so an index in LCru gives both the bare name and the
        // id.
        for (Cru_MoveFirst(c); gEtatCru.Fin == 0; Cru_MoveNext(c)) {
            if (c.App_Id != mAppId)
                continue;
            Vin_ChargeDuCru(c, VinTitre | VinArt);
            LCru->addItem(NomCompletVin(gTitre.TitLib, gArt.ArtLib, c.CruLib));
            SLCru << c.CruLib.trimmed();
            STCru << QString::number(c.Cru_Id);
        }
        LCru->setCurrentIndex(-1);
    }
    Terroir_FindById(gTerroir);
    if (LCru->isEnabled())
        LCru->setFocus();
}

void FvaduF::LCru_Click()
{
    mCntId = mMilId = 0;
    LigneQuittee();
    for (QComboBox* c : {LCnt, LNCnt, LMil, LNMil, LNCru})
        vide(c);
    {
        const QSignalBlocker b(LMvt);
        LMvt->clear();
    }
    STMvt.clear();
    MTCru.clear();
    for (QLabel* l : {Label18, Label20})
        l->clear();
    TNRng->clear();
    const int i = LCru->currentIndex();
    // MTCru holds the ids behind LNCru and must drop the same entry as Miroir. With STCru 5, 7, 9,
    // index 1 chosen and LNCru enabled, it becomes 5, 9, so index 1 of LNCru gives 9. It is built
    // before Miroir, which may run LNCru_Click and read it.
    for (int k = 0; k < STCru.size(); ++k)
        if (k != i || !LNCru->isEnabled())
            MTCru << STCru[k];
    Miroir(LCru, LNCru);
    // value() returns an empty string for an index out of range, so no choice gives id 0.
    gCru.Cru_Id = STCru.value(i).toInt();
    Cru_FindById(gCru);
    mCruId = gCruId = gCru.Cru_Id;
    {
        const QSignalBlocker b(LCnt);
        Rec_Solde s;
        // The containers come from the stock lines of this cru, so only those in use are offered.
        // Several lines may share a container; the search before adding keeps one entry for each.
        for (Solde_MoveFirst(s); gEtatSolde.Fin == 0; Solde_MoveNext(s)) {
            if (s.Cru_Id != mCruId)
                continue;
            gCont.Cnt_Id = s.Cnt_Id;
            Cont_FindById(gCont);
            gContNouv = gCont;
            if (cherche(LCnt, gCont.CntLib) < 0)
                LCnt->addItem(gCont.CntLib.trimmed());
        }
        LCnt->setCurrentIndex(-1);
    }
    if (LCnt->isEnabled())
        LCnt->setFocus();
    else if (gTypeEnCours == ModAppellation)
        LNApp->setFocus();
    else if (gTypeEnCours == ModClassement)
        LNCla->setFocus();
    else if (gTypeEnCours == ModCategorie)
        LNCat->setFocus();
    else
        LNTer->setFocus();
}

void FvaduF::LCnt_Click()
{
    mMilId = 0;
    LigneQuittee();
    for (QComboBox* c : {LMil, LNMil, LNCnt})
        vide(c);
    {
        const QSignalBlocker b(LMvt);
        LMvt->clear();
    }
    STMvt.clear();
    Label20->clear();
    TNRng->clear();
    gCont.CntLib = LCnt->currentText();
    Cont_FindByLib(gCont);
    mCntId = gCont.Cnt_Id;
    // LCnt lists only containers found in stock, but a line may move to any other, so the
    // new-value list is filled from the whole table, less the current one.
    if (LNCnt->isEnabled()) {
        const QSignalBlocker b(LNCnt);
        Rec_Cont c;
        for (Cont_MoveFirst(c); gEtatCont.Fin == 0; Cont_MoveNext(c))
            if (c.CntLib.trimmed() != vb::Trim(LCnt->currentText()))
                LNCnt->addItem(c.CntLib.trimmed());
        LNCnt->setCurrentIndex(-1);
    } else {
        Miroir(LCnt, LNCnt);
    }
    // Miroir may have run LNCnt_Click, which writes gCont; the chosen container is loaded again
    // before the stock is searched.
    gCont.Cnt_Id = mCntId;
    Cont_FindById(gCont);
    Chercher_Solde();
    if (LMil->isEnabled())
        LMil->setFocus();
}

// Lists the categories that the stock holds for the choices made so far, then decides whether the
// user has to pick one.
void FvaduF::Chercher_Solde()
{
    gSolde.Cli_Id = gClient.Cli_Id;
    gSolde.Cru_Id = mCruId;
    gSolde.Pay_Id = mPayId;
    gSolde.Ter_Id = mTerId;
    gSolde.App_Id = mAppId;
    gSolde.Cnt_Id = mCntId;
    ui::ComboSink s(LCat);
    int n;
    {
        const QSignalBlocker b(LCat);
        ListeCatSol(gSolde, s);
        n = gEtatSolde.NbFiltre;
        LCat->setCurrentIndex(-1);
    }
    // With two or more matches the user must choose, so LCat is enabled even if the kind had left
    // it disabled. A single match is chosen by code, and no match leaves the list unset.
    if (n >= 2) {
        Label1->setEnabled(true);
        LCat->setEnabled(true);
        LCat->setFocus();
    } else if (n == 1) {
        // The preselected line's category; opened without one, that of the
        // matching lines.
        gCateg.Cat_Id = gSolIdSel != 0 ? gSoldeTmp.Cat_Id : gSolde.Cat_Id;
        Categ_FindById(gCateg);
        int i = cherche(LCat, gCateg.CatLib);
        // Without a handed line, the only entry listed is taken even if its text did not match the
        // category read.
        if (i < 0 && gSolIdSel == 0 && LCat->count() == 1)
            i = 0;
        // Runs LCat_Click, which goes on to the vintages.
        select(LCat, i);
    }
}

void FvaduF::LCat_Click()
{
    mMilId = 0;
    LigneQuittee();
    for (QComboBox* c : {LMil, LNMil, LNCat})
        vide(c);
    {
        const QSignalBlocker b(LMvt);
        LMvt->clear();
    }
    STMvt.clear();
    for (QLabel* l : {Label18, Label20})
        l->clear();
    TNRng->clear();
    // May run LNCat_Click, which writes gCateg, so the lookup of the chosen category follows it.
    Miroir(LCat, LNCat);
    gCateg.CatLib = vb::Trim(LCat->currentText());
    Categ_FindByLib(gCateg);
    mCatId = gCatId = gCateg.Cat_Id;
    Rec_Solde s;
    s.Cli_Id = gClient.Cli_Id;
    s.Pay_Id = mPayId;
    s.Ter_Id = mTerId;
    s.App_Id = mAppId;
    s.Cru_Id = mCruId;
    s.Cat_Id = mCatId;
    s.Cnt_Id = mCntId;
    {
        const QSignalBlocker b(LMil);
        ui::ComboSink sink(LMil);
        // A container already chosen narrows the vintages. Kinds that never ask for one arrive
        // here with mCntId at 0 and list them without that condition.
        if (mCntId != 0)
            ListeMilSolCnt(s, sink);
        else
            ListeMilSol(s, sink);
        LMil->setCurrentIndex(-1);
    }
    if (LMil->count() == 1)
        select(LMil, 0);
}

void FvaduF::LMil_Click()
{
    LigneQuittee();
    {
        const QSignalBlocker b(LMvt);
        LMvt->clear();
    }
    STMvt.clear();
    vide(LNMil);
    gMill.MilLib = LMil->currentText();
    Mill_FindByLib(gMill);
    mMilId = gMilId = gMill.Mil_Id;
    // As for containers, the new vintage may be one not in stock, so the whole table is offered
    // without the current vintage.
    if (LNMil->isEnabled()) {
        const QSignalBlocker b(LNMil);
        for (Mill_MoveFirst(gMillTmp); gEtatMill.Fin == 0; Mill_MoveNext(gMillTmp))
            if (gMillTmp.MilLib.trimmed() != vb::Trim(LMil->currentText()))
                LNMil->addItem(gMillTmp.MilLib.trimmed());
        LNMil->setCurrentIndex(-1);
    } else {
        Miroir(LMil, LNMil);
    }
    // A change of rack or classification concerns the line as a whole, so no movement is listed
    // for it.
    if (gTypeEnCours != ModRangement && gTypeEnCours != ModClassement) {
        const QSignalBlocker b(LMvt);
        auto libelle = [](double date, int32_t qte, bool entree) {
            const QString d =
                vb::FormatDate(date, gFmtDate == QLatin1String("E") ? QStringLiteral("dd/mm/yyyy")
                                                                    : QStringLiteral("mm/dd/yyyy"));
            const char* cle =
                entree ? (qte == 1 ? "0524lst" : "0486lst") : (qte == 1 ? "0526lst" : "0488lst");
            // The last character, pushed aside by 20 spaces, is E for an entry and S for an exit.
            // LMvt_Click and RefusSortie read it back with endsWith, so nothing may be added after
            // it.
            return d + u' ' + vb::Format(qte, QStringLiteral("####")) + u' ' + texteFvaduF(cle).toLower() +
                   QString(20, u' ') + (entree ? u'E' : u'S');
        };
        // A movement belongs to the line only if all seven ids agree. The parameter is generic
        // because entries and exits are different record types with the same field names.
        auto garde = [&](const auto& m) {
            return m.Cnt_Id == mCntId && m.Pay_Id == mPayId && m.Ter_Id == mTerId && m.Cru_Id == mCruId &&
                   m.Cat_Id == mCatId && m.App_Id == mAppId && m.Mil_Id == mMilId;
        };
        for (Entree_MoveFirst(gEntree); gEtatEntree.Fin == 0; Entree_MoveNext(gEntree))
            if (garde(gEntree)) {
                LMvt->addItem(libelle(gEntree.Date, gEntree.QtéCnt, true));
                STMvt << QString::number(gEntree.MvE_Id);
            }
        // The price kind lists entries only. STMvt grows together with LMvt; its ids come from two
        // tables, so an id means nothing without the E or S of its row.
        if (gTypeEnCours != ModPrix)
            for (Sortie_MoveFirst(gSortie); gEtatSortie.Fin == 0; Sortie_MoveNext(gSortie))
                if (garde(gSortie)) {
                    LMvt->addItem(libelle(gSortie.Date, gSortie.QtéCnt, false));
                    STMvt << QString::number(gSortie.MvS_Id);
                }
        LMvt->setCurrentRow(-1);
    }
    gMill.Mil_Id = mMilId;
    Mill_FindById(gMill);
    ClaVin_GetCla();
    Label18->setText(gClassement.ClaLib.trimmed());
    Classement_FindByLib(gClassement);
    gClaId = gClassement.Cla_Id;
    remplit(LNCla, ListeCla);
    if (gTypeEnCours == ModClassement) {
        const int i = cherche(LNCla, gClassement.ClaLib);
        // The current classification is not offered as a new one. A wine without one has a blank
        // name, and then no entry is removed.
        if (i >= 0 && !gClassement.ClaLib.estVide())
            LNCla->removeItem(i);
        deselect(LNCla);
    } else {
        select(LNCla, cherche(LNCla, Label18->text()));
    }
    Lire_Solde();
    // The location box starts from the current text, so the user edits it rather than typing it
    // anew.
    TNRng->setText(Label20->text());
    // A lone movement is chosen at once; the list was left on row -1 above, so this is a real
    // change and runs LMvt_Click.
    if (LMvt->count() == 1 && LMvt->isEnabled())
        LMvt->setCurrentRow(0);
    else if (LMvt->isEnabled())
        LMvt->setFocus();
    else if (gTypeEnCours == ModClassement) {
        LNCla->setEnabled(true);
        LNCla->setFocus();
    }
}

// Gathers the owner and the seven ids recorded by the handlers into a stock key. Levels not chosen
// yet are 0, so the key designates a full line only once the chain is complete.
Rec_Solde FvaduF::CleChoisie() const
{
    Rec_Solde r;
    r.Cli_Id = gClient.Cli_Id;
    r.Pay_Id = mPayId;
    r.Ter_Id = mTerId;
    r.Cat_Id = mCatId;
    r.App_Id = mAppId;
    r.Cru_Id = mCruId;
    r.Mil_Id = mMilId;
    r.Cnt_Id = mCntId;
    return r;
}

// Called by each selection handler from country to vintage once it starts changing the chain.
// Without it, Valider could stay visible with a gMvtId from the previous line.
void FvaduF::LigneQuittee()
{
    // The movement chosen and a new value chosen for it belonged to the line left.
    gMvtId = 0;
    PrixUn->clear();
    Label15->clear();
    Valider->hide();
}

// Replaces gSolde with the line matching the current key and shows its location; whatever gSolde
// held before is lost.
void FvaduF::Lire_Solde()
{
    gSolde = CleChoisie();
    Solde_FindByKey(gSolde);
    Label20->setText(gSolde.Empl.trimmed());
}

void FvaduF::LMvt_Click()
{
    // Needs a current row, as the item is read just below. Code that resets the row to -1 or
    // clears the list therefore blocks its signals first.
    const int i = LMvt->currentRow();
    gMvtId = STMvt.value(i).toInt();
    const bool entree = LMvt->item(i)->text().endsWith(u'E');
    // An exit has no supplier to show or change, so those controls are disabled; only its price is
    // displayed.
    if (!entree) {
        gSortie.MvS_Id = gMvtId;
        Sortie_FindById(gSortie);
        PrixUn->setText(vb::Format(gSortie.PrixUn, QStringLiteral("#####0.00")));
        for (QWidget* w : std::initializer_list<QWidget*>{Label14, Label16, Label15, LNFou})
            w->setEnabled(false);
        gCru.Cru_Id = gSortie.Cru_Id;
        gCateg.Cat_Id = gSortie.Cat_Id;
    } else {
        gEntree.MvE_Id = gMvtId;
        Entree_FindById(gEntree);
        PrixUn->setText(vb::Format(gEntree.PrixUn, QStringLiteral("#####0.00")));
        // For the price kind the new price box is left alone for the user; other kinds show the
        // current price in it.
        if (gTypeEnCours != ModPrix)
            NPUn->setText(PrixUn->text());
        if (gTypeEnCours != ModMillesime && gTypeEnCours != ModContenant) {
            Label14->setEnabled(true);
            Label15->setEnabled(true);
        }
        gFournisseur.Fou_Id = gEntree.Fou_Id;
        Fournisseur_FindById(gFournisseur);
        Label15->setText(gFournisseur.FouNom.trimmed());
        gCru.Cru_Id = gEntree.Cru_Id;
        gCateg.Cat_Id = gEntree.Cat_Id;
        remplit(LNFou, ListeFou);
        if (gTypeEnCours == ModFournisseur) {
            Label16->setEnabled(true);
            LNFou->setEnabled(true);
            const int k = cherche(LNFou, gFournisseur.FouNom);
            // For a supplier change the current supplier is removed from the choices, unless its
            // name is blank.
            if (k >= 0 && !gFournisseur.FouNom.estVide())
                LNFou->removeItem(k);
            deselect(LNFou);
        } else {
            select(LNFou, cherche(LNFou, Label15->text()));
        }
    }
    Categ_FindById(gCateg);
    // Set before the stock check below, because CleChoisie builds its key from mCatId.
    mCatId = gCateg.Cat_Id;
    Cru_FindById(gCru);
    gSolde.Cru_Id = gCru.Cru_Id;
    Solde_FindCurrent(gSolde);
    // For these kinds an entry can be changed only while its whole quantity is still in stock. An
    // entry of 12 with 7 left is refused, since part of it has already gone out; with exactly 12
    // left it passes. A refusal forgets the movement and leaves no row chosen.
    if (entree && gTypeEnCours <= ModCategorie && gTypeEnCours != ModAppellation) {
        Rec_Solde ligne = CleChoisie();
        Solde_FindByKey(ligne);
        // The handed line gives its own quantity; otherwise the line is read by its key.
        const int32_t solde = gSolIdSel != 0 ? gSoldeTmp.QtéCnt : ligne.QtéCnt;
        if (gEntree.QtéCnt > solde) {
            AffMessage(texteFvaduF("0538mes"), ui::vbCritical);
            gMvtId = 0;
            const QSignalBlocker b(LMvt);
            LMvt->setCurrentRow(-1);
            LMvt->setFocus();
            return;
        }
    }
    // The category already chosen is not chosen again (it would list the vintages anew).
    LCat->setCurrentIndex(cherche(LCat, gCateg.CatLib));
    // Filling NPUn above can show Valider through NPUn_Change, although no new value has been
    // chosen yet.
    Valider->hide();
}

// Lists the racks again on each choice, so the one removed for the previous choice comes back.
void FvaduF::LRng_Click()
{
    // The owner's other racks.
    remplit(LNRng, ListeRngCli);
    const QSignalBlocker b(LNRng);
    const int i = cherche(LNRng, LRng->currentText());
    if (i >= 0)
        LNRng->removeItem(i);
    LNRng->setCurrentIndex(-1);
}

// Unlike the other new-value handlers, this one never shows Valider: the change of rack goes on in
// a second window, which needs both racks chosen.
void FvaduF::LNRng_Click()
{
    if (LRng->currentIndex() < 0 || LNRng->currentIndex() < 0)
        return;
    // The two-rack window takes the two racks by name.
    gRng.Nom = LRng->currentText();
    Rng_FindByNom(gRng, false);
    gRngTmp.Nom = LNRng->currentText();
    Rng_FindByNom(gRngTmp, false);
    OuvreFenetre(QStringLiteral("FvaduZ2"), this);
}

namespace {
// The new value of the kind in force shows Valider.
void Propre(FvaduF* f, int kind)
{
    // The new-value handlers also run when Miroir or other code fills a list that is not in use.
    // The id is then recorded, but Valider appears only for the kind in force.
    if (gTypeEnCours == kind && FvaduF::GenreApplique(kind)) {
        f->MontreValider(true);
        f->Valider->setFocus();
    }
}
}  // namespace

void FvaduF::LNPays_Click()
{
    gPays.PayLib = LNPays->currentText();
    Pays_FindByLib(gPays);
    gPayIdNouv = gPays.Pay_Id;
    Propre(this, ModPays);
}

void FvaduF::LNTer_Click()
{
    gTerroir.TerLib = LNTer->currentText();
    gTerroir.Pay_Id = gPayId;
    Terroir_FindByLibPay(gTerroir);
    gTerIdNouv = gTerroir.Ter_Id;
    Propre(this, ModTerroir);
}

void FvaduF::LNApp_Click()
{
    // The name is searched within the current terroir, so the new appellation stays under it.
    gApp.AppLib = LNApp->currentText();
    gApp.Ter_Id = mTerId;
    App_FindByLibTer(gApp);
    gAppIdNouv = gApp.App_Id;
    Propre(this, ModAppellation);
}

void FvaduF::LNCat_Click()
{
    gCateg.CatLib = LNCat->currentText();
    Categ_FindByLib(gCateg);
    gCatIdNouv = gCateg.Cat_Id;
    Propre(this, ModCategorie);
}

void FvaduF::LNCla_Click()
{
    gClassement.ClaLib = LNCla->currentText();
    Classement_FindByLib(gClassement);
    gClaIdNouv = gClassement.Cla_Id;
    Propre(this, ModClassement);
}

void FvaduF::LNFou_Click()
{
    gFournisseur.FouNom = vb::Trim(LNFou->currentText());
    Fournisseur_FindByNom(gFournisseur);
    gFouIdNouv = gFournisseur.Fou_Id;
    Propre(this, ModFournisseur);
}

void FvaduF::LNCnt_Click()
{
    gCont.CntLib = LNCnt->currentText();
    Cont_FindByLib(gCont);
    gCntIdNouv = gCont.Cnt_Id;
    // The exit check comes before Propre, so that a refused container never shows Valider.
    if (gTypeEnCours == ModContenant && RefusSortie(LNCnt))
        return;
    Propre(this, ModContenant);
}

void FvaduF::LNCru_Click()
{
    // LNCru is read by position, not by text; MTCru carries the same entries in the same order.
    gCruIdNouv = MTCru.value(LNCru->currentIndex()).toInt();
    gCru.Cru_Id = gCruIdNouv;
    if (gTypeEnCours == ModCru && RefusSortie(LNCru))
        return;
    Propre(this, ModCru);
}

void FvaduF::LNMil_Click()
{
    gMillNouv.MilLib = LNMil->currentText();
    Mill_FindByLib(gMillNouv);
    gMilIdNouv = gMillNouv.Mil_Id;
    if (gTypeEnCours == ModMillesime && RefusSortie(LNMil))
        return;
    Propre(this, ModMillesime);
}

// Checks that a chosen exit could have come from the line as it would be after the change. True
// means the choice was refused and undone, and the caller must stop there.
bool FvaduF::RefusSortie(QComboBox* nouveau)
{
    const int i = LMvt->currentRow();
    // Without a movement, or with an entry, there is nothing to check here; entries are checked in
    // LMvt_Click.
    if (i < 0 || !LMvt->item(i)->text().endsWith(u'S'))
        return false;
    // An exit moves only to a line that exists and holds its quantity.
    gSoldeNouv = CleChoisie();
    // The target key is the current one with the single id being changed replaced, according to
    // the kind in force.
    gSoldeNouv.Cru_Id = gTypeEnCours == ModCru ? gCruIdNouv : mCruId;
    gSoldeNouv.Mil_Id = gTypeEnCours == ModMillesime ? gMilIdNouv : mMilId;
    gSoldeNouv.Cnt_Id = gTypeEnCours == ModContenant ? gCntIdNouv : mCntId;
    Solde_FindByKey(gSoldeNouv);
    // Fin at 0 means the line was found. An exit of 6 is refused if the target holds 4 and
    // accepted if it holds 6. gSortie is the exit loaded by LMvt_Click.
    if (gEtatSolde.Fin == 0 && gSoldeNouv.QtéCnt >= gSortie.QtéCnt)
        return false;
    AffMessage(texteFvaduF("0538mes"), ui::vbCritical);
    // The refused id is set back to 0 along with the list, so that no later step picks it up.
    if (nouveau == LNMil)
        gMilIdNouv = 0;
    else if (nouveau == LNCnt)
        gCntIdNouv = 0;
    else
        gCruIdNouv = 0;
    deselect(nouveau);
    LMvt->setFocus();
    return true;
}

void FvaduF::NPUn_Change()
{
    // Blank text hides Valider again. Only the presence of text is tested here, not whether it is
    // a number.
    MontreValider(GenreApplique(gTypeEnCours) && !vb::Trim(NPUn->text()).isEmpty());
}

void FvaduF::TNRng_Change()
{
    // LMil_Click fills this box for other kinds too, so the kind is tested before Valider is
    // touched.
    if (gTypeEnCours == ModRangement)
        MontreValider(!vb::Trim(TNRng->text()).isEmpty());
}

// Tells the user which choice is missing by joining a common text and a specific one, then clears
// that list without running its handler and gives it the focus.
void FvaduF::Refus(const char* cle, QWidget* liste)
{
    AffMessage(texteFvaduF("0540mes") + u' ' + texteFvaduF(cle), ui::vbQuestion);
    if (auto* c = qobject_cast<QComboBox*>(liste))
        deselect(c);
    else if (auto* l = qobject_cast<QListWidget*>(liste)) {
        const QSignalBlocker b(l);
        l->setCurrentRow(-1);
    }
    liste->setFocus();
}

// Valider is shown through here, which keeps the test of rights in one place; hiding it needs no
// test and is done directly.
void FvaduF::MontreValider(bool montre)
{
    // A read-only user changes nothing.
    Valider->setVisible(montre && gDroits != QLatin1String("LEC"));
}

void FvaduF::Relit()
{
    // Rows written past the families are read again; a failure here leaves
    // the committed change as it stands.
    try {
        for (Rec_EtatTable* e : std::initializer_list<Rec_EtatTable*>{
                 &gEtatTerroir, &gEtatApp, &gEtatCru, &gEtatClaVin, &gEtatDeg, &gEtatEtiquet, &gEtatCruMet,
                 &gEtatCmnt, &gEtatEntree, &gEtatSolde, &gEtatSortie})
            if (e->Rs && e->Ouvert)
                e->Rs->Requery();
        if (gEtatRngVin.Rs && gEtatRngVin.Ouvert && gEtatRngVin.Nb > 0)
            gEtatRngVin.Rs->Requery();
    } catch (const std::exception& e) {
        Rapport_Erreur(e, QStringLiteral("FVaduF"), QStringLiteral("Valider_Click"), {}, {}, {}, 0, {});
    }
}

void FvaduF::Fin()
{
    // The report the change came from lists its rows again when it is back.
    gRafraichirEtat = true;
    // A window opened on a line has done its work and closes. One opened from the main window
    // stays open and starts over with the same kind.
    if (m_surLigne && gSolIdSel != 0 && gTypeModif >= 0) {
        // Back to the report, which lists its rows again.
        Unload();
        return;
    }
    Opt_Maj_Click(gTypeEnCours);
    NPUn->clear();
    PrixUn->clear();
    Label15->clear();
    Valider->hide();
}

// Opens the window without blocking, on the line described by the globals. It hides the caller,
// which may be null, and deletes itself on closing, so the returned pointer must not be used after
// that.
FvaduF* FvaduF::OuvreSurLigne(QWidget* appelant)
{
    if (appelant)
        appelant->hide();
    auto* f = new FvaduF;
    f->setAttribute(Qt::WA_DeleteOnClose);
    // Set before loading, because Form_Load tests it to choose between the replay and an empty
    // start.
    f->m_surLigne = true;
    f->Load();
    f->show();
    return f;
}

// The window lives on the stack and is shown modally, so this returns only once it is closed. For
// that reason it must not be given the delete-on-close attribute used above.
void FvaduF::Ouvre(QWidget* appelant)
{
    FvaduF f;
    f.Load();
    ui::ShowModal(&f);
    f.Unload();
    Q_UNUSED(appelant);
}
