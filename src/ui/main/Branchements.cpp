// The windows that the program's commands open, by the name the commands give
// them: one line each, {name, opener}.
#include <utility>

#include "app/OuvreFenetres.h"
#include "base/Ouvreurs.h"
#include "db/access/Rng.h"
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
#include "ui/refdata/FvaduK.h"
#include "ui/refdata/FvaduO.h"

namespace {
// A command of the main window itself.
Ouvreur principale(void (Fvadu1::*commande)())
{
    // The main window is looked up on each call, not when the opener is made, so the table can be
    // filled before that window exists. When Forme finds no Fvadu1, the command does nothing.
    return [commande] {
        if (auto* f = qobject_cast<Fvadu1*>(FormBase::Forme(QStringLiteral("Fvadu1"))))
            (f->*commande)();
    };
}
}  // namespace

// Has no guard of its own: each call registers the whole set again, which brings back openers
// removed since the last one. Fvadu1_Branchements is the entry that runs it a single time.
void Fvadu1_BrancheTout()
{
    // Windows only the main window opens.
    const std::pair<const char*, Ouvreur> fenetres[] = {
        {"MFNou", principale(&Fvadu1::MFNou_Click)},
        {"MFOuv", principale(&Fvadu1::MFOuv_Click)},
        {"MFOuvSrv", principale(&Fvadu1::MFOuvSrv_Click)},
        {"MFCopSrv", principale(&Fvadu1::MFCopSrv_Click)},
        {"MFCopFic", principale(&Fvadu1::MFCopFic_Click)},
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
        // The reference currency of a new cellar (gDevise.DevCod).
        {"FvaduK", [] { ChoixDeviseReference(); }},
        {"FInvt01", [] { FInvt01::Affiche(nullptr); }},
        {"ImpExp", [] { ImpExp::Affiche(nullptr); }},
        {"FvaduG", [] { FvaduG::Ouvre(nullptr); }},
        {"FvaduJ", [] { FvaduJ::Ouvre(nullptr); }},
        {"Fvadu5", [] { OuvrirFvadu5(nullptr); }},
        {"Fvadu6", [] { OuvrirFvadu6(nullptr); }},
        {"Fvadu8", [] { OuvrirFvadu8(nullptr); }},
        {"FvaduA", [] { OuvrirFvaduA(nullptr); }},
        {"FvaduD", [] { OuvrirFvaduD(nullptr); }},
        {"Fvadu31", [] { Ouvrir_Fvadu31(nullptr); }},
        {"FvaduW1", [] { FvaduW1::Ouvre(); }},
        {"Fvadu3", [] { Fvadu3::Ouvre(nullptr); }},
        {"Fvadu32", [] { Fvadu32::Ouvre(nullptr); }},
        {"Fvadu21", [] { Ouvrir_Fvadu21(nullptr); }},
        {"FAMV01", [] { Ouvrir_FAMV01(nullptr); }},
        {"FAMV02", [] { Ouvrir_FAMV02(nullptr); }},
        {"FAMV04", [] { Ouvrir_FAMV04(nullptr); }},
        {"FAMV06", [] { Ouvrir_FAMV06(nullptr); }},
    };
    // The name is the key that Fvadu1_Ouvreur looks up, so it must match the one the command
    // gives. These openers take no argument; where the opening function wants a pointer, the
    // lambda passes nullptr.
    for (const auto& [nom, ouvre] : fenetres)
        Ouvreur_Enregistre(QLatin1String(nom), ouvre);
    // Windows other windows open too, on their line, with the caller to give
    // back (none from the main window).
    const std::pair<const char*, OuvreurFenetre> surLigne[] = {
        {"Fvadu2", [](QWidget* a) { Ouvrir_Fvadu2(gSolIdSel, a); }},
        {"Fvadu9", [](QWidget* a) { Ouvrir_Fvadu9(gSolIdSel, a); }},
        {"FvaduO", [](QWidget* a) { FvaduO::Ouvre(a, gSolIdSel); }},
        {"FvaduB1", [](QWidget*) { Ouvrir_FvaduB1(nullptr); }},
        {"FvaduW3", [](QWidget*) { Ouvrir_FvaduW3(nullptr); }},
        {"FvaduW2", [](QWidget*) { FvaduW2::Ouvre(); }},
        {"FvaduH", [](QWidget* a) { FvaduH::Ouvre(a); }},
        {"FvaduN", [](QWidget* a) { FvaduN::Ouvre(a); }},
        {"Fvadu52", [](QWidget* a) { Fvadu52::Ouvre(a); }},
        {"FvaduZ1", [](QWidget* a) { FvaduZ1::AfficheDepuisPile(a); }},
        {"FvaduF",
         [](QWidget* a) {
             // With a calling window the form opens on that window's line; from the main window,
             // where the pointer is null, it opens by itself.
             if (a)
                 FvaduF::OuvreSurLigne(a);
             else
                 FvaduF::Ouvre(nullptr);
         }},
        {"Fvadu42",
         [](QWidget* a) {
             // Two entry points share this name, and the presence of a caller alone decides
             // between them.
             if (a)
                 Ouvrir_Fvadu42(a);
             else
                 Consulter_Fvadu42(nullptr);
         }},
        {"FAMV03", [](QWidget* a) { Ouvrir_FAMV03(a); }},
        // The change of a stored rack, from its name in gRng.
        {"FvaduX", [](QWidget* a) { Assistant_ModifieCasier(gRng.Nom.trimmed(), a); }},
        // The racks of the attribute-change window that asks for them.
        {"FvaduZ2",
         [](QWidget* a) {
             // The two lists are fields of FvaduF, so the cast guards their use: with a null
             // caller, or a window of another class, nothing opens. Their texts are read at the
             // call and so follow the current choice.
             if (auto* f = qobject_cast<FvaduF*>(a))
                 FvaduZ2::Affiche(f->LRng->currentText(), f->LNRng->currentText(), f);
         }},
    };
    // These openers receive the calling window. Those that use gSolIdSel or gRng read them when
    // they run, not here, so the selection must be set before the window is asked for.
    for (const auto& [nom, ouvre] : surLigne)
        EnregistreOuvreur(QLatin1String(nom), ouvre);
    consult::EnregistreFenetres();
    // The quit reminder counts the wines still to store.
    gRequeteEtatStd = [](int16_t ordre) { qqEtat_Std(ordre); };
}

// Fvadu1_Branche and Fvadu1_Ouvreur call this first, so the openers are there whoever asks first.
void Fvadu1_Branchements()
{
    // A local static is initialised on the first pass only, and later calls just check it. Openers
    // removed afterwards do not come back this way; that takes a direct call of
    // Fvadu1_BrancheTout.
    static const bool fait = [] {
        // Nothing run from here may call Fvadu1_Branche or Fvadu1_Ouvreur: they would enter this
        // function again during the initialisation, which C++ leaves undefined. The tables go
        // through the registering functions directly.
        Fvadu1_BrancheTout();
        return true;
    }();
    (void)fait;
}
