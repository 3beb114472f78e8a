#pragma once
// The pairings of an owner's wines with dishes.
#include "db/Etat.h"
#include "db/access/CleVin.h"
#include "platform/vb/TexteFixe.h"

struct Rec_CruMet : CleVin {
    int32_t Met_Id = 0;
    int32_t TMt_Id = 0;
    int32_t CMt_Id = 0;
    int32_t Cli_Id = 0;
    vb::TexteFixe CMtMaj{16};
};

extern Rec_EtatTable gEtatCruMet;
extern Rec_CruMet gCruMet;
extern Rec_CruMet gCruMetNouv;

// Creates the table when the file lacks it, adds the owner column when missing.
void CruMet_Open();
void CruMet_Close();
void CruMet_MoveFirst(Rec_CruMet& r);
void CruMet_MoveNext(Rec_CruMet& r);
void CruMet_FindById(Rec_CruMet& r);
void CruMet_FindByKey(Rec_CruMet& r);
void CruMet_AddNew(Rec_CruMet& r);
void CruMet_Update(Rec_CruMet& r);
void CruMet_Delete(Rec_CruMet& r);
void CruMet_LoadBuffer(Rec_CruMet& r);
