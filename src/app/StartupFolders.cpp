#include "StartupFolders.h"

#include "common/PrivateFiles.h"
#include "store/DataFolderCheck.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {
QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Makes the folder with its missing parents, readable by the user alone; empty when it
// exists afterwards, else the reason.
QString makeFolder(const QString &path)
{
    errno = 0;
    if (makePrivatePath(path))
        return {};
    return systemReason(errno != 0 ? errno : ENOTDIR);
}

// Empty when the folder exists and takes new files (a read-only file system refuses even root).
QString makeWritableFolder(const QString &path)
{
    QString reason = makeFolder(path);
    if (reason.isEmpty() && ::access(QFile::encodeName(path).constData(), W_OK | X_OK) != 0)
        reason = systemReason(errno);
    return reason;
}

QString removeIfPresent(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink())
        return {};
    if (::unlink(name.constData()) == 0)
        return {};
    return systemReason(errno);
}
} // namespace

FolderSetup prepareLocalFolders(const DataFolders &folders)
{
    const auto cannotCreate = [](const QString &path, const QString &reason) {
        return FolderSetup{FolderSetup::Outcome::CannotCreateFolders, path, reason};
    };
    if (const std::optional<QString> refusal = checkDataFolder(folders.dataFolder))
        return FolderSetup{FolderSetup::Outcome::FolderNotOurs, folders.dataFolder, *refusal};
    for (const QString &folder : {folders.dataFolder, folders.settingsFolder, folders.tempFolder}) {
        if (const QString reason = makeWritableFolder(folder); !reason.isEmpty())
            return cannotCreate(folder, reason);
    }
    makeFolder(folders.versionsFolder);
    makeFolder(folders.unzipFolder);

    for (const char *leftover : {"playable.html", "hItem.html", "hItem1.html"}) {
        const QString path = folders.settingsFolder + QLatin1String(leftover);
        if (const QString reason = removeIfPresent(path); !reason.isEmpty())
            return FolderSetup{FolderSetup::Outcome::CannotDeleteLeftovers, path, reason};
    }
    return {};
}

void removeUpdateLeftovers(const DataFolders &folders)
{
    // Only a portable copy updates itself in its own folder; an installed program shares
    // its folder (/usr/bin, ~/.local/bin) with other programs' files of these names.
    if (folders.localDataFolder != folders.programFolder + QStringLiteral("data/"))
        return;
    const QString updateCopy = folders.programFolder + QStringLiteral("acu");
    if (QFileInfo::exists(updateCopy)) {
        QThread::msleep(1500); // give the finishing update copy time to exit
        QFile::remove(updateCopy);
    }
    QFile::remove(folders.programFolder + QStringLiteral("newversion"));
}
