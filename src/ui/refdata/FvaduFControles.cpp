// The change window's controls, placed as designed, and their wiring.
#include "ui/refdata/FvaduF.h"

#include <QtCore/QEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include "base/Saisie.h"
#include "platform/ui/ComboClick.h"
#include "platform/ui/Twips.h"
#include "ui/refdata/ListesRef.h"

using ui::SetGeometryTw;

namespace {
// Sizes and positions share one unit: Frame1 starts at 120 and is 10770 wide, so 11010 leaves the
// same margin of 120 on its right.
constexpr int kLargeurFvaduFControles = 11010;
constexpr int kHauteurFvaduFControles = 9435;
}  // namespace

// Controls are created first and connected last, so that no handler wired here runs while some
// members are still null. The controls made here with new have the window as parent, which deletes
// them with itself; the members must not be deleted by hand.
FvaduF::FvaduF(QWidget* parent)
    : FenetreRef(QStringLiteral("FvaduF"), QStringLiteral("F"), parent, kLargeurFvaduFControles,
                 kHauteurFvaduFControles)
{
    setFont(ui::Police(QStringLiteral("Tahoma"), 9));
    auto cadre = [this](QGroupBox*& g, const char* n, int x, int y, int w, int h) {
        g = ui::NouveauControle<QGroupBox>(this, n, x, y, w, h);
    };
    auto label = [this](QLabel*& l, const char* n, int x, int y, int w) {
        l = ui::NouveauControle<QLabel>(this, n, x, y, w, 315);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    };
    auto combo = [this](QComboBox*& c, const char* n, int x, int y) {
        c = ui::NouveauControle<QComboBox>(this, n, x, y, 3480, 315);
    };
    cadre(Frame1, "Frame1", 120, 60, 10770, 1200);
    for (int i = 0; i < 11; ++i) {
        // The index is the TypeModif value, so the order of the buttons must follow the enum. All
        // share the window as parent, which makes Qt keep one checked at a time, and being created
        // after Frame1 they lie above it.
        Opt_Maj[i] = new QRadioButton(this);
        Opt_Maj[i]->setObjectName(QStringLiteral("Opt_Maj_%1").arg(i));
        // Six buttons to a row: index 7 falls in column 1 of row 1, at x = 300 + 1760 = 2060 and y
        // = 360 + 390 = 750.
        SetGeometryTw(Opt_Maj[i], 300 + (i % 6) * 1760, 360 + (i / 6) * 390, 1700, 330);
        connect(Opt_Maj[i], &QRadioButton::clicked, this, [this, i] { Opt_Maj_Click(i); });
    }
    cadre(Frame2, "Frame2", 120, 1380, 5340, 7020);
    cadre(Frame3, "Frame3", 5550, 1380, 5340, 7020);
    const int y0 = 1740, pas = 450;
    // Each row pairs the value in force on the left with its replacement on the right. It holds
    // the addresses of the members, because the widgets do not exist yet and the loop stores them
    // through these.
    struct Ligne {
        QLabel** l;
        const char* nl;
        QComboBox** c;
        const char* nc;
        QLabel** l2;
        const char* nl2;
        QComboBox** c2;
        const char* nc2;
    } lignes[] = {
        {&Label24, "Label24", &LPays, "LPays", &Label27, "Label27", &LNPays, "LNPays"},
        {&Label19, "Label19", &LTer, "LTer", &Label22, "Label22", &LNTer, "LNTer"},
        {&Label2, "Label2", &LApp, "LApp", &Label11, "Label11", &LNApp, "LNApp"},
        {&Label3, "Label3", &LCru, "LCru", &Label10, "Label10", &LNCru, "LNCru"},
        {&Label4, "Label4", &LCnt, "LCnt", &Label9, "Label9", &LNCnt, "LNCnt"},
        {&Label1, "Label1", &LCat, "LCat", &Label12, "Label12", &LNCat, "LNCat"},
        {&Label5, "Label5", &LMil, "LMil", &Label8, "Label8", &LNMil, "LNMil"},
    };
    int y = y0;
    for (const Ligne& l : lignes) {
        label(*l.l, l.nl, 240, y, 1560);
        combo(*l.c, l.nc, 1860, y);
        label(*l.l2, l.nl2, 5670, y, 1560);
        combo(*l.c2, l.nc2, 7290, y);
        y += pas;
    }
    // Seven rows of 450 bring y to 1740 + 3150 = 4890 here. The right column goes on in steps of
    // 450, while the left one jumps 1620 to clear the movement list, 1500 high.
    label(Label6, "Label6", 240, y, 1560);
    // A row's text is more than display: Valider_Click takes a final E as the mark of an entry.
    LMvt = new QListWidget(this);
    LMvt->setObjectName(QStringLiteral("LMvt"));
    LMvt->setFont(ui::Police(QStringLiteral("Courier New"), 9));
    SetGeometryTw(LMvt, 1860, y, 3480, 1500);
    label(Label13, "Label13", 5670, y, 1560);
    NPUn = new QLineEdit(this);
    NPUn->setObjectName(QStringLiteral("NPUn"));
    SetGeometryTw(NPUn, 7290, y, 1500, 315);
    SelectionneAuFocus({NPUn});
    label(Label16, "Label16", 5670, y + pas, 1560);
    combo(LNFou, "LNFou", 7290, y + pas);
    label(Label21, "Label21", 5670, y + 2 * pas, 1560);
    combo(LNCla, "LNCla", 7290, y + 2 * pas);
    label(Label26, "Label26", 5670, y + 3 * pas, 1560);
    combo(LNRng, "LNRng", 7290, y + 3 * pas);
    // TNRng lies almost on LNRng, 15 lower, and LRng and Label20 below share a place in the same
    // way. Created later, the second of each pair covers the first when both are visible.
    TNRng = new QLineEdit(this);
    TNRng->setObjectName(QStringLiteral("TNRng"));
    TNRng->setMaxLength(64);
    SetGeometryTw(TNRng, 7290, y + 3 * pas + 15, 3480, 315);
    y += 1620;
    label(Label7, "Label7", 240, y, 1560);
    PrixUn = new QLabel(this);
    PrixUn->setObjectName(QStringLiteral("PrixUn"));
    SetGeometryTw(PrixUn, 1860, y, 1500, 315);
    label(Label14, "Label14", 240, y + pas, 1560);
    Label15 = new QLabel(this);
    Label15->setObjectName(QStringLiteral("Label15"));
    SetGeometryTw(Label15, 1860, y + pas, 3480, 315);
    label(Label17, "Label17", 240, y + 2 * pas, 1560);
    Label18 = new QLabel(this);
    Label18->setObjectName(QStringLiteral("Label18"));
    SetGeometryTw(Label18, 1860, y + 2 * pas, 3480, 315);
    label(Label23, "Label23", 240, y + 3 * pas, 1560);
    combo(LRng, "LRng", 1860, y + 3 * pas);
    Label20 = new QLabel(this);
    Label20->setObjectName(QStringLiteral("Label20"));
    SetGeometryTw(Label20, 1860, y + 3 * pas + 15, 3480, 315);
    for (QLabel* l : {PrixUn, Label15, Label18, Label20})
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Valider = new QPushButton(this);
    Valider->setObjectName(QStringLiteral("Valider"));
    SetGeometryTw(Valider, 5700, 8580, 2400, 450);
    Fermer = new QPushButton(this);
    Fermer->setObjectName(QStringLiteral("Fermer"));
    SetGeometryTw(Fermer, 8400, 8580, 2400, 450);
    FormName = new QLabel(QStringLiteral("FvaduF"), this);
    FormName->setObjectName(QStringLiteral("FormName"));
    SetGeometryTw(FormName, 240, 8700, 1000, 225);
    FormName->hide();

    // A value picked again runs its handler again, as any other pick.
    auto relie = [this](QComboBox* c, void (FvaduF::*h)()) {
        // Index -1 means nothing is chosen, as after the list is emptied, and the handlers are not
        // run for it.
        ui::ConnectClick(c, this, [this, c, h] {
            if (c->currentIndex() >= 0)
                (this->*h)();
        });
    };
    relie(LPays, &FvaduF::LPays_Click);
    relie(LTer, &FvaduF::LTer_Click);
    relie(LApp, &FvaduF::LApp_Click);
    relie(LCru, &FvaduF::LCru_Click);
    relie(LCnt, &FvaduF::LCnt_Click);
    relie(LCat, &FvaduF::LCat_Click);
    relie(LMil, &FvaduF::LMil_Click);
    relie(LRng, &FvaduF::LRng_Click);
    relie(LNPays, &FvaduF::LNPays_Click);
    relie(LNTer, &FvaduF::LNTer_Click);
    relie(LNApp, &FvaduF::LNApp_Click);
    relie(LNCru, &FvaduF::LNCru_Click);
    relie(LNCnt, &FvaduF::LNCnt_Click);
    relie(LNCat, &FvaduF::LNCat_Click);
    relie(LNMil, &FvaduF::LNMil_Click);
    relie(LNCla, &FvaduF::LNCla_Click);
    relie(LNFou, &FvaduF::LNFou_Click);
    // activated reports a user's pick only, so filling or setting this list in code does not run
    // LNRng_Click.
    connect(LNRng, &QComboBox::activated, this, [this](int) { LNRng_Click(); });
    SansChoixAuFocus(LMvt);
    // Row -1 is reported when the list is cleared. Setting the current row in code does raise this
    // signal, unlike activated above.
    connect(LMvt, &QListWidget::currentRowChanged, this, [this](int r) {
        if (r >= 0)
            LMvt_Click();
    });
    // textChanged also follows a setText made in code, so both handlers run for text the user did
    // not type.
    connect(NPUn, &QLineEdit::textChanged, this, &FvaduF::NPUn_Change);
    connect(TNRng, &QLineEdit::textChanged, this, &FvaduF::TNRng_Change);
    connect(Valider, &QPushButton::clicked, this, &FvaduF::Valider_Click);
    connect(Fermer, &QPushButton::clicked, this, [this] { Unload(); });
    setBoutonDefaut(Valider);
    setBoutonAnnuler(Fermer);
}
