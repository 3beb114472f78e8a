#pragma once
// The start routine and the end of the program, above every library they use.

// The start routine; returns false when this process must end at once
// (another instance runs and was handed the file asked for), with the status
// gCodeSortie (1 when the running instance could not take the file).
bool Main();
// The end of the desktop session (SIGTERM, SIGHUP) ends the program with
// FinDeSession, from wherever it is (a message, a dialog, the login).
void InstalleFinDeSession();
// The Quit path without questions: no backup is offered; the main window
// saves its place and closes the cellar; the instance key is given up.
void FinDeSession();
// Unloads every loaded window but the main window.
void FermeFenetres();
