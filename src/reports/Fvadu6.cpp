/*
 * Lets the user build an ordered list of criteria for a report, each with one value or all values,
 * then hands it to the report window. A click in Crit1 sets the current criterion, OV1 fills Lst1
 * with its values, and ValSel moves the criterion to List1. The choice lives in shared globals: an
 * id per criterion, where 0 means no restriction, and the gCriteres slots, which hold the names in
 * list order. A value's id is stored as soon as it is clicked, so the handlers reset it to 0 when
 * the criterion is left without being validated. OK derives the report mode, the movement type and
 * the date level from the slots before it opens the next window.
 */
#include "reports/Fvadu6.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include "base/EtatRapport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "base/Selection.h"
#include "db/access/Setting.h"
#include "db/access/App.h"
#include "db/access/Categ.h"
#include "db/access/Classement.h"
#include "db/access/Client.h"
#include "db/access/Cont.h"
#include "db/access/Cru.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/Terroir.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"
#include "reports/EtatsGlobaux.h"
#include "reports/Fvadu5.h"
#include "reports/Requetes.h"

using ui::SetGeometryTw;

namespace {
constexpr int kLargeurFvadu6 = 9090;
constexpr int kHauteurFvadu6 = 6915;
// The eight criteria in list order: country, region, colour, appellation, wine, vintage, container, class.
enum { CPays, CTer, CCat, CApp, CCru, CMil, CCnt, CCla, NbCriteres };
// Text keys of the criterion names, in the order of the enum above. Form_Load copies them in this
// order into m_noms, so a name's index there is its enum value. The table in IdCritere follows the
// same order, and a new criterion must take the same place in all three.
const char* const kCles[NbCriteres] = {"1992lst", "0786lst", "0058lst", "0060lst",
                                       "0064lst", "0070lst", "0068lst", "0788lst"};

// Makes the slot text of a criterion: the name in a field of 14 characters, then a colon and a
// blank. A three-letter name gets eleven blanks before the colon. The same text begins the entry
// in List1 and fills a place in gCriteres, so the two can be compared directly.
QString Emplacement(const QString& nom)
{
    return vb::Fixed(nom, 14) + QStringLiteral(": ");
}
// Inverse of Emplacement: reads the name field of a slot and drops its padding, giving a name that
// Critere can look up.
QString Nom14(const QString& slot)
{
    return vb::Trim(vb::Left(slot, 14));
}

void SuiteParDefautFvadu6()
{
    OuvrirFvadu5();
}
}  // namespace

// Step run at the end of OK_Click. Being a pointer, it can be set to open something other than the
// default report window.
void (*Fvadu6::gSuite)() = SuiteParDefautFvadu6;

Fvadu6::Fvadu6(QWidget* parent) : FenetreEtat(QStringLiteral("Fvadu6"), QStringLiteral("6"), parent)
{
    // Its place is kept under "Fvad6Top" and "Fvad6Left".
    m_clePosition = QStringLiteral("Fvad6");
    setFont(ui::Police(QStringLiteral("Arial"), 8.25));
    creeControles();
}

// Builds the widgets and their connections; positions and sizes are in twips. Most captions are
// left empty here and are filled by Form_Load in the user's language.
void Fvadu6::creeControles()
{
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(ui::Police(QStringLiteral("Tahoma"), 24, true, true));
    Label1->setStyleSheet(QStringLiteral("color: red"));
    SetGeometryTw(Label1, 30, 0, 8775, 765);
    TailleParDoubleClic({Label1});
    auto liste = [](QWidget* parent, const char* nom, const char* police, double taille) {
        auto* l = new QListWidget(parent);
        l->setObjectName(QLatin1String(nom));
        l->setFont(ui::Police(QLatin1String(police), taille));
        return l;
    };
    Crit1 = liste(this, "Crit1", "Tahoma", 9.75);
    SetGeometryTw(Crit1, 90, 960, 2925, 1950);
    Frame3D2 = new QGroupBox(this);
    Frame3D2->setObjectName(QStringLiteral("Frame3D2"));
    SetGeometryTw(Frame3D2, 3060, 870, 5715, 2025);
    // Both radio buttons are children of this widget, which makes Qt treat them as one exclusive
    // pair: checking OT1 unchecks OV1.
    Picture1 = new QWidget(Frame3D2);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    SetGeometryTw(Picture1, 30, 180, 1455, 1485);
    Lst1 = liste(Frame3D2, "Lst1", "Tahoma", 9.75);
    SetGeometryTw(Lst1, 1560, 210, 3855, 1710);
    OV1 = new QRadioButton(Picture1);
    OV1->setObjectName(QStringLiteral("OV1"));
    SetGeometryTw(OV1, 60, 270, 1005, 285);
    OT1 = new QRadioButton(Picture1);
    OT1->setObjectName(QStringLiteral("OT1"));
    SetGeometryTw(OT1, 60, 1140, 1005, 255);
    OT1->setChecked(true);
    ValSel = Bouton("ValSel", 1050, 3000, 2715);
    Reinit = Bouton("Reinit", 5100, 3000, 2715);
    List1 = liste(this, "List1", "Courier New", 11.25);
    SetGeometryTw(List1, 90, 3540, 8655, 2100);
    // The window sees the list's keys first, so that Page Up and Page Down can move an entry
    // instead of scrolling.
    List1->installEventFilter(this);
    OK = Bouton("OK", 1470, 5790, 1485);
    OK->setDefault(true);
    setBoutonDefaut(OK);
    Fermer = Bouton("Fermer", 6060, 5790, 1485);
    setBoutonAnnuler(Fermer);
    FormName = new QLabel(QStringLiteral("Fvadu6"), this);
    FormName->setObjectName(QStringLiteral("FormName"));
    SetGeometryTw(FormName, 30, 6090, 675, 225);

    connect(Crit1, &QListWidget::itemClicked, this, &Fvadu6::Crit1_Click);
    // The first click of the double click has already made the criterion current with "all values"
    // checked, so this validates it without restriction.
    connect(Crit1, &QListWidget::itemDoubleClicked, this, &Fvadu6::ValSel_Click);
    // The clicked signal is sent for user clicks, not for setChecked. Code that checks OT1 itself
    // must therefore also clear Lst1, or call OT1_Click as Crit1_Click does.
    connect(OT1, &QRadioButton::clicked, this, &Fvadu6::OT1_Click);
    connect(OV1, &QRadioButton::clicked, this, &Fvadu6::OV1_Click);
    connect(Lst1, &QListWidget::itemClicked, this, &Fvadu6::Lst1_Click);
    // The id is stored before validation, since ValSel_Click reads just the text of the value and
    // then empties Lst1.
    connect(Lst1, &QListWidget::itemDoubleClicked, this, [this] {
        Lst1_Click();
        ValSel_Click();
    });
    connect(ValSel, &QPushButton::clicked, this, &Fvadu6::ValSel_Click);
    connect(List1, &QListWidget::itemDoubleClicked, this, &Fvadu6::List1_DblClick);
    connect(Reinit, &QPushButton::clicked, this, &Fvadu6::Reinit_Click);
    connect(OK, &QPushButton::clicked, this, &Fvadu6::OK_Click);
    connect(Fermer, &QPushButton::clicked, this, &Fvadu6::Fermer_Click);
}

// Fills the texts, restores the window's place and starts an empty selection. The names in m_noms
// must be read before RemplirCriteres, which copies them into Crit1.
void Fvadu6::Form_Load()
{
    // The page of the reports, where the criteria are told.
    setHelpContextID(1003);
    Intitule(this, NomFenetre(nom()), Client_Noms());
    Label1->setText(Lire_Lang(QStringLiteral("0392tit")));
    OV1->setText(Lire_Lang(QStringLiteral("0458lab")));
    OT1->setText(Lire_Lang(QStringLiteral("0218lab")));
    ValSel->setText(Lire_Lang(QStringLiteral("0254btn")));
    Reinit->setText(Lire_Lang(QStringLiteral("0256btn")));
    OK->setText(Lire_Lang(QStringLiteral("0150btn")));
    Fermer->setText(Lire_Lang(QStringLiteral("0090btn")));
    if (gInfoBulles) {
        Crit1->setToolTip(Lire_Lang(QStringLiteral("0932tip")));
        Lst1->setToolTip(Lire_Lang(QStringLiteral("0934tip")));
        ValSel->setToolTip(Lire_Lang(QStringLiteral("0936tip")));
        Reinit->setToolTip(Lire_Lang(QStringLiteral("0938tip")));
        OK->setToolTip(Lire_Lang(QStringLiteral("0940tip")));
        Fermer->setToolTip(Lire_Lang(QStringLiteral("0906tip")));
    }
    FormName->setVisible(gModeDev);
    m_noms.clear();
    for (const char* cle : kCles)
        m_noms << Lire_Lang(QLatin1String(cle));

    // The window takes its design size before m_ControlPos records the controls, and the kept
    // place and size are applied after that.
    ui::SetWindowSizeTw(this, kLargeurFvadu6, kHauteurFvadu6);
    m_ControlPos.Init(this);
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, Crit1, Frame3D2, List1, ValSel, Reinit, OK, Fermer})
        m_ControlPos.AddProp(w);
    Redimensionnable(kLargeurFvadu6, kHauteurFvadu6);
    PlaceGardee(this, QStringLiteral("Fvad6Top"), QStringLiteral("Fvad6Left"), QStringLiteral("Fvadu6H"),
                QStringLiteral("Fvadu6W"), kHauteurFvadu6, kLargeurFvadu6);

    for (QString& c : gCriteres)
        c.clear();
    Selection_Clear();
    RemplirCriteres();
    ValSel->setEnabled(false);
    Reinit->setEnabled(false);
    OK->setEnabled(false);
}

// OK_Click hides the window with its list still filled. When the window becomes active again with
// entries in List1, the selection starts afresh.
void Fvadu6::Form_Activate()
{
    if (List1->count() > 0)
        Reinit_Click();
}

// Writes position and size in twips under the four keys that Form_Load passes to PlaceGardee.
bool Fvadu6::Form_QueryUnload()
{
    Setting_Save(gSetting, QStringLiteral("Fvad6Top"), QString::number(ui::WindowTopTw(this)));
    Setting_Save(gSetting, QStringLiteral("Fvad6Left"), QString::number(ui::WindowLeftTw(this)));
    Setting_Save(gSetting, QStringLiteral("Fvadu6H"), QString::number(ui::WindowHeightTw(this)));
    Setting_Save(gSetting, QStringLiteral("Fvadu6W"), QString::number(ui::WindowWidthTw(this)));
    return true;
}

bool Fvadu6::eventFilter(QObject* o, QEvent* e)
{
    if (o == List1 && e->type() == QEvent::KeyPress && List1_KeyDown(static_cast<QKeyEvent*>(e)->key()))
        return true;
    return FormBase::eventFilter(o, e);
}

void Fvadu6::Message(const char* cle)
{
    AffMessage(Lire_Lang(QLatin1String(cle)), ui::vbExclamation,
               TitreFenetre(Lire_Lang(QStringLiteral("0232tit"))));
}

// Index of a criterion name in the enum, or -1 when the text matches none exactly; IdCritere
// accepts that -1.
int Fvadu6::Critere(const QString& nom) const
{
    for (int i = 0; i < m_noms.size(); ++i)
        if (m_noms[i] == nom)
            return i;
    return -1;
}

// Address of the global id that restricts a criterion, so callers change the selection itself by
// writing through it. An index out of range gives nullptr, which callers test before writing.
int32_t* Fvadu6::IdCritere(int critere) const
{
    static int32_t* const ids[NbCriteres] = {&gPayId, &gTerId, &gCatId, &gAppId, &gCruId, &gMilId, &gCntId, &gClaId};
    return critere >= 0 && critere < NbCriteres ? ids[critere] : nullptr;
}

// Tells whether a criterion was validated, by looking for its slot text at the start of an entry
// in List1. The padding and colon are part of the comparison, so a name that merely begins another
// does not match.
bool Fvadu6::EstChoisi(const QString& critereSel) const
{
    for (int i = 0; i < List1->count(); ++i)
        if (List1->item(i)->text().startsWith(critereSel))
            return true;
    return false;
}

void Fvadu6::RemplirCriteres()
{
    Crit1->clear();
    Crit1->addItems(m_noms);
    for (QString& c : gCriteres)
        c.clear();
    m_nbChoisis = 0;
}

// Makes the clicked criterion current. It first drops the id of the previous one if that was never
// validated, because a leftover country id, for example, would silently filter the regions listed
// later.
void Fvadu6::Crit1_Click()
{
    QListWidgetItem* it = Crit1->currentItem();
    const QString t = it ? vb::Trim(it->text()) : QString();
    if (t.isEmpty())
        return;
    if (Crit1->findItems(t, Qt::MatchFixedString).isEmpty()) {
        ui::Beep();
        return;
    }
    // A criterion picked before and left unvalidated restricts nothing.
    if (!m_critereSel.isEmpty() && !EstChoisi(m_critereSel))
        if (int32_t* id = IdCritere(Critere(Nom14(m_critereSel))))
            *id = 0;
    if (int32_t* id = IdCritere(Critere(t)))
        *id = 0;
    m_critereSel = Emplacement(t);
    OT1->setChecked(true);
    // Called directly because setChecked does not trigger it; it empties the values of the
    // previous criterion.
    OT1_Click();
    ValSel->setEnabled(true);
}

void Fvadu6::OT1_Click()
{
    Lst1->clear();
    Lst1->setEnabled(false);
    // "All" values: a value clicked before restricts nothing.
    if (!m_critereSel.isEmpty() && !EstChoisi(m_critereSel))
        if (int32_t* id = IdCritere(Critere(Nom14(m_critereSel))))
            *id = 0;
}

// Lists the values of the current criterion. After a validation m_critereSel is still filled but
// Crit1 has no current item, so both are tested; otherwise the user is warned and "all values" is
// checked again.
void Fvadu6::OV1_Click()
{
    if (!m_critereSel.isEmpty() && Crit1->currentItem()) {
        RemplirValeursCrit();
        return;
    }
    Message("0252mes");
    OT1->setChecked(true);
    Crit1->setFocus();
}

// Fills Lst1 from the table of the current criterion, narrowed by wider criteria already chosen:
// regions by country, appellations by region and country, wines by appellation, region and
// country. An id of 0 lets all rows through. The order in which the user validates criteria
// therefore decides what is offered.
void Fvadu6::RemplirValeursCrit()
{
    Lst1->setEnabled(true);
    Lst1->clear();
    gCritereCourant = vb::Trim(vb::Left(m_critereSel, 13));
    // Each value keeps its row id; appellations and wines are listed once by name.
    auto ajoute = [this](const QString& lib, int32_t id, bool unique) {
        // Rows with the same trimmed name are skipped after the first, so the entry carries the id
        // of the first row met.
        if (unique)
            for (int i = 0; i < Lst1->count(); ++i)
                if (vb::Trim(Lst1->item(i)->text()) == vb::Trim(lib))
                    return;
        auto* item = new QListWidgetItem(lib, Lst1);
        item->setData(Qt::UserRole, id);
    };
    // The loops move the shared records to the end of their tables, which is why Lst1_Click finds
    // the chosen record again by id.
    switch (Critere(gCritereCourant)) {
    case CPays:
        for (Pays_MoveFirst(gPays); gEtatPays.Fin == 0; Pays_MoveNext(gPays))
            ajoute(gPays.PayLib, gPays.Pay_Id, false);
        break;
    case CTer:
        for (Terroir_MoveFirst(gTerroir); gEtatTerroir.Fin == 0; Terroir_MoveNext(gTerroir))
            if (gPayId == 0 || gTerroir.Pay_Id == gPayId)
                ajoute(gTerroir.TerLib, gTerroir.Ter_Id, false);
        break;
    case CCat:
        for (Categ_MoveFirst(gCateg); gEtatCateg.Fin == 0; Categ_MoveNext(gCateg))
            ajoute(gCateg.CatLib, gCateg.Cat_Id, false);
        break;
    case CApp:
        for (App_MoveFirst(gApp); gEtatApp.Fin == 0; App_MoveNext(gApp))
            if ((gTerId == 0 || gApp.Ter_Id == gTerId) && (gPayId == 0 || gApp.Pay_Id == gPayId))
                ajoute(gApp.AppLib, gApp.App_Id, true);
        break;
    case CCru:
        for (Cru_MoveFirst(gCru); gEtatCru.Fin == 0; Cru_MoveNext(gCru))
            if ((gAppId == 0 || gCru.App_Id == gAppId) && (gTerId == 0 || gCru.Ter_Id == gTerId) &&
                (gPayId == 0 || gCru.Pay_Id == gPayId))
                ajoute(gCru.CruLib, gCru.Cru_Id, true);
        break;
    case CMil:
        for (Mill_MoveFirst(gMill); gEtatMill.Fin == 0; Mill_MoveNext(gMill))
            ajoute(gMill.MilLib, gMill.Mil_Id, false);
        break;
    case CCnt:
        for (Cont_MoveFirst(gCont); gEtatCont.Fin == 0; Cont_MoveNext(gCont))
            ajoute(gCont.CntLib, gCont.Cnt_Id, false);
        break;
    case CCla:
        for (Classement_MoveFirst(gClassement); gEtatClassement.Fin == 0; Classement_MoveNext(gClassement))
            ajoute(gClassement.ClaLib, gClassement.Cla_Id, false);
        break;
    default:
        break;
    }
}

// Stores the clicked value's id in both the shared record, where the search reads it, and the
// selection. This happens before validation, hence the resets in Crit1_Click, OT1_Click and
// OK_Click.
void Fvadu6::Lst1_Click()
{
    QListWidgetItem* it = Lst1->currentItem();
    if (!it)
        return;
    const int32_t id = it->data(Qt::UserRole).toInt();
    // The row clicked, by its id; appellation and wine records give the query their names.
    switch (Critere(gCritereCourant)) {
    case CPays: gPays.Pay_Id = gPayId = id; Pays_FindById(gPays); break;
    case CTer: gTerroir.Ter_Id = gTerId = id; Terroir_FindById(gTerroir); break;
    case CCat: gCateg.Cat_Id = gCatId = id; Categ_FindById(gCateg); break;
    case CApp: gApp.App_Id = gAppId = id; App_FindById(gApp); break;
    case CCru: gCru.Cru_Id = gCruId = id; Cru_FindById(gCru); break;
    case CMil: gMill.Mil_Id = gMilId = id; Mill_FindById(gMill); break;
    case CCnt: gCont.Cnt_Id = gCntId = id; Cont_FindById(gCont); break;
    case CCla: gClassement.Cla_Id = gClaId = id; Classement_FindById(gClassement); break;
    default: break;
    }
}

// Moves the current criterion from Crit1 to List1 with its value, and its slot to gCriteres. With
// OV1 checked and no value selected it warns and changes nothing.
void Fvadu6::ValSel_Click()
{
    QListWidgetItem* critere = Crit1->currentItem();
    if (!critere || m_critereSel.isEmpty())
        return;
    QString valeur;
    if (OV1->isChecked()) {
        if (!Lst1->currentItem()) {
            Message("0230mes");
            Lst1->setFocus();
            return;
        }
        valeur = Lst1->currentItem()->text();
    } else {
        valeur = Lire_Lang(QStringLiteral("0218lab"));
        if (int32_t* id = IdCritere(Critere(Nom14(m_critereSel))))
            *id = 0;
    }
    List1->addItem(m_critereSel + valeur);
    // The slot goes to the first free place, since the slots are kept without gaps. Eight criteria
    // fill places 0 to 7 at most, leaving place 8 for the date level OK_Click may add.
    if (m_nbChoisis < 9)
        gCriteres[m_nbChoisis] = m_critereSel;
    ++m_nbChoisis;
    delete Crit1->takeItem(Crit1->row(critere));
    // Removing the current item makes Qt select a neighbour. Clearing it obliges the user to click
    // a criterion before validating again.
    Crit1->setCurrentItem(nullptr);
    OT1->setChecked(true);
    Lst1->clear();
    Lst1->setEnabled(false);
    Reinit->setEnabled(true);
    OK->setEnabled(true);
    ValSel->setEnabled(false);
}

// Takes a criterion back out of the list: its name returns to the top of Crit1, its slot is
// removed and its id goes back to 0.
void Fvadu6::List1_DblClick()
{
    QListWidgetItem* it = List1->currentItem();
    if (!it)
        return;
    const QString nom = vb::Trim(vb::Left(it->text(), 13));
    Crit1->insertItem(0, nom);
    const QString slot = Emplacement(nom);
    delete List1->takeItem(List1->row(it));
    --m_nbChoisis;
    for (int i = 0; i < 9; ++i) {
        if (gCriteres[i] != slot)
            continue;
        // Later slots move down one place to close the gap: with country, wine and vintage,
        // removing wine leaves country and vintage in places 0 and 1.
        for (int j = i; j < 8; ++j)
            gCriteres[j] = gCriteres[j + 1];
        gCriteres[8].clear();
        break;
    }
    if (int32_t* id = IdCritere(Critere(nom)))
        *id = 0;
    if (m_nbChoisis == 0) {
        Reinit->setEnabled(false);
        OK->setEnabled(false);
    }
}

// Moves the current entry one row up or down and returns true to keep the key from the list, even
// at either end where nothing moves.
bool Fvadu6::List1_KeyDown(int touche)
{
    const int i = List1->currentRow();
    if (i < 0 || (touche != Qt::Key_PageUp && touche != Qt::Key_PageDown))
        return false;
    // The row is held within the list. As the move is by one row, j is still the right place once
    // the entry has been taken out: in a list of three, row 1 going down is reinserted at 2, the
    // end.
    const int j = touche == Qt::Key_PageUp ? std::max(0, i - 1) : std::min(List1->count() - 1, i + 1);
    if (j != i) {
        // The slot moves with its entry: the report sorts as the list shows.
        QListWidgetItem* it = List1->takeItem(i);
        List1->insertItem(j, it);
        if (i < 9 && j < 9)
            std::swap(gCriteres[i], gCriteres[j]);
    }
    List1->setCurrentRow(j);
    return true;
}

// Empties the whole selection and puts the criteria back in their first order.
void Fvadu6::Reinit_Click()
{
    Selection_Clear();
    List1->clear();
    OT1->setChecked(true);
    Lst1->clear();
    Lst1->setEnabled(false);
    // Undoes the change of mode made by OK_Click, which handles its full-selection and date steps
    // just for modes 3, 4 and 5.
    if (gModeEtat == u"A")
        gModeEtat = QStringLiteral("3");
    else if (gModeEtat == u"B")
        gModeEtat = QStringLiteral("4");
    else if (gModeEtat == u"C")
        gModeEtat = QStringLiteral("5");
    RemplirCriteres();
    m_critereSel.clear();
    Reinit->setEnabled(false);
    OK->setEnabled(false);
    Crit1->setFocus();
}

void Fvadu6::OK_Click()
{
    if (!m_critereSel.isEmpty() && !EstChoisi(m_critereSel))
        if (int32_t* id = IdCritere(Critere(Nom14(m_critereSel))))
            *id = 0;
    gNbCriteres = 0;
    // Searching from the end gives the last filled place plus one: slots in places 0 to 2 give 3,
    // and none gives 0, which is refused below.
    for (int i = 8; i >= 0; --i)
        if (!vb::Trim(gCriteres[i]).isEmpty()) {
            gNbCriteres = int16_t(i + 1);
            break;
        }
    // Counts what the user picked, before a date level is added, so the date does not help to
    // reach seven.
    gLignesDetail = m_nbChoisis >= 7;
    if (gNbCriteres == 0) {
        Message("0234mes");
        return;
    }
    if (gModeEtat == u"3" || gModeEtat == u"4" || gModeEtat == u"5") {
        int descriptifs = 0;
        for (int i = 0; i < gNbCriteres; ++i) {
            // Country to container are the first seven enum values; class is left out. Seven
            // criteria including class give 6 and keep the mode, while all eight give 7 and turn 3
            // into A, 4 into B or 5 into C.
            const int c = Critere(Nom14(gCriteres[i]));
            if (c >= CPays && c <= CCnt)
                ++descriptifs;
        }
        if (descriptifs == 7)
            gModeEtat = gModeEtat == u"3" ? QStringLiteral("A") : gModeEtat == u"4" ? QStringLiteral("B")
                                                                                     : QStringLiteral("C");
        // The date ordering as the report window will read it.
        gTriDate = Setting_Get(gSetting, QStringLiteral("intTriDate"), QStringLiteral("0")) == u"1" ? 1 : 0;
        if (gTriDate == 1 && Setting_Get(gSetting, QStringLiteral("TriMois"), QStringLiteral("0")) == u"1")
            gTriDate = 2;
        // In modes A and B a date order adds the date as first level. Slots shift from the last
        // down so that none is overwritten before it is copied; with eight criteria place 8 is
        // still free, and gNbCriteres becomes 9.
        if ((gModeEtat == u"A" || gModeEtat == u"B") && gTriDate != 0) {
            for (int i = 8; i >= 1; --i)
                gCriteres[i] = gCriteres[i - 1];
            gCriteres[0] = Emplacement(Lire_Lang(QStringLiteral("0774lab")));
            ++gNbCriteres;
        }
    }
    // Modes 3 and A give type 7 and the remaining ones 8, while 5 and C leave gTypeMvt as it was.
    if (gModeEtat != u"5" && gModeEtat != u"C")
        gTypeMvt = gModeEtat == u"3" || gModeEtat == u"A" ? 7 : 8;
    // Runs once the mode, levels and type are settled; the window is then hidden, not unloaded,
    // before the next one opens.
    qqEtat_Sp();
    hide();
    gSuite();
}

void Fvadu6::Fermer_Click()
{
    Unload();
}

void OuvrirFvadu6(QWidget* parent)
{
    OuvreEtat<Fvadu6>(parent);
}
