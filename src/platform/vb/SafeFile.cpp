/*
 * Writes a file through a hidden temporary beside its target. The constructor creates and locks
 * it, write fills it, and commit syncs it, renames it over the target and syncs the directory.
 * takeOwnershipOf works on the open descriptor, so it belongs before commit. While m_fd is not
 * negative the temporary is this object's to close and remove; commit and fail set it to -1.
 * System errors become an Error through the caller's m_failure, or FileError without one.
 */
#include "platform/vb/SafeFile.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vb {

namespace {

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

QString englishText(long number)
{
    switch (number) {
    case 52:
        return QStringLiteral("Bad file name");
    case 53:
        return QStringLiteral("File not found");
    case 57:
        return QStringLiteral("Device I/O error");
    case 61:
        return QStringLiteral("Disk full");
    case 70:
        return QStringLiteral("Permission denied");
    case 76:
        return QStringLiteral("Path not found");
    default:
        return QStringLiteral("Path/File access error");
    }
}

void syncPath(const QString& path)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

mode_t newFileMode()
{
    // The mask can be read only by setting it, hence the second call to put it back; 022 gives
    // 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

long FileErrorNumber(int err, const QString& path)
{
    switch (err) {
    case ENOENT:
        // ENOENT does not tell a missing file from a missing directory, so the directory is looked
        // up.
        return QFileInfo(QFileInfo(path).absolutePath()).isDir() ? 53 : 76;
    case ENOTDIR:
        return 76;
    case EACCES:
    case EPERM:
    case EROFS:
        return 70;
    case ENAMETOOLONG:
        return 52;
    case ENOSPC:
    case EDQUOT:
        return 61;
    case EIO:
        return 57;
    default:
        return 75;
    }
}

Error FileError(int err, const QString& path)
{
    const long number = FileErrorNumber(err, path);
    Error e(number, englishText(number) + QStringLiteral(": ") + path, QLatin1String(kFileErrorSource));
    e.lastDllError = err;
    return e;
}

SafeFile::SafeFile(const QString& target, int mode, Failure failure)
    : m_target(target), m_failure(std::move(failure))
{
    if (mode < 0) {
        struct stat st {};
        // Only the nine permission bits are taken over, not the set-id or sticky bits.
        mode = ::stat(native(target).constData(), &st) == 0 ? int(st.st_mode & 0777) : int(newFileMode());
    }
    const QFileInfo fi(target);
    // In the target's own directory, because rename cannot cross file systems. mkostemp replaces
    // the X's in place, so pattern then holds the real name.
    QByteArray pattern = native(fi.absolutePath() + QStringLiteral("/.") + fi.fileName() +
                                QLatin1String(kTempMark) + QStringLiteral("XXXXXX"));
    m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (m_fd < 0) {
        const int err = errno;
        throw m_failure ? m_failure(err, m_target) : FileError(err, m_target);
    }
    m_temp = pattern;
    // Locked while written: a later start removes only the temporaries nobody writes.
    ::flock(m_fd, LOCK_EX);
    m_mode = mode_t(mode);
    // mkostemp makes the file 0600, and fchmod is not subject to the umask. A constructor that
    // throws runs no destructor, so fail does the removal.
    if (::fchmod(m_fd, m_mode) != 0)
        fail(errno);
}

bool SafeFile::takeOwnershipOf(const QString& model)
{
    struct stat st {};
    if (::stat(native(model).constData(), &st) != 0)
        fail(errno);
    // Only the administrator gives a file away; a member of the group gives it that group.
    if (::fchown(m_fd, st.st_uid, st.st_gid) != 0 && ::fchown(m_fd, uid_t(-1), st.st_gid) != 0) {
        // A file system without owners (FAT) gives every file its mount's group.
        struct stat own {};
        if (::fstat(m_fd, &own) != 0 || own.st_gid != st.st_gid)
            return false;
    }
    // A change of owner clears the set-id bits; the bits asked for stay.
    if (::fchmod(m_fd, m_mode) != 0)
        fail(errno);
    return true;
}

SafeFile::~SafeFile()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_temp.constData());
    }
}

QString SafeFile::temporaryPath() const
{
    return QFile::decodeName(m_temp);
}

void SafeFile::write(const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t done = ::write(m_fd, data, size_t(size));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        // write may take fewer bytes than asked; the loop goes on with the rest.
        data += done;
        size -= done;
    }
}

void SafeFile::commit()
{
    // A file system that reserves no room at write time says so here at the latest.
    if (::fsync(m_fd) != 0)
        fail(errno);
    if (::rename(m_temp.constData(), native(m_target).constData()) != 0)
        fail(errno);
    const int fd = m_fd;
    // Cleared before the close: the temporary name is gone after the rename, and the descriptor
    // must not be closed twice.
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        const int err = errno;
        throw m_failure ? m_failure(err, m_target) : FileError(err, m_target);
    }
    // Syncing the file does not put its new name on disk; that takes a sync of the directory.
    syncPath(QFileInfo(m_target).absolutePath());
}

// err comes by value, so close and unlink cannot change what is reported.
void SafeFile::fail(int err)
{
    ::close(m_fd);
    m_fd = -1;
    ::unlink(m_temp.constData());
    throw m_failure ? m_failure(err, m_target) : FileError(err, m_target);
}

void WriteWholeFile(const QString& target, const QByteArray& bytes)
{
    SafeFile f(target);
    f.write(bytes);
    f.commit();
}

}  // namespace vb
