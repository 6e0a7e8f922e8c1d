/*
 * Replaces files by way of a temporary file and a rename, then syncs the folder so that the rename
 * reaches the disk too. AtomicFileWriter does this for bytes that arrive in pieces, called in the
 * order open, write, commit, and keeps the reason of a failure for errorString.
 * replaceWithTemporary does it for a file that is already finished. With OwnerOnly both set the
 * mode before the rename, so the new file has it when it appears under the target's name.
 */
#include "AtomicFile.h"

#include "PrivateFiles.h"
#include "TuckloError.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

AtomicFileWriter::AtomicFileWriter(const QString &path, FileAccess access) : m_file(path), m_access(access) {}

bool AtomicFileWriter::open()
{
    if (!m_file.open(QIODevice::WriteOnly)) {
        m_error = m_file.errorString();
        return false;
    }
    // The temporary file took the mode of the file it replaces, or the umask's.
    if (m_access == FileAccess::OwnerOnly && !makeOpenFilePrivate(m_file.handle())) {
        // errno is read before cancelWriting, whose own system calls could change it.
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        m_file.cancelWriting();
        return false;
    }
    return true;
}

bool AtomicFileWriter::write(const char *data, qint64 size)
{
    if (m_file.write(data, size) != size) {
        m_error = m_file.errorString();
        // Makes a later commit fail, so incomplete bytes cannot replace the old file.
        m_file.cancelWriting();
        return false;
    }
    return true;
}

bool AtomicFileWriter::commit()
{
    // The buffered bytes first: QSaveFile::commit renames even when its own last flush
    // fails (a full disk), which would put a cut-off file in place of the old one.
    if (!m_file.flush()) {
        m_error = m_file.errorString();
        m_file.cancelWriting();
        // After cancelWriting this renames nothing and only discards the temporary file.
        m_file.commit();
        return false;
    }
    // QSaveFile::commit syncs the temporary file's data before the rename.
    if (!m_file.commit()) {
        // A reason kept from an earlier step says more than the failed commit that follows from
        // it.
        if (m_error.isEmpty())
            m_error = m_file.errorString();
        return false;
    }
    syncFolder(QFileInfo(m_file.fileName()).absolutePath());
    return true;
}

QString AtomicFileWriter::errorString() const
{
    return m_error.isEmpty() ? m_file.errorString() : m_error;
}

void writeFileAtomically(const QString &path, const QByteArray &bytes, FileAccess access)
{
    AtomicFileWriter writer(path, access);
    // The chain stops at the first failure, so errorString gives that step's reason.
    if (!writer.open() || !writer.write(bytes) || !writer.commit())
        throw TuckloError(QStringLiteral("Cannot write %1: %2").arg(path, writer.errorString()));
}

void syncFolder(const QString &folderPath)
{
    const int fd = ::open(QFile::encodeName(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Not reported: both callers in this file come here after the rename, when the new file is
    // already in place.
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

void replaceWithTemporary(const QString &temporary, const QString &target, FileAccess access)
{
    try {
        QFile file(temporary);
        // fsync covers the file's data whichever descriptor wrote it, so opening for reading is
        // enough.
        if (!file.open(QIODevice::ReadOnly) || ::fsync(file.handle()) != 0)
            throw TuckloError(QStringLiteral("Cannot flush %1 to the disk.").arg(temporary));
        if (access == FileAccess::OwnerOnly && !makeOpenFilePrivate(file.handle()))
            throw TuckloError(QStringLiteral("Cannot make %1 private: %2.")
                                  .arg(temporary, QString::fromLocal8Bit(std::strerror(errno))));
        file.close();
        if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0)
            throw TuckloError(QStringLiteral("Cannot rename %1 to %2: %3.")
                                  .arg(temporary, target, QString::fromLocal8Bit(std::strerror(errno))));
    } catch (...) {
        QFile::remove(temporary);
        throw;
    }
    syncFolder(QFileInfo(target).absolutePath());
}

QByteArray readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TuckloError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    // readAll returns what it has when reading breaks off, so only error() tells a partial result
    // from a whole file; an empty file gives an empty array and no error.
    if (file.error() != QFileDevice::NoError)
        throw TuckloError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return bytes;
}
