/*
 * Holds the single program-wide copy of the selected ids, which start at 0 and keep their value
 * until overwritten or reset.
 */
#include "base/Selection.h"

int32_t gCliId = 0;
int32_t gSolIdSel = 0;
int32_t gPayId = 0;
int32_t gTerId = 0;
int32_t gClaId = 0;
int32_t gCatId = 0;
int32_t gAppId = 0;
int32_t gCruId = 0;
int32_t gMilId = 0;
int32_t gMvtId = 0;
int32_t gSolId = 0;
int32_t gTitId = 0;
int32_t gCntId = 0;
int32_t gCndId = 0;
int32_t gArtId = 0;
int32_t gFouId = 0;
int32_t gPayIdNouv = 0;
int32_t gCatIdNouv = 0;
int32_t gAppIdNouv = 0;
int32_t gCruIdNouv = 0;
int32_t gMilIdNouv = 0;
int32_t gCntIdNouv = 0;
int32_t gFouIdNouv = 0;
int32_t gClaIdNouv = 0;
int32_t gTerIdNouv = 0;

void Selection_Clear()
{
    // gCliId, gSolIdSel and gCndId keep their values; a caller needing them at 0 must set them
    // itself.
    gPayId = gTerId = gClaId = gCatId = gAppId = gCruId = gMilId = gMvtId = gSolId = 0;
    gTitId = gCntId = gArtId = gFouId = 0;
    // gFouIdNouv is not reset with these.
    gPayIdNouv = gCatIdNouv = gAppIdNouv = gCruIdNouv = gMilIdNouv = gCntIdNouv = 0;
    gClaIdNouv = gTerIdNouv = 0;
}
