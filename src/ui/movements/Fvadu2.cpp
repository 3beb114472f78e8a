/*
 * Runs the window that enters bottles into the stock, either from nothing or starting from a stock
 * line handed over in gSolIdSel. The lists form a chain from country to region, appellation, wine,
 * colour, container and vintage: a choice stores its row and id in globals, and RazNiveau empties
 * what depends on it. Once container and vintage are known, Chercher_Solde looks up the matching
 * stock line in gSolde, from which the balance, price and drinking window are shown.
 * RemplissageEnCours is raised while code fills the date boxes, so that their typing aids ignore
 * it. Activer_Enregistrer and Activer_Notes keep the buttons in step with the input.
 */
#include "ui/movements/Fvadu2.h"

#include <QtCore/QDate>
#include <QtCore/QScopedValueRollback>
#include <QtCore/QTimer>
#include <QtGui/QFocusEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QResizeEvent>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <algorithm>
#include <cmath>
#include <iterator>

#include "app/ListesSuivies.h"
#include "base/EtatRapport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "base/Nombres.h"
#include "base/Saisie.h"
#include "base/Selection.h"
#include "db/cellar/Ouverture.h"
#include "db/access/Setting.h"
#include "db/TableSet.h"
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Categ.h"
#include "db/access/ClaVin.h"
#include "db/access/Classement.h"
#include "db/access/Client.h"
#include "db/access/Cont.h"
#include "db/access/Cru.h"
#include "db/access/Devise.h"
#include "db/access/Entree.h"
#include "db/access/Fournisseur.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/RDt.h"
#include "db/access/Rng.h"
#include "db/access/Solde.h"
#include "db/access/Terroir.h"
#include "db/access/Titre.h"
#include "platform/print/Printer.h"
#include "platform/ui/ListeEntiere.h"
#include "platform/ui/ComboClick.h"
#include "platform/ui/Fin.h"
#include "platform/ui/ListSink.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"
#include "ui/movements/Dialogues.h"


namespace {

QString LFvadu2(const char* cle)
{
    return Lire_Lang(QStringLiteral("Fvadu2") + QLatin1String(cle));
}

QString Deux(const QString& lib)
{
    return lib + DeuxPoints();
}

void Selectionne(QComboBox* l, int i)
{
    l->setCurrentIndex(i);
}

int Index(const QComboBox* l)
{
    return l->currentIndex();
}

using mvt::SelectionnePar;
using mvt::TexteChoisi;

}  // namespace

// The name is also the section of the texts, and the code 2 ends the setting keys of the picture
// and its colour, as in BmpVad2 and ColVad2.
Fvadu2::Fvadu2(QWidget* parent) : FenetreMvt(QStringLiteral("Fvadu2"), QStringLiteral("2"), parent)
{
    creeControles();
}

Fvadu2::~Fvadu2() = default;

// Makes the controls first and connects them last, so that nothing done while building them
// reaches a handler. The places are twips of the design size; Form_Load and SuitLaTaille scale
// them afterwards.
void Fvadu2::creeControles()
{
    const QFont police = ui::Police(QStringLiteral("Tahoma"), 8.25);
    setFont(police);
    CreeImage();

    auto etiquette = [this](const char* nom, int x, int y, int w, int h) { return Etiquette(nom, x, y, w, h); };
    // The last argument of Liste is false throughout: the needed fields get their colour together
    // further down, quantity and date boxes included.
    auto liste = [this](const char* nom, int x, int y, int w, bool saisie = true) {
        return Liste(nom, x, y, w, saisie, false);
    };
    auto texte = [this](const char* nom, int x, int y, int w) { return Texte(nom, x, y, w); };
    auto bouton = [this](const char* nom, int x, int y, int w) { return Bouton(nom, x, y, w); };

    // Heading: owner at the left, the program title and the notice at the right.
    Label13 = etiquette("Label13", 120, 90, 5200, 300);
    Label13->setFont(ui::Police(QStringLiteral("Tahoma"), 9.75, true));
    Entete(Etiquette9, Etiquette10, ui::Police(QStringLiteral("Times New Roman"), 15.75, true, true));

    // Country and region; appellation.
    const int xl = 120, wl = 1500, xc = 1680;
    Label8 = etiquette("Label8", xl, 870, wl, 300);
    LPays = liste("LPays", xc, 840, 3600);
    Etiquette1 = etiquette("Etiquette1", 5500, 870, 1400, 300);
    LTer = liste("LTer", 6960, 840, 4260);
    Etiquette2 = etiquette("Etiquette2", xl, 1320, wl, 300);
    LApp = liste("LApp", xc, 1290, 3600);
    // Title, article and wine, supplier: captions above.
    Etiquette3 = etiquette("Etiquette3", xl, 1740, 1900, 240);
    Etiquette13 = etiquette("Etiquette13", 2100, 1740, 1300, 240);
    Etiquette4 = etiquette("Etiquette4", 3460, 1740, 3400, 240);
    Label14 = etiquette("Label14", 7000, 1740, 4200, 240);
    LTit = liste("LTit", xl, 1980, 1920);
    LArt = liste("LArt", 2100, 1980, 1300);
    LCru = liste("LCru", 3460, 1980, 3420);
    LFou = liste("LFou", 7000, 1980, 4220);
    Label16 = etiquette("Label16", xl, 2490, wl, 300);
    AdrFouTxt = texte("AdrFouTxt", xc, 2460, 9540);
    // The address is only shown: LFou_Click writes it from the supplier chosen.
    AdrFouTxt->setReadOnly(true);
    Label12 = etiquette("Label12", xl, 2940, wl, 300);
    Comment = texte("Comment", xc, 2910, 9540);
    Comment->setMaxLength(64);
    // Colour; container, vintage, quantity and balance.
    Label7 = etiquette("Label7", xl, 3390, wl, 300);
    LCou = liste("LCou", xc, 3360, 2400);
    btnCns = bouton("btnCns", 9420, 3330, 1800);
    // Hidden until AfficheSolde finds a stored line to consult.
    btnCns->hide();
    Etiquette6 = etiquette("Etiquette6", xl, 3840, wl, 300);
    LCnt = liste("LCnt", xc, 3810, 2400);
    Etiquette5 = etiquette("Etiquette5", 4200, 3840, 1100, 300);
    LMil = liste("LMil", 5340, 3810, 1000);
    Etiquette11 = etiquette("Etiquette11", 6480, 3840, 1300, 300);
    Qté = texte("Qté", 7820, 3810, 900);
    Etiquette8 = etiquette("Etiquette8", 8860, 3840, 1200, 300);
    Solde = etiquette("Solde", 10100, 3810, 1120, 330);
    Solde->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Solde->setStyleSheet(QStringLiteral("QLabel { background: white; color: black; border: 1px solid gray; "
                                        "padding-right: 3px; }"));
    // Price and currency, storage place and cells.
    Etiquette7 = etiquette("Etiquette7", xl, 4290, wl, 300);
    PUA = texte("PUA", xc, 4260, 1000);
    PUA->setAlignment(Qt::AlignRight);
    LDev = liste("LDev", 2740, 4260, 1400, false);
    Label5 = etiquette("Label5", 4200, 4290, 1100, 300);
    Empl = liste("Empl", 5340, 4260, 3960);
    // A code and its date of effect read whole in the closed box: the place
    // and its label move right as much as it grows.
    const int plus = LDev->width();
    ui::ElargitListePour(LDev, Devise_EntreeModele());
    for (QWidget* w : std::initializer_list<QWidget*>{Label5, Empl})
        w->move(w->x() + LDev->width() - plus, w->y());
    // Empl loses what LDev gained. If LDev grows by 40 pixels, Empl starts 40 further right and is
    // 40 narrower, so its right edge stays and LC beside it need not move.
    Empl->resize(Empl->width() - (LDev->width() - plus), Empl->height());
    LC = liste("LC", 9420, 4260, 1800, false);
    // Classification.
    Label3 = etiquette("Label3", xl, 4740, wl, 300);
    LCla = liste("LCla", xc, 4710, 3600);
    // Purchase date and its hint, drinking window.
    Label6 = etiquette("Label6", xl, 5190, wl, 300);
    Achat = texte("Achat", xc, 5160, 1300);
    Label9 = etiquette("Label9", xc, 5505, 2400, 220);
    Label9->setFont(ui::Police(QStringLiteral("Tahoma"), 6.75));
    Label4 = etiquette("Label4", 4200, 5190, 2200, 300);
    Apres = texte("Apres", 6440, 5160, 1000);
    Label2 = etiquette("Label2", 7600, 5190, 1900, 300);
    Avant = texte("Avant", 9540, 5160, 1000);
    // Keeping year and peak.
    Label1 = etiquette("Label1", xl, 5940, wl, 300);
    Garde = texte("Garde", xc, 5910, 800);
    Label10 = etiquette("Label10", 4200, 5940, 2200, 300);
    Apo1 = texte("Apo1", 6440, 5910, 800);
    Apo2 = texte("Apo2", 7360, 5910, 800);
    SelectionneAuFocus({Qté, PUA, Garde, Apo1, Apo2});
    // Buttons.
    Notes = bouton("Notes", 120, 6720, 1700);
    Etiq = bouton("Etiq", 1980, 6720, 1700);
    Enre = bouton("Enre", 7620, 6720, 1700);
    Fermer = bouton("Fermer", 9480, 6720, 1700);
    Enre->setDefault(true);
    setBoutonDefaut(Enre);
    setBoutonAnnuler(Fermer);
    setHelpContextID(kAideFvadu2);
    FormName = etiquette("FormName", 4200, 7150, 1200, 240);
    FormName->setText(QStringLiteral("Fvadu2"));
    FormName->hide();

    // Fields every entry needs, and the optional ones.
    for (QWidget* w : std::initializer_list<QWidget*>{LPays, LTer, LApp, LCru, LFou, LCou, LCnt, LMil, Qté, LCla, Achat})
        Principal(w);

    // Tab order: top to bottom, left to right.
    QWidget* ordre[] = {LPays, LTer, LApp, LTit, LArt, LCru, LFou, Comment, LCou, btnCns, LCnt, LMil, Qté, PUA,
                        LDev, Empl, LC, LCla, Achat, Apres, Avant, Garde, Apo1, Apo2, Notes, Etiq, Enre, Fermer};
    for (size_t i = 0; i + 1 < std::size(ordre); ++i)
        setTabOrder(ordre[i], ordre[i + 1]);
    Im1->lower();

    // currentIndexChanged also fires when code changes the index, so choosing entries at load runs
    // the same chain as a user's click. It does not fire when the index stays the same.
    connect(LPays, &QComboBox::currentIndexChanged, this, &Fvadu2::LPays_Click);
    connect(LTer, &QComboBox::currentIndexChanged, this, &Fvadu2::LTer_Click);
    connect(LApp, &QComboBox::currentIndexChanged, this, &Fvadu2::LApp_Click);
    connect(LCru, &QComboBox::currentIndexChanged, this, &Fvadu2::LCru_Click);
    connect(LArt, &QComboBox::currentIndexChanged, this, &Fvadu2::LArt_Click);
    connect(LCou, &QComboBox::currentIndexChanged, this, &Fvadu2::LCou_Click);
    connect(LCnt, &QComboBox::currentIndexChanged, this, &Fvadu2::LCnt_Click);
    connect(LMil, &QComboBox::currentIndexChanged, this, &Fvadu2::LMil_Click);
    connect(LCla, &QComboBox::currentIndexChanged, this, &Fvadu2::LCla_Click);
    connect(LFou, &QComboBox::currentIndexChanged, this, &Fvadu2::LFou_Click);
    ui::ConnectClick(Empl, this, [this] { Empl_Click(); });
    connect(Qté, &QLineEdit::textChanged, this, &Fvadu2::Qté_Change);
    AideDates(Dates());
    // Four digits send the focus along this chain: Garde to Apo1, Apo1 to Apo2, Apo2 to the save
    // button. The boxes have separate guards, so one being corrected does not silence another.
    connect(Garde, &QLineEdit::textChanged, this, [this] { Annee_Change(Garde, Apo1, m_gardeGarde); });
    connect(Apo1, &QLineEdit::textChanged, this, [this] { Annee_Change(Apo1, Apo2, m_gardeApo1); });
    connect(Apo2, &QLineEdit::textChanged, this, [this] { Annee_Change(Apo2, Enre, m_gardeApo2); });
    // textEdited answers to the user's typing alone, so the setText that cuts the text does not
    // run this again. The focus moves when the length is exactly 64.
    connect(Empl->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) {
        // At most 64 characters; at 63 the focus moves on to the purchase date.
        if (t.size() > 64) {
            ui::Beep();
            Empl->lineEdit()->setText(t.left(64));
        } else if (t.size() == 64) {
            Achat->setFocus();
        }
    });
    connect(btnCns, &QPushButton::clicked, this, &Fvadu2::btnCns_Click);
    connect(Notes, &QPushButton::clicked, this, &Fvadu2::Notes_Click);
    connect(Etiq, &QPushButton::clicked, this, &Fvadu2::Etiq_Click);
    connect(Enre, &QPushButton::clicked, this, &Fvadu2::Enregistrer_Entree);
    connect(Fermer, &QPushButton::clicked, this, [this] { close(); });
}

// Turns focus changes of the watched boxes into the LostFocus and GotFocus handlers. The event is
// not swallowed: it goes on to FenetreMvt, which sees to the picture's menu and the Enter key.
bool Fvadu2::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::FocusOut) {
        auto* fe = static_cast<QFocusEvent*>(e);
        // Opening a list's drop-down, or another window taking the focus, is no leave.
        // A handler that puts the focus back on its list makes another list lose it:
        // that one waits for its own leave, so that two questions never alternate.
        if (fe->reason() != Qt::PopupFocusReason && fe->reason() != Qt::ActiveWindowFocusReason && isVisible() &&
            !m_quitteEnCours) {
            // The flag falls back by itself at the end of the block, even when a handler leaves
            // early.
            const QScopedValueRollback<bool> garde(m_quitteEnCours, true);
            if (o == LPays) LPays_LostFocus();
            else if (o == LTer) LTer_LostFocus();
            else if (o == LApp) LApp_LostFocus();
            else if (o == LCru) LCru_LostFocus();
            else if (o == LTit) LTit_LostFocus();
            else if (o == LArt) LArt_LostFocus();
            else if (o == LCou) LCou_LostFocus();
            else if (o == LCnt) LCnt_LostFocus();
            else if (o == LMil) LMil_LostFocus();
            else if (o == LCla) LCla_LostFocus();
            else if (o == LFou) LFou_LostFocus();
            else if (o == Empl) Empl_LostFocus();
            else if (o == Qté) Qté_LostFocus();
        }
    } else if (e->type() == QEvent::FocusIn &&
               static_cast<QFocusEvent*>(e)->reason() != Qt::ActiveWindowFocusReason) {
        // The selections wait for the next turn of the event loop, because the box's own handling
        // of the focus or the mouse click would undo them. The box is the context of the timer, so
        // nothing runs if it is destroyed meanwhile.
        if (o == Qté)
            Qté_GotFocus();
        else if (o == Achat)
            QTimer::singleShot(0, Achat, [b = Achat] { b->setSelection(0, 10); });
        else if (o == Apres || o == Avant)
            QTimer::singleShot(0, o, [b = static_cast<QLineEdit*>(o)] { b->setSelection(0, 7); });
        else if (o == Garde || o == Apo1 || o == Apo2)
            QTimer::singleShot(0, o, [b = static_cast<QLineEdit*>(o)] { b->selectAll(); });
    }
    return FenetreMvt::eventFilter(o, e);
}

// ---- load, activation, close ------------------------------------------------

QPoint Fvadu2::PlacementInitial(const QSize& ecranTw)
{
    return FenetreMvt::PlacementInitial(ecranTw, kLargeurDessin, kHauteurDessin);
}

// Gathers the boxes for the shared date methods. RemplissageEnCours is handed by address: raising
// it there also silences Annee_Change here.
FenetreMvt::ChampsDates Fvadu2::Dates()
{
    return {Achat, Apres, Avant, Garde, Apo1, Apo2, QStringLiteral("Fvadu2"), 16, &RemplissageEnCours};
}

// Puts texts and size in place first, then the lists, and the handed-over line last, since
// choosing its entries needs filled lists. Changing that order would leave the handlers looking
// for rows that are not there yet.
void Fvadu2::Form_Load()
{
    TextesEntete(Etiquette9, Etiquette10);
    PlaceAuDepart(kLargeurDessin, kHauteurDessin);
    Intitule(this, LFvadu2("0057tit"), Client_Noms());
    const std::pair<QLabel*, const char*> legendes[] = {
        {Label8, "1992lab"},      {Etiquette1, "0786lab"}, {Etiquette2, "0060lab"}, {Etiquette3, "0062lab"},
        {Etiquette13, "0066lab"}, {Etiquette4, "0064lab"}, {Label12, "0676lab"},    {Label7, "0058lab"},
        {Etiquette6, "0068lab"},  {Etiquette5, "0070lab"}, {Etiquette11, "0072lab"}, {Etiquette8, "0074lab"},
        {Etiquette7, "0076lab"},  {Label5, "0078lab"},     {Label2, "0084lab"},      {Label1, "2198lab"},
        {Label10, "0280lab"},     {Label14, "0730lab"},    {Label16, "0732lab"},    {Label3, "0794lab"},
        {Label6, "0472lab"}};
    for (const auto& [l, cle] : legendes)
        l->setText(Deux(LFvadu2(cle)));
    // The lists of rows, named by their captions in what is told of them.
    const std::pair<QComboBox*, QLabel*> nommees[] = {
        {LPays, Label8}, {LTer, Etiquette1}, {LApp, Etiquette2}, {LTit, Etiquette3}, {LArt, Etiquette13},
        {LCru, Etiquette4}, {LFou, Label14}, {LCou, Label7}, {LCnt, Etiquette6}, {LMil, Etiquette5},
        {LCla, Label3}, {LDev, Etiquette7}};
    // The captions were set just above; a name taken earlier would be empty.
    for (const auto& [l, legende] : nommees)
        listes::Nomme(l, legende->text());
    Label4->setText(Deux(LFvadu2("0080lab") + u' ' + LFvadu2("0082lab")));
    Label9->setText(gFmtDate == QLatin1String("E") ? LFvadu2("0464lab") : LFvadu2("0358lab"));
    Label13->setText(gTitreCli);
    Notes->setText(LFvadu2("0418btn"));
    btnCns->setText(LFvadu2("0336btn"));
    Etiq->setText(LFvadu2("0306btn"));
    Enre->setText(LFvadu2("0088btn"));
    Fermer->setText(LFvadu2("0090btn"));
    ChargeImage(ImageInterne(QSize(760, 530)));

    InfoBulles({{LPays, "1483tip"},   {LTer, "1004tip"},  {LApp, "0094tip"},  {LTit, "0096tip"},
                {LArt, "0108tip"},    {LCru, "0098tip"},  {LFou, "0734tip"},  {AdrFouTxt, "0736tip"},
                {Comment, "0908tip"}, {LCou, "0092tip"},  {LCnt, "0102tip"},  {LMil, "0100tip"},
                {Qté, "0106tip"},     {PUA, "0104tip"},   {LDev, "0500tip"},  {Empl, "0412tip"},
                {LC, "1130tip"},      {LCla, "0250tip"},  {Achat, "0473tip"}, {Apres, "0110tip"},
                {Avant, "0110tip"},   {Garde, "2186tip"}, {Notes, "0910tip"}, {Etiq, "0912tip"},
                {Enre, "0914tip"},    {Fermer, "0906tip"}});
    // These two tips come from the section Fvadu9, with the keys 2188tip and 2190tip, so they
    // cannot go through InfoBulles, which puts this window's name in front.
    if (gInfoBulles) {
        Apo1->setToolTip(Lire_Lang(QStringLiteral("Fvadu92188tip")));
        Apo2->setToolTip(Lire_Lang(QStringLiteral("Fvadu92190tip")));
    }
    Enre->setEnabled(false);
    // The window takes its smallest size before SuitLaTaille, which records the controls against
    // exactly that size.
    ui::SetWindowSizeTw(this, kLargeurMin, kHauteurMin);
    FormName->setVisible(gModeDev);
    SuitLaTaille(kLargeurMin, kHauteurMin, {}, {Im1, Label13, Etiquette9});
    // A copy is kept because gSolIdSel changes while the window lives, for example in
    // OuvreFicheLigne; Form_Unload needs to know how the window was opened.
    m_solIdSel = gSolIdSel;

    // Comes before the lists: it looks up gDeviseCli, whose number of decimals AffichePrix uses as
    // soon as a container is chosen.
    Remplir_Devises();

    Init_Listes(0);
    m_fichier.Ouvre(TempPath() + QStringLiteral("Entrees.tmp"));
    // No cell of the storage place is chosen yet; Qté_LostFocus compares this count with the
    // quantity.
    gNbCasesPlacees = 0;
    PlacementFait = false;

    if (gSolIdSel != 0) {
        // The list handlers look lines up into gSolde: the line handed over is read from this copy.
        const Rec_Solde ligne = Solde_ParId(gSolIdSel).value_or(Rec_Solde{});
        gSolde = ligne;
        gSoldeTmp = ligne;
        gClient = Client_ParId(ligne.Cli_Id).value_or(Rec_Client{});
        ChargeVinLigne(ligne);
        Rec_Entree entree = CleEntreeCourante(gClient.Cli_Id);
        Entree_FindByKey(entree);
        gEntree = entree;
        // An entry without a known supplier gives an empty record, and no row is then looked for
        // by a stale one.
        gFournisseur = Fournisseur_ParId(gEntree.Fou_Id).value_or(Rec_Fournisseur{});
        // Each choice runs its list's Click, which fills the next list: hence this order.
        mvt::SelectionneIds({{LPays, gPays.Pay_Id}, {LTer, gTerroir.Ter_Id}, {LApp, gApp.App_Id},
                             {LCru, gCru.Cru_Id}, {LCou, gCateg.Cat_Id}, {LCnt, gCont.Cnt_Id},
                             {LFou, gFournisseur.Fou_Id}, {LMil, gMill.Mil_Id}});
        // The handlers run by the choices have looked up lines into gSolde on the way, so the line
        // handed over is read once more to finish with it.
        gSolde = Solde_ParId(gSolIdSel).value_or(Rec_Solde{});
    }
}

// Runs each time the window comes to the front, so the colour of the captions and the place are
// set again here. The focus then depends on what was open before.
void Fvadu2::Form_Activate()
{
    Appliquer_CouleurTitres();
    RevientPlace();
    // Serves once: the activation that finds the flag raised lowers it and leaves the focus where
    // it is.
    if (m_gardeFocus) {
        m_gardeFocus = false;
        return;
    }
    // The entry one level above this one in the stack is read only when the stack has room for it;
    // at the top an empty code takes its place. Z leads to the cell list, B and N to the quantity.
    const QString dessus = gNivPile + 1 < kPileTaille ? gPile[gNivPile + 1] : QString();
    if (dessus == QLatin1String("Z"))
        LC->setFocus();
    else if (dessus == QLatin1String("B") || dessus == QLatin1String("N") || gSolIdSel != 0)
        Qté->setFocus();
    else
        LPays->setFocus();
}

bool Fvadu2::Form_QueryUnload()
{
    RetientEtSauve();
    return true;
}

void Fvadu2::Form_Unload()
{
    // Tests the id kept at load, not gSolIdSel, which may have changed since.
    if (m_solIdSel != 0)
        gLVActif = true;
    m_fichier.Ferme();
}


// ---- lists ------------------------------------------------------------------

void Fvadu2::Init_Listes(int16_t niveau)
{
    // niveau is the number of lists, from the country down, that keep their content. With 2,
    // country and region stay and appellation, wine, colour, container and vintage are filled
    // again; with 0 the whole chain is.
    if (niveau < 1)
        mvt::RemplitDe(LPays, ListePay);
    if (niveau < 2)
        mvt::RemplitDe(LTer, [](ui::ListSink& s) {
            if (gPays.Pay_Id != 0)
                ListeTerPay2(s);
        });
    if (niveau < 3)
        mvt::RemplitDe(LApp, [](ui::ListSink& s) {
            if (gTerroir.Ter_Id != 0)
                ListeAppTer(s);
        });
    if (niveau < 4) {
        // Wines depend on an appellation, so their list starts empty, while titles, articles and
        // suppliers are listed whole.
        mvt::Remplit(LCru, [] {});
        mvt::RemplitDe(LTit, ListeTit);
        mvt::RemplitDe(LArt, ListeArt);
        mvt::RemplitDe(LFou, ListeFou);
        AdrFouTxt->clear();
        Comment->clear();
    }
    if (niveau < 5)
        mvt::RemplitDe(LCou, ListeCat);
    if (niveau < 6)
        mvt::RemplitDe(LCnt, ListeCnt);
    if (niveau < 7)
        mvt::RemplitDe(LMil, ListeMil);
    // With its signals on, clearing the quantity would run Qté_Change, which enables the place and
    // date boxes.
    Qté->blockSignals(true);
    Qté->clear();
    Qté->blockSignals(false);
    Solde->clear();
    btnCns->hide();
    RemplissageEnCours = true;
    Apres->clear();
    Avant->clear();
    Garde->clear();
    RemplissageEnCours = false;
    mvt::RemplitDe(LCla, ListeCla);
    mvt::RemplitDe(Empl, [](ui::ListSink& s) {
        if (gPlan)
            ListeRngCli(s);
    });
    // The place emptied: the cells chosen in it are given up.
    OublieCases();
    // The wine list of the appellation still chosen, for a wine typed again.
    if (niveau == 3 && LApp->currentIndex() >= 0 && gApp.App_Id != 0)
        mvt::RemplitDe(LCru, ListeCruAppTer);
    VinChoisi = false;
    // The lists above the level keep their choice, and the selection its ids.
    const int32_t pay = gPayId, ter = gTerId, app = gAppId, cru = gCruId, tit = gTitId, art = gArtId,
                  fou = gFouId, cat = gCatId, cnt = gCntId;
    // Clears the ids after the kept ones were copied out. Example: niveau 3 puts back gPayId,
    // gTerId and gAppId and leaves the wine, colour and container ids cleared.
    Selection_Clear();
    if (niveau >= 1)
        gPayId = pay;
    if (niveau >= 2)
        gTerId = ter;
    if (niveau >= 3)
        gAppId = app;
    if (niveau >= 4) {
        gCruId = cru;
        gTitId = tit;
        gArtId = art;
        gFouId = fou;
    }
    if (niveau >= 5)
        gCatId = cat;
    if (niveau >= 6)
        gCntId = cnt;
    Empl->setEnabled(false);
    LC->setEnabled(false);
    // A new entry starts with today as its purchase date, so a box that must be filled is never
    // met empty after this.
    DateDuJour(Dates());
    Notes->setEnabled(false);
    Etiq->setEnabled(false);
    // What follows serves a window opened on a stock line; a blank entry stops here.
    if (gSolIdSel == 0)
        return;
    mvt::SelectionneIds({{LPays, gPays.Pay_Id}, {LTer, gTerroir.Ter_Id}, {LCou, gCateg.Cat_Id},
                         {LApp, gApp.App_Id}, {LCru, gCru.Cru_Id}, {LFou, gFournisseur.Fou_Id},
                         {LCnt, gCont.Cnt_Id}, {LMil, gMill.Mil_Id}});
    Chercher_Solde();
    mvt::SelectionneId(LCla, gClassement.Cla_Id);
    AfficheSolde();
    Activer_Notes();
    Etiq->setEnabled(true);
}

// Empties the input from the given level down to the quantity and dates: the part for Couleur is
// done in all cases, and each return stops before the wider levels. Changing an index here fires
// the Click handlers again, but they meet index -1, and an index already at -1 fires nothing, so
// the recursion ends.
void Fvadu2::RazNiveau(Raz niveau)
{
    // Colour level and every level above it.
    for (QComboBox* l : {LCnt, LMil, LCla, Empl, LC})
        Selectionne(l, -1);
    OublieCases();
    // Clearing a filled quantity runs Qté_Change, which enables the place and date boxes and may
    // enable Notes. The lines that disable them must therefore come after this one.
    Qté->clear();
    Notes->setEnabled(false);
    Etiq->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{Empl, LC, Apres, Avant, Garde, Apo1, Apo2})
        w->setEnabled(false);
    Solde->clear();
    btnCns->hide();
    PUA->clear();
    gCntId = gMilId = gClaId = 0;
    RemplissageEnCours = true;
    for (QLineEdit* t : {Apo1, Apo2, Garde, Apres, Avant})
        t->clear();
    RemplissageEnCours = false;
    // The id of the level itself stays: gCatId is not touched here, so LCou_Click can set it
    // before calling.
    if (niveau == Raz::Couleur)
        return;
    Selectionne(LFou, -1);
    Selectionne(LCou, -1);
    AdrFouTxt->clear();
    gFouId = gCatId = 0;
    if (niveau == Raz::Vin)
        return;
    Selectionne(LArt, -1);
    Selectionne(LTit, -1);
    Selectionne(LCru, -1);
    Comment->clear();
    gCruId = 0;
    // For Appellation the wine loses its choice but its list keeps its rows: LApp_Click has just
    // filled it for the new appellation.
    if (niveau == Raz::Appellation)
        return;
    Selectionne(LApp, -1);
    gAppId = 0;
    mvt::Remplit(LApp, [] {});
    mvt::Remplit(LCru, [] {});
    if (niveau == Raz::Region)
        return;
    Selectionne(LTer, -1);
    gTerId = 0;
    mvt::Remplit(LTer, [] {});
}

void Fvadu2::LPays_Click()
{
    if (Index(LPays) < 0) {
        // A country that is no longer chosen takes the whole chain with it.
        RazNiveau(Raz::Pays);
        return;
    }
    const std::optional<Rec_Pays> pays = listes::LigneChoisie(LPays, &Rec_Pays::Pay_Id, Pays_LitParId);
    if (!pays)
        return;
    gPays = *pays;
    gPayId = gPays.Pay_Id;
    // Must come before the regions are listed, since for a country this empties LTer.
    RazNiveau(Raz::Pays);
    mvt::RemplitDe(LTer, ListeTerPay);
}

void Fvadu2::LTer_Click()
{
    if (Index(LTer) < 0) {
        RazNiveau(Raz::Region);
        return;
    }
    const std::optional<Rec_Terroir> region = listes::LigneChoisie(LTer, &Rec_Terroir::Ter_Id, Terroir_LitParId);
    if (!region)
        return;
    gTerroir = *region;
    gTerId = gTerroir.Ter_Id;
    // Empties LApp, so the appellations of the new region are listed after it. gTerId, set above,
    // survives: it is cleared only for a whole country.
    RazNiveau(Raz::Region);
    mvt::RemplitDe(LApp, ListeAppTer);
}

void Fvadu2::LApp_Click()
{
    if (Index(LApp) < 0)
        return;
    const std::optional<Rec_App> app = listes::LigneChoisie(LApp, &Rec_App::App_Id, App_LitParId);
    if (!app)
        return;
    gApp = *app;
    gAppId = gApp.App_Id;
    // The list can be filled before RazNiveau because the Appellation level only undoes its
    // choice; the call still clears the id of the former wine.
    mvt::RemplitDe(LCru, ListeCruAppTer);
    RazNiveau(Raz::Appellation);
}

void Fvadu2::LCru_Click()
{
    if (Index(LCru) < 0)
        return;
    const std::optional<Rec_Cru> vin = listes::LigneChoisie(LCru, &Rec_Cru::Cru_Id, Cru_LitParId);
    if (!vin)
        return;
    gCru = *vin;
    // A copy of the wine as read is kept apart, because gCru is a global that other code can
    // change.
    m_cruLu = gCru;
    // Goes first: it empties supplier, colour and everything below, but neither article, title nor
    // comment, which the next lines take from the wine.
    RazNiveau(Raz::Vin);
    gCruId = gCru.Cru_Id;
    gArt = Art_ParId(gCru.Art_Id).value_or(Rec_Art{});
    const int a = listes::IndexDe(LArt, gArt.Art_Id);
    // The article and title follow the wine when their lists hold them; otherwise the choice
    // already made stays.
    if (a >= 0)
        Selectionne(LArt, a);
    gTitre = Titre_ParId(gCru.Tit_Id).value_or(Rec_Titre{});
    const int t = listes::IndexDe(LTit, gTitre.Tit_Id);
    if (t >= 0)
        Selectionne(LTit, t);
    // A wine without a comment leaves the box as it is.
    if (!gCru.CruCom.trimmed().isEmpty())
        Comment->setText(gCru.CruCom.trimmed());
}

void Fvadu2::LArt_Click()
{
    if (Index(LArt) < 0)
        return;
    const std::optional<Rec_Art> article =
        listes::LigneChoisie(LArt, &Rec_Art::Art_Id, +[](Rec_Art& r) { Art_FindById(r); });
    if (!article)
        return;
    gArt = *article;
    gArtId = gArt.Art_Id;
}

void Fvadu2::LCou_Click()
{
    if (Index(LCou) < 0)
        return;
    const std::optional<Rec_Categ> couleur = listes::LigneChoisie(LCou, &Rec_Categ::Cat_Id, Categ_LitParId);
    if (!couleur)
        return;
    gCateg = *couleur;
    gCatId = gCateg.Cat_Id;
    // Container, vintage and quantity belong to the former colour and are asked again.
    RazNiveau(Raz::Couleur);
}

// Shows the figure left in gSoldeAffiche, so it has to follow Chercher_Solde. A balance of 0 is
// shown as an empty box.
void Fvadu2::AfficheSolde()
{
    if (gSoldeAffiche == 0)
        Solde->clear();
    else
        Solde->setText(QString::number(gSoldeAffiche));
    // Only a stored line has a sheet to consult, whatever quantity is typed.
    btnCns->setVisible(gSoldeAffiche != 0 && gSolde.Sol_Id != 0);
}

void Fvadu2::AffichePrix()
{
    PUA->setText(mvt::PrixAffiche(gSolde.PrixUn, gDeviseCli.Decim));
}

void Fvadu2::LCnt_Click()
{
    if (Index(LCnt) < 0)
        return;
    const std::optional<Rec_Cont> contenant = listes::LigneChoisie(LCnt, &Rec_Cont::Cnt_Id, Cont_LitParId);
    if (!contenant)
        return;
    // Row and id are set before Chercher_Solde, which tests the ids to enable Notes and Etiq.
    gCont = *contenant;
    gCntId = gCont.Cnt_Id;
    Chercher_Solde();
    AfficheSolde();
    AffichePrix();
    Activer_Enregistrer();
}

// Fills the drinking window from gSolde, with the typing aids held off so that a year of four
// digits does not move the focus. The texts are recorded for LigneSaisie only when the last box is
// filled.
void Fvadu2::RemplitDates()
{
    RemplissageEnCours = true;
    Apres->setText(mvt::MoisAffiche(gSolde.Apres));
    Avant->setText(mvt::MoisAffiche(gSolde.Avant));
    // The keeping year is read from QtéCnd; 0 stands for none and leaves the box empty.
    Garde->setText(gSolde.QtéCnd != 0 ? vb::Format(static_cast<qint64>(gSolde.QtéCnd), QStringLiteral("####"))
                                      : QString());
    QString a1, a2;
    mvt::AnneesApogee(gSolde.MntOri, a1, a2);
    // A line without a peak writes nothing into the two boxes; Qté_GotFocus empties them
    // beforehand through VideDates.
    if (gSolde.MntOri != 0) {
        Apo1->setText(a1);
        Apo2->setText(a2);
    }
    RemplissageEnCours = false;
    RetientLigne(Dates(), gSolde);
}

void Fvadu2::LMil_Click()
{
    if (Index(LMil) >= 0) {
        const std::optional<Rec_Mill> millesime = listes::LigneChoisie(LMil, &Rec_Mill::Mil_Id, Mill_LitParId);
        if (!millesime)
            return;
        gMill = *millesime;
        gEntree.QtéCnt = 0;
        gMilId = gMill.Mil_Id;
        VinChoisi = false;
        // The line has to be found first: balance, price and dates are all taken from the gSolde
        // it leaves.
        Chercher_Solde();
        Aff_Classement();
        AfficheSolde();
        AffichePrix();
        RemplitDates();
        VinChoisi = true;
        // For a new entry the quantity is the next thing to type, and reaching it runs
        // Qté_GotFocus. With a line handed over the choice may come from the load, and the focus
        // is left alone.
        if (gSolIdSel == 0)
            Qté->setFocus();
    }
    Activer_Enregistrer();
}

void Fvadu2::LCla_Click()
{
    if (Index(LCla) >= 0) {
        const std::optional<Rec_Classement> classement = listes::LigneChoisie(
            LCla, &Rec_Classement::Cla_Id, +[](Rec_Classement& r) { Classement_FindById(r); });
        if (!classement)
            return;
        gClassement = *classement;
    } else {
        // No entry chosen means no classification, so the former one must not linger.
        Classement_Clear();
    }
    Activer_Enregistrer();
}

void Fvadu2::LFou_Click()
{
    if (Index(LFou) < 0)
        return;
    const std::optional<Rec_Fournisseur> fournisseur =
        listes::LigneChoisie(LFou, &Rec_Fournisseur::Fou_Id, Fournisseur_LitParId);
    if (!fournisseur)
        return;
    gFournisseur = *fournisseur;
    // Address, postcode, town and telephone share one line; an empty one still leaves its space.
    AdrFouTxt->setText(gFournisseur.FouAdr.trimmed() + u' ' + gFournisseur.FouCPo.trimmed() + u' ' +
                       gFournisseur.FouVil.trimmed() + u' ' + gFournisseur.FouTel.trimmed());
    gFouId = gFournisseur.Fou_Id;
    Activer_Enregistrer();
}

// ---- stock line, quantity ---------------------------------------------------

void Fvadu2::Chercher_Solde()
{
    Solde_FindCurrent(gSolde);
    gSolId = gSolde.Sol_Id;
    int32_t solde = 0;
    // The sum is made in double, where it cannot wrap: 2147483647 + 1 gives 2147483648, which
    // Entier32 then refuses. The balance shown falls back to the stored one and the quantity is
    // selected for another try.
    if (!mvt::Entier32(double(gSolde.QtéCnt) + mvt::QuantiteSaisie(Qté->text()), solde)) {
        // The balance would leave 32 bits: the quantity is refused.
        gSoldeAffiche = gSolde.QtéCnt;
        const QString section = strFormTrt;
        AffMessage(MessageBorne(QStringLiteral("MVadu10388mes"), kFormeQuantite), 16, QString());
        strFormTrt = section;
        Qté->selectAll();
        Qté->setFocus();
    } else {
        gSoldeAffiche = solde;
    }
    Activer_Notes();
    // Labels need the five ids of the wine and its container. This only enables the button;
    // RazNiveau and Init_Listes disable it.
    if (gCatId != 0 && gAppId != 0 && gCruId != 0 && gCntId != 0 && gMilId != 0)
        Etiq->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{Empl, Apres, Avant, Garde, Apo1, Apo2})
        w->setEnabled(true);
}

void Fvadu2::Aff_Classement()
{
    // The classification hangs on a wine and a vintage together. It is emptied when either is
    // missing, and again below when the pair has none recorded.
    if (gCru.Cru_Id == 0 || gMill.Mil_Id == 0) {
        Selectionne(LCla, -1);
        return;
    }
    gClaVin = ClaVin_ParCle(CleVinCourante()).value_or(Rec_ClaVin{});
    gClassement = Classement_ParId(gClaVin.Cla_Id).value_or(Rec_Classement{});
    if (gClassement.Cla_Id == 0) {
        Selectionne(LCla, -1);
        return;
    }
    mvt::SelectionneId(LCla, gClassement.Cla_Id);
}

// Reacts to typing without looking up the stock line: the balance follows when the box is entered
// or left, not at each digit.
void Fvadu2::Qté_Change()
{
    Activer_Notes();
    for (QWidget* w : std::initializer_list<QWidget*>{Apres, Avant, Empl, Garde, Apo1, Apo2})
        w->setEnabled(true);
    Activer_Enregistrer();
}

// Looks the line up again on entering the box, so the balance, price and dates shown are those
// stored at that moment. Drinking-window values typed before are replaced by the line's.
void Fvadu2::Qté_GotFocus()
{

    VinChoisi = false;
    Chercher_Solde();
    AfficheSolde();
    double prix = 0;
    // A price other than 0 already typed is kept; the line's price fills in only for 0.
    if (mvt::PrixSaisi(PUA->text(), prix) && prix == 0)
        AffichePrix();
    // Goes before RemplitDates, which leaves the peak boxes alone when the line has no peak:
    // without this they would show the years of another line.
    VideDates(Dates());
    RemplitDates();
    VinChoisi = true;
}

void Fvadu2::Qté_LostFocus()
{
    VinChoisi = false;
    Chercher_Solde();
    VinChoisi = true;
    AfficheSolde();
    // Never more cells than bottles: a quantity lowered below the cells chosen drops them.
    const int32_t quantite = mvt::QuantiteSaisie(Qté->text());
    // Example: six cells chosen and a quantity lowered to 4 drop all six, and the user chooses
    // them again.
    if (gNbCasesPlacees > quantite)
        OublieCases();
    // The cell list is emptied on leaving, and a storage place can be chosen only once a quantity
    // is there.
    mvt::Remplit(LC, [] {});
    Empl->setEnabled(!vb::Trim(Qté->text()).isEmpty());
    Activer_Notes();
}

void Fvadu2::Activer_Enregistrer()
{
    // Title and article are left out, being optional. A text typed into a list does not count
    // until it is an entry of that list, since the test is on the index.
    Enre->setEnabled(SaisieComplete(Qté, {LPays, LTer, LApp, LCru, LFou, LCou, LCnt, LMil, LCla}));
}

void Fvadu2::Activer_Notes()
{
    // Neither quantity nor supplier is needed: the notes want a colour, appellation, wine, vintage
    // and container.
    Notes->setEnabled(gCatId != 0 && gAppId != 0 && gCruId != 0 && gMilId != 0 && gCntId != 0);
}

void Fvadu2::Raz_SelectionSaisie()
{
    // Country, region, appellation, colour and supplier ids are not touched.
    gTitId = gArtId = gCruId = gMilId = gCntId = gMvtId = gSolId = 0;
    gCatIdNouv = gAppIdNouv = gCruIdNouv = gMilIdNouv = gCntIdNouv = 0;
}

// Limits a year to four characters and moves on when it is complete. Typing 20155 beeps, leaves
// 2015 and keeps the focus, while typing 2015 goes on to suivante.
void Fvadu2::Annee_Change(QLineEdit* boite, QWidget* suivante, bool& garde)
{
    if (RemplissageEnCours || garde)
        return;
    // The setText below fires textChanged at once, which would come back here; the guard makes
    // that inner call return.
    garde = true;
    const QString t = boite->text();
    if (t.size() > 4) {
        ui::Beep();
        boite->setText(t.left(4));
        garde = false;
        return;
    }
    garde = false;
    if (t.size() == 4)
        suivante->setFocus();
}

// Hands over the controls themselves, not their contents, so the shared checks read what is in
// them at that moment. entree marks the movement as an entry.
ControlesMouvement Fvadu2::Controles()
{
    ControlesMouvement c;
    c.entree = true;
    c.LPays = LPays;
    c.LTer = LTer;
    c.LApp = LApp;
    c.LTit = LTit;
    c.LFou = LFou;
    c.LCru = LCru;
    c.LCou = LCou;
    c.LCnt = LCnt;
    c.LMil = LMil;
    c.LCla = LCla;
    c.Qté = Qté;
    c.Solde = Solde;
    c.Notes = Notes;
    return c;
}

// ---- windows opened from here ----------------------------------------------

void Fvadu2::btnCns_Click()
{
    OuvreFicheLigne();
}

void Fvadu2::Notes_Click()
{
    OuvreNotes(Controles());
}

void Fvadu2::Etiq_Click()
{
    CacheEtOuvre(QStringLiteral("FvaduN"));
}

Fvadu2* Ouvrir_Fvadu2(int32_t solIdSel, QWidget* parent)
{
    // The id goes into gSolIdSel before the window is made, as Form_Load reads it from there; 0
    // opens a blank entry.
    return OuvreMouvement<Fvadu2>(solIdSel, parent);
}

// One entry per code; a code of several rows is followed by each of them with its
// date of effect. An entry's data is the row it names, 0 for the code's row in
// effect on the purchase date. The owner's currency is chosen, by its code.
void Fvadu2::Remplir_Devises()
{
    listes::Remplit(LDev, [](ui::ListSink& s) {
        // Example: one USD row and two EUR rows give USD with its own row, EUR with 0, then the
        // two dated EUR entries, oldest first.
        const std::vector<Rec_Devise> devises = Devise_Toutes();
        QStringList codes;
        for (const Rec_Devise& d : devises) {
            const QString code = d.DevCod.trimmed();
            // Codes are compared without regard to case, so eur and EUR make one entry, written as
            // first met.
            if (codes.contains(code, Qt::CaseInsensitive))
                continue;
            codes << code;
            if (!Devise_CodeRepete(devises, d)) {
                s.AddItem(code, d.Dev_Id);
                continue;
            }
            s.AddItem(code, 0);
            std::vector<Rec_Devise> lignes;
            std::copy_if(devises.begin(), devises.end(), std::back_inserter(lignes),
                         [&code](const Rec_Devise& x) {
                             return x.DevCod.trimmed().compare(code, Qt::CaseInsensitive) == 0;
                         });
            // The sort is stable: rows with the same date key keep the order in which they were
            // read.
            std::stable_sort(lignes.begin(), lignes.end(), [](const Rec_Devise& x, const Rec_Devise& y) {
                return Devise_DateCle(x) < Devise_DateCle(y);
            });
            for (const Rec_Devise& l : lignes)
                s.AddItem(code + u' ' + Devise_DateAffichee(l.DatEff.str(), gFmtDate), l.Dev_Id);
        }
    });
    // The dated entries read whole in the open list.
    ui::ListeOuverteEntiere(LDev);
    // No currency current, as the walk leaves it.
    gDevise = Rec_Devise{};
    // Refreshes the owner's currency, whose code is chosen below and whose decimals serve
    // AffichePrix.
    Devise_FindById(gDeviseCli);
    // The choice is made silently, and the former state of the signals is put back rather than
    // simply switched on.
    const bool b = LDev->blockSignals(true);
    LDev->setCurrentIndex(mvt::Cherche(LDev, gDeviseCli.DevCod, true));
    LDev->blockSignals(b);
}
