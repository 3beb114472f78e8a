#pragma once
// Help contexts of the windows whose page is not named by a number of their
// own, and the page file of any context.
#include <QtCore/QString>

// The rack wizard's three steps.
inline constexpr int kAideAssistantCasier = 1320;
// The entry and exit cell pickers.
inline constexpr int kAideChoixCases = 1321;
// Storing a stock line in racks and freeing its places.
inline constexpr int kAideRangementLigne = 1322;
// The tasting-sheet editor and viewer.
inline constexpr int kAideDegustation = 1300;

// The file name of a context's page in a help folder ("1100.html",
// "FvaduZ.html"); empty for 0 and the main window's 1001, whose page is the index.
QString FichierAide(int contexte);
