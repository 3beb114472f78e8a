#pragma once
#include <optional>
// The countries.
#include "db/Etat.h"
#include "platform/vb/TexteFixe.h"

namespace ui {
class ListSink;
}

struct Rec_Pays {
    int32_t Pay_Id = 0;
    vb::TexteFixe PayLib{32};
    vb::TexteFixe PayLAb{8};
    vb::TexteFixe PayMaj{16};
};

extern Rec_EtatTable gEtatPays;
extern Rec_Pays gPays;
extern Rec_Pays gPaysNouv;

void Pays_Open();
void Pays_Close();
void Pays_MoveFirst(Rec_Pays& r);
void Pays_MoveNext(Rec_Pays& r);
void Pays_FindById(Rec_Pays& r);
void Pays_FindByLib(Rec_Pays& r);
// The row of that find read straight into r in one statement (emptied when
// none), the family left as it is: a look-up that moves nothing.
void Pays_LitParLib(Rec_Pays& r);
// The row of r.Pay_Id read straight into r (emptied when none), as the find by name above.
void Pays_LitParId(Rec_Pays& r);
void Pays_AddNew(Rec_Pays& r);
// Re-reads the table after the write.
void Pays_Update(Rec_Pays& r);
void Pays_Delete();
void Pays_LoadBuffer(Rec_Pays& r);
// The rows of FindById and FindByLib, none when no row matched (the family moves as they move it).
std::optional<Rec_Pays> Pays_ParId(int32_t id);
std::optional<Rec_Pays> Pays_ParLib(const QString& lib);
void Pays_Clear();

// The fillers append: the callers clear the list first.
void ListePay(ui::ListSink& liste);
// The countries with bottles in stock, any owner.
void ListePaySol(ui::ListSink& liste);
