// Who may write a file by the system's rights, the files beside a database
// judged by it, and the layer under the engine that refuses the untrusted ones.
#include "platform/adodb/SideFiles.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <algorithm>
#include <cstring>
#include <grp.h>
#include <map>
#include <mutex>
#include <pwd.h>
#include <sqlite3.h>
#include <limits>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "platform/adodb/Engine.h"
#include "platform/vb/Error.h"

namespace adodb {

namespace {

constexpr unsigned kW = 2;
constexpr unsigned kX = 1;

// A file's rights: its owner, group and mode, and its access list when it has one.
struct Droits {
    uid_t uid = 0;
    gid_t gid = 0;
    mode_t mode = 0;
    bool liste = false;  // an access list beyond the mode bits
    unsigned proprietaire = 0, groupe = 0, masque = 7, autres = 0;
    std::vector<std::pair<uid_t, unsigned>> utilisateurs;
    std::vector<std::pair<gid_t, unsigned>> groupes;
};

// The access list's entries as the system keeps them (an extended attribute,
// little-endian: a version, then a tag, rights and id per entry).
enum : unsigned { kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kGroup = 0x08, kMask = 0x10, kOther = 0x20 };

void LitListe(const QByteArray& nom, Droits& d)
{
    unsigned char octets[1024];
    const ssize_t n = ::getxattr(nom.constData(), "system.posix_acl_access", octets, sizeof octets);
    if (n < 4 || octets[0] != 2 || octets[1] || octets[2] || octets[3])
        return;
    bool masque = false;
    for (ssize_t i = 4; i + 8 <= n; i += 8) {
        const unsigned tag = octets[i] | unsigned(octets[i + 1]) << 8;
        const unsigned perm = (octets[i + 2] | unsigned(octets[i + 3]) << 8) & 7;
        const quint32 id = octets[i + 4] | quint32(octets[i + 5]) << 8 | quint32(octets[i + 6]) << 16 |
                           quint32(octets[i + 7]) << 24;
        switch (tag) {
        case kUserObj:
            d.proprietaire = perm;
            break;
        case kUser:
            d.utilisateurs.emplace_back(uid_t(id), perm);
            break;
        case kGroupObj:
            d.groupe = perm;
            break;
        case kGroup:
            d.groupes.emplace_back(gid_t(id), perm);
            break;
        case kMask:
            d.masque = perm;
            masque = true;
            break;
        case kOther:
            d.autres = perm;
            break;
        default:
            break;
        }
    }
    d.liste = masque || !d.utilisateurs.empty() || !d.groupes.empty();
}

Droits DroitsDe(const struct stat& st, const QByteArray& nom)
{
    Droits d;
    d.uid = st.st_uid;
    d.gid = st.st_gid;
    d.mode = st.st_mode;
    d.proprietaire = (st.st_mode >> 6) & 7;
    d.groupe = (st.st_mode >> 3) & 7;
    d.autres = st.st_mode & 7;
    if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))
        LitListe(nom, d);
    return d;
}

std::optional<Droits> DroitsDe(const QString& chemin)
{
    const QByteArray nom = QFile::encodeName(chemin);
    struct stat st {};
    if (::stat(nom.constData(), &st) != 0)
        return std::nullopt;
    return DroitsDe(st, nom);
}

std::mutex& verrouComptes()
{
    static std::mutex m;
    return m;
}

// The groups a user belongs to (none known for a number without an account).
const std::vector<gid_t>& GroupesDe(uid_t uid)
{
    static std::map<uid_t, std::vector<gid_t>> connus;
    if (const auto it = connus.find(uid); it != connus.end())
        return it->second;
    std::vector<gid_t> groupes;
    if (const struct passwd* p = ::getpwuid(uid)) {
        const QByteArray nom(p->pw_name);
        const gid_t principal = p->pw_gid;
        int n = 32;
        groupes.resize(size_t(n));
        if (::getgrouplist(nom.constData(), principal, groupes.data(), &n) < 0) {
            groupes.resize(size_t(std::max(n, 1)));
            if (::getgrouplist(nom.constData(), principal, groupes.data(), &n) < 0)
                n = 0;
        }
        groupes.resize(size_t(std::max(n, 0)));
    }
    return connus.emplace(uid, std::move(groupes)).first->second;
}

bool Membre(uid_t uid, gid_t gid)
{
    const std::vector<gid_t>& g = GroupesDe(uid);
    return std::find(g.begin(), g.end(), gid) != g.end();
}

// Whether the system gives the user those rights on the file. Its owner may
// give them to himself, and the computer's administrator has them all.
bool Permet(const Droits& d, uid_t uid, unsigned droits)
{
    if (uid == 0 || uid == d.uid)
        return true;
    if (!d.liste)
        return ((Membre(uid, d.gid) ? d.groupe : d.autres) & droits) == droits;
    for (const auto& [u, perm] : d.utilisateurs)
        if (u == uid)
            return (perm & d.masque & droits) == droits;
    bool groupe = false;
    auto essaie = [&](gid_t g, unsigned perm) {
        if (!Membre(uid, g))
            return false;
        groupe = true;
        return (perm & d.masque & droits) == droits;
    };
    if (essaie(d.gid, d.groupe))
        return true;
    for (const auto& [g, perm] : d.groupes)
        if (essaie(g, perm))
            return true;
    return !groupe && (d.autres & droits) == droits;
}

// Without the sticky bit of its folder, or as its owner, the folder's or the
// administrator, a user may remove any file of a folder he may write.
bool SeulARetirer(const struct stat& st, const struct stat& dossier)
{
    const uid_t moi = ::geteuid();
    return (dossier.st_mode & S_ISVTX) && moi != 0 && moi != st.st_uid && moi != dossier.st_uid;
}

// The accounts of the computer, each once.
std::vector<uid_t> Comptes()
{
    std::vector<uid_t> tous;
    ::setpwent();
    while (const struct passwd* p = ::getpwent())
        tous.push_back(p->pw_uid);
    ::endpwent();
    std::sort(tous.begin(), tous.end());
    tous.erase(std::unique(tous.begin(), tous.end()), tous.end());
    return tous;
}

// Every member of the group may write the database.
bool GroupeEcrit(gid_t gid, const Droits& base)
{
    if (!base.liste && base.gid == gid && (base.groupe & kW))
        return true;
    if (const struct group* g = ::getgrgid(gid))
        for (char** m = g->gr_mem; m && *m; ++m) {
            const struct passwd* p = ::getpwnam(*m);
            if (p && !Permet(base, p->pw_uid, kW))
                return false;
        }
    // Those whose own group it is.
    bool tous = true;
    ::setpwent();
    while (const struct passwd* p = ::getpwent())
        if (p->pw_gid == gid && !Permet(base, p->pw_uid, kW)) {
            tous = false;
            break;
        }
    ::endpwent();
    return tous;
}

// Who may write the side file without being allowed to write the database.
std::optional<Account> AutreQuiEcrit(const Droits& cote, const Droits& base)
{
    if ((cote.autres & kW) && !(base.autres & kW))
        return Account{Account::Kind::Everybody, {}};
    const unsigned masque = cote.liste ? cote.masque : 7;
    if ((cote.groupe & masque & kW) && !GroupeEcrit(cote.gid, base))
        return Account{Account::Kind::Group, GroupName(cote.gid)};
    for (const auto& [g, perm] : cote.groupes)
        if ((perm & masque & kW) && !GroupeEcrit(g, base))
            return Account{Account::Kind::Group, GroupName(g)};
    for (const auto& [u, perm] : cote.utilisateurs)
        if ((perm & masque & kW) && !Permet(base, u, kW))
            return Account{Account::Kind::User, UserName(u)};
    return std::nullopt;
}

// The verdicts already reached, by what they were reached on.
using Cle = std::tuple<dev_t, ino_t, uid_t, gid_t, mode_t, qint64, qint64, dev_t, ino_t, uid_t, gid_t, mode_t,
                       qint64, qint64, bool>;
std::map<Cle, std::optional<SideFile>>& verdicts()
{
    static auto* v = new std::map<Cle, std::optional<SideFile>>;
    return *v;
}

// The side file at path, as lstat found it (st), beside the database; what
// is wrong with it, nothing when it may be used.
std::optional<SideFile> Juge(const QString& base, const QString& chemin, const struct stat& st, bool ecrit)
{
    const QByteArray nomBase = QFile::encodeName(base);
    struct stat sb {};
    SideFile f;
    f.database = base;
    f.path = chemin;
    std::lock_guard garde(verrouComptes());
    f.owner = UserName(st.st_uid);
    if (!S_ISREG(st.st_mode) || ::stat(nomBase.constData(), &sb) != 0)
        return f;
    const QByteArray dossier = QFile::encodeName(QFileInfo(chemin).absolutePath());
    struct stat sd {};
    const bool dossierLu = ::stat(dossier.constData(), &sd) == 0;
    const Cle cle{st.st_dev, st.st_ino, st.st_uid, st.st_gid, st.st_mode, st.st_ctim.tv_sec, st.st_ctim.tv_nsec,
                  sb.st_dev, sb.st_ino, sb.st_uid, sb.st_gid, sb.st_mode, sb.st_ctim.tv_sec,
                  dossierLu ? qint64(sd.st_mode) << 32 | sd.st_uid : -1, ecrit};
    if (const auto it = verdicts().find(cle); it != verdicts().end())
        return it->second;
    std::optional<SideFile> verdict;
    const Droits droitsBase = DroitsDe(sb, nomBase);
    const Droits droitsCote = DroitsDe(st, QFile::encodeName(chemin));
    if (!Permet(droitsBase, st.st_uid, kW)) {
        verdict = f;
    } else if (const auto autre = AutreQuiEcrit(droitsCote, droitsBase)) {
        f.kind = SideFile::Kind::Writable;
        f.other = *autre;
        verdict = f;
    } else if (ecrit && dossierLu && SeulARetirer(st, sd)) {
        // Played, it could not be removed: the next reader would play it again over newer saves.
        f.kind = SideFile::Kind::CutShort;
        verdict = f;
    }
    if (verdicts().size() > 64)
        verdicts().clear();
    verdicts().emplace(cle, verdict);
    return verdict;
}

std::optional<SideFile> JugeChemin(const QString& base, const QString& chemin, bool ecrit)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(chemin).constData(), &st) != 0)
        return std::nullopt;
    return Juge(base, chemin, st, ecrit);
}

thread_local std::optional<SideFile> tRefus;

// The engine's own layer of files, under the guard.
sqlite3_vfs* gSous = nullptr;
sqlite3_vfs gGarde;

int OuvreGarde(sqlite3_vfs*, const char* nom, sqlite3_file* fichier, int flags, int* sortie)
{
    const bool journal = flags & SQLITE_OPEN_MAIN_JOURNAL;
    const bool log = flags & SQLITE_OPEN_WAL;
    const char* suite = journal ? "-journal" : "-wal";
    const size_t n = nom ? std::strlen(nom) : 0;
    if ((!journal && !log) || n <= std::strlen(suite) || std::strcmp(nom + n - std::strlen(suite), suite) != 0)
        return gSous->xOpen(gSous, nom, fichier, flags, sortie);
    const QString chemin = QFile::decodeName(nom);
    const QString base = chemin.left(chemin.size() - qsizetype(std::strlen(suite)));
    const bool ecrit = journal && (flags & SQLITE_OPEN_READWRITE);
    struct stat avant {};
    const bool existait = ::lstat(nom, &avant) == 0;
    if (existait)
        if (auto refus = Juge(base, chemin, avant, ecrit)) {
            tRefus = std::move(refus);
            return SQLITE_PERM;
        }
    const int rc = gSous->xOpen(gSous, nom, fichier, flags, sortie);
    if (rc != SQLITE_OK)
        return rc;
    // The file opened is the one judged, or a new one of this user's (the
    // administrator's gives it to the database's owner).
    struct stat apres {};
    struct stat sb {};
    bool sur = ::lstat(nom, &apres) == 0 && S_ISREG(apres.st_mode);
    if (sur && existait)
        sur = apres.st_dev == avant.st_dev && apres.st_ino == avant.st_ino;
    else if (sur)
        sur = apres.st_uid == ::geteuid() ||
              (::stat(QFile::encodeName(base).constData(), &sb) == 0 && apres.st_uid == sb.st_uid);
    if (sur)
        return SQLITE_OK;
    fichier->pMethods->xClose(fichier);
    fichier->pMethods = nullptr;
    SideFile f;
    f.database = base;
    f.path = chemin;
    {
        std::lock_guard garde(verrouComptes());
        f.owner = UserName(apres.st_uid);
    }
    tRefus = f;
    return SQLITE_PERM;
}

const char* const kTypes[] = {"foreign", "writable", "cutshort", "lock"};
const char* const kComptes[] = {"user", "group", "everybody"};

}  // namespace

QString UserName(uid_t uid)
{
    const struct passwd* p = ::getpwuid(uid);
    return p ? QString::fromLocal8Bit(p->pw_name) : QString::number(uid);
}

QString GroupName(gid_t gid)
{
    const struct group* g = ::getgrgid(gid);
    return g ? QString::fromLocal8Bit(g->gr_name) : QString::number(gid);
}

QString SoleRemover(const QString& file)
{
    struct stat sf {};
    struct stat sd {};
    if (::lstat(QFile::encodeName(file).constData(), &sf) == 0 &&
        ::stat(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), &sd) == 0 && SeulARetirer(sf, sd))
        return UserName(sf.st_uid);
    return {};
}

std::optional<SideFile> UntrustedSideFile(const QString& database, bool writes)
{
    for (const char* suite : {"-journal", "-wal", "-shm"})
        if (auto f = JugeChemin(database, database + QLatin1String(suite), writes && suite[1] == 'j'))
            return f;
    return std::nullopt;
}

bool MayWrite(const QString& file, uid_t uid)
{
    const auto d = DroitsDe(file);
    if (!d)
        return false;
    std::lock_guard garde(verrouComptes());
    return Permet(*d, uid, kW);
}

namespace {

// A line of the system's table of locks, "1: POSIX  ADVISORY  WRITE 6690
// fe:00:10953094 5 5", as a process's open file shows its own after "lock:".
// A waiter's line has "->" after its number: it holds nothing.
struct LigneVerrou {
    QByteArray sorte;  // FLOCK, POSIX or OFDLCK
    bool ecrit = false;
    int pid = 0;      // -1 for an open file description's, 0 for a process outside this view
    QByteArray lieu;  // the file: "fe:00:10953094"
    qint64 debut = 0;
    qint64 fin = 0;
    QByteArray cle;  // the fields after the number: one lock, in the table as in its open file
};

std::optional<LigneVerrou> LitLigneVerrou(const QByteArray& ligne)
{
    const QList<QByteArray> c = ligne.simplified().split(' ');
    if (c.size() < 8 || c[1] == "->")
        return std::nullopt;
    LigneVerrou l;
    l.sorte = c[1];
    l.ecrit = c[3] == "WRITE";
    l.pid = c[4].toInt();
    l.lieu = c[5].toLower();
    l.debut = c[6].toLongLong();
    l.fin = c[7] == "EOF" ? std::numeric_limits<qint64>::max() : c[7].toLongLong();
    l.cle = c.mid(1, 7).join(' ');
    return l;
}

// The user and the program of a process, as far as this user may read them.
LockHolder Tenant(int pid, bool ecrit)
{
    LockHolder h;
    h.pid = pid;
    h.write = ecrit;
    QFile etat(QStringLiteral("/proc/%1/status").arg(pid));
    if (etat.open(QIODevice::ReadOnly))
        for (const QByteArray& l : etat.readAll().split('\n'))
            if (l.startsWith("Uid:")) {
                bool lu = false;
                const uint uid = l.mid(4).simplified().split(' ').value(0).toUInt(&lu);
                if (lu)
                    h.uid = uid_t(uid);
                break;
            }
    QFile nom(QStringLiteral("/proc/%1/comm").arg(pid));
    if (nom.open(QIODevice::ReadOnly))
        h.program = QString::fromLocal8Bit(nom.readAll().trimmed());
    if (h.uid) {
        std::lock_guard garde(verrouComptes());
        h.user = UserName(*h.uid);
    }
    return h;
}

// Whether the process's open files show the lock (its line's fields); unset
// when this user may not look into them. A process that has only the number
// of a holder gone (a number used again) holds none.
std::optional<bool> TientLeVerrou(int pid, const QByteArray& cle)
{
    const QDir infos(QStringLiteral("/proc/%1/fdinfo").arg(pid));
    if (!infos.isReadable())
        return std::nullopt;
    bool lu = false;
    for (const QString& fd : infos.entryList(QDir::Files)) {
        QFile f(infos.filePath(fd));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        lu = true;
        for (const QByteArray& ligne : f.readAll().split('\n'))
            if (ligne.startsWith("lock:"))
                if (const auto l = LitLigneVerrou(ligne.mid(5)); l && l->cle == cle)
                    return true;
    }
    return lu ? std::optional<bool>(false) : std::nullopt;
}

// The processes whose open files hold these locks (by their lines' fields),
// among those this user may look into: each open file shows its own locks.
std::map<QByteArray, std::vector<int>> TenantsParFichiers(const std::vector<QByteArray>& cles)
{
    std::map<QByteArray, std::vector<int>> tenants;
    const QStringList processus = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& p : processus) {
        bool nombre = false;
        const int pid = p.toInt(&nombre);
        if (!nombre)
            continue;
        const QDir infos(QStringLiteral("/proc/%1/fdinfo").arg(pid));
        for (const QString& fd : infos.entryList(QDir::Files)) {
            QFile f(infos.filePath(fd));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QByteArray texte = f.readAll();
            if (!texte.contains("lock:"))
                continue;
            for (const QByteArray& ligne : texte.split('\n')) {
                if (!ligne.startsWith("lock:"))
                    continue;
                const auto l = LitLigneVerrou(ligne.mid(5));
                if (!l || std::find(cles.begin(), cles.end(), l->cle) == cles.end())
                    continue;
                std::vector<int>& v = tenants[l->cle];
                if (std::find(v.begin(), v.end(), pid) == v.end())
                    v.push_back(pid);
            }
        }
    }
    return tenants;
}

}  // namespace

std::vector<LockHolder> LockHolders(const QString& file, qint64 from, qint64 to, bool flock)
{
    std::vector<LockHolder> holders;
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return holders;
    QFile table(QStringLiteral("/proc/locks"));
    if (!table.open(QIODevice::ReadOnly))
        return holders;
    const QByteArray lieu = QByteArray::number(major(st.st_dev), 16).rightJustified(2, '0') + ':' +
                            QByteArray::number(minor(st.st_dev), 16).rightJustified(2, '0') + ':' +
                            QByteArray::number(quint64(st.st_ino));
    const pid_t self = ::getpid();
    // The locks whose holder's user the table does not tell, and that holder as far as it shows.
    std::vector<std::pair<LigneVerrou, LockHolder>> taits;
    for (const QByteArray& ligne : table.readAll().split('\n')) {
        const auto l = LitLigneVerrou(ligne);
        if (!l || l->lieu != lieu)
            continue;
        if (flock ? l->sorte != "FLOCK" : l->sorte != "POSIX" && l->sorte != "OFDLCK")
            continue;
        if (!flock && (l->fin < from || l->debut > to))
            continue;
        if (l->pid == self)
            continue;
        LockHolder h;
        h.write = l->ecrit;
        // The table keeps the number of a flock's taker that is gone; the
        // process that has it now, where it shows its open files, holds it or
        // not; where it does not, it is believed only when it runs this program.
        if (l->pid > 0) {
            const std::optional<bool> tient = TientLeVerrou(l->pid, l->cle);
            if (tient == std::optional<bool>(true) || (!tient && l->sorte != "FLOCK"))
                h = Tenant(l->pid, l->ecrit);
            else if (!tient) {
                h = Tenant(l->pid, l->ecrit);
                if (h.program != OwnProgram()) {
                    h = LockHolder{};
                    h.pid = l->pid;
                    h.write = l->ecrit;
                }
            }
        }
        if (h.uid)
            holders.push_back(h);
        else
            taits.emplace_back(*l, h);
    }
    if (taits.empty())
        return holders;
    std::vector<QByteArray> cles;
    for (const auto& t : taits)
        cles.push_back(t.first.cle);
    const auto tenants = TenantsParFichiers(cles);
    for (const auto& [l, h] : taits) {
        const auto t = tenants.find(l.cle);
        if (t == tenants.end()) {
            holders.push_back(h);
            continue;
        }
        for (const int pid : t->second)
            if (pid != self)
                holders.push_back(Tenant(pid, l.ecrit));
    }
    return holders;
}

const QString& OwnProgram()
{
    static const QString nom = [] {
        QFile f(QStringLiteral("/proc/self/comm"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll().trimmed()) : QString();
    }();
    return nom;
}

QString HoldersNamed(const std::vector<LockHolder>& holders, const QString& unknownUser,
                     const QString& unnamed)
{
    QStringList noms;
    bool anonyme = false;
    for (const LockHolder& h : holders) {
        if (h.user.isEmpty() && h.pid <= 0) {
            anonyme = true;
            continue;
        }
        const QString qui = h.user.isEmpty() ? unknownUser : h.user;
        const QString n = h.program.isEmpty() ? qui : QStringLiteral("%1 (%2)").arg(qui, h.program);
        if (!noms.contains(n))
            noms << n;
    }
    if (anonyme && noms.isEmpty())
        noms << unnamed;
    return noms.join(QStringLiteral(", "));
}

QStringList HolderValues(const std::vector<LockHolder>& holders)
{
    QStringList v;
    for (const LockHolder& h : holders)
        v << h.user << h.program << QString::number(h.pid);
    return v;
}

std::vector<LockHolder> HoldersIn(const QStringList& values)
{
    std::vector<LockHolder> holders;
    for (qsizetype i = 0; i + 2 < values.size(); i += 3) {
        LockHolder h;
        h.user = values[i];
        h.program = values[i + 1];
        h.pid = values[i + 2].toInt();
        holders.push_back(h);
    }
    return holders;
}

QList<Account> ReadersWhoMayMakeFiles(const QString& database)
{
    const QFileInfo fi(database);
    const QString reel = fi.canonicalFilePath().isEmpty() ? fi.absoluteFilePath() : fi.canonicalFilePath();
    const auto base = DroitsDe(reel);
    const auto dossier = DroitsDe(QFileInfo(reel).absolutePath());
    if (!base || !dossier)
        return {};
    // Only its owner may make files there: nobody to look for.
    if (!dossier->liste && !(dossier->mode & 022))
        return {};
    // Every user: nobody to name.
    if ((dossier->autres & (kW | kX)) == (kW | kX) && !(base->autres & kW))
        return {Account{Account::Kind::Everybody, {}}};
    QList<Account> lecteurs;
    std::lock_guard garde(verrouComptes());
    for (const uid_t u : Comptes()) {
        if (lecteurs.size() >= 5)
            break;
        if (Permet(*dossier, u, kW | kX) && !Permet(*base, u, kW))
            lecteurs << Account{Account::Kind::User, UserName(u)};
    }
    return lecteurs;
}

vb::Error SideFileError(const SideFile& f, const char* source)
{
    vb::Error e(vb::ErrDbUnspecified,
                QStringLiteral("The file %1, beside %2, is not used (%3 of %4)")
                    .arg(f.path, f.database, QLatin1String(kTypes[int(f.kind)]), f.owner),
                QString::fromLatin1(source));
    e.fault = int(Fault::LeftBeside);
    e.values = {QLatin1String(kTypes[int(f.kind)]), f.database, f.path, f.owner,
                QLatin1String(kComptes[int(f.other.kind)]), f.other.name};
    return e;
}

std::optional<SideFile> SideFileOf(const vb::Error& e)
{
    if (FaultOf(e) != Fault::LeftBeside || e.values.size() < 6)
        return std::nullopt;
    SideFile f;
    const auto type = std::find(std::begin(kTypes), std::end(kTypes), e.values[0]);
    const auto compte = std::find(std::begin(kComptes), std::end(kComptes), e.values[4]);
    if (type == std::end(kTypes) || compte == std::end(kComptes))
        return std::nullopt;
    f.kind = SideFile::Kind(type - std::begin(kTypes));
    f.database = e.values[1];
    f.path = e.values[2];
    f.owner = e.values[3];
    f.other = {Account::Kind(compte - std::begin(kComptes)), e.values[5]};
    return f;
}

void installSideFileGuard()
{
    static const bool fait = [] {
        gSous = sqlite3_vfs_find(nullptr);
        if (!gSous)
            return false;
        gGarde = *gSous;
        gGarde.zName = "vadu-garde";
        gGarde.pNext = nullptr;
        gGarde.xOpen = OuvreGarde;
        return sqlite3_vfs_register(&gGarde, 1) == SQLITE_OK;
    }();
    (void)fait;
}

std::optional<SideFile> takeRefusedSideFile()
{
    return std::exchange(tRefus, std::nullopt);
}

}  // namespace adodb
