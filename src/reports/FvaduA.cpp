/*
 * Lets the user pick one drinking filter for the stock report, stores it in globals and opens the
 * report. The eight filter options form one exclusive group; Option8 and Option9 form a second one
 * that only decides gAffValeur. A click on a filter goes through RazOptions, which hides and
 * empties Dat1, and Option2 then shows it again for a month. Valider_Click turns the checked
 * option into a code in gFiltreBoire with a reference month or year, hides the window and calls
 * gSuite.
 */
#include "reports/FvaduA.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "base/Saisie.h"
#include "db/access/Client.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"
#include "reports/EtatsGlobaux.h"
#include "reports/Fvadu5.h"

using ui::SetGeometryTw;

namespace {
constexpr int kLargeurFvaduA = 5985;
constexpr int kHauteurFvaduA = 4920;
const QString kMasqueFvaduA = QStringLiteral("__/____");
void SuiteParDefautFvaduA()
{
    OuvrirFvadu5();
}
}  // namespace

void (*FvaduA::gSuite)() = SuiteParDefautFvaduA;

FvaduA::FvaduA(QWidget* parent) : FenetreEtat(QStringLiteral("FvaduA"), QStringLiteral("A"), parent)
{
    setFont(ui::Police(QStringLiteral("Tahoma"), 8.25));
    creeControles();
}

void FvaduA::creeControles()
{
    Label7 = new QLabel(this);
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->setAlignment(Qt::AlignCenter);
    Label7->setFont(ui::Police(QStringLiteral("Tahoma"), 20.25, true, true));
    Label7->setStyleSheet(QStringLiteral("color: red"));
    SetGeometryTw(Label7, 60, 90, 5625, 555);
    TailleParDoubleClic({Label7});

    // The group makes its buttons exclusive: checking one filter unchecks the others.
    auto* filtres = new QButtonGroup(this);
    // Builds one filter button and wires its click. The inner lambda copies o because it runs long
    // after this function has returned. It reads Option2 through this at click time, when the
    // member is set; while the buttons are being built it may still be null.
    auto option = [&](QWidget* parent, const char* nom, int top, int w, int h) {
        auto* o = ui::NouveauControle<QRadioButton>(parent, nom, 150, top, w, h);
        o->setFont(ui::Police(QStringLiteral("Tahoma"), 9.75));
        filtres->addButton(o);
        connect(o, &QRadioButton::clicked, this, [this, o] {
            RazOptions();
            if (o == Option2) {
                Dat1->show();
                Dat1->setFocus();
            }
        });
        return o;
    };
    // Created from top to bottom as they stand in the window, not by number. Qt's default tab
    // order follows creation, so moving a line here also changes the way the Tab key goes.
    Option1 = option(this, "Option1", 690, 1305, 315);
    Option2 = option(this, "Option2", 1080, 1665, 285);
    Option4 = option(this, "Option4", 1440, 1665, 285);
    Option5 = option(this, "Option5", 1800, 3195, 315);
    Option3 = option(this, "Option3", 2190, 2595, 315);
    Option6 = option(this, "Option6", 2580, 2625, 315);
    Option10 = option(this, "Option10", 3000, 2625, 315);
    Option7 = option(this, "Option7", 3420, 2625, 315);

    Dat1 = new QLineEdit(this);
    Dat1->setObjectName(QStringLiteral("Dat1"));
    Dat1->setFont(ui::Police(QStringLiteral("Tahoma"), 9));
    SetGeometryTw(Dat1, 1950, 1080, 825, 315);
    connect(Dat1, &QLineEdit::textChanged, this, [this] {
        // m_saisie stops the nested call that a text change inside SaisieDate would cause;
        // m_chargement covers the reset done by RazOptions.
        if (m_chargement || m_saisie)
            return;
        m_saisie = true;
        SaisieDate(Dat1, 1);
        m_saisie = false;
    });

    Frame3D1 = new QGroupBox(this);
    Frame3D1->setObjectName(QStringLiteral("Frame3D1"));
    SetGeometryTw(Frame3D1, 3360, 1650, 2205, 945);
    Picture1 = new QWidget(Frame3D1);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    SetGeometryTw(Picture1, 60, 210, 2115, 705);
    // A group of its own keeps this choice independent of the filter: checking Option9 leaves the
    // filter option checked.
    auto* prix = new QButtonGroup(this);
    Option8 = new QRadioButton(Picture1);
    Option8->setObjectName(QStringLiteral("Option8"));
    SetGeometryTw(Option8, 90, 60, 1995, 255);
    Option9 = new QRadioButton(Picture1);
    Option9->setObjectName(QStringLiteral("Option9"));
    SetGeometryTw(Option9, 90, 390, 1995, 225);
    prix->addButton(Option8);
    prix->addButton(Option9);

    auto bouton = [this](const char* nom, int left) { return Bouton(nom, left, 3840, 1545); };
    Valider = bouton("Valider", 2250);
    Valider->setDefault(true);
    setBoutonDefaut(Valider);
    Annuler = bouton("Annuler", 4020);
    setBoutonAnnuler(Annuler);
    connect(Valider, &QPushButton::clicked, this, &FvaduA::Valider_Click);
    connect(Annuler, &QPushButton::clicked, this, &FvaduA::Annuler_Click);
}

// Puts the month box back to its hidden, empty state. It does not touch the options, so callers
// check the one they want themselves.
void FvaduA::RazOptions()
{
    // Keeps textChanged from running the typing aid on the mask that is put back below.
    m_chargement = true;
    Dat1->hide();
    Dat1->setText(kMasqueFvaduA);
    // Typing starts at the first character, as the mask's typing aid expects.
    Dat1->setCursorPosition(0);
    m_chargement = false;
}

void FvaduA::Form_Load()
{
    // The page of the reports, where the filters are told.
    setHelpContextID(1003);
    Label7->setText(gTitreAppli);
    // Checking Option1 by code emits no clicked signal, so the month box has to be reset by a
    // direct call.
    RazOptions();
    Option1->setChecked(true);
    struct Texte {
        QWidget* c;
        const char* lab;
        const char* tip;
    };
    // Each row gives a control, the key of its text and the key of its tooltip. Dat1 has no text
    // of its own, hence the null key, which the loop tests before use.
    const Texte textes[] = {
        {Option1, "0276lab", "0976tip"},  {Option2, "0278lab", "0978tip"},  {Option3, "2206lab", "0982tip"},
        {Option4, "0280lab", "0980tip"},  {Option5, "0284lab", "2196tip"},  {Option6, "0370lab", "0984tip"},
        {Option7, "0372lab", "0986tip"},  {Option10, "0282lab", "2192tip"}, {Option8, "0288lab", "0988tip"},
        {Option9, "0290lab", "0990tip"},  {Valider, "0150btn", "0940tip"},  {Annuler, "0090btn", "0906tip"},
        {Dat1, nullptr, "0110tip"},
    };
    for (const Texte& t : textes) {
        if (t.lab) {
            const QString s = Lire_Lang(QLatin1String(t.lab));
            // QWidget has no setText, so the real type is looked up here. A row with another kind
            // of control would get its tooltip but no text until a branch is added for it.
            if (auto* o = qobject_cast<QRadioButton*>(t.c))
                o->setText(s);
            else if (auto* b = qobject_cast<QPushButton*>(t.c))
                b->setText(s);
        }
        if (gInfoBulles)
            t.c->setToolTip(Lire_Lang(QLatin1String(t.tip)));
    }
    Frame3D1->setTitle(Lire_Lang(QStringLiteral("0286lab")));
    Option8->setChecked(true);
    Intitule(this, Lire_Lang(QStringLiteral("0274tit")), Client_Noms());

    ui::SetWindowSizeTw(this, kLargeurFvaduA, kHauteurFvaduA);
    m_ControlPos.Init(this);
    for (QWidget* w : std::initializer_list<QWidget*>{Label7, Option1, Option2, Option3, Option4, Option5, Option6,
                                                      Option7, Option10, Dat1, Frame3D1, Valider, Annuler})
        m_ControlPos.AddProp(w);
    Redimensionnable(kLargeurFvaduA, kHauteurFvaduA);
    ChargeGeometrie(kHauteurFvaduA, kLargeurFvaduA);
}

// Each activation goes back to Option1 and drops a month typed earlier, while Option8 and Option9
// keep their state.
void FvaduA::Form_Activate()
{
    RazOptions();
    Option1->setChecked(true);
}

bool FvaduA::Form_QueryUnload()
{
    SauveGeometrie();
    return true;
}

void FvaduA::Valider_Click()
{
    // Both references are cleared first because several filters set only one of them or none; a
    // value from an earlier choice or from the period window would otherwise remain.
    gRefDebut = 0;
    gRefFin = 0;
    const QDate aujourdhui = vb::oleToDate(vb::Date());
    // Year and month in one number, so that later months compare greater: March 2024 gives 2024 *
    // 100 + 3 = 202403.
    const int32_t mois = aujourdhui.year() * 100 + aujourdhui.month();
    const int32_t annee = aujourdhui.year();
    if (Option1->isChecked()) {
        gRefDebut = mois;
        gFiltreBoire = QStringLiteral("1");
    } else if (Option2->isChecked()) {
        // A complete mm/yyyy, month 01 to 12.
        const QString t = Dat1->text();
        static const QRegularExpression forme(QStringLiteral("^\\d\\d/\\d\\d\\d\\d$"));
        // Turns the typed "03/2024" into "202403", the same yyyymm form as mois. The pieces are
        // only trusted once the pattern and MoisValide have accepted them.
        const QString reference = vb::Right(t, 4) + vb::Left(t, 2);
        if (!forme.match(t).hasMatch() || !MoisValide(reference)) {
            AffMessage(Lire_Lang(QStringLiteral("0270mes")), ui::vbExclamation,
                       TitreFenetre(Lire_Lang(QStringLiteral("0274tit"))));
            Dat1->setFocus();
            return;
        }
        gFiltreBoire = QStringLiteral("2");
        // This is the one filter that fills gRefFin; gRefDebut stays 0.
        gRefFin = static_cast<int32_t>(vb::Val(reference));
    } else if (Option4->isChecked()) {
        // A bare year such as 2024, not a yyyymm month: the unit of gRefDebut depends on the
        // filter code.
        gRefDebut = annee;
        gFiltreBoire = QStringLiteral("4");
    } else if (Option5->isChecked()) {
        gFiltreBoire = QStringLiteral("5");
    } else if (Option6->isChecked()) {
        gRefDebut = mois;
        gFiltreBoire = QStringLiteral("6");
    } else if (Option7->isChecked()) {
        gRefDebut = mois;
        gFiltreBoire = QStringLiteral("7");
    } else if (Option10->isChecked()) {
        gRefDebut = annee;
        // The code is "8" although the button is Option10, so codes cannot be derived from the
        // button names.
        gFiltreBoire = QStringLiteral("8");
    } else {
        // Reached with Option3, the one filter not tested above. Like "5", it needs no reference
        // and leaves both at 0.
        gFiltreBoire = QStringLiteral("3");
    }
    gAffValeur = !Option8->isChecked();
    // The window is hidden, not unloaded, before the next one opens; Form_Activate resets the
    // filter if it comes back.
    hide();
    gSuite();
}

void FvaduA::Annuler_Click()
{
    Unload();
}

void OuvrirFvaduA(QWidget* parent)
{
    OuvreEtat<FvaduA>(parent);
}
