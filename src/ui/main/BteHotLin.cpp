/*
 * Shows a modal contact box with the program's name, version, contact lines and a mail link.
 * Affiche builds it on the stack, has its texts loaded, and returns once the box is closed. A
 * click on the link hands the address to the desktop as a mail link.
 */
#include "ui/main/BteHotLin.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "app/Fintro.h"
#include "app/Images.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Shell.h"
#include "platform/ui/Twips.h"
#include "ui/main/Lien.h"
#include "ui/main/Systeme.h"

BteHotLin::BteHotLin(QWidget* parent) : FormBase(QStringLiteral("BteHotLin"), QString(), parent)
{
    // Without tracking, move events come only while a button is held, and mouseMoveEvent could not
    // reset the link as the pointer leaves it.
    setMouseTracking(true);
    Eti_App = EtiquetteBoite(this, "Eti_App", 240, 180, 4800, 600);
    StyleNomProgramme(Eti_App, false);
    Image1 = IconeBoite(this, 5280, 120);
    Eti_Version = EtiquetteBoite(this, "Eti_Version", 5880, 360, 2940, 300);
    Label4 = EtiquetteBoite(this, "Label4", 240, 900, 8400, 300);
    auto* trait = new QFrame(this);
    trait->setObjectName(QStringLiteral("Line1"));
    trait->setFrameShape(QFrame::HLine);
    ui::SetGeometryTw(trait, 240, 1260, 8520, 30);
    Etiquette1 = EtiquetteBoite(this, "Etiquette1", 240, 1440, 6300, 1500);
    Etiquette1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Etiquette1->setWordWrap(true);
    OK = new QPushButton(this);
    OK->setObjectName(QStringLiteral("OK"));
    ui::SetGeometryTw(OK, 6960, 1440, 1800, 420);
    Label1 = EtiquetteBoite(this, "Label1", 240, 3240, 900, 300);
    Label2 = new Lien(this, QStringLiteral("Label2"));
    ui::SetGeometryTw(Label2, 1200, 3240, 4200, 300);
    Label3 = EtiquetteBoite(this, "Label3", 240, 3660, 8520, 300);
    setBoutonDefaut(OK);
    setBoutonAnnuler(OK);
    connect(OK, &QPushButton::clicked, this, [this] { Unload(); });
    connect(Label2, &Lien::Click, this, &BteHotLin::Label2_Click);
}

void BteHotLin::Form_Load()
{
    setHelpContextID(1009);
    Intitule(this, NomFenetre(nom()));
    Etiquette1->setText(LignesContact() + u'\n' + Lire_Lang(QStringLiteral("BteHotLin1780lab")));
    Label4->setText(LigneAuteur());
    Eti_Version->setText(TexteVersion(Lire_Lang(QStringLiteral("BteHotLin1770lab"))));
    Eti_App->setText(NomProgramme(gTitreAppli));
    Label1->setText(Lire_Lang(QStringLiteral("BteHotLin1782lab")));
    Label2->setText(AdresseContact());
    OK->setText(Lire_Lang(QStringLiteral("BteHotLin0090btn")));
    Label3->setText(QStringLiteral("MDAC: ") + VersionADO());
    // The result is dropped; the call stands ahead of the reading of gVersionWinMaj. Above 4, the
    // Windows text replaces the ADO version just written.
    VersionWindows();
    if (gVersionWinMaj > 4)
        Label3->setText(QStringLiteral("MDAC: Windows"));
    ui::SetWindowSizeTw(this, 9090, 4755);
    // The figures must stay those of the size set above, or the box is off centre.
    ui::MoveWindowTw(this, (ui::ScreenWidthTwips() - 9090) / 2, (ui::ScreenHeightTwips() - 4755) / 2);
}

void BteHotLin::Label2_Click()
{
    // The address is the link's own text, so that label must hold nothing else.
    ui::ShellOpen(QStringLiteral("MailTo:") + Label2->text());
}

void BteHotLin::mouseMoveEvent(QMouseEvent* e)
{
    Label2->souligne(false);
    FormBase::mouseMoveEvent(e);
}

void BteHotLin::focusInEvent(QFocusEvent* e)
{
    setHelpContextID(1009);
    FormBase::focusInEvent(e);
}

void BteHotLin::Affiche()
{
    BteHotLin f;
    f.Load();
    ui::ShowModal(&f);
    // OK has already unloaded the box; one closed in another way may still be loaded.
    if (f.estCharge())
        f.Unload();
}
