#pragma once
// Repairs of data files made by older versions, run when their tables open.

// The wine table gains its column Eff_Chk when it lacks it.
void UpgradeCruEffChk();

// Placements in rows past "Z" take the labels those rows have now ("AA" …)
// in place of the older ones ("[" …). A file that cannot be written keeps
// them: the rack windows read both.
void UpgradeRDtLig();
