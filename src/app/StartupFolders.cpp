#include "StartupFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {
bool makeFolder(const QString &path)
{
    QDir().mkpath(path);
    return QFileInfo(path).isDir();
}

bool removeIfPresent(const QString &path)
{
    return !QFileInfo::exists(path) || QFile::remove(path);
}
} // namespace

FolderSetup prepareLocalFolders(const DataFolders &folders)
{
    if (!makeFolder(folders.dataFolder))
        return FolderSetup::CannotCreateFolders;
    makeFolder(folders.settingsFolder);
    if (!makeFolder(folders.tempFolder))
        return FolderSetup::CannotCreateFolders;
    makeFolder(folders.versionsFolder);
    makeFolder(folders.unzipFolder);

    for (const char *leftover : {"playable.html", "hItem.html", "hItem1.html"}) {
        if (!removeIfPresent(folders.settingsFolder + QLatin1String(leftover)))
            return FolderSetup::CannotDeleteLeftovers;
    }
    return FolderSetup::Ready;
}

void removeUpdateLeftovers(const DataFolders &folders)
{
    const QString updateCopy = folders.programFolder + QStringLiteral("acu");
    if (QFileInfo::exists(updateCopy)) {
        QThread::msleep(1500); // give the finishing update copy time to exit
        QFile::remove(updateCopy);
    }
    QFile::remove(folders.programFolder + QStringLiteral("newversion"));
}
