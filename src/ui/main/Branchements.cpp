// The windows that the main window's commands open, by the name its command
// table gives them: one line each, {name, opener}.
#include <map>

#include "ui/main/Commandes.h"

std::map<QString, Ouvreur>& Fvadu1_Branchements()
{
    static std::map<QString, Ouvreur> b = {
    };
    return b;
}
