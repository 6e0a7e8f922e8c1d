/*
 * Finds, stores and compares the choice of data folder. The choice lives in the local settings
 * file, which is parsed into a temporary SettingsStore for each read or write, so the result does
 * not depend on settings held elsewhere in memory.
 */
#include "WorkingFolders.h"

#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString localSettingsFile(const QString &localDataFolder)
{
    // Plain joining: localDataFolder must end with "/".
    return localDataFolder + QStringLiteral("QuillonSettings/") + SettingsFileName;
}

QString withOneTrailingSlash(const QString &path)
{
    QString cleaned = QDir::cleanPath(path);
    // cleanPath() drops a trailing slash except on the root, so "/" stays "/" and "/data//a"
    // becomes "/data/a/".
    if (!cleaned.endsWith(u'/'))
        cleaned += u'/';
    return cleaned;
}

} // namespace

WorkingFolderChoice ReadWorkingFolderChoice(const QString &localDataFolder)
{
    QStringList lines;
    try {
        LoadSettingsFile(localSettingsFile(localDataFolder), lines);
    } catch (const DamagedSettingsFile &) {
        return {QString(), localDataFolder}; // its loader moves it aside and starts from the defaults
    }
    SettingsStore localSettings;
    localSettings.replaceContents(lines);

    // A missing key reads as empty and falls through to the local folder below.
    QString chosen = localSettings.read(SettingKeys::CurrentWorkingFolder, QString());
    if (!chosen.isEmpty() && !chosen.endsWith(u'/'))
        chosen += u'/';
    // A relative path would depend on the process's working directory, never a data folder.
    if (chosen.isEmpty() || QDir::isRelativePath(chosen) || !QFileInfo(chosen).isDir())
        return {chosen, localDataFolder};
    return {chosen, chosen};
}

QString GetCurrentWorkingFolder(const QString &localDataFolder)
{
    return ReadWorkingFolderChoice(localDataFolder).folder;
}

void SaveCurrentWorkingFolderLocally(const QString &localDataFolder, const QString &folder)
{
    const QString path = localSettingsFile(localDataFolder);
    QStringList lines;
    // A damaged file is not caught here: the exception leaves before the write, so the file is not
    // overwritten with a near-empty one.
    LoadSettingsFile(path, lines);
    SettingsStore localSettings;
    localSettings.replaceContents(lines);
    localSettings.write(SettingKeys::CurrentWorkingFolder, folder);
    WriteSettingsFile(localSettings.dumpContents(), path);
}

QStringList WorkingFolderList(const QStringList &stored, const QString &localDataFolder)
{
    QStringList list = stored;
    // The first slot is replaced, not shifted: "/old/", "/b/" becomes the local folder, "/b/".
    if (list.isEmpty())
        list.append(localDataFolder);
    else
        list.first() = localDataFolder;
    return list;
}

bool HoldsFolder(const QStringList &list, const QString &folder)
{
    // Only the text is compared; symbolic links are not followed.
    const QString wanted = withOneTrailingSlash(folder);
    return std::any_of(list.cbegin(), list.cend(),
                       [&wanted](const QString &item) { return withOneTrailingSlash(item) == wanted; });
}
