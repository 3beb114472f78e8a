#pragma once
// The files a database keeps beside itself (its rollback journal, its
// write-ahead log and the log's index, the lock file of the program's
// instances) and who may have written them. A journal holds pages the engine
// writes back into the database: one that somebody who may not write the
// database made, or may change, is never played. Who may write a file is
// read from its owner, group, mode bits and access list, as the system
// decides it.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <optional>
#include <vector>
#include <sys/types.h>

namespace vb {
struct Error;
}

namespace adodb {

// An account or a class of them, as a sentence names it.
struct Account {
    enum class Kind { User, Group, Everybody };
    Kind kind = Kind::User;
    QString name;  // the user's or the group's name (its number when it has none)
};

// A file beside a database that the program does not use, and why.
struct SideFile {
    enum class Kind {
        Foreign,   // made by one who may not write the database
        Writable,  // a journal of a writer's, that others who may not write the database may change
        CutShort,  // another user's save cut short, which only he may remove (the folder's sticky bit)
        Lock,      // the lock file of the program's instances, which cannot be taken
    };
    Kind kind = Kind::Foreign;
    QString database;
    QString path;
    QString owner;  // the name of the file's owner
    Account other;  // Writable: who may change it
};

// The first of a database's journal, log and log index (-journal, -wal,
// -shm) that a user may not trust, for a user who opens it to write (writes:
// one he could not remove after playing it counts too); nothing when none.
std::optional<SideFile> UntrustedSideFile(const QString& database, bool writes = false);

// The accounts that may make files in the folder of a database but may not
// write the database itself (the first few); empty when none.
QList<Account> ReadersWhoMayMakeFiles(const QString& database);

// The name of a user, of a group of the system (its number when it has none).
QString UserName(uid_t uid);
QString GroupName(gid_t gid);
// The owner of another user's file that the sticky bit of its folder keeps
// this user from replacing or removing; "" when he may, or it is not there.
QString SoleRemover(const QString& file);

// Whether the system lets that user write the file (its owner, group, mode
// and access list; the computer's administrator may).
bool MayWrite(const QString& file, uid_t uid);

// The other processes that hold a lock on a file, as the system's table of
// locks shows them: process locks (fcntl) and open file descriptions' locks
// (F_OFD_*) over a byte of [from, to], or, with flock, whole-file locks. The
// table names no process for a lock of an open file description, and the
// process it names may be gone (a flock outlives its taker in a child) or
// hidden from this user (hidepid): such a lock's holders are looked for in the
// open files of the processes this user may see; not found there, it is one
// holder whose user is not known. A flock's taker gone, the system may give
// its number to another process: where this user may not look into that
// process's open files, it is taken for the holder only when it runs this
// program (whose lock that is), otherwise the holder is not known.
struct LockHolder {
    int pid = 0;               // 0: no process named (an open file description's lock)
    std::optional<uid_t> uid;  // none: not known, never to be taken for the administrator
    QString user;              // the name of the process's user; "" when not known
    QString program;           // its name, as the system shows it
    bool write = false;
};
std::vector<LockHolder> LockHolders(const QString& file, qint64 from, qint64 to, bool flock = false);
// The name the system shows for this program's processes.
const QString& OwnProgram();
// Each holder once, as a sentence names them: "lea (vadu), marc (sqlite3)",
// one whose user is not known in the words unknownUser (his program after it,
// when the system still shows it); a lock no process was found for in the
// words unnamed, when nobody else is named.
QString HoldersNamed(const std::vector<LockHolder>& holders, const QString& unknownUser,
                     const QString& unnamed);
// The holders as an error carries them (its values: three each, the user's
// name, the program and the process's number), and back; their uid stays
// behind.
QStringList HolderValues(const std::vector<LockHolder>& holders);
std::vector<LockHolder> HoldersIn(const QStringList& values);

// The error that tells a side file refused, and the side file an error tells.
vb::Error SideFileError(const SideFile& f, const char* source);
std::optional<SideFile> SideFileOf(const vb::Error& e);

// The engine's files go through a layer that refuses, at each opening, a
// journal or log that is not to be trusted (Fault::LeftBeside, the side file
// in the error). Called before any connection of the engine is opened.
void installSideFileGuard();
// The side file the guard last refused on this thread, taken.
std::optional<SideFile> takeRefusedSideFile();

}  // namespace adodb
