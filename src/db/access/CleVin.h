#pragma once
// The key of a wine: the ids every row about a wine repeats.
#include <cstdint>

// Country, region, colour, appellation, wine and vintage. The records keyed
// by a wine (stock lines, movements, classification links, comments, tasting
// sheets, labels, pairings) take these fields from it, under the same names.
struct CleVin {
    int32_t Pay_Id = 0;
    int32_t Ter_Id = 0;
    int32_t Cat_Id = 0;
    int32_t App_Id = 0;
    int32_t Cru_Id = 0;
    int32_t Mil_Id = 0;
};
