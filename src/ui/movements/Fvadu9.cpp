/*
 * Records an exit of bottles from the cellar. The user narrows the choice through a cascade of
 * lists, from country down to vintage, and each choice empties the lists below it and fills the
 * next; the last one shows the stock line with its balance, dates and racks. Cells picked in the
 * racks go to a temporary file, with their number in gNbCasesSortie, and the two must stay in
 * step. The save checks the input, settles which cells to free, then writes the exit, the reduced
 * balance and the freed cells in one transaction. The chosen rows and ids travel in globals shared
 * with the database layer, so they must be set before the next list is filled.
 */
#include "ui/movements/Fvadu9.h"

#include <QtCore/QDate>
#include <QtCore/QFile>
#include <QtCore/QScopedValueRollback>
#include <QtCore/QTimer>
#include <QtGui/QFocusEvent>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <cmath>
#include <utility>

#include "app/ListesSuivies.h"
#include "app/EcritureReprise.h"
#include "base/EtatRapport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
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
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/RDt.h"
#include "db/access/Rng.h"
#include "db/access/Solde.h"
#include "db/access/Sortie.h"
#include "db/access/Terroir.h"
#include "db/access/Titre.h"
#include "platform/ui/ComboClick.h"
#include "platform/ui/Fin.h"
#include "platform/ui/ListSink.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"
#include "racks/layout/Rangement.h"
#include "racks/pickers/FvaduZ4.h"
#include "ui/movements/Dialogues.h"
#include "ui/movements/Fvadu2.h"
#include "db/access/Vin.h"

// Number of cells picked for the exit being prepared. It is recounted from the temporary file
// after each rack choice and goes back to zero whenever that file is reopened empty; the checks
// against the quantity rely on it without reading the file.
int32_t gNbCasesSortie = 0;

namespace {

QString LFvadu9(const char* cle)
{
    return Lire_Lang(QStringLiteral("Fvadu9") + QLatin1String(cle));
}

// A text the entry window also shows; the current section stays.
QString TexteEntree(const char* cle)
{
    const QString section = strFormTrt;
    const QString t = Lire_Lang(QStringLiteral("Fvadu2") + QLatin1String(cle));
    strFormTrt = section;
    return t;
}

using mvt::TexteChoisi;

}  // namespace

// Builds the controls only; captions, data and the preselected line wait for Form_Load.
Fvadu9::Fvadu9(QWidget* parent) : FenetreMvt(QStringLiteral("Fvadu9"), QStringLiteral("9"), parent)
{
    creeControles();
}

void Fvadu9::creeControles()
{
    setFont(ui::Police(QStringLiteral("Tahoma"), 8.25));
    CreeImage();
    auto etiquette = [this](const char* nom, int x, int y, int w, int h = 300) { return Etiquette(nom, x, y, w, h); };
    auto cadre = [&](const char* nom, int x, int y, int w) {
        QLabel* l = etiquette(nom, x, y, w, 330);
        l->setStyleSheet(QStringLiteral("QLabel { background: white; color: black; border: 1px solid gray; "
                                        "padding: 0 3px; }"));
        return l;
    };
    auto liste = [this](const char* nom, int x, int y, int w, bool principal = true) {
        return Liste(nom, x, y, w, false, principal);
    };
    auto texte = [this](const char* nom, int x, int y, int w) { return Texte(nom, x, y, w); };
    auto bouton = [this](const char* nom, int x, int y, int w) { return Bouton(nom, x, y, w); };
    auto legende = [&](const char* nom, int x, int y, int w) {
        QLabel* l = etiquette(nom, x, y, w);
        Legendes << l;
        return l;
    };
    Label12 = etiquette("Label12", 120, 90, 5200);
    Label12->setFont(ui::Police(QStringLiteral("Tahoma"), 9.75, true));
    Entete(Etiquette9, Etiquette10, ui::Police(QStringLiteral("Tahoma"), 14, true, true));
    const int xl = 120, wl = 1500, xc = 1680;
    legende("Label4", xl, 870, wl);
    LPays = liste("LPays", xc, 840, 3600);
    legende("Etiquette1", 5500, 870, 1400);
    LTer = liste("LTer", 6960, 840, 4260);
    legende("Etiquette2", xl, 1320, wl);
    LApp = liste("LApp", xc, 1290, 3600);
    legende("Etiquette3", xl, 1740, 1900);
    legende("Etiquette13", 2100, 1740, 1300);
    legende("Etiquette4", 3460, 1740, 3400);
    LTit = cadre("LTit", xl, 1980, 1920);
    LArt = cadre("LArt", 2100, 1980, 1300);
    LCru = liste("LCru", 3460, 1980, 7760);
    legende("Label3", xl, 2460, wl);
    LCou = liste("LCou", xc, 2430, 2400);
    btnCns = bouton("btnCns", 9420, 2400, 1800);
    btnCns->hide();
    legende("Etiquette6", xl, 2910, wl);
    LCnt = liste("LCnt", xc, 2880, 2400);
    legende("Etiquette5", 4200, 2910, 1100);
    LMil = liste("LMil", 5340, 2880, 1000);
    legende("Etiquette11", 6480, 2910, 1300);
    Qté = texte("Qté", 7820, 2880, 900);
    legende("Etiquette8", 8860, 2910, 1200);
    Solde = cadre("Solde", 10100, 2880, 1120);
    Solde->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    legende("Etiquette7", xl, 3360, wl);
    PUA = texte("PUA", xc, 3330, 1300);
    PUA->setAlignment(Qt::AlignRight);
    Label13 = etiquette("Label13", 3020, 3330, 700);
    Label13->setFont(ui::Police(QStringLiteral("Tahoma"), 12, true));
    legende("Label5", 4200, 3360, 1100);
    Empl = liste("Empl", 5340, 3330, 5880, false);
    LC = new QListWidget(this);
    LC->setObjectName(QStringLiteral("LC"));
    LC->hide();
    legende("Label7", xl, 3810, wl);
    Label8 = cadre("Label8", xc, 3780, 3600);
    legende("Label6", xl, 4260, wl);
    Achat = texte("Achat", xc, 4230, 1300);
    Label9 = legende("Label9", xc, 4575, 2400);
    Label9->setFont(ui::Police(QStringLiteral("Tahoma"), 6.75, true));
    legende("Label10", 4200, 4260, 2200);
    Apres = texte("Apres", 6440, 4230, 1000);
    legende("Label2", 7600, 4260, 1900);
    Avant = texte("Avant", 9540, 4230, 1000);
    legende("Label1", xl, 5010, wl);
    Garde = texte("Garde", xc, 4980, 800);
    legende("Label11", 4200, 5010, 2200);
    Apo1 = texte("Apo1", 6440, 4980, 800);
    Apo2 = texte("Apo2", 7360, 4980, 800);
    SelectionneAuFocus({Qté, PUA, Garde, Apo1, Apo2});
    Notes = bouton("Notes", 120, 5880, 1700);
    Enre = bouton("Enre", 7620, 5880, 1700);
    Fermer = bouton("Fermer", 9480, 5880, 1700);
    Enre->setDefault(true);
    setBoutonDefaut(Enre);
    setBoutonAnnuler(Fermer);
    setHelpContextID(kAideFvadu9);
    FormName = etiquette("FormName", 4200, 6500, 1200);
    FormName->setText(QStringLiteral("Fvadu9"));
    FormName->hide();
    Im1->lower();
    // A choice made by code or by mouse runs the cascade at once. One made while eventFilter is
    // passing a key to the list is only noted in m_choixTape, so that arrowing through ten
    // countries does not reload the lists ten times. Any later change that does not come from the
    // keyboard cancels the noted choice, since ListeClick then handles the current row.
    for (QComboBox* l : {LPays, LTer, LApp, LCru, LCou, LCnt, LMil})
        connect(l, &QComboBox::currentIndexChanged, this, [this, l] {
            if (m_listeAuClavier == l) {
                m_choixTape = l;
                return;
            }
            if (m_choixTape == l)
                m_choixTape = nullptr;
            ListeClick(l);
        });
    ui::ConnectClick(Empl, this, [this] { Empl_Click(); });
    connect(Qté, &QLineEdit::textChanged, this, &Fvadu9::Activer_Enregistrer);
    AideDates(Dates());
    // Cuts these fields to four characters as the user types: "20155" becomes "2015", selected
    // whole with a beep, and " 201" becomes "201". textEdited is raised by typing and not by
    // setText, so the correction does not call this handler again.
    for (QLineEdit* b : {Garde, Apo1, Apo2})
        connect(b, &QLineEdit::textEdited, this, [b](const QString& t) {
            const QString s = vb::Trim(t);
            if (s.size() > 4) {
                ui::Beep();
                b->setText(s.left(4));
                b->selectAll();
            } else if (s != t) {
                b->setText(s);
            }
        });
    connect(btnCns, &QPushButton::clicked, this, &Fvadu9::btnCns_Click);
    connect(Notes, &QPushButton::clicked, this, &Fvadu9::Notes_Click);
    connect(Enre, &QPushButton::clicked, this, &Fvadu9::Enregistrer_Sortie);
    // Waiting events are delivered before the shared selection is cleared, so that a handler still
    // pending does not run on an emptied selection.
    connect(Fermer, &QPushButton::clicked, this, [this] {
        QApplication::processEvents();
        Selection_Clear();
        close();
    });
}

// Sends a settled choice to its level of the cascade. Empl is not among them: it has its own
// handler and never goes through the delayed keyboard choice.
void Fvadu9::ListeClick(QComboBox* l)
{
    if (l == LPays) LPays_Click();
    else if (l == LTer) LTer_Click();
    else if (l == LApp) LApp_Click();
    else if (l == LCru) LCru_Click();
    else if (l == LCou) LCou_Click();
    else if (l == LCnt) LCnt_Click();
    else if (l == LMil) LMil_Click();
}

// Settles a choice made with the keyboard, if one is waiting. The pointer is taken and cleared
// before the click runs, so the same choice cannot be handled twice. With enter false the user is
// already on the way to another control, and m_focusLaisse stops the cascade from pulling the
// focus back. With enter true the focus moves on, unless the cascade has already moved it.
void Fvadu9::ChoixTape(bool enter)
{
    QComboBox* l = std::exchange(m_choixTape, nullptr);
    if (!l)
        return;
    {
        const QScopedValueRollback<bool> garde(m_focusLaisse, !enter);
        ListeClick(l);
    }
    if (enter && l->hasFocus())
        focusNextChild();
}

// Moves the focus on behalf of the cascade. The click handlers must use this rather than setFocus,
// or a choice settled by Tab or by a button would steal the focus from where the user went.
void Fvadu9::Focus(QWidget* w)
{
    if (!m_focusLaisse)
        w->setFocus();
}

// Delays the cascade while a list is driven from the keyboard, and turns focus changes on the
// quantity into its two handlers. Keys typed with the popup open are left alone, as the popup's
// view deals with them.
bool Fvadu9::eventFilter(QObject* o, QEvent* e)
{
    auto* liste = qobject_cast<QComboBox*>(o);
    if (liste && liste != Empl && m_listeAuClavier != liste) {
        if (e->type() == QEvent::KeyPress && !(liste->view() && liste->view()->isVisible())) {
            const int touche = static_cast<QKeyEvent*>(e)->key();
            // Enter with a choice waiting settles it and is swallowed here, so that the same key
            // press does not also trigger the default button, which saves. Enter with nothing
            // waiting passes through as usual.
            if ((touche == Qt::Key_Return || touche == Qt::Key_Enter) && m_choixTape == liste) {
                ChoixTape(true);
                return true;
            }
            if (touche != Qt::Key_Return && touche != Qt::Key_Enter && touche != Qt::Key_Tab &&
                touche != Qt::Key_Backtab && touche != Qt::Key_Escape) {
                // The list's own search and arrows choose while the key is handled.
                const QScopedValueRollback<QComboBox*> garde(m_listeAuClavier, liste);
                // The event is sent again to the same list and so comes back through this filter;
                // m_listeAuClavier, set just before, makes that second pass skip this block
                // instead of looping. Index changes raised during the call are noted as typed
                // choices.
                QCoreApplication::sendEvent(liste, e);
                return true;
            }
        } else if (e->type() == QEvent::FocusOut && m_choixTape == liste &&
                   static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason &&
                   static_cast<QFocusEvent*>(e)->reason() != Qt::ActiveWindowFocusReason) {
            // Leaving the list settles the choice without moving the focus. Opening the popup or
            // switching to another window also raises a focus-out, but the user has not left the
            // list then, so the choice keeps waiting.
            ChoixTape(false);
        }
    }
    // Coming back from another window is not a new visit to the field: without this test the
    // quantity's handlers would reload the line, and a text selection would be replaced, at each
    // switch.
    const bool autreFenetre = (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) &&
                              static_cast<QFocusEvent*>(e)->reason() == Qt::ActiveWindowFocusReason;
    if (o == Qté && !autreFenetre && isVisible()) {
        if (e->type() == QEvent::FocusIn)
            Qté_GotFocus();
        else if (e->type() == QEvent::FocusOut)
            Qté_LostFocus();
    } else if (e->type() == QEvent::FocusIn && !autreFenetre && qobject_cast<QLineEdit*>(o)) {
        auto* b = static_cast<QLineEdit*>(o);
        const int n = o == Achat ? 10 : -1;
        // The selection is made once the current event is over, because the mouse press that gives
        // the focus would otherwise place the cursor and undo it. The field is the timer's
        // context, so nothing runs if it is destroyed meanwhile.
        QTimer::singleShot(0, b, [b, n] { n > 0 ? b->setSelection(0, n) : b->selectAll(); });
    }
    return FenetreMvt::eventFilter(o, e);
}

// Sets texts and starting state, then replays the cascade if the window was opened on a given
// stock line. Captions come before the lists are named, as the names are read from them, and the
// lists are filled before any row is selected.
void Fvadu9::Form_Load()
{
    TextesEntete(Etiquette9, Etiquette10);
    PlaceAuDepart(kLargeur, kHauteur);
    Intitule(this, LFvadu9("0153tit"), Client_Noms());
    // Matched by position with Legendes, that is with the order of the legende() calls in
    // creeControles. Label2, for instance, is the eighteenth caption and takes "0084lab". The two
    // empty entries stand for Label9 and Label10, whose texts are built apart in the loop. A
    // caption added or moved there must be added or moved here too.
    const char* cles[] = {"1992lab", "0786lab", "0060lab", "0062lab", "0066lab", "0064lab", "0058lab",
                          "0068lab", "0070lab", "0072lab", "0074lab", "0076lab", "0078lab", "0788lab",
                          "0474lab", "",        "",        "0084lab", "2198lab", "0280lab"};
    for (int i = 0; i < Legendes.size(); ++i) {
        QLabel* l = Legendes[i];
        const QString n = l->objectName();
        if (n == QLatin1String("Label9"))
            l->setText(gFmtDate == QLatin1String("E") ? LFvadu9("0464lab") : LFvadu9("0358lab"));
        else if (n == QLatin1String("Label10"))
            l->setText(LFvadu9("0080lab") + u' ' + LFvadu9("0082lab") + DeuxPoints());
        else
            l->setText(LFvadu9(cles[i]) + DeuxPoints());
    }
    // The lists of rows, named by their captions in what is told of them.
    const std::pair<QComboBox*, const char*> nommees[] = {{LPays, "Label4"},   {LTer, "Etiquette1"},
                                                          {LApp, "Etiquette2"}, {LCru, "Etiquette4"},
                                                          {LCou, "Label3"},     {LCnt, "Etiquette6"},
                                                          {LMil, "Etiquette5"}};
    for (const auto& [l, legende] : nommees) {
        listes::Nomme(l, findChild<QLabel*>(QLatin1String(legende))->text());
        // An entry chosen that another user deleted: the lists below it emptied.
        listes::SurDisparition(l, [this, l = l] { VideSous(l, true); });
    }
    Notes->setText(LFvadu9("0418btn"));
    btnCns->setText(LFvadu9("0336btn"));
    Enre->setText(LFvadu9("0088btn"));
    Fermer->setText(LFvadu9("0090btn"));
    Label12->setText(gTitreCli);
    Label12->adjustSize();
    Label13->setText(SigneDevise(vb::UCase(gDeviseCli.DevCod.trimmed())).prepend(u' '));
    InfoBulles({{Empl, "0112tip"},
                {LPays, "0502tip"},
                {LTer, "0920tip"},
                {LCou, "0154tip"},
                {LApp, "0156tip"},
                {LTit, "0096tip"},
                {LArt, "0504tip"},
                {LCru, "0816tip"},
                {LCnt, "0102tip"},
                {LMil, "0894tip"},
                {PUA, "0104tip"},
                {Qté, "0106tip"},
                {Achat, "0124tip"},
                {Apres, "0110tip"},
                {Avant, "0110tip"},
                {Garde, "2186tip"},
                {Notes, "0910tip"},
                {Enre, "0914tip"},
                {Fermer, "0906tip"}});
    ChargeImage(Fvadu2::ImageInterne(QSize(760, 480)));
    FormName->setVisible(gModeDev);
    Enre->setEnabled(false);
    SuitLaTaille(kLargeur, kHauteur, {LC}, {Im1, Label12, Etiquette9});
    Init_Listes();
    // The file must be open before a line is preselected, since the clicks that follow may look at
    // the cells chosen and empty them through CasesOubliees.
    m_fichier.Ouvre(TempPath() + QStringLiteral("Sorties.tmp"));
    gNbCasesSortie = 0;
    // The exit date is today at load; the next exits keep the date typed.
    DateDuJour(Dates());
    // Remembered because Form_Activate needs to know that the window was opened on a stock line,
    // and not just that some line is selected now.
    mPreselection = gSolIdSel != 0;
    if (!mPreselection)
        return;
    // A line that can no longer be read gives an empty record, so the ids looked for below are
    // then taken from blank data rather than from the previous selection.
    const Rec_Solde ligne = Solde_ParId(gSolIdSel).value_or(Rec_Solde{});
    gSolde = ligne;
    gClient = Client_ParId(ligne.Cli_Id).value_or(Rec_Client{});
    ChargeVinLigne(ligne);
    // The lists go from the top of the cascade down, because choosing a parent empties and refills
    // those under it: a vintage selected first would be lost when the country is chosen.
    mvt::SelectionneIds({{LPays, gPays.Pay_Id}, {LTer, gTerroir.Ter_Id}, {LApp, gApp.App_Id}, {LCru, gCru.Cru_Id},
                         {LCou, gCateg.Cat_Id}, {LCnt, gCont.Cnt_Id}, {LMil, gMill.Mil_Id}});
}

// Gathers the date fields and what goes with them for the shared date helpers. They receive the
// address of mSaisieBloquee, so a change made by code under that flag can be told from typing.
FenetreMvt::ChampsDates Fvadu9::Dates()
{
    return {Achat, Apres, Avant, Garde, Apo1, Apo2, QStringLiteral("Fvadu9"), 48, &mSaisieBloquee};
}

// Puts the focus where input should start: the quantity when a stock line is selected, the country
// otherwise. If the stack entry just above this window is Z4, the focus is left as it is. The
// index is checked first because the window may sit at the top of the stack's range.
void Fvadu9::Form_Activate()
{
    Appliquer_CouleurTitres();
    const QString dessus = gNivPile + 1 < kPileTaille ? gPile[gNivPile + 1] : QString();
    if (dessus != QLatin1String("Z4")) {
        if (gSolIdSel != 0) {
            // On a preselected line with a quantity typed and no cells listed, the balance is
            // worked out again, as the line may have changed while another window was in front.
            if (mvt::QuantiteSaisie(Qté->text()) != 0 && mPreselection && LC->count() == 0)
                AffSolde();
            Qté->setFocus();
        } else {
            LPays->setFocus();
        }
    }
    RevientPlace();
}

// Returns true without condition, so the window is never kept open from here; what must survive is
// saved first, and the cells file is closed last.
bool Fvadu9::Form_QueryUnload()
{
    RetientEtSauve();
    m_fichier.Ferme();
    return true;
}

void Fvadu9::Form_Unload() {}

QList<QLabel*> Fvadu9::TitresImage() const
{
    // Every caption of a field, the notice, the owner and the currency sign.
    QList<QLabel*> l = Legendes;
    l << Etiquette10 << Label12 << Label13;
    return l;
}


// ---- cascade ----------------------------------------------------------------

void Fvadu9::Init_Listes()
{
    // Brings the window back to its starting state. Containers and vintages are filled at once,
    // but the first country chosen empties them again through VideSous, and they are then refilled
    // with what exists for the wine.
    mvt::RemplitDe(LPays, ListePay);
    mvt::Remplit(LTer, [] {});
    mvt::Remplit(LCou, [] {});
    mvt::RemplitDe(LCnt, ListeCnt);
    mvt::RemplitDe(LMil, ListeMil);
    LC->clear();
    mChoixCases = false;
    Selection_Clear();
    mvt::Remplit(LApp, [] {});
    mvt::Remplit(LCru, [] {});
    for (QLabel* l : {LTit, LArt, Label8, Solde})
        l->clear();
    // The flag covers the clearing only. It must be lowered again before the user types, or the
    // date helpers would go on taking input for changes made by code.
    mSaisieBloquee = true;
    for (QLineEdit* t : {Qté, Garde, PUA, Apres, Avant, Apo1, Apo2})
        t->clear();
    mSaisieBloquee = false;
    btnCns->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{Notes, Apres, Avant, Garde, Apo1, Apo2})
        w->setEnabled(false);
}

// Offers the picker for each rack of the line in turn, and returns false as soon as one is
// cancelled. With two racks, a cancel in the first means the second is never shown. Racks already
// picked before the cancel stay in the file.
bool Fvadu9::ChoisitCasesDesCasiers()
{
    mChoixCases = true;
    m_choixAnnule = false;
    for (int i = 0; i < Empl->count() && !m_choixAnnule; ++i) {
        // Going through -1 makes the next call a real change of index even when that rack is
        // already the current one; Qt raises no signal when the index stays the same, and the
        // picker would not open.
        Empl->setCurrentIndex(-1);
        Empl->setCurrentIndex(i);
    }
    return !m_choixAnnule;
}

void Fvadu9::CasesOubliees()
{
    // Cells chosen for another wine never reach this one's save.
    if (m_fichier.Lit().empty() && gNbCasesSortie == 0)
        return;
    // Reopening the file on its own path is what empties it. The counter must follow at once, or
    // the save would compare the quantity with cells that are gone.
    m_fichier.Ouvre(m_fichier.chemin());
    gNbCasesSortie = 0;
}

// Clears whatever depends on list l, which itself keeps its choice. With optionnels true, the
// notes, date and year fields are also disabled until AffSolde finds a line again.
void Fvadu9::VideSous(QComboBox* l, bool optionnels)
{
    QComboBox* ordre[] = {LPays, LTer, LApp, LCru, LCou, LCnt, LMil};
    bool dessous = false;
    for (QComboBox* c : ordre) {
        if (dessous)
            mvt::Remplit(c, [] {});
        // Updated after the test, so that l is spared. For LApp, the first three lists are kept
        // and LCru, LCou, LCnt and LMil are emptied.
        dessous = dessous || c == l;
    }
    if (optionnels)
        for (QWidget* w : std::initializer_list<QWidget*>{Notes, Apres, Avant, Garde, Apo1, Apo2})
            w->setEnabled(false);
    mSaisieBloquee = true;
    for (QLineEdit* t : {Qté, PUA, Apres, Avant, Garde, Apo1, Apo2})
        t->clear();
    mSaisieBloquee = false;
    Solde->clear();
    Label8->clear();
    mvt::Remplit(Empl, [] {});
    LC->clear();
    btnCns->hide();
    // Title and article belong to the wine, so they go only when a list above the wine changes;
    // for LCru itself the click replaces them right after.
    if (l == LPays || l == LTer || l == LApp) {
        LTit->clear();
        LArt->clear();
    }
    CasesOubliees();
    Activer_Enregistrer();
}

// Chooses the only row of a list for the user. The selection raises that list's own click, which
// may do the same for the next, so one choice can run down several levels before the first handler
// returns. With no row or several, the user is left to choose.
void Fvadu9::Suivante(QComboBox* l)
{
    if (l->count() == 1)
        l->setCurrentIndex(0);
}

void Fvadu9::LPays_Click()
{
    // Index -1 comes from a list being emptied, not from a choice, and must not reload anything.
    if (LPays->currentIndex() < 0)
        return;
    // The row is looked up by its id. When nothing comes back, the handler stops before touching
    // the globals or the lists below.
    const std::optional<Rec_Pays> pays = listes::LigneChoisie(LPays, &Rec_Pays::Pay_Id, Pays_LitParId);
    if (!pays)
        return;
    gPays = *pays;
    gPayId = gPays.Pay_Id;
    // The ids under the country are reset before the regions are read, so that nothing of the
    // previous country is left in the shared selection.
    gTerId = gCatId = gAppId = gCruId = 0;
    VideSous(LPays, true);
    mvt::RemplitDe(LTer, ListeTerPay2);
    Suivante(LTer);
}

void Fvadu9::LTer_Click()
{
    if (LTer->currentIndex() < 0)
        return;
    // Same path as the country, one level down: look up, store in the globals, reset the ids
    // below, empty, then fill the appellations.
    const std::optional<Rec_Terroir> region = listes::LigneChoisie(LTer, &Rec_Terroir::Ter_Id, Terroir_LitParId);
    if (!region)
        return;
    gTerroir = *region;
    gTerId = gTerroir.Ter_Id;
    gCatId = gAppId = gCruId = 0;
    VideSous(LTer, true);
    mvt::RemplitDe(LApp, ListeAppTer);
    Suivante(LApp);
}

void Fvadu9::LApp_Click()
{
    // A blank appellation (a wine imported without one) is chosen like any other.
    if (LApp->currentIndex() < 0)
        return;
    const std::optional<Rec_App> app = listes::LigneChoisie(LApp, &Rec_App::App_Id, App_LitParId);
    if (!app)
        return;
    gApp = *app;
    gAppId = gApp.App_Id;
    VideSous(LApp, false);
    mvt::RemplitDe(LCru, ListeCruAppTer);
    Suivante(LCru);
}

void Fvadu9::LCru_Click()
{
    if (LCru->currentIndex() < 0)
        return;
    const std::optional<Rec_Cru> vin = listes::LigneChoisie(LCru, &Rec_Cru::Cru_Id, Cru_LitParId);
    if (!vin)
        return;
    gCru = *vin;
    gCruId = gCru.Cru_Id;
    // The title comes with the wine and is not chosen by the user. gTitId is set here, before the
    // article and title rows are loaded for display.
    gTitId = gCru.Tit_Id;
    VideSous(LCru, true);
    Vin_ChargeDuCru(gCru, VinArt | VinTitre);
    LArt->setText(gArt.ArtLib.trimmed());
    LTit->setText(gTitre.TitLib.str());
    mvt::RemplitDe(LCou, ListeCatCruCli2);
    Suivante(LCou);
}

void Fvadu9::LCou_Click()
{
    if (LCou->currentIndex() < 0)
        return;
    const std::optional<Rec_Categ> couleur = listes::LigneChoisie(LCou, &Rec_Categ::Cat_Id, Categ_LitParId);
    if (!couleur)
        return;
    gCateg = *couleur;
    gCatId = gCateg.Cat_Id;
    VideSous(LCou, true);
    mvt::RemplitDe(LCnt, ListeCntCru);
    // Several containers, or none, leave the choice to the user and bring the focus here, unless
    // the list is disabled or the user has already moved elsewhere.
    if (LCnt->count() == 1)
        LCnt->setCurrentIndex(0);
    else if (LCnt->isEnabled())
        Focus(LCnt);
}

void Fvadu9::LCnt_Click()
{
    if (LCnt->currentIndex() < 0)
        return;
    const std::optional<Rec_Cont> contenant = listes::LigneChoisie(LCnt, &Rec_Cont::Cnt_Id, Cont_LitParId);
    if (!contenant)
        return;
    gCont = *contenant;
    gCntId = gCont.Cnt_Id;
    // The optional fields are not disabled at this level: the vintage chosen next decides through
    // AffSolde whether there is a line to show.
    VideSous(LCnt, false);
    mvt::RemplitDe(LMil, ListeMilCruCnt);
    if (LMil->count() == 1)
        LMil->setCurrentIndex(0);
    else
        Focus(LMil);
}

// Shows the dates, keeping time and peak years held by gSolde. A stored zero means no value and
// leaves its field untouched, so callers must blank the fields first or a value of the previous
// line would remain. With controle true, years over four characters or above 2200 are cleared:
// 2200 stays, 2201 goes.
void Fvadu9::RemplitDates(bool controle)
{
    mSaisieBloquee = true;
    if (gSolde.Apres != 0)
        Apres->setText(mvt::MoisAffiche(gSolde.Apres));
    if (gSolde.Avant != 0)
        Avant->setText(mvt::MoisAffiche(gSolde.Avant));
    if (gSolde.QtéCnd != 0)
        Garde->setText(vb::Format(static_cast<qint64>(gSolde.QtéCnd), QStringLiteral("####")));
    QString a1, a2;
    // In a stock line both peak years are packed in MntOri, and QtéCnd, used just above, holds the
    // keeping time; neither is an amount or a quantity here.
    mvt::AnneesApogee(gSolde.MntOri, a1, a2);
    if (gSolde.MntOri != 0) {
        Apo1->setText(a1);
        Apo2->setText(a2);
    }
    if (controle)
        for (QLineEdit* a : {Apo1, Apo2})
            if (vb::Trim(a->text()).size() > 4 || vb::Val(a->text()) > 2200)
                a->clear();
    mSaisieBloquee = false;
    // Keeps the line as it was displayed. The save compares with it to find which values the user
    // really changed, so this must come after the fields are filled.
    RetientLigne(Dates(), gSolde);
}

// Last step of the cascade: the wine is now fully identified and its stock line can be shown. What
// was displayed or picked for the previous vintage is wiped first, cells included, since they
// belong to another line.
void Fvadu9::LMil_Click()
{
    if (LMil->currentIndex() < 0)
        return;
    const std::optional<Rec_Mill> millesime = listes::LigneChoisie(LMil, &Rec_Mill::Mil_Id, Mill_LitParId);
    if (!millesime)
        return;
    gMill = *millesime;
    gMilId = gMill.Mil_Id;
    mSaisieBloquee = true;
    for (QLineEdit* t : {Qté, PUA, Garde, Apo1, Apo2})
        t->clear();
    Apres->setText(QStringLiteral("__/____"));
    Avant->setText(QStringLiteral("__/____"));
    mSaisieBloquee = false;
    Solde->clear();
    Label8->clear();
    btnCns->hide();
    mvt::Remplit(Empl, [] {});
    LC->clear();
    CasesOubliees();
    gSortie.QtéCnt = 0;
    // Lowered around AffSolde, which selects the first rack, and raised afterwards so that a rack
    // chosen by the user opens the picker.
    mChoixCases = false;
    AffSolde();
    mChoixCases = true;
    if (gSoldeAffiche == 0) {
        RetientLigne(Dates(), gSolde);
        return;
    }
    Solde->setText(QString::number(gSoldeAffiche));
    btnCns->show();
    RemplitDates(true);
    Aff_Classement();
    // When the focus does move, the quantity's own focus handler reads and shows the line once
    // more.
    Focus(Qté);
}

// Reads the current stock line and works out the balance left once the typed quantity is taken: 12
// bottles with 3 typed give 9 in gSoldeAffiche. The callers display that figure themselves. A line
// that is absent or has no bottles is told to the user and gives a balance of 0.
void Fvadu9::AffSolde()
{
    mvt::Remplit(Empl, [] {});
    const std::optional<Rec_Solde> ligne = Solde_Courante();
    gSolde = ligne.value_or(Rec_Solde{});
    if (!ligne || gSolde.QtéCnt == 0) {
        const QString section = strFormTrt;
        AffMessage(Lire_Lang(QStringLiteral("FVadu90364mes")), 48, QString());
        strFormTrt = section;
        // 99 marks that no usable line was found. Qté_LostFocus tests it and returns early, so the
        // same message does not come up again when the field is left.
        gTypeCourant = 99;
        gSoldeAffiche = 0;
        return;
    }
    // A line is shown again: leaving the quantity refreshes the balance from now on.
    gTypeCourant = 0;
    PUA->setText(mvt::PrixAffiche(gSolde.PrixUn, gDeviseCli.Decim));
    int32_t solde = 0;
    // The subtraction is done in double and then brought back to 32 bits, so a very large quantity
    // typed cannot overflow the integer on the way.
    mvt::Entier32(double(gSolde.QtéCnt) - mvt::QuantiteSaisie(Qté->text()), solde);
    gSoldeAffiche = solde;
    for (QWidget* w : std::initializer_list<QWidget*>{Notes, Apres, Avant, Garde, Apo1, Apo2})
        w->setEnabled(true);
    RemplitCasiers();
    // The line found becomes the current one for the code that works from the shared selection.
    gSolId = gSolde.Sol_Id;
}

void Fvadu9::RemplitCasiers()
{
    // The first rack chosen by code never opens the picker, whoever calls.
    const bool choix = mChoixCases;
    // The caller's value is put back at the end rather than forced to true, because this also runs
    // from DemandeCases, where the flag must come out as it went in.
    mChoixCases = false;
    if (gPlan)
        mvt::RemplitDe(Empl, ListeRngSol2);
    // A line in no rack shows its storage text, racks in use or not.
    m_emplTexte = Empl->count() == 0;
    if (m_emplTexte)
        Empl->addItem(gSolde.Empl.trimmed());
    Empl->setCurrentIndex(0);
    mChoixCases = choix;
}

void Fvadu9::Aff_Classement()
{
    gClaVin = ClaVin_ParCle(CleVinCourante()).value_or(Rec_ClaVin{});
    // A wine with no classification leaves Label8 as it is; the callers' clearing beforehand is
    // what makes it blank.
    if (gClaVin.Cla_Id == 0)
        return;
    gClassement = Classement_ParId(gClaVin.Cla_Id).value_or(Rec_Classement{});
    Label8->setText(gClassement.ClaLib.str());
}

// Entering the quantity shows the line afresh, as another user may have changed it since the
// vintage was chosen. The date fields are blanked before RemplitDates, which skips values stored
// as zero.
void Fvadu9::Qté_GotFocus()
{
    // No wine chosen yet: there is no stock line to show.
    if (LMil->currentIndex() < 0)
        return;
    gSortie.QtéCnt = 0;
    mChoixCases = false;
    AffSolde();
    Solde->setText(QString::number(gSoldeAffiche));
    btnCns->setVisible(gSoldeAffiche != 0);
    for (QWidget* w : std::initializer_list<QWidget*>{Apres, Avant, Garde, Apo1, Apo2})
        w->setEnabled(true);
    mSaisieBloquee = true;
    Apres->setText(QStringLiteral("__/____"));
    Avant->setText(QStringLiteral("__/____"));
    Garde->clear();
    mSaisieBloquee = false;
    if (gSoldeAffiche == 0) {
        Solde->clear();
        mChoixCases = true;
        RetientLigne(Dates(), gSolde);
        return;
    }
    RemplitDates(false);
    mChoixCases = true;
}

// Brings the balance in line with the quantity just typed. With 6 cells picked and the quantity
// lowered to 4, the whole pick is dropped, as nothing tells which 4 cells to keep; a quantity of 6
// or more leaves it alone.
void Fvadu9::Qté_LostFocus()
{
    // Never more cells than bottles: a quantity lowered below the cells chosen drops them.
    const int32_t quantite = mvt::QuantiteSaisie(Qté->text());
    if (gNbCasesSortie > quantite) {
        CasesOubliees();
        LC->clear();
    }
    if (gTypeCourant == 99 || LMil->currentIndex() < 0)
        return;
    mChoixCases = false;
    AffSolde();
    mChoixCases = true;
    // A balance of zero is shown as a blank, and the button on the line is hidden with it.
    Solde->setText(gSoldeAffiche != 0 ? QString::number(gSoldeAffiche) : QString());
    btnCns->setVisible(gSoldeAffiche != 0);
}

// The save button follows the quantity and the seven lists. It is called from each place that
// changes one of them, since signals blocked by code would not bring it up to date.
void Fvadu9::Activer_Enregistrer()
{
    Enre->setEnabled(SaisieComplete(Qté, {LPays, LTer, LApp, LCru, LCou, LCnt, LMil}));
}

// Hands the controls to the checks and notes window shared with entries; entree set to false is
// what marks this as an exit.
ControlesMouvement Fvadu9::Controles()
{
    ControlesMouvement c;
    c.entree = false;
    c.LPays = LPays;
    c.LTer = LTer;
    c.LApp = LApp;
    c.LCru = LCru;
    c.LCou = LCou;
    c.LCnt = LCnt;
    c.LMil = LMil;
    c.Qté = Qté;
    c.Solde = Solde;
    c.Notes = Notes;
    return c;
}

// ---- cells ------------------------------------------------------------------

void Fvadu9::Empl_Click()
{
    // The picker opens only for a real rack, with a plan in use and the choice allowed by
    // mChoixCases. The index is -1 each time the selection is reset, and nothing but the save
    // button is then updated.
    if (Empl->currentIndex() >= 0 && gPlan && mChoixCases && !m_emplTexte) {
        const int32_t quantite = mvt::QuantiteSaisie(Qté->text());
        if (quantite > 0) {
            const QString nom = TexteChoisi(Empl);
            gRng.Nom = nom;
            gFicRngmnt = CheminRngmnt();
            Rng_FindByNom(gRng, true);
            // The candidates: the line's cells in this rack.
            ui::StringListSink cellules;
            // The list goes in with the candidate cells and comes back from the picker holding
            // those chosen.
            ListeRDtSolRng(cellules);
            // Choosing a rack again replaces its cells; a cancelled choice keeps them.
            const std::vector<mvt::Rec_CaseMvt> avant = m_fichier.CasesChoisies();
            // The rack's earlier cells are taken out before counting, so the picker receives only
            // what the other racks already provide. With 6 bottles, 2 cells from A and 3 from B,
            // reopening B passes 2; counting B's old cells would leave too little room for the new
            // choice.
            m_fichier.EffaceRangement(nom);
            gNbCasesSortie = static_cast<int32_t>(m_fichier.CasesChoisies().size());
            if (FvaduZ4::Choisit(cellules.texts, quantite, gNbCasesSortie, Empl->count(), this)) {
                for (const QString& c : cellules.texts)
                    m_fichier.Ajoute({nom, c});
            } else {
                m_choixAnnule = true;
                // On a cancel the file is emptied and rebuilt from the copy taken before, in the
                // same order, and the displayed list goes back to this rack's own cells. In the
                // example of 2 and 3 cells, the count returns to 5.
                m_fichier.Ouvre(m_fichier.chemin());
                cellules.texts.clear();
                for (const mvt::Rec_CaseMvt& c : avant) {
                    m_fichier.Ajoute(c);
                    if (vb::Trim(c.NomRng) == vb::Trim(nom))
                        cellules.texts << vb::Trim(c.Cellule);
                }
            }
            LC->clear();
            LC->addItems(cellules.texts);
            gNbCasesSortie = static_cast<int32_t>(m_fichier.CasesChoisies().size());
            // Deselecting lets the same rack be chosen again, which would otherwise raise no
            // change. Signals are blocked so that this reset does not come back into the handler.
            const bool b = Empl->blockSignals(true);
            Empl->setCurrentIndex(-1);
            Empl->blockSignals(b);
        } else {
            AffMessage(LFvadu9("0388mes"), 64, QString());
        }
    }
    Activer_Enregistrer();
}

// ---- buttons ----------------------------------------------------------------

void Fvadu9::btnCns_Click()
{
    // A command reached by its access key leaves the list without a leave.
    ChoixTape(false);
    OuvreFicheLigne();
}

void Fvadu9::Notes_Click()
{
    ChoixTape(false);
    OuvreNotes(Controles());
}

// ---- save -------------------------------------------------------------------

void Fvadu9::EcrireSortie(int32_t quantite, double prix, const Rec_Devise& cli, QString& etape,
                          bool& caseAbsente, bool& insuffisant, mvt::Rec_CaseMvt& caseRefusee,
                          QStringList& changees)
{
    // Nothing is kept without the Commit at the end. Each refusal sets its flag and returns before
    // it, so a cell refused halfway does not leave an exit written with its balance unchanged or
    // its cells half freed. Enregistrer_Sortie reads the flags and tells the user.
    Transaction tr;
    // The line and its cells are read again under the write lock: the balance
    // must still cover the exit, whatever other users did meanwhile.
    mvt::RelitLignes();
    const std::optional<Rec_Solde> ligne = Solde_Courante();
    Rec_Solde stockee = ligne.value_or(Rec_Solde{});
    gSolde = stockee;
    if (!ligne || stockee.QtéCnt < quantite) {
        insuffisant = true;
        return;
    }
    // Only the values the user changed in the window are written over the
    // line as stored now; one another user changed too since is told.
    Rec_Solde lue = LigneLue(stockee);
    changees = Solde_Fusionne(lue, LigneSaisie(Dates(), lue), stockee);
    if (!changees.isEmpty()) {
        m_ligneLue = lue;
        return;
    }
    etape = QStringLiteral("Sortie");
    // The record is blanked, then given the ids of the selection, then its own values; in another
    // order the clearing would wipe what was set.
    Sortie_Clear();
    IdsSelection(gSortie);
    gSortie.QtéCnt = quantite;
    gSortie.QtéCnd = 0;
    gSortie.PrixUn = prix;
    // The owner's currency is the reference one when its rate is exactly 1, whatever its code.
    if (cli.Taux == 1) {
        gSortie.PrixUE = prix;
        gSortie.DevOri = cli.DevCod;
    } else {
        ConvDevise(gSortie, cli);
    }
    gSortie.MntOri = 0;
    gSortie.Date = gDateDebut;
    // The date is also stored as text that sorts by itself: 5 March 2024 gives "20240305" here and
    // "202403" for the month.
    gSortie.Dat1 = vb::FormatDate(gDateDebut, QStringLiteral("yyyymmdd"));
    gSortie.Dat2 = vb::FormatDate(gDateDebut, QStringLiteral("yyyymm"));
    // When set, this hook is called before each kind of write with the name of the step about to
    // run.
    if (mvt::gAvantEcriture)
        mvt::gAvantEcriture(etape);
    Sortie_AddNew(gSortie);
    gRafMenuCar = QStringLiteral("1");
    etape = QStringLiteral("Solde");
    // The exit keeps its own price; the bottles left keep theirs.
    gSolde = stockee;
    gSolde.QtéCnt -= quantite;
    if (mvt::gAvantEcriture)
        mvt::gAvantEcriture(etape);
    Solde_Enregistre(gSolde);
    if (gPlan) {
        etape = QStringLiteral("Rangement");
        int32_t liberees = 0;
        for (const mvt::Rec_CaseMvt& c : m_fichier.CasesChoisies()) {
            // A cell that is empty, or holds another wine, is refused alike.
            if (!CaseOccupee(c) || gRDt.Sol_Id != gSolde.Sol_Id) {
                caseAbsente = true;
                caseRefusee = c;
                return;
            }
            if (mvt::gAvantEcriture)
                mvt::gAvantEcriture(etape);
            RDt_Delete();
            ++liberees;
        }
        // Cells given to the line since the user was asked (another user
        // placing its bottles) beyond the bottles left: he is asked again.
        if (quantite != liberees) {
            const int32_t reste = RDt_ResteARanger(gSolde.Sol_Id);
            // The sum gives the cells the line held before this save, reste being bottles left
            // minus cells still held. With 10 bottles left, reste at -2 and none freed, it had 12.
            // If the user was asked when there were 11, he is asked again; if he had seen 12, his
            // answer stands and the save goes on.
            if (reste < 0 && gSolde.QtéCnt - reste + liberees > m_casesVues) {
                m_casesVenues = true;
                return;
            }
        }
    }
    tr.Commit();
}

// Settles which cells the exit frees, and returns false when the save must stop with the input
// kept. m_casesVues records how many cells the line had when the user answered, which EcrireSortie
// compares under the lock. Without a rack plan there is nothing to ask.
bool Fvadu9::DemandeCases(int32_t quantite, bool venues)
{
    m_casesVues = 0;
    if (!gPlan)
        return true;
    if (gNbCasesSortie > quantite) {
        // Never more cells freed than bottles taken out.
        const int r = ui::MsgBox(Lire_Lang(QStringLiteral("Fvadu91214mes"),
                                           {{QStringLiteral("|1"), QString::number(gNbCasesSortie)},
                                            {QStringLiteral("|2"), QString::number(quantite)}}),
                                 ui::vbYesNo | ui::vbQuestion, TitreMessage(this));
        if (r != ui::vbYes)
            return false;
        // The old pick is forgotten before the racks are offered again, so the new one starts from
        // zero and cannot go over the quantity because of cells already counted.
        CasesOubliees();
        if (!ChoisitCasesDesCasiers())
            return false;
        m_casesVues = RDt_NbCasesSol(gSolde.Sol_Id);
    } else if (quantite != gNbCasesSortie && (m_casesVues = RDt_NbCasesSol(gSolde.Sol_Id)) > 0) {
        // Asked only for a line that has bottles in a rack, its racks as they
        // are now (another user may have placed its bottles since it was
        // shown); cells met by a save are told first.
        RemplitCasiers();
        const int r = ui::MsgBox((venues ? LFvadu9("1216mes") + QStringLiteral("\r\n") : QString()) +
                                     LFvadu9("1212mes"),
                                 ui::vbYesNoCancel | ui::vbQuestion, TitreMessage(this));
        // Cancel stops the save, No goes on with the cells picked so far, if any, and Yes opens
        // the pickers.
        if (r == ui::vbCancel)
            return false;
        // A picker cancelled stores nothing: the exit stays as typed.
        if (r == ui::vbYes && !ChoisitCasesDesCasiers())
            return false;
    }
    return true;
}

// Checks the input, writes the exit and clears the window for the next one. The checks run from
// the fields to the question on cells, so the user is not asked to pick cells for an entry that
// would be refused anyway.
void Fvadu9::Enregistrer_Sortie()
{
    ChoixTape(false);
    Solde_Clear();
    Solde_FindCurrent(gSolde);
    Controle_Saisie(Controles(), true);
    if (gSaisieInvalide != 0)
        return;
    if (!ControleDates(Dates()))
        return;
    double prix = 0;
    if (!PrixValide(PUA, prix))
        return;
    int32_t quantite = 0;
    mvt::QuantiteValide(Qté->text(), quantite);
    if (!DemandeCases(quantite, false))
        return;
    // The owner's currency at its rate on the exit's date.
    const Rec_Devise cli =
        Devise_CliEnVigueur(gDeviseCli, vb::FormatDate(gDateDebut, QStringLiteral("yyyymmdd")));
    // An exit needs a rate that can convert its price, so an unusable one stops the save before
    // anything is written.
    if (!TauxUtilisable(cli.Taux)) {
        AffMessage(TexteEntree("1994mes"), 48, QString());
        return;
    }
    RapportEcriture rapport{QStringLiteral("FVadu9"), QStringLiteral("Fvadu9"), {}, QStringLiteral("Sortie"),
                            QStringLiteral("Transaction_Erreur"), true};
    bool caseAbsente = false, insuffisant = false;
    mvt::Rec_CaseMvt caseRefusee;
    QStringList changees;
    bool ecrit = false;
    // Repeats the write while it meets cells that arrived since the user was asked and he answers
    // again. Each new answer refreshes m_casesVues, so the loop goes round again only if still
    // more cells have come in between.
    do {
        rapport.saisie = SaisieDe(this);
        ecrit = EcritAvecReprise(
            [&] {
                // The block may be run more than once when a write is retried, so the outcomes of
                // the previous attempt are reset inside it and not before it. The step passed to
                // EcrireSortie belongs to the report, which thus names where a failure happened.
                caseAbsente = insuffisant = m_casesVenues = false;
                changees.clear();
                EcrireSortie(quantite, prix, cli, rapport.etape, caseAbsente, insuffisant, caseRefusee, changees);
            },
            [] {
                Sortie_Close();
                Solde_Close();
            },
            rapport);
    } while (m_casesVenues && DemandeCases(quantite, true));
    // Given up at the question: nothing stored, the input kept.
    if (m_casesVenues)
        return;
    // The refusals are tested before ecrit: in these cases the block ended without an error, yet
    // without a commit, so ecrit alone does not prove that the exit was stored.
    if (caseAbsente) {
        AffMessage(MessageCase("Fvadu91136mes", caseRefusee), 64, QString());
        Empl->setFocus();
        return;
    }
    if (insuffisant) {
        AffMessage(Lire_Lang(QStringLiteral("MVadu10390mes")), 16, QString());
        Qté->setFocus();
        return;
    }
    // gSolde still holds the line as read during the save, so the values shown are those another
    // user stored. The captions are given in the order of the fields: the two dates, the keeping
    // time, the peak years.
    if (!changees.isEmpty()) {
        auto legende = [this](const char* nom) { return findChild<QLabel*>(QLatin1String(nom)); };
        DitChangeesAilleurs(ValeursLigne(changees, gSolde,
                                         {legende("Label10"), legende("Label2"), legende("Label1"),
                                          legende("Label11")}));
        return;
    }
    // Not saved (reported): the window keeps the user's input for another try.
    if (!ecrit)
        return;
    if (gMesCnf)
        AffMessage(LFvadu9("0158mes"), 64, TitreMessage(this));
    // Cleared for the next exit.
    Qté->clear();
    PUA->clear();
    Solde->clear();
    btnCns->hide();
    LArt->clear();
    LTit->clear();
    // Signals are blocked so that dropping the seven choices does not run the change handlers one
    // after the other.
    for (QComboBox* l : {LPays, LTer, LCou, LApp, LCru, LCnt, LMil}) {
        const bool b = l->blockSignals(true);
        l->setCurrentIndex(-1);
        l->blockSignals(b);
    }
    // Without a stock line selected, the lists are filled again from the start. Otherwise their
    // rows are left as they are and only the choices are dropped.
    if (gSolIdSel == 0)
        Init_Listes();
    VideDates(Dates());
    mvt::Remplit(Empl, [] {});
    LC->clear();
    mChoixCases = false;
    Selection_Clear();
    Label8->clear();
    LPays->setFocus();
    gRafraichirEtat = true;
    gNbCasesSortie = 0;
    if (!gFicRngmnt.isEmpty())
        QFile::remove(gFicRngmnt);
    // Empties the cells file to match the counter reset just above; cells left in it would be
    // freed again by the next exit.
    m_fichier.Ouvre(m_fichier.chemin());
    Activer_Enregistrer();
}

// Opens the window on a stock line. Form_Load takes a selected id of zero as no line chosen and
// leaves the cascade for the user to fill.
Fvadu9* Ouvrir_Fvadu9(int32_t solIdSel, QWidget* parent)
{
    return OuvreMouvement<Fvadu9>(solIdSel, parent);
}
