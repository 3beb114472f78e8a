#include "pairing/FAMV03.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>

#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "db/LongFields.h"
#include "db/TableSet.h"
#include "db/access/Met.h"
#include "pairing/EnTeteRecette.h"
#include "pairing/richtext/msEditor.h"
#include "platform/adodb/Recordset.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Error.h"

FAMV03::FAMV03(QWidget* parent) : FenetreAccord(QStringLiteral("FAMV03"), kLargeur, kHauteur, parent)
{
    setHelpContextID(1260);
    const EnTeteRecette e = CreeEnTeteRecette(this);
    Label1 = e.Label1, Label2 = e.Label2, Label3 = e.Label3, Label4 = e.Label4, Label5 = e.Label5;
    msEditor1 = new msEditor(this);
    msEditor1->setObjectName(QStringLiteral("msEditor1"));
    ui::SetGeometryTw(msEditor1, 60, 990, 9945, 3975);
    const QFont boutons = ui::Police(QStringLiteral("Tahoma"), 11.25);
    Valider = new QPushButton(QStringLiteral("&Valider"), this);
    Valider->setObjectName(QStringLiteral("Valider"));
    Valider->setFont(boutons);
    Valider->setDefault(true);
    ui::SetGeometryTw(Valider, 2940, 5010, 1965, 465);
    Abandon = new QPushButton(QStringLiteral("&Abandonner"), this);
    Abandon->setObjectName(QStringLiteral("Abandon"));
    Abandon->setFont(boutons);
    ui::SetGeometryTw(Abandon, 5160, 5010, 2055, 465);
    FormName = new QLabel(QStringLiteral("FAMV03"), this);
    FormName->setObjectName(QStringLiteral("FormName"));
    ui::SetGeometryTw(FormName, 30, 5220, 945, 255);
    FormName->hide();
    TailleParDoubleClic({Label1});
    setBoutonDefaut(Valider);
    setBoutonAnnuler(Abandon);
    connect(Valider, &QPushButton::clicked, this, &FAMV03::Stocker_Recette);
    connect(Abandon, &QPushButton::clicked, this, [this] { Unload(); });
}

void FAMV03::Form_Load()
{
    // The editor as the window keeps it: pale yellow, disabled until loaded, Tahoma 9.
    SacProprietes sac;
    sac.Ecrit(QStringLiteral("backcolor"), 12648447, 0);
    sac.Ecrit(QStringLiteral("enabled"), false, true);
    sac.Ecrit(QStringLiteral("font"), QFont(QStringLiteral("Tahoma"), 9), QFont());
    if (!msEditor1->ReadProperties(sac))
        Rapport_Erreur(vb::Error(vb::ErrFileNotFound, QStringLiteral("Cannot read %1").arg(gFicRecette),
                                 QStringLiteral("FAMV03")),
                       nom(), QStringLiteral("Form_Load"), gFicRecette, {}, {}, 0, {});
    Titre();
    TextesEnTeteRecette({Label1, Label2, Label3, Label4, Label5}, nom());
    Valider->setText(Lire_Lang(QStringLiteral("FAMV030150btn")));
    Abandon->setText(Lire_Lang(QStringLiteral("FAMV030322btn")));
    if (gInfoBulles) {
        Valider->setToolTip(Lire_Lang(QStringLiteral("FAMV030914tip")));
        Abandon->setToolTip(Lire_Lang(QStringLiteral("FAMV030906tip")));
    }
    FormName->setVisible(gModeDev);
    Geometrie({Label1, Label2, Label3, Label4, Label5, FormName, msEditor1, Valider, Abandon});
    msEditor1->SetEnabled(true);
}

void FAMV03::Form_Unload()
{
    // However the window closes, the work file gets the edited text. Nothing
    // reads it once the window is gone (a save checks its own writing, the
    // next opening writes it again): a failure here has nothing to tell.
    msEditor1->Terminate();
}

namespace {

// The user's words for a recipe the cellar did not take: the program's
// sentence of the engine's condition where it has one, else the engine's
// own words inside the window's sentence; never an error number.
QString CauseRefus(const std::exception& e)
{
    const QString texte = TexteErreurUtilisateur(e);
    const auto* err = dynamic_cast<const vb::Error*>(&e);
    if (!err || texte != err->description)
        return texte;
    return Lire_Lang(QStringLiteral("FAMV031468mes"), {{QStringLiteral("|1"), err->description}});
}

}  // namespace

void FAMV03::Stocker_Recette()
{
    // The text goes to the work file, then into the dish; the editor closes
    // only once it is stored, so a refused save keeps what the user typed.
    const QString section = strFormTrt;
    auto refuse = [this, &section](const QString& texte) {
        AffMessage(texte, ui::vbExclamation);
        strFormTrt = section;
        msEditor1->msEdit->setFocus();
    };
    const QString erreurFichier = msEditor1->Terminate();
    if (!erreurFichier.isEmpty()) {
        refuse(Lire_Lang(QStringLiteral("FAMV031466mes"), {{QStringLiteral("|1"), erreurFichier}}));
        return;
    }
    adodb::Recordset& rs = *gEtatMet.Rs;
    try {
        Field_LoadFromFile(gFicRecette, rs.Fields(QStringLiteral("MetRec")), 1048576);
    } catch (const std::exception& e) {
        try {
            if (rs.Mode() != adodb::EditMode::None)
                rs.CancelUpdate();
        } catch (...) {
        }
        // Written a moment ago and not read back: the work file is at fault.
        const auto* err = dynamic_cast<const vb::Error*>(&e);
        const QString raison = err ? TexteErreur(err->number) : QString();
        refuse(Lire_Lang(QStringLiteral("FAMV031466mes"),
                         {{QStringLiteral("|1"), (raison.isEmpty() ? TexteErreur(75) : raison) +
                                                     DeuxPoints() + u' ' + gFicRecette}}));
        return;
    }
    try {
        SetMajStamp();
        rs.Fields(QStringLiteral("MetMaj")) = gMajDate + gMajHeure;
        rs.Update();
        gModifBase = QStringLiteral("1");
    } catch (const std::exception& e) {
        try {
            if (rs.Mode() != adodb::EditMode::None)
                rs.CancelUpdate();
        } catch (...) {
        }
        refuse(CauseRefus(e));
        return;
    }
    Unload();
}
