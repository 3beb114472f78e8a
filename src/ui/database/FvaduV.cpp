/*
 * Collects a name, and for a user a password typed twice, and hands them back through globals.
 * Affiche loads the dialog, shows it modally and unloads it. Form_Load empties gNouvNom and
 * gNouvMotPasse, and OK_Click fills them once its checks have passed, so leaving any other way
 * returns an empty name. gGroupe is read in Form_Load and must be set before Affiche.
 */
#include "ui/database/FvaduV.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QPushButton>

#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "db/access/Setting.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"

using ui::SetGeometryTw;

QString gGroupe;
QString gNouvNom;
QString gNouvMotPasse;

namespace {
// In twips. The layout in creeControles has to fit inside: the boxes end at 6480 across, the form
// name at 2865 down.
constexpr int kLargeurFvaduV = 6915;
constexpr int kHauteurFvaduV = 3300;

// Replaces one style hint, the password character, and leaves the others to the base style.
class StyleDiese : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* retour) const override
    {
        if (hint == QStyle::SH_LineEdit_PasswordCharacter)
            return u'#';
        return QProxyStyle::styleHint(hint, option, widget, retour);
    }
};
}  // namespace

void MasqueMotPasse(QLineEdit* boite)
{
    // The style belongs to the box and goes with it.
    auto* style = new StyleDiese;
    style->setParent(boite);
    // setStyle does not take ownership, so without the parent set above the style would never be
    // freed.
    boite->setStyle(style);
    boite->setEchoMode(QLineEdit::Password);
}

FvaduV::FvaduV(QWidget* parent) : FormBase(QStringLiteral("FvaduV"), QString(), parent)
{
    setFont(ui::Police(QStringLiteral("Tahoma"), 9));
    creeControles();
    TailleParDoubleClic();
}

void FvaduV::creeControles()
{
    // The pointers are taken by reference, so each call fills the members themselves. For n = 2
    // and haut = 810 it makes Label2 at 840 and Text2 at 810.
    auto ligne = [this](QLabel*& etiquette, QLineEdit*& boite, int n, int haut) {
        etiquette = new QLabel(this);
        etiquette->setObjectName(QStringLiteral("Label%1").arg(n));
        SetGeometryTw(etiquette, 240, haut + 30, 1800, 285);
        boite = new QLineEdit(this);
        boite->setObjectName(QStringLiteral("Text%1").arg(n));
        SetGeometryTw(boite, 2160, haut, 4320, 345);
    };
    ligne(Label1, Text1, 1, 270);
    ligne(Label2, Text2, 2, 810);
    ligne(Label3, Text3, 3, 1350);
    MasqueMotPasse(Text2);
    MasqueMotPasse(Text3);
    OK = new QPushButton(this);
    OK->setObjectName(QStringLiteral("OK"));
    SetGeometryTw(OK, 2160, 2040, 1500, 435);
    Ann = new QPushButton(this);
    Ann->setObjectName(QStringLiteral("Ann"));
    SetGeometryTw(Ann, 3900, 2040, 1500, 435);
    FormName = new QLabel(QStringLiteral("FvaduV"), this);
    FormName->setObjectName(QStringLiteral("FormName"));
    SetGeometryTw(FormName, 5640, 2640, 975, 225);
    FormName->hide();
    setBoutonDefaut(OK);
    setBoutonAnnuler(Ann);
    connect(OK, &QPushButton::clicked, this, &FvaduV::OK_Click);
    connect(Ann, &QPushButton::clicked, this, &FvaduV::Ann_Click);
}

void FvaduV::Form_Load()
{
    Label1->setText(Lire_Lang(QStringLiteral("FvaduV1288lab")));
    Label2->setText(Lire_Lang(QStringLiteral("FvaduV1100lab")));
    Label3->setText(Lire_Lang(QStringLiteral("FvaduV1098lab")));
    OK->setText(Lire_Lang(QStringLiteral("FvaduV0150btn")));
    Ann->setText(Lire_Lang(QStringLiteral("FvaduV0302btn")));
    Text1->clear();
    Text2->clear();
    Text3->clear();
    gNouvNom.clear();
    gNouvMotPasse.clear();

    ui::SetWindowSizeTw(this, kLargeurFvaduV, kHauteurFvaduV);
    FormName->setVisible(gModeDev);
    // The controls are registered while the window has its design size, before ChargeGeometrie is
    // called.
    m_ControlPos.Init(this);
    for (QWidget* w :
         std::initializer_list<QWidget*>{Label1, Label2, Label3, OK, Ann, Text1, Text2, Text3, FormName})
        m_ControlPos.AddProp(w);
    Redimensionnable(kLargeurFvaduV, kHauteurFvaduV);
    setWindowState(Qt::WindowNoState);
    // Height comes first here, the reverse of the two calls above.
    ChargeGeometrie(kHauteurFvaduV, kLargeurFvaduV);

    // The comparison is exact: anything but "Group", even "group", opens the dialog for a user.
    const bool utilisateur = gGroupe != QLatin1String("Group");
    Intitule(this,
             Lire_Lang(utilisateur ? QStringLiteral("FvaduV1144tit") : QStringLiteral("FvaduV1146tit")));
    // For a group the password boxes are hidden but were emptied above, so the checks in OK_Click
    // pass and gNouvMotPasse stays empty.
    for (QWidget* w : std::initializer_list<QWidget*>{Label2, Label3, Text2, Text3})
        w->setVisible(utilisateur);
}

void FvaduV::Form_Activate()
{
    RetablitPlace();
}

void FvaduV::OK_Click()
{
    // Trimming comes before the checks, so a box holding just spaces counts as empty.
    const QString nom = vb::Trim(Text1->text());
    const QString motPasse = vb::Trim(Text2->text());
    const QString confirmation = vb::Trim(Text3->text());
    if (nom.isEmpty()) {
        AffMessage(Lire_Lang(QStringLiteral("FvaduV1136mes")));
        Text1->setFocus();
        return;
    }
    // One box filled without the other is refused with its own message. Both empty is accepted:
    // the user then has no password.
    if (motPasse.isEmpty() && !confirmation.isEmpty()) {
        AffMessage(Lire_Lang(QStringLiteral("FvaduV1138mes")));
        Text2->setFocus();
        return;
    }
    if (confirmation.isEmpty() && !motPasse.isEmpty()) {
        AffMessage(Lire_Lang(QStringLiteral("FvaduV1140mes")));
        Text3->setFocus();
        return;
    }
    // The comparison is case-sensitive: "abc" and "abC" differ. The confirmation is cleared and
    // the cursor returns to the first password.
    if (motPasse != confirmation) {
        AffMessage(Lire_Lang(QStringLiteral("FvaduV1142mes")));
        Text3->clear();
        Text2->setFocus();
        return;
    }
    // Written after the last check, so a refused entry never reaches the caller.
    gNouvNom = nom;
    gNouvMotPasse = motPasse;
    Unload();
}

void FvaduV::Ann_Click()
{
    // The results are still empty from Form_Load, which tells the caller to create nothing.
    Unload();
}

bool FvaduV::Form_QueryUnload()
{
    try {
        SauveGeometrie();
    } catch (const std::exception&) {
        // A place not remembered must not keep the dialog open.
    }
    return true;
}

void FvaduV::Affiche(QWidget* parent)
{
    // The dialog is destroyed on return, so the caller reads the globals and not the boxes.
    FvaduV dialogue(parent);
    dialogue.Load();
    ui::ShowModal(&dialogue);
    dialogue.Unload();
}
