/*
 * Builds and runs a modal notice: three translated lines of text beside a drawn picture, with a
 * tick box whose state is stored when the window unloads. The constructor only creates the
 * controls; Form_Load gives them texts, then registers them so that they scale with the window.
 * The close button goes through Unload, which leads to Form_QueryUnload for the geometry and
 * Form_Unload for the setting.
 */
#include "app/Fvadu11.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "app/Images.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/access/Setting.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"

namespace {
constexpr int kHauteurFvadu11 = 3840;
constexpr int kLargeurFvadu11 = 10425;
}  // namespace

Fvadu11::Fvadu11(QWidget* parent) : FormBase(QStringLiteral("Fvadu11"), QString(), parent)
{
    creeControles();
    TailleParDoubleClic();
}

void Fvadu11::creeControles()
{
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->setPixmap(QPixmap::fromImage(DessineChateau(120, 166)));
    // At 15 twips per pixel, 1800 by 2490 twips is the 120 by 166 pixels the picture is drawn at.
    ui::SetGeometryTw(Image1, 120, 120, 1800, 2490);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui::SetGeometryTw(Label1, 2100, 120, 8100, 2490);
    Check1 = new QCheckBox(this);
    Check1->setObjectName(QStringLiteral("Check1"));
    ui::SetGeometryTw(Check1, 2100, 2760, 5400, 300);
    btnFermer = new QPushButton(this);
    btnFermer->setObjectName(QStringLiteral("btnFermer"));
    ui::SetGeometryTw(btnFermer, 8400, 2730, 1800, 390);
    FormName = new QLabel(QStringLiteral("Fvadu11"), this);
    FormName->setObjectName(QStringLiteral("FormName"));
    ui::SetGeometryTw(FormName, 120, 2760, 975, 225);
    FormName->hide();
    setBoutonAnnuler(btnFermer);
    connect(btnFermer, &QPushButton::clicked, this, &Fvadu11::btnFermer_Click);
}

void Fvadu11::Form_Load()
{
    Intitule(this, NomFenetre(nom()));
    Label1->setText(Lire_Lang(QStringLiteral("Fvadu110650mes")) + QStringLiteral("\r\n") +
                    Lire_Lang(QStringLiteral("Fvadu110652mes")) + QStringLiteral("\r\n") +
                    Lire_Lang(QStringLiteral("Fvadu110688mes")));
    Check1->setText(Lire_Lang(QStringLiteral("Fvadu110806lab")));
    // The stored MLang value is not read here: closing without a tick writes "0" whatever was
    // there.
    Check1->setChecked(false);
    // Comes before AddProp, which records the width it finds; a later widening would be lost at
    // the next resize.
    ElargitSelonTexte(Check1);
    btnFermer->setText(Lire_Lang(QStringLiteral("Fvadu110602btn")));
    FormName->setVisible(gModeDev);
    ui::SetWindowSizeTw(this, kLargeurFvadu11, kHauteurFvadu11);
    // Init records the window's size as the base of the ratios, so the designed size is set before
    // it and the stored one applied after.
    m_ControlPos.Init(this);
    for (QWidget* w :
         {static_cast<QWidget*>(Check1), static_cast<QWidget*>(Label1), static_cast<QWidget*>(Image1),
          static_cast<QWidget*>(btnFermer), static_cast<QWidget*>(FormName)})
        m_ControlPos.AddProp(w);
    Redimensionnable(kLargeurFvadu11, kHauteurFvadu11);
    // Height goes before width here, the reverse of Redimensionnable.
    ChargeGeometrie(kHauteurFvadu11, kLargeurFvadu11, "Height", "Width");
}

void Fvadu11::btnFermer_Click()
{
    Unload();
}

bool Fvadu11::Form_QueryUnload()
{
    SauveGeometrie("Height", "Width");
    return true;
}

void Fvadu11::Form_Unload()
{
    Setting_Save(gSetting, QStringLiteral("MLang"),
                 Check1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    if (gEtatSetting.Ouvert != 0)
        gEtatSetting.Rs->Requery();
}

void MontreNotice()
{
    Fvadu11 notice;
    notice.Load();
    ui::ShowModal(&notice);
    notice.Unload();
}
