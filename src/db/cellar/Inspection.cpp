// The first steps of an opening: the file reached, a save cut short undone,
// the mode of its journal, its workgroup file.
#include "db/cellar/Ouverture.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "db/Connexion.h"
#include "db/Sauvegarde.h"
#include "db/cellar/EtapesOuverture.h"
#include "platform/ui/Modal.h"

using namespace ouverture;

namespace ouverture {

// Why a named file cannot be reached: 0 when it can, else the system's error.
int ErreurAcces(const QString& chemin)
{
    const QByteArray nom = QFile::encodeName(chemin);
    struct stat st {};
    if (::stat(nom.constData(), &st) != 0)
        return errno;
    return ::access(nom.constData(), R_OK) == 0 ? 0 : errno;
}

// The file as the checks read it: a database of the engine, no save cut
// short waiting in it, the tables of a cellar, in the mode every connection
// uses. False with the key and detail of the message to show (no key: the
// user answered No). annulee: a save cut short was undone.
bool FichierPret(const QString& chemin, QString& cle, QString& detail, bool& annulee)
{
    switch (adodb::ModeOfFile(chemin)) {
    case adodb::FileMode::NotDatabase:
        cle = QStringLiteral("MVadu10964mes");
        return false;
    case adodb::FileMode::Damaged:
        cle = QStringLiteral("MVadu10968mes");
        detail = TexteCave("9602mes", {});
        return false;
    case adodb::FileMode::Rollback:
    case adodb::FileMode::WriteAhead:
        break;
    }
    // A save cut short: the file holds half of it until the engine puts the rest back.
    if (adodb::HasInterruptedSave(chemin)) {
        QString pourquoi;
        if (EnLectureSeule(chemin) ||
            adodb::RecoverInterruptedSave(chemin, &pourquoi) != adodb::Recovery::Undone) {
            cle = QStringLiteral("MVadu19604mes");
            detail = pourquoi.isEmpty() ? QString() : QStringLiteral(" (") + pourquoi + u')';
            // The journal of another user, in a folder that lets only him remove it: he undoes it.
            if (const QString qui = ProprietaireExclusif(chemin + QStringLiteral("-journal"));
                !qui.isEmpty()) {
                cle = QStringLiteral("MVadu19625mes");
                detail = qui;
            }
            return false;
        }
        annulee = true;
    }
    try {
        if (!EstUneCave(chemin)) {
            cle = QStringLiteral("MVadu10964mes");
            return false;
        }
    } catch (const vb::Error& e) {
        if (!adodb::IsDamageError(e))
            throw;
        cle = QStringLiteral("MVadu10968mes");
        detail = TexteCave("0982mes", e.description);
        return false;
    }
    if (adodb::ModeOfFile(chemin) == adodb::FileMode::WriteAhead) {
        // A sound state of another program: turned into the program's mode with the user's consent.
        if (EnLectureSeule(chemin)) {
            cle = QStringLiteral("MVadu19606mes");
            return false;
        }
        // The copy first, of the file as it is; turned only once the copy is whole.
        if (Question(TexteCave("9605mes", chemin, chemin + QStringLiteral(".bak"))) != ui::vbYes ||
            !CopieSecuriteTelleQuelle(chemin))
            return false;
        adodb::ToRollbackMode(chemin);
    }
    return true;
}

// The workgroup file beside a cellar keeps its users and rights: one that
// cannot serve never lets the cellar open unsecured. False with the key of
// the message to show, the workgroup file and why it cannot serve.
bool SecuriteUtilisable(const QString& cave, QString& cle, QString& fichier, QString& raison)
{
    fichier = QFileInfo(cave).absolutePath() + u'/' + kSecurite;
    const QFileInfo fi(fichier);
    if (!fi.exists() && !fi.isSymLink())
        return true;  // none: the program folder's serves
    QString detail;
    switch (adodb::CheckWorkgroupFile(fichier, &detail)) {
    case adodb::WorkgroupFault::None:
        return true;
    case adodb::WorkgroupFault::NotAFile:
        raison = TexteCave("9614mes", {});
        break;
    case adodb::WorkgroupFault::Unreadable:
        raison = TexteCave("9617mes", {});
        break;
    case adodb::WorkgroupFault::NotWorkgroup:
        raison = TexteCave("9615mes", {});
        break;
    case adodb::WorkgroupFault::Damaged:
        raison = TexteCave("9616mes", detail.isEmpty() ? TexteCave("9602mes", {}) : detail);
        break;
    }
    cle = QStringLiteral("MVadu19613mes");
    return false;
}

}  // namespace ouverture

bool EstUneCave(const QString& chemin)
{
    // A database of the engine, in the journal every cellar uses or in the
    // write-ahead log of another program (turned into the former at opening).
    const adodb::FileMode mode = adodb::ModeOfFile(chemin);
    if (mode != adodb::FileMode::Rollback && mode != adodb::FileMode::WriteAhead)
        return false;
    const std::optional<QStringList> tables = adodb::TablesOfFile(chemin);
    if (!tables)
        return false;
    for (const char* t : {"Client", "Pays", "Cru", "Solde"})
        if (!tables->contains(QLatin1String(t), Qt::CaseInsensitive))
            return false;
    return true;
}

bool EnLectureSeule(const QString& chemin)
{
    const QFileInfo fi(chemin);
    // A write-protected file counts as read only, also for a user the system would let write.
    if ((fi.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther)) ==
        0)
        return true;
    // The journal is made beside the file: its folder must be writable too.
    return ::access(QFile::encodeName(fi.absoluteFilePath()).constData(), W_OK) != 0 ||
           ::access(QFile::encodeName(fi.absolutePath()).constData(), W_OK) != 0;
}
