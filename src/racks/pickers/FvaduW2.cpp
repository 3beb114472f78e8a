#include "racks/pickers/FvaduW2.h"

#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "app/MVadu1.h"
#include "db/access/RDt.h"
#include "db/access/Rng.h"
#include "db/access/Solde.h"
#include "platform/ui/ListSink.h"
#include "platform/ui/Twips.h"
#include "racks/Commun.h"
#include "racks/layout/Rangement.h"
#include "racks/pickers/FvaduZ3.h"
#include "racks/pickers/FvaduZ5.h"

using ui::SetGeometryTw;

namespace {
constexpr int kLargeur = 7830;
constexpr int kHauteur = 3450;
}  // namespace

FvaduW2::FvaduW2(QWidget* parent) : FormBase(QStringLiteral("FvaduW2"), QStringLiteral("W2"), parent)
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
    connect(Fermer, &QPushButton::clicked, this, &FvaduW2::Fermer_Click);
}

void FvaduW2::Form_Load()
{
    setWindowTitle(LegendeCasier(gTitreAppli));
    Label1->setText(TexteCasier(QStringLiteral("FvaduW21180tit")));
    Label2->setText(TexteCasier(QStringLiteral("FvaduW20078lab")) + QStringLiteral(" :"));
    Fermer->setText(TexteCasier(QStringLiteral("FvaduW20090btn")));
    ui::SetWindowSizeTw(this, kLargeur, kHauteur);
    m_ControlPos.Init(this);
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2),
                       static_cast<QWidget*>(Rangmnt), static_cast<QWidget*>(Fermer)})
        m_ControlPos.AddProp(w);
    Redimensionnable(kLargeur, kHauteur);
    setWindowState(Qt::WindowNoState);
    ChargeGeometrie(kHauteur, kLargeur);
    ui::ComboSink liste(Rangmnt);
    {
        const QSignalBlocker bloque(Rangmnt);
        liste.Clear();
        if (gResteARanger > 0) {
            ListeRngCli(liste);
        } else {
            ListeRngSol2(liste);
        }
        Rangmnt->setCurrentIndex(-1);
    }
    if (gResteARanger <= 0 && Rangmnt->count() == 1) {
        Rangmnt->setCurrentIndex(0);
        Rangmnt_Click();
        if (gModeEtat == QLatin1String("9"))
            m_fermeApresChargement = true;
    }
}

void FvaduW2::Form_Activate()
{
    if (gResteARanger == 0)
        QTimer::singleShot(0, this, [this] { Unload(); });
}

void FvaduW2::Rangmnt_Click()
{
    if (Rangmnt->currentIndex() < 0)
        return;
    gFicRngmnt = CheminRngmnt();
    // The list shows a stored "#" as an apostrophe: look the rack up by its stored name.
    QString nom = Rangmnt->currentText();
    gRng.Nom = nom;
    Rng_FindByNom(gRng, true);
    if (gEtatRng.Fin != 0) {
        gRng.Nom = nom.replace(u'\'', u'#');
        Rng_FindByNom(gRng, true);
    }
    gFicRngmnt = CheminRngmnt();
    if (gEtatRng.Fin != 0)
        return;
    if (gResteARanger <= 0) {
        ui::StringListSink cellules;
        ListeRDtSolRng(cellules);
        LC = cellules.texts;
        FvaduZ5::Retire(LC, this);
    } else {
        FvaduZ3::Place(this);
        if (gResteARanger == 0) {
            Solde_FindById(gSolde);
            gSolde.Empl = gRng.Nom.str();
            Solde_Update(gSolde);
            if (gEtatSolde.Ouvert != 0)
                gEtatSolde.Rs->Requery();
        }
    }
    if (gResteARanger == 0 && estCharge() && isVisible())
        QTimer::singleShot(0, this, [this] {
            if (estCharge())
                Unload();
        });
}

void FvaduW2::Fermer_Click()
{
    if (!gFicRngmnt.isEmpty())
        QFile::remove(gFicRngmnt);
    Unload();
}

bool FvaduW2::Form_QueryUnload()
{
    try {
        SauveGeometrie();
    } catch (const std::exception&) {
        // A place not remembered must not keep the window open.
    }
    return true;
}

void FvaduW2::mouseDoubleClickEvent(QMouseEvent*)
{
    TailleDeBase();
}

FvaduW2* FvaduW2::Ouvre()
{
    auto* f = new FvaduW2;
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->Load();
    if (f->m_fermeApresChargement || !f->estCharge()) {
        if (f->estCharge())
            f->Fermer_Click();
        f->deleteLater();
        return nullptr;
    }
    f->show();
    return f;
}
