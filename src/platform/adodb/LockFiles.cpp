// The lock files beside cellar files: a shared use per connection, the sole
// use for the work that wants the file alone, and who holds them.
#include "platform/adodb/LockFiles.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/adodb/Connection.h"
#include "platform/adodb/Engine.h"
#include "platform/adodb/SideFiles.h"
#include "platform/vb/Error.h"

namespace adodb {

namespace {

// Its errors are the connection's.
const char* const kSourceVerrous = "adodb.Connection";
// How long a connection waits for another one's lock before giving up.
int gBusyTimeoutMs = 5000;

// A busy file of the lock files: said as the engine says it, with who holds it when known.
[[noreturn]] void raiseBusy(const QString& description, const std::vector<LockHolder>& holders = {})
{
    vb::Error e(vb::ErrDbUnspecified, description, QString::fromLatin1(kSourceVerrous));
    e.lastDllError = 5;  // the file engine's code for a busy file
    e.fault = int(Fault::Busy);
    e.values = HolderValues(holders);
    throw e;
}

// One lock-file descriptor per file and process, which its connections share and count.
struct Verrou {
    int fd = -1;  // -1: no lock file could be made (a read-only folder)
    int partages = 0;
    bool exclusif = false;
    bool ancien = false;  // the whole-file lock of older releases held too
};
std::map<QString, Verrou>& verrous()
{
    // Never destroyed: a connection held by a global may close after the
    // statics of this file are gone.
    static auto* v = new std::map<QString, Verrou>;
    return *v;
}

// What prendVerrou answers besides a descriptor.
constexpr int kSansFichier = -1;  // no lock file can be made (a folder the user may not write)
constexpr int kEchec = -2;
constexpr int kPris = -3;        // another instance holds it
constexpr int kInterdit = -4;    // a lock file is there that cannot be taken

// The bytes of a lock file: the running backups' (Sauvegarde.cpp), the
// instances' use of the file (a read lock each, side by side; a write lock
// for the sole use, which only a user who may write the lock file can take,
// so that nobody who may only read keeps the others out), and the same use
// again as a process's lock, by which the system names who holds it.
constexpr off_t kOctetUsage = 1;
constexpr off_t kOctetNom = 2;

bool posePlage(int fd, int commande, short type, off_t octet)
{
    struct flock l {};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = octet;
    l.l_len = 1;
    return ::fcntl(fd, commande, &l) == 0;
}

// The use of the file taken on fd (shared or sole), without waiting: false
// when another instance's use excludes it. The process's lock that names it
// follows as it can: its failure changes nothing.
bool prendUsage(int fd, bool exclusif)
{
    const short type = exclusif ? F_WRLCK : F_RDLCK;
    if (!posePlage(fd, F_OFD_SETLK, type, kOctetUsage))
        return false;
    posePlage(fd, F_SETLK, type, kOctetNom);
    return true;
}

// Releases before this one held the whole file's flock lock: held too, so
// that they see this instance. Another's that keeps it from being shared
// counts only when this program, run by one who may write the file, holds it
// (an older release's sole use): one that a user who may only read took keeps
// nobody out, nor one whose user the system does not tell, nor another
// program's (a process that has the number of a holder gone among them).
enum class Ancien { Tenu, Ignore, Refuse };
Ancien prendAncien(int fd, const QString& chemin, const QString& file, bool exclusif)
{
    if (::flock(fd, (exclusif ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0)
        return Ancien::Tenu;
    if (exclusif)
        return Ancien::Refuse;
    // The older releases' lock is this program's: another program's (or one
    // whose number a process gone left to another) is no sole use of a release.
    for (const LockHolder& h : LockHolders(chemin, 0, 0, true))
        if (h.write && h.uid && MayWrite(file, *h.uid) && h.program == OwnProgram())
            return Ancien::Refuse;
    return Ancien::Ignore;
}

// A lock file that is not one the instances can share (unreadable, not a
// plain file, or another name of a file) belongs to someone who wants no
// lock taken: refused, with its owner, never gone around.
[[noreturn]] void raiseVerrouInterdit(const QString& file, const QString& chemin)
{
    struct stat st {};
    SideFile f;
    f.kind = SideFile::Kind::Lock;
    f.database = file;
    f.path = chemin;
    f.owner = ::lstat(QFile::encodeName(chemin).constData(), &st) == 0 ? UserName(st.st_uid) : QString();
    throw SideFileError(f, kSourceVerrous);
}

// Opens the lock file (to write it where the user may, which the sole use
// needs) and takes the use; the file may have been removed by its last user
// meanwhile, then it starts again with a new one.
int prendVerrou(const QString& chemin, const QString& file, bool exclusif, bool* ancien)
{
    const QByteArray nom = QFile::encodeName(chemin);
    constexpr int kDrapeaux = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    for (int essai = 0; essai < 100; ++essai) {
        int fd = ::open(nom.constData(), O_RDWR | O_CREAT | kDrapeaux, 0664);
        if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
            fd = ::open(nom.constData(), O_RDONLY | kDrapeaux);
        if (fd < 0) {
            const int e = errno;
            struct stat st {};
            if (::lstat(nom.constData(), &st) == 0)
                return e == ENOENT ? kEchec : kInterdit;
            return e == EACCES || e == EROFS || e == EPERM ? kSansFichier : kEchec;
        }
        struct stat a {};
        const bool lu = ::fstat(fd, &a) == 0;
        if (!lu || !S_ISREG(a.st_mode) || a.st_nlink != 1) {
            ::close(fd);
            if (lu && a.st_nlink == 0)
                continue;  // removed by its last user meanwhile
            return kInterdit;
        }
        if (!prendUsage(fd, exclusif)) {
            const int e = errno;
            ::close(fd);
            // Its sole use needs a lock file this user may write.
            return e == EBADF ? kInterdit : e == EAGAIN || e == EACCES ? kPris : kEchec;
        }
        const Ancien vieux = prendAncien(fd, chemin, file, exclusif);
        if (vieux == Ancien::Refuse) {
            ::close(fd);
            return kPris;
        }
        *ancien = vieux == Ancien::Tenu;
        struct stat b {};
        if (::fstat(fd, &a) == 0 && ::lstat(nom.constData(), &b) == 0 && a.st_ino == b.st_ino &&
            a.st_dev == b.st_dev) {
            // Every user of a shared cellar must be able to take it, and those who
            // may write there to take its sole use, whatever the umask.
            if (a.st_uid == ::geteuid() && (a.st_mode & 0664) != 0664)
                ::fchmod(fd, (a.st_mode & 07777) | 0664);
            return fd;
        }
        ::close(fd);
    }
    return kEchec;
}

// The last user of a lock file removes it, when nobody else uses it.
void rendVerrou(const QString& chemin, int fd)
{
    if (fd < 0)
        return;
    if (prendUsage(fd, true) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        struct stat a {};
        struct stat b {};
        const QByteArray nom = QFile::encodeName(chemin);
        if (::fstat(fd, &a) == 0 && ::stat(nom.constData(), &b) == 0 && a.st_ino == b.st_ino)
            ::unlink(nom.constData());
    }
    ::close(fd);
}

// Who holds the use of a file (their process's lock, or another's lock over
// its bytes), or the older releases' lock.
std::vector<LockHolder> detenteurs(const QString& chemin)
{
    std::vector<LockHolder> h = LockHolders(chemin, kOctetUsage, kOctetNom);
    for (const LockHolder& a : LockHolders(chemin, 0, 0, true))
        h.push_back(a);
    return h;
}

}  // namespace

namespace lockfiles {

// A shared lock, waiting a while for an instance that holds the sole use;
// returns the lock file's path, which gives it back.
QString partage(const QString& file)
{
    const QString chemin = LockFileOf(file);
    Verrou& v = verrous()[chemin];
    if (v.partages > 0 || v.exclusif) {
        ++v.partages;
        return chemin;
    }
    for (int attente = 0;; attente += 50) {
        bool ancien = false;
        const int fd = prendVerrou(chemin, file, false, &ancien);
        if (fd == kInterdit) {
            verrous().erase(chemin);
            raiseVerrouInterdit(file, chemin);
        }
        if (fd != kPris) {
            v.fd = fd < 0 ? -1 : fd;
            v.ancien = ancien;
            v.partages = 1;
            return chemin;
        }
        if (attente >= gBusyTimeoutMs) {
            verrous().erase(chemin);
            raiseBusy(QStringLiteral("database is locked: %1").arg(file), detenteurs(chemin));
        }
        QThread::msleep(50);
    }
}

void libere(const QString& chemin)
{
    auto it = verrous().find(chemin);
    if (it == verrous().end())
        return;
    if (--it->second.partages > 0 || it->second.exclusif)
        return;
    rendVerrou(chemin, it->second.fd);
    verrous().erase(it);
}

}  // namespace lockfiles

void SetBusyTimeout(int ms)
{
    gBusyTimeoutMs = std::max(0, ms);
}

int BusyTimeout()
{
    return gBusyTimeoutMs;
}

QString LockFileOf(const QString& file)
{
    // Named after the real file, or, for a file not there yet, after its real folder: taking and giving
    // back a lock meet on one path whether the file exists or not.
    const QFileInfo fi(file);
    QString reel = fi.canonicalFilePath();
    if (reel.isEmpty()) {
        const QString dossier = QFileInfo(fi.absolutePath()).canonicalFilePath();
        reel = dossier.isEmpty() ? fi.absoluteFilePath() : dossier + u'/' + fi.fileName();
    }
    const QFileInfo r(reel);
    return r.absolutePath() + QStringLiteral("/.") + r.fileName() + QStringLiteral(".lock");
}

bool AcquireExclusive(const QString& file)
{
    const QString chemin = LockFileOf(file);
    auto it = verrous().find(chemin);
    // This process's own connections have it open.
    if (it != verrous().end())
        return false;
    bool ancien = false;
    const int fd = prendVerrou(chemin, file, true, &ancien);
    if (fd == kInterdit)
        raiseVerrouInterdit(file, chemin);
    if (fd == kPris)
        return false;
    Verrou& v = verrous()[chemin];
    v.fd = fd < 0 ? -1 : fd;
    v.ancien = ancien;
    v.exclusif = true;
    return true;
}

std::vector<LockHolder> HoldersOf(const QString& file)
{
    return detenteurs(LockFileOf(file));
}

int LockFileHandle(const QString& file)
{
    const auto it = verrous().find(LockFileOf(file));
    return it == verrous().end() ? -1 : it->second.fd;
}

void ReleaseExclusive(const QString& file)
{
    const QString chemin = LockFileOf(file);
    auto it = verrous().find(chemin);
    if (it == verrous().end() || !it->second.exclusif)
        return;
    Verrou& v = it->second;
    v.exclusif = false;
    if (v.partages > 0) {
        if (v.fd >= 0) {
            prendUsage(v.fd, false);
            if (v.ancien)
                ::flock(v.fd, LOCK_SH);
        }
        return;
    }
    rendVerrou(chemin, v.fd);
    verrous().erase(it);
}
}  // namespace adodb
