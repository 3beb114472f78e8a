#pragma once
// Repairs of data files made by older versions, run when their tables open.

// The wine table gains its column Eff_Chk when it lacks it.
void UpgradeCruEffChk();
