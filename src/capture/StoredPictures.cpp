/*
 * Searches the data folder for pictures with the same bytes as a given PNG, going from cheap
 * checks to dear ones. Plain files are compared by length and then by content. Zipped ones go
 * through factsOf, which takes length, checksum and name from the archive's directory, and are
 * unpacked only when both numbers match. The facts are kept in m_archives between calls without a
 * lock, so searches on one object must not overlap.
 */
#include "StoredPictures.h"

#include "common/AtomicFile.h"
#include "common/TuckloError.h"
#include "store/ZipErrors.h"

#include <QDir>
#include <QFile>

#include <optional>

#include <sys/stat.h>
#include <zip.h>
#include <zlib.h>

namespace {

const QLatin1String PngExtension(".png");
// Written in lower case because it is compared with lowered file names.
const QLatin1String ZippedSuffix("-file.zip");

QFileInfoList filesIn(const QString &folder)
{
    return QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Name);
}

// An archive opened for reading, closed again on every way out.
class ReadArchive
{
public:
    explicit ReadArchive(const QString &path) : m_path(path)
    {
        int errorCode = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &errorCode);
        if (!m_zip) {
            const QString reason = zipErrorText(errorCode);
            throw TuckloError(QStringLiteral("Cannot unpack %1: %2").arg(path, reason));
        }
    }
    // Discarding closes the archive without writing anything back. It does not run when the
    // constructor throws, but then there is no open handle.
    ~ReadArchive() { zip_discard(m_zip); }
    ReadArchive(const ReadArchive &) = delete;
    ReadArchive &operator=(const ReadArchive &) = delete;

    bool hasEntries() const { return zip_get_num_entries(m_zip, 0) > 0; }

    // The name in the returned struct points into memory of the open archive, so it must be copied
    // before this object goes.
    zip_stat_t firstEntry() const
    {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(m_zip, 0, 0, &stat) != 0)
            fail();
        return stat;
    }

    QByteArray readFirstEntry(qint64 size) const
    {
        zip_file_t *entry = zip_fopen_index(m_zip, 0, 0);
        if (!entry)
            fail();
        QByteArray bytes(size, Qt::Uninitialized);
        const zip_int64_t read = zip_fread(entry, bytes.data(), zip_uint64_t(size));
        zip_fclose(entry);
        // A failed read gives -1 and a truncated entry fewer bytes than asked; both end here, so
        // the uninitialized rest of the buffer is never handed out.
        if (read != size)
            fail();
        return bytes;
    }

private:
    [[noreturn]] void fail() const
    {
        throw TuckloError(QStringLiteral("Cannot unpack %1: %2").arg(m_path, QString::fromUtf8(zip_strerror(m_zip))));
    }

    QString m_path;
    zip_t *m_zip = nullptr;
};

quint32 crcOf(const QByteArray &bytes)
{
    return quint32(
        crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef *>(bytes.constData()), size_t(bytes.size())));
}

QString fileNamePart(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

QStringList StoredPictures::namesHolding(const QString &dataFolder, bool zipFolder, const QByteArray &png)
{
    return zipFolder ? zippedNamesHolding(dataFolder, png) : plainNamesHolding(dataFolder, png);
}

QStringList StoredPictures::plainNamesHolding(const QString &dataFolder, const QByteArray &png) const
{
    QStringList names;
    for (const QFileInfo &file : filesIn(dataFolder)) {
        if (file.size() != png.size() || !file.fileName().toLower().endsWith(PngExtension))
            continue;
        if (readWholeFile(file.absoluteFilePath()) == png)
            names.append(file.fileName());
    }
    return names;
}

QStringList StoredPictures::zippedNamesHolding(const QString &dataFolder, const QByteArray &png)
{
    QStringList names;
    // Collects the facts of this pass in a new table. If an archive throws, m_archives keeps its
    // earlier content.
    QHash<QString, ArchiveFacts> seen;
    std::optional<quint32> crc; // worked out when the first archive asks for it
    for (const QFileInfo &file : filesIn(dataFolder)) {
        const QString lower = file.fileName().toLower();
        // "Cat.png-File.zip" is lowered, loses its 9-character suffix and leaves "cat.png", which
        // qualifies; "notes.txt-File.zip" does not.
        if (!lower.endsWith(ZippedSuffix) || !lower.chopped(ZippedSuffix.size()).endsWith(PngExtension))
            continue;
        const QString path = file.absoluteFilePath();
        const ArchiveFacts facts = factsOf(path);
        seen.insert(path, facts);
        if (!facts.hasEntry || facts.entrySize != png.size())
            continue;
        if (!crc)
            crc = crcOf(png);
        // Equal checksums do not prove equal content, so the entry is unpacked and compared in
        // full before its name is reported.
        if (facts.entryCrc == *crc && ReadArchive(path).readFirstEntry(facts.entrySize) == png)
            names.append(fileNamePart(facts.entryName));
    }
    m_archives = std::move(seen); // forget archives that are gone
    return names;
}

StoredPictures::ArchiveFacts StoredPictures::factsOf(const QString &archivePath)
{
    // The status is taken before the archive is opened. Should the archive be replaced in between,
    // the new facts are stored with the old stamp, and the next call sees the difference and reads
    // again.
    struct stat status;
    if (::stat(QFile::encodeName(archivePath).constData(), &status) != 0)
        throw TuckloError(QStringLiteral("Cannot read %1.").arg(archivePath));
    ArchiveFacts facts;
    facts.inode = qint64(status.st_ino);
    facts.fileSize = qint64(status.st_size);
    facts.modifiedNs = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;

    const auto known = m_archives.constFind(archivePath);
    // All three values must match. An archive replaced by renaming a new file over it normally
    // shows another inode, even with equal length and time.
    if (known != m_archives.cend() && known->inode == facts.inode && known->fileSize == facts.fileSize
        && known->modifiedNs == facts.modifiedNs)
        return *known;

    const ReadArchive archive(archivePath);
    if (archive.hasEntries()) {
        const zip_stat_t entry = archive.firstEntry();
        const zip_uint64_t needed = ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_CRC;
        // libzip marks which fields it could fill in. Without this test an unset length or
        // checksum would be compared as if it were real.
        if ((entry.valid & needed) != needed)
            throw TuckloError(
                QStringLiteral("Cannot unpack %1: the archive's directory is incomplete.").arg(archivePath));
        facts.hasEntry = true;
        facts.entryName = QString::fromUtf8(entry.name);
        facts.entrySize = qint64(entry.size);
        facts.entryCrc = entry.crc;
    }
    return facts;
}
