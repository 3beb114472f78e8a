/*
 * Shows the program's messages and reports its errors. A message goes through AffMessage to a box
 * whose text, buttons and title stay in globals. A caught exception goes through Rapport_Erreur,
 * which fills the shared record gErreur with the error itself; Rapporte then adds the place it
 * came from and shows the window Fvadu20. The next report overwrites that record.
 */
#include "app/Messages.h"

#include <QtCore/QFileInfo>

#include "app/Fvadu20.h"
#include "app/MVadu1.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Error.h"

Rec_Erreur gErreur;
QString gMsgTexte;
int16_t gMsgBoutons = 0;
QString gMsgTitre;
int16_t gSourisAvant = 0;

int16_t AffMessage(const QString& texte, int32_t boutons, const QString& titre)
{
    ui::Beep();
    gMsgTexte = texte;
    gMsgBoutons = boutons == 0 ? int16_t(64) : static_cast<int16_t>(boutons);
    gMsgTitre = titre.isEmpty() ? gTitreAppli : titre;
    return static_cast<int16_t>(ui::MsgBox(gMsgTexte, gMsgBoutons, gMsgTitre));
}

namespace {

void Rapporte(const QString& module, const QString& procedure, const QString& fichier, const QString& table,
              const QString& label, int16_t severe, const QString& commentaire)
{
    gErreur.Module = module;
    gErreur.Procedure = procedure;
    gErreur.File = fichier;
    gErreur.Table = table;
    gErreur.Label = label;
    gErreur.Severe = severe;
    gErreur.Comment = commentaire;
    // The window is a local of this call, so it is shown modally, once the record is complete.
    Fvadu20 fenetre;
    fenetre.Form_Load();
    ui::ShowModal(&fenetre);
}

}  // namespace

void Rapport_Erreur(const vb::Error& err, const QString& module, const QString& procedure,
                    const QString& fichier, const QString& table, const QString& label, int16_t severe,
                    const QString& commentaire)
{
    // The failed procedure may have changed the pointer: it goes back to the one kept in
    // gSourisAvant before the report shows.
    ui::SetMousePointer(gSourisAvant);
    gErreur.Number = static_cast<int32_t>(err.number);
    gErreur.Description = err.description;
    gErreur.Source = err.source;
    gErreur.HelpContext = QString::number(err.helpContext);
    gErreur.HelpFile = err.helpFile;
    gErreur.LastDllError = QString::number(err.lastDllError);
    Rapporte(module, procedure, fichier, table, label, severe, commentaire);
}

void Rapport_Erreur(const std::exception& err, const QString& module, const QString& procedure,
                    const QString& fichier, const QString& table, const QString& label, int16_t severe,
                    const QString& commentaire)
{
    // A vb::Error caught through its base keeps its number, source and help fields. The call picks
    // the other overload by the type of *e, so it does not call itself.
    if (auto* e = dynamic_cast<const vb::Error*>(&err)) {
        Rapport_Erreur(*e, module, procedure, fichier, table, label, severe, commentaire);
        return;
    }
    Rapport_Erreur(vb::Error(-1, QString::fromLocal8Bit(err.what()), QStringLiteral("vadu")), module,
                   procedure, fichier, table, label, severe, commentaire);
}

bool FichierExiste(const QString& chemin)
{
    // A name is a name: no wildcards, and a leading dot hides nothing here.
    if (chemin.isEmpty())
        return false;
    // A folder of that name gives false; a link counts as the file it points to.
    return QFileInfo(chemin).isFile();
}
