#pragma once
#include <optional>
// The classifications a wine can be given. An older file without the table
// gets it, with the one classification "Divers", on the first open.
#include "db/Etat.h"
#include "platform/vb/TexteFixe.h"

namespace ui {
class ListSink;
}

struct Rec_Classement {
    vb::TexteFixe ClaLib{32};
    vb::TexteFixe ClaLab{8};
    int32_t Cla_Id = 0;
    vb::TexteFixe ClaMaj{16};
};

extern Rec_EtatTable gEtatClassement;
extern Rec_Classement gClassement;

void Classement_Open();
void Classement_Close();
void Classement_MoveFirst(Rec_Classement& r);
void Classement_MoveNext(Rec_Classement& r);
void Classement_FindById(Rec_Classement& r);
void Classement_FindByLib(Rec_Classement& r);
void Classement_AddNew(Rec_Classement& r);
// Re-reads the table after the write; the record keeps the stored name.
void Classement_Update(Rec_Classement& r);
void Classement_Delete();
void Classement_LoadBuffer(Rec_Classement& r);
// The row of FindById, none when no row matched (the family moves as it moves it).
std::optional<Rec_Classement> Classement_ParId(int32_t id);
void Classement_Clear();

// Every classification (appended).
void ListeCla(ui::ListSink& liste);
