/*
 * Tells file cellars from server cellars by the LocalFile feature of their address, and derives
 * from it what the program shows or runs: folder, caption, preparation commands. The adodb
 * functions do the parsing and the password keeping; the code here adds the program folder's
 * script and the language texts.
 */
#include "base/AdresseCave.h"

#include <QtCore/QFileInfo>

#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Error.h"

bool EstFichierDonnees(const QString& nom)
{
    // Only the last three letters count, in either case: "CAVE.MDB" passes, a local "cave.mbk"
    // does not.
    return nom.right(3).compare(QLatin1String("mdb"), Qt::CaseInsensitive) == 0 ||
           !adodb::AddressHas(nom, adodb::Feature::LocalFile);
}

QString DossierCave(const QString& chemin)
{
    return !chemin.isEmpty() && adodb::AddressHas(chemin, adodb::Feature::LocalFile)
               ? QFileInfo(chemin).absolutePath()
               : QString();
}

QString LibelleCave(const QString& cave)
{
    if (adodb::AddressHas(cave, adodb::Feature::LocalFile))
        return QFileInfo(cave).fileName();
    const auto a = adodb::ReadServerAddress(cave);
    // An address that cannot be read is shown as it stands.
    if (!a)
        return cave;
    // Without a database name the user's name stands in for it.
    const QString base = a->database.isEmpty() ? a->user : a->database;
    const QString hote = a->host.isEmpty() ? QStringLiteral("localhost") : a->host;
    // Reading the caption sets strFormTrt to "FvaduSrv"; the caller's section is put back
    // afterwards.
    const QString section = strFormTrt;
    const QString libelle = Lire_Lang(QStringLiteral("FvaduSrv0100lab"),
                                      {{QStringLiteral("|1"), base}, {QStringLiteral("|2"), hote}});
    strFormTrt = section;
    // A missing text comes back as one blank, hence the trim; the caption is then built as "base @
    // host".
    return libelle.trimmed().isEmpty() ? base + QStringLiteral(" @ ") + hote : libelle;
}

QString CommandePreparationServeur(const QString& cave)
{
    return adodb::ServerPreparationCommand(cave, gRepAppli + QLatin1String(adodb::kServerScript));
}

QString CommandePreparationProprietaire(const QString& cave)
{
    return adodb::OwnerPreparationCommand(cave, gRepAppli + QLatin1String(adodb::kServerScript));
}

bool RetientMotDePasseOuDit(const adodb::ServerAddress& a, const QString& motDePasse)
{
    try {
        adodb::KeepPassword(a, motDePasse);
        return true;
    } catch (const vb::Error& e) {
        // Only vb::Error becomes a message; any other exception passes on to the caller.
        AffMessage(Lire_Lang(QStringLiteral("FvaduSrv0340mes"), {{QStringLiteral("|1"), adodb::PasswordFile()},
                                                                 {QStringLiteral("|2"), e.description}}),
                   ui::vbExclamation);
        return false;
    }
}
