#pragma once
// The tasting sheets: 64 marks per owner and wine identity.
#include <array>

#include "db/Etat.h"
#include "db/access/CleVin.h"
#include "platform/vb/TexteFixe.h"

struct Rec_Deg : CleVin {
    int32_t Deg_Id = 0;
    int32_t Cli_Id = 0;
    // Check[0] is the column Check01, Check[63] is Check64.
    std::array<bool, 64> Check{};
    vb::TexteFixe DegMaj{16};
};

extern Rec_EtatTable gEtatDeg;
extern Rec_Deg gDeg;
extern Rec_Deg gDegNouv;

void Deg_Open();
void Deg_Close();
void Deg_FindById(Rec_Deg& r);
// The sheet of the current selection (gCliId, gPayId ... gMilId); the record's key is not read.
void Deg_FindByKey(Rec_Deg& r);
// The sheet of the current records' owner and wine identity, whatever the country.
void Deg_FindByKeyNoPays(Rec_Deg& r);
void Deg_AddNew(Rec_Deg& r);
void Deg_Update(Rec_Deg& r);
void Deg_Delete(Rec_Deg& r);
void Deg_LoadBuffer(Rec_Deg& r);
