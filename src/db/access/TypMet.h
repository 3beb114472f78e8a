#pragma once
// The dish types. An older file without the table gets it, empty, on the
// first open. The table set's closing closes the recordset itself.
#include "db/Etat.h"
#include "platform/vb/TexteFixe.h"

namespace ui {
class ListSink;
}

struct Rec_TypMet {
    int32_t TMt_Id = 0;
    vb::TexteFixe TMtLib{32};
    vb::TexteFixe TMtMaj{16};
};

extern Rec_EtatTable gEtatTypMet;
extern Rec_TypMet gTypMet;

void TypMet_Open();
void TypMet_MoveFirst(Rec_TypMet& r);
void TypMet_MoveNext(Rec_TypMet& r);
void TypMet_FindById(Rec_TypMet& r);
void TypMet_FindByLib(Rec_TypMet& r);
void TypMet_AddNew(Rec_TypMet& r);
// Re-reads the table after the write.
void TypMet_Update(Rec_TypMet& r);
void TypMet_Delete();
void TypMet_LoadBuffer(Rec_TypMet& r);

// Every dish type (appended).
void ListeTMt(ui::ListSink& liste);
// The dish types of the current owner's pairings (appended).
void ListeTMtCli(ui::ListSink& liste);
