/*
 * Builds and runs a small modal window that offers to open a help link, with a check box whose
 * state is remembered. MontreFvadu10 creates it on the stack, loads it, runs it modally and leaves
 * it unloaded. Both buttons end in Unload, and the yes button opens the link first. The check box
 * is saved in Form_Unload, so the choice is stored whichever button closed the window.
 */
#include "ui/main/Fvadu10.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "app/Images.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/access/Setting.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Shell.h"
#include "platform/ui/Twips.h"
#include "ui/main/Aide.h"
#include "ui/main/Commandes.h"

Fvadu10::Fvadu10(QWidget* parent) : FormBase(QStringLiteral("Fvadu10"), QString(), parent)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->setPixmap(QPixmap::fromImage(DessineChateau(80, 110)));
    ui::SetGeometryTw(Image1, 180, 180, 1200, 1650);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui::SetGeometryTw(Label1, 1560, 180, 5400, 1800);
    Check1 = new QCheckBox(this);
    Check1->setObjectName(QStringLiteral("Check1"));
    ui::SetGeometryTw(Check1, 1560, 2100, 5400, 300);
    btnOUI = new QPushButton(this);
    btnOUI->setObjectName(QStringLiteral("btnOUI"));
    ui::SetGeometryTw(btnOUI, 3480, 2580, 1620, 400);
    btnNON = new QPushButton(this);
    btnNON->setObjectName(QStringLiteral("btnNON"));
    ui::SetGeometryTw(btnNON, 5340, 2580, 1620, 400);
    ui::SetWindowSizeTw(this, 7200, 3600);
    setBoutonDefaut(btnOUI);
    setBoutonAnnuler(btnNON);
    connect(btnOUI, &QPushButton::clicked, this, &Fvadu10::btnOUI_Click);
    connect(btnNON, &QPushButton::clicked, this, &Fvadu10::btnNON_Click);
}

void Fvadu10::Form_Load()
{
    Intitule(this, NomFenetre(nom()));
    Label1->setText(Lire_Lang(QStringLiteral("Fvadu100460mes")) + u' ' + Lire_Lang(QStringLiteral("Fvadu100462mes")) +
                    u' ' + Lire_Lang(QStringLiteral("Fvadu100052mes")));
    Check1->setText(Lire_Lang(QStringLiteral("Fvadu101374lab")));
    btnOUI->setText(Lire_Lang(QStringLiteral("Fvadu101376btn")));
    btnNON->setText(Lire_Lang(QStringLiteral("Fvadu101378btn")));
    // The stored QHelp value is not read here: the box starts unticked at each load, so closing
    // without a tick writes "0".
    Check1->setChecked(false);
    ElargitSelonTexte(Check1);
}

void Fvadu10::btnOUI_Click()
{
    ui::ShellOpen(gLienAide[EntreeAide(gLangueAide)]);
    Unload();
}

void Fvadu10::btnNON_Click()
{
    Unload();
}

void Fvadu10::Form_Unload()
{
    // The options window shows this same key the other way round: its Check10 is ticked when QHelp
    // is not "1".
    Setting_Save(gSetting, QStringLiteral("QHelp"), Check1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // The recordset is refreshed after the save, and only if it is open, so that it sees the new
    // value.
    if (gEtatSetting.Ouvert != 0)
        gEtatSetting.Rs->Requery();
}

void MontreFvadu10()
{
    Fvadu10 f;
    f.Load();
    ui::ShowModal(&f);
    // A button has normally unloaded the form already; the test avoids a second unload, which
    // would save the setting again.
    if (f.estCharge())
        f.Unload();
}
