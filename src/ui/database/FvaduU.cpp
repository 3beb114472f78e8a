/*
 * Asks for a login and, in IdentifieUtilisateur, keeps asking until the workgroup accepts it or
 * the user gives up. DemandeLogin builds the dialog, calls Form_Load, shows it modally and reads
 * valide(). The entries travel through globals: OK_Click writes gUtilisateur, gMotPasse and
 * gRetientMotDePasse, and the loop reads the first two back after each round. Form_Load also
 * borrows the mouse pointer and strFormTrt, which Form_Unload gives back.
 */
#include "ui/database/FvaduU.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "app/FormBase.h"
#include "base/AdresseCave.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "db/Connexion.h"
#include "platform/adodb/Workgroup.h"
#include "platform/vb/Error.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"

namespace {
constexpr int kAideFvaduU = 1066;

// A key drawn for the title.
QPixmap Cle(int taille)
{
    // Each coordinate is a fraction of taille, so the drawing scales: at 32 the ring runs from x
    // 2.56 to 15.36, where the shaft starts.
    QPixmap p(taille, taille);
    // A new pixmap has undefined pixels, so it is cleared before anything is painted.
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(150, 110, 20), taille / 10.0));
    g.setBrush(QColor(230, 190, 60));
    g.drawEllipse(QRectF(taille * 0.08, taille * 0.3, taille * 0.4, taille * 0.4));
    g.drawLine(QPointF(taille * 0.48, taille * 0.5), QPointF(taille * 0.92, taille * 0.5));
    g.drawLine(QPointF(taille * 0.8, taille * 0.5), QPointF(taille * 0.8, taille * 0.68));
    g.drawLine(QPointF(taille * 0.68, taille * 0.5), QPointF(taille * 0.68, taille * 0.63));
    return p;
}
}  // namespace

FvaduU::FvaduU(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FvaduU"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("Login"));
    setFont(ui::Police(QStringLiteral("Tahoma"), 9));
    creeControles();
}

FvaduU::~FvaduU()
{
    // Covers a dialog closed by neither button: the pointer and strFormTrt are still restored.
    if (m_charge)
        Form_Unload();
}

void FvaduU::creeControles()
{
    Frame1 = new QFrame(this);
    Frame1->setFrameShape(QFrame::Box);
    ui::SetGeometryTw(Frame1, 60, 60, 4440, 2520);
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(Cle(32));
    ui::SetGeometryTw(Image2, 240, 180, 480, 480);
    lblTitle = new QLabel(QStringLiteral("Login"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setFont(ui::Police(QStringLiteral("Tahoma"), 12, true));
    ui::SetGeometryTw(lblTitle, 840, 240, 3000, 360);
    Frame2 = new QFrame(this);
    Frame2->setFrameShape(QFrame::HLine);
    ui::SetGeometryTw(Frame2, 180, 750, 4200, 30);
    // Rows are 480 twips apart: labels at 960 and 1440, their boxes 30 higher at 930 and 1410.
    for (int i = 0; i < 2; ++i) {
        lblLabels[i] = new QLabel(this);
        lblLabels[i]->setObjectName(QStringLiteral("lblLabels%1").arg(i));
        ui::SetGeometryTw(lblLabels[i], 240, 960 + i * 480, 1500, 285);
    }
    txtUserName = new QLineEdit(this);
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    ui::SetGeometryTw(txtUserName, 1800, 930, 2460, 330);
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    ui::SetGeometryTw(txtPassword, 1800, 1410, 2460, 330);
    Retenir = new QCheckBox(this);
    Retenir->setObjectName(QStringLiteral("Retenir"));
    ui::SetGeometryTw(Retenir, 240, 1890, 4100, 300);
    // At this place the box overlaps the buttons (1890 to 2190 against a top of 1980), so it must
    // stay hidden until Form_Load has moved them down.
    Retenir->hide();
    OK = new QPushButton(QStringLiteral("OK"), this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setDefault(true);
    ui::SetGeometryTw(OK, 1800, 1980, 1140, 390);
    Fermer = new QPushButton(QStringLiteral("Cancel"), this);
    Fermer->setObjectName(QStringLiteral("Fermer"));
    ui::SetGeometryTw(Fermer, 3120, 1980, 1140, 390);
    FormName = new QLabel(QStringLiteral("FvaduU"), this);
    FormName->setObjectName(QStringLiteral("FormName"));
    ui::SetGeometryTw(FormName, 3300, 2640, 975, 225);
    FormName->hide();
    connect(OK, &QPushButton::clicked, this, &FvaduU::OK_Click);
    connect(Fermer, &QPushButton::clicked, this, &FvaduU::Fermer_Click);
    ui::SetWindowSizeTw(this, 4650, 3100);
    setFixedSize(size());
}

void FvaduU::keyPressEvent(QKeyEvent* e)
{
    // A key that ToucheFenetre does not take goes on to QDialog, where Escape rejects the dialog;
    // the destructor then does the unloading.
    if (!FormBase::ToucheFenetre(this, e, kAideFvaduU, Fermer, OK))
        QDialog::keyPressEvent(e);
}

void FvaduU::Form_Load()
{
    m_charge = true;
    // Both values are saved before being replaced. A second Form_Load without a Form_Unload
    // between them would save this dialog's own section name and lose the caller's.
    m_souris = ui::MousePointer();
    ui::SetMousePointer(0);
    m_sectionSauvee = strFormTrt;
    strFormTrt = QStringLiteral("FvaduU");
    lblLabels[0]->setText(Lire_Lang(QStringLiteral("FvaduU1076lab")));
    lblLabels[1]->setText(Lire_Lang(QStringLiteral("FvaduU1100lab")));
    // The cellar named is the one being opened.
    const QString nom = Lire_Lang(QStringLiteral("FvaduU1152tit"));
    Intitule(this, nom);
    setWindowTitle(TitreFenetreCave(nom, gFicOuvert.isEmpty() ? QString() : LibelleCave(gFicOuvert)));
    lblTitle->setText(nom);
    OK->setText(Lire_Lang(QStringLiteral("FvaduU0150btn")));
    Fermer->setText(Lire_Lang(QStringLiteral("FvaduU0302btn")));
    FormName->setVisible(gModeDev);
    // A cellar on a server: its account proposed, the window says which cellar, and
    // the password may be kept on this computer (a row more for the box).
    if (adodb::AddressHas(gFicOuvert, adodb::Feature::EngineRights)) {
        Retenir->setText(Lire_Lang(QStringLiteral("FvaduU1200lab")));
        Retenir->setChecked(false);
        Retenir->show();
        txtUserName->setText(NomLoginPropose());
        // Frame, buttons and form name all gain the same 360 twips (OK goes from 1980 to 2340), as
        // does the window, from 3100 to 3460. Change them together.
        ui::SetGeometryTw(Frame1, 60, 60, 4440, 2880);
        ui::SetGeometryTw(OK, 1800, 2340, 1140, 390);
        ui::SetGeometryTw(Fermer, 3120, 2340, 1140, 390);
        ui::SetGeometryTw(FormName, 3300, 3000, 975, 225);
        // The constructor fixed the size, so both limits are lifted before the window can grow,
        // then set again at the new size.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        ui::SetWindowSizeTw(this, 4650, 3460);
        setFixedSize(size());
        // With a name already proposed, typing starts in the password box.
        if (!txtUserName->text().isEmpty())
            txtPassword->setFocus();
    }
    // Centring comes last because it needs the final height.
    ui::MoveWindowTw(this, (ui::ScreenWidthTwips() - ui::WindowWidthTw(this)) / 2,
                     (ui::ScreenHeightTwips() - ui::WindowHeightTw(this)) / 2);
}

void FvaduU::OK_Click()
{
    gUtilisateur = txtUserName->text();
    gMotPasse = txtPassword->text();
    // Read before hide(): a child of a hidden window is no longer visible, and the choice would be
    // lost. For a cellar without the box this gives false.
    gRetientMotDePasse = Retenir->isVisible() && Retenir->isChecked();
    m_valide = true;
    hide();
    Form_Unload();
    // Pending events, such as repainting what the dialog covered, run before control returns to
    // the caller.
    QCoreApplication::processEvents();
}

void FvaduU::Fermer_Click()
{
    // m_valide stays false and the login globals are untouched, so DemandeLogin reports a cancel.
    hide();
    Form_Unload();
}

void FvaduU::Form_Unload()
{
    // Makes a second call harmless: the buttons unload first and the destructor may follow, but
    // the saved values are put back once.
    if (!m_charge)
        return;
    m_charge = false;
    ui::SetMousePointer(m_souris);
    strFormTrt = m_sectionSauvee;
}

bool DemandeLogin()
{
    FvaduU dialogue;
    dialogue.Form_Load();
    ui::ShowModal(&dialogue);
    return dialogue.valide();
}

bool IdentifieUtilisateur(const adodb::Workgroup& securite)
{
    // Copies are needed because each round of asking overwrites the globals.
    const QString utilisateur = gUtilisateur;
    const QString motPasse = gMotPasse;
    for (;;) {
        // Emptied so that the name of an earlier round cannot pass for a new entry; an empty name
        // simply asks again, without a message.
        gUtilisateur.clear();
        // With no gDemandeLogin set, the result is the same as a cancel.
        if (!gDemandeLogin || !gDemandeLogin()) {
            gUtilisateur = utilisateur;
            gMotPasse = motPasse;
            return false;
        }
        if (gUtilisateur.isEmpty())
            continue;
        try {
            securite.Authenticate(gUtilisateur, gMotPasse);
            return true;
        } catch (const vb::Error& e) {
            // A refused login leads to the notice and another round. Any other error ends the
            // loop, with the former user and password restored before it reaches the caller.
            if (e.number != vb::ErrDbAuthentication) {
                gUtilisateur = utilisateur;
                gMotPasse = motPasse;
                throw;
            }
        }
        AvisLoginRefuse();
    }
}
