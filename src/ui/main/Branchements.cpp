// The windows that the main window's commands open, by the name its command
// table gives them: one line each, {name, opener}.
#include <map>

#include "import/ImpExp.h"
#include "inventory/FInvt01.h"
#include "ui/main/Commandes.h"
#include "ui/refdata/FvaduG.h"
#include "ui/refdata/FvaduJ.h"
#include "ui/refdata/FvaduO.h"

std::map<QString, Ouvreur>& Fvadu1_Branchements()
{
    static std::map<QString, Ouvreur> b = {
        {QStringLiteral("FInvt01"), [] { FInvt01::Affiche(nullptr); }},
        {QStringLiteral("ImpExp"), [] { ImpExp::Affiche(nullptr); }},
        {QStringLiteral("FvaduG"), [] { FvaduG::Ouvre(nullptr); }},
        {QStringLiteral("FvaduJ"), [] { FvaduJ::Ouvre(nullptr); }},
        {QStringLiteral("FvaduO"), [] { FvaduO::Ouvre(nullptr, gSolIdSel); }},
    };
    return b;
}
