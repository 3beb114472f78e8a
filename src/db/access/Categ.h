#pragma once
// The colours of wine (a category in the table's own words).
#include "db/Etat.h"
#include "platform/vb/TexteFixe.h"

namespace ui {
class ListSink;
}

struct Rec_Categ {
    int32_t Cat_Id = 0;
    vb::TexteFixe CatLib{32};
    vb::TexteFixe CatLAb{8};
    vb::TexteFixe CatMaj{16};
};

extern Rec_EtatTable gEtatCateg;
extern Rec_Categ gCateg;
extern Rec_Categ gCategNouv;

void Categ_Open();
void Categ_Close();
void Categ_MoveFirst(Rec_Categ& r);
void Categ_MoveNext(Rec_Categ& r);
void Categ_FindById(Rec_Categ& r);
void Categ_FindByLib(Rec_Categ& r);
// The row of that find read straight into r in one statement (emptied when
// none), the family left as it is: a look-up that moves nothing.
void Categ_LitParLib(Rec_Categ& r);
// The row of r.Cat_Id read straight into r (emptied when none), as the find by name above.
void Categ_LitParId(Rec_Categ& r);
void Categ_AddNew(Rec_Categ& r);
// Re-reads the table after the write; the record keeps the stored name.
void Categ_Update(Rec_Categ& r);
void Categ_Delete();
void Categ_LoadBuffer(Rec_Categ& r);
void Categ_Clear();

// Every colour (appended).
void ListeCat(ui::ListSink& liste);
// The colours of the current owner's stock lines of gCru (appended, database order).
void ListeCatCru(ui::ListSink& liste);
// Clears the list, then the colours of the owner's stock lines of gPays, gTerroir, gApp and gCru.
void ListeCatCruCli(ui::ListSink& liste);
// Clears the list, then the owner's colours narrowed by the chosen part of the
// selection (country, region, appellation, wine, stopping at the first not
// chosen); names as stored ("#" for apostrophes), database order.
void ListeCatCruCli2(ui::ListSink& liste);
