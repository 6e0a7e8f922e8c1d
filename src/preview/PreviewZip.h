#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

// Reading ZIP archives for the preview: archives of any origin, so every size is bounded
// and every failure is a TuckloError with a readable message.

// True when the file begins with a ZIP signature (a local entry or an empty archive).
bool StartsLikeZipArchive(const QString &path);

// An archive opened for reading.
class ZipArchiveReader
{
public:
    // Throws TuckloError when the file is not a readable archive.
    explicit ZipArchiveReader(const QString &path);
    ~ZipArchiveReader();
    ZipArchiveReader(const ZipArchiveReader &) = delete;
    ZipArchiveReader &operator=(const ZipArchiveReader &) = delete;

    // Entry names in archive order.
    QStringList entryNames() const;
    bool contains(const QString &name) const;
    // The bytes of one entry. Throws TuckloError when it is missing, damaged or would
    // unpack to more than maxBytes, or when cancelled is set while it is read.
    QByteArray read(const QString &name, qint64 maxBytes, const std::atomic_bool *cancelled = nullptr) const;

private:
    struct Archive;
    std::unique_ptr<Archive> m_archive;
    QString m_path;
};

// Entry names of the archive in archive order; throws TuckloError when it cannot be read.
QStringList ListZipEntries(const QString &path);

// Limits of UnpackZipArchive against archives that unpack to far more than they hold.
struct UnpackLimits
{
    qint64 maxTotalBytes = qint64(1) << 30;
    int maxEntries = 100000;
    const std::atomic_bool *cancelled = nullptr; // set: stop at the next entry or chunk
};

// Unpacks the whole archive below targetFolder (created when missing). Entries whose
// names could leave the folder (absolute, "..", backslashes, NUL) are skipped. Throws
// TuckloError when the archive is damaged or passes a limit; what was unpacked until
// then stays. A cancelled unpack throws too.
void UnpackZipArchive(const QString &archivePath, const QString &targetFolder, const UnpackLimits &limits = {});
