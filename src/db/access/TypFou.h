#pragma once
// The supplier types. An older file without the table gets it, with the one
// type "Divers", on the first open.
#include "db/Etat.h"
#include "platform/vb/TexteFixe.h"

namespace ui {
class ListSink;
}

struct Rec_TypFou {
    int32_t TFo_Id = 0;
    vb::TexteFixe TFoLib{32};
    vb::TexteFixe TFoMaj{16};
};

extern Rec_EtatTable gEtatTypFou;
extern Rec_TypFou gTypFou;

void TypFou_Open();
void TypFou_Close();
void TypFou_MoveFirst(Rec_TypFou& r);
void TypFou_MoveNext(Rec_TypFou& r);
void TypFou_FindById(Rec_TypFou& r);
void TypFou_FindByLib(Rec_TypFou& r);
void TypFou_AddNew(Rec_TypFou& r);
// Re-reads the table after the write.
void TypFou_Update(Rec_TypFou& r);
void TypFou_Delete();
void TypFou_LoadBuffer(Rec_TypFou& r);

// Every supplier type (appended).
void ListeTFo(ui::ListSink& liste);
