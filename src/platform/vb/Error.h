#pragma once
#include <QtCore/QString>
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

    Error() = default;
    Error(long num, const QString& desc, const QString& src = {})
        : number(num), description(desc), source(src), m_what(desc.toStdString()) {}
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
    ErrPermission = 70,
    ErrPathNotFound = 76,
    ErrNoCurrentRecord = 3021,
};

}  // namespace vb
