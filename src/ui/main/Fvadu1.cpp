#include "ui/main/Fvadu1.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>

#include "app/Langue.h"
#include "app/MVadu1.h"
#include "db/Connexion.h"
#include "app/EtatRapport.h"
#include "app/Fintro.h"
#include "app/FvaduP.h"
#include "app/Selection.h"
#include "db/FvaduCQ.h"
#include "db/Setting.h"
#include "db/TableSet.h"
#include "db/access/Client.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"

namespace {
const char* const kCleBouton[8] = {"Fvadu10376btn", "Fvadu10476btn", "Fvadu10242btn", "Fvadu10244btn",
                                   "Fvadu10022btn", "Fvadu10336btn", "Fvadu10338btn", "Fvadu10014btn"};
const char* const kCleBulle[8] = {"Fvadu10572tip", "Fvadu10574tip", "Fvadu10578tip", "Fvadu10576tip",
                                  "Fvadu10570tip", "Fvadu10568tip", "Fvadu10566tip", "Fvadu10564tip"};
constexpr int kLargeurMin = 11715;
constexpr int kHauteurMin = 6825;
}  // namespace

Fvadu1::Fvadu1(QWidget* parent) : FormBase(QStringLiteral("Fvadu1"), QStringLiteral("1"), parent)
{
    m_gerePile = false;
    setFont(ui::Police(QStringLiteral("Tahoma"), 12));
    creeControles();
}

void Fvadu1::creeControles()
{
    MnuP0 = new QWidget(this);
    MnuP0->setObjectName(QStringLiteral("MnuP0"));
    ui::SetGeometryTw(MnuP0, 0, 0, 3945, 6195);
    VScroll1 = new QScrollBar(Qt::Vertical, this);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    ui::SetGeometryTw(VScroll1, 3960, 30, 255, 6165);
    Image45 = new QLabel(this);
    Image45->setObjectName(QStringLiteral("Image45"));
    Image45->setScaledContents(true);
    ui::SetGeometryTw(Image45, 4260, 30, 4470, 6165);
    for (int i = 0; i < 8; ++i) {
        MCde[i] = new QPushButton(this);
        MCde[i]->setObjectName(QStringLiteral("MCde%1").arg(i));
        MCde[i]->setFont(ui::Police(QStringLiteral("Tahoma"), 11.25));
        ui::SetGeometryTw(MCde[i], 8730, i == 0 ? 30 : 780 * i, 2730, 780);
        connect(MCde[i], &QPushButton::clicked, this, [this, i] { MCde_Click(i); });
    }
    MCde[7]->setShortcut(Qt::Key_Escape);
}

void Fvadu1::Form_Load()
{
    gNivPile = 0;
    gPile[0] = QStringLiteral("1");
    Aff_Fvadu1_Init();
    ui::SetWindowSizeTw(this, kLargeurMin, kHauteurMin);
    Image45->setGeometry(Image45->x(), 0, Image45->width(), height() + 3);
    m_ControlPos.Init(this);
    m_ControlPos.Add(Image45, 0, 2, 3, 2, false);
    for (QPushButton* b : MCde)
        m_ControlPos.AddProp(b);
    ChargeGeometrie(455, 781);
    // Never below its minimum; maximised, it keeps its proportions at the left edge.
    Redimensionnable(kLargeurMin, kHauteurMin, false);
    ui::SetWindowSizeTw(this, qMax(kLargeurMin, ui::WindowWidthTw(this)),
                        qMax(kHauteurMin, ui::WindowHeightTw(this)));
    MemoPosition();
    ChargeTextesMenu();
}

void Fvadu1::Aff_Fvadu1_Init()
{
    if (windowTitle().isEmpty())
        setWindowTitle(gTitreAppli);
    // The commands come with their windows; only quitting is available yet.
    for (int i = 0; i < 7; ++i)
        MCde[i]->setEnabled(false);
    gBaseLib = gNomBase;
    gClient.Cli_Id = gCliId;
    if (gCliId != 0 && gBaseOuverte != 0) {
        Client_FindById(gClient);
        setWindowTitle(gTitreAppli + QStringLiteral(" '") + gBaseLib.toLower() + QStringLiteral("'   ") +
                       gClient.Prénom.trimmed() + u' ' + gClient.Nom.trimmed());
    }
}

void Fvadu1::ChargeTextesMenu()
{
    gBaseLib = gNomBase;
    for (int i = 0; i < 8; ++i)
        MCde[i]->setText(Lire_Lang(QLatin1String(kCleBouton[i])));
    strFormTrt = QStringLiteral("Lang");
    gLangueChoix = Lire_Lang(QStringLiteral("Lang0194lab"));
    settings::Save(QStringLiteral("Language"), gLangueChoix);
    strFormTrt = QStringLiteral("Fvadu1");
}

void Fvadu1::Aff_Fvadu1_ToolTips()
{
    strFormTrt = QStringLiteral("Fvadu1");
    for (int i = 0; i < 8; ++i)
        MCde[i]->setToolTip(gInfoBulles ? Lire_Lang(QLatin1String(kCleBulle[i])) : QString());
    Image45->setToolTip(gInfoBulles ? Lire_Lang(QStringLiteral("Fvadu11068tip")) : QString());
}

void Fvadu1::Form_Activate()
{
    Aff_Fvadu1_ToolTips();
    gFiltreBoire = QStringLiteral("0");
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
        ui::MoveWindowTw(this, m_gaucheMemo, m_hautMemo);
    for (int i = 1; i < kPileTaille; ++i)
        gPile[i].clear();
}

void Fvadu1::MemoPosition()
{
    m_hautMemo = ui::WindowTopTw(this);
    m_gaucheMemo = ui::WindowLeftTw(this);
}

void Fvadu1::Langue_Click()
{
    ChoixLangueFichier();
    ChargeTextesMenu();
    if (gBaseOuverte != 0) {
        Titre_Appli();
        Aff_Fvadu1_Init();
    }
}

void Fvadu1::MCde_Click(int index)
{
    if (index == 7)
        close();
}

bool Fvadu1::Form_QueryUnload()
{
    // Data changed since the last copy: a backup is offered, and may cancel the close.
    if (gModifBase == u"1" && gRapSauv == u"OUI") {
        gModifBase = QStringLiteral("Q");
        FvaduCQ::Affiche();
        if (gModifBase.compare(QLatin1String("a"), Qt::CaseInsensitive) == 0) {
            gModifBase = QStringLiteral("1");
            return false;
        }
    }
    settings::Save(QStringLiteral("FicPath"), gFicPath);
    settings::Save(QStringLiteral("Language"), gLangueChoix);
    if (gBaseOuverte != 0) {
        Setting_Save(gSetting, QStringLiteral("BmpPath"), gBmpPath);
        Setting_Save(gSetting, QStringLiteral("RapSauv"), gRapSauv);
        Setting_Save(gSetting, QStringLiteral("Backup"), gBackup);
        Setting_Save(gSetting, QStringLiteral("Owner"), vb::Format(gCliId, QStringLiteral("00000000")));
        Setting_Save(gSetting, QStringLiteral("Fvadu1Top"), QString::number(ui::WindowTopTw(this)));
        Setting_Save(gSetting, QStringLiteral("Fvadu1W"), QString::number(ui::WindowWidthTw(this)));
        Setting_Save(gSetting, QStringLiteral("Fvadu1H"), QString::number(ui::WindowHeightTw(this)));
        Setting_Save(gSetting, QStringLiteral("Fvadu1Left"), QString::number(ui::WindowLeftTw(this)));
        if (gEtatSetting.Ouvert != 0)
            gEtatSetting.Rs->Requery();
    }
    return true;
}

void Fvadu1::Form_Unload()
{
    try {
        DB_Close();
    } catch (...) {
    }
    try {
        FermeFenetres();
    } catch (...) {
    }
}
