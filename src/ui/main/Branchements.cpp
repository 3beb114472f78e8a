// The windows that the program's commands open, by the name the commands give
// them: one line each, {name, opener}.
#include <utility>

#include "app/OuvreFenetres.h"
#include "app/Ouvreurs.h"
#include "import/ImpExp.h"
#include "inventory/FInvt01.h"
#include "labels/Fvadu52.h"
#include "labels/FvaduH.h"
#include "labels/FvaduN.h"
#include "pairing/FAMV01.h"
#include "pairing/FAMV02.h"
#include "pairing/FAMV04.h"
#include "pairing/FAMV06.h"
#include "pairing/Recette.h"
#include "racks/wizard/Assistant.h"
#include "racks/pickers/FvaduW2.h"
#include "racks/plans/FvaduW1.h"
#include "racks/plans/FvaduZ1.h"
#include "racks/plans/FvaduZ2.h"
#include "reports/Fvadu5.h"
#include "reports/Fvadu6.h"
#include "reports/Fvadu8.h"
#include "reports/FvaduA.h"
#include "reports/FvaduD.h"
#include "reports/Requetes.h"
#include "tasting/Fvadu21.h"
#include "tasting/Fvadu42.h"
#include "ui/consult/Consultation.h"
#include "ui/main/BteAprop.h"
#include "ui/main/BteHotLin.h"
#include "ui/main/Commandes.h"
#include "ui/main/Fvadu1.h"
#include "ui/main/FvaduE.h"
#include "ui/main/FvaduI.h"
#include "ui/main/FvaduQ.h"
#include "ui/main/FvaduS.h"
#include "ui/movements/Dialogues.h"
#include "ui/movements/Fvadu2.h"
#include "ui/movements/Fvadu31.h"
#include "ui/movements/Fvadu9.h"
#include "ui/refdata/Fvadu3.h"
#include "ui/refdata/Fvadu32.h"
#include "ui/refdata/FvaduF.h"
#include "ui/refdata/FvaduG.h"
#include "ui/refdata/FvaduJ.h"
#include "ui/refdata/FvaduO.h"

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

void Fvadu1_Branchements()
{
    static const bool fait = [] {
        const std::pair<const char*, Ouvreur> fenetres[] = {
            {"MFNou", principale(&Fvadu1::MFNou_Click)},
            {"MFOuv", principale(&Fvadu1::MFOuv_Click)},
            {"MFSauv", principale(&Fvadu1::MFSauv_Click)},
            {"MMUID", principale(&Fvadu1::MMUID_Click)},
            {"MMUser", principale(&Fvadu1::MMUser_Click)},
            {"MMChUser", principale(&Fvadu1::MMChUser_Click)},
            {"MMCompDB", principale(&Fvadu1::MMCompDB_Click)},
            {"MAHlp", principale(&Fvadu1::MAHlp_Click)},
            {"FvaduE", [] { FvaduE::Affiche(); }},
            {"BteAprop", [] { BteAprop::Affiche(); }},
            {"BteHotLin", [] { BteHotLin::Affiche(); }},
            {"FvaduS", [] { FvaduS::Affiche(); }},
            {"FvaduI", [] { FvaduI::Affiche(); }},
            {"FvaduQ", [] { FvaduQ::Affiche(); }},
            {"FInvt01", [] { FInvt01::Affiche(nullptr); }},
            {"ImpExp", [] { ImpExp::Affiche(nullptr); }},
            {"FvaduG", [] { FvaduG::Ouvre(nullptr); }},
            {"FvaduJ", [] { FvaduJ::Ouvre(nullptr); }},
            {"FvaduO", [] { FvaduO::Ouvre(nullptr, gSolIdSel); }},
            {"Fvadu5", [] { OuvrirFvadu5(nullptr); }},
            {"Fvadu6", [] { OuvrirFvadu6(nullptr); }},
            {"Fvadu8", [] { OuvrirFvadu8(nullptr); }},
            {"FvaduA", [] { OuvrirFvaduA(nullptr); }},
            {"FvaduD", [] { OuvrirFvaduD(nullptr); }},
            {"Fvadu2", [] { Ouvrir_Fvadu2(gSolIdSel, nullptr); }},
            {"Fvadu9", [] { Ouvrir_Fvadu9(gSolIdSel, nullptr); }},
            {"Fvadu31", [] { Ouvrir_Fvadu31(nullptr); }},
            {"FvaduB1", [] { Ouvrir_FvaduB1(nullptr); }},
            {"FvaduW3", [] { Ouvrir_FvaduW3(nullptr); }},
            {"FvaduH", [] { FvaduH::Ouvre(nullptr); }},
            {"FvaduN", [] { FvaduN::Ouvre(nullptr); }},
            {"Fvadu52", [] { Fvadu52::Ouvre(nullptr); }},
            {"FvaduW1", [] { FvaduW1::Ouvre(); }},
            {"FvaduZ1", [] { FvaduZ1::AfficheDepuisPile(); }},
            {"FvaduW2", [] { FvaduW2::Ouvre(); }},
            {"Fvadu3", [] { Fvadu3::Ouvre(nullptr); }},
            {"Fvadu32", [] { Fvadu32::Ouvre(nullptr); }},
            {"FvaduF", [] { FvaduF::Ouvre(nullptr); }},
            {"Fvadu21", [] { Ouvrir_Fvadu21(nullptr); }},
            {"Fvadu42", [] { Consulter_Fvadu42(nullptr); }},
            {"FAMV01", [] { Ouvrir_FAMV01(nullptr); }},
            {"FAMV02", [] { Ouvrir_FAMV02(nullptr); }},
            {"FAMV04", [] { Ouvrir_FAMV04(nullptr); }},
            {"FAMV06", [] { Ouvrir_FAMV06(nullptr); }},
        };
        for (const auto& [nom, ouvre] : fenetres)
            Ouvreur_Enregistre(QLatin1String(nom), ouvre);
        consult::EnregistreFenetres();
        // The two racks of the attribute-change window that asks for them.
        EnregistreOuvreur(QStringLiteral("FvaduZ2"), [](QWidget* appelant) {
            if (auto* f = qobject_cast<FvaduF*>(appelant))
                FvaduZ2::Affiche(f->LRng->currentText(), f->LNRng->currentText(), f);
        });
        Fvadu3::OuvreRecette = [](QWidget* parent) { Ouvrir_FAMV03(parent); };
        Fvadu3::OuvreAssistantRng = [](QWidget* parent) { Assistant_Lance(2, parent); };
        // The quit reminder counts the wines still to store.
        gRequeteEtatStd = [](int16_t ordre) { qqEtat_Std(ordre); };
        return true;
    }();
    (void)fait;
}
