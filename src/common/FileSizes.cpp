#include "FileSizes.h"

#include <QDirIterator>
#include <QFileInfo>

namespace {

// Bytes to kilobytes, rounded to the nearest integer with halves going to the even one.
qint64 roundedKilobytes(qint64 bytes)
{
    const qint64 whole = bytes / 1024;
    const qint64 rest = bytes % 1024;
    if (rest > 512 || (rest == 512 && whole % 2 != 0))
        return whole + 1;
    return whole;
}

qint64 sizeKB(const QFileInfo &info)
{
    if (!info.exists() || info.isDir())
        return -1;
    return roundedKilobytes(info.size());
}

} // namespace

qint64 FileSizeKB(const QString &path)
{
    if (path.isEmpty())
        return -1;
    return sizeKB(QFileInfo(path));
}

qint64 FileSizeKB(const QFileInfo &info)
{
    return sizeKB(info);
}

qint64 FolderSizeKB(const QString &folder, qint64 bound)
{
    qint64 sum = 0;
    // Symbolic links are neither counted nor followed: a link to a folder could lead
    // out of the tree or round in a circle.
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        sum += sizeKB(files.fileInfo());
        if (bound > 0 && sum > bound)
            break;
    }
    return sum;
}
