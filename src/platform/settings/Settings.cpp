/*
 * Keeps texts in per-user INI files through QSettings, opened anew on each call. Get and Save fix
 * the same application and section, so what one stores the other finds.
 */
#include "platform/settings/Settings.h"

#include <QtCore/QSettings>

namespace settings {

QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue)
{
    QSettings s(QSettings::IniFormat, QSettings::UserScope, appName, appName);
    // The slash makes the section an INI group; the default comes back when the key is absent.
    return s.value(section + u'/' + key, defaultValue).toString();
}

void SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value)
{
    QSettings s(QSettings::IniFormat, QSettings::UserScope, appName, appName);
    s.setValue(section + u'/' + key, value);
    // Writes the value out before returning.
    s.sync();
}

QString Get(const QString& key, const QString& defaultValue)
{
    return GetSetting(QStringLiteral("Vadu8"), QStringLiteral("Settings"), key, defaultValue);
}

void Save(const QString& key, const QString& value)
{
    SaveSetting(QStringLiteral("Vadu8"), QStringLiteral("Settings"), key, value);
}

}  // namespace settings
