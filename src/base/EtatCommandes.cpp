/*
 * Start values of the shared window state; gCommandesPerimees is null until set.
 */
#include "base/EtatCommandes.h"

bool gRafMenu = false;
bool (*gCommandesPerimees)() = nullptr;
bool gNouvBase = false;
QString gRafMenuCar = QStringLiteral("0");
bool gFinProg = false;
bool gPrixValeur = false;
QString gModeLib;
