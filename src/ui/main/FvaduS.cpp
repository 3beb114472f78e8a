/*
 * Shows modally a column of eight links to help archives, of which the first three work. Form_Load
 * gives each link its caption from kCle and, when tooltips are on, its address from gLienAide; a
 * click on a working link opens that address through the shell. Tooltip and click both go through
 * kEntree, so caption order and archive order can differ.
 */
#include "ui/main/FvaduS.h"

#include <QtWidgets/QGroupBox>
#include <QtWidgets/QPushButton>

#include "base/Langue.h"
#include "base/MVadu1.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Shell.h"
#include "platform/ui/Twips.h"
#include "ui/main/Aide.h"
#include "ui/main/Lien.h"

namespace {
constexpr int kLargeurFvaduS = 7560;
constexpr int kHauteurFvaduS = 4815;
// Label i: its text key and its archive entry.
const char* const kCle[9] = {nullptr,         "FvaduS0694lab", "FvaduS0696lab", "FvaduS0698lab", "FvaduS0702lab",
                             "FvaduS0790lab", "FvaduS0792lab", "FvaduS0796lab", "FvaduS1066lab"};
// Labels 2 and 3 cross over: label 2 opens entry 3 and label 3 opens entry 2. Index 0 only fills
// the place, since labels count from 1.
const int kEntree[9] = {0, 1, 3, 2, 4, 5, 6, 7, 8};
}  // namespace

FvaduS::FvaduS(QWidget* parent) : FormBase(QStringLiteral("FvaduS"), QString(), parent)
{
    setMouseTracking(true);
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    ui::SetGeometryTw(Frame1, 240, 120, 5160, 4200);
    Picture1 = new QWidget(Frame1);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    ui::SetGeometryTw(Picture1, 120, 360, 4920, 3720);
    for (int i = 1; i <= 8; ++i) {
        Label[i] = new Lien(Picture1, QStringLiteral("Label%1").arg(i));
        ui::SetGeometryTw(Label[i], 120, 120 + (i - 1) * 435, 4680, 300);
        // A disabled Lien emits neither Click nor Survol, so the last five do not react; the arrow
        // cursor replaces the hand set by Lien's constructor.
        Label[i]->setEnabled(i <= 3);
        if (i > 3)
            Label[i]->setCursor(Qt::ArrowCursor);
        connect(Label[i], &Lien::Click, this, [this, i] { Label_Click(i); });
        // An enabled link keeps its mouse moves, so passing straight from one link to another
        // never reaches the window; the others' underlines are taken off here.
        connect(Label[i], &Lien::Survol, this, [this, i] {
            for (int j = 1; j <= 8; ++j)
                if (j != i)
                    Label[j]->souligne(false);
        });
    }
    Fermer = new QPushButton(this);
    Fermer->setObjectName(QStringLiteral("Fermer"));
    ui::SetGeometryTw(Fermer, 5640, 3840, 1695, 450);
    setBoutonDefaut(Fermer);
    setBoutonAnnuler(Fermer);
    connect(Fermer, &QPushButton::clicked, this, &FvaduS::Fermer_Click);
    TailleParDoubleClic();
}

void FvaduS::Form_Load()
{
    setHelpContextID(1010);
    Frame1->setTitle(Lire_Lang(QStringLiteral("FvaduS0692lab")));
    Fermer->setText(Lire_Lang(QStringLiteral("FvaduS0090btn")));
    Intitule(this, Lire_Lang(QStringLiteral("FvaduS0692tit")));
    for (int i = 1; i <= 8; ++i) {
        Label[i]->setText(Lire_Lang(QLatin1String(kCle[i])));
        Label[i]->setToolTip(gInfoBulles ? gLienAide[kEntree[i]] : QString());
    }
    Fermer->setToolTip(gInfoBulles ? Lire_Lang(QStringLiteral("FvaduS0906tip")) : QString());
    ui::SetWindowSizeTw(this, kLargeurFvaduS, kHauteurFvaduS);
    m_ControlPos.Init(this);
    m_ControlPos.AddProp(Fermer);
    m_ControlPos.AddProp(Frame1);
    m_ControlPos.AddProp(Picture1);
    for (int i = 1; i <= 8; ++i)
        m_ControlPos.AddProp(Label[i]);
    Redimensionnable(kLargeurFvaduS, kHauteurFvaduS);
    ChargeGeometrie(kHauteurFvaduS, kLargeurFvaduS);
}

void FvaduS::Label_Click(int i)
{
    // Making another link work means raising this bound, the one in the constructor and the one in
    // mouseMoveEvent.
    if (i >= 1 && i <= 3)
        ui::ShellOpen(gLienAide[kEntree[i]]);
}

void FvaduS::Fermer_Click()
{
    Unload();
}

bool FvaduS::Form_QueryUnload()
{
    SauveGeometrie();
    return true;
}

void FvaduS::mouseMoveEvent(QMouseEvent* e)
{
    for (int i = 1; i <= 3; ++i)
        Label[i]->souligne(false);
    FormBase::mouseMoveEvent(e);
}

void FvaduS::Affiche()
{
    FvaduS f;
    f.Load();
    ui::ShowModal(&f);
    // Fermer already unloads the form; this covers a modal end that left it loaded.
    if (f.estCharge())
        f.Unload();
}
