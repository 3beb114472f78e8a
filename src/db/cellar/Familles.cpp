// The families of the table set opened on the cellar.
#include "db/cellar/Ouverture.h"

#include <limits>

#include "base/Selection.h"
#include "db/Schema.h"
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Categ.h"
#include "db/access/ClaVin.h"
#include "db/access/Classement.h"
#include "db/access/Client.h"
#include "db/access/Cmnt.h"
#include "db/access/Cond.h"
#include "db/access/Cont.h"
#include "db/access/Cru.h"
#include "db/access/CruMet.h"
#include "db/access/Deg.h"
#include "db/access/Devise.h"
#include "db/access/Entree.h"
#include "db/access/Etiquet.h"
#include "db/access/Fournisseur.h"
#include "db/access/Met.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/RDt.h"
#include "db/access/Rng.h"
#include "db/access/Setting.h"
#include "db/access/Solde.h"
#include "db/access/Sortie.h"
#include "db/access/Terroir.h"
#include "db/access/Titre.h"
#include "db/access/TypFou.h"
#include "db/access/TypMet.h"
#include "db/cellar/Copie.h"
#include "db/cellar/EtapesOuverture.h"

using namespace ouverture;

void Ouvrir_Tables()
{
    try {
        Setting_Open();
    } catch (const vb::Error& e) {
        // The front database of an installed program may be read only and
        // lack the table: the settings then keep their defaults.
        if (adodb::FaultOf(e) != adodb::Fault::ReadOnly)
            throw;
    }
    gCliId = Setting_LitEntier(gSetting, QStringLiteral("Owner"), 1, 0, std::numeric_limits<int32_t>::max())
                 .value_or(1);
    // An older file brought up to date before any family reads it.
    if (adodb::AddressHas(gFicOuvert, adodb::Feature::LocalFile))
        MetAJourFichier(gFicOuvert, gCliId == 0 ? 1 : gCliId);
    TypFou_Open();
    Fournisseur_Open();
    TypMet_Open();
    Pays_Open();
    Terroir_Open();
    App_Open();
    Cru_Open();
    Classement_Open();
    ClaVin_Open();
    Art_Open();
    Categ_Open();
    Client_Open();
    gClient.Cli_Id = gCliId;
    if (gCliId == 0)
        gClient.Cli_Id = gCliId = 1;
    Client_FindById(gClient);
    if (gEtatClient.Nb == 0)
        gCliId = 0;
    Cmnt_Open();
    Cond_Open();
    Cont_Open();
    Deg_Open();
    Devise_Open();
    gDeviseCli.Dev_Id = gClient.Monnaie;
    Devise_FindById(gDeviseCli);
    Entree_Open();
    Etiquet_Open();
    Mill_Open();
    Solde_Open();
    Sortie_Open();
    Titre_Open();
    Rng_Open();
    RDt_Open();
    // The rack-content query (every placed bottle with its wine's name) is
    // read when a rack window first needs it: each of its users opens it.
    Met_Open();
    CruMet_Open();
}
