#pragma once
// The vintages: labels of at most four characters, stored as typed; "." is
// the vintage of a wine without one.
#include "db/Etat.h"
#include "platform/vb/TexteFixe.h"

namespace ui {
class ListSink;
}

struct Rec_Mill {
    int32_t Mil_Id = 0;
    vb::TexteFixe MilLib{4};
    vb::TexteFixe MilMaj{16};
};

extern Rec_EtatTable gEtatMill;
extern Rec_Mill gMill;
extern Rec_Mill gMillNouv;
extern Rec_Mill gMillTmp;

void Mill_Open();
void Mill_Close();
void Mill_MoveFirst(Rec_Mill& r);
void Mill_MoveNext(Rec_Mill& r);
void Mill_FindById(Rec_Mill& r);
void Mill_FindByLib(Rec_Mill& r);
// The row of that find read straight into r in one statement (emptied when
// none), the family left as it is: a look-up that moves nothing.
void Mill_LitParLib(Rec_Mill& r);
// The row of r.Mil_Id read straight into r (emptied when none), as the find by name above.
void Mill_LitParId(Rec_Mill& r);
void Mill_AddNew(Rec_Mill& r);
// Re-reads the table after the write.
void Mill_Update(Rec_Mill& r);
void Mill_Delete();
void Mill_LoadBuffer(Rec_Mill& r);
void Mill_Clear();

// Fillers of the current owner's stock lines count every line, whatever its balance.
// Every vintage, highest first (appended).
void ListeMil(ui::ListSink& liste);
// Of gCateg, gApp, gCru, gPays and gTerroir, highest first (appended).
void ListeMilFiltre(ui::ListSink& liste);
// Of gCru, gCont and gCateg, highest first (appended).
void ListeMilCruCnt(ui::ListSink& liste);
// Of gCru, highest first (appended).
void ListeMilCruCli(ui::ListSink& liste);
// Clears the list, then those of gCru and gCateg, lowest first.
void ListeMilCruCat(ui::ListSink& liste);
