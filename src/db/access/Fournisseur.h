#pragma once
#include <QtCore/QStringList>
#include <optional>
// The suppliers from whom bottles are bought.
#include "db/Etat.h"
#include "platform/vb/TexteFixe.h"

namespace ui {
class ListSink;
}

struct Rec_Fournisseur {
    int32_t Fou_Id = 0;
    int32_t TFo_Id = 0;
    vb::TexteFixe FouNom{32};
    vb::TexteFixe FouAdr{32};
    vb::TexteFixe FouCPo{8};
    vb::TexteFixe FouVil{32};
    vb::TexteFixe FouTel{16};
    vb::TexteFixe FouFax{16};
    vb::TexteFixe FouObs{128};
    vb::TexteFixe FouMaj{16};
};

extern Rec_EtatTable gEtatFournisseur;
extern Rec_Fournisseur gFournisseur;

void Fournisseur_Open();
void Fournisseur_Close();
void Fournisseur_MoveFirst(Rec_Fournisseur& r);
void Fournisseur_MoveNext(Rec_Fournisseur& r);
void Fournisseur_FindById(Rec_Fournisseur& r);
void Fournisseur_FindByNom(Rec_Fournisseur& r);
// The row of that find read straight into r in one statement (emptied when
// none), the family left as it is: a look-up that moves nothing.
void Fournisseur_LitParNom(Rec_Fournisseur& r);
// The row of r.Fou_Id read straight into r (emptied when none), as the find by name above.
void Fournisseur_LitParId(Rec_Fournisseur& r);
void Fournisseur_AddNew(Rec_Fournisseur& r);
// Opens the table when needed; re-reads it after the write.
void Fournisseur_Update(Rec_Fournisseur& r);
// Merges a supplier a window showed into the row as stored now (famille::Fusionne):
// the columns changed both in the window and by another writer since.
QStringList Fournisseur_Fusionne(Rec_Fournisseur& lue, const Rec_Fournisseur& fenetre, Rec_Fournisseur& stocke);
void Fournisseur_Delete();
void Fournisseur_LoadBuffer(Rec_Fournisseur& r);
// The row of FindById, none when no row matched (the family moves as it moves it).
std::optional<Rec_Fournisseur> Fournisseur_ParId(int32_t id);

// Every supplier (appended).
void ListeFou(ui::ListSink& liste);
// Clears the list, then the suppliers of the entries of the wine, vintage and
// container of gSolde, as "name postcode town". Returns the index of the entry
// to select: the supplier of the latest entry of the line's owner, -1 when
// the owner has none.
int ListeFouSol(ui::ListSink& liste);
