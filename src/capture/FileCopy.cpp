/*
 * Copies files and folder trees so that a target name shows either its old content or the complete
 * new one. A file's bytes go into a temporary file in the target's folder, which is made private
 * and then takes the target name by a rename; a copy that was not placed is deleted. A tree copy
 * walks the source recursively and puts its regular files through the same steps, passing over
 * links and entries that fail.
 */
#include "FileCopy.h"

#include "common/AtomicFile.h"
#include "common/Logging.h"
#include "common/PrivateFiles.h"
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

// Reads errno, so it has to run before another system call can overwrite the failed one's code.
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Compares canonical paths, so a link and its target count as one file, while two hard links do
// not. A path that does not exist matches nothing.
bool sameFile(const QFileInfo &a, const QFileInfo &b)
{
    return a.exists() && b.exists() && !a.canonicalFilePath().isEmpty()
        && a.canonicalFilePath() == b.canonicalFilePath();
}

// Copies in pieces of 1 MB until a read returns 0, so memory use does not grow with the file. A
// short write counts as a failure.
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
        // Links are neither followed nor copied, so the walk cannot leave the source tree through
        // one or run in circles.
        if (entry.isSymLink())
            continue;
        const QString targetPath = target + entry.fileName();
        if (entry.isDir()) {
            // The comparison is by canonical path, so callers must pass the skipped folders in
            // that form.
            if (skippedFolders.contains(entry.canonicalFilePath()))
                continue;
            const QFileInfo targetInfo(targetPath);
            // An existing folder is merged into. A link is refused because the copies would land
            // wherever it leads; a folder that cannot be made costs its own subtree, not the rest.
            if (targetInfo.isSymLink() || !(targetInfo.isDir() || makePrivateFolder(targetPath)))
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

StagedCopy::StagedCopy(const QString &source, const QString &targetFolder, CopyDurability durability)
    : m_source(source), m_durability(durability)
{
    if (!QFileInfo(source).isFile())
        throw TuckloError(QStringLiteral("Cannot copy %1: not a readable file.").arg(source));
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw TuckloError(QStringLiteral("Cannot copy %1: %2").arg(source, in.errorString()));

    // Made in the target's folder because a rename works only within one file system.
    QTemporaryFile out(targetFolder + QStringLiteral(".tucklo-copy-XXXXXX.partial"));
    if (!out.open())
        throw TuckloError(QStringLiteral("Cannot copy %1 to %2: %3").arg(source, targetFolder, out.errorString()));
    copyBytes(in, out);
    // Hands Qt's own buffer to the system first; fsync would miss bytes still held in the program.
    if (!out.flush())
        throw TuckloError(QStringLiteral("Cannot write %1: %2").arg(out.fileName(), out.errorString()));
    if (durability == CopyDurability::Flushed && ::fsync(out.handle()) != 0)
        throw TuckloError(QStringLiteral("Cannot write %1: %2").arg(out.fileName(), systemError()));
    // A stored copy is the user's alone, whatever the source's mode.
    if (!makeOpenFilePrivate(out.handle()))
        throw TuckloError(QStringLiteral("Cannot write %1: %2").arg(out.fileName(), systemError()));
    out.close();
    // Until here a throw lets out delete its file, since no destructor runs for a half-built
    // StagedCopy. From here on that destructor has the task.
    out.setAutoRemove(false);
    m_path = out.fileName();
}

StagedCopy::~StagedCopy()
{
    if (!m_placed)
        QFile::remove(m_path);
}

void StagedCopy::placeAt(const QString &target)
{
    if (std::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(target).constData()) != 0)
        throw TuckloError(QStringLiteral("Cannot copy %1 to %2: %3").arg(m_source, target, systemError()));
    // Set before the folder is synced: the temporary name is gone once the rename has worked, so
    // the destructor has nothing left to remove.
    m_placed = true;
    if (m_durability == CopyDurability::Flushed)
        syncFolder(QFileInfo(target).absolutePath());
}

void CopyFileSafely(const QString &source, const QString &target, CopyDurability durability)
{
    const QFileInfo sourceInfo(source);
    const QFileInfo targetInfo(target);
    if (!sourceInfo.isFile())
        throw TuckloError(QStringLiteral("Cannot copy %1: not a readable file.").arg(source));
    // A file copied onto itself is left alone. A target that is a link to the source goes on, and
    // the rename replaces the link with a real copy.
    if (sameFile(sourceInfo, targetInfo) && !targetInfo.isSymLink())
        return;
    StagedCopy staged(source, targetInfo.absolutePath() + QLatin1Char('/'), durability);
    staged.placeAt(target);
}

void CopyFolderTree(const QString &sourceFolder, const QString &targetFolder, const QStringList &skippedFolders)
{
    const QString target = QDir::cleanPath(targetFolder) + QLatin1Char('/');
    const QFileInfo targetInfo(QDir::cleanPath(targetFolder));
    if (targetInfo.isSymLink())
        throw TuckloError(QStringLiteral("Cannot copy into %1: it is a symbolic link.").arg(targetFolder));
    if (!targetInfo.isDir() && !makePrivatePath(target))
        throw TuckloError(QStringLiteral("Cannot create the folder %1.").arg(targetFolder));
    const QFileInfo sourceInfo(sourceFolder);
    if (!sourceInfo.isDir())
        throw TuckloError(QStringLiteral("Cannot copy %1: not a folder.").arg(sourceFolder));
    if (sameFile(sourceInfo, QFileInfo(target)))
        return;
    // The skipped folders are checked for what lies below the source, not for the source itself.
    copyTree(QDir(sourceFolder), target, skippedFolders);
}
