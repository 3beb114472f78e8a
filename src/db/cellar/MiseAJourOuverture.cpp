// An older cellar's design brought up to date as it opens.
#include "db/cellar/Ouverture.h"

#include "base/Messages.h"
#include "db/Connexion.h"
#include "db/Sauvegarde.h"
#include "db/Schema.h"
#include "db/TableSet.h"
#include "db/cellar/Copie.h"
#include "db/cellar/EtapesOuverture.h"
#include "db/cellar/Upgrade.h"
#include "platform/ui/Modal.h"

#include <optional>

using namespace ouverture;

namespace {

// A file's design and its record of steps made true to what it holds: no step
// after the last one that changes a file, whatever release recorded it.
void AccordeAuDesign(adodb::Connection& cnx, int version)
{
    const QString record = QLatin1String(db::kTableMiseAJour);
    bool enTrop = false;
    try {
        enTrop = cnx.Scalar(QStringLiteral("SELECT 1 FROM %1 WHERE version > ? LIMIT 1").arg(record),
                            {db::kVersionDesignFichier})
                     .isValid();
    } catch (const vb::Error&) {
        // No record yet.
    }
    if (version == db::kVersionDesignFichier && !enTrop)
        return;
    EnTransaction(cnx, [&] {
        db::NoteVersionDesign(cnx, db::kVersionDesignFichier);
        cnx.Execute(QStringLiteral("DELETE FROM %1 WHERE version > ?").arg(record), {db::kVersionDesignFichier});
    });
}

}  // namespace

namespace ouverture {

// An older file's design brought up to this program's, on a connection of
// its own to the data file, before its families open; then checked as this
// program's design. Raises RefusOuverture when it cannot be (nothing changed
// by the step that failed).
void MetAJourFichier(const QString& fichier, int32_t proprietaire)
{
    ContexteMiseAJour ctx;
    ctx.proprietaire = proprietaire;
    ctx.fichier = fichier;
    ctx.copieSecurite = [&fichier] { return DB_Backup(fichier, false); };
    ResultatMiseAJour r;
    {
        adodb::Connection cnx;
        cnx.Open(fichier);
        const int version = VersionDesign(cnx);
        // A newer design, which the check refused.
        if (version > db::kVersionDesign)
            return;
        // Up to date, or raised by an earlier release's step of server cellars
        // only: the design it holds recorded again, with no record of a step it
        // does not hold, so that every release since design 11 opens it and
        // runs its own steps as on a file it never saw. Not written (read only,
        // another program reading it), read as up to date all the same.
        if (version >= db::kVersionDesignFichier) {
            if (!EnLectureSeule(fichier)) {
                try {
                    AccordeAuDesign(cnx, version);
                } catch (const vb::Error&) {
                }
            }
            return;
        }
        r = MetAJourDesign(cnx, version, ctx);
    }
    if (!r.fait)
        throw RefusOuverture{r.cle, fichier + QStringLiteral(".bak"), {}, {}};
    // Written to: the quit offers a backup. A backup looked at is not: only
    // its private copy was brought up to date.
    if (EstFichierDonnees(fichier))
        gModifBase = QStringLiteral("1");
    AvisApresOuverture() << r.avis;
    const ControleCave c = ControleLaCave(fichier, false);
    if (c.verdict != ControleCave::Verdict::Saine || c.version < db::kVersionDesignFichier ||
        c.version > db::kVersionDesign)
        throw RefusOuverture{QStringLiteral("MVadu10968mes"), c.detail, {}, {}};
}

namespace {

// DesignServeurAJour once; nothing when the user asks to wait again for
// those who hold the cellar.
std::optional<bool> DesignServeurAJourUneFois(adodb::Connection& cnx, const QString& adresse,
                                              RefusOuverture& refus)
{
    bool tenue = false;
    try {
        const int lue = VersionDesign(cnx);
        if (lue == db::kVersionDesign) {
            cnx.OwnersUpkeep();
            return true;
        }
        if (lue == 0) {
            // A copy into it still under way holds it alone: in use, not empty.
            refus.cle = cnx.HoldCellar(false, false) ? QStringLiteral("MVadu19682mes")
                                                   : QStringLiteral("MVadu1%1mes").arg(kTexteEnUsage);
            return false;
        }
        if (lue > db::kVersionDesign) {
            refus.cle = QStringLiteral("MVadu19680mes");
            refus.troisieme = QString::number(lue);
            return false;
        }
        tenue = cnx.HoldCellar(true, true);
        // Held alone: another program may have brought it up to date meanwhile.
        const ResultatMiseAJour r = MetAJourDesign(cnx, VersionDesign(cnx), {});
        cnx.ReleaseCellar(true);
        tenue = false;
        AvisApresOuverture() << r.avis;
        cnx.OwnersUpkeep();
    } catch (const vb::Error& e) {
        // Not kept from the others by an upgrade that did not go through.
        if (tenue) {
            try {
                cnx.ReleaseCellar(true);
            } catch (const vb::Error&) {
            }
        }
        if (adodb::FaultOf(e) == adodb::Fault::Busy) {
            // Those who hold it named, as the server shows them: waited for
            // again, or given up with nothing changed and nothing more to say.
            const QString qui = TexteTenue(cnx.HoldersOfCellar(), kTexteMiseAJourAttendue, kTexteCaveOccupee);
            const int pointeur = ui::MousePointer();
            ui::SetMousePointer(0);
            const bool encore =
                AffMessage(qui + QStringLiteral("\r\n") + TexteProgramme(kTexteOuvertureCaveOccupee),
                           ui::vbRetryCancel | ui::vbExclamation) == ui::vbRetry;
            ui::SetMousePointer(pointeur);
            if (encore)
                return std::nullopt;
        } else if (adodb::FaultOf(e) == adodb::Fault::Denied) {
            refus.cle = QStringLiteral("MVadu19681mes");
        } else if (adodb::FaultOf(e) == adodb::Fault::Unprepared) {
            // Its owner may prepare it himself when the server lets him create roles.
            // Where his script would refuse him, what it found there.
            const bool lui = !e.values.value(0).isEmpty();
            const QString trouves = e.values.value(1);
            refus.cle = lui                  ? QStringLiteral("MVadu19693mes")
                        : trouves.isEmpty() ? QStringLiteral("MVadu19690mes")
                                             : QStringLiteral("MVadu19694mes");
            refus.troisieme = CommandePreparationServeur(adresse);
            if (lui)
                refus.quatrieme = CommandePreparationProprietaire(adresse);
            else if (!trouves.isEmpty())
                refus.quatrieme = TexteTrouvesSurLeServeur(trouves, TexteCopieProgramme);
        } else {
            throw;
        }
        return false;
    }
    return true;
}

}  // namespace

// The design of the server cellar a connection is open on, checked before
// its tables or accounts are read: one of this program's version opens; an
// older one is brought up to date first, in one transaction, the cellar held
// alone meanwhile (an upgrade under way elsewhere is waited for, then found
// done). False with the sentence to show: a database without a cellar, a
// newer design, a user the server does not let upgrade it (nothing changed),
// a database to prepare first (the commands of those who may); none when the
// user, asked whether to wait again for those who hold the cellar longer than
// the wait, gave up.
bool DesignServeurAJour(adodb::Connection& cnx, const QString& adresse, RefusOuverture& refus)
{
    for (;;) {
        refus = {};
        refus.detail = LieuAffiche(adresse);
        const std::optional<bool> fait = DesignServeurAJourUneFois(cnx, adresse, refus);
        if (fait)
            return *fait;
    }
}

// The same, on a connection of its own as the address's user. A server that
// cannot be reached, or that wants a login, passes: the login checks it.
bool SchemaServeurAJour(const QString& adresse, RefusOuverture& refus)
{
    adodb::Connection cnx;
    try {
        cnx.Open(adresse);
    } catch (const vb::Error&) {
        return true;
    }
    return DesignServeurAJour(cnx, adresse, refus);
}

void VerifieDesignConnecte(adodb::Connection& cnx, const QString& adresse)
{
    RefusOuverture refus;
    if (!DesignServeurAJour(cnx, adresse, refus))
        throw refus;
}

}  // namespace ouverture
