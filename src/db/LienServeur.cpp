// How the program lives with the link to a server cellar when it fails: the
// windows stay drawn while the server is waited for, the user is asked once
// whether to try again while it cannot be reached, and the saves a lost
// connection left unknown are settled as soon as it answers again.
#include <QtCore/QTimer>

#include "base/MVadu1.h"
#include "base/Messages.h"
#include "db/Connexion.h"
#include "db/TableSet.h"
#include "platform/adodb/Engine.h"
#include "platform/ui/Application.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Error.h"

namespace {

// Given up by the user: not asked again until the event loop runs (one
// question for one thing the user did).
bool g_abandon = false;

bool DemandeReprise(const vb::Error& e)
{
    if (g_abandon || !ReconnexionDemandable())
        return false;
    const JetonSauvegarde* jeton = JetonEnCours();
    // A server that answers but lets no connection more in is not said unreachable:
    // which limit, and what frees a connection.
    const adodb::LoginCheck refus = adodb::LoginRefusalOf(e);
    const bool limite = refus.failure != adodb::LoginFailure::None;
    const QString pourquoi = limite ? TexteEchecServeur(gCnx ? gCnx->File() : gFicPath, refus)
                                    : TexteProgramme(kTexteServeurInjoignable);
    const QString ligne = QStringLiteral("\r\n");
    QString texte;
    if (jeton && jeton->Incertain())
        texte = (limite ? TexteProgramme(kTexteSauvegardeIncertaineRefus) + ligne + pourquoi
                        : TexteProgramme(kTexteSauvegardeIncertaine)) +
                ligne + TexteProgramme(kTexteSaisieGardee);
    else if (jeton)
        texte = TexteProgramme(kTexteConnexionPerdue) + ligne + pourquoi + ligne + TexteProgramme(kTexteSaisieGardee);
    else
        texte = TexteProgramme(kTexteConnexionPerdueLecture) + ligne + pourquoi + ligne + TexteProgramme(kTexteReessayer);
    if (ui::MsgBox(texte, ui::vbRetryCancel | ui::vbExclamation, TitreMessage()) == ui::vbRetry)
        return true;
    g_abandon = true;
    QTimer::singleShot(0, [] { g_abandon = false; });
    return false;
}

[[maybe_unused]] const bool g_lienBranche =
    (adodb::SetServerHooks(&ui::RepaintWindows, &DemandeReprise, &RegleJetonsEnSuspens), true);

}  // namespace

// Named on the link line of whatever links db (its CMakeLists.txt): the
// program gets this file though nothing calls it.
extern "C" void vadu_lien_serveur() {}
