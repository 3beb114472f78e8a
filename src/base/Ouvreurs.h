#pragma once
// Windows opened by name from other windows' commands. Each window's library
// registers how its window opens; a command whose window has no opener yet is
// disabled. Tests register recording openers.
#include <QtCore/QString>
#include <functional>

using Ouvreur = std::function<void()>;

// Replaces any opener of that name; an empty function removes it.
void Ouvreur_Enregistre(const QString& nom, Ouvreur ouvre);
bool Ouvreur_Existe(const QString& nom);
// The opener of that name, nullptr when none.
const Ouvreur* Ouvreur_Trouve(const QString& nom);
// Forgets every opener (tests start from none).
void Ouvreur_ToutRetirer();
// Opens the window; false when it has no opener.
bool Ouvreur_Ouvre(const QString& nom);
