#include "FileCopy.h"

#include "common/AtomicFile.h"
#include "common/Logging.h"
#include "common/TuckloError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool sameFile(const QFileInfo &a, const QFileInfo &b)
{
    return a.exists() && b.exists() && !a.canonicalFilePath().isEmpty()
        && a.canonicalFilePath() == b.canonicalFilePath();
}

void copyBytes(QFile &from, QFileDevice &to)
{
    constexpr qint64 ChunkSize = 1024 * 1024;
    QByteArray chunk(ChunkSize, Qt::Uninitialized);
    for (;;) {
        const qint64 read = from.read(chunk.data(), ChunkSize);
        if (read < 0)
            throw TuckloError(QStringLiteral("Cannot read %1: %2").arg(from.fileName(), from.errorString()));
        if (read == 0)
            return;
        if (to.write(chunk.constData(), read) != read)
            throw TuckloError(QStringLiteral("Cannot write %1: %2").arg(to.fileName(), to.errorString()));
    }
}

void copyTree(const QDir &source, const QString &target, const QStringList &skippedFolders)
{
    const QFileInfoList entries =
        source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink())
            continue;
        const QString targetPath = target + entry.fileName();
        if (entry.isDir()) {
            if (skippedFolders.contains(entry.canonicalFilePath()))
                continue;
            const QFileInfo targetInfo(targetPath);
            if (targetInfo.isSymLink() || !(targetInfo.isDir() || QDir().mkdir(targetPath)))
                continue;
            copyTree(QDir(entry.filePath()), targetPath + QLatin1Char('/'), skippedFolders);
        } else if (entry.isFile()) {
            try {
                CopyFileSafely(entry.filePath(), targetPath, CopyDurability::Buffered);
            } catch (const TuckloError &) {
                // A file that cannot be copied is passed over; the rest of the tree still counts.
                qCWarning(lcCapture) << "A file of a copied folder could not be copied and was passed over";
            }
        }
    }
}

} // namespace

void CopyFileSafely(const QString &source, const QString &target, CopyDurability durability)
{
    const QFileInfo sourceInfo(source);
    const QFileInfo targetInfo(target);
    if (!sourceInfo.isFile())
        throw TuckloError(QStringLiteral("Cannot copy %1: not a readable file.").arg(source));
    if (sameFile(sourceInfo, targetInfo) && !targetInfo.isSymLink())
        return;

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw TuckloError(QStringLiteral("Cannot copy %1: %2").arg(source, in.errorString()));

    const QString targetFolder = targetInfo.absolutePath() + QLatin1Char('/');
    QTemporaryFile out(targetFolder + QStringLiteral(".tucklo-copy-XXXXXX.partial"));
    if (!out.open())
        throw TuckloError(QStringLiteral("Cannot copy %1 to %2: %3").arg(source, target, out.errorString()));
    copyBytes(in, out);
    if (!out.flush())
        throw TuckloError(QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
    if (durability == CopyDurability::Flushed && ::fsync(out.handle()) != 0)
        throw TuckloError(QStringLiteral("Cannot write %1: %2").arg(target, systemError()));
    out.setPermissions(in.permissions());
    out.close();

    if (std::rename(QFile::encodeName(out.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        throw TuckloError(QStringLiteral("Cannot copy %1 to %2: %3").arg(source, target, systemError()));
    out.setAutoRemove(false);
    if (durability == CopyDurability::Flushed)
        syncFolder(targetFolder);
}

void CopyFolderTree(const QString &sourceFolder, const QString &targetFolder, const QStringList &skippedFolders)
{
    const QString target = QDir::cleanPath(targetFolder) + QLatin1Char('/');
    const QFileInfo targetInfo(QDir::cleanPath(targetFolder));
    if (targetInfo.isSymLink())
        throw TuckloError(QStringLiteral("Cannot copy into %1: it is a symbolic link.").arg(targetFolder));
    if (!targetInfo.isDir() && !QDir().mkpath(target))
        throw TuckloError(QStringLiteral("Cannot create the folder %1.").arg(targetFolder));
    const QFileInfo sourceInfo(sourceFolder);
    if (!sourceInfo.isDir())
        throw TuckloError(QStringLiteral("Cannot copy %1: not a folder.").arg(sourceFolder));
    if (sameFile(sourceInfo, QFileInfo(target)))
        return;
    copyTree(QDir(sourceFolder), target, skippedFolders);
}
