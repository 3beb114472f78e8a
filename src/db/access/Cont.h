#pragma once
#include <optional>
// The containers (bottle formats).
#include "db/Etat.h"
#include "platform/vb/TexteFixe.h"

namespace ui {
class ListSink;
}

struct Rec_Cont {
    int32_t Cnt_Id = 0;
    vb::TexteFixe CntLib{32};
    vb::TexteFixe CntLAb{8};
    float CntVol = 0;  // litres
    vb::TexteFixe CntMaj{16};
};

extern Rec_EtatTable gEtatCont;
extern Rec_Cont gCont;
extern Rec_Cont gContNouv;

void Cont_Open();
void Cont_Close();
void Cont_MoveFirst(Rec_Cont& r);
void Cont_MoveNext(Rec_Cont& r);
void Cont_FindById(Rec_Cont& r);
void Cont_FindByLib(Rec_Cont& r);
// The row of that find read straight into r in one statement (emptied when
// none), the family left as it is: a look-up that moves nothing.
void Cont_LitParLib(Rec_Cont& r);
// The row of r.Cnt_Id read straight into r (emptied when none), as the find by name above.
void Cont_LitParId(Rec_Cont& r);
void Cont_AddNew(Rec_Cont& r);
// Does not re-read the table: the callers requery gEtatCont.Rs themselves.
void Cont_Update(Rec_Cont& r);
void Cont_Delete();
void Cont_LoadBuffer(Rec_Cont& r);
// The row of FindById, none when no row matched (the family moves as it moves it).
std::optional<Rec_Cont> Cont_ParId(int32_t id);
void Cont_Clear();

// The fillers append. Every container.
void ListeCnt(ui::ListSink& liste);
// The containers of the current owner's stock lines of gCru, gCateg and gMill.
void ListeCntMil(ui::ListSink& liste);
// The containers of the current owner's stock lines of gCru and gCateg.
void ListeCntCru(ui::ListSink& liste);
