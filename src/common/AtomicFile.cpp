#include "AtomicFile.h"

#include "TuckloError.h"

#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

AtomicFileWriter::AtomicFileWriter(const QString &path) : m_file(path) {}

bool AtomicFileWriter::open()
{
    if (!m_file.open(QIODevice::WriteOnly)) {
        m_error = m_file.errorString();
        return false;
    }
    return true;
}

bool AtomicFileWriter::write(const char *data, qint64 size)
{
    if (m_file.write(data, size) != size) {
        m_error = m_file.errorString();
        m_file.cancelWriting();
        return false;
    }
    return true;
}

bool AtomicFileWriter::commit()
{
    // QSaveFile::commit syncs the temporary file's data before the rename.
    if (!m_file.commit()) {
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

void writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    AtomicFileWriter writer(path);
    if (!writer.open() || !writer.write(bytes) || !writer.commit())
        throw TuckloError(QStringLiteral("Cannot write %1: %2").arg(path, writer.errorString()));
}

void syncFolder(const QString &folderPath)
{
    const int fd = ::open(QFile::encodeName(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}
