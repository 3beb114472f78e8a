#pragma once
// Opening a file, a web page or a mail link with the desktop's default
// application. Tests replace the handler to record what was asked.
#include <QtCore/QString>
#include <functional>

namespace ui {

// True when the desktop took it; false for a file no program of the desktop
// opens.
bool ShellOpen(const QString& cible);
// Replaces how ShellOpen works; an empty function gives the desktop back.
void setShellOpenHandler(std::function<bool(const QString&)> handler);

}  // namespace ui
