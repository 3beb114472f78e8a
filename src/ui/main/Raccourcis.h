#pragma once
// The Ctrl + letter shortcuts of the main window, per language.
#include <QtCore/QString>

// The target of a letter (key code 65 to 90) in the table of a group (1 to 7)
// or, for 0, in the main table used while every group is closed: a header
// click area ("MnuI1" ... "MnuI7") or the click area of an item. Empty for a
// letter without target and for a language without tables.
QString CibleRaccourci(int groupe, const QString& langue, int touche);
