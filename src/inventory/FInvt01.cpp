/*
 * Runs the window in which the user sets up and prints an inventory: its order, its page breaks,
 * its optional columns and, in a side panel, filters. Form_Load restores the stored choices, the
 * click handlers keep boxes and lists consistent with one another, Options() takes a snapshot of
 * the result and Imprimer_Inventaire queries and prints from that snapshot. The filter lists form
 * a chain: a pick looks its record up into a global such as gPays or gApp, and the next list is
 * filled from it, so picks must run from the first list down. Changing a box from code fires the
 * same handlers as a user's click, which makes the order of statements matter in nearly every
 * handler. While a run is active m_enCours blocks a second run and any closing, and m_annule
 * carries the wish to stop.
 */
#include "inventory/FInvt01.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSignalBlocker>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include "base/EtatRapport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "app/MiseEnPage.h"
#include "base/Messages.h"
#include "base/Selection.h"
#include "db/access/Setting.h"
#include "db/access/App.h"
#include "db/access/Categ.h"
#include "db/access/Client.h"
#include "db/access/Cru.h"
#include "db/access/Pays.h"
#include "db/access/Rng.h"
#include "db/access/Terroir.h"
#include "platform/print/Printer.h"
#include "platform/ui/Couleurs.h"
#include "platform/ui/ListSink.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Error.h"
#include "platform/vb/Vb.h"

using ui::SetGeometryTw;

namespace {

// The design size, in twips, 1440 to the inch: 11850 is about 8.2 inches. The positions given in
// creeControles are in the same unit.
constexpr int kLargeurFInvt01 = 11850;
constexpr int kHauteurFInvt01 = 7770;

QString texte(const char* cle)
{
    return Lire_Lang(QString::fromLatin1(cle));
}

// The six boxes count as on for anything but "0".
bool active(const char* cle)
{
    return Setting_Get(gSetting, QString::fromLatin1(cle), QStringLiteral("0")) != QLatin1String("0");
}

// Reads the present top, within the parent, rather than the design value, so that rows computed
// from it stay right after the controls have been moved.
int hautTw(const QWidget* w)
{
    return vb::pxToTwips(w->y());
}

void placeHaut(QWidget* w, int hautTwips)
{
    w->move(w->x(), vb::twipsToPx(hautTwips));
}

// Asks whether the widget itself was hidden, whatever the state of its window. isVisible() would
// be false for each control until the window is on screen, and handlers that ask this already run
// during Form_Load.
bool montre(const QWidget* w)
{
    return !w->isHidden();
}

// Fills a list without firing its choice, and leaves it without a choice.
void remplit(QComboBox* liste, const std::function<void(ui::ListSink&)>& filler)
{
    const QSignalBlocker bloque(liste);
    ui::ComboSink sink(liste);
    sink.Clear();
    filler(sink);
    // Qt selects the first entry added to an empty box. Going back to -1 makes a later pick of
    // that first entry count as a change, so its handler runs.
    liste->setCurrentIndex(-1);
}

// Leaves the index at -1, which Options() reads as no filter, and runs no handler.
void vide(QComboBox* liste)
{
    const QSignalBlocker bloque(liste);
    liste->clear();
}

}  // namespace

void SauveOptionsInv()
{
    // Works on the window found by name, and saves nothing when it is not there.
    FInvt01* f = qobject_cast<FInvt01*>(FormBase::Forme(QStringLiteral("FInvt01")));
    if (!f)
        return;
    const QString ordre = f->Option0->isChecked() ? QStringLiteral("0")
                          : f->Option1->isChecked() ? QStringLiteral("1")
                                                    : QStringLiteral("2");
    // The blank means that no break is ticked. Form_Load takes anything but one digit from 0 to 4
    // as no level at all, so the blank restores no tick.
    QString pre = QStringLiteral(" ");
    // Keeps just the deepest ticked box, as a level counted from box 12: with 12, 13 and 14 ticked
    // the scan stops at 14 and stores "2". Form_Load ticks the boxes above it again.
    for (int n = 16; n >= 12; --n)
        if (f->Check[n]->isChecked()) {
            pre = QString::number(n - 12);
            break;
        }
    auto un = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    // Form_Load reads these eight keys back, so a key or a value changed here must change there
    // too. The picks in the filter lists are not stored.
    Setting_Save(gSetting, QStringLiteral("InvCla"), ordre);
    Setting_Save(gSetting, QStringLiteral("InvPre"), pre);
    Setting_Save(gSetting, QStringLiteral("InvRng"), un(f->Check[6]->isChecked()));
    Setting_Save(gSetting, QStringLiteral("InvPxU"), un(f->Check[7]->isChecked()));
    Setting_Save(gSetting, QStringLiteral("InvQtO"), un(f->Check[8]->isChecked()));
    Setting_Save(gSetting, QStringLiteral("InvObs"), un(f->Check[9]->isChecked()));
    Setting_Save(gSetting, QStringLiteral("InvDet"), un(f->Check[10]->isChecked()));
    Setting_Save(gSetting, QStringLiteral("InvSRn"), un(f->Check[11]->isChecked()));
}

FInvt01::FInvt01(QWidget* parent) : FormBase(QStringLiteral("FInvt01"), QString(), parent)
{
    setFont(ui::Police(QStringLiteral("Tahoma"), 8.25));
    creeControles();
    TailleParDoubleClic();
}

// Creates the controls at their design places, then connects them. The connections come last so
// that the ticks set while building run no handler on a half-built window.
void FInvt01::creeControles()
{
    auto etiquette = [this](QLabel*& l, const char* nom, QWidget* parent) {
        l = new QLabel(parent);
        l->setObjectName(QString::fromUtf8(nom));
    };
    etiquette(Label1, "Label1", this);
    Label1->setFont(ui::Police(QStringLiteral("Tahoma"), 14, true));
    ui::TextePropre(Label1, QColor(192, 0, 0));
    SetGeometryTw(Label1, 240, 120, 11300, 495);

    auto cadre = [this](QGroupBox*& g, QWidget*& p, const char* nom, const char* pic, int l, int t, int w,
                        int h) {
        g = ui::NouveauControle<QGroupBox>(this, nom, l, t, w, h);
        // The panel inside the frame leaves 120 on each side and 240 above for the title: a frame
        // of 3720 by 1575 gets a panel of 3480 by 1245.
        p = ui::NouveauControle<QWidget>(g, pic, 120, 240, w - 240, h - 330);
    };
    cadre(Frame1, Picture1, "Frame1", "Picture1", 240, 720, 3720, 1575);
    cadre(Frame2, Picture2, "Frame2", "Picture2", 240, 2400, 3720, 2415);
    cadre(Frame3, Picture3, "Frame3", "Picture3", 4080, 720, 3720, 3195);
    cadre(Frame4, Picture4, "Frame4", "Picture4", 7920, 720, 3690, 1980);
    cadre(Frame5, Picture6, "Frame5", "Picture6", 7920, 2820, 3690, 1095);

    auto option = [](QRadioButton*& o, const char* nom, QWidget* parent, int t) {
        o = ui::NouveauControle<QRadioButton>(parent, nom, 60, t, 3360, 375);
    };
    option(Option0, "Option0", Picture1, 0);
    option(Option1, "Option1", Picture1, 405);
    option(Option2, "Option2", Picture1, 810);
    // The three buttons share Picture1 as parent, so Qt lets one of them be on at a time.
    Option0->setChecked(true);

    auto boite = [this](int n, QWidget* parent, int t, int w = 3360) {
        Check[n] = new QCheckBox(parent);
        Check[n]->setObjectName(QStringLiteral("Check%1").arg(n));
        SetGeometryTw(Check[n], 60, t, w, 375);
    };
    // Boxes 11 and 12 share the top row, so they must not be shown there together. Boxes 12 to 16
    // follow each other 405 apart, from 0 to 1620.
    boite(11, Picture2, 0);
    for (int n = 12; n <= 16; ++n)
        boite(n, Picture2, (n - 12) * 405);
    Check[11]->hide();
    boite(17, Picture3, 0);
    for (int n = 0; n <= 5; ++n)
        boite(n, Picture3, (n + 1) * 405);
    // These boxes show columns that the user cannot turn off: they stay ticked and disabled, and
    // Options() does not read them.
    for (int n : {17, 0, 1, 2, 3, 4, 5}) {
        Check[n]->setChecked(true);
        Check[n]->setEnabled(false);
    }
    for (int n = 6; n <= 9; ++n)
        boite(n, Picture4, (n - 6) * 405);
    // The box is just wide enough for its mark. Its caption is Label2, which can wrap over several
    // lines, so code that enables or disables box 10 must do the same to Label2.
    boite(10, Picture6, 0, 375);
    etiquette(Label2, "Label2", Picture6);
    Label2->setWordWrap(true);
    SetGeometryTw(Label2, 480, 30, 2970, 700);

    // Holds the filters. Whether it is hidden is the only record of the mode the window is in, and
    // panneauOuvert() reads it.
    Picture5 = new QWidget(this);
    Picture5->setObjectName(QStringLiteral("Picture5"));
    SetGeometryTw(Picture5, 4080, 4035, 7530, 2385);
    Picture5->hide();
    auto filtre = [this, &etiquette](QComboBox*& liste, const char* nom, QLabel*& lab, const char* nomLab,
                                     int t) {
        liste = ui::NouveauControle<QComboBox>(Picture5, nom, 1470, t, 3765, 315);
        etiquette(lab, nomLab, Picture5);
        lab->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        SetGeometryTw(lab, 0, t, 1410, 315);
    };
    // The rows are 420 apart, from 120 to 1800. The order handlers move Label4 and LCat by
    // computing from the rows of the others.
    filtre(LPays, "LPays", Label7, "Label7", 120);
    filtre(LTer, "LTer", Label3, "Label3", 540);
    filtre(LApp, "LApp", Label5, "Label5", 960);
    filtre(LCru, "LCru", Label6, "Label6", 1380);
    filtre(LCat, "LCat", Label4, "Label4", 1800);

    auto bouton = [this](QPushButton*& b, const char* nom, int l, int w) {
        b = ui::NouveauControle<QPushButton>(this, nom, l, 6840, w, 420);
    };
    bouton(Sel, "Sel", 240, 2520);
    bouton(Impr, "Impr", 6480, 1620);
    bouton(Annul, "Annul", 8220, 1620);
    bouton(Fermer, "Fermer", 9960, 1620);
    Impr->setDefault(true);
    setBoutonDefaut(Impr);
    setBoutonAnnuler(Annul);
    Annul->hide();
    etiquette(FormName, "FormName", this);
    FormName->setText(QStringLiteral("FInvt01"));
    SetGeometryTw(FormName, 3000, 6900, 975, 225);
    FormName->hide();

    // A change of order toggles two buttons, the one going off and the one coming on. The test on
    // `on` runs just the handler of the new order.
    connect(Option0, &QRadioButton::toggled, this, [this](bool on) { if (on) Option0_Click(); });
    connect(Option1, &QRadioButton::toggled, this, [this](bool on) { if (on) Option1_Click(); });
    connect(Option2, &QRadioButton::toggled, this, [this](bool on) { if (on) Option2_Click(); });
    connect(Check[6], &QCheckBox::toggled, this, &FInvt01::Check6_Click);
    connect(Check[10], &QCheckBox::toggled, this, &FInvt01::Check10_Click);
    connect(Check[12], &QCheckBox::toggled, this, &FInvt01::Check12_Click);
    connect(Check[13], &QCheckBox::toggled, this, &FInvt01::Check13_Click);
    connect(Check[14], &QCheckBox::toggled, this, &FInvt01::Check14_Click);
    connect(Check[15], &QCheckBox::toggled, this, &FInvt01::Check15_Click);
    auto choix = [this](QComboBox* liste, void (FInvt01::*handler)()) {
        // An index of -1 means that the list lost its choice, which is no pick to look up.
        connect(liste, &QComboBox::currentIndexChanged, this, [this, handler](int index) {
            if (index >= 0)
                (this->*handler)();
        });
    };
    choix(LPays, &FInvt01::LPays_Click);
    choix(LTer, &FInvt01::LTer_Click);
    choix(LApp, &FInvt01::LApp_Click);
    choix(LCru, &FInvt01::LCru_Click);
    choix(LCat, &FInvt01::LCat_Click);
    connect(Sel, &QPushButton::clicked, this, &FInvt01::Sel_Click);
    connect(Impr, &QPushButton::clicked, this, &FInvt01::Imprimer_Inventaire);
    connect(Annul, &QPushButton::clicked, this, &FInvt01::Annul_Click);
    connect(Fermer, &QPushButton::clicked, this, &FInvt01::Fermer_Click);
}

bool FInvt01::coche(int n) const
{
    return Check[n]->isChecked();
}

// When the state changes, this fires toggled and so the handler of the box, which may untick, show
// or hide others. Setting the state it already has fires nothing. Callers therefore set the
// visibility they want after the ticks.
void FInvt01::fixeCoche(int n, bool on)
{
    Check[n]->setChecked(on);
}

bool FInvt01::panneauOuvert() const
{
    return montre(Picture5);
}

// Puts the window in its starting state: texts first, then places, then the stored choices. The
// choices go from the order down to the detail box, because each step may reset the ones after it.
void FInvt01::Form_Load()
{
    setHelpContextID(1280);
    Intitule(this, NomFenetre(nom()), Client_Noms());

    Label1->setText(texte("FInvt011530lab"));
    Frame1->setTitle(texte("FInvt011532lab"));
    Option0->setText(texte("FInvt011537lab"));
    Option1->setText(texte("FInvt011538lab"));
    Option2->setText(texte("FInvt010078lab"));
    Frame2->setTitle(texte("FInvt011536lab"));
    Check[11]->setText(texte("FInvt011554lab"));
    Check[12]->setText(texte("FInvt011539lab"));
    Check[13]->setText(texte("FInvt011540lab"));
    Check[14]->setText(texte("FInvt011542lab"));
    Check[15]->setText(texte("FInvt011998lab"));
    Check[16]->setText(texte("FInvt012000lab"));
    Frame3->setTitle(texte("FInvt011546lab"));
    Check[17]->setText(texte("FInvt011992lab"));
    Label3->setText(texte("FInvt010786lab"));
    Label4->setText(texte("FInvt010058lab"));
    Label5->setText(texte("FInvt010060lab"));
    Label6->setText(texte("FInvt010064lab"));
    Label7->setText(texte("FInvt011992lab"));
    Check[0]->setText(Label3->text());
    Check[1]->setText(Label4->text());
    Check[2]->setText(Label5->text());
    Check[3]->setText(Label6->text());
    Check[4]->setText(texte("FInvt010070lab"));
    Check[5]->setText(texte("FInvt010068lab"));
    Frame4->setTitle(texte("FInvt011534lab"));
    Check[6]->setText(Option2->text());
    Check[7]->setText(texte("FInvt011264lab"));
    Check[8]->setText(texte("FInvt011544lab"));
    Check[9]->setText(texte("FInvt010494lab"));
    Frame5->setTitle(texte("FInvt011522lab"));
    Label2->setText(texte("FInvt011552lab"));
    Sel->setText(texte("FInvt011548btn"));
    Impr->setText(texte("FInvt010544btn"));
    Annul->setText(texte("FInvt010302btn"));
    Fermer->setText(texte("FInvt010090btn"));
    if (gInfoBulles) {
        auto bulle = [](std::initializer_list<QWidget*> ws, const QString& t) {
            for (QWidget* w : ws)
                w->setToolTip(t);
        };
        bulle({Frame1, Option0, Option1, Option2, Picture1}, texte("FInvt011562tip"));
        bulle({Frame2, Check[11], Check[12], Check[13], Check[14], Check[15], Check[16], Picture2},
              texte("FInvt011564tip"));
        bulle({Frame3, Check[0], Check[1], Check[2], Check[3], Check[4], Check[5], Picture3}, texte("FInvt011566tip"));
        bulle({Frame4, Check[6], Check[7], Check[8], Check[9], Picture4}, texte("FInvt011568tip"));
        bulle({Frame5, Check[10], Label2, Picture6}, texte("FInvt011570tip"));
        bulle({Sel}, texte("FInvt011572tip"));
        bulle({Picture5, LTer, LCat, LApp, LCru}, texte("FInvt011574tip"));
        bulle({Annul}, texte("FInvt011576tip"));
        bulle({Impr}, texte("FInvt011074tip"));
        bulle({Fermer}, texte("FInvt010906tip"));
    }
    ui::SetWindowSizeTw(this, kLargeurFInvt01, kHauteurFInvt01);
    placeHaut(Check[11], hautTw(Check[12]));
    FormName->setVisible(gModeDev);
    m_ControlPos.Init(this);
    // findChildren also returns the helper widgets Qt makes inside its controls, so only the kinds
    // of control placed by this window are registered.
    for (QWidget* w : findChildren<QWidget*>())
        if (w->parentWidget() && (qobject_cast<QLabel*>(w) || qobject_cast<QGroupBox*>(w) ||
                                  qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                                  w->objectName().startsWith(QLatin1String("Picture"))))
            m_ControlPos.AddProp(w);

    const QString ordre = Setting_Get(gSetting, QStringLiteral("InvCla"), QStringLiteral("0"));
    // Option0 is already on since creeControles, so "0" changes nothing and Option0_Click does not
    // run. "1" or "2" runs its handler here, which resets the break boxes before their level is
    // restored below.
    if (ordre == QLatin1String("0"))
        Option0->setChecked(true);
    else if (ordre == QLatin1String("1"))
        Option1->setChecked(true);
    else
        Option2->setChecked(true);

    const QString pre = Setting_Get(gSetting, QStringLiteral("InvPre"), QStringLiteral("0"));
    // Gives 0 to 4, or -1 for a blank, a longer text or any other character. The size is tested
    // first so that at(0) is not read from an empty text.
    const int niveau = pre.size() == 1 && pre.at(0) >= u'0' && pre.at(0) <= u'4' ? pre.at(0).digitValue() : -1;
    if (niveau >= 0) {
        // The ticks must go downwards: ticking 12 runs Check12_Click, which unticks 13 to 16, so a
        // deeper box ticked earlier would be lost.
        for (int n = 12; n <= 12 + niveau; ++n)
            fixeCoche(n, true);
        // One box beyond the deepest tick is offered. Level 2 ticks 12, 13 and 14, and the last
        // visible is 13 + 2 = 15; level 4 would give 17 and is held at 16.
        const int dernierVisible = std::min(16, 13 + niveau);
        for (int n = 12; n <= 16; ++n)
            Check[n]->setVisible(n <= dernierVisible);
    }
    if (Option1->isChecked())
        Check[12]->hide();
    else if (Option2->isChecked()) {
        for (int n = 12; n <= 16; ++n)
            Check[n]->hide();
        Check[11]->show();
    }

    // Comes after the order is set, because Option2_Click ticks box 11 by itself and the stored
    // choice has to win.
    fixeCoche(11, active("InvSRn"));
    if (active("InvRng"))
        fixeCoche(6, true);
    else {
        fixeCoche(6, false);
        // If box 6 was already off, unticking it fires nothing, so the handler is called directly
        // to disable box 10 and Label2.
        Check6_Click();
    }
    fixeCoche(7, active("InvPxU"));
    fixeCoche(8, active("InvQtO"));
    fixeCoche(9, active("InvObs"));

    // Without gPlan the order and the column by rack, and the detail that depends on them, are out
    // of reach, and the window goes back to Option0. If another order was on, this runs
    // Option0_Click.
    if (!gPlan) {
        Option2->setEnabled(false);
        fixeCoche(6, false);
        Check[6]->setEnabled(false);
        fixeCoche(10, false);
        Check[10]->setEnabled(false);
        Label2->setEnabled(false);
        Option0->setChecked(true);
    }
    if (Option2->isChecked() || coche(6))
        Check[10]->setEnabled(true);
    // Restored last, since the handlers of the orders and of box 6 may untick or disable box 10.
    // Ticking it runs Check10_Click, which disables boxes 7 and 8.
    if (Check[10]->isEnabled())
        fixeCoche(10, active("InvDet"));
    Label2->setEnabled(Check[10]->isEnabled());

    Redimensionnable(kLargeurFInvt01, kHauteurFInvt01);
    setWindowState(Qt::WindowNoState);
    ChargeGeometrie(kHauteurFInvt01, kLargeurFInvt01);
}

// ---- rules of the controls -------------------------------------------------

// Shows the boxes below `depuis` that the ticks above them open, unticking and
// hiding those under an unticked one.
void FInvt01::descente(int depuis)
{
    // With 13 ticked and 14 not, descente(13) shows 14, then unticks and hides 15 and stops. If 15
    // was ticked, its handler unticks and hides 16 as well.
    for (int n = depuis; n < 15; ++n) {
        if (!coche(n)) {
            for (int k = n + 1; k <= 15; ++k) {
                fixeCoche(k, false);
                Check[k]->hide();
            }
            return;
        }
        Check[n + 1]->show();
    }
    // Reached when each box from `depuis` to 14 is ticked. Box 16 exists as a further level in the
    // order of Option0 alone.
    Check[16]->setVisible(coche(15) && Option0->isChecked());
}

void FInvt01::videListes()
{
    // The global records keep what was last found. Options() goes by the index of each list, so an
    // emptied list no longer filters.
    for (QComboBox* l : {LPays, LTer, LApp, LCru, LCat})
        vide(l);
}

void FInvt01::Option0_Click()
{
    if (gPlan)
        Check[6]->setEnabled(true);
    for (int n = 12; n <= 15; ++n)
        Check[n]->setEnabled(true);
    // Puts the category back one row below Label6, as the other orders move it up. At the design
    // places this is 2 * 1380 - 960 = 1800.
    placeHaut(Label4, 2 * hautTw(Label6) - hautTw(Label5));
    placeHaut(LCat, 2 * hautTw(LCru) - hautTw(LApp));
    fixeCoche(10, false);
    Check[10]->setEnabled(false);
    // If box 6 was ticked, this also runs Check6_Click.
    fixeCoche(6, false);
    Label2->setEnabled(false);
    Label3->show();
    Check[12]->setVisible(!panneauOuvert());
    Check[13]->setText(texte("FInvt011540lab"));
    // The chain of breaks starts at box 12. With the panel open that box is hidden, so the breaks
    // below it are cleared even if it is ticked.
    if (coche(12) && montre(Check[12])) {
        Check[13]->show();
        descente(13);
    } else {
        for (int n = 13; n <= 15; ++n)
            fixeCoche(n, false);
        for (int n = 13; n <= 16; ++n)
            Check[n]->hide();
    }
    Check[11]->hide();
    if (panneauOuvert()) {
        for (QWidget* w : std::initializer_list<QWidget*>{LPays, LTer, LApp, LCru, LCat, Label3, Label4, Label5,
                                                         Label6, Label7})
            w->show();
        Label4->setText(texte("FInvt010058lab"));
        videListes();
        remplit(LPays, [](ui::ListSink& s) { ListePay(s); });
    }
}

void FInvt01::Option1_Click()
{
    if (gPlan)
        Check[6]->setEnabled(true);
    fixeCoche(10, false);
    Check[10]->setEnabled(false);
    fixeCoche(6, false);
    Label2->setEnabled(false);
    Label3->hide();
    Check[11]->hide();
    for (int n = 12; n <= 16; ++n) {
        fixeCoche(n, false);
        Check[n]->hide();
    }
    // In this order the category is the first list of the chain, so it takes the row of LTer,
    // which is hidden. A pick in it fills LApp, and LApp fills LCru.
    placeHaut(Label4, hautTw(Label3));
    placeHaut(LCat, hautTw(LTer));
    LTer->hide();
    Label4->setText(texte("FInvt010058lab"));
    if (!panneauOuvert()) {
        // Box 13 now heads the breaks under another caption, the one box 16 bears. Option0_Click
        // puts its own caption back.
        Check[13]->setText(texte("FInvt012000lab"));
        Check[13]->show();
        return;
    }
    LPays->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{LCat, LApp, LCru, Label4, Label5, Label6})
        w->show();
    Label7->hide();
    for (QComboBox* l : {LCat, LApp, LCru})
        vide(l);
    Check[13]->setText(texte("FInvt011540lab"));
    remplit(LCat, [](ui::ListSink& s) { ListeCat(s); });
}

void FInvt01::Option2_Click()
{
    Check[6]->setEnabled(false);
    // May run Check6_Click, which unticks and disables box 10, so box 10 and Label2 are enabled
    // after it.
    fixeCoche(6, false);
    Check[10]->setEnabled(true);
    Label2->setEnabled(true);
    for (int n = 12; n <= 16; ++n)
        Check[n]->hide();
    placeHaut(Check[11], hautTw(Check[13]));
    Check[11]->setText(texte("FInvt011554lab"));
    // A page per rack unless the user unticks it.
    Check[11]->hide();
    Check[11]->setEnabled(true);
    fixeCoche(11, true);
    if (!panneauOuvert())
        Check[11]->show();
    else {
        for (QComboBox* l : {LTer, LCat, LApp, LCru})
            vide(l);
        for (QWidget* w : std::initializer_list<QWidget*>{LPays, LTer, LApp, LCru, Label3, Label5, Label6, Label7})
            w->hide();
        Label4->setText(texte("FInvt010078lab"));
        // LCat is the one list left and here holds racks. It goes midway between its hidden
        // neighbours: (960 + 120) / 2 = 540 at the design places.
        placeHaut(Label4, (hautTw(Label5) + hautTw(Label7)) / 2);
        placeHaut(LCat, (hautTw(LApp) + hautTw(LPays)) / 2);
        Label4->show();
        LCat->show();
        remplit(LCat, [](ui::ListSink& s) { ListeRngCli(s); });
    }
    Picture2->setEnabled(true);
}

void FInvt01::Check6_Click()
{
    // Outside the order by rack, the detail needs the rack column. Unticking box 10 gives boxes 7
    // and 8 back through Check10_Click.
    if (!coche(6))
        fixeCoche(10, false);
    Check[10]->setEnabled(coche(6));
    Label2->setEnabled(coche(6));
}

void FInvt01::Check10_Click()
{
    // The boxes keep their ticks while disabled. Options() ignores a disabled box, so the choices
    // count again as soon as the detail is unticked.
    Check[7]->setEnabled(!coche(10));
    Check[8]->setEnabled(!coche(10));
}

void FInvt01::Check12_Click()
{
    // Each level starts afresh when the one above changes either way: ticking 12 offers 13
    // unticked, and unticking 12 hides the whole chain. Check13_Click to Check15_Click do the same
    // one level lower.
    fixeCoche(13, false);
    Check[13]->setVisible(coche(12));
    for (int n = 14; n <= 16; ++n) {
        fixeCoche(n, false);
        Check[n]->hide();
    }
}

void FInvt01::Check13_Click()
{
    fixeCoche(14, false);
    Check[14]->setVisible(coche(13));
    for (int n = 15; n <= 16; ++n) {
        fixeCoche(n, false);
        Check[n]->hide();
    }
}

void FInvt01::Check14_Click()
{
    fixeCoche(15, false);
    Check[15]->setVisible(coche(14));
    fixeCoche(16, false);
    Check[16]->hide();
}

void FInvt01::Check15_Click()
{
    fixeCoche(16, false);
    Check[16]->setVisible(Option0->isChecked() && coche(15));
}

void FInvt01::Sel_Click()
{
    // Closes the panel if it is open. Emptying the lists drops the filters, and the break boxes
    // then come back according to the order and to the ticks still set.
    if (panneauOuvert()) {
        Picture5->hide();
        Sel->setText(texte("FInvt011548btn"));
        videListes();
        Frame2->setEnabled(true);
        if (Option0->isChecked()) {
            Check[12]->show();
            if (!coche(12)) {
                for (int n = 13; n <= 15; ++n) {
                    fixeCoche(n, false);
                    Check[n]->hide();
                }
            } else {
                Check[13]->show();
                if (!coche(13)) {
                    for (int n = 14; n <= 15; ++n) {
                        fixeCoche(n, false);
                        Check[n]->hide();
                    }
                } else {
                    Check[14]->show();
                    if (coche(14)) {
                        Check[15]->show();
                        Check[16]->setVisible(coche(15));
                    } else
                        Check[15]->hide();
                }
            }
        } else if (Option1->isChecked()) {
            Check[12]->hide();
            Check[13]->setText(texte("FInvt012000lab"));
            Check[13]->show();
            descente(13);
        } else
            Check[11]->show();
        return;
    }
    Picture5->show();
    Sel->setText(texte("FInvt011550btn"));
    videListes();
    // The breaks are locked until the filters begin to be chosen: a pick in LPays or LTer, or in
    // LCat outside the order by rack, unlocks them.
    Frame2->setEnabled(false);
    // Each order starts its own chain with one filled list: countries for Option0, categories for
    // Option1, racks for Option2. The lists further down stay empty until a pick fills them.
    if (Option0->isChecked()) {
        for (QWidget* w : std::initializer_list<QWidget*>{LPays, LTer, LApp, LCru, LCat, Label3, Label4, Label5,
                                                         Label6, Label7})
            w->show();
        Label4->setText(texte("FInvt010058lab"));
        for (int n = 12; n <= 16; ++n)
            Check[n]->hide();
        Check[13]->setText(texte("FInvt011540lab"));
        remplit(LPays, [](ui::ListSink& s) { ListePaySol(s); });
    } else if (Option1->isChecked()) {
        LPays->hide();
        LTer->hide();
        for (QWidget* w : std::initializer_list<QWidget*>{LCat, LApp, LCru, Label4, Label5, Label6})
            w->show();
        Label3->hide();
        Label7->hide();
        Check[13]->setText(texte("FInvt012000lab"));
        for (int n = 13; n <= 16; ++n)
            Check[n]->hide();
        placeHaut(Label4, hautTw(Label3));
        placeHaut(LCat, hautTw(LTer));
        remplit(LCat, [](ui::ListSink& s) { ListeCat(s); });
    } else {
        for (QWidget* w : std::initializer_list<QWidget*>{LPays, LTer, LApp, LCru, Label3, Label5, Label6, Label7})
            w->hide();
        Label4->setText(texte("FInvt010078lab"));
        placeHaut(Label4, (hautTw(Label5) + hautTw(Label7)) / 2);
        placeHaut(LCat, (hautTw(LApp) + hautTw(LPays)) / 2);
        Label4->show();
        LCat->show();
        Check[11]->hide();
        remplit(LCat, [](ui::ListSink& s) { ListeRngCli(s); });
    }
}

void FInvt01::LPays_Click()
{
    if (!Option0->isChecked())
        return;
    for (QComboBox* l : {LTer, LCat, LApp, LCru})
        vide(l);
    // The label goes in through the global record, the lookup completes that record, and the
    // identifier is read from it afterwards.
    gPays.PayLib = LPays->currentText();
    Pays_FindByLib(gPays);
    remplit(LTer, [](ui::ListSink& s) { ListeTerPaySol(s); });
    gPayId = gPays.Pay_Id;
    // Picks made lower in the chain belonged to the former country, so their identifiers are
    // cleared.
    gTerId = gCatId = gAppId = gCruId = 0;
    Check[12]->hide();
    // If box 12 was ticked, this runs Check12_Click, which unticks and hides 13 and those below.
    // Box 13 must therefore be shown afterwards, as the new head of the breaks.
    fixeCoche(12, false);
    Check[13]->show();
    descente(13);
    Frame2->setEnabled(true);
}

void FInvt01::LTer_Click()
{
    if (!Option0->isChecked())
        return;
    for (QComboBox* l : {LCat, LApp, LCru})
        vide(l);
    gTerroir.TerLib = LTer->currentText();
    // The label is looked up together with the country picked before, so LPays has to have been
    // chosen first.
    gTerroir.Pay_Id = gPays.Pay_Id;
    Terroir_FindByLibPay(gTerroir);
    remplit(LApp, [](ui::ListSink& s) { ListeAppTerSol(s); });
    gTerId = gTerroir.Ter_Id;
    gCatId = gAppId = gCruId = 0;
    Check[12]->hide();
    fixeCoche(12, false);
    Check[13]->hide();
    Check[14]->show();
    descente(14);
    Frame2->setEnabled(true);
}

void FInvt01::LApp_Click()
{
    if (Option2->isChecked())
        return;
    vide(LCru);
    if (Option0->isChecked())
        vide(LCat);
    // List1 holds the identifiers of the wines in LCru, entry for entry. It is emptied first so
    // that a former appellation leaves none behind, and it stays empty in the order of Option1.
    List1.clear();
    gApp.AppLib = LApp->currentText();
    App_FindByLib(gApp);
    if (Option0->isChecked()) {
        ui::StringListSink ids;
        remplit(LCru, [&ids](ui::ListSink& s) { ListeCruAppSol(s, ids); });
        List1 = ids.texts;
    }
    gAppId = gApp.App_Id;
    gCruId = 0;
    for (int n = 11; n <= 14; ++n)
        Check[n]->hide();
    Check[15]->show();
    Check[16]->setVisible(coche(15));
    // In this order the breaks end at box 15, and LCru is filled without identifiers, so
    // LCru_Click finds the wine by its label.
    if (Option1->isChecked()) {
        Check[16]->hide();
        remplit(LCru, [](ui::ListSink& s) { ListeCruAppInv(s, gApp.App_Id); });
    }
}

void FInvt01::LCru_Click()
{
    for (int n = 12; n <= 16; ++n)
        Check[n]->hide();
    if (Option0->isChecked()) {
        // The entry's index gives the identifier, which tells apart wines with the same label. An
        // index beyond List1 would give an empty text, hence 0.
        gCru.Cru_Id = List1.value(LCru->currentIndex()).toInt();
        Cru_FindById(gCru);
        Check[16]->show();
        remplit(LCat, [](ui::ListSink& s) {
            ListeCatInv(s, gCliId, gPays.Pay_Id, gTerroir.Ter_Id, gApp.App_Id, gCru.Cru_Id);
        });
    } else if (Option1->isChecked()) {
        // Without a list of identifiers, the wine is found by its label within the appellation
        // picked before.
        gCru.CruLib = LCru->currentText();
        gCru.App_Id = gApp.App_Id;
        Cru_FindByLibApp(gCru);
        Check[16]->hide();
    }
    gCruId = gCru.Cru_Id;
}

void FInvt01::LCat_Click()
{
    // Here the entry is a rack, so no category is looked up; Options() takes its text as it
    // stands. With a single rack picked, the page break per rack is no longer offered.
    if (Option2->isChecked()) {
        Check[11]->hide();
        return;
    }
    gCateg.CatLib = LCat->currentText();
    Categ_FindByLib(gCateg);
    gCatId = gCateg.Cat_Id;
    for (int n = 12; n <= 16; ++n)
        Check[n]->hide();
    // In the order of Option1 the category comes first and further breaks remain possible. In that
    // of Option0 it ends the chain, so no break box is left.
    if (Option1->isChecked())
        Check[14]->show();
    Frame2->setEnabled(true);
    Check[11]->hide();
    if (Option1->isChecked()) {
        vide(LCru);
        remplit(LApp, [](ui::ListSink& s) { ListeAppCatInv(s, gCliId, gCateg.Cat_Id); });
    }
}

OptionsInv FInvt01::Options() const
{
    // The answer is a copy, so clicks let through while the print runs do not alter the run in
    // progress.
    OptionsInv o;
    o.ordre = Option0->isChecked() ? OrdreInv::Geographique
              : Option1->isChecked() ? OrdreInv::Couleur
                                     : OrdreInv::Rangement;
    // A ticked box that is disabled does not count, as with boxes 7 and 8 under the detail. The
    // breaks below are read by their tick alone: they sit in Frame2, which is disabled while the
    // panel waits for a pick, and isEnabled() would then be false for them.
    auto actif = [this](int n) { return Check[n]->isChecked() && Check[n]->isEnabled(); };
    o.prixUn = actif(7);
    o.qteCnt = actif(8);
    o.colRangement = o.ordre != OrdreInv::Rangement && actif(6);
    o.detail = actif(10);
    o.observation = actif(9);
    o.sautRangement = Check[11]->isChecked();
    // saut[0] to saut[4] stand for boxes 12 to 16.
    for (int k = 0; k < 5; ++k)
        o.saut[k] = Check[12 + k]->isChecked();
    auto choisi = [](const QComboBox* l) { return l->currentIndex() >= 0 ? l->currentText() : QString(); };
    o.pays = choisi(LPays);
    o.terroir = choisi(LTer);
    o.app = choisi(LApp);
    // The wine as the lists left it in gCru.
    o.cru = LCru->currentIndex() >= 0 ? gCru.CruLib.trimmed() : QString();
    // In the order by rack this is the label of the rack, since LCat then lists racks.
    o.categ = choisi(LCat);
    o.cliId = gCliId;
    o.prenom = gClient.Prénom.trimmed();
    o.nom = gClient.Nom.trimmed();
    return o;
}

// ---- the print run -------------------------------------------------------

void FInvt01::Imprimer_Inventaire()
{
    // processEvents lets clicks in during a run, so the handler can be entered again before it has
    // returned.
    if (m_enCours)
        return;
    if (panneauOuvert()) {
        // An open panel needs at least the first list of its chain: LPays for Option0, LCat for
        // the two other orders. The lists after it may stay without a choice.
        QComboBox* premiere = Option0->isChecked() ? LPays : LCat;
        if (premiere->currentIndex() < 0) {
            ui::Beep();
            QCoreApplication::processEvents();
            ui::Beep();
            premiere->setFocus();
            return;
        }
    }
    if (!ImprimantePrete(this))
        return;
    // Set before the first processEvents, so that a click handled there already finds the run
    // started.
    m_enCours = true;
    m_annule = false;
    Impr->setEnabled(false);
    Annul->show();
    QCoreApplication::processEvents();
    gSourisAvant = static_cast<int16_t>(ui::MousePointer());
    ui::SetMousePointer(13);
    // Each way out after this point has to call it, or the window would stay busy, with Impr
    // disabled and refusing to close.
    auto auRepos = [this] {
        ui::SetMousePointer(gSourisAvant);
        Annul->hide();
        Impr->setEnabled(true);
        m_enCours = false;
    };

    bool fini = true;
    try {
        SauveOptionsInv();
        const OptionsInv o = Options();
        const PageInv page = Init_ImprimanteInv(o);
        ResultatInv r;
        // A failed query gets a message of its own rather than the error report below. The window
        // is released before the message appears.
        try {
            r = RequeteInv(o);
        } catch (const std::exception& e) {
            auRepos();
            AffMessage(Lire_Lang(QStringLiteral("FInvt011994mes"),
                                 {{QStringLiteral("|1"), TexteErreurUtilisateur(e)}}));
            return;
        }
        if (r.lignes.empty()) {
            AffMessage(Lire_Lang(QStringLiteral("FInvt010228mes")));
            auRepos();
            return;
        }
        print::Printer& p = print::CurrentPrinter();
        try {
            // The function passed in lets pending clicks be handled, then tells whether Annul,
            // Fermer or a closing of the window asked to stop.
            fini = ImprimeInventaire(p, o, page, r, [this] {
                QCoreApplication::processEvents();
                return m_annule;
            });
        } catch (...) {
            // The unfinished document is dropped. A failure in doing so is swallowed so that the
            // first error is the one rethrown and reported.
            try {
                p.KillDoc();
            } catch (...) {
            }
            throw;
        }
    } catch (const vb::Error& e) {
        auRepos();
        Rapport_Erreur(e, QStringLiteral("FInvt01"), QStringLiteral("Imprimer_Inventaire"), {}, {}, {}, 0, {});
        return;
    } catch (const std::exception& e) {
        auRepos();
        Rapport_Erreur(e, QStringLiteral("FInvt01"), QStringLiteral("Imprimer_Inventaire"), {}, {}, {}, 0, {});
        return;
    }
    auRepos();
    QCoreApplication::processEvents();
    // An unfinished print closes the window. This has to follow auRepos(), because
    // Form_QueryUnload refuses to close while m_enCours is set.
    if (!fini)
        Unload();
}

void FInvt01::Annul_Click()
{
    // During a run the click just leaves a request; Imprimer_Inventaire sees it at its next poll
    // and closes the window itself. Outside a run any open document is dropped, and a failure
    // there does not stop the closing.
    if (m_enCours) {
        m_annule = true;
        return;
    }
    try {
        print::CurrentPrinter().KillDoc();
    } catch (...) {
    }
    Unload();
}

void FInvt01::Fermer_Click()
{
    if (m_enCours) {
        m_annule = true;
        return;
    }
    Unload();
}

bool FInvt01::Form_QueryUnload()
{
    // A closing can arrive through processEvents while Imprimer_Inventaire is still on the stack
    // and using this object, so it is refused until the run ends.
    if (m_enCours) {
        // The run drops its document and the window closes once it has returned.
        m_annule = true;
        return false;
    }
    try {
        SauveGeometrie();
        SauveOptionsInv();
    } catch (const std::exception&) {
        // Choices not remembered must not keep the window open.
    }
    return true;
}

void FInvt01::Form_Unload() {}

void FInvt01::Affiche(QWidget* parent)
{
    FInvt01 fenetre(parent);
    // With a parent, a widget would otherwise be drawn inside it as a child; the flag makes it a
    // window of its own.
    fenetre.setWindowFlag(Qt::Window);
    fenetre.Load();
    ui::ShowModal(&fenetre);
    // The handlers may have unloaded the window already, so it is unloaded here only if it is
    // still loaded. The object itself ends with this function.
    if (fenetre.estCharge())
        fenetre.Unload();
}
