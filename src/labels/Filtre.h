#pragma once
// Filters of the file dialogs as the language files write them.
#include <QtCore/QString>

// "Pictures|*.bmp;*.jpg|All files|*.*" becomes Qt's
// "Pictures (*.bmp *.jpg);;All files (*)".
QString FiltreDialogue(const QString& filtre);
