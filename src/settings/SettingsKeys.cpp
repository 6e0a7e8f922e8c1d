/*
 * Compares a section and key, both without regard to letter case, with the section and key of the
 * two secret settings.
 */
#include "SettingsKeys.h"

namespace {
bool names(const QString &section, const QString &key, const StringSetting &setting)
{
    return section.compare(setting.section, Qt::CaseInsensitive) == 0
        && key.compare(setting.key, Qt::CaseInsensitive) == 0;
}
} // namespace

bool isSecretSetting(const QString &section, const QString &key)
{
    return names(section, key, SettingKeys::Pass) || names(section, key, SettingKeys::AccessToken);
}
