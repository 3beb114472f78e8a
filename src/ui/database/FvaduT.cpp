/*
 * Manages the accounts of the workgroup file on three pages: users and their groups, groups and
 * their level of rights, and a user's password. Creating or deleting an account writes at once,
 * while memberships, levels and passwords wait for Apply or OK, which write the visible page only.
 * What was read is kept beside what is shown (List3 beside List2, m_niveauLu beside the options),
 * so only differences are written. Apply's enabled state doubles as the result: a successful write
 * disables it, and OK closes the window only if it is disabled.
 */
#include "ui/database/FvaduT.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabBar>
#include <algorithm>

#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "db/Connexion.h"
#include "ui/database/FvaduV.h"
#include "db/access/Setting.h"
#include "platform/adodb/Engine.h"
#include "platform/adodb/Workgroup.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Error.h"
#include "platform/vb/Vb.h"

using ui::SetGeometryTw;

namespace {

constexpr int kLargeurFvaduT = 7050;
constexpr int kHauteurFvaduT = 5370;
const QString kSetting = QStringLiteral("Setting");
// LGrp_Click reads a group's level from its rights on this one table.
const QString kClient = QStringLiteral("Client");

// Call it inside Protege or another try: a workgroup file that is not open throws, and the user
// then gets a message instead of a null dereference.
adodb::Workgroup& Securite()
{
    if (!gSecurite || !gSecurite->IsOpen())
        throw vb::Error(vb::ErrDbUnspecified, QStringLiteral("The workgroup file is not open."),
                        QStringLiteral("FvaduT"));
    return *gSecurite;
}

// Sorted as the list shows it; returns the entry's index.
int AjouteTrie(QComboBox* liste, const QString& nom)
{
    // Inserting into an empty combo box makes the entry current and would run the list's handler
    // while the list is still being filled.
    const QSignalBlocker bloque(liste);
    int i = 0;
    // Equal names go after those already there: with "Admins" and "Users" in the list, "Guests"
    // stops at "Users" and gets index 1.
    while (i < liste->count() && QString::compare(liste->itemText(i), nom, Qt::CaseInsensitive) <= 0)
        ++i;
    liste->insertItem(i, nom);
    return i;
}

// Choosing an entry runs the list's handler, also when it is already chosen.
template <class F> void Choisit(QComboBox* liste, int indice, F clic)
{
    // setCurrentIndex emits nothing for the index that is already current, which is the case for
    // the first entry AjouteTrie put into an empty list.
    if (liste->currentIndex() == indice)
        clic();
    else
        liste->setCurrentIndex(indice);
}

// Case counts here although the sorting ignores it, so a name differing only in case is not
// selected instead; -1 when absent.
int IndiceExact(const QComboBox* liste, const QString& nom)
{
    return liste->findText(nom, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

bool Contient(const QListWidget* liste, const QString& nom)
{
    for (int i = 0; i < liste->count(); ++i)
        if (liste->item(i)->text() == nom)
            return true;
    return false;
}

QStringList Entrees(const QListWidget* liste)
{
    QStringList l;
    for (int i = 0; i < liste->count(); ++i)
        l << liste->item(i)->text();
    return l;
}

}  // namespace

// The tables that rights are written for, both when a level is applied and when a new user is
// stripped of direct rights. System tables and catalog entries of other types, such as views, are
// left out.
QStringList TablesDroits()
{
    QStringList tables;
    for (const QString& t : gCatalog.Tables()) {
        if (t.startsWith(QLatin1String("MSys")))
            continue;
        const QString type = gCatalog.TableType(t);
        if (type == QLatin1String("LINK") || type == QLatin1String("TABLE"))
            tables << t;
    }
    return tables;
}

// Turns a rights mask into the number of its option, 1 to 4, or 0 when it matches no level.
// AppliqueDroits uses the same numbers to pick the mask it writes, so the two must stay in step.
int NiveauDeDroits(qint32 droits)
{
    if (droits == adodb::adRightNone)
        return 4;
    // Compared with kDroitsLectureLus, not with the kDroitsLecture that AppliqueDroits writes. The
    // match is exact: one more right and the mask is no longer level 1.
    if (droits == kDroitsLectureLus)
        return 1;
    if (droits == kDroitsEcriture)
        return 2;
    // The rights on permissions without any on the data, or every right.
    constexpr qint32 donnees = adodb::adRightRead | adodb::adRightInsert | adodb::adRightUpdate | adodb::adRightDelete;
    // Any bit of adRightFull is enough; otherwise all of kDroitsAdmin must be there and no data
    // right. kDroitsAdmin with adRightRead added and no full right therefore falls through to 0.
    if ((droits & adodb::adRightFull) || ((droits & kDroitsAdmin) == kDroitsAdmin && !(droits & donnees)))
        return 3;
    return 0;
}

FvaduT::FvaduT(QWidget* parent) : FormBase(QStringLiteral("FvaduT"), QString(), parent)
{
    setHelpContextID(1062);
    setFont(ui::Police(QStringLiteral("Tahoma"), 9));
    creeControles();
    TailleParDoubleClic();
}

// Builds the controls and their connections without captions, which Form_Load sets. Measures are
// in twips, and controls inside a frame are placed relative to it.
void FvaduT::creeControles()
{
    auto bouton = [](QWidget* parent, const char* nom, int l, int t, int w) {
        auto* b = ui::NouveauControle<QPushButton>(parent, nom, l, t, w, 375);
        return b;
    };
    auto etiquette = [](QWidget* parent, const char* nom, int l, int t, int w) {
        auto* e = ui::NouveauControle<QLabel>(parent, nom, l, t, w, 285);
        return e;
    };

    Tab1 = new QTabBar(this);
    Tab1->setObjectName(QStringLiteral("Tab1"));
    {
        const QSignalBlocker bloque(Tab1);
        for (int i = 0; i < 3; ++i)
            Tab1->addTab(QString());
    }
    SetGeometryTw(Tab1, 120, 120, 6780, 360);
    // The three pages share one rectangle and start hidden; Tab1_Click shows one at a time.
    for (int i = 0; i < 3; ++i) {
        Fram1[i] = new QFrame(this);
        Fram1[i]->setObjectName(QStringLiteral("Fram1_%1").arg(i));
        Fram1[i]->setFrameShape(QFrame::StyledPanel);
        SetGeometryTw(Fram1[i], 120, 480, 6780, 3840);
        Fram1[i]->hide();
    }

    // Page 1: the users and their groups.
    Frame1 = new QGroupBox(Fram1[0]);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    SetGeometryTw(Frame1, 120, 120, 6540, 840);
    Label1 = etiquette(Frame1, "Label1", 120, 390, 960);
    LUsr = new QComboBox(Frame1);
    LUsr->setObjectName(QStringLiteral("LUsr"));
    SetGeometryTw(LUsr, 1140, 360, 2640, 345);
    NUsr = bouton(Frame1, "NUsr", 3900, 345, 1260);
    SUsr = bouton(Frame1, "SUsr", 5220, 345, 1200);
    Frame2 = new QGroupBox(Fram1[0]);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    SetGeometryTw(Frame2, 120, 1080, 6540, 2640);
    Label2 = etiquette(Frame2, "Label2", 120, 300, 2520);
    List1 = new QListWidget(Frame2);
    List1->setObjectName(QStringLiteral("List1"));
    SetGeometryTw(List1, 120, 600, 2520, 1920);
    Inscr = bouton(Frame2, "Inscr", 2700, 960, 1140);
    DesInscr = bouton(Frame2, "DesInscr", 2700, 1440, 1140);
    Label3 = etiquette(Frame2, "Label3", 3900, 300, 2520);
    List2 = new QListWidget(Frame2);
    List2->setObjectName(QStringLiteral("List2"));
    SetGeometryTw(List2, 3900, 600, 2520, 1920);
    // Never shown: it holds the memberships as last read, against which AppliqueMembres compares
    // List2.
    List3 = new QListWidget(Frame2);
    List3->setObjectName(QStringLiteral("List3"));
    List3->hide();

    // Page 2: the groups and their level.
    Label4 = etiquette(Fram1[1], "Label4", 240, 390, 960);
    LGrp = new QComboBox(Fram1[1]);
    LGrp->setObjectName(QStringLiteral("LGrp"));
    SetGeometryTw(LGrp, 1260, 360, 2640, 345);
    NGrp = bouton(Fram1[1], "NGrp", 4020, 345, 1260);
    SGrp = bouton(Fram1[1], "SGrp", 5340, 345, 1200);
    Picture1 = new QWidget(Fram1[1]);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    SetGeometryTw(Picture1, 240, 1080, 6300, 2040);
    QRadioButton** options[4] = {&Option1, &Option2, &Option3, &Option4};
    for (int i = 0; i < 4; ++i) {
        *options[i] = new QRadioButton(Picture1);
        (*options[i])->setObjectName(QStringLiteral("Option%1").arg(i + 1));
        // The tops are 120, 600, 1080 and 1560, so the last option ends at 1845, within the 2040
        // of Picture1.
        SetGeometryTw(*options[i], 240, 120 + i * 480, 5760, 285);
        // clicked comes from the user only, so montreNiveau can check an option without enabling
        // Apply.
        connect(*options[i], &QRadioButton::clicked, this, &FvaduT::Option_Click);
    }

    // Page 3: a user's password.
    Label5 = etiquette(Fram1[2], "Label5", 240, 360, 1800);
    Label6 = etiquette(Fram1[2], "Label6", 2160, 360, 4200);
    Label6->setFont(ui::Police(QStringLiteral("Tahoma"), 9, true));
    QLineEdit** boites[3] = {&PswdA, &PswdN, &PswdC};
    QLabel** etiquettes[3] = {&Label7, &Label8, &Label9};
    const char* nomsBoites[3] = {"PswdA", "PswdN", "PswdC"};
    for (int i = 0; i < 3; ++i) {
        *etiquettes[i] = etiquette(Fram1[2], "", 240, 990 + i * 540, 1800);
        (*etiquettes[i])->setObjectName(QStringLiteral("Label%1").arg(7 + i));
        *boites[i] = new QLineEdit(Fram1[2]);
        (*boites[i])->setObjectName(QLatin1String(nomsBoites[i]));
        // The box is 345 high and its caption 285, so the box starts 30 higher (960 against 990)
        // to centre them on each other.
        SetGeometryTw(*boites[i], 2160, 960 + i * 540, 2880, 345);
        MasqueMotPasse(*boites[i]);
        // Unlike clicked, textChanged also fires when the code empties a box that held text, which
        // enables Apply.
        connect(*boites[i], &QLineEdit::textChanged, this, &FvaduT::Pswd_Change);
    }

    OK = bouton(this, "OK", 2400, 4440, 1380);
    Ann = bouton(this, "Ann", 3900, 4440, 1380);
    setBoutonDefaut(OK);
    setBoutonAnnuler(Ann);
    Apply = bouton(this, "Apply", 5400, 4440, 1380);
    FormName = etiquette(this, "FormName", 120, 4500, 975);
    FormName->setText(QStringLiteral("FvaduT"));
    FormName->hide();

    connect(Tab1, &QTabBar::currentChanged, this, &FvaduT::Tab1_Click);
    connect(LUsr, &QComboBox::currentIndexChanged, this, &FvaduT::LUsr_Click);
    connect(LGrp, &QComboBox::currentIndexChanged, this, &FvaduT::LGrp_Click);
    connect(NUsr, &QPushButton::clicked, this, &FvaduT::NUsr_Click);
    connect(SUsr, &QPushButton::clicked, this, &FvaduT::SUsr_Click);
    connect(Inscr, &QPushButton::clicked, this, &FvaduT::Inscr_Click);
    connect(DesInscr, &QPushButton::clicked, this, &FvaduT::DesInscr_Click);
    connect(NGrp, &QPushButton::clicked, this, &FvaduT::NGrp_Click);
    connect(SGrp, &QPushButton::clicked, this, &FvaduT::SGrp_Click);
    connect(Apply, &QPushButton::clicked, this, &FvaduT::Apply_Click);
    connect(OK, &QPushButton::clicked, this, &FvaduT::OK_Click);
    connect(Ann, &QPushButton::clicked, this, &FvaduT::Ann_Click);
}

namespace {
// A change of the accounts that the server refused (a user who is no administrator of the cellar).
bool RefuseParServeur(const vb::Error& e)
{
    return adodb::FaultOf(e) == adodb::Fault::Denied;
}
}  // namespace

// Runs the work and returns true only if it came to its end; an exception becomes a message or a
// report and gives false. Nothing is rolled back: writes made before the exception stay, so
// callers that write several things must allow for a partial result. The procedure name serves the
// report only.
template <class F> bool FvaduT::Protege(const char* procedure, F&& travail)
{
    try {
        travail();
        return true;
    } catch (const vb::Error& e) {
        if (RefuseParServeur(e)) {
            AffMessage(Lire_Lang(QStringLiteral("FvaduT1150mes")), ui::vbExclamation);
            return false;
        }
        // A new user beyond the number the server's administrator allows the cellar,
        // or its owner, who sets it himself where he makes the accounts.
        if (adodb::FaultOf(e) == adodb::Fault::AccountsFull && !e.values.isEmpty()) {
            // A second value in the error selects the other text, which can name it as |2. With
            // one value, value(1) gives an empty string rather than reading past the end.
            const QString cle =
                e.values.size() > 1 ? QStringLiteral("FvaduT1157mes") : QStringLiteral("FvaduT1156mes");
            AffMessage(Lire_Lang(cle, {{QStringLiteral("|1"), e.values.front()},
                                       {QStringLiteral("|2"), e.values.value(1)}}),
                       ui::vbExclamation);
            return false;
        }
        Rapport_Erreur(e, QStringLiteral("FvaduT"), QLatin1String(procedure), QString(), QString(),
                       QStringLiteral("TrtErr"), 0, QString());
        return false;
    } catch (const std::exception& e) {
        Rapport_Erreur(e, QStringLiteral("FvaduT"), QLatin1String(procedure), QString(), QString(),
                       QStringLiteral("TrtErr"), 0, QString());
        return false;
    }
}

// The captions are set first because the widening of the password labels measures them, and
// m_ControlPos takes the controls only after that widening. The lists are filled last, then the
// first page is opened.
void FvaduT::Form_Load()
{
    Intitule(this, Lire_Lang(QStringLiteral("FvaduT0192tit")));
    Tab1->setTabText(0, Lire_Lang(QStringLiteral("FvaduT1268lab")));
    Tab1->setTabText(1, Lire_Lang(QStringLiteral("FvaduT1270lab")));
    Tab1->setTabText(2, Lire_Lang(QStringLiteral("FvaduT1272lab")));
    Frame1->setTitle(Lire_Lang(QStringLiteral("FvaduT1076lab")));
    Label1->setText(Lire_Lang(QStringLiteral("FvaduT1288lab")));
    const QString nouveau = Lire_Lang(QStringLiteral("FvaduT0002btn")) + QStringLiteral("...");
    const QString supprimer = Lire_Lang(QStringLiteral("FvaduT0548btn"));
    NUsr->setText(nouveau);
    SUsr->setText(supprimer);
    Frame2->setTitle(Lire_Lang(QStringLiteral("FvaduT0820lab")));
    Label2->setText(Lire_Lang(QStringLiteral("FvaduT0850lab")));
    Label3->setText(Lire_Lang(QStringLiteral("FvaduT1078lab")));
    Inscr->setText(Lire_Lang(QStringLiteral("FvaduT1080lab")));
    DesInscr->setText(Lire_Lang(QStringLiteral("FvaduT1082lab")));
    Label4->setText(Lire_Lang(QStringLiteral("FvaduT1288lab")));
    NGrp->setText(nouveau);
    SGrp->setText(supprimer);
    Option1->setText(Lire_Lang(QStringLiteral("FvaduT1086lab")));
    Option2->setText(Lire_Lang(QStringLiteral("FvaduT1088lab")));
    Option3->setText(Lire_Lang(QStringLiteral("FvaduT1090lab")));
    Option4->setText(Lire_Lang(QStringLiteral("FvaduT1152lab")));
    Label5->setText(Lire_Lang(QStringLiteral("FvaduT1092lab")));
    Label7->setText(Lire_Lang(QStringLiteral("FvaduT1094lab")));
    Label8->setText(Lire_Lang(QStringLiteral("FvaduT1096lab")));
    Label9->setText(Lire_Lang(QStringLiteral("FvaduT1098lab")));
    OK->setText(Lire_Lang(QStringLiteral("FvaduT0150btn")));
    Ann->setText(Lire_Lang(QStringLiteral("FvaduT0302btn")));
    Apply->setText(Lire_Lang(QStringLiteral("FvaduT1084btn")));
    Label6->clear();
    for (QLineEdit* b : {PswdA, PswdN, PswdC}) {
        const QSignalBlocker bloque(b);
        b->clear();
    }

    ui::SetWindowSizeTw(this, kLargeurFvaduT, kHauteurFvaduT);
    // The password captions whole ("Nouveau mot de passe :"), their boxes
    // after the longest, within the page.
    {
        // The designed gap between caption and box, 2160 - (240 + 1800) = 120 twips, is kept after
        // the widening and also at the right edge of the page.
        const int ecart = PswdA->x() - (Label7->x() + Label7->width());
        int droite = 0;
        for (QLabel* l : {Label7, Label8, Label9}) {
            ElargitSelonTexte(l);
            droite = std::max(droite, l->x() + l->width());
        }
        const int bordDroit = PswdA->parentWidget()->width() - ecart;
        for (QLineEdit* b : {PswdA, PswdN, PswdC}) {
            // In twips: if the longest caption ends at 4000, the boxes move to 4120, and their
            // width shrinks from 2880 to 2540 to end at 6660, which is 6780 - 120. Short captions
            // leave them at 2160.
            const int x = std::max(b->x(), droite + ecart);
            b->setGeometry(x, b->y(), std::min(b->width(), bordDroit - x), b->height());
        }
    }
    FormName->setVisible(gModeDev);
    m_ControlPos.Init(this);
    for (QWidget* w : std::initializer_list<QWidget*>{
             Tab1,   Fram1[0], Fram1[1], Fram1[2], Frame1,   Label1,   LUsr,     NUsr,    SUsr,
             Frame2, Label2,   Label3,   List1,    List2,    Inscr,    DesInscr, OK,      Ann,
             Apply,  Label4,   LGrp,     NGrp,     SGrp,     Option1,  Option2,  Option3, Option4,
             Label5, Label6,   Label7,   Label8,   Label9,   FormName, Picture1, PswdA,   PswdN,   PswdC})
        m_ControlPos.AddProp(w);
    Redimensionnable(kLargeurFvaduT, kHauteurFvaduT);
    setWindowState(Qt::WindowNoState);
    ChargeGeometrie(kHauteurFvaduT, kLargeurFvaduT);

    // If reading fails part way, the lists keep what they had received, and the selections below
    // test the counts for that reason.
    Protege("Form_Load", [this] {
        {
            const QSignalBlocker b1(LUsr);
            const QSignalBlocker b2(LGrp);
            LUsr->clear();
            LGrp->clear();
        }
        List1->clear();
        List2->clear();
        adodb::Workgroup& securite = Securite();
        // List1 keeps the order of the workgroup file, while LGrp is sorted, so an index in one
        // does not fit the other.
        for (const QString& groupe : securite.Groups()) {
            List1->addItem(groupe);
            AjouteTrie(LGrp, groupe);
        }
        // Creator and Engine are internal accounts of the database engine, not people who log in.
        for (const QString& utilisateur : securite.Users())
            if (utilisateur != QLatin1String("Creator") && utilisateur != QLatin1String("Engine"))
                AjouteTrie(LUsr, utilisateur);
    });
    // The list was filled with its signals blocked, so no memberships have been read yet; choosing
    // the first user loads them.
    if (LUsr->count() > 0)
        Choisit(LUsr, 0, [this] { LUsr_Click(); });
    if (List1->count() > 0)
        List1->setCurrentRow(0);
    if (LGrp->count() > 0)
        Choisit(LGrp, 0, [this] { LGrp_Click(); });

    // Comes after the filling, so that the window opens with nothing to apply.
    Apply->setEnabled(false);
    m_page = 0;
    // Tab 0 has been current since it was added, so setting it again would emit no signal and
    // leave every page hidden; m_page = 0 keeps the direct call from returning early.
    if (Tab1->currentIndex() == 0)
        Tab1_Click();
    else
        Tab1->setCurrentIndex(0);
}

void FvaduT::Form_Activate()
{
    RetablitPlace();
}

void FvaduT::Tab1_Click()
{
    // Pages count from 1, as 0 in m_page means that none is shown yet. A tab bar without a current
    // tab gives -1 + 1 = 0, which is turned away below.
    const int nouvelle = Tab1->currentIndex() + 1;
    if (nouvelle == m_page || nouvelle < 1)
        return;
    Fram1[nouvelle - 1]->show();
    if (m_page != 0)
        Fram1[m_page - 1]->hide();
    m_page = nouvelle;
    // The page starts again on the first group with its rights read afresh, so an option chosen
    // earlier and not applied is dropped.
    if (m_page == 2 && LGrp->count() > 0) {
        Choisit(LGrp, 0, [this] { LGrp_Click(); });
    } else if (m_page == 3) {
        PswdA->clear();
        PswdN->clear();
        PswdC->clear();
        PswdA->setFocus();
    }
}

// Reloads everything that depends on the chosen user. Membership changes not yet applied are lost,
// since both lists are emptied and read again.
void FvaduT::LUsr_Click()
{
    List2->clear();
    List3->clear();
    const QString nom = LUsr->currentIndex() >= 0 ? LUsr->currentText() : QString();
    Label6->setText(nom);
    if (nom.isEmpty())
        return;
    Protege("LUsr_Click", [&] {
        adodb::Workgroup& securite = Securite();
        if (!securite.Users().contains(nom))
            return;
        m_utilisateur = nom;
        // The built-in administrator cannot be deleted from this window.
        SUsr->setEnabled(nom != QLatin1String(adodb::kAdminUser));
        const QStringList groupes = securite.GroupsOf(nom);
        // Both lists start out equal, so applying without a change writes nothing.
        List2->addItems(groupes);
        List3->addItems(groupes);
    });
    if (List2->count() > 0)
        List2->setCurrentRow(0);
}

// Changes List2 only; the file is written by AppliqueMembres. Adding a group the user already has
// still enables Apply, but then finds no difference to write.
void FvaduT::Inscr_Click()
{
    if (!List1->currentItem())
        return;
    const QString groupe = List1->currentItem()->text();
    if (!Contient(List2, groupe))
        List2->addItem(groupe);
    Apply->setEnabled(true);
}

void FvaduT::DesInscr_Click()
{
    if (!List2->currentItem())
        return;
    // takeItem hands the item over to the caller, which must delete it.
    delete List2->takeItem(List2->currentRow());
    Apply->setEnabled(true);
}

// FvaduV gives its answer through the globals gNouvNom and gNouvMotPasse, and a blank name ends
// the matter. An empty gGroupe marks the request as one for a user; NGrp_Click sets it to "Group".
void FvaduT::NUsr_Click()
{
    gGroupe.clear();
    FvaduV::Affiche(this);
    if (vb::Trim(gNouvNom).isEmpty())
        return;
    const QString nom = gNouvNom;
    const bool cree = Protege("NUsr_Click", [&] {
        adodb::Workgroup& securite = Securite();
        securite.CreateUser(nom, gNouvMotPasse);
        // Its access comes from its groups only.
        for (const QString& table : TablesDroits())
            securite.SetPermissions(nom, table, adodb::adPermObjTable, adodb::adAccessSet,
                                    adodb::adRightNone);
    });
    // The account may have been created before setting its rights failed. It then exists in the
    // file and must still appear in the list.
    if (!cree && !(gSecurite && gSecurite->UserExists(nom)))
        return;
    AjouteTrie(LUsr, nom);
    List2->clear();
    const int i = IndiceExact(LUsr, nom);
    if (i >= 0)
        Choisit(LUsr, i, [this] { LUsr_Click(); });
}

void FvaduT::SUsr_Click()
{
    const int i = LUsr->currentIndex();
    if (i < 0)
        return;
    const QString nom = LUsr->currentText();
    if (!Protege("SUsr_Click", [&] { Securite().DeleteUser(nom); }))
        return;
    SUsr->setEnabled(false);
    {
        // Removing the current entry would select a neighbour and run LUsr_Click for it. With the
        // signals blocked the list is left with no user chosen, and AppliqueMembres then returns
        // before it compares List3.
        const QSignalBlocker bloque(LUsr);
        LUsr->removeItem(i);
        LUsr->setCurrentIndex(-1);
    }
    List2->clear();
    // The password page no longer has a user to act on.
    if (m_utilisateur == nom) {
        m_utilisateur.clear();
        Label6->clear();
    }
}

void FvaduT::LGrp_Click()
{
    if (LGrp->currentIndex() < 0)
        return;
    const QString nom = LGrp->currentText();
    // The two built-in groups cannot be deleted from this window.
    SGrp->setEnabled(nom != QLatin1String(adodb::kUsersGroup) && nom != QLatin1String(adodb::kAdminsGroup));
    // Reset before reading, so that a failed read shows no option instead of the level of the
    // group chosen before.
    m_niveauLu = 0;
    Protege("LGrp_Click", [&] {
        // One table is enough to tell the level, because AppliqueDroits writes the same mask to
        // every table but Setting.
        m_niveauLu = NiveauDeDroits(Securite().GetPermissions(nom, kClient, adodb::adPermObjTable));
    });
    // What the group holds, and nothing to apply until another level is chosen.
    montreNiveau(m_niveauLu);
}

// Returns 1 to 4 in the order of the options, or 0 when none is checked, which AppliqueDroits
// takes as nothing to write.
int FvaduT::niveauChoisi() const
{
    const QRadioButton* options[] = {Option1, Option2, Option3, Option4};
    for (int i = 0; i < 4; ++i)
        if (options[i]->isChecked())
            return i + 1;
    return 0;
}

// Exclusive radio buttons do not let the checked one be unchecked, so exclusivity is lifted
// meanwhile: 2 leaves only Option2 checked, and 0 leaves none.
void FvaduT::montreNiveau(int niveau)
{
    QRadioButton* options[] = {Option1, Option2, Option3, Option4};
    // Rights that make no level show no option.
    for (QRadioButton* o : options)
        o->setAutoExclusive(false);
    for (int i = 0; i < 4; ++i)
        options[i]->setChecked(i + 1 == niveau);
    for (QRadioButton* o : options)
        o->setAutoExclusive(true);
}

// Creates the group without writing any rights for it; the level is chosen and applied afterwards
// on the page of the groups.
void FvaduT::NGrp_Click()
{
    gGroupe = QStringLiteral("Group");
    FvaduV::Affiche(this);
    if (vb::Trim(gNouvNom).isEmpty())
        return;
    const QString nom = gNouvNom;
    if (!Protege("NGrp_Click", [&] { Securite().CreateGroup(nom); }))
        return;
    // Offered at once to the users' memberships, where the groups come in creation order.
    List1->addItem(nom);
    AjouteTrie(LGrp, nom);
    const int i = IndiceExact(LGrp, nom);
    if (i >= 0)
        Choisit(LGrp, i, [this] { LGrp_Click(); });
}

// Clearing the name from List3 as well as List2 keeps AppliqueMembres from trying to remove the
// user from a group that is gone. The rows are walked from the last to the first, so taking one
// out does not shift those still to be checked.
void FvaduT::SGrp_Click()
{
    const int i = LGrp->currentIndex();
    if (i < 0)
        return;
    const QString nom = LGrp->currentText();
    if (!Protege("SGrp_Click", [&] { Securite().DeleteGroup(nom); }))
        return;
    SGrp->setEnabled(false);
    // Gone from the memberships too: offered no more, and no longer the user's.
    for (QListWidget* liste : {List1, List2, List3})
        for (int k = liste->count() - 1; k >= 0; --k)
            if (liste->item(k)->text() == nom)
                delete liste->takeItem(k);
    // Blocked to the end of the method: no other group is loaded, and without a chosen group
    // AppliqueDroits has nothing to write.
    const QSignalBlocker bloque(LGrp);
    LGrp->removeItem(i);
    LGrp->setCurrentIndex(-1);
}

void FvaduT::Option_Click()
{
    Apply->setEnabled(true);
}

void FvaduT::Pswd_Change()
{
    Apply->setEnabled(true);
}

// Writes the difference between the lists. With Users and Ventes in List3 and Users and Achats in
// List2, Ventes is removed, Achats is added and Users is not touched. Without a chosen user there
// is nothing to do, which counts as success.
bool FvaduT::AppliqueMembres()
{
    if (LUsr->currentIndex() < 0)
        return true;
    const QString nom = LUsr->currentText();
    const QStringList avant = Entrees(List3);
    const QStringList apres = Entrees(List2);
    QStringList echecs;
    // Each failure is noted and the next group still tried, so one refusal does not hold back the
    // other changes; a single message then lists them all.
    auto ecrit = [&](const QString& groupe, bool ajout) {
        try {
            if (ajout)
                Securite().AddMember(nom, groupe);
            else
                Securite().RemoveMember(nom, groupe);
        } catch (const vb::Error& e) {
            echecs << groupe + DeuxPoints() + u' ' +
                          (RefuseParServeur(e) ? Lire_Lang(QStringLiteral("FvaduT1150mes")) : e.description);
        }
    };
    for (const QString& groupe : avant)
        if (!apres.contains(groupe))
            ecrit(groupe, false);
    for (const QString& groupe : apres)
        if (!avant.contains(groupe))
            ecrit(groupe, true);
    if (!echecs.isEmpty())
        AffMessage(Lire_Lang(QStringLiteral("FvaduT1146mes"), {{QStringLiteral("|1"), nom}}) +
                       QStringLiteral("\r\n\r\n") + echecs.join(QStringLiteral("\r\n")),
                   ui::vbExclamation);
    // The lists show what the workgroup file now holds.
    LUsr_Click();
    // After a failure the lists have already been read again, so the refused changes are gone from
    // List2, and a further Apply finds no difference unless the user makes one.
    return echecs.isEmpty();
}

bool FvaduT::AppliqueDroits()
{
    if (LGrp->currentIndex() < 0)
        return true;
    const QString groupe = LGrp->currentText();
    const int niveau = niveauChoisi();
    // The level it holds already: nothing to write.
    if (niveau == 0 || niveau == m_niveauLu)
        return true;
    // Level 3 needs a confirmation, with No as the default button. Anything but Yes puts the old
    // option back and returns false, which also keeps OK from closing the window.
    if (niveau == 3 &&
        AffMessage(Lire_Lang(QStringLiteral("FvaduT1154mes"), {{QStringLiteral("|1"), groupe}}),
                   ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2) != ui::vbYes) {
        montreNiveau(m_niveauLu);
        return false;
    }
    const qint32 masques[] = {kDroitsLecture, kDroitsEcriture, kDroitsAdmin, adodb::adRightNone};
    // Levels start at 1 and the array at 0: level 4 takes masques[3], which is adRightNone.
    const qint32 masque = masques[niveau - 1];
    const bool ecrit = Protege("Apply_Click", [&] {
        adodb::Workgroup& securite = Securite();
        // Setting gets the write rights whatever the level, even for a group that is to have none
        // elsewhere; the loop skips it so that the mask does not replace them.
        securite.SetPermissions(groupe, kSetting, adodb::adPermObjTable, adodb::adAccessSet, kDroitsEcriture);
        for (const QString& table : TablesDroits()) {
            if (table.compare(kSetting, Qt::CaseInsensitive) == 0)
                continue;
            // Withdraws what the group holds on the table before the new mask is set.
            securite.SetPermissions(groupe, table, adodb::adPermObjTable, adodb::adAccessRevoke,
                                    adodb::adRightFull);
            securite.SetPermissions(groupe, table, adodb::adPermObjTable, adodb::adAccessSet, masque);
        }
    });
    // After a failure part way some tables may already carry the new mask. The old level is kept
    // here so that another Apply is not taken for a repeat and writes all the tables again.
    if (ecrit)
        m_niveauLu = niveau;
    return ecrit;
}

bool FvaduT::AppliqueMotPasse()
{
    if (m_utilisateur.isEmpty()) {
        PswdA->setFocus();
        return false;
    }
    // Checked before anything is written. Only the confirmation is emptied, and the focus goes to
    // the new password.
    if (PswdN->text() != PswdC->text()) {
        AffMessage(Lire_Lang(QStringLiteral("FvaduT1142mes")));
        PswdC->clear();
        PswdN->setFocus();
        return false;
    }
    // A wrong current password gets its own message, while other errors are thrown on to Protege.
    // As that case is caught inside the work, Protege returns true for it, so refuse must be
    // tested before change.
    bool refuse = false;
    const bool change = Protege("Apply_Click", [&] {
        try {
            Securite().ChangePassword(m_utilisateur, PswdA->text(), PswdN->text());
        } catch (const vb::Error& e) {
            if (e.number != vb::ErrDbAuthentication)
                throw;
            refuse = true;
        }
    });
    if (refuse) {
        AffMessage(Lire_Lang(QStringLiteral("FvaduT1144mes")));
        PswdA->setFocus();
        return false;
    }
    if (!change)
        return false;
    // Nobody named at the login of a cellar file: the session is its built-in
    // administrator's, who goes on under his new password.
    if (gUtilisateur.isEmpty() && adodb::AddressHas(gFicOuvert, adodb::Feature::LocalFile) &&
        adodb::FoldedAccountName(m_utilisateur) == adodb::FoldedAccountName(QLatin1String(adodb::kAdminUser)))
        gUtilisateur = m_utilisateur;
    // The next connection of this run logs in with the new password.
    if (m_utilisateur.compare(gUtilisateur, Qt::CaseInsensitive) == 0)
        ChangeMotDePasseSession(PswdN->text());
    // Emptied only now, since the session has to take the new password from PswdN first. Each
    // clear enables Apply again through Pswd_Change, and Apply_Click disables it afterwards.
    PswdA->clear();
    PswdN->clear();
    PswdC->clear();
    return true;
}

// Changes waiting on another page are not written, although Apply is disabled for the whole window
// after a success.
void FvaduT::Apply_Click()
{
    bool fait = true;
    if (m_page == 1)
        fait = AppliqueMembres();
    else if (m_page == 2)
        fait = AppliqueDroits();
    else if (m_page == 3)
        fait = AppliqueMotPasse();
    // Left enabled after a refusal or a failure, for another try.
    if (fait)
        Apply->setEnabled(false);
}

// Apply_Click returns nothing, so its outcome is read from the button: still enabled means refused
// or failed, and the window stays open.
void FvaduT::OK_Click()
{
    if (Apply->isEnabled()) {
        Apply_Click();
        if (Apply->isEnabled())
            return;
    }
    Unload();
}

void FvaduT::Ann_Click()
{
    Unload();
}

bool FvaduT::Form_QueryUnload()
{
    try {
        SauveGeometrie();
    } catch (const std::exception&) {
        // A place not remembered must not keep the window open.
    }
    return true;
}

// Brings the main window back if it exists. Unload can be running inside a click of this window's
// own button, so the object is released with deleteLater, not deleted on the spot.
void FvaduT::Form_Unload()
{
    if (FormBase* principale = FormBase::Forme(QStringLiteral("Fvadu1")))
        principale->show();
    QCoreApplication::processEvents();
    if (m_detruire)
        deleteLater();
}

// Not modal: this returns while the window is still open. Nobody else keeps the pointer, so
// m_detruire makes the window free itself when it is unloaded.
void FvaduT::Affiche()
{
    auto* fenetre = new FvaduT;
    fenetre->m_detruire = true;
    fenetre->Load();
    fenetre->show();
}
