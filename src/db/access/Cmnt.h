#pragma once
// The free comment of a wine and vintage; its text travels in gComLib, not in the record.
#include <QtCore/QString>

#include "db/Etat.h"
#include "db/access/CleVin.h"
#include "platform/vb/TexteFixe.h"

struct Rec_Cmnt : CleVin {
    int32_t Com_Id = 0;
    vb::TexteFixe ComMaj{16};
};

extern Rec_EtatTable gEtatCmnt;
extern Rec_Cmnt gCmnt;
extern Rec_Cmnt gCmntNouv;
// Text of the comment last loaded ("" when none).
extern QString gComLib;
// Text a window hands to Cmnt_Save.
extern QString gCmntTexte;

void Cmnt_Open();
void Cmnt_Close();
void Cmnt_FindById(Rec_Cmnt& r);
void Cmnt_FindByKey(Rec_Cmnt& r);
void Cmnt_AddNew(Rec_Cmnt& r, const QString& texte);
// Replaces the text of the comment of the bookmark (an empty text keeps it).
void Cmnt_Update(Rec_Cmnt& r, const QString& texte);
// Moves the comment of the bookmark to the record's wine key, its text kept.
void Cmnt_Update(Rec_Cmnt& r);
void Cmnt_Delete(Rec_Cmnt& r);
void Cmnt_LoadBuffer(Rec_Cmnt& r);
// Stores gCmntTexte as the comment of the selected wine and vintage.
void Cmnt_Save();
