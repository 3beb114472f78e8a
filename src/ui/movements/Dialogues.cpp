/*
 * Runs four small dialogs of the stock movements: a short code, a container volume, a new unit
 * price and a storage place. A common base loads the texts, restores the window's place from the
 * settings and saves it again on closing. The first two hand their answer back through gCodeAbrege
 * and gVolContenant, empty when the user gives up. The other two keep a copy of the stock line as
 * shown and pass their change to EcritLigne, which merges it into the line as stored now. Both
 * need the current stock line to be chosen before they open.
 */
#include "ui/movements/Dialogues.h"

#include <QtCore/QDate>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <cmath>
#include <functional>

#include "app/EcritureReprise.h"
#include "base/EtatRapport.h"
#include "base/Langue.h"
#include "base/Nombres.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "base/Saisie.h"
#include "base/Selection.h"
#include "db/TableSet.h"
#include "db/access/Setting.h"
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Categ.h"
#include "db/access/Client.h"
#include "db/access/Cont.h"
#include "db/access/Cru.h"
#include "db/access/Devise.h"
#include "db/access/Mill.h"
#include "db/access/Solde.h"
#include "db/access/Titre.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"
#include "ui/movements/Mouvements.h"

namespace {

// In each frame the design height comes before the width, in twips, then the two width-to-height
// ratios used by Maximisee. The flag after them makes the design size a minimum; FvaduL1 alone has
// it off, and so alone saves and restores its window state.
const CadreDialogue kL{"FvaduL", "FvaduL", "", 3585, 7350, 7350.0 / 3585, 7350.0 / 3585, true, kAideFvaduL};
const CadreDialogue kL1{"FvaduL1", "FvaduL1", "", 3585, 7350, 2.2, 7350.0 / 3585, false, kAideFvaduL1};
const CadreDialogue kB1{"FvaduB1", "FVaduB1", "B1", 4065, 7605, 7605.0 / 4065, 7605.0 / 4065, true, kAideFvaduB1};
const CadreDialogue kW3{"FvaduW3", "FvaduW3", "W3", 3600, 7710, 7710.0 / 3600, 7710.0 / 3600, true, kAideFvaduW3};

// The window state as the settings keep it: 0 normal, 1 minimised, 2 maximised.
int EtatFenetre(Qt::WindowStates e)
{
    // Minimised is tested first, so a window carrying both flags counts as 1.
    return (e & Qt::WindowMinimized) ? 1 : (e & Qt::WindowMaximized) ? 2 : 0;
}

int Rond(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

QLabel* Etiquette(QWidget* p, const char* nom, int x, int y, int w, int h)
{
    return ui::NouveauControle<QLabel>(p, nom, x, y, w, h);
}

QPushButton* Bouton(QWidget* p, const char* nom, int x, int y, int w)
{
    return ui::NouveauControle<QPushButton>(p, nom, x, y, w, 450);
}

}  // namespace

DialogueMvt::DialogueMvt(const CadreDialogue& cadre, QWidget* parent)
    : FormBase(QString::fromLatin1(cadre.nom), QString::fromLatin1(cadre.pile), parent), m_cadre(cadre)
{
    setFont(ui::Police(QStringLiteral("Tahoma"), 8.25));
    setHelpContextID(cadre.aide);
}

// The prefix keeps the places of one dialog apart from another's. Form_Load and Form_QueryUnload
// must use the same suffixes, or a saved value is not found again.
QString DialogueMvt::cle(const char* suffixe) const
{
    return QString::fromLatin1(m_cadre.cles) + QLatin1String(suffixe);
}

// Gives the largest centred rectangle that keeps the dialog's proportions. On a screen of 28800 by
// 16200 with ratio 7350/3585, the full width needs a height of 14047, which fits, so the top is
// 2153 / 2 = 1076. If only 12000 were available in height, the width would be 24603 and the left
// 2098.
QRect DialogueMvt::Maximisee(const CadreDialogue& c, const QSize& e)
{
    const int a = Rond(e.width() / c.rapport1);
    if (e.height() >= a)
        return QRect(0, Rond(e.height() - a) / 2, e.width(), a);
    const int w = Rond(e.height() * c.rapport2);
    return QRect(Rond(e.width() - w) / 2, 0, w, e.height());
}

// With the floor set, a place above or left of the screen's origin becomes 0 and a size below the
// design is raised to it: for FvaduB1, a saved width of 6000 gives 7605 and a top of -300 gives 0.
// Without the floor, the values pass unchanged.
QRect DialogueMvt::GeometrieLue(const CadreDialogue& c, int haut, int gauche, int largeur, int hauteur)
{
    if (c.plancher) {
        haut = haut < 1 ? 0 : haut;
        gauche = gauche < 1 ? 0 : gauche;
        largeur = std::max(largeur, c.largeur);
        hauteur = std::max(hauteur, c.hauteur);
    }
    return QRect(gauche, haut, largeur, hauteur);
}

void DialogueMvt::Form_Load()
{
    Textes();
    ui::SetWindowSizeTw(this, m_cadre.largeur, m_cadre.hauteur);
    // The first time, centred on the screen.
    ui::MoveWindowTw(this, (ui::ScreenWidthTwips() - m_cadre.largeur) / 2,
                     (ui::ScreenHeightTwips() - m_cadre.hauteur) / 2);
    // Keeps changeEvent from reacting to state changes made during loading; it is set back once
    // the final place is known. The controls are registered just below while the window still has
    // its design size, before the saved one is applied.
    m_redimOK = false;
    m_ControlPos.Init(this);
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        m_ControlPos.AddProp(w);
    // Places and sizes of any screen; anything else gives the design size, centred.
    const int ecranL = ui::ScreenWidthTwips();
    const int ecranH = ui::ScreenHeightTwips();
    auto lit = [this](const char* s, int defaut, int min) {
        return Setting_LitEntier(gSetting, cle(s), defaut, min, kPlaceMaxTw);
    };
    const auto haut = lit("Top", ui::WindowTopTw(this), -kPlaceMaxTw);
    const auto gauche = lit("Left", ui::WindowLeftTw(this), -kPlaceMaxTw);
    // A window of no size cannot be seen nor taken.
    const auto largeur = lit("W", m_cadre.largeur, 1);
    const auto hauteur = lit("H", m_cadre.hauteur, 1);
    // The four values are taken together or not at all: one that is unusable, such as a width of
    // 0, drops the other three too, so an old place is not mixed with a default size.
    const bool lus = haut && gauche && largeur && hauteur;
    const QRect g = lus ? GeometrieLue(m_cadre, *haut, *gauche, *largeur, *hauteur)
                        : QRect((ecranL - m_cadre.largeur) / 2, (ecranH - m_cadre.hauteur) / 2, m_cadre.largeur,
                                m_cadre.hauteur);
    // Qt's minimum size covers the inside of the window, while the design size includes the frame,
    // hence the subtraction.
    if (m_cadre.plancher)
        setMinimumSize(vb::twipsToPx(m_cadre.largeur - ui::kCadreLargeurTw),
                       vb::twipsToPx(m_cadre.hauteur - ui::kCadreHauteurTw));
    ui::SetWindowSizeTw(this, g.width(), g.height());
    if (!m_cadre.plancher) {
        // A dialog left minimised opens in its normal state.
        const auto etat = Setting_LitEntier(gSetting, cle("S"), EtatFenetre(windowState()), 0, 2);
        // State 1, or a value that could not be read, leaves the window normal.
        if (etat == 2)
            setWindowState(Qt::WindowMaximized);
    }
    ui::MoveWindowTw(this, g.left(), g.top());
    m_haut = g.top();
    m_gauche = g.left();
    m_redimOK = true;
}

// A minimised or maximised window is left alone, since moving it to the remembered place only
// makes sense in the normal state.
void DialogueMvt::Form_Activate()
{
    if (windowState() == Qt::WindowNoState)
        ui::MoveWindowTw(this, m_gauche, m_haut);
}

// Replaces a real maximise by a normal window of the largest size that keeps the proportions.
// Clearing the maximised flag raises another state change, so m_redimOK is false meanwhile to stop
// this method from answering itself, and gRedimActif is off until the new rectangle is ready.
void DialogueMvt::changeEvent(QEvent* e)
{
    FormBase::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange || !m_redimOK)
        return;
    if (windowState() & Qt::WindowMaximized) {
        m_redimOK = false;
        gRedimActif = false;
        setWindowState(windowState() & ~Qt::WindowMaximized);
        const QRect r = Maximisee(m_cadre, QSize(ui::ScreenWidthTwips(), ui::ScreenHeightTwips()));
        gRedimActif = true;
        ui::SetWindowSizeTw(this, r.width(), r.height());
        ui::MoveWindowTw(this, r.left(), r.top());
        m_redimOK = true;
    }
}

void DialogueMvt::mouseDoubleClickEvent(QMouseEvent*)
{
    if (m_cadre.pile[0] == 0 && !m_cadre.plancher)
        return;  // the volume dialog has no double-click
    ui::SetWindowSizeTw(this, m_cadre.largeur, m_cadre.hauteur);
    ui::MoveWindowTw(this, (ui::ScreenWidthTwips() - m_cadre.largeur) / 2,
                     (ui::ScreenHeightTwips() - m_cadre.hauteur) / 2);
}

// Saves the window's place and lets it close. An override that may refuse has to do so before
// calling this, or the settings are written for a dialog that stays open.
bool DialogueMvt::Form_QueryUnload()
{
    // The place is read only in the normal state; otherwise the last remembered one is saved, so
    // that a minimised or maximised window does not overwrite it.
    if (windowState() == Qt::WindowNoState) {
        m_haut = ui::WindowTopTw(this);
        m_gauche = ui::WindowLeftTw(this);
    }
    Setting_Save(gSetting, cle("Top"), QString::number(m_haut));
    Setting_Save(gSetting, cle("W"), QString::number(ui::WindowWidthTw(this)));
    Setting_Save(gSetting, cle("H"), QString::number(ui::WindowHeightTw(this)));
    Setting_Save(gSetting, cle("Left"), QString::number(m_gauche));
    if (!m_cadre.plancher)
        Setting_Save(gSetting, cle("S"), QString::number(EtatFenetre(windowState())));
    // An open settings recordset is queried again so that it takes in the values just saved.
    if (gEtatSetting.Ouvert != 0)
        gEtatSetting.Rs->Requery();
    return true;
}

void DialogueMvt::Form_Unload() {}

// ---- one value of a new entry -------------------------------------------------

DialogueValeur::DialogueValeur(const CadreDialogue& cadre, const char* nomSaisie, QWidget* parent)
    : DialogueMvt(cadre, parent)
{
    Label1 = Etiquette(this, "Label1", 240, 300, 6780, 900);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Saisie = new QLineEdit(this);
    Saisie->setObjectName(QString::fromUtf8(nomSaisie));
    Saisie->setAlignment(Qt::AlignCenter);
    ui::SetGeometryTw(Saisie, 2655, 1380, 1800, 360);
    SelectionneAuFocus({Saisie});
    Enre = Bouton(this, "Enre", 1725, 2160, 1800);
    Abandon = Bouton(this, "Abandon", 3825, 2160, 1800);
    Enre->setDefault(true);
    setBoutonDefaut(Enre);
    setBoutonAnnuler(Abandon);
    // m_repondu is set before close() because the closing methods read it: FvaduL1 checks the
    // volume only for an answer, and Form_Unload hands the text over only then.
    connect(Enre, &QPushButton::clicked, this, [this] {
        m_repondu = true;
        // A refused answer keeps the dialog open; closing it later gives up.
        if (!close())
            m_repondu = false;
    });
    // Closes without marking an answer, so Form_Unload hands back an empty text and FvaduL1 skips
    // its check.
    connect(Abandon, &QPushButton::clicked, this, [this] { close(); });
}

// The section is the prefix of the text keys: FvaduL with 0088btn looks up FvaduL0088btn. The
// label comes ready-made from the caller, and tooltips are set only when gInfoBulles is on.
void DialogueValeur::TextesValeur(const QString& section, const QString& libelle)
{
    Intitule(this, Lire_Lang(section + QStringLiteral("0057Tit")));
    Label1->setText(libelle);
    Enre->setText(Lire_Lang(section + QStringLiteral("0088btn")));
    Abandon->setText(Lire_Lang(section + QStringLiteral("0322btn")));
    if (gInfoBulles) {
        Enre->setToolTip(Lire_Lang(section + QStringLiteral("0914tip")));
        Abandon->setToolTip(Lire_Lang(section + QStringLiteral("1002tip")));
    }
}

// ---- short code ---------------------------------------------------------------

FvaduL::FvaduL(QWidget* parent) : DialogueValeur(kL, "Lab", parent)
{
    Lab = Saisie;
    Lab->installEventFilter(this);
}

void FvaduL::Textes()
{
    TextesValeur(QStringLiteral("FvaduL"), gLibSaisie);
}

bool FvaduL::eventFilter(QObject* o, QEvent* e)
{
    if (o == Lab && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // At most 8 characters; editing keys still pass.
        const bool edition = k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete ||
                             k->key() == Qt::Key_Left || k->key() == Qt::Key_Right ||
                             k->key() == Qt::Key_Home || k->key() == Qt::Key_End || k->key() == Qt::Key_Tab ||
                             k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter ||
                             k->key() == Qt::Key_Escape || k->text().isEmpty();
        // With 7 characters one more is accepted; with 8 the key is refused. Outer spaces do not
        // count, and a selection lets the key through because typing replaces it. Returning true
        // keeps the key from reaching the field.
        if (!edition && vb::Trim(Lab->text()).size() > 7 && !Lab->hasSelectedText()) {
            ui::Beep();
            return true;
        }
    }
    return DialogueMvt::eventFilter(o, e);
}

// The text is handed over as typed, without trimming.
void FvaduL::Form_Unload()
{
    gCodeAbrege = m_repondu ? Lab->text() : QString();
}

// ---- container volume ---------------------------------------------------------

FvaduL1::FvaduL1(QWidget* parent) : DialogueValeur(kL1, "Vol", parent)
{
    Vol = Saisie;
}

void FvaduL1::Textes()
{
    TextesValeur(QStringLiteral("FvaduL1"), gLibContenant);
}

// Returning false makes close() fail, and the Enre handler then clears m_repondu. The check comes
// before the base method so that a refused answer saves no window place, and the text is selected
// to be typed over.
bool FvaduL1::Form_QueryUnload()
{
    // An answer stays open until the volume can be stored; giving up always closes.
    if (m_repondu) {
        const NombreLu lu = LitNombre(Vol->text(), kFormeVolume, MarqueUtilisateur());
        if (!lu.ok()) {
            AffMessage(
                MessageNombre(MessageBorne(QStringLiteral("FvaduL11272mes"), kFormeVolume), lu, Vol->text()),
                48, QString());
            Vol->selectAll();
            Vol->setFocus();
            return false;
        }
    }
    return DialogueMvt::Form_QueryUnload();
}

// The volume travels as the user's own text, with their decimal mark, not as the number checked
// above.
void FvaduL1::Form_Unload()
{
    gVolContenant = m_repondu ? Vol->text() : QString();
}

namespace {
// The dialog lives on the stack for the whole call, so its answer is read before it is destroyed.
// True means the answer was accepted; its text is then in the global of that dialog.
template <class D> bool Modal()
{
    D d;
    d.Load();
    ui::ShowModal(&d);
    d.Unload();
    return d.repondu();
}
}  // namespace

bool OuvrirFvaduL()
{
    return Modal<FvaduL>();
}

bool OuvrirFvaduL1()
{
    return Modal<FvaduL1>();
}

// ---- new price ----------------------------------------------------------------

QString SigneDevise(const QString& code)
{
    const QString c = vb::Trim(code);
    if (c == QLatin1String("EUR"))
        return QStringLiteral("€");
    if (c == QLatin1String("USD"))
        return QStringLiteral("$");
    if (c == QLatin1String("GBP"))
        return QStringLiteral("£");
    // Other codes stand for themselves: CHF gives CHF, and a blank code gives an empty text.
    return c;
}

FvaduB1::FvaduB1(QWidget* parent) : DialogueMvt(kB1, parent)
{
    Label2 = Etiquette(this, "Label2", 240, 240, 7020, 720);
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setWordWrap(true);
    Label2->setFont(ui::Police(QStringLiteral("Tahoma"), 9.75, true));
    Label1 = Etiquette(this, "Label1", 240, 1200, 3300, 300);
    Label3 = Etiquette(this, "Label3", 3600, 1200, 1500, 300);
    Label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label5 = Etiquette(this, "Label5", 5200, 1200, 900, 300);
    Label4 = Etiquette(this, "Label4", 240, 1800, 3300, 300);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setAlignment(Qt::AlignRight);
    ui::SetGeometryTw(Text1, 3600, 1770, 1500, 360);
    SelectionneAuFocus({Text1});
    Label6 = Etiquette(this, "Label6", 5200, 1800, 900, 300);
    Enre = Bouton(this, "Enre", 1500, 2640, 1900);
    Abandon = Bouton(this, "Abandon", 3900, 2640, 1900);
    Enre->setDefault(true);
    setBoutonDefaut(Enre);
    setBoutonAnnuler(Abandon);
    connect(Text1, &QLineEdit::textChanged, this, &FvaduB1::Text1_Change);
    connect(Enre, &QPushButton::clicked, this, &FvaduB1::Enregistrer_Prix);
    connect(Abandon, &QPushButton::clicked, this, [this] { close(); });
}

// Loads the stock line named by gSolId. If there is none, an empty record is shown, and the save
// later ends as Absente.
void FvaduB1::Textes()
{
    Intitule(this, NomFenetre(nom()), Client_Noms());
    Text1->clear();
    gSolde = Solde_ParId(gSolId).value_or(Rec_Solde{});
    // Keeps the line as the user sees it. The save compares it with the stored line to tell
    // whether someone else changed the price meanwhile.
    m_lue = gSolde;
    ChargeVinLigne(gSolde);
    gCntId = gSolde.Cnt_Id;
    gMilId = gSolde.Mil_Id;
    QString d = NomCompletVin(gTitre.TitLib, gArt.ArtLib, gCru.CruLib) + u' ' + gApp.AppLib.trimmed() + u' ' +
                gCateg.CatLib.trimmed() + u' ';
    // A vintage label that is a lone dot is left out of the description.
    if (gMill.MilLib.trimmed() != QLatin1String("."))
        d += gMill.MilLib.str() + u' ';
    Label2->setText(d);
    Label3->setText(vb::Format(gSolde.PrixUn, QStringLiteral("#####0.00")));
    Label5->setText(SigneDevise(gDeviseCli.DevCod));
    Label6->setText(SigneDevise(gDeviseCli.DevCod));
    Label1->setText(Lire_Lang(QStringLiteral("FvaduB11264lab")) + DeuxPoints());
    Label4->setText(Lire_Lang(QStringLiteral("FvaduB11266lab")));
    Enre->setText(Lire_Lang(QStringLiteral("FvaduB10088btn")));
    Abandon->setText(Lire_Lang(QStringLiteral("FvaduB10322btn")));
    if (gInfoBulles) {
        Text1->setToolTip(Lire_Lang(QStringLiteral("FvaduB10902tip")));
        Enre->setToolTip(Lire_Lang(QStringLiteral("FvaduB10914tip")));
        Abandon->setToolTip(Lire_Lang(QStringLiteral("FvaduB11002tip")));
    }
    // Done last and explicitly: clearing a field that was already empty emits no textChanged, so
    // Text1_Change cannot be relied on to disable the button.
    Enre->setEnabled(false);
}

void FvaduB1::Text1_Change()
{
    // Read as the save reads it, so that 0,50 can be saved; a text that is no
    // price can be saved, to be told why.
    double x = 0;
    // An empty field or a plain 0 disables the button; abc leaves it enabled, and Enregistrer_Prix
    // then shows the message.
    Enre->setEnabled(!vb::Trim(Text1->text()).isEmpty() && !(mvt::PrixSaisi(Text1->text(), x) && x == 0));
}

namespace {
// How the save of a dialog's change of a stock line ended.
enum class Issue { Ecrite, Absente, Changee, Abandonnee };

// The dialog's change of the stock line id (saisit makes it on a copy of the
// line as the dialog showed it, lue) written over the line as stored now:
// read again and written in one transaction, run again when another user's
// save beat it. Changee: another user changed the same values since, nothing
// written, stockee as stored now and lue taking it (a save again writes the
// user's over it); Absente: the line is gone; Abandonnee: the user gave up
// at a question. Other errors are raised.
Issue EcritLigne(int32_t id, Rec_Solde& lue, const std::function<void(Rec_Solde&)>& saisit,
                 Rec_Solde& stockee)
{
    Issue issue = Issue::Abandonnee;
    // The body may run several times, so each run reads the line again and builds its own copies.
    // lue is changed only on a conflict, which leaves a rerun after a lost race with the original
    // values to compare.
    const bool fini = EcritAvecReprise([&] {
        Transaction t;
        Solde_Relit();
        Rec_Solde ligne = Solde_ParId(id).value_or(Rec_Solde{});
        stockee = ligne;
        // This return and the one for a conflict come before Solde_Enregistre, so neither writes
        // anything.
        if (id == 0 || ligne.Sol_Id == 0) {
            issue = Issue::Absente;
            return;
        }
        // l is the common starting point of the merge. If the line shown is not the one stored
        // under id, the stored line serves instead, and the change is then applied to current
        // values.
        Rec_Solde l = lue.Sol_Id == ligne.Sol_Id ? lue : ligne;
        Rec_Solde saisie = l;
        saisit(saisie);
        // Suppose the dialog showed 10 and the user typed 12. If the stored price is still 10,
        // then 12 is written, even if another user changed the storage place. If it is now 11, the
        // field is in conflict and the result is Changee.
        if (!Solde_Fusionne(l, saisie, ligne).isEmpty()) {
            lue = l;
            issue = Issue::Changee;
            return;
        }
        Solde_Enregistre(ligne);
        t.Commit();
        // Updated only after the commit, so a failed write leaves gSolde as it was.
        gSolde = ligne;
        issue = Issue::Ecrite;
    });
    // When the user gave up, the outcome of the last run is ignored.
    return fini ? issue : Issue::Abandonnee;
}

// The end of a dialog's save but a written one: told, false (the dialog
// closed when the line is gone).
bool LigneEcrite(Issue issue, QWidget* dialogue)
{
    if (issue == Issue::Absente) {
        AffMessage(Lire_Lang(QStringLiteral("FvaduB11268mes")), 48, QString());
        dialogue->close();
    }
    // A conflict has to be told by the caller beforehand, as only the caller knows which value to
    // show. Both it and Abandonnee leave the dialog open.
    return issue == Issue::Ecrite;
}
}  // namespace

void FvaduB1::Enregistrer_Prix()
{
    const QString t = vb::Trim(Text1->text());
    if (t.isEmpty()) {
        ui::Beep();
        Text1->setFocus();
        return;
    }
    const NombreLu lu = LitNombre(t, kFormePrix, MarqueUtilisateur());
    const double x = lu.valeur;
    if (!lu.ok()) {
        AffMessage(MessageNombre(MessageBorne(QStringLiteral("FvaduB11270mes"), kFormePrix), lu, t), 48,
                   QString());
        Text1->selectAll();
        Text1->setFocus();
        return;
    }
    // The owner's currency at today's rate.
    const Rec_Devise cli =
        Devise_CliEnVigueur(gDeviseCli, QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    // The rate divides the price below, so a rate of 0 stops here with a message.
    if (cli.Taux == 0) {
        AffMessage(Lire_Lang(QStringLiteral("Fvadu21994mes")), 48, QString());
        return;
    }
    // The price alone is written over the line as stored now; a price another
    // user saved since the dialog showed the line is told, nothing written;
    // a line gone since is told, nothing written.
    Rec_Solde stockee;
    Issue issue = Issue::Abandonnee;
    try {
        issue = EcritLigne(
            gSolde.Sol_Id, m_lue,
            [&](Rec_Solde& l) {
                l.PrixUn = x;
                l.DevOri = cli.DevCod;
                // The typed price is divided by the currency's rate and rounded to cents: 12 at a
                // rate of 1.1 gives 10.91. At a rate of 1 it is kept as typed, without rounding.
                l.PrixUE = cli.Taux == 1 ? x : ArrondiDeuxDecimales(x / cli.Taux);
            },
            stockee);
    } catch (const std::exception& e) {
        // An error already shown to the user is not shown twice. Either way the dialog stays open
        // with the typed price.
        if (!DejaDit(e))
            AffMessage(TexteErreurUtilisateur(e), 16, QString());
        return;
    }
    // The old price label takes the value stored now, while the typed price stays in its field. As
    // m_lue was brought up to date too, pressing Enre again writes the user's price unless the
    // line changes once more.
    if (issue == Issue::Changee) {
        Label3->setText(vb::Format(stockee.PrixUn, QStringLiteral("#####0.00")));
        DitChangeesAilleurs({{Label1->text(), Label3->text() + u' ' + stockee.DevOri.trimmed()}});
    }
    if (!LigneEcrite(issue, this))
        return;
    // Set only after a real write, so refused or abandoned saves ask for no refresh.
    gRafraichirEtat = true;
    close();
}

// ---- storage place ------------------------------------------------------------

FvaduW3::FvaduW3(QWidget* parent) : DialogueMvt(kW3, parent)
{
    Label1 = Etiquette(this, "Label1", 240, 180, 7020, 600);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(ui::Police(QStringLiteral("Times New Roman"), 15.75, true, true));
    QPalette p = Label1->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    Label1->setPalette(p);
    Label2 = Etiquette(this, "Label2", 240, 1080, 7020, 300);
    Rng = new QLineEdit(this);
    Rng->setObjectName(QStringLiteral("Rng"));
    ui::SetGeometryTw(Rng, 240, 1440, 7020, 360);
    Valider = Bouton(this, "Valider", 1500, 2340, 1900);
    Fermer = Bouton(this, "Fermer", 3900, 2340, 1900);
    connect(Valider, &QPushButton::clicked, this, &FvaduW3::Enregistrer_Empl);
    connect(Fermer, &QPushButton::clicked, this, [this] { close(); });
}

// Unlike the price dialog, this one does not read the line itself: gSolde must already hold the
// right one when the window opens.
void FvaduW3::Textes()
{
    Intitule(this, NomFenetre(nom()), Client_Noms());
    Label1->setText(Lire_Lang(QStringLiteral("FvaduW31180tit")));
    Label2->setText(Lire_Lang(QStringLiteral("FvaduW30078lab")) + DeuxPoints());
    Fermer->setText(Lire_Lang(QStringLiteral("FvaduW30090btn")));
    Valider->setText(Lire_Lang(QStringLiteral("FvaduW30150btn")));
    m_lue = gSolde;
    // A place already stored is shown selected, so typing replaces it at once.
    if (!gSolde.Empl.trimmed().isEmpty()) {
        Rng->setText(gSolde.Empl.trimmed());
        Rng->selectAll();
    }
}

// Saves at most the first 64 characters, as typed. An empty field is accepted and clears the
// place, so there is no check before the write.
void FvaduW3::Enregistrer_Empl()
{
    // The place alone is written over the line as stored now; a place another
    // user saved since the dialog showed the line is told, nothing written;
    // a line gone since the report was drawn is told, nothing written.
    const QString empl = vb::Left(Rng->text(), 64);
    Rec_Solde stockee;
    Issue issue = Issue::Abandonnee;
    try {
        issue = EcritLigne(
            gSolde.Sol_Id, m_lue, [&empl](Rec_Solde& l) { l.Empl = empl; }, stockee);
    } catch (const std::exception& e) {
        if (!DejaDit(e))
            AffMessage(TexteErreurUtilisateur(e), 16, QString());
        return;
    }
    // The message gives the place stored now, but the field keeps the user's text, so a second
    // save can write it over.
    if (issue == Issue::Changee)
        DitChangeesAilleurs({{Label2->text(), stockee.Empl.trimmed()}});
    if (!LigneEcrite(issue, this))
        return;
    gRafraichirEtat = true;
    close();
}

// gSolId must name the stock line before this call, because the texts are built from it.
FvaduB1* Ouvrir_FvaduB1(QWidget* parent)
{
    return OuvreFenetre<FvaduB1>(parent);
}

// gSolde must be loaded before this call, as it supplies both the place shown and the id to save.
FvaduW3* Ouvrir_FvaduW3(QWidget* parent)
{
    return OuvreFenetre<FvaduW3>(parent);
}
