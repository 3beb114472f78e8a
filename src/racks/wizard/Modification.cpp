#include "racks/wizard/Modification.h"

#include <algorithm>
#include <set>

#include "db/TableSet.h"
#include "db/access/Rng.h"
#include "db/access/Solde.h"
#include "platform/ui/ListSink.h"
#include "platform/vb/Vb.h"
#include "racks/layout/Rangement.h"

namespace {

bool memeNom(const QString& a, const QString& b)
{
    return vb::Trim(a).compare(vb::Trim(b), Qt::CaseInsensitive) == 0;
}

// A line left without a bottle in the rack no longer names it as its place.
void emplacementApresRetrait(int32_t solId, const QString& ancien, const QString& nom)
{
    gSolde.Sol_Id = solId;
    Solde_FindById(gSolde);
    if (gEtatSolde.Fin != 0 || !(memeNom(gSolde.Empl.str(), nom) || memeNom(gSolde.Empl.str(), ancien)))
        return;
    ui::StringListSink racks;
    ListeRngSol2(racks);
    for (const QString& r : racks.texts)
        if (memeNom(r, nom))
            return;
    if (racks.texts.isEmpty())
        gSolde.Empl.efface();
    else
        gSolde.Empl = racks.texts.front();
    Solde_Update(gSolde);
}

}  // namespace

bool Casier_LitStocke(int32_t rngId, CasierStocke& c)
{
    QByteArray tab;
    c = CasierStocke{};
    if (!Rng_LitTab(rngId, c.Nom, tab) ||
        Lire_Rangement(LecteurRangement::Fenetre, tab, c.entete, c.lignes) != EtatRangement::Ok)
        return false;
    c.Rng_Id = rngId;
    for (const Rec_RDt& r : RDt_DuCasier(rngId)) {
        PlacementStocke p;
        p.rdt = r;
        if (!TrouvePosition(c.lignes, r.Lig.trimmed() + QStringLiteral(", ") + r.Col.trimmed(), p.ligne,
                            p.indexCase))
            p.ligne = p.indexCase = -1;
        c.placements.push_back(p);
    }
    return true;
}

QString NouvellePosition(const PlacementStocke& p, const std::vector<Rec_RngLigne>& nouvelles)
{
    // The same place of the grid, whatever its row is called now.
    if (p.ligne < 0 || p.ligne >= int(nouvelles.size()))
        return {};
    const Rec_RngLigne& lg = nouvelles[size_t(p.ligne)];
    if (p.indexCase >= int(lg.Cases.size()) || lg.Cases[size_t(p.indexCase)].Couleur == 0 ||
        lg.Lib.trimmed().isEmpty())
        return {};
    return PositionCase(lg, p.indexCase);
}

std::set<int32_t> Casier_Retirees(const CasierStocke& c, const std::vector<Rec_RngLigne>& nouvelles)
{
    // Placements that name no cell of the stored layout are left as they are.
    std::set<int32_t> ids;
    for (const PlacementStocke& p : c.placements)
        if (p.ligne >= 0 && NouvellePosition(p, nouvelles).isEmpty())
            ids.insert(p.rdt.RDt_Id);
    return ids;
}

bool Casier_EnregistreModification(const CasierStocke& avant, const QString& nom,
                                   const std::vector<Rec_RngLigne>& nouvelles, const QString& fichier)
{
    const QString garde = gFicRngmnt;
    Transaction t;
    Rec_Rng r;
    r.Rng_Id = avant.Rng_Id;
    Rng_FindById(r, false);
    // The placements as they are now: another copy may have moved or added
    // bottles since the question was asked.
    CasierStocke maintenant;
    if (gEtatRng.Fin != 0 || !Casier_LitStocke(avant.Rng_Id, maintenant))
        throw AbandonTransaction{};
    // A bottle taken out that the user was not told of (placed meanwhile in a
    // removed cell): nothing written, the question asked again.
    const std::set<int32_t> dites = Casier_Retirees(avant, nouvelles);
    const std::set<int32_t> retirees = Casier_Retirees(maintenant, nouvelles);
    if (!std::includes(dites.begin(), dites.end(), retirees.begin(), retirees.end()))
        return false;
    r.Nom = nom;
    gFicRngmnt = fichier;
    Rng_Update(r);
    gFicRngmnt = garde;
    std::vector<Rec_RDt> deplacees;
    std::vector<int32_t> supprimees;
    std::set<int32_t> lignesRetirees;
    for (const PlacementStocke& p : maintenant.placements) {
        if (p.ligne < 0)
            continue;
        const QString position = NouvellePosition(p, nouvelles);
        if (position.isEmpty()) {
            supprimees.push_back(p.rdt.RDt_Id);
            lignesRetirees.insert(p.rdt.Sol_Id);
        } else if (position != p.rdt.Lig.trimmed() + QStringLiteral(", ") + p.rdt.Col.trimmed()) {
            Rec_RDt d = p.rdt;
            d.Lig = position.section(u',', 0, 0).trimmed();
            d.Col = position.section(u',', 1).trimmed();
            deplacees.push_back(d);
        }
    }
    RDt_Reecrit(deplacees, supprimees);
    if (vb::Trim(avant.Nom) != vb::Trim(nom))
        Solde_RenommeEmpl(avant.Nom, vb::Trim(nom));
    for (int32_t solId : lignesRetirees)
        emplacementApresRetrait(solId, avant.Nom, nom);
    t.Commit();
    if (gEtatSolde.Ouvert != 0 && gEtatSolde.Rs)
        gEtatSolde.Rs->Requery();
    return true;
}
