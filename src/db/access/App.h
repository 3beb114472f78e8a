#pragma once
#include <optional>
// The appellations: each belongs to one region of one country.
#include "db/Etat.h"
#include "platform/vb/TexteFixe.h"

namespace ui {
class ListSink;
}

struct Rec_App {
    int32_t App_Id = 0;
    int32_t Pay_Id = 0;
    int32_t Ter_Id = 0;
    vb::TexteFixe AppLib{32};
    vb::TexteFixe AppLab{8};
    vb::TexteFixe AppMaj{16};
};

extern Rec_EtatTable gEtatApp;
extern Rec_App gApp;
extern Rec_App gAppNouv;

void App_Open();
void App_Close();
void App_MoveFirst(Rec_App& r);
void App_MoveNext(Rec_App& r);
void App_FindById(Rec_App& r);
// The first appellation of that name, in any region.
void App_FindByLib(Rec_App& r);
// The appellation of that name in the region r.Ter_Id.
void App_FindByLibTer(Rec_App& r);
// The row of that find read straight into r in one statement (emptied when
// none), the family left as it is: a look-up that moves nothing.
void App_LitParLibTer(Rec_App& r);
// The row of r.App_Id read straight into r (emptied when none), as the find by name above.
void App_LitParId(Rec_App& r);
void App_AddNew(Rec_App& r);
// Does not re-read the table: the callers requery gEtatApp.Rs themselves.
void App_Update(Rec_App& r);
void App_Delete();
void App_LoadBuffer(Rec_App& r);
// The rows of FindById, FindByLibTer and FindByLib, none when no row matched
// (the family moves as they move it).
std::optional<Rec_App> App_ParId(int32_t id);
std::optional<Rec_App> App_ParLibTer(const QString& lib, int32_t terId);
std::optional<Rec_App> App_ParLib(const QString& lib);
void App_Clear();

// Clears the list, then the appellations of the current owner's stock lines
// in the current country and region.
void ListeAppCli(ui::ListSink& liste);
// The appellations of the current region (appended).
void ListeAppTer(ui::ListSink& liste);
// The appellations of the current region with bottles in stock, any owner (appended).
void ListeAppTerSol(ui::ListSink& liste);
