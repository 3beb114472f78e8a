#pragma once
// The run time's per-user settings store (application, section, key -> text).
#include <QtCore/QString>

namespace settings {

QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue = {});
void SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value);

// The program's own values: application "Vadu8", section "Settings".
QString Get(const QString& key, const QString& defaultValue = {});
void Save(const QString& key, const QString& value);

}  // namespace settings
