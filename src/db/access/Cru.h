#pragma once
#include <QtCore/QStringList>
#include <optional>
#include <vector>
// The wines: a name within a country, a region and an appellation, with the
// title and article written before it.
#include "db/Etat.h"
#include "platform/vb/TexteFixe.h"

namespace ui {
class ListSink;
}

struct Rec_Cru {
    int32_t Cru_Id = 0;
    int32_t Tit_Id = 0;
    int32_t Art_Id = 0;
    int32_t Pay_Id = 0;
    int32_t Ter_Id = 0;
    int32_t App_Id = 0;
    bool Eff_Chk = false;  // sparkling
    vb::TexteFixe CruLib{32};
    vb::TexteFixe CruLAb{8};
    vb::TexteFixe CruCom{64};
    vb::TexteFixe CruMaj{16};
};

extern Rec_EtatTable gEtatCru;
extern Rec_Cru gCru;
extern Rec_Cru gCruNouv;

void Cru_Open();
void Cru_Close();
void Cru_MoveFirst(Rec_Cru& r);
void Cru_MoveNext(Rec_Cru& r);
// Found row current, whole table visible again.
void Cru_FindById(Rec_Cru& r);
// Name in the appellation r.App_Id; the filter stays.
void Cru_FindByLibApp(Rec_Cru& r);
// The same row read straight from the table: the found row is the family's
// bookmark, its recordset is not moved (for runs that add many rows).
void Cru_TrouveLibApp(Rec_Cru& r);
// The row of r.Cru_Id read straight into r (emptied when none), as the find by name above.
void Cru_LitParId(Rec_Cru& r);
// First wine of that name in any appellation; the filter stays.
void Cru_FindByLib(Rec_Cru& r);
// Name in country, region and appellation; found row current, whole table visible again.
void Cru_FindByLibPayTerApp(Rec_Cru& r);
void Cru_AddNew(Rec_Cru& r);
// As AddNew, the row written straight on the connection and not read back:
// the record keeps its fields and gets its id. For the runs that add many rows.
void Cru_Insere(Rec_Cru& r);
// Cru_TrouveLibApp and Cru_Insere for many records in one go: which were found; each added one gets its id.
// (A name is found whichever apostrophes and casing of its i's it is written with, as famille::FindNom finds it.)
std::vector<bool> Cru_TrouveLibApps(std::vector<Rec_Cru>& r);
void Cru_InsereLot(std::vector<Rec_Cru>& r);
// Does not re-read the table: the callers requery gEtatCru.Rs themselves.
void Cru_Update(Rec_Cru& r);
void Cru_Delete();
void Cru_LoadBuffer(Rec_Cru& r);
// The rows of FindById, FindByLibApp and FindByLib, none when no row matched
// (the family moves as they move it).
std::optional<Rec_Cru> Cru_ParId(int32_t id);
std::optional<Rec_Cru> Cru_ParLibApp(const QString& lib, int32_t appId);
std::optional<Rec_Cru> Cru_ParLib(const QString& lib);
// Writes the record into its own row (by its id, wherever finds left the
// family), then reads the table again.
void Cru_Enregistre(Rec_Cru& r);
// Merges a wine a window showed into the wine as stored now (famille::Fusionne):
// the columns changed both in the window and by another writer since.
QStringList Cru_Fusionne(Rec_Cru& lue, const Rec_Cru& fenetre, Rec_Cru& stocke);
// The wines of the appellation, by name: a walk over the family to its end.
std::vector<Rec_Cru> Cru_DeLApp(int32_t appId);
void Cru_Clear();

// The fillers append to the lists they are given; item i of the wine, id and
// flag lists describe the same wine ("-1" sparkling, "0" not).
// Wines of gApp with a stock line, any owner: display names.
void ListeCruApp(ui::ListSink& vins, ui::ListSink& ids, ui::ListSink& effs);
// Wines of gApp with a tasting sheet, any owner: display names.
void ListeCruDeg(ui::ListSink& vins, ui::ListSink& ids, ui::ListSink& effs);
// Wines of gApp in the current owner's stock lines: display names.
void ListeCruAppCli(ui::ListSink& vins, ui::ListSink& ids, ui::ListSink& effs);
// The same wines: names.
void ListeCruAppCli2(ui::ListSink& vins);
// Every wine of gApp in the region gTerroir, stock or not: names.
void ListeCruAppTer(ui::ListSink& vins);
// Wines of gApp with bottles in stock, any owner: display names and ids.
void ListeCruAppSol(ui::ListSink& vins, ui::ListSink& ids);
// Distinct names of the wines of gApp in the current owner's stock lines.
void ListeCruAppCli3(ui::ListSink& vins);
