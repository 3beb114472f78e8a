#include "app/EcritureReprise.h"

#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "db/Connexion.h"
#include "db/TableSet.h"
#include "platform/adodb/Connection.h"
#include "platform/adodb/Engine.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Error.h"

namespace {
// The question after a save that recorded nothing: what was typed is kept, try again?
bool RepriseDemandee(int cle)
{
    return ui::MsgBox(TexteProgramme(cle) + QStringLiteral("\r\n") + TexteProgramme(kTexteSaisieGardee),
                      ui::vbRetryCancel | ui::vbExclamation, gTitreAppli) == ui::vbRetry;
}

// On a server, a unique key that refuses the save's row was taken by another
// user's save since this one read it free (a file cellar's save holds the
// file from its first read, where such a key is a fault of the save).
bool CleDejaPrise(const vb::Error& e)
{
    return adodb::FaultOf(e) == adodb::Fault::Constraint && gCnx && adodb::IsServerAddress(gCnx->File());
}
}  // namespace

bool EcritAvecReprise(const std::function<void()>& ecrire, const std::function<void()>& relire,
                      RapportEcriture& r)
{
    auto texte = [&r](const char* cle) { return Lire_Lang(r.section + QLatin1String(cle)); };
    // One token for the save the user asked for, over all its runs: it is never recorded twice.
    JetonSauvegarde jeton;
    bool reprise = true;   // the run again without asking, not used yet
    bool connecte = true;  // false: lost, and not opened again yet
    for (;;) {
        try {
            if (!connecte || jeton.Incertain()) {
                ReconnecteCave();
                connecte = true;
            }
            // A run cut at its COMMIT may have gone through: the token says so before anything is written.
            if (jeton.Incertain()) {
                if (jeton.Enregistre()) {
                    AffMessage(TexteProgramme(kTexteEnregistreMalgrePerte), 64, QString());
                    return true;
                }
                relire();
            }
            ecrire();
            return true;
        } catch (const vb::Error& e) {
            if (ConnexionPerdue(e)) {
                // Connected again at once where the server answers; the user retries when it does.
                connecte = false;
                try {
                    ReconnecteCave();
                    connecte = true;
                    if (jeton.Incertain() && jeton.Enregistre()) {
                        AffMessage(TexteProgramme(kTexteEnregistreMalgrePerte), 64, QString());
                        return true;
                    }
                } catch (const std::exception&) {
                }
                relire();
                if (!RepriseDemandee(jeton.Incertain() ? kTexteSauvegardeIncertaine : kTexteConnexionPerdue))
                    return false;
                reprise = true;
                continue;
            }
            // Another user's save won, the cellar was busy, or a row changed: once more from the input.
            const bool conflit = ConflitEcriture(e);
            const bool reessai =
                conflit || e.number == vb::ErrDbUnspecified || e.number == vb::ErrDbConcurrency;
            if ((reessai || CleDejaPrise(e)) && reprise) {
                reprise = false;
                relire();
                continue;
            }
            if (conflit) {
                if (!RepriseDemandee(kTexteConflitEcriture))
                    return false;
                reprise = true;
                relire();
                continue;
            }
            if (r.remonteAutres)
                throw;
            if (e.number == vb::ErrDbPermission) {
                AffMessage(r.section.isEmpty() ? TexteErreurUtilisateur(e) : texte("1102mes"), 64, QString());
                return false;
            }
            if (reessai) {
                const QString commentaire = !r.section.isEmpty() && gLogin
                                                ? texte("1120mes") + QStringLiteral("\r\n") + r.etape
                                                : QStringLiteral("System error ") + r.etape;
                Rapport_Erreur(e, r.module, r.procedure, gFicPath, r.table,
                               QStringLiteral("Transaction_Error"), 0, commentaire);
                return false;
            }
            // A graver failure (a constraint, a full disk) is reported as such; the
            // window stays open with the user's input.
            Rapport_Erreur(e, r.module, r.procedure, gFicPath, r.table, r.labelGrave, -1,
                           r.prefixeGrave ? QStringLiteral("System error ") + r.etape : r.etape);
            return false;
        } catch (const std::exception& e) {
            if (r.remonteAutres)
                throw;
            Rapport_Erreur(e, r.module, r.procedure, gFicPath, r.table, r.labelGrave, -1, r.etape);
            return false;
        }
    }
}

bool EcritAvecReprise(const std::function<void()>& ecrire)
{
    RapportEcriture r;
    r.remonteAutres = true;
    return EcritAvecReprise(
        ecrire, [] {}, r);
}

bool EcritEnTransaction(const std::function<void()>& ecrire)
{
    return EcritAvecReprise([&ecrire] {
        Transaction t;
        ecrire();
        t.Commit();
    });
}
