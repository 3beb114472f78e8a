#pragma once
// The dishes of the food-and-wine pairing. An older file without the table
// gets it, empty, on the first open.
#include "db/Etat.h"
#include "platform/vb/TexteFixe.h"

namespace ui {
class ListSink;
}

struct Rec_Met {
    vb::TexteFixe MetLib{64};  // the column holds 32: longer names are cut when written
    int32_t TMt_Id = 0;
    int32_t Met_Id = 0;
    vb::TexteFixe MetMaj{16};
    QString MetRec;  // recipe: never read nor written by the family
};

extern Rec_EtatTable gEtatMet;
extern Rec_Met gMet;

void Met_Open();
// A recipe put into the current row and not yet written is written first.
void Met_Close();
void Met_MoveFirst(Rec_Met& r);
void Met_MoveNext(Rec_Met& r);
void Met_FindById(Rec_Met& r);
void Met_FindByLib(Rec_Met& r);
void Met_AddNew(Rec_Met& r);
// Re-reads the table after the write; the recipe column is left as it is.
void Met_Update(Rec_Met& r);
void Met_Delete();
void Met_LoadBuffer(Rec_Met& r);

// The dishes of gTypMet (appended); both names serve.
void ListeMetTMt(ui::ListSink& liste);
void ListeMetTMt2(ui::ListSink& liste);
