#pragma once
// Repairs of data files made by older versions, run when their tables open.

// The wine table gains its column Eff_Chk when it lacks it.
void UpgradeCruEffChk();

// Placements in rows past "Z" take the labels those rows have now ("AA" …)
// in place of the older ones ("[" …). A file that cannot be written keeps
// them: the rack windows read both.
void UpgradeRDtLig();

// The cells of the racks take one bottle each, whoever writes: an older file
// gains the unique index on the rack and cell. Placements sharing a cell
// with an earlier one are unplaced first (the earliest stays), listed in a
// file beside the cellar and told. A file that cannot be written keeps its
// rows: the windows check every cell before they write.
void UpgradeRDtCase();
