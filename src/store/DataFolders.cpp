/*
 * Works out the tree of folders the program uses, purely as path strings: nothing here makes a
 * folder. local() picks the data folder, and switchedTo() derives a tree for another one from a
 * copy of an existing tree. Subfolders are built by appending to their parent, which works only
 * because the parent already ends with a slash.
 */
#include "DataFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

QString DataFolders::withTrailingSlash(const QString &path)
{
    QString result = QDir::cleanPath(path);
    // cleanPath() strips a trailing slash except from the root, so this test keeps "/" from
    // becoming "//".
    if (!result.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    return result;
}

DataFolders DataFolders::local(const QString &programFolder)
{
    DataFolders folders;
    folders.programFolder = withTrailingSlash(programFolder);
    const QString portable = folders.programFolder + QStringLiteral("data/");
    if (QFileInfo(portable).isDir()) {
        folders.localDataFolder = portable;
    } else {
        QString xdgData = qEnvironmentVariable("XDG_DATA_HOME");
        // A relative XDG_DATA_HOME counts as unset, since it would depend on the current
        // directory.
        if (xdgData.isEmpty() || QDir::isRelativePath(xdgData))
            xdgData = QDir::homePath() + QStringLiteral("/.local/share");
        folders.localDataFolder = withTrailingSlash(xdgData + QStringLiteral("/tucklo"));
    }
    folders.dataFolder = folders.localDataFolder;
    folders.settingsFolder = folders.dataFolder + settingsSubfolder();
    folders.tempFolder = folders.settingsFolder + QStringLiteral("Temp/");
    folders.versionsFolder = folders.settingsFolder + QStringLiteral("Versions/");
    folders.unzipFolder = folders.settingsFolder + QStringLiteral("unziptoclip/");
    return folders;
}

DataFolders DataFolders::switchedTo(const QString &workingFolder) const
{
    // The copy carries over programFolder, localDataFolder and unzipFolder, which must not follow
    // the switch.
    DataFolders folders = *this;
    folders.dataFolder = withTrailingSlash(workingFolder);
    folders.settingsFolder = folders.dataFolder + settingsSubfolder();
    folders.tempFolder = folders.settingsFolder + QStringLiteral("Temp/");
    folders.versionsFolder = folders.settingsFolder + QStringLiteral("Versions/");
    return folders;
}

bool DataFolders::isFileSystemEntry(const QString &name)
{
    static const QRegularExpression trash(QStringLiteral("^\\.Trash(-[0-9]+)?$"));
    return name == QLatin1String("lost+found") || trash.match(name).hasMatch();
}
