/*
 * Creates folders and narrows permissions through the POSIX calls, since the exact mode bits and
 * errno matter here. makePrivatePath builds on makePrivateFolder, parents first.
 */
#include "PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

bool makePrivateFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(QDir::cleanPath(path));
    // The umask may take bits off the mode given to mkdir; chmod sets it exactly.
    return ::mkdir(native.constData(), PrivateModes::Folder) == 0
        && ::chmod(native.constData(), PrivateModes::Folder) == 0;
}

bool makePrivatePath(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).path();
    // The root is its own parent, which ends the recursion.
    if (parent != clean && !makePrivatePath(parent))
        return false;
    // Another process may have made the folder since the test above; that counts as success.
    return makePrivateFolder(clean) || (errno == EEXIST && QFileInfo(clean).isDir());
}

bool makeOpenFilePrivate(int fd)
{
    return ::fchmod(fd, PrivateModes::File) == 0;
}

bool removeOthersAccess(const QString &path, LinkHandling links)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info;
    const int found =
        links == LinkHandling::Follow ? ::stat(native.constData(), &info) : ::lstat(native.constData(), &info);
    if (found != 0)
        return errno == ENOENT;
    // Reached only with Skip, as stat resolves links; chmod would change the link's target.
    if (S_ISLNK(info.st_mode))
        return true;
    const mode_t othersAccess = S_IRWXG | S_IRWXO;
    if ((info.st_mode & othersAccess) == 0)
        return true;
    // 07777 drops the file type bits: 0755 becomes 0700, 0640 becomes 0600.
    return ::chmod(native.constData(), info.st_mode & 07777 & ~othersAccess) == 0;
}
