#pragma once
// What the messages of this library ask of the libraries above it, which
// answer once they are linked into the program: the error window shows a
// report, the data layer tells the state of the open cellar. Plain function
// pointers, set while the program's statics are made, before main.
// Unanswered, a report goes to the log and every question about the cellar
// answers no (and names nobody).
#include <QtCore/QStringList>

namespace rappels {

// Shows gErreur to the user and returns when he closed it.
using MontreRapport = void (*)();

// The open cellar, for the sentence of a refused write or a busy file.
struct EtatCave {
    // A backup of the open cellar runs, in this process or another.
    bool (*sauvegardeEnCours)() = nullptr;
    // Found damaged after its opening.
    bool (*endommagee)() = nullptr;
    // A backup opened to be looked at, not a data file.
    bool (*sauvegardeRegardee)() = nullptr;
    // The user may write some tables only (level "ECR").
    bool (*droitsParTable)() = nullptr;
    // A cellar is open.
    bool (*ouverte)() = nullptr;
    // Who holds what its connection's last wait was refused for, as the
    // server names them (Connection::HoldersOfLastWait: asked once).
    QStringList (*tenantsAttente)() = nullptr;
};

void InstalleMontreRapport(MontreRapport montre);
void InstalleEtatCave(const EtatCave& etat);

// Used by the messages.
void Montre();
bool SauvegardeEnCours();
bool CaveEndommagee();
bool SauvegardeRegardee();
bool DroitsParTable();
bool CaveOuverte();
QStringList TenantsDerniereAttente();

}  // namespace rappels
