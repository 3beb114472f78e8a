#pragma once
// The current selection: ids of the wine being worked on (0: nothing chosen).
#include <cstdint>

extern int32_t gCliId;
// The row a window hands to the next one it opens (a stock line, an entry
// or a supplier, as the opener says).
extern int32_t gSolIdSel;
extern int32_t gPayId;
extern int32_t gTerId;
extern int32_t gClaId;
extern int32_t gCatId;
extern int32_t gAppId;
extern int32_t gCruId;
extern int32_t gMilId;
extern int32_t gMvtId;
extern int32_t gSolId;
extern int32_t gTitId;
extern int32_t gCntId;
extern int32_t gCndId;
extern int32_t gArtId;
extern int32_t gFouId;
// New values of a change of one attribute everywhere.
extern int32_t gPayIdNouv;
extern int32_t gCatIdNouv;
extern int32_t gAppIdNouv;
extern int32_t gCruIdNouv;
extern int32_t gMilIdNouv;
extern int32_t gCntIdNouv;
extern int32_t gFouIdNouv;
extern int32_t gClaIdNouv;
extern int32_t gTerIdNouv;

// Every id to 0 except the owner, the packaging and the new supplier.
void Selection_Clear();
