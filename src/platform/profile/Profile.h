#pragma once
// Profile-string reading of INI-style files (the language files): sections and
// keys compared without regard to case, values trimmed, UTF-8 text.
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace profile {

// The value of key in section of file, whole whatever its length;
// defaultValue (its trailing blanks dropped) when the file, section or key is
// missing. A value in matching quotes loses them.
QString GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue,
                                const QString& file);

// Section names of a file, in file order.
QStringList Sections(const QString& file);

// Drops the parsed copies kept between calls (a file is reparsed when it changes anyway).
void ClearCache();

}  // namespace profile
