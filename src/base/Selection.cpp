#include "base/Selection.h"

#include <tuple>

#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Categ.h"
#include "db/access/ClaVin.h"
#include "db/access/Classement.h"
#include "db/access/Client.h"
#include "db/access/Cmnt.h"
#include "db/access/Cont.h"
#include "db/access/Cru.h"
#include "db/access/Deg.h"
#include "db/access/Devise.h"
#include "db/access/Entree.h"
#include "db/access/Etiquet.h"
#include "db/access/Fournisseur.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/Solde.h"
#include "db/access/Sortie.h"
#include "db/access/Terroir.h"
#include "db/access/Titre.h"

int32_t gCliId = 0;
int32_t gSolIdSel = 0;
int32_t gPayId = 0;
int32_t gTerId = 0;
int32_t gClaId = 0;
int32_t gCatId = 0;
int32_t gAppId = 0;
int32_t gCruId = 0;
int32_t gMilId = 0;
int32_t gMvtId = 0;
int32_t gSolId = 0;
int32_t gTitId = 0;
int32_t gCntId = 0;
int32_t gCndId = 0;
int32_t gArtId = 0;
int32_t gFouId = 0;
int32_t gPayIdNouv = 0;
int32_t gCatIdNouv = 0;
int32_t gAppIdNouv = 0;
int32_t gCruIdNouv = 0;
int32_t gMilIdNouv = 0;
int32_t gCntIdNouv = 0;
int32_t gFouIdNouv = 0;
int32_t gClaIdNouv = 0;
int32_t gTerIdNouv = 0;

void Selection_Clear()
{
    gPayId = gTerId = gClaId = gCatId = gAppId = gCruId = gMilId = gMvtId = gSolId = 0;
    gTitId = gCntId = gArtId = gFouId = 0;
    gPayIdNouv = gCatIdNouv = gAppIdNouv = gCruIdNouv = gMilIdNouv = gCntIdNouv = 0;
    gClaIdNouv = gTerIdNouv = 0;
}

namespace {
// Every value a window's selection is made of.
auto Liees()
{
    return std::tie(gCliId, gSolIdSel, gPayId, gTerId, gClaId, gCatId, gAppId, gCruId, gMilId, gMvtId, gSolId,
                    gTitId, gCntId, gCndId, gArtId, gFouId, gClient, gDeviseCli, gPays, gTerroir, gCateg,
                    gApp, gCru, gTitre, gArt, gMill, gCont, gSolde, gEntree, gSortie, gClassement, gClaVin,
                    gFournisseur, gDeg, gEtiquet, gCmnt, gComLib, gCmntTexte, gFicEtiquette);
}
template <class... T> std::tuple<std::decay_t<T>...> Copie(const std::tuple<T&...>&);
}  // namespace

struct SelectionGardee::Valeurs {
    decltype(Copie(Liees())) copie = Liees();
};

SelectionGardee::SelectionGardee() : m_valeurs(std::make_shared<const Valeurs>()) {}

void SelectionGardee::Retablit() const
{
    Liees() = m_valeurs->copie;
}
