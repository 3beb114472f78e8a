#pragma once
// A line over the active window telling how far a long operation went while
// it holds the main thread: painted at once, without handling any event, so
// that nothing else runs meanwhile.
#include <QtCore/QString>

namespace ui {

void MontreAvancement(const QString& texte);
void CacheAvancement();
// The text shown, empty when none is.
QString AvancementAffiche();

}  // namespace ui
