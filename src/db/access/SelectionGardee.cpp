/*
 * Copies a fixed set of global ids and records, and later writes the whole set back. Liees lists
 * the globals once, and both the copy and the return go through it, so a global added there is
 * covered both ways. Recordset positions are not in the list: only the values return.
 */
#include "db/access/SelectionGardee.h"

#include <tuple>

#include "base/Selection.h"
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

namespace {
// Every value a window's selection is made of.
auto Liees()
{
    return std::tie(gCliId, gSolIdSel, gPayId, gTerId, gClaId, gCatId, gAppId, gCruId, gMilId, gMvtId, gSolId,
                    gTitId, gCntId, gCndId, gArtId, gFouId, gClient, gDeviseCli, gPays, gTerroir, gCateg,
                    gApp, gCru, gTitre, gArt, gMill, gCont, gSolde, gEntree, gSortie, gClassement, gClaVin,
                    gFournisseur, gDeg, gEtiquet, gCmnt, gComLib, gCmntTexte, gFicEtiquette);
}
// Has no body because it serves only inside decltype, where it turns a tuple of references into
// one of plain values. A tuple of references would follow the globals instead of keeping their old
// values.
template <class... T> std::tuple<std::decay_t<T>...> Copie(const std::tuple<T&...>&);
}  // namespace

struct SelectionGardee::Valeurs {
    decltype(Copie(Liees())) copie = Liees();
};

// Copies of this object share one constant snapshot, so copying it costs little.
SelectionGardee::SelectionGardee() : m_valeurs(std::make_shared<const Valeurs>()) {}

void SelectionGardee::Retablit() const
{
    // Assigning to the temporary tuple writes through its references into the globals; the
    // snapshot stays intact and can be put back again.
    Liees() = m_valeurs->copie;
}
