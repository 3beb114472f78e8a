#include "db/Sauvegarde.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringList>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <cstring>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/AdresseCave.h"
#include "base/EtatRapport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "db/Connexion.h"
#include "db/TableSet.h"
#include "platform/adodb/Connection.h"
#include "platform/adodb/SideFiles.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Error.h"
#include "platform/vb/SafeFile.h"
#include "platform/vb/Vb.h"

namespace {

constexpr qint64 kBloc = 8192;

struct SectionTexteSauvegarde {
    QString sauvee = strFormTrt;
    SectionTexteSauvegarde() { strFormTrt = QStringLiteral("Mdbvadu"); }
    ~SectionTexteSauvegarde() { strFormTrt = sauvee; }
};

QByteArray Natif(const QString& chemin)
{
    return QFile::encodeName(chemin);
}

// The user's sentence names the file; the system's own words stay in the details.
vb::Error ErreurFichier(int32_t numero, const QString& chemin, const QString& detail = {})
{
    return vb::Error(numero, DescriptionErreurFichier(numero) + QStringLiteral(": ") + chemin,
                     detail.isEmpty() ? QStringLiteral("vadu") : QStringLiteral("vadu: ") + detail);
}

// "A:\..." and the like: drives this system does not have.
bool LecteurAbsent(const QString& chemin)
{
    return chemin.size() >= 2 && chemin.at(1) == u':' && chemin.at(0).unicode() < 128 &&
           chemin.at(0).isLetter();
}

vb::Error ErreurErrno(int e, const QString& chemin)
{
    return ErreurFichier(int32_t(vb::FileErrorNumber(e, chemin)), chemin,
                         QString::fromLocal8Bit(std::strerror(e)));
}

// The target, unless the sticky bit of its folder keeps this user from
// replacing it (the system would refuse it once the copy is written):
// refused before.
const QString& CibleRemplacable(const QString& cible)
{
    if (const QString proprietaire = adodb::SoleRemover(cible); !proprietaire.isEmpty())
        throw vb::Error(70,
                        TexteProgramme(kTexteRemplacementRefuse,
                                       {{QStringLiteral("|1"), cible}, {QStringLiteral("|2"), proprietaire}}),
                        QStringLiteral("vadu"));
    return cible;
}

// A file written beside its target under a temporary name and put in its
// place once complete and on disk; its errors in the user's words.
// With a model file, it takes that file's owner where it may, else its group:
// a file shared by a group stays the group's. When neither can be kept it is
// refused before anything is written.
class Ecriture : public vb::SafeFile {
public:
    Ecriture(const QString& cible, mode_t mode, const QString& modele = {})
        : vb::SafeFile(CibleRemplacable(cible), int(mode), ErreurErrno)
    {
        if (!modele.isEmpty() && !takeOwnershipOf(modele))
            throw ErreurGroupe(cible, modele);
    }
    void ecrit(const char* donnees, qint64 n) { write(donnees, n); }
    void termine() { commit(); }

private:
    static vb::Error ErreurGroupe(const QString& cible, const QString& modele)
    {
        struct stat st {};
        ::stat(Natif(modele).constData(), &st);
        return vb::Error(
            70,
            TexteProgramme(kTexteGroupePerdu, {{QStringLiteral("|1"), cible},
                                               {QStringLiteral("|2"), adodb::GroupName(st.st_gid)}}),
            QStringLiteral("vadu"));
    }
};

// Writes the bytes of the database open on cnx, which holds a lock that keeps
// writers out. The bytes are read through the engine's own file handle: opening
// and closing another handle on the file would drop the process's locks on it.
void CopieOctets(adodb::Connection& cnx, const QString& cible, mode_t mode, const QString& modele,
                 const std::function<void(qint64, qint64)>& bloc)
{
    const qint64 taille = cnx.FileSize();
    if (taille < 0)
        throw ErreurFichier(57, cnx.File());

    Ecriture sortie(cible, mode, modele);
    QByteArray tampon(kBloc, '\0');
    qint64 fait = 0;
    while (fait < taille) {
        const int n = static_cast<int>(std::min<qint64>(kBloc, taille - fait));
        if (!cnx.ReadFile(fait, tampon.data(), n))
            throw ErreurFichier(57, cnx.File());
        sortie.ecrit(tampon.constData(), n);
        fait += n;
        if (n == kBloc && bloc)
            bloc(fait, taille);
    }
    sortie.termine();
}

// The permission bits of a file; those of a new file when it cannot be read.
mode_t ModeDe(const QString& chemin)
{
    struct stat st {};
    if (::stat(Natif(chemin).constData(), &st) == 0)
        return st.st_mode & 0777;
    return ModeNouveauFichier();
}

// Whose owner, group and mode a copy of a database takes.
enum class Modele {
    Remplacee,  // the file it replaces; a new one the source's mode, and its group beside it
    Source,     // the source's, always (its safety copy)
    Nouveau,    // a new file's, under the umask
};

void CopieBaseSelon(const QString& source, const QString& cible,
                    const std::function<void(qint64, qint64)>& bloc, Modele modele);

// The safety copy, through the lock the compaction holds when it has one; it
// belongs to the file's group as the file does.
bool CopieSecurite(const QString& chemin, adodb::Connection* verrou, bool message)
{
    const QString copie = chemin + QStringLiteral(".bak");
    try {
        if (verrou)
            CopieOctets(*verrou, copie, ModeDe(chemin), chemin, {});
        else
            CopieBaseSelon(chemin, copie, {}, Modele::Source);
    } catch (const std::exception& e) {
        if (verrou)
            verrou->Close();  // nobody waits on the lock while the report is read
        Rapport_Erreur(e, QStringLiteral("mdbvadu"), QStringLiteral("DB_Backup"), chemin, QString(),
                       QStringLiteral("PROC_ERR_DBBK"), 0, QStringLiteral("Copy"));
        return false;
    }
    if (message)
        AffMessage(QStringLiteral("Database Backup Successful!\r\n\r\n") + copie + QStringLiteral("\r\n"),
                   ui::vbInformation, TitreMessage());
    return true;
}

// The bytes of a file copied as they are, without opening it as a database.
void CopieTelleQuelle(const QString& source, const QString& cible)
{
    QFile f(source);
    if (!f.open(QIODevice::ReadOnly))
        throw ErreurErrno(errno ? errno : EACCES, source);
    Ecriture sortie(cible, ModeDe(source), source);
    QByteArray tampon(kBloc * 8, '\0');
    for (;;) {
        const qint64 n = f.read(tampon.data(), tampon.size());
        if (n < 0)
            throw ErreurFichier(57, source);
        if (n == 0)
            break;
        sortie.ecrit(tampon.constData(), n);
    }
    sortie.termine();
}

// Whether the permission bits let the file be written. Checked by hand: the
// system lets its administrator write any file.
bool ProtegeEnEcriture(const QString& chemin)
{
    struct stat st {};
    if (::stat(Natif(chemin).constData(), &st) != 0)
        return false;
    if ((st.st_mode & 0222) == 0)
        return true;
    return ::getuid() != 0 && ::access(Natif(chemin).constData(), W_OK) != 0;
}

// Holds the sole use of a file among the program's instances while it lives.
struct UsageExclusif {
    QString fichier;
    bool tenu = false;
    explicit UsageExclusif(const QString& f) : fichier(f), tenu(adodb::AcquireExclusive(fichier)) {}
    ~UsageExclusif()
    {
        if (tenu)
            adodb::ReleaseExclusive(fichier);
    }
};

// Another has the file open: the sentence given, with who holds it as far as the system tells.
vb::Error RefusEnUsage(QString texte, const std::vector<adodb::LockHolder>& qui)
{
    if (const QString tenue = TexteTenuePar(qui); !tenue.isEmpty())
        texte += QStringLiteral("\r\n") + tenue;
    return vb::Error(vb::ErrDbUnspecified, texte, QStringLiteral("vadu"));
}

vb::Error EnUsage(const QString& f)
{
    return RefusEnUsage(TexteProgramme(kTexteEnUsage) + QStringLiteral(": ") + f, adodb::HoldersOf(f));
}

// The compaction refused for it: in its own words, the file on the next line;
// told as a message, nothing having gone wrong.
struct RefusCompactage : vb::Error {
    explicit RefusCompactage(const vb::Error& e) : vb::Error(e) {}
};
RefusCompactage CompactageEnUsage(const QString& f, const std::vector<adodb::LockHolder>& qui)
{
    return RefusCompactage(
        RefusEnUsage(Lire_Lang(QStringLiteral("Mdbvadu0687mes")) + QStringLiteral("\r\n") + f, qui));
}

// The program itself has the file open: replacing it would cut its connection off.
bool OuvertDansLeProgramme(const QString& chemin)
{
    if (!gCnx || !gCnx->IsOpen())
        return false;
    return MemeFichier(gCnx->File(), chemin) || MemeFichier(CnxFrontale()->File(), chemin) ||
           MemeFichier(gCnx->AttachedFile(QString::fromLatin1(adodb::kLinkSchema)), chemin);
}

}  // namespace

QString DescriptionErreurFichier(int32_t numero)
{
    const QString texte = TexteErreur(numero);
    return texte.isEmpty() ? TexteErreur(75) : texte;
}

QString EcritFichierEntier(const QString& chemin, const QByteArray& octets)
{
    try {
        vb::WriteWholeFile(chemin, octets);
        return {};
    } catch (const vb::Error& e) {
        return DescriptionErreurFichier(int32_t(e.number)) + QStringLiteral(": ") + chemin;
    }
}

mode_t ModeNouveauFichier()
{
    const mode_t masque = ::umask(0);
    ::umask(masque);
    return 0666 & ~masque;
}

QString DossierDocuments()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString DossierPropose(const QString& ficPath)
{
    if (!ficPath.isEmpty() && adodb::AddressHas(ficPath, adodb::Feature::LocalFile)) {
        const QString dossier = QFileInfo(ficPath).absolutePath();
        if (QDir(dossier) != QDir(RepDonnees()))
            return dossier;
    }
    return DossierDocuments();
}

namespace {
// The backups looked at through their private copy, by the copy's path.
QHash<QString, QString>& SauvegardesRegardees()
{
    static QHash<QString, QString> copies;
    return copies;
}
}  // namespace

QString CopieDeRegard(const QString& sauvegarde)
{
    const QString dossier = TempPath() + QStringLiteral("regard/");
    if (!QDir().mkpath(dossier))
        return {};
    // Its copy opened again is made anew from the backup itself.
    const QString source = CheminARetenir(sauvegarde);
    const QString copie = dossier + QFileInfo(source).fileName();
    if (QFileInfo(source).absoluteFilePath() == QFileInfo(copie).absoluteFilePath())
        return copie;  // a copy of an earlier session, private already
    // The engine's files beside it go with it; a former copy's, not.
    for (const char* suite : {"", "-journal", "-wal", "-shm"}) {
        const QString de = source + QLatin1String(suite);
        const QString vers = copie + QLatin1String(suite);
        if (QFileInfo::exists(vers) && !QFile::remove(vers))
            return {};
        if (QFileInfo::exists(de) && !QFile::copy(de, vers))
            return {};
        QFile::setPermissions(vers, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    SauvegardesRegardees().insert(copie, QFileInfo(source).absoluteFilePath());
    return copie;
}

QString CheminARetenir(const QString& chemin)
{
    return SauvegardesRegardees().value(chemin, chemin);
}

void RetireCopiesDeRegard()
{
    QHash<QString, QString>& copies = SauvegardesRegardees();
    for (auto it = copies.begin(); it != copies.end();) {
        if (OuvertDansLeProgramme(it.key())) {
            ++it;
            continue;
        }
        for (const char* suite : {"", "-journal", "-wal", "-shm", ".bak", ".bak-wal"})
            QFile::remove(it.key() + QLatin1String(suite));
        it = copies.erase(it);
    }
}

QString CibleSauvegardeDefaut(const QString& ficPath, const QString& baseLib)
{
    // A server cellar's backup is a file of the user's, named after its database.
    if (!adodb::AddressHas(ficPath, adodb::Feature::LocalFile)) {
        const auto a = adodb::ReadServerAddress(ficPath);
        const QString base =
            a && !a->database.isEmpty() ? QString(a->database).replace(u'/', u'_') : QStringLiteral("cave");
        return DossierDocuments() + u'/' + base + QStringLiteral(".mbk");
    }
    const QFileInfo source(ficPath);
    QString cible =
        source.absolutePath() + u'/' + vb::Left(baseLib, baseLib.size() - 3) + QStringLiteral("mbk");
    if (cible == source.absoluteFilePath())
        cible += QStringLiteral(".mbk");
    return cible;
}

bool CheminRelatif(const QString& chemin)
{
    return !chemin.isEmpty() && QDir::isRelativePath(chemin) && !LecteurAbsent(chemin);
}

void NettoieTemporaires(const QString& dossier)
{
    QDir d(dossier);
    const QStringList restes =
        d.entryList({QStringLiteral(".*") + QLatin1String(vb::kTempMark) + QStringLiteral("??????")},
                    QDir::Files | QDir::Hidden);
    for (const QString& nom : restes) {
        const QByteArray chemin = Natif(d.filePath(nom));
        const int fd = ::open(chemin.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Still locked: another instance is writing it.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(chemin.constData());
        ::close(fd);
    }
    const QString temp = d.filePath(QStringLiteral("Temp.mdb"));
    if (QFileInfo::exists(temp)) {
        try {
            UsageExclusif usage(temp);
            if (usage.tenu)
                QFile::remove(temp);
        } catch (const vb::Error&) {
            // A lock file that cannot be taken: the file stays.
        }
    }
}

int32_t TestFichier(const QString& chemin)
{
    if (vb::Trim(chemin).isEmpty())
        return 52;
    if (LecteurAbsent(chemin))
        return 71;
    // No handle is opened: closing one on a database file in use would drop the engine's locks.
    struct stat st {};
    if (::stat(Natif(chemin).constData(), &st) != 0)
        return int32_t(vb::FileErrorNumber(errno, chemin));
    if (S_ISDIR(st.st_mode))
        return 75;
    if (::access(Natif(chemin).constData(), R_OK) != 0)
        return int32_t(vb::FileErrorNumber(errno, chemin));
    return 0;
}

bool MemeFichier(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    struct stat sa {};
    struct stat sb {};
    if (::stat(Natif(a).constData(), &sa) != 0 || ::stat(Natif(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int Progression(qint64 total, qint64 ecrit)
{
    if (total <= 0)
        return 100;
    const auto reste = static_cast<unsigned __int128>(std::max<qint64>(0, total - ecrit));
    return 100 - static_cast<int>(reste * 100 / static_cast<unsigned __int128>(total));
}

namespace {

// The byte of a cellar's lock file that its running backups hold (read locks,
// so that backups side by side all hold it).
constexpr off_t kOctetSauvegarde = 0;

struct flock OctetSauvegarde(short type)
{
    struct flock l {};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = kOctetSauvegarde;
    l.l_len = 1;
    return l;
}

// A descriptor of a cellar's lock file: the program's connections' own while
// they have the cellar open (closing another would let go of their locks on
// it), else one of its own.
class VerrouDeCave {
public:
    explicit VerrouDeCave(const QString& cave) : m_fd(adodb::LockFileHandle(cave)), m_sien(m_fd < 0)
    {
        if (m_sien)
            m_fd = ::open(Natif(adodb::LockFileOf(cave)).constData(), O_RDONLY | O_CLOEXEC);
    }
    ~VerrouDeCave()
    {
        if (m_sien && m_fd >= 0)
            ::close(m_fd);
    }
    VerrouDeCave(const VerrouDeCave&) = delete;
    VerrouDeCave& operator=(const VerrouDeCave&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
    bool m_sien;
};

// The backups this process runs, by their cellar's lock file: its own lock
// does not stand in its way.
QHash<QString, int>& SauvegardesIci()
{
    static QHash<QString, int> h;
    return h;
}

// Held while a backup runs: a lock of an open file, not of the process, so
// that closing another handle on the file keeps it.
class MarqueSauvegarde {
public:
    explicit MarqueSauvegarde(const QString& cave) : m_verrou(cave), m_cle(adodb::LockFileOf(cave))
    {
        struct flock l = OctetSauvegarde(F_RDLCK);
        m_tenu = m_verrou.fd() >= 0 && ::fcntl(m_verrou.fd(), F_OFD_SETLK, &l) == 0;
        ++SauvegardesIci()[m_cle];
    }
    ~MarqueSauvegarde() { libere(); }
    MarqueSauvegarde(const MarqueSauvegarde&) = delete;
    MarqueSauvegarde& operator=(const MarqueSauvegarde&) = delete;
    void libere()
    {
        if (m_cle.isEmpty())
            return;
        struct flock l = OctetSauvegarde(F_UNLCK);
        if (std::exchange(m_tenu, false))
            ::fcntl(m_verrou.fd(), F_OFD_SETLK, &l);
        if (--SauvegardesIci()[m_cle] <= 0)
            SauvegardesIci().remove(m_cle);
        m_cle.clear();
    }

private:
    VerrouDeCave m_verrou;
    QString m_cle;
    bool m_tenu = false;
};

// A link names the file it points to: that one is written, in its own folder.
QString CheminReel(const QString& chemin)
{
    const QFileInfo fi(chemin);
    return fi.isSymLink() && fi.exists() ? fi.canonicalFilePath() : chemin;
}

}  // namespace

bool SauvegardeEnCours(const QString& cave)
{
    if (cave.isEmpty())
        return false;
    if (SauvegardesIci().contains(adodb::LockFileOf(cave)))
        return true;
    const VerrouDeCave verrou(cave);
    if (verrou.fd() < 0)
        return false;
    struct flock l = OctetSauvegarde(F_WRLCK);
    return ::fcntl(verrou.fd(), F_OFD_GETLK, &l) == 0 && l.l_type != F_UNLCK;
}

SauvegardeServeurFn& SauvegardeServeur()
{
    static SauvegardeServeurFn f;
    return f;
}

void CopieBase(const QString& source, const QString& cible, const std::function<void(qint64, qint64)>& bloc,
               bool nouveau)
{
    if (!adodb::AddressHas(source, adodb::Feature::LocalFile)) {
        // A cellar file copied from the server, in the target's place once whole.
        if (!SauvegardeServeur())
            throw ErreurFichier(75, cible, QStringLiteral("no copy of server cellars in this program"));
        SauvegardeServeur()(source, CheminReel(cible), bloc);
        return;
    }
    CopieBaseSelon(source, cible, bloc, nouveau ? Modele::Nouveau : Modele::Remplacee);
}

namespace {

void CopieBaseSelon(const QString& source, const QString& cibleDonnee,
                    const std::function<void(qint64, qint64)>& bloc, Modele modele)
{
    if (!QFileInfo(source).isFile())
        throw ErreurFichier(53, source);
    const QString cible = CheminReel(cibleDonnee);
    // Written over its own source, the copy would destroy it.
    if (MemeFichier(source, cible) ||
        QFileInfo(source).canonicalFilePath() == QFileInfo(cible).absoluteFilePath())
        throw ErreurFichier(75, cible, QStringLiteral("the target is the source"));
    adodb::Connection cnx;
    cnx.Open(source);
    // The connection holds the lock file from here on.
    MarqueSauvegarde marque(source);
    const bool remplacee = modele == Modele::Remplacee && QFileInfo::exists(cible);
    const bool aCote = QFileInfo(cible).absolutePath() == QFileInfo(CheminReel(source)).absolutePath();
    QString proprietaire;
    if (modele == Modele::Source || (modele == Modele::Remplacee && aCote && !remplacee))
        proprietaire = source;
    else if (remplacee)
        proprietaire = cible;
    Ecriture sortie(cible,
                    modele == Modele::Nouveau ? ModeNouveauFichier() : ModeDe(remplacee ? cible : source),
                    proprietaire);
    try {
        cnx.BackupTo(sortie.temporaryPath(), bloc);
    } catch (const vb::Error& e) {
        switch (adodb::FaultOf(e)) {
        case adodb::Fault::DiskFull:
            throw ErreurFichier(61, cible, e.description);
        case adodb::Fault::Busy:
            throw vb::Error(vb::ErrDbUnspecified, QStringLiteral("database is locked: %1").arg(source),
                            QStringLiteral("vadu"));
        default:
            throw ErreurFichier(57, e.write ? cible : source, e.description);
        }
    }
    marque.libere();
    cnx.Close();
    sortie.termine();
}

}  // namespace

QString FiltreDialogue(const QString& liste, int indice)
{
    const QStringList parties = liste.split(u'|');
    QStringList filtres;
    for (qsizetype i = 0; i + 1 < parties.size(); i += 2)
        filtres << vb::Trim(parties[i]) + QStringLiteral(" (") + QString(parties[i + 1]).replace(u';', u' ') +
                       u')';
    if (indice >= 1 && indice <= filtres.size())
        filtres.move(indice - 1, 0);
    return filtres.join(QStringLiteral(";;"));
}

bool DB_Backup(const QString& chemin, bool message)
{
    return CopieSecurite(chemin, nullptr, message);
}

bool CopieSecuriteTelleQuelle(const QString& chemin)
{
    const QString copie = chemin + QStringLiteral(".bak");
    try {
        // Nobody else of the program's copies writes it meanwhile.
        UsageExclusif usage(chemin);
        if (!usage.tenu)
            throw EnUsage(chemin);
        // Its journal first: a copy whose journal is older than its file would lose writes.
        const QString journal = chemin + QStringLiteral("-wal");
        QFile::remove(copie + QStringLiteral("-wal"));
        if (QFileInfo::exists(journal))
            CopieTelleQuelle(journal, copie + QStringLiteral("-wal"));
        CopieTelleQuelle(chemin, copie);
    } catch (const std::exception& e) {
        // No journal left without its file.
        if (!QFileInfo(copie).isFile())
            QFile::remove(copie + QStringLiteral("-wal"));
        Rapport_Erreur(e, QStringLiteral("mdbvadu"), QStringLiteral("DB_Backup"), chemin, QString(),
                       QStringLiteral("PROC_ERR_DBBK"), 0, QStringLiteral("Copy"));
        return false;
    }
    return true;
}

bool CompacteDB(const QString& cheminDonne, bool message)
{
    // Through a link, the file it names is compacted and replaced in its own folder.
    const QString chemin = CheminReel(cheminDonne);
    SectionTexteSauvegarde section;
    QString etape;
    std::optional<UsageExclusif> usage;
    adodb::Connection verrou;
    try {
        // Nobody else may have the file open: a replaced file would cut their
        // sessions off. The engine's lock, held from the safety copy to the
        // replacement, also keeps out writers that are not this program.
        etape = QStringLiteral("Verrouillage");
        if (QFileInfo(chemin).isFile()) {
            if (ProtegeEnEcriture(chemin))
                throw vb::Error(vb::ErrPermission,
                                TexteProgramme(kTexteLectureSeule) + QStringLiteral(": ") + chemin,
                                QStringLiteral("vadu"));
            // Another's cellar in a sticky folder: not even its safety copy is made.
            CibleRemplacable(chemin);
            if (OuvertDansLeProgramme(chemin))
                throw CompactageEnUsage(chemin, adodb::HoldersOf(chemin));
            usage.emplace(chemin);
            if (!usage->tenu)
                throw CompactageEnUsage(chemin, adodb::HoldersOf(chemin));
            verrou.Open(chemin);
            try {
                verrou.Execute(QStringLiteral("BEGIN EXCLUSIVE"));
            } catch (const vb::Error& e) {
                // Another program's lock on the cellar itself: nothing was being saved.
                if (adodb::FaultOf(e) != adodb::Fault::Busy)
                    throw;
                throw CompactageEnUsage(chemin, adodb::HoldersIn(e.values));
            }
        }

        etape = QStringLiteral("Appel DB_Backup");
        if (!CopieSecurite(chemin, verrou.IsOpen() ? &verrou : nullptr, false))
            return false;

        // The compacted file is made beside the file, with its owner, group and
        // mode, and takes its place in one step; a file of the user's own folder
        // would leave a shared cellar to his group alone.
        etape = QStringLiteral("Compactage");
        Ecriture compacte(chemin, ModeDe(chemin), chemin);
        try {
            adodb::Connection copie;
            copie.Open(chemin + QStringLiteral(".bak"));
            copie.CompactInto(compacte.temporaryPath());
        } catch (const vb::Error& e) {
            if (e.number == vb::ErrDiskFull)
                throw ErreurFichier(vb::ErrDiskFull, chemin, e.description);
            throw;
        }

        etape = QStringLiteral("Renomme Temp");
        compacte.termine();
        verrou.Close();
    } catch (const RefusCompactage& e) {
        verrou.Close();
        ui::SetMousePointer(gSourisAvant);
        AffMessage(e.description, ui::vbExclamation, TitreMessageCave(gBaseLib));
        return false;
    } catch (const std::exception& e) {
        verrou.Close();
        Rapport_Erreur(e, QStringLiteral("mdbvadu"), QStringLiteral("CompacteDB"), chemin, QString(),
                       QStringLiteral("PROC_ERR"), 0, etape);
        return false;
    }
    if (message)
        ui::MsgBox(chemin + DeuxPoints() + u' ' + Lire_Lang(QStringLiteral("Mdbvadu0686mes")),
                   ui::vbInformation, TitreMessageCave(gBaseLib));
    return true;
}

bool CompacteCaveServeur(const QString& adresse, bool message)
{
    const QString lieu = adodb::NormalizeCellar(adresse);
    try {
        adodb::Connection cnx;
        cnx.Open(adresse);
        // The owner of its database's work; others are told the server does it.
        if (!cnx.Upkeep()) {
            AffMessage(Lire_Lang(QStringLiteral("Copie0300mes"), {{QStringLiteral("|1"), lieu}}),
                       ui::vbInformation, TitreMessage());
            return false;
        }
    } catch (const std::exception& e) {
        Rapport_Erreur(e, QStringLiteral("mdbvadu"), QStringLiteral("CompacteDB"), lieu, QString(),
                       QStringLiteral("PROC_ERR"), 0, QStringLiteral("Compactage"));
        return false;
    }
    if (message)
        ui::MsgBox(lieu + DeuxPoints() + u' ' + Lire_Lang(QStringLiteral("Mdbvadu0686mes")),
                   ui::vbInformation, TitreMessageCave(gBaseLib));
    return true;
}

bool Compactage()
{
    const int16_t pointeur = static_cast<int16_t>(ui::MousePointer());
    try {
        DB_Close();
    } catch (const std::exception&) {
    }
    gSourisAvant = pointeur;
    ui::SetMousePointer(11);
    bool ok =
        adodb::AddressHas(gFicOuvert, adodb::Feature::LocalFile) ? CompacteDB(gFicOuvert, true)
                                                                 : CompacteCaveServeur(gFicOuvert, true);
    ok = CompacteDB(RepDonnees() + kFrontale, true) && ok;
    try {
        zzInitvadu();
    } catch (const std::exception& e) {
        Rapport_Erreur(e, QStringLiteral("Vadu1"), QStringLiteral("Compactage"), gFicOuvert, QString(),
                       QStringLiteral("TrtErr"), 0, QString());
        ok = false;
    }
    ui::SetMousePointer(pointeur);
    return ok;
}
