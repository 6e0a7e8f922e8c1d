/*
 * Reads the container on a second thread and checks the file's stamp twice: before the read, and
 * again when take() hands the result over. The results pass through Private without a lock, so the
 * calling thread looks at them only after joining the reader. take() therefore blocks until the
 * read ends, and the destructor joins if take() has not.
 */
#include "ContainerPrefetch.h"

#include "common/Logging.h"
#include "common/TuckloError.h"

#include <QElapsedTimer>
#include <QFile>

#include <sys/stat.h>
#include <thread>

namespace {
// Device and inode tell when another file was renamed into place; size and modification time tell
// of writes into the same one.
struct FileStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    friend bool operator==(const FileStamp &a, const FileStamp &b)
    {
        return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modified.tv_sec == b.modified.tv_sec
            && a.modified.tv_nsec == b.modified.tv_nsec;
    }
};

std::optional<FileStamp> stampOf(const QString &path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return FileStamp{status.st_dev, status.st_ino, status.st_size, status.st_mtim};
}
} // namespace

struct ContainerPrefetch::Private
{
    QString path;
    std::optional<FileStamp> stamp;
    std::optional<ContainerCodec::Contents> contents;
    qint64 storedBytes = 0;
    std::thread reader;
};

ContainerPrefetch::ContainerPrefetch(const QString &containerPath) : d(std::make_unique<Private>())
{
    d->path = containerPath;
    d->reader = std::thread([d = d.get()] {
        // Taken before the read: a file replaced meanwhile no longer matches it.
        d->stamp = stampOf(d->path);
        if (!d->stamp)
            return;
        try {
            d->contents = ContainerCodec::readContainerFile(d->path, &d->storedBytes);
        } catch (const TuckloError &) {
            d->contents.reset(); // the store reads it again and moves a damaged file aside
        }
    });
}

ContainerPrefetch::~ContainerPrefetch()
{
    // Destroying a std::thread that is still joinable would terminate the program.
    if (d->reader.joinable())
        d->reader.join();
}

std::optional<ContainerCodec::Contents> ContainerPrefetch::take(const QString &containerPath, qint64 &storedBytes)
{
    if (d->reader.joinable()) {
        QElapsedTimer waiting;
        waiting.start();
        d->reader.join();
        qCDebug(lcStore) << "Waited" << waiting.elapsed() << "ms for the container read ahead";
    }
    // Emptied even if the checks below refuse it, so a second call gets nothing.
    std::optional<ContainerCodec::Contents> taken = std::exchange(d->contents, std::nullopt);
    // A file gone by now gives an empty stamp, which never equals the one set before a successful
    // read.
    if (!taken || containerPath != d->path || stampOf(containerPath) != d->stamp) {
        if (taken)
            qCInfo(lcStore) << "The container changed after it was read ahead; it is read again";
        return std::nullopt;
    }
    // After a refusal the caller's value stays as it was.
    storedBytes = d->storedBytes;
    return taken;
}
