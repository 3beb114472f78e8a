#pragma once
// Hands an address (web page, file, "MailTo:" link) to the desktop. Errors
// are ignored: a shell that cannot open it shows nothing.
#include <QtCore/QString>
#include <functional>

namespace ui {

void ShellOpen(const QString& adresse);
// Replaces the desktop (tests record the addresses); an empty handler restores it.
void SetShellHandler(std::function<void(const QString&)> handler);

}  // namespace ui
