#pragma once
#include <optional>
// The titles written before a wine's name; "." stands for none.
#include "db/Etat.h"
#include "platform/vb/TexteFixe.h"

namespace ui {
class ListSink;
}

struct Rec_Titre {
    int32_t Tit_Id = 0;
    vb::TexteFixe TitLib{32};
    vb::TexteFixe TitMaj{16};
};

extern Rec_EtatTable gEtatTitre;
extern Rec_Titre gTitre;

void Titre_Open();
void Titre_Close();
void Titre_MoveFirst(Rec_Titre& r);
void Titre_MoveNext(Rec_Titre& r);
void Titre_FindById(Rec_Titre& r);
void Titre_FindByLib(Rec_Titre& r);
void Titre_AddNew(Rec_Titre& r);
// Re-reads the table after the write.
void Titre_Update(Rec_Titre& r);
void Titre_Delete();
void Titre_LoadBuffer(Rec_Titre& r);
// The row of FindById, none when no row matched (the family moves as it moves it).
std::optional<Rec_Titre> Titre_ParId(int32_t id);
void Titre_Clear();

// Every title, appended.
void ListeTit(ui::ListSink& liste);
