/*
 * Shows the program's name and version with a text panel on the system and processor, in a box
 * that grows from the screen's centre and shrinks again on closing. Affiche creates the box, loads
 * its texts and runs the opening animation, which also makes it visible. OK plays the animation
 * backwards and only then unloads. Form_Unload brings the main window back and deletes the box if
 * Affiche made it.
 */
#include "ui/main/BteAprop.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <cmath>

#include "app/Fintro.h"
#include "app/Images.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "ui/main/Systeme.h"

namespace {
// Target size and height step of the animation, in twips. The controls must fit in it: the panel
// ends at 240 + 9000 = 9240 across and 2340 + 2100 = 4440 down.
constexpr int kLargeur = 9525;
constexpr int kHauteur = 4965;
constexpr int kPas = 120;

}  // namespace

int BteAprop::Pause = 10;

BteAprop::BteAprop(QWidget* parent) : FormBase(QStringLiteral("BteAprop"), QString(), parent)
{
    // These hints leave a title bar without a close button, so OK, which is also the cancel
    // button, is the way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    Eti_App = EtiquetteBoite(this, "Eti_App", 240, 180, 4200, 600);
    StyleNomProgramme(Eti_App, true);
    Image1 = IconeBoite(this, 4560, 120);
    Eti_Version = EtiquetteBoite(this, "Eti_Version", 5160, 360, 4080, 300);
    Label1 = EtiquetteBoite(this, "Label1", 240, 900, 9000, 300);
    Version = new QPushButton(QStringLiteral("&Version Windows"), this);
    Version->setObjectName(QStringLiteral("Version"));
    ui::SetGeometryTw(Version, 240, 1440, 2000, 420);
    Version->hide();
    OK = new QPushButton(this);
    OK->setObjectName(QStringLiteral("OK"));
    ui::SetGeometryTw(OK, 7440, 1440, 1800, 420);
    Eti_Info = EtiquetteBoite(this, "Eti_Info", 240, 1980, 9000, 300);
    Eti_ValeursInfo = new QPlainTextEdit(this);
    Eti_ValeursInfo->setObjectName(QStringLiteral("Eti_ValeursInfo"));
    Eti_ValeursInfo->setReadOnly(true);
    Eti_ValeursInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Eti_ValeursInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Eti_ValeursInfo->setFont(ui::Police(QStringLiteral("Courier New"), 11.25));
    ui::SetGeometryTw(Eti_ValeursInfo, 240, 2340, 9000, 2100);
    setBoutonDefaut(OK);
    setBoutonAnnuler(OK);
    connect(OK, &QPushButton::clicked, this, &BteAprop::OK_Click);
}

QString BteAprop::TexteSysteme(const QString& systeme, const InfoProcesseur& p, const QString& ado)
{
    const QString fin = QStringLiteral("\r\n");
    QString t = systeme + fin;
    t += QStringLiteral("CPU Name   : ") + p.nom.trimmed() + fin;
    t += QStringLiteral("CPU Speed  : ") + QString::number(CPU_Vitesse(p.mhz)) + QStringLiteral(" MHz") + fin;
    t += QStringLiteral("CPU Vendor : ") + p.vendeur.trimmed() + fin;
    t += QStringLiteral("CPU Ident  : ") + p.ident.trimmed() + fin;
    t += fin;
    // The Windows wording stands in only when no ADO version was given; a known version is shown
    // on any system.
    if (ado.trimmed().isEmpty() && gVersionWinMaj > 4)
        t += QStringLiteral("MDAC : Windows");
    else
        t += QStringLiteral("MDAC : ") + ado;
    return t;
}

void BteAprop::Form_Load()
{
    setHelpContextID(1007);
    const QString systeme = VersionWindows();
    Version->setVisible(gWin8);
    Eti_ValeursInfo->setPlainText(TexteSysteme(systeme, Processeur(), VersionADO()));
    OK->setText(Lire_Lang(QStringLiteral("BteAprop0090btn")));
    Intitule(this, NomFenetre(nom()));
    Label1->setText(LigneAuteur());
    Eti_Version->setText(TexteVersion(Lire_Lang(QStringLiteral("BteAprop1770lab"))));
    Eti_App->setText(NomProgramme(gTitreAppli));
    Eti_Info->setText(Lire_Lang(QStringLiteral("BteAprop0422lab")));
}

void BteAprop::Anime(bool ouverture)
{
    auto centre = [this] {
        ui::MoveWindowTw(this, ui::ScreenWidthTwips() / 2 - ui::WindowWidthTw(this) / 2,
                         ui::ScreenHeightTwips() / 2 - ui::WindowHeightTw(this) / 2);
    };
    auto attend = [] {
        // The animation holds the thread in its loop; without this call the window would not
        // repaint between steps.
        QCoreApplication::processEvents();
        if (Pause > 0)
            QThread::msleep(static_cast<unsigned long>(Pause));
    };
    if (ouverture) {
        // The width step keeps the proportions: 4965 / 120 = 41.375 steps, and 9525 / 41.375
        // rounds to 230. The loop tests before it adds, so it ends just past the target, at 42 x
        // 120 = 5040 high and 42 x 230 = 9660 wide.
        const int pasL = static_cast<int>(std::lround(kLargeur / (kHauteur / double(kPas))));
        int h = kPas;
        int l = pasL;
        ui::SetWindowSizeTw(this, l, h);
        centre();
        show();
        while (h < kHauteur && l < kLargeur) {
            h += kPas;
            l += pasL;
            ui::SetWindowSizeTw(this, l, h);
            centre();
            attend();
        }
        return;
    }
    int h = ui::WindowHeightTw(this);
    int l = ui::WindowWidthTw(this);
    // From 9660 by 5040 the width step is 230 again, and the shrinking stops at 230 by 120.
    const int pasL = static_cast<int>(std::lround(l / (h / double(kPas))));
    while (kPas < h && pasL < l) {
        h -= kPas;
        l -= pasL;
        ui::SetWindowSizeTw(this, l, h);
        centre();
        attend();
    }
}

void BteAprop::OK_Click()
{
    Anime(false);
    Unload();
}

void BteAprop::Form_Unload()
{
    if (FormBase* principale = FormBase::Forme(QStringLiteral("Fvadu1")))
        principale->show();
    // Only a box made by Affiche carries this mark; another stays with its owner. The deletion is
    // deferred because the click on OK may still be running.
    if (property("detruire").toBool())
        deleteLater();
}

void BteAprop::Affiche()
{
    auto* f = new BteAprop;
    f->setProperty("detruire", true);
    f->Load();
    f->Anime(true);
}
