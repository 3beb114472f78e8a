#pragma once
// The names of a wine: the reference rows its key points at.
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Categ.h"
#include "db/access/CleVin.h"
#include "db/access/Cru.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/Terroir.h"
#include "db/access/Titre.h"

// What Vin_Noms reads: the records, then where the ids of the upper levels
// come from (the key's own by default).
enum PartsVin : unsigned {
    VinPays = 1u << 0,
    VinTerroir = 1u << 1,
    VinCateg = 1u << 2,
    VinApp = 1u << 3,
    VinCru = 1u << 4,
    VinTitre = 1u << 5,  // the wine's title: reads the wine
    VinArt = 1u << 6,    // the wine's article: reads the wine
    VinMill = 1u << 7,
    VinNom = VinCru | VinTitre | VinArt,
    VinTout = VinPays | VinTerroir | VinCateg | VinApp | VinNom | VinMill,
    VinAppDuCru = 1u << 8,        // the appellation is the wine row's
    VinTerroirDeLApp = 1u << 9,   // the region is the appellation row's
    VinPaysDuTerroir = 1u << 10,  // the country is the region row's
};

struct NomsVin {
    Rec_Pays pays;
    Rec_Terroir terroir;
    Rec_Categ categ;
    Rec_App app;
    Rec_Cru cru;
    Rec_Titre titre;
    Rec_Art art;
    Rec_Mill mill;
};

// Reads the records of the parts asked, each table once through its family's
// find by id: the family is left on that row, as after its own find, and a
// record whose id is not in its table comes back cleared (id 0, blank texts).
// Nothing else is read: the records not asked stay cleared.
NomsVin Vin_Noms(const CleVin& cle, unsigned parts = VinTout);
// The same reads into the current records (gPays, gTerroir, gCateg, gApp,
// gCru, gTitre, gArt, gMill) of the parts asked, for the code and the list
// fillers that read them next; the others are left as they are.
void Vin_Charge(const CleVin& cle, unsigned parts = VinTout);
// The same from a wine row already read (gCru, a row of a walk over the
// wines): the wine is not read again, and the country, region and appellation
// are the row's. For a walk over the wines, whose family must stay where it is.
NomsVin Vin_NomsDuCru(const Rec_Cru& cru, unsigned parts);
void Vin_ChargeDuCru(const Rec_Cru& cru, unsigned parts);
// The key of the wine these records name: each one's own id.
CleVin Vin_Cle(const Rec_Pays& pays, const Rec_Terroir& terroir, const Rec_Categ& categ, const Rec_App& app,
               const Rec_Cru& cru, const Rec_Mill& mill);
