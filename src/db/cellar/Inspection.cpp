// The first steps of an opening: the file reached, a save cut short undone,
// the mode of its journal, its workgroup file; who else may replace them.
#include "db/cellar/Ouverture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <algorithm>
#include <cerrno>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/Langue.h"
#include "db/Connexion.h"
#include "db/Sauvegarde.h"
#include "db/cellar/EtapesOuverture.h"
#include "platform/adodb/SideFiles.h"
#include "platform/ui/Modal.h"

using namespace ouverture;

namespace {

// Someone besides those users belongs to the group: named in it, or it is his own.
bool GroupeDAutres(gid_t gid, const std::vector<uid_t>& seuls)
{
    const auto autre = [&seuls](uid_t u) { return std::find(seuls.begin(), seuls.end(), u) == seuls.end(); };
    if (const struct group* g = ::getgrgid(gid))
        for (char** m = g->gr_mem; m && *m; ++m) {
            const struct passwd* p = ::getpwnam(*m);
            if (!p || autre(p->pw_uid))
                return true;
        }
    bool trouve = false;
    ::setpwent();
    while (const struct passwd* p = ::getpwent())
        if (p->pw_gid == gid && autre(p->pw_uid)) {
            trouve = true;
            break;
        }
    ::endpwent();
    return trouve;
}

// Who besides those users may write what st describes: "" when nobody.
QString AutresQuiEcrivent(const struct stat& st, const std::vector<uid_t>& seuls)
{
    if (st.st_mode & S_IWOTH)
        return TexteCave("9624mes", {});
    if ((st.st_mode & S_IWGRP) && GroupeDAutres(st.st_gid, seuls))
        return TexteCave("9623mes", adodb::GroupName(st.st_gid));
    return {};
}

// A cellar file and its owner.
struct CaveProprietaire {
    QString chemin;
    uid_t uid = 0;
};

// The cellar file whose owner the workgroup file beside the file at `reel`
// (of owner `uid`) belongs to: that file itself. A backup is looked at under
// the rights of the cellar files of its folder: one of them, the one `qui`
// owns when there is one; the backup itself when there is none.
CaveProprietaire CaveDeLaSecurite(const QString& reel, uid_t uid, uid_t qui)
{
    const QFileInfo fi(reel);
    if (EstFichierDonnees(fi.fileName()))
        return {reel, uid};
    std::optional<CaveProprietaire> premiere;
    const QDir dossier = fi.absoluteDir();
    for (const QString& nom : dossier.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        const QString chemin = dossier.filePath(nom);
        struct stat st {};
        if (!EstFichierDonnees(nom) || ::lstat(QFile::encodeName(chemin).constData(), &st) != 0 ||
            !S_ISREG(st.st_mode))
            continue;
        if (st.st_uid == qui)
            return {chemin, qui};
        if (!premiere)
            premiere = CaveProprietaire{chemin, st.st_uid};
    }
    return premiere.value_or(CaveProprietaire{reel, uid});
}

}  // namespace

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

bool SansFichierEtranger(const QString& fichier, QString& cle, QString& cote, QString& qui)
{
    const auto f = adodb::UntrustedSideFile(fichier);
    if (!f)
        return true;
    cle = f->kind == adodb::SideFile::Kind::Writable ? QStringLiteral("MVadu19627mes")
                                                      : QStringLiteral("MVadu19626mes");
    cote = f->path;
    qui = TexteQuiEcrit(*f);
    return false;
}

// The file as the checks read it: a database of the engine, no save cut
// short waiting in it, the tables of a cellar, in the mode every connection
// uses. False with the key and details of the message to show (no key: the
// user answered No). annulee: a save cut short was undone.
bool FichierPret(const QString& chemin, QString& cle, QString& detail, QString& troisieme, bool& annulee)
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
    // Pages that one who may not write the cellar left beside it are never played into it.
    if (!SansFichierEtranger(chemin, cle, detail, troisieme))
        return false;
    // A save cut short: the file holds half of it until the engine puts the rest back.
    if (adodb::HasInterruptedSave(chemin)) {
        // The journal of another user, in a folder that lets only him remove
        // it: he undoes it. Played here, it would stay, and be played again
        // over later saves.
        if (const QString qui = adodb::SoleRemover(chemin + QStringLiteral("-journal")); !qui.isEmpty()) {
            cle = QStringLiteral("MVadu19625mes");
            detail = qui;
            return false;
        }
        QString pourquoi;
        if (EnLectureSeule(chemin) ||
            adodb::RecoverInterruptedSave(chemin, &pourquoi) != adodb::Recovery::Undone) {
            cle = QStringLiteral("MVadu19604mes");
            detail = pourquoi.isEmpty() ? QString() : QStringLiteral(" (") + pourquoi + u')';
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
    fichier = SecuriteDe(cave);
    const QFileInfo fi(fichier);
    if (!fi.exists() && !fi.isSymLink())
        return true;  // none: the program folder's serves
    // Its journal, as the cellar's: one that others left is named, never a reason to do without it.
    if (QString cote; !SansFichierEtranger(QString(fichier), cle, cote, raison)) {
        fichier = cote;
        return false;
    }
    if (fi.isFile() && adodb::HasInterruptedSave(fichier)) {
        const QString journal = fichier + QStringLiteral("-journal");
        QString qui = adodb::SoleRemover(journal);
        if (qui.isEmpty() && !EnLectureSeule(fichier) &&
            adodb::RecoverInterruptedSave(fichier) == adodb::Recovery::Undone) {
            AvisApresOuverture() << TexteCave("9637mes", fichier);
        } else {
            struct stat sj {};
            if (qui.isEmpty())
                qui = ::lstat(QFile::encodeName(journal).constData(), &sj) == 0 ? adodb::UserName(sj.st_uid)
                                                                                : QString();
            cle = QStringLiteral("MVadu19636mes");
            raison = qui;
            return false;
        }
    }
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

QStringList AvisRemplacement(const QString& cave)
{
    // A backup looked at: its own folder, not the private copy's.
    const QFileInfo fi(CheminARetenir(cave));
    const QString reel = fi.canonicalFilePath().isEmpty() ? fi.absoluteFilePath() : fi.canonicalFilePath();
    const QString dossier = QFileInfo(reel).absolutePath();
    struct stat sc {};
    struct stat sd {};
    if (::stat(QFile::encodeName(reel).constData(), &sc) != 0 ||
        ::stat(QFile::encodeName(dossier).constData(), &sd) != 0)
        return {};
    QStringList avis;
    // Without the sticky bit, whoever may write the folder may replace any file of it.
    if (!(sd.st_mode & S_ISVTX))
        if (const QString qui = AutresQuiEcrivent(sd, {0, sd.st_uid, sc.st_uid}); !qui.isEmpty())
            avis << Lire_Lang(
                QStringLiteral("MVadu19620mes"),
                {{QStringLiteral("|1"), reel}, {QStringLiteral("|2"), dossier}, {QStringLiteral("|3"), qui}});
    // Who may only read the cellar may still leave a file beside it that stops its opening or saves.
    if (const QList<adodb::Account> lecteurs = adodb::ReadersWhoMayMakeFiles(reel); !lecteurs.isEmpty()) {
        QStringList noms;
        QStringList entrees;
        for (const adodb::Account& a : lecteurs) {
            const bool tous = a.kind == adodb::Account::Kind::Everybody;
            noms << (tous ? TexteCave("9624mes", {}) : a.name);
            entrees << (tous ? QStringLiteral("o::rx") : QStringLiteral("u:%1:rx").arg(a.name));
        }
        avis << Lire_Lang(QStringLiteral("MVadu19638mes"), {{QStringLiteral("|1"), reel},
                                                            {QStringLiteral("|2"), dossier},
                                                            {QStringLiteral("|3"), noms.join(QStringLiteral(", "))},
                                                            {QStringLiteral("|4"), entrees.join(u',')}});
    }
    const QString securite = SecuriteDe(cave);
    struct stat lien {};
    struct stat ss {};
    if (::lstat(QFile::encodeName(securite).constData(), &lien) != 0)
        return avis;
    const bool lu = ::stat(QFile::encodeName(securite).constData(), &ss) == 0;
    // Its cellar's owner's or the computer's administrator's, the link that names it too.
    std::optional<std::pair<uid_t, CaveProprietaire>> etranger;
    for (const uid_t u : {lien.st_uid, lu ? ss.st_uid : uid_t(0)}) {
        if (u == 0)
            continue;
        if (CaveProprietaire c = CaveDeLaSecurite(reel, sc.st_uid, u); c.uid != u)
            etranger = {u, c};
    }
    if (etranger)
        avis << Lire_Lang(QStringLiteral("MVadu19621mes"),
                          {{QStringLiteral("|1"), securite},
                           {QStringLiteral("|2"), etranger->second.chemin},
                           {QStringLiteral("|3"), adodb::UserName(etranger->first)},
                           {QStringLiteral("|4"), adodb::UserName(etranger->second.uid)}});
    else if (const QString qui = lu ? AutresQuiEcrivent(ss, {0, ss.st_uid}) : QString(); !qui.isEmpty())
        avis << Lire_Lang(
            QStringLiteral("MVadu19622mes"),
            {{QStringLiteral("|1"), securite}, {QStringLiteral("|2"), reel}, {QStringLiteral("|3"), qui}});
    return avis;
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
