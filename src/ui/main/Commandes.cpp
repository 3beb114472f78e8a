/*
 * Holds the main window's replaceable hooks, empty by default, and registers or finds openers by
 * name.
 */
#include "ui/main/Commandes.h"

#include "base/Ouvreurs.h"

#include <map>

QString gLangueAide;
std::function<void()> gChargeAide = [] {};
std::function<void()> gVerifieAide = [] {};
std::function<void(int16_t)> gRequeteEtatStd = [](int16_t) {};

// Registers the program's windows with the openers by name, once.
void Fvadu1_Branchements();

void Fvadu1_Branche(const QString& nom, Ouvreur ouvreur)
{
    // The program's own openers go in first, so their single registration cannot come after this
    // one.
    Fvadu1_Branchements();
    Ouvreur_Enregistre(nom, std::move(ouvreur));
}

const Ouvreur* Fvadu1_Ouvreur(const QString& nom)
{
    Fvadu1_Branchements();
    return Ouvreur_Trouve(nom);
}
