#pragma once
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <exception>
#include <string>

namespace vb {

// The run time's error object: what the layers raise and what Rapport_Erreur reads.
struct Error : std::exception {
    long number = 0;
    QString description;
    QString source;
    long helpContext = 0;
    QString helpFile;
    long lastDllError = 0;
    // Raised by a statement that changes data (an add, update, delete or commit).
    bool write = false;
    // What the data layer found wrong (adodb::Fault), 0 when it is not its error.
    int fault = 0;
    // The user was told of it already (and chose to give up): nothing more to report.
    bool told = false;
    // What the layer's fault names, for the sentence that tells it (a file, its owner).
    QStringList values;

    Error() = default;
    Error(long num, const QString& desc, const QString& src = {})
        : number(num), description(desc), source(src), m_what(desc.toStdString())
    {
    }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    std::string m_what;
};

// Error numbers of the run time that the program tests for.
enum ErrNum : long {
    ErrInvalidCall = 5,
    ErrOverflow = 6,
    ErrSubscript = 9,
    ErrTypeMismatch = 13,
    ErrFileNotFound = 53,
    ErrFileExists = 58,
    ErrDiskFull = 61,
    ErrPermission = 70,
    ErrPathNotFound = 76,
    ErrNoCurrentRecord = 3021,
    // Errors of the data-access layer (negative, as the original reports them).
    ErrDbUnspecified = -2147467259,     // 0x80004005: engine failure, constraint, lock
    ErrDbPermission = -2147217911,      // 0x80040E09: permission denied
    ErrDbConcurrency = -2147217864,     // 0x80040E38: row changed since it was read
    ErrDbAuthentication = -2147217843,  // 0x80040E4D: unknown user or wrong password
    ErrDbSyntax = -2147217900,          // 0x80040E14: bad SQL or filter
    ErrDbNoTable = -2147217865,         // 0x80040E37: table does not exist
    ErrDbIntegrity = -2147217873,       // 0x80040E2F: key or width violation
};

}  // namespace vb
