#pragma once
// Qt's own texts (standard buttons, file dialogs) in the program's language.
#include <QtCore/QString>

namespace ui {

// Installs Qt's translations for a language code ("fr", "es"...), replacing
// those installed before; English, or a language Qt has no file for, keeps
// Qt's built-in English. Returns whether a translation was installed.
bool InstallQtTranslations(const QString& code);

}  // namespace ui
