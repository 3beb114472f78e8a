/*
 * Shows the program's options on four pages and stores them when OK is pressed. Form_Load reads
 * the stored values into the controls and into several global variables; OK_Click goes the other
 * way, updating globals, writing the values and unloading. Most options go through gSetting with
 * lit and ecrit, while Login and FermMenu go through the settings functions. Small click handlers
 * keep dependent controls enabled or disabled, and Tab1_Click swaps the pages. Closing without OK
 * writes no option, though the window's geometry is saved either way.
 */
#include "ui/main/FvaduE.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabBar>
#include <algorithm>

#include "base/EtatRapport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/access/Setting.h"
#include "db/access/Client.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "ui/main/Commandes.h"

namespace {
constexpr int kLargeurFvaduE = 8595;
constexpr int kHauteurFvaduE = 5340;
constexpr int kPageL = 8355;
constexpr int kPageH = 3360;
// Height of one option row in twips. Seven rows from 300 end at 300 + 7 * 430 = 3310, just inside
// the page height of 3360, so an eighth would not fit.
constexpr int kLigne = 430;

// Works for any widget type that can be built from its parent alone. The parent owns the result,
// and the position is in twips relative to that parent.
template <class T>
T* cree(QWidget* parent, const char* nom, int x, int y, int l, int h)
{
    auto* w = new T(parent);
    w->setObjectName(QString::fromUtf8(nom));
    ui::SetGeometryTw(w, x, y, l, h);
    return w;
}

QLabel* description(QWidget* parent, const char* nom, int ligne)
{
    // The whole row's height, centred on its check box; a little smaller than
    // the check boxes so that two lines fit the row.
    auto* l = cree<QLabel>(parent, nom, 120, 300 + ligne * kLigne, 4095, kLigne);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 0.9);
    l->setFont(f);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

// The box is 360 high in a row of 430, so it starts 35 lower than the description of the same row
// (335 against 300) and both are centred on one line.
QCheckBox* caseACocher(QWidget* parent, const char* nom, int ligne)
{
    return cree<QCheckBox>(parent, nom, 120, 335 + ligne * kLigne, 3660, 360);
}

QString valeur(bool oui)
{
    return oui ? QStringLiteral("1") : QStringLiteral("0");
}

QString lit(const char* cle, const char* defaut)
{
    return Setting_Get(gSetting, QString::fromUtf8(cle), QString::fromUtf8(defaut));
}

void ecrit(const char* cle, const QString& v)
{
    Setting_Save(gSetting, QString::fromUtf8(cle), v);
}
}  // namespace

FvaduE::FvaduE(QWidget* parent) : FormBase(QStringLiteral("FvaduE"), QString(), parent)
{
    creeControles();
    TailleParDoubleClic({Label7});
}

// Tab1 is only a bar of tabs: the pages are separate widgets laid over one another at the same
// place, and Tab1_Click decides which is visible. Radio buttons exclude one another within their
// parent, so each set of choices needs its own group box.
void FvaduE::creeControles()
{
    Label7 = cree<QLabel>(this, "Label7", 120, 30, kPageL, 420);
    Label7->setAlignment(Qt::AlignCenter);
    Label7->setFont(ui::Police(QStringLiteral("Arial"), 14, true, true));
    QPalette p = Label7->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    Label7->setPalette(p);

    Tab1 = cree<QTabBar>(this, "Tab1", 120, 480, kPageL, 390);
    Tab1->setExpanding(true);
    // The tabs are added before the signals are connected; adding the first one makes it current,
    // and that change must not reach Tab1_Click yet.
    for (int i = 0; i < 4; ++i) {
        Tab1->addTab(QString());
        Fram1[i] = cree<QWidget>(this, "Fram1", 120, 870, kPageL, kPageH);
        // The four pages share one object name; this property tells them apart.
        Fram1[i]->setProperty("Index", i);
    }

    // Tab 1: general.
    Frame1 = cree<QGroupBox>(Fram1[0], "Frame1", 0, 0, 3960, kPageH);
    Frame2 = cree<QGroupBox>(Fram1[0], "Frame2", 4080, 0, 4275, kPageH);
    Check1 = caseACocher(Frame1, "Check1", 0);
    Check2 = caseACocher(Frame1, "Check2", 1);
    Check3 = caseACocher(Frame1, "Check3", 2);
    Check5 = caseACocher(Frame1, "Check5", 3);
    Check7 = caseACocher(Frame1, "Check7", 4);
    Check8 = caseACocher(Frame1, "Check8", 5);
    Check9 = caseACocher(Frame1, "Check9", 6);
    Label1 = description(Frame2, "Label1", 0);
    Label2 = description(Frame2, "Label2", 1);
    Label3 = description(Frame2, "Label3", 2);
    Label8 = description(Frame2, "Label8", 3);
    Label9 = description(Frame2, "Label9", 4);
    Label11 = description(Frame2, "Label11", 5);
    Label12 = description(Frame2, "Label12", 6);

    // Tab 2: export.
    Frame5 = cree<QGroupBox>(Fram1[1], "Frame5", 0, 0, 3960, 2400);
    Option3 = cree<QRadioButton>(Frame5, "Option3", 240, 360, 3600, 360);
    Option4 = cree<QRadioButton>(Frame5, "Option4", 240, 840, 3600, 360);
    Option5 = cree<QRadioButton>(Frame5, "Option5", 240, 1320, 3600, 360);
    Option8 = cree<QRadioButton>(Frame5, "Option8", 240, 1800, 3600, 360);
    Frame3 = cree<QGroupBox>(Fram1[1], "Frame3", 4080, 0, 4275, kPageH);
    Label4 = cree<QLabel>(Frame3, "Label4", 120, 300, 4035, 1500);
    Label4->setWordWrap(true);
    Label4->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label5 = cree<QLabel>(Frame3, "Label5", 120, 1980, 3000, 360);
    Separ = cree<QLineEdit>(Frame3, "Separ", 3240, 1980, 600, 360);
    Label6 = cree<QLabel>(Frame3, "Label6", 120, 2580, 3000, 360);
    SepDec = cree<QLineEdit>(Frame3, "SepDec", 3240, 2580, 600, 360);

    // Tab 3: sorting of movements.
    Check4 = cree<QCheckBox>(Fram1[2], "Check4", 240, 240, 7800, 360);
    Frame4 = cree<QGroupBox>(Fram1[2], "Frame4", 0, 840, 3960, 1560);
    Option1 = cree<QRadioButton>(Frame4, "Option1", 240, 420, 3600, 360);
    Option2 = cree<QRadioButton>(Frame4, "Option2", 240, 960, 3600, 360);
    Frame6 = cree<QGroupBox>(Fram1[2], "Frame6", 4080, 840, 4275, 1560);
    Option6 = cree<QRadioButton>(Frame6, "Option6", 240, 420, 3900, 360);
    Option7 = cree<QRadioButton>(Frame6, "Option7", 240, 960, 3900, 360);

    // Tab 4: miscellaneous.
    Frame7 = cree<QGroupBox>(Fram1[3], "Frame7", 0, 0, 3960, kPageH);
    Frame8 = cree<QGroupBox>(Fram1[3], "Frame8", 4080, 0, 4275, kPageH);
    Check6 = caseACocher(Frame7, "Check6", 0);
    Check10 = caseACocher(Frame7, "Check10", 1);
    Check11 = caseACocher(Frame7, "Check11", 2);
    Label10 = description(Frame8, "Label10", 0);
    Label13 = description(Frame8, "Label13", 1);
    Label14 = description(Frame8, "Label14", 2);

    OK = cree<QPushButton>(this, "OK", 4920, 4320, 1620, 420);
    Fermer = cree<QPushButton>(this, "Fermer", 6720, 4320, 1620, 420);
    setBoutonDefaut(OK);
    setBoutonAnnuler(Fermer);

    // Both signals lead to the same method, so a change of tab made without the mouse is followed
    // too. A click may report twice, and Tab1_Click ignores the repeat.
    connect(Tab1, &QTabBar::tabBarClicked, this, &FvaduE::Tab1_Click);
    connect(Tab1, &QTabBar::currentChanged, this, &FvaduE::Tab1_Click);
    // The clicked signal comes from the user and not from setChecked, so Form_Load has to set the
    // dependent controls itself after filling the boxes.
    connect(Check4, &QCheckBox::clicked, this, &FvaduE::Check4_Click);
    connect(Check5, &QCheckBox::clicked, this, &FvaduE::Check5_Click);
    connect(Option3, &QRadioButton::clicked, this, &FvaduE::Option3_Click);
    for (QRadioButton* o : {Option4, Option5, Option8})
        connect(o, &QRadioButton::clicked, this, &FvaduE::OptionsFormat_Click);
    connect(OK, &QPushButton::clicked, this, &FvaduE::OK_Click);
    connect(Fermer, &QPushButton::clicked, this, &FvaduE::Fermer_Click);
}

void FvaduE::Form_Load()
{
    setHelpContextID(1012);
    Intitule(this, NomFenetre(nom()), Client_Noms());
    auto texte = [](const char* cle) { return Lire_Lang(QLatin1String(cle)); };
    Check1->setText(texte("FvaduE0962lab"));
    Label1->setText(texte("FvaduE0964lab"));
    Check2->setText(texte("FvaduE1252lab"));
    Label2->setText(texte("FvaduE1254lab"));
    Check3->setText(texte("FvaduE1256lab"));
    Label3->setText(texte("FvaduE1258lab"));
    Check5->setText(texte("FvaduE1260lab"));
    Label8->setText(texte("FvaduE1262lab"));
    Check7->setText(texte("FvaduE1298lab"));
    Label9->setText(texte("FvaduE1296lab"));
    Check8->setText(texte("FvaduE1326lab"));
    Label11->setText(texte("FvaduE1328lab"));
    Check9->setText(texte("FvaduE1382lab"));
    Label12->setText(texte("FvaduE1384lab"));
    Option3->setText(texte("FvaduE1360lab"));
    Option4->setText(texte("FvaduE1362lab"));
    Option5->setText(texte("FvaduE1364lab"));
    Option8->setText(texte("FvaduE0188lab"));
    Label5->setText(texte("FvaduE0450lab"));
    Label6->setText(texte("FvaduE0828lab"));
    Check4->setText(texte("FvaduE0832lab"));
    Option1->setText(texte("FvaduE0834lab"));
    Option2->setText(texte("FvaduE0836lab"));
    Option6->setText(texte("FvaduE1370lab"));
    Option7->setText(texte("FvaduE1372lab"));
    Check6->setText(texte("FvaduE1512lab"));
    Label10->setText(texte("FvaduE1514lab"));
    Check10->setText(texte("FvaduE1300lab"));
    Label13->setText(texte("FvaduE1302lab"));
    Check11->setText(texte("FvaduE0840lab"));
    Label14->setText(texte("FvaduE0856lab"));
    Label7->setText(texte("FvaduE0826lab"));
    const char* onglets[4] = {"FvaduE1352tit", "FvaduE1354tit", "FvaduE1356tit", "FvaduE1522tit"};
    for (int i = 0; i < 4; ++i)
        Tab1->setTabText(i, texte(onglets[i]));
    Frame1->setTitle(texte("FvaduE0958lab"));
    Frame2->setTitle(texte("FvaduE0960lab"));
    // These titles are copied from Frame1 and Frame2, which must have theirs by now.
    Frame7->setTitle(Frame1->title());
    Frame8->setTitle(Frame2->title());
    Frame5->setTitle(texte("FvaduE1358lab"));
    Frame3->setTitle(texte("FvaduE0838lab"));
    Label4->setText(texte("FvaduE0448lab"));
    Frame4->setTitle(texte("FvaduE0830lab"));
    Frame6->setTitle(texte("FvaduE1368lab"));
    OK->setText(texte("FvaduE0150btn"));
    Fermer->setText(texte("FvaduE0302btn"));
    {
        // strFormTrt is put back after the call, so that reading a text of another section leaves
        // it as it was.
        const QString section = strFormTrt;
        const bool provisoire = LangBool(Lire_Lang(QStringLiteral("Lang0410boo")));
        strFormTrt = section;
        // The language texts decide whether this option can be changed; its stored value is still
        // shown below.
        Check11->setEnabled(provisoire);
        Label14->setEnabled(provisoire);
    }

    // Loading also refreshes the global variable from storage, as it does for several options
    // below, so the tooltips set next follow the stored choice.
    gInfoBulles = lit("InfoBulles", "") == u"1";
    Check1->setChecked(gInfoBulles);
    Fermer->setToolTip(gInfoBulles ? texte("FvaduE0906tip") : QString());
    OK->setToolTip(gInfoBulles ? texte("FvaduE0914tip") : QString());
    ui::SetWindowSizeTw(this, kLargeurFvaduE, kHauteurFvaduE);
    gLogin = settings::Get(QStringLiteral("Login"), QString()) == u"1";
    Check2->setChecked(gLogin);
    gAbrege = lit("Abrégé", "") == u"1";
    Check3->setChecked(gAbrege);
    gPlan = lit("Plan", "") == u"1";
    Check5->setChecked(gPlan);
    // With nothing stored, this option counts as on.
    QString ferm = settings::Get(QStringLiteral("FermMenu"), QString());
    if (ferm.isEmpty())
        ferm = QStringLiteral("1");
    gFermMenu = ferm == u"1";
    Check7->setChecked(gFermMenu);
    gRappels = lit("rappels", "") == u"1";
    Check8->setChecked(gRappels);
    Check4->setChecked(lit("intTriDate", "0") == u"1");
    // Called by hand because setChecked does not raise clicked: it enables or disables the sorting
    // choices to match the value just read.
    Check4_Click();
    (lit("TriMois", "1") == u"1" ? Option1 : Option2)->setChecked(true);
    // No format stored, none shown chosen.
    const QString format = lit("FmtExp", "");
    const auto formats = Formats();
    for (size_t i = 0; i < formats.size(); ++i) {
        // Qt does not let the checked button of an exclusive group be unchecked, so exclusivity is
        // lifted while each state is set. A stored "3" checks the button at index 2, Option5; an
        // empty or unknown value leaves all four unchecked.
        formats[i]->setAutoExclusive(false);
        formats[i]->setChecked(format == QString::number(i + 1));
        formats[i]->setAutoExclusive(true);
    }
    // The separators can be edited only with Option3, so with no format chosen they are disabled.
    GroupeSeparateurs(Option3->isChecked());
    Check9->setChecked(lit("MesCnf", "1") == u"1");
    (lit("OrdTri", "1") == u"1" ? Option6 : Option7)->setChecked(true);
    Check6->setChecked(lit("Coupon", "0") == u"1");
    // Stored the other way round: the box is ticked unless QHelp is "1".
    Check10->setChecked(lit("QHelp", "0") != u"1");
    Check11->setChecked(lit("MLang", "0") == u"1");
    Separ->setText(lit("CarSepar", ","));
    SepDec->setText(lit("DecSepar", "."));
    // Gives the same state as Check5_Click, for the value just loaded.
    Check8->setEnabled(gPlan);
    Label11->setEnabled(gPlan);

    Tab1->setCurrentIndex(0);
    m_ControlPos.Init(this);
    // Named controls are registered automatically, so a new one needs only an object name. Unnamed
    // widgets and those Qt names with "qt_" are left out.
    const QList<QWidget*> controles = findChildren<QWidget*>();
    for (QWidget* w : controles)
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            m_ControlPos.AddProp(w);
    Redimensionnable(kLargeurFvaduE, kHauteurFvaduE);
    ChargeGeometrie(kHauteurFvaduE, kLargeurFvaduE, "Height", "Width");
    // Zero means that no page has been shown yet. It gets the call below past the test for a
    // repeated tab and makes it set the visibility of all four pages.
    m_onglet = 0;
    Tab1_Click(0);
}

// Takes the tab's index from 0, while m_onglet counts from 1. Going from the first tab to index 2
// shows Fram1[2], hides Fram1[0] and sets m_onglet to 3. An index outside 0 to 3 is ignored, such
// as the -1 Qt gives for a click beside the tabs.
void FvaduE::Tab1_Click(int index)
{
    if (index < 0 || index > 3 || index + 1 == m_onglet)
        return;
    Fram1[index]->show();
    Fram1[index]->raise();
    if (m_onglet > 0)
        Fram1[m_onglet - 1]->hide();
    else
        for (int i = 0; i < 4; ++i)
            Fram1[i]->setVisible(i == index);
    // Must be set before setCurrentIndex, whose signal calls this method again; the nested call
    // then finds its tab already shown and returns.
    m_onglet = index + 1;
    if (Tab1->currentIndex() != index)
        Tab1->setCurrentIndex(index);
}

// The choices keep their selection while disabled, and OK stores them all the same.
void FvaduE::Check4_Click()
{
    const bool oui = Check4->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(Option1), static_cast<QWidget*>(Option2),
                       static_cast<QWidget*>(Frame6), static_cast<QWidget*>(Option6), static_cast<QWidget*>(Option7)})
        w->setEnabled(oui);
}

// Check8 keeps its tick while disabled, and OK_Click stores that tick as it stands.
void FvaduE::Check5_Click()
{
    Check8->setEnabled(Check5->isChecked());
    Label11->setEnabled(Check5->isChecked());
}

void FvaduE::Option3_Click()
{
    GroupeSeparateurs(true);
}

void FvaduE::OptionsFormat_Click()
{
    GroupeSeparateurs(false);
}

// Only the enabled state changes: the separators typed stay in their boxes when another format is
// chosen, and OK still stores them.
void FvaduE::GroupeSeparateurs(bool actif)
{
    for (QWidget* w : {static_cast<QWidget*>(Frame3), static_cast<QWidget*>(Label4), static_cast<QWidget*>(Label5),
                       static_cast<QWidget*>(Label6), static_cast<QWidget*>(Separ), static_cast<QWidget*>(SepDec)})
        w->setEnabled(actif);
}

// Takes the options one by one, setting the global variable where there is one and then the stored
// value, so the running program and the next load agree. The names and the place of storage must
// match those read in Form_Load.
void FvaduE::OK_Click()
{
    gInfoBulles = Check1->isChecked();
    ecrit("InfoBulles", valeur(gInfoBulles));
    gLogin = Check2->isChecked();
    settings::Save(QStringLiteral("Login"), valeur(gLogin));
    gAbrege = Check3->isChecked();
    ecrit("Abrégé", valeur(gAbrege));
    gPlan = Check5->isChecked();
    ecrit("Plan", valeur(gPlan));
    gFermMenu = Check7->isChecked();
    settings::Save(QStringLiteral("FermMenu"), valeur(gFermMenu));
    gRappels = Check8->isChecked();
    ecrit("Rappels", valeur(gRappels));
    gMesCnf = Check9->isChecked();
    ecrit("MesCnf", valeur(gMesCnf));
    ecrit("intTriDate", valeur(Check4->isChecked()));
    ecrit("TriMois", valeur(Option1->isChecked()));
    // Nothing chosen, nothing stored.
    const auto formats = Formats();
    // The stored number is the position in Formats plus one: Option8 is at index 3 and gives "4".
    // With none checked, gFmtExp becomes "0" while the stored format is left alone.
    const auto choisi = std::find_if(formats.begin(), formats.end(), [](QRadioButton* o) { return o->isChecked(); });
    gFmtExp = QStringLiteral("0");
    if (choisi != formats.end()) {
        gFmtExp = QString::number(choisi - formats.begin() + 1);
        ecrit("FmtExp", gFmtExp);
    }
    // Unlike the yes/no options, this one is stored as "1" or "2"; Form_Load takes any value but
    // "1" as Option7.
    ecrit("OrdTri", Option6->isChecked() ? QStringLiteral("1") : QStringLiteral("2"));
    gCoupon = Check6->isChecked();
    ecrit("Coupon", valeur(gCoupon));
    // A blank box keeps the separator stored: an empty one would break the export.
    if (const QString s = Separ->text().trimmed(); !s.isEmpty())
        ecrit("CarSepar", s.left(1));
    // Only the first character left after trimming is kept, so " ;x" stores ";". A space or a tab
    // alone is trimmed to nothing and leaves the old value in place.
    if (const QString s = SepDec->text().trimmed(); !s.isEmpty())
        ecrit("DecSepar", s.left(1));
    ecrit("QHelp", Check10->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
    ecrit("MLang", valeur(Check11->isChecked()));
    // Comes after all the writes so that the open recordset sees every new value.
    if (gEtatSetting.Ouvert != 0)
        gEtatSetting.Rs->Requery();
    gRafMenuCar = QStringLiteral("1");
    Unload();
}

void FvaduE::Fermer_Click()
{
    Unload();
}

// Never refuses to close; it is used to save the window's geometry, after OK as well as after
// Fermer.
bool FvaduE::Form_QueryUnload()
{
    SauveGeometrie("Height", "Width");
    return true;
}

void FvaduE::Form_Activate()
{
    RetablitPlace();
}

void FvaduE::Affiche()
{
    FvaduE f;
    f.Load();
    ui::ShowModal(&f);
    // OK and Fermer unload the form themselves; this covers a modal loop that ended with the form
    // still loaded.
    if (f.estCharge())
        f.Unload();
}
