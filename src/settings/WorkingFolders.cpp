#include "WorkingFolders.h"

#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QFileInfo>

QString GetCurrentWorkingFolder(const QString &localDataFolder)
{
    QStringList lines;
    try {
        LoadSettingsFile(localDataFolder + QStringLiteral("QuillonSettings/") + SettingsFileName, lines);
    } catch (const DamagedSettingsFile &) {
        return localDataFolder; // its loader moves it aside and starts from the defaults
    }
    SettingsStore localSettings;
    localSettings.replaceContents(lines);

    QString folder = localSettings.read(SettingKeys::CurrentWorkingFolder, localDataFolder);
    // A relative path would depend on the process's working directory, never a data folder.
    if (folder.isEmpty() || QDir::isRelativePath(folder) || !QFileInfo(folder).isDir())
        return localDataFolder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}
