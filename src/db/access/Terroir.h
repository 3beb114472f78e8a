#pragma once
#include <optional>
// The regions: each belongs to one country.
#include "db/Etat.h"
#include "platform/vb/TexteFixe.h"

namespace ui {
class ListSink;
}

struct Rec_Terroir {
    vb::TexteFixe TerLib{32};
    vb::TexteFixe TerLab{8};
    int32_t Pay_Id = 0;
    int32_t Ter_Id = 0;
    vb::TexteFixe TerMaj{16};
};

extern Rec_EtatTable gEtatTerroir;
extern Rec_Terroir gTerroir;
extern Rec_Terroir gTerroirNouv;

void Terroir_Open();
void Terroir_Close();
void Terroir_MoveFirst(Rec_Terroir& r);
void Terroir_MoveNext(Rec_Terroir& r);
void Terroir_FindById(Rec_Terroir& r);
// The region of that name in the country r.Pay_Id.
void Terroir_FindByLibPay(Rec_Terroir& r);
// The row of that find read straight into r in one statement (emptied when
// none), the family left as it is: a look-up that moves nothing.
void Terroir_LitParLibPay(Rec_Terroir& r);
// The row of r.Ter_Id read straight into r (emptied when none), as the find by name above.
void Terroir_LitParId(Rec_Terroir& r);
// The first region of that name, in any country.
void Terroir_FindByLib(Rec_Terroir& r);
void Terroir_AddNew(Rec_Terroir& r);
// Does not re-read the table: the callers requery gEtatTerroir.Rs themselves.
void Terroir_Update(Rec_Terroir& r);
void Terroir_Delete();
void Terroir_LoadBuffer(Rec_Terroir& r);
// The rows of FindById, FindByLibPay and FindByLib, none when no row matched
// (the family moves as they move it).
std::optional<Rec_Terroir> Terroir_ParId(int32_t id);
std::optional<Rec_Terroir> Terroir_ParLibPay(const QString& lib, int32_t payId);
std::optional<Rec_Terroir> Terroir_ParLib(const QString& lib);
void Terroir_Clear();

// The fillers append: the callers clear the list first.
// The regions of the current country (two names, one list).
void ListeTerPay(ui::ListSink& liste);
void ListeTerPay2(ui::ListSink& liste);
// Every region of every country.
void ListeTer(ui::ListSink& liste);
// The regions of the current country with bottles in stock, any owner.
void ListeTerPaySol(ui::ListSink& liste);
