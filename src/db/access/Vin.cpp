#include "db/access/Vin.h"

NomsVin Vin_Noms(const CleVin& cle, unsigned parts)
{
    // A record read only for the id of the level above it is read all the same.
    const bool pays = parts & VinPays;
    const bool terroir = (parts & VinTerroir) || (pays && (parts & VinPaysDuTerroir));
    const bool app = (parts & VinApp) || (terroir && (parts & VinTerroirDeLApp));
    const bool cru = (parts & (VinCru | VinTitre | VinArt)) || (app && (parts & VinAppDuCru));
    NomsVin n;
    if (cru) {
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

void Vin_Charge(const CleVin& cle, unsigned parts)
{
    const NomsVin n = Vin_Noms(cle, parts);
    if (parts & VinPays)
        gPays = n.pays;
    if (parts & VinTerroir)
        gTerroir = n.terroir;
    if (parts & VinCateg)
        gCateg = n.categ;
    if (parts & VinApp)
        gApp = n.app;
    if (parts & VinCru)
        gCru = n.cru;
    if (parts & VinTitre)
        gTitre = n.titre;
    if (parts & VinArt)
        gArt = n.art;
    if (parts & VinMill)
        gMill = n.mill;
}
