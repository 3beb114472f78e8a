#pragma once
// One running instance per user: a new start hands over to the running one.
#include <QtCore/QString>
#include <functional>

namespace ui {

// True when another process already holds the key: it has been handed
// `request` (a file to open; empty: only come to the front) and `answer` holds
// what it said back ("" when it took the request, or said nothing in time).
// Otherwise this process holds the key from now on and calls onRequest with
// each later start's request, sending back what it returns.
bool AnotherInstanceRunning(const QString& key, const QString& request, QString* answer,
                            std::function<QString(const QString& request)> onRequest);
// Gives the key up (tests, end of the program).
void ReleaseInstance();

}  // namespace ui
