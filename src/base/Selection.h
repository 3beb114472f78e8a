#pragma once
// The current selection: ids of the wine being worked on (0: nothing chosen).
#include <cstdint>
#include <memory>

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

// The selection as a window shows it: the ids above and the current records
// of its wine, stock line, owner, classification, supplier, tasting sheet,
// label and comment. A window that opens another keeps it, and puts it back
// when it comes back, whatever the other window chose or cleared.
class SelectionGardee {
public:
    SelectionGardee();  // the values now
    void Retablit() const;

private:
    struct Valeurs;
    std::shared_ptr<const Valeurs> m_valeurs;
};
