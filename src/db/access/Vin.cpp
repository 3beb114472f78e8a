/*
 * Gathers the reference rows a wine key points at, either into a NomsVin for the caller or into
 * the current global records. Lit first works out which tables are needed, then reads from the
 * wine up to the country, since each level may supply the id of the next; Charge copies only what
 * was asked.
 */
#include "db/access/Vin.h"

namespace {

// The wine row is read unless the caller holds it already (dejaLu).
NomsVin Lit(const CleVin& cle, const Rec_Cru* dejaLu, unsigned parts)
{
    // A record read only for the id of the level above it is read all the same.
    const bool pays = parts & VinPays;
    // Each line uses the one before, so the order counts. VinPays with all three origin flags
    // turns on terroir, then app, then cru, although only the country was asked.
    const bool terroir = (parts & VinTerroir) || (pays && (parts & VinPaysDuTerroir));
    const bool app = (parts & VinApp) || (terroir && (parts & VinTerroirDeLApp));
    const bool cru = (parts & (VinCru | VinTitre | VinArt)) || (app && (parts & VinAppDuCru));
    NomsVin n;
    if (dejaLu) {
        n.cru = *dejaLu;
    } else if (cru) {
        n.cru.Cru_Id = cle.Cru_Id;
        Cru_FindById(n.cru);
    }
    if (parts & VinTitre) {
        n.titre.Tit_Id = n.cru.Tit_Id;
        Titre_FindById(n.titre);
    }
    if (parts & VinArt) {
        n.art.Art_Id = n.cru.Art_Id;
        Art_FindById(n.art);
    }
    if (app) {
        n.app.App_Id = parts & VinAppDuCru ? n.cru.App_Id : cle.App_Id;
        App_FindById(n.app);
    }
    if (terroir) {
        n.terroir.Ter_Id = parts & VinTerroirDeLApp ? n.app.Ter_Id : cle.Ter_Id;
        Terroir_FindById(n.terroir);
    }
    if (pays) {
        n.pays.Pay_Id = parts & VinPaysDuTerroir ? n.terroir.Pay_Id : cle.Pay_Id;
        Pays_FindById(n.pays);
    }
    if (parts & VinCateg) {
        n.categ.Cat_Id = cle.Cat_Id;
        Categ_FindById(n.categ);
    }
    if (parts & VinMill) {
        n.mill.Mil_Id = cle.Mil_Id;
        Mill_FindById(n.mill);
    }
    return n;
}

// A level read only for its id is not copied: VinPays with VinPaysDuTerroir reads the region but
// leaves gTerroir alone.
void Charge(const NomsVin& n, unsigned parts)
{
    auto prend = [parts](unsigned part, auto& courant, const auto& lu) {
        if (parts & part)
            courant = lu;
    };
    prend(VinPays, gPays, n.pays);
    prend(VinTerroir, gTerroir, n.terroir);
    prend(VinCateg, gCateg, n.categ);
    prend(VinApp, gApp, n.app);
    prend(VinCru, gCru, n.cru);
    prend(VinTitre, gTitre, n.titre);
    prend(VinArt, gArt, n.art);
    prend(VinMill, gMill, n.mill);
}

// Colour and vintage are not set, so VinCateg and VinMill would search with the defaults of
// CleVin.
CleVin CleDuCru(const Rec_Cru& cru)
{
    CleVin c;
    c.Pay_Id = cru.Pay_Id;
    c.Ter_Id = cru.Ter_Id;
    c.App_Id = cru.App_Id;
    c.Cru_Id = cru.Cru_Id;
    return c;
}

}  // namespace

NomsVin Vin_Noms(const CleVin& cle, unsigned parts)
{
    return Lit(cle, nullptr, parts);
}

void Vin_Charge(const CleVin& cle, unsigned parts)
{
    Charge(Lit(cle, nullptr, parts), parts);
}

NomsVin Vin_NomsDuCru(const Rec_Cru& cru, unsigned parts)
{
    return Lit(CleDuCru(cru), &cru, parts);
}

// The reads are finished before a current record changes, so cru may be gCru itself.
void Vin_ChargeDuCru(const Rec_Cru& cru, unsigned parts)
{
    Charge(Vin_NomsDuCru(cru, parts), parts);
}

// The ids are given by position and must follow the order of the members of CleVin.
CleVin Vin_Cle(const Rec_Pays& pays, const Rec_Terroir& terroir, const Rec_Categ& categ, const Rec_App& app,
               const Rec_Cru& cru, const Rec_Mill& mill)
{
    return CleVin{pays.Pay_Id, terroir.Ter_Id, categ.Cat_Id, app.App_Id, cru.Cru_Id, mill.Mil_Id};
}
