/*
 * Creates an empty, uniquely named file next to a target and later puts it in the target's place.
 * The constructor only reserves the name and sets the permissions; the caller then fills the file
 * by its path and calls commit().
 */
#include "TemporaryBeside.h"

#include "common/AtomicFile.h"
#include "common/TuckloError.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TemporaryBeside::TemporaryBeside(const QString &target) : m_target(target)
{
    const QFileInfo info(target);
    // The same folder means the same file system, which a rename needs.
    const QString stem = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.');
    int error = 0;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString candidate =
            stem + QString::number(QRandomGenerator::global()->generate(), 36) + QStringLiteral(".tmp");
        // 0666 less the umask: what a new file of the user's gets.
        const int fd = ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // O_EXCL makes open fail on a name already taken, so no other file is overwritten; only
        // that failure is worth another random name.
        if (fd >= 0) {
            struct stat existing;
            if (::stat(QFile::encodeName(target).constData(), &existing) == 0 && S_ISREG(existing.st_mode))
                ::fchmod(fd, existing.st_mode & 07777);
            ::close(fd);
            m_path = candidate;
            return;
        }
        error = errno;
        if (error != EEXIST)
            break;
    }
    throw TuckloError(QStringLiteral("Cannot write %1: %2").arg(target, QString::fromLocal8Bit(std::strerror(error))));
}

TemporaryBeside::~TemporaryBeside()
{
    if (!m_committed && !m_path.isEmpty())
        QFile::remove(m_path);
}

void TemporaryBeside::commit()
{
    // Set before the replacement, so that the destructor leaves the path alone even when the call
    // below throws.
    m_committed = true;
    try {
        replaceWithTemporary(m_path, m_target, FileAccess::AsUsual);
    } catch (const TuckloError &error) {
        throw TuckloError(QStringLiteral("Cannot write %1: %2").arg(m_target, error.message()));
    }
}
