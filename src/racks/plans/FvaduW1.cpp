#include "racks/plans/FvaduW1.h"

#include <QtCore/QFile>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "app/MVadu1.h"
#include "db/access/Rng.h"
#include "platform/ui/ListSink.h"
#include "platform/ui/Twips.h"
#include "racks/Commun.h"
#include "racks/layout/Rangement.h"
#include "racks/plans/FvaduZ1.h"

using ui::SetGeometryTw;

namespace {
constexpr int kLargeur = 7830;
constexpr int kHauteur = 3450;
}  // namespace

FvaduW1::FvaduW1(QWidget* parent) : FormBase(QStringLiteral("FvaduW1"), QStringLiteral("W1"), parent)
{
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(ui::Police(QStringLiteral("Tahoma"), 18, true, true));
    Label1->setStyleSheet(QStringLiteral("color: #FF0000;"));
    SetGeometryTw(Label1, 30, 120, 7515, 645);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label2->setFont(ui::Police(QStringLiteral("Tahoma"), 9.75));
    SetGeometryTw(Label2, 60, 1380, 2985, 255);
    Rangmnt = new QComboBox(this);
    Rangmnt->setObjectName(QStringLiteral("Rangmnt"));
    Rangmnt->setFont(ui::Police(QStringLiteral("Tahoma"), 9.75));
    Rangmnt->setStyleSheet(QStringLiteral("background-color: palette(tool-tip-base);"));
    SetGeometryTw(Rangmnt, 3090, 1320, 4395, 360);
    Fermer = new QPushButton(this);
    Fermer->setObjectName(QStringLiteral("Fermer"));
    Fermer->setFont(ui::Police(QStringLiteral("Tahoma"), 11.25));
    SetGeometryTw(Fermer, 5850, 2370, 1635, 465);
    setBoutonAnnuler(Fermer);
    connect(Rangmnt, &QComboBox::activated, this, [this](int) { Rangmnt_Click(); });
    connect(Fermer, &QPushButton::clicked, this, &FvaduW1::Fermer_Click);
}

void FvaduW1::Form_Load()
{
    setWindowTitle(LegendeCasier(gTitreAppli));
    Label1->setText(TexteCasier(QStringLiteral("FvaduW11178tit")));
    Label2->setText(TexteCasier(QStringLiteral("FvaduW10078lab")) + QStringLiteral(" :"));
    Fermer->setText(TexteCasier(QStringLiteral("FvaduW10090btn")));
    {
        const QSignalBlocker bloque(Rangmnt);
        ui::ComboSink liste(Rangmnt);
        liste.Clear();
        ListeRngCli(liste);
        Rangmnt->setCurrentIndex(-1);
    }
    ui::SetWindowSizeTw(this, kLargeur, kHauteur);
    m_ControlPos.Init(this);
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2),
                       static_cast<QWidget*>(Rangmnt), static_cast<QWidget*>(Fermer)})
        m_ControlPos.AddProp(w);
    Redimensionnable(kLargeur, kHauteur);
    setWindowState(Qt::WindowNoState);
    ChargeGeometrie(kHauteur, kLargeur);
}

void FvaduW1::Rangmnt_Click()
{
    if (Rangmnt->currentIndex() < 0)
        return;
    // The list shows a stored "#" as an apostrophe.
    QString nom = Rangmnt->currentText();
    if (!FvaduZ1::AfficheCasier(nom, nullptr, this))
        FvaduZ1::AfficheCasier(nom.replace(u'\'', u'#'), nullptr, this);
}

void FvaduW1::Fermer_Click()
{
    QFile::remove(CheminRngmnt());
    Unload();
}

bool FvaduW1::Form_QueryUnload()
{
    try {
        SauveGeometrie();
    } catch (const std::exception&) {
        // A place not remembered must not keep the window open.
    }
    return true;
}

void FvaduW1::mouseDoubleClickEvent(QMouseEvent*)
{
    TailleDeBase();
}

FvaduW1* FvaduW1::Ouvre()
{
    auto* f = new FvaduW1;
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->Load();
    f->show();
    return f;
}
