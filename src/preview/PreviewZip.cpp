/*
 * Lists, reads and unpacks zip archives through libzip, with one read-only handle per
 * ZipArchiveReader. UnpackZipArchive takes the names first, turns each into a relative path, reads
 * the entry into memory and then writes it. The limits on entry count and total bytes are checked
 * on the way. A failure or a cancellation throws TuckloError, and files written until then stay in
 * the target folder.
 */
#include "PreviewZip.h"

#include "common/TuckloError.h"
#include "store/ZipErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

namespace {

// A relative path made only of plain names, or empty when the entry name is unsafe.
QString safeRelativePath(const QString &entryName)
{
    if (entryName.isEmpty() || entryName.startsWith(QLatin1Char('/')) || entryName.contains(QLatin1Char('\\'))
        || entryName.contains(QChar(0)))
        return {};
    // "a//b/" becomes "a/b", while a single ".." part rejects the whole name.
    QStringList parts = entryName.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return {};
    }
    return parts.join(QLatin1Char('/'));
}

} // namespace

bool StartsLikeZipArchive(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4);
    // An archive without entries begins with its end record, hence the second signature. A file
    // shorter than four bytes matches neither.
    return head == QByteArrayLiteral("PK\x03\x04") || head == QByteArrayLiteral("PK\x05\x06");
}

struct ZipArchiveReader::Archive
{
    zip_t *handle = nullptr;
    ~Archive()
    {
        // The handle is null when zip_open failed: the constructor then throws, and this
        // destructor still runs. Discarding closes the archive without writing to it.
        if (handle)
            zip_discard(handle);
    }
};

ZipArchiveReader::ZipArchiveReader(const QString &path) : m_archive(std::make_unique<Archive>()), m_path(path)
{
    int code = 0;
    m_archive->handle = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!m_archive->handle)
        throw TuckloError(QStringLiteral("Cannot open the archive %1: %2").arg(path, zipErrorText(code)));
}

// Defined here because unique_ptr can only delete Archive where its definition is known.
ZipArchiveReader::~ZipArchiveReader() = default;

QStringList ZipArchiveReader::entryNames() const
{
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(m_archive->handle, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        const char *name = zip_get_name(m_archive->handle, zip_uint64_t(index), ZIP_FL_ENC_GUESS);
        // Entries without a readable name are left out, so a position in the list need not be the
        // index in the archive. Reading therefore goes by name.
        if (name)
            names << QString::fromUtf8(name);
    }
    return names;
}

bool ZipArchiveReader::contains(const QString &name) const
{
    return zip_name_locate(m_archive->handle, name.toUtf8().constData(), 0) >= 0;
}

QByteArray ZipArchiveReader::read(const QString &name, qint64 maxBytes, const std::atomic_bool *cancelled) const
{
    zip_t *archive = m_archive->handle;
    const zip_int64_t index = zip_name_locate(archive, name.toUtf8().constData(), 0);
    if (index < 0)
        throw TuckloError(QStringLiteral("The archive %1 holds no %2.").arg(m_path, name));
    zip_stat_t stat;
    zip_stat_init(&stat);
    // A stated size above the limit is refused before anything is unpacked; when no size is
    // stated, the loop below decides.
    if (zip_stat_index(archive, zip_uint64_t(index), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)
        && stat.size > zip_uint64_t(maxBytes))
        throw TuckloError(QStringLiteral("%1 in %2 is too large to preview.").arg(name, m_path));

    zip_file_t *entry = zip_fopen_index(archive, zip_uint64_t(index), 0);
    if (!entry)
        throw TuckloError(
            QStringLiteral("Cannot read %1 in %2: %3").arg(name, m_path, QString::fromUtf8(zip_strerror(archive))));
    // The stated size may lie; the read itself is bounded too.
    QByteArray bytes;
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    for (;;) {
        // Asked before each chunk, so a cancelled read stops after at most another 64 KiB.
        if (cancelled && cancelled->load()) {
            zip_fclose(entry);
            throw TuckloError(QStringLiteral("Reading %1 in %2 was cancelled.").arg(name, m_path));
        }
        const zip_int64_t got = zip_fread(entry, chunk.data(), zip_uint64_t(chunk.size()));
        if (got < 0) {
            // Copied before zip_fclose, which frees the entry that the message belongs to.
            const QString reason = QString::fromUtf8(zip_file_strerror(entry));
            zip_fclose(entry);
            throw TuckloError(QStringLiteral("Cannot read %1 in %2: %3").arg(name, m_path, reason));
        }
        if (got == 0)
            break;
        // Exactly maxBytes is still allowed: with a limit of 100 and 80 bytes held, 20 more pass
        // and 21 throw.
        if (bytes.size() + got > maxBytes) {
            zip_fclose(entry);
            throw TuckloError(QStringLiteral("%1 in %2 is too large to preview.").arg(name, m_path));
        }
        bytes.append(chunk.constData(), got);
    }
    zip_fclose(entry);
    return bytes;
}

QStringList ListZipEntries(const QString &path)
{
    return ZipArchiveReader(path).entryNames();
}

void UnpackZipArchive(const QString &archivePath, const QString &targetFolder, const UnpackLimits &limits)
{
    const ZipArchiveReader archive(archivePath);
    const QStringList names = archive.entryNames();
    if (names.size() > limits.maxEntries)
        throw TuckloError(QStringLiteral("The archive %1 holds too many entries.").arg(archivePath));
    const QDir target(targetFolder);
    if (!target.mkpath(QStringLiteral(".")))
        throw TuckloError(QStringLiteral("Cannot create the folder %1.").arg(targetFolder));
    // One budget for the whole archive: with 100 bytes, an entry of 60 leaves 40, and a following
    // one of 50 throws.
    qint64 budget = limits.maxTotalBytes;
    for (const QString &name : names) {
        const QString relative = safeRelativePath(name);
        // A rejected name is passed over without an error, and the other entries are still
        // unpacked.
        if (relative.isEmpty())
            continue;
        const QString path = target.filePath(relative);
        if (name.endsWith(QLatin1Char('/'))) {
            if (!target.mkpath(relative))
                throw TuckloError(QStringLiteral("Cannot create the folder %1.").arg(path));
            continue;
        }
        const QByteArray bytes = archive.read(name, budget, limits.cancelled);
        budget -= bytes.size();
        // An archive need not list the folders of its files, so each file makes its own.
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            throw TuckloError(QStringLiteral("Cannot create the folder for %1.").arg(path));
        QFile file(path);
        // A short write, as on a full disk, counts as a failure.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            throw TuckloError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    }
}
