// The open cellar's state, as the error messages of base ask for it.
#include "base/MVadu1.h"
#include "base/Rappels.h"
#include "db/Connexion.h"
#include "db/Sauvegarde.h"
#include "platform/adodb/Connection.h"

namespace {
rappels::EtatCave EtatPourMessages()
{
    rappels::EtatCave e;
    e.sauvegardeEnCours = [] { return SauvegardeEnCours(gFicOuvert); };
    e.endommagee = [] { return CaveEndommagee(); };
    e.sauvegardeRegardee = [] { return !EstFichierDonnees(gNomBase); };
    e.droitsParTable = [] { return gDroits == QLatin1String("ECR"); };
    e.ouverte = [] { return gBaseOuverte != 0; };
    e.tenantsAttente = [] { return gCnx ? gCnx->HoldersOfLastWait() : QStringList(); };
    return e;
}
[[maybe_unused]] const bool g_etatBranche = (rappels::InstalleEtatCave(EtatPourMessages()), true);
}  // namespace

// Named on the link line of whatever links db (its CMakeLists.txt): the
// program gets this file though nothing calls it.
extern "C" void vadu_etat_cave() {}
