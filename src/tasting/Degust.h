#pragma once
// Queries and helpers of the tasting sheets that the windows and the printout share.
#include <QtCore/QString>

namespace ui {
class ListSink;
}

// Colours of the current owner's sheets of the chosen wine (selection ids).
void ListeCatCruDeg(ui::ListSink& liste);
// Vintages of the current owner's sheets of the chosen wine and colour, newest first.
void ListeMilCruDeg(ui::ListSink& liste);

// The box characters of the symbol font "Wingdings 2" as Unicode glyphs:
// 152 a crossed box, 162 a ticked box, 153 and 163 an empty box.
QString CaractereWingdings2(int code);
