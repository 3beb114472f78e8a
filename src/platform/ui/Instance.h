#pragma once
// One running instance per user: a new start hands over to the running one.
#include <QtCore/QString>
#include <functional>

namespace ui {

// True when another process already holds the key: it has been asked to come
// to the front. Otherwise this process holds the key from now on and calls
// onActivate whenever a later start asks for it.
bool AnotherInstanceRunning(const QString& key, std::function<void()> onActivate);
// Gives the key up (tests, end of the program).
void ReleaseInstance();

}  // namespace ui
