#pragma once
#include <optional>
// The articles written between the title and a wine's name; the blank one stands for none.
#include "db/Etat.h"
#include "platform/vb/TexteFixe.h"

namespace ui {
class ListSink;
}

struct Rec_Art {
    int32_t Art_Id = 0;
    vb::TexteFixe ArtLib{16};
    vb::TexteFixe ArtMaj{16};
};

extern Rec_EtatTable gEtatArt;
extern Rec_Art gArt;

void Art_Open();
void Art_Close();
void Art_MoveFirst(Rec_Art& r);
void Art_MoveNext(Rec_Art& r);
void Art_FindById(Rec_Art& r);
void Art_FindByLib(Rec_Art& r);
void Art_AddNew(Rec_Art& r);
// Re-reads the table after the write.
void Art_Update(Rec_Art& r);
void Art_Delete();
void Art_LoadBuffer(Rec_Art& r);
// The row of FindById, none when no row matched (the family moves as it moves it).
std::optional<Rec_Art> Art_ParId(int32_t id);
// The first article (the blank one where it exists), none when there is none.
std::optional<Rec_Art> Art_Premier();
void Art_Clear();

// Every article, appended; the blank one first, as an empty item.
void ListeArt(ui::ListSink& liste);
