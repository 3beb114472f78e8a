#pragma once
#include <vector>
// The currencies.
#include "db/Etat.h"
#include "platform/vb/TexteFixe.h"

struct Rec_Devise {
    int32_t Dev_Id = 0;
    vb::TexteFixe DevLib{32};
    vb::TexteFixe DevCod{3};
    double Taux = 0;
    bool Decim = false;
    vb::TexteFixe DatEff{8};
    vb::TexteFixe DevMaj{16};
};

extern Rec_EtatTable gEtatDevise;
extern Rec_Devise gDevise;
extern Rec_Devise gDeviseCli;

void Devise_Open();
void Devise_Close();
void Devise_MoveFirst(Rec_Devise& r);
void Devise_MoveNext(Rec_Devise& r);
void Devise_FindById(Rec_Devise& r);
void Devise_FindByCod(Rec_Devise& r);
void Devise_AddNew(Rec_Devise& r);
void Devise_Update(Rec_Devise& r);
void Devise_LoadBuffer(Rec_Devise& r);
// Every currency in the family's order: a walk over the family to its end.
std::vector<Rec_Devise> Devise_Toutes();
