// The windows that the main window's commands open, by the name its command
// table gives them: one line each, {name, opener}.
#include <map>

#include "ui/main/BteAprop.h"
#include "ui/main/BteHotLin.h"
#include "ui/main/Commandes.h"
#include "ui/main/FvaduE.h"
#include "ui/main/Fvadu1.h"
#include "ui/main/FvaduI.h"
#include "ui/main/FvaduQ.h"
#include "ui/main/FvaduS.h"

namespace {
// A command of the main window itself.
Ouvreur principale(void (Fvadu1::*commande)())
{
    return [commande] {
        if (auto* f = qobject_cast<Fvadu1*>(FormBase::Forme(QStringLiteral("Fvadu1"))))
            (f->*commande)();
    };
}
}  // namespace

std::map<QString, Ouvreur>& Fvadu1_Branchements()
{
    static std::map<QString, Ouvreur> b = {
        {QStringLiteral("MFNou"), principale(&Fvadu1::MFNou_Click)},
        {QStringLiteral("MFOuv"), principale(&Fvadu1::MFOuv_Click)},
        {QStringLiteral("MFSauv"), principale(&Fvadu1::MFSauv_Click)},
        {QStringLiteral("MMUID"), principale(&Fvadu1::MMUID_Click)},
        {QStringLiteral("MMUser"), principale(&Fvadu1::MMUser_Click)},
        {QStringLiteral("MMChUser"), principale(&Fvadu1::MMChUser_Click)},
        {QStringLiteral("MMCompDB"), principale(&Fvadu1::MMCompDB_Click)},
        {QStringLiteral("MAHlp"), principale(&Fvadu1::MAHlp_Click)},
        {QStringLiteral("FvaduE"), [] { FvaduE::Affiche(); }},
        {QStringLiteral("BteAprop"), [] { BteAprop::Affiche(); }},
        {QStringLiteral("BteHotLin"), [] { BteHotLin::Affiche(); }},
        {QStringLiteral("FvaduS"), [] { FvaduS::Affiche(); }},
        {QStringLiteral("FvaduI"), [] { FvaduI::Affiche(); }},
        {QStringLiteral("FvaduQ"), [] { FvaduQ::Affiche(); }},
    };
    return b;
}
