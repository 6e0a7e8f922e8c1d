#include "WorkingFolders.h"

#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QFileInfo>

QString GetCurrentWorkingFolder(const QString &localDataFolder)
{
    QStringList lines;
    LoadSettingsFile(localDataFolder + QStringLiteral("QuillonSettings/") + SettingsFileName, lines);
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
