/*
 * Builds the common part of a small window where a rack is chosen from a combo box. The
 * constructor creates the widgets and connects them without texts; ChargeFenetre, which the
 * derived class calls while loading, adds the texts, the size and the saved place. A choice goes
 * to the derived class's Rangmnt_Click, and closing by the button goes through Fermer_Click, which
 * also removes the layout work file.
 */
#include "racks/pickers/ChoixCasier.h"

#include <QtCore/QFile>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/access/Client.h"
#include "db/access/Rng.h"
#include "platform/ui/Twips.h"
#include "racks/Commun.h"
#include "racks/layout/Rangement.h"

using ui::SetGeometryTw;

namespace {
constexpr int kLargeurChoixCasier = 7830;
constexpr int kHauteurChoixCasier = 3450;
}  // namespace

ChoixCasier::ChoixCasier(const QString& nom, const QString& codePile, QWidget* parent)
    : FormBase(nom, codePile, parent)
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
    // activated is emitted for a user's choice, even of the entry already shown, but not for
    // setCurrentIndex. Code that selects a rack itself must call Rangmnt_Click as well.
    connect(Rangmnt, &QComboBox::activated, this, [this](int) { Rangmnt_Click(); });
    connect(Fermer, &QPushButton::clicked, this, &ChoixCasier::Fermer_Click);
    TailleParDoubleClic();
}

void ChoixCasier::ChargeFenetre(const char* cleTitre)
{
    Intitule(this, NomFenetre(nom()), Client_Noms());
    // Text keys are the window's name plus a suffix: FvaduW2 with 1180tit gives FvaduW21180tit.
    // Each derived chooser therefore needs its own entries.
    Label1->setText(TexteCasier(nom() + QLatin1String(cleTitre)));
    Label2->setText(TexteCasier(nom() + QStringLiteral("0078lab")) + DeuxPoints());
    Fermer->setText(TexteCasier(nom() + QStringLiteral("0090btn")));
    ui::SetWindowSizeTw(this, kLargeurChoixCasier, kHauteurChoixCasier);
    m_ControlPos.Init(this);
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2),
                       static_cast<QWidget*>(Rangmnt), static_cast<QWidget*>(Fermer)})
        m_ControlPos.AddProp(w);
    Redimensionnable(kLargeurChoixCasier, kHauteurChoixCasier);
    setWindowState(Qt::WindowNoState);
    // The saved place comes after the design size. Height is the first argument here, the reverse
    // of the call to Redimensionnable.
    ChargeGeometrie(kHauteurChoixCasier, kLargeurChoixCasier);
}

void ChoixCasier::Fermer_Click()
{
    QFile::remove(CheminRngmnt());
    // Also called from code and not just by the button, so the window may already be unloaded.
    if (estCharge())
        Unload();
}

bool ChoixCasier::Form_QueryUnload()
{
    try {
        SauveGeometrie();
    } catch (const std::exception&) {
        // A place not remembered must not keep the window open.
    }
    return true;
}
