#pragma once
// Ending the program at once: no window is unloaded, nothing is saved.
#include <functional>

namespace ui {

[[noreturn]] void EndProgram();
// Tests observe the end instead (the handler must not return: it throws).
void SetEndProgramHandler(std::function<void()> handler);

// What a test handler throws to unwind the routine that ended the program.
struct ProgramEnded {};

}  // namespace ui
