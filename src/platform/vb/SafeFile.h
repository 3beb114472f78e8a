#pragma once
// Files written whole or not at all: beside their target under a temporary
// name, every write and the sync checked, then put in the target's place in
// one step. A failure (a full disk among others) leaves the target as it was
// and no partial file, and raises an error naming the file.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <functional>
#include <sys/types.h>

#include "platform/vb/Error.h"

namespace vb {

// Source of the errors raised here; their description is "<what>: <path>".
inline constexpr const char* kFileErrorSource = "vadu.File";

// The run time's number of a system error (errno) met on path: 61 a full
// disk, 70 permission denied, 53 file not found, 76 path not found, 52 a bad
// name, 57 an input/output error, 75 any other.
long FileErrorNumber(int err, const QString& path);
// The error raised for a system error met on path (lastDllError holds err).
Error FileError(int err, const QString& path);

// Marks the temporaries written beside their targets (".<name>.vadu-XXXXXX").
inline constexpr const char* kTempMark = ".vadu-";

class SafeFile {
public:
    // The error raised for errno err on the target; FileError by default.
    using Failure = std::function<Error(int err, const QString& target)>;

    // mode: the new file's permission bits; -1 keeps those of an existing
    // target, else those of a new file under the umask. Raises when the
    // temporary cannot be made.
    explicit SafeFile(const QString& target, int mode = -1, Failure failure = {});
    ~SafeFile();  // a file not committed is removed
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    void write(const char* data, qint64 size);
    void write(const QByteArray& bytes) { write(bytes.constData(), bytes.size()); }
    // Gives the file being written the owner and group of the existing file
    // `model` where the process may: its owner too when it may give one (the
    // administrator), else its group alone; the permission bits stay those
    // given at construction. False, nothing written to the target, when the
    // group cannot be given (the process is no member of it).
    bool takeOwnershipOf(const QString& model);
    // Puts the file on disk and in the target's place.
    void commit();

    QString target() const { return m_target; }
    // Where the file is written meanwhile, for writers that open it by name.
    QString temporaryPath() const;

private:
    [[noreturn]] void fail(int err);
    QString m_target;
    QByteArray m_temp;
    int m_fd = -1;
    mode_t m_mode = 0;
    Failure m_failure;
};

// Writes bytes as a whole file through SafeFile.
void WriteWholeFile(const QString& target, const QByteArray& bytes);

}  // namespace vb
