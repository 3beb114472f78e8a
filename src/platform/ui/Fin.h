#pragma once
// Ending the program at once: no window is unloaded, nothing is saved.
// And the end of the session (the desktop's logout, a signal): the program
// ends within moments, with its quitting steps, whatever modal is open.
#include <functional>

namespace ui {

[[noreturn]] void EndProgram();
// Tests observe the end instead (the handler must not return: it throws).
void SetEndProgramHandler(std::function<void()> handler);

// What a test handler throws to unwind the routine that ended the program.
struct ProgramEnded {};

// SIGTERM and SIGHUP end the session: RequestEnd runs in the event loop, and
// quitSteps (the main window closed, the cellar with it) once every routine
// under way has returned to the main event loop, which is then left.
void InstallSessionEnd(std::function<void()> quitSteps);
// The session ends: the modals open are closed, and every modal asked from
// now on gives its cancel answer at once, without showing, so that the
// routines under way return to the event loop.
void RequestEnd();
bool EndRequested();
// The quitting steps given to InstallSessionEnd (none: nothing).
void RunQuitSteps();
// Tests start over.
void ResetEnd();

}  // namespace ui
