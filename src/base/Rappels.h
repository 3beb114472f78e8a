#pragma once
// What the messages of this library ask of the libraries above it, which
// answer once they are linked into the program: the error window shows a
// report. Plain function pointers, set while the program's statics are made,
// before main. Unanswered, a report goes to the log.
namespace rappels {

// Shows gErreur to the user and returns when he closed it.
using MontreRapport = void (*)();

void InstalleMontreRapport(MontreRapport montre);

// Used by the messages.
void Montre();

}  // namespace rappels
