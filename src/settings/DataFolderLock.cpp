/*
 * Guards a data folder with an fcntl() write lock on a file inside it and words failures for the
 * user. claim() tries the new lock before release() drops the former one, so a refused claim
 * leaves the earlier folder held. m_fd and m_folder change together, and the descriptor stays open
 * for as long as the lock is to last.
 */
#include "DataFolderLock.h"

#include "common/Logging.h"
#include "common/Translate.h"

#include <QFile>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString systemReason(int error)
{
    switch (error) {
    case EROFS:
        return TranslateText(QStringLiteral("the folder lies on a read-only file system"));
    case EACCES:
    case EPERM:
        return TranslateText(QStringLiteral("Tucklo may not write in the folder"));
    case ENOENT:
    case ENOTDIR:
        return TranslateText(QStringLiteral("the folder or its settings folder cannot be found"));
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

// These errors are taken to mean that locks are not available here, not that somebody holds one;
// claim() then goes on without a lock.
bool lockingUnsupported(int error)
{
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

} // namespace

QString DataFolderLock::lockFilePath(const QString &dataFolder)
{
    return dataFolder + QStringLiteral("QuillonSettings/tucklo.lock");
}

std::optional<QString> DataFolderLock::claim(const QString &dataFolder)
{
    // Opening and closing the file again would let go of the lock this process holds.
    if (m_fd >= 0 && dataFolder == m_folder)
        return std::nullopt;
    const QByteArray path = QFile::encodeName(lockFilePath(dataFolder));
    // The settings folder is not created here, so a missing one ends as ENOENT. O_NOFOLLOW refuses
    // a symbolic link in place of the lock file.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return systemReason(errno);

    // Start and length stay 0, which covers the whole file however long it grows.
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (::fcntl(fd, F_SETLK, &whole) != 0) {
        // Saved at once, because the calls below may change errno.
        const int error = errno;
        if (!lockingUnsupported(error)) {
            char holder[256] = {};
            const ssize_t read = ::pread(fd, holder, sizeof holder - 1, 0);
            ::close(fd);
            const QString who = QString::fromUtf8(holder, read > 0 ? read : 0).trimmed();
            // Either code can mean that another process holds the lock, so EACCES is not reported
            // as a missing permission here.
            if (error != EAGAIN && error != EACCES)
                return systemReason(error);
            return who.isEmpty() ? TranslateText(QStringLiteral("another Tucklo uses it"))
                                 : TranslateText(QStringLiteral("another Tucklo uses it (%1)")).arg(who);
        }
        qCWarning(lcSettings) << "The file system of a data folder keeps no record locks; it is used unguarded";
    }
    release();
    m_fd = fd;
    m_folder = dataFolder;
    const QByteArray who =
        QStringLiteral("process %1 on %2\n").arg(::getpid()).arg(QSysInfo::machineHostName()).toUtf8();
    // Emptied first, so that a shorter text leaves no tail of the former holder's. The claim
    // stands even when this fails.
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, who.constData(), size_t(who.size()), 0) != who.size())
        qCWarning(lcSettings) << "The lock file of a data folder cannot say who holds it";
    return std::nullopt;
}

void DataFolderLock::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_folder.clear();
}
