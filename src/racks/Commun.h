#pragma once
// What the rack windows share: captions, plurals, the message of an unusable
// layout and the picture of a legend swatch.
#include <QtCore/QString>
#include <QtGui/QPixmap>

class QWidget;

// Text of a key with its section ("FvaduZ1194mes").
QString TexteCasier(const QString& cle);
// Plural of a count word: Italian "e" for the last letter; Dutch "sen"
// (added, or in place of the last letter when remplaceNeerlandais); else "s".
QString PlurielCasier(const QString& mot, bool remplaceNeerlandais);
// Message key 1194 of the window under its title key 0562.
void MessageRangementIllisible(const QString& section);
// A small disc in a cell colour (0x00BBGGRR) for a legend.
QPixmap PastilleCouleur(int32_t bgr, int taillePx = 14);
