/*
 * Asks whether the euro or the US dollar is the reference currency and leaves the answer in the
 * global gDevise. ChoixDeviseReference runs the whole exchange: it loads a window held on the
 * stack, shows it modally and reads the result afterwards. Each button writes its code to
 * gDevise.DevCod, sets m_choisie and unloads the window. Closing it any other way leaves both
 * untouched, so a caller must test the returned value before using the code.
 */
#include "ui/refdata/FvaduK.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "base/EtatRapport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/access/Setting.h"
#include "db/access/Devise.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"

FvaduK::FvaduK(QWidget* parent) : FormBase(QStringLiteral("FvaduK"), QString(), parent)
{
    creeControles();
}

void FvaduK::creeControles()
{
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Label1->setFont(ui::Police(QStringLiteral("Tahoma"), 12));
    ui::SetGeometryTw(Label1, 120, 240, 5925, 1095);
    Euro = new QPushButton(QStringLiteral("&Euro"), this);
    Euro->setObjectName(QStringLiteral("Euro"));
    Euro->setFont(ui::Police(QStringLiteral("Tahoma"), 11.25));
    ui::SetGeometryTw(Euro, 600, 1560, 2295, 735);
    USD = new QPushButton(QStringLiteral("&US Dollar"), this);
    USD->setObjectName(QStringLiteral("USD"));
    USD->setFont(ui::Police(QStringLiteral("Tahoma"), 11.25));
    ui::SetGeometryTw(USD, 3270, 1560, 2295, 735);
    FormName = new QLabel(QStringLiteral("FvaduK"), this);
    FormName->setObjectName(QStringLiteral("FormName"));
    ui::SetGeometryTw(FormName, 4920, 2520, 975, 225);
    FormName->hide();
    connect(Euro, &QPushButton::clicked, this, &FvaduK::Euro_Click);
    connect(USD, &QPushButton::clicked, this, &FvaduK::USD_Click);
}

void FvaduK::Form_Load()
{
    // The pointer in force is kept here and put back by Form_Unload, so the caller gets its own
    // cursor back after the choice.
    m_sourisChargement = ui::MousePointer();
    ui::SetMousePointer(0);
    Intitule(this, Lire_Lang(QStringLiteral("FvaduK0500tit")));
    Label1->setText(Lire_Lang(QStringLiteral("FvaduK0622lab")) + u'\n' +
                    Lire_Lang(QStringLiteral("FvaduK0624lab")));
    Euro->setText(Lire_Lang(QStringLiteral("FvaduK0626btn")));
    USD->setText(Lire_Lang(QStringLiteral("FvaduK0628btn")));
    FormName->setVisible(gModeDev);
    ui::SetWindowSizeTw(this, 6285, 3390);
    m_ControlPos.Init(this);
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(FormName),
                       static_cast<QWidget*>(Euro), static_cast<QWidget*>(USD)})
        m_ControlPos.AddProp(w);
    Redimensionnable(6285, 3390);
    // The height comes first here, whereas SetWindowSizeTw and Redimensionnable above take the
    // width first.
    ChargeGeometrie(3390, 6285);
}

void FvaduK::Euro_Click()
{
    gDevise.DevCod = QStringLiteral("EUR");
    // Set before Unload: ChoixDeviseReference reads it from the object, which outlives the
    // window's unloading.
    m_choisie = true;
    Unload();
}

void FvaduK::USD_Click()
{
    gDevise.DevCod = QStringLiteral("USD");
    m_choisie = true;
    Unload();
}

bool FvaduK::Form_QueryUnload()
{
    SauveGeometrie();
    return true;
}

void FvaduK::Form_Unload()
{
    ui::SetMousePointer(m_sourisChargement);
}

bool ChoixDeviseReference()
{
    FvaduK fenetre;
    fenetre.Load();
    ui::ShowModal(&fenetre);
    fenetre.Unload();
    return fenetre.Choisie();
}
