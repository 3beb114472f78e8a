#include "pairing/FAMV03.h"

#include <QtGui/QTextDocument>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>
#include <optional>

#include "app/EcritureReprise.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "db/LongFields.h"
#include "db/TableSet.h"
#include "db/access/Met.h"
#include "pairing/EnTeteRecette.h"
#include "pairing/Recette.h"
#include "pairing/richtext/Rtf.h"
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
    // What the save compares with: the recipe as read, and as the editor shows it.
    m_lue = gMetLu;
    m_rtfLu = msEditor1->TextRTF();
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

// A stored recipe as the user reads it: its text without the RTF.
QString TexteRecette(const QString& recette)
{
    QTextDocument d;
    richtext::RtfVersDocument(OctetsRecette(recette), d);
    return d.toPlainText();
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
    auto annule = [] {
        try {
            if (gEtatMet.Rs && gEtatMet.Rs->Mode() != adodb::EditMode::None)
                gEtatMet.Rs->CancelUpdate();
        } catch (...) {
        }
    };
    const QString erreurFichier = msEditor1->Terminate();
    if (!erreurFichier.isEmpty()) {
        refuse(Lire_Lang(QStringLiteral("FAMV031466mes"), {{QStringLiteral("|1"), erreurFichier}}));
        return;
    }
    // The recipe is written over the dish as stored now, read again inside
    // the save's transaction (its other fields stay as stored). Another
    // user's recipe saved since the window read it is kept when the user
    // left the text as shown; when he changed it too, nothing is written and
    // he is told, his text kept for a save again to write over the other's.
    const bool modifiee = msEditor1->TextRTF() != m_rtfLu;
    bool fichier = false;  // the work file being read into the dish
    bool ecrite = false;
    std::optional<QString> autre;  // the other user's recipe in the way
    try {
        const bool fini = EcritEnTransaction([&] {
            fichier = ecrite = false;
            autre.reset();
            const QString stockee = RecetteStockee(m_lue.Met_Id);
            const bool changee = stockee != m_lue.MetRec;
            if (changee && !modifiee)
                return;  // the other's stays: nothing of the user's to write
            adodb::Field& champ = gEtatMet.Rs->Fields(QStringLiteral("MetRec"));
            fichier = true;
            Field_LoadFromFile(gFicRecette, champ, 1048576);
            fichier = false;
            if (changee && champ.Value().toString() != stockee) {
                gEtatMet.Rs->CancelUpdate();
                autre = stockee;
                return;
            }
            SetMajStamp();
            gEtatMet.Rs->Fields(QStringLiteral("MetMaj")) = gMajDate + gMajHeure;
            gEtatMet.Rs->Update();
            NoteEcriture(gEtatMet);
            ecrite = true;
        });
        if (!fini) {
            // Told already (a lost connection given up): the text stays.
            annule();
            strFormTrt = section;
            msEditor1->msEdit->setFocus();
            return;
        }
    } catch (const std::exception& e) {
        annule();
        if (!fichier) {
            refuse(CauseRefus(e));
            return;
        }
        // Written a moment ago and not read back: the work file is at fault.
        const auto* err = dynamic_cast<const vb::Error*>(&e);
        const QString raison = err ? TexteErreur(err->number) : QString();
        refuse(Lire_Lang(QStringLiteral("FAMV031466mes"),
                         {{QStringLiteral("|1"), (raison.isEmpty() ? TexteErreur(75) : raison) +
                                                     DeuxPoints() + u' ' + gFicRecette}}));
        return;
    }
    if (autre) {
        // What is stored now counts as read: a save again writes the user's text.
        m_lue.MetRec = *autre;
        DitChangeesAilleurs({{Label1->text(), TexteRecette(*autre)}});
        strFormTrt = section;
        msEditor1->msEdit->setFocus();
        return;
    }
    if (ecrite)
        gModifBase = QStringLiteral("1");
    Unload();
}
