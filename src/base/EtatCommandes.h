#pragma once
// What the windows tell the main window's commands, and what those commands
// hand to the windows they open.
#include <QtCore/QString>

// Recompute the main window's commands at its next activation.
extern bool gRafMenu;
// Whether a table the main window's commands follow was filled or emptied
// since it last enabled them; set while the main window is loaded.
extern bool (*gCommandesPerimees)();
// A new file is being given its first account.
extern bool gNouvBase;
extern QString gRafMenuCar;  // "1": the same request
// The main window is closing.
extern bool gFinProg;
// Price column of the report window: false unit price, true value of the bottles.
extern bool gPrixValeur;
// "M": the list-entry window works in modify mode.
extern QString gModeLib;
