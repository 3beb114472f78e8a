#pragma once
// The Click of a list as the original run time fires it: on every change of
// its choice, by code or by the user, and also when the user picks the entry
// already chosen (Qt is silent then).
#include <functional>

class QComboBox;
class QObject;

namespace ui {

// Runs click on each of those; the connections live as long as context.
void ConnectClick(QComboBox* list, QObject* context, const std::function<void()>& click);

}  // namespace ui
