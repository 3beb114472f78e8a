/*
 * Displays the recipe held in the work file gFicRecette, without any way to change it. The
 * constructor builds the same header as the recipe editor and takes the editor's window size;
 * Form_Load then sets texts, place and background and reads the file. Ouvrir_FAMV05 must have
 * written that file first, since the window itself never goes to the dish table.
 */
#include "pairing/FAMV05.h"

#include <QtCore/QFile>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>

#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/access/Setting.h"
#include "pairing/EnTeteRecette.h"
#include "pairing/FAMV03.h"
#include "pairing/richtext/Rtf.h"
#include "pairing/richtext/msEditor.h"
#include "platform/print/Printer.h"
#include "platform/ui/Couleurs.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"

FAMV05::FAMV05(QWidget* parent)
    : FenetreAccord(QStringLiteral("FAMV05"), FAMV03::kLargeur, FAMV03::kHauteur, parent)
{
    setHelpContextID(1270);
    const EnTeteRecette e = CreeEnTeteRecette(this);
    Label1 = e.Label1, Label2 = e.Label2, Label3 = e.Label3, Label4 = e.Label4, Label5 = e.Label5;
    RTBx1 = new QTextEdit(this);
    RTBx1->setObjectName(QStringLiteral("RTBx1"));
    RTBx1->setFont(ui::Police(QStringLiteral("Tahoma"), 9));
    ui::SetGeometryTw(RTBx1, 30, 1110, 9975, 3825);
    Fermer = new QPushButton(QStringLiteral("&Fermer"), this);
    Fermer->setObjectName(QStringLiteral("Fermer"));
    Fermer->setFont(ui::Police(QStringLiteral("Tahoma"), 11.25));
    Fermer->setDefault(true);
    ui::SetGeometryTw(Fermer, 4020, 4980, 2055, 465);
    FormName = new QLabel(QStringLiteral("FAMV05"), this);
    FormName->setObjectName(QStringLiteral("FormName"));
    ui::SetGeometryTw(FormName, 60, 5250, 885, 255);
    FormName->hide();
    // One button plays both parts, as there is nothing to validate or abandon here.
    setBoutonDefaut(Fermer);
    setBoutonAnnuler(Fermer);
    connect(Fermer, &QPushButton::clicked, this, [this] { Unload(); });
}

void FAMV05::Form_Load()
{
    Titre();
    TextesEnTeteRecette({Label1, Label2, Label3, Label4, Label5}, nom());
    Fermer->setText(Lire_Lang(QStringLiteral("FAMV050090btn")));
    if (gInfoBulles)
        Fermer->setToolTip(Lire_Lang(QStringLiteral("FAMV050906tip")));
    FormName->setVisible(gModeDev);
    Geometrie({Label1, Label2, Label3, Label4, Label5, FormName, RTBx1, Fermer});
    // The fallback is the pale yellow that the recipe editor uses too; it also serves when the
    // setting yields no value.
    const int32_t fond =
        Setting_LitEntier(gSetting, QStringLiteral("EditBGC"), 12648447, 0, 0xFFFFFF).value_or(12648447);
    ui::FondPropre(RTBx1, print::ColorFromLong(fond));
    QFile f(gFicRecette);
    // RtfVersDocument accepts RTF and plain text alike. A file that cannot be opened leaves the
    // view empty.
    if (f.open(QIODevice::ReadOnly))
        richtext::RtfVersDocument(f.readAll(), *RTBx1->document());
    // Read-only rather than disabled, so the text can still be scrolled and selected.
    RTBx1->setReadOnly(true);
}
