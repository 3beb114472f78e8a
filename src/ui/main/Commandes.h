#pragma once
// What the main window's commands hand to the windows they open, and how
// those windows are wired to the commands.
#include <QtCore/QString>
#include <cstdint>
#include <functional>

#include "base/EtatCommandes.h"
#include "base/Selection.h"

// Opens a window of another part of the program (or runs a command that
// belongs there): the main window's command table names it, and the command
// stops after its test while nothing is wired under that name.
#include "base/Ouvreurs.h"
// Wires (or, with an empty opener, unwires) a name.
void Fvadu1_Branche(const QString& nom, Ouvreur ouvreur);
// The opener wired under a name; nullptr when none.
const Ouvreur* Fvadu1_Ouvreur(const QString& nom);
// Wires every window of the program again (after a test removed them all).
void Fvadu1_BrancheTout();

// Language name of the help archives (the language file's "Lang0308lab").
extern QString gLangueAide;
// The help file and its archives' addresses, then the check that offers to
// download a missing help file. Replaceable; do nothing by default.
extern std::function<void()> gChargeAide;
extern std::function<void()> gVerifieAide;

// The stock query of the quit reminder, (sort order): fills the report rows and
// gNbLignesEtat for the report mode gModeEtat. Replaceable; does nothing by default.
extern std::function<void(int16_t)> gRequeteEtatStd;

// The name a new database gets from the save dialog (path and file title):
// ".Mdb" added to a name without a dot; true when it is a ".mdb" that does not
// exist, in any case of its letters.
bool NomNouvelleBase(QString& chemin, QString& titre);
// A new cellar file asked in the save dialog (its title, the path it starts
// from) until the name is one NomNouvelleBase takes; "" on cancel. Its title
// ("cave.Mdb") in `titre`.
QString DemandeNouvelleCave(const QString& titreDialogue, const QString& depart, QString* titre = nullptr);
// The current-user message: user name and access level.
QString TexteUtilisateur();
