// How the program lives with the link to a server cellar when it fails: the
// windows stay drawn while the server is waited for, the user is asked once
// whether to try again while it cannot be reached, and the saves a lost
// connection left unknown are settled as soon as it answers again.
#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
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

// Given up by the user on another session's hold: what he did is not asked
// about again, nor kept waiting long by another's lock, until the event loop
// runs.
bool g_abandonAttente = false;

void AttenteRendue()
{
    g_abandonAttente = false;
    if (!gCnx || !gCnx->IsOpen() || gCnx->IsLost())
        return;
    // Set inside a transaction, it would go with its rollback.
    if (gCnx->InTransaction()) {
        QTimer::singleShot(50, &AttenteRendue);
        return;
    }
    try {
        gCnx->SetLockWait(-1);
    } catch (const std::exception&) {
        // Lost: opened again with the whole wait.
    }
}

[[maybe_unused]] const bool g_lienBranche =
    (adodb::SetServerHooks(&ui::RepaintWindows, &DemandeReprise, &RegleJetonsEnSuspens), true);

}  // namespace

adodb::HeldAnswer DemandeAttenteTenue(const vb::Error& refus, const std::function<QStringList()>& tenants)
{
    // Bookkeeping, or another thread: nobody to ask.
    if (!ReconnexionDemandable() || !QCoreApplication::instance() ||
        QThread::currentThread() != QCoreApplication::instance()->thread())
        return adodb::HeldAnswer::Raise;
    const int question = CleQuestionDAttente();
    if (question == kQuestionDeLAppelant || (question == 0 && OperationGardee()))
        return adodb::HeldAnswer::Raise;
    if (g_abandonAttente)
        return adodb::HeldAnswer::GiveUp;
    const QStringList qui = tenants();
    const QString tenue = refus.write ? TexteTenue(qui, kTexteLignesTenuesPar, kTexteLignesTenues)
                                      : TexteTenue(qui, kTexteLectureTenuePar, kTexteLectureTenue);
    const int cle = question != 0 ? question : refus.write ? kTexteSaisieGardee : kTexteReessayer;
    // The hourglass of what waited set aside meanwhile.
    const int pointeur = ui::MousePointer();
    ui::SetMousePointer(0);
    const bool encore = AffMessage(tenue + QStringLiteral("\r\n") + TexteProgramme(cle),
                                   ui::vbRetryCancel | ui::vbExclamation) == ui::vbRetry;
    ui::SetMousePointer(pointeur);
    if (encore)
        return adodb::HeldAnswer::Again;
    // The rest of what he did waits for nobody, until the event loop runs
    // (set outside a transaction, whose rollback would take it back).
    g_abandonAttente = true;
    try {
        if (gCnx && gCnx->IsOpen() && !gCnx->InTransaction())
            gCnx->SetLockWait(1);
    } catch (const std::exception&) {
    }
    QTimer::singleShot(0, &AttenteRendue);
    return adodb::HeldAnswer::GiveUp;
}

// Named on the link line of whatever links db (its CMakeLists.txt): the
// program gets this file though nothing calls it.
extern "C" void vadu_lien_serveur() {}
