/*
 * Creates, deletes, restricts and compares the stored copies of items in the data folder. A copy
 * is found by name alone: the caption is the plain file or folder, and the caption with a suffix
 * is its archive. Names are therefore checked with isSafeStoredName before any path is built from
 * them. Archives are written under a temporary name and then put in place, and deletions treat a
 * symbolic link as an entry of its own. Most failures surface as TuckloError, while
 * RemoveOthersAccessToItemFiles reports them through its result.
 */
#include "ItemFiles.h"

#include "ItemRecord.h"
#include "ZipErrors.h"
#include "common/AtomicFile.h"
#include "common/PrivateFiles.h"
#include "common/TuckloError.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <zip.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

void requireFolder(const QString &folder)
{
    // Paths are built by plain concatenation: without the closing "/", "/data" and "a.txt" would
    // give "/dataa.txt", a file outside the folder.
    if (folder.isEmpty() || !folder.endsWith(QLatin1Char('/')))
        throw TuckloError(QStringLiteral("\"%1\" is not a folder path ending with \"/\".").arg(folder));
}

void removeFile(const QString &path)
{
    if (!QFile::remove(path))
        throw TuckloError(QStringLiteral("Cannot delete %1.").arg(path));
}

void removeEmptyFolder(const QString &path)
{
    // rmdir removes only an empty folder, so the contents must be gone before this is called.
    if (!QDir().rmdir(path))
        throw TuckloError(QStringLiteral("Cannot remove the folder %1.").arg(path));
}

// A name beside the archive that no other file has yet; libzip creates it exclusively.
QString temporaryArchivePath(const QString &dataFolder)
{
    // The ".partial" ending also keeps an unfinished archive out of the sum of HistorySizeKB.
    return dataFolder
        + QStringLiteral(".tucklo-zip-%1.partial")
              .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

// Writes a one-entry Deflate archive at archivePath, which must not exist yet.
void writeSingleFileArchive(const QString &archivePath, const QString &sourcePath, const QString &entryName)
{
    int errorCode = 0;
    zip_t *archive = zip_open(nativePath(archivePath).constData(), ZIP_CREATE | ZIP_EXCL, &errorCode);
    if (!archive) {
        const QString reason = zipErrorText(errorCode);
        throw TuckloError(QStringLiteral("Cannot create %1: %2").arg(archivePath, reason));
    }
    // The order matters: the error text belongs to the archive and must be copied before
    // zip_discard frees it. The lambda always throws, so the code after each call runs only when
    // that step succeeded.
    const auto fail = [&](const QString &what) {
        const QString reason = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        QFile::remove(archivePath);
        throw TuckloError(QStringLiteral("%1: %2").arg(what, reason));
    };

    // Start 0 and length -1 mean the whole file.
    zip_source_t *source = zip_source_file(archive, nativePath(sourcePath).constData(), 0, -1);
    if (!source)
        fail(QStringLiteral("Cannot read %1").arg(sourcePath));
    const zip_int64_t index = zip_file_add(archive, entryName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // zip_file_add takes ownership of the source only when it succeeds. After a failure it is
        // still ours and must be freed here; after success the archive frees it.
        zip_source_free(source);
        fail(QStringLiteral("Cannot add %1 to %2").arg(sourcePath, archivePath));
    }
    if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) != 0)
        fail(QStringLiteral("Cannot compress %1").arg(sourcePath));
    // zip_close reads the source file and writes the archive; on failure it keeps the
    // archive open, so it is discarded here.
    if (zip_close(archive) != 0)
        fail(QStringLiteral("Cannot write %1").arg(archivePath));
}

bool isFileOrLink(const QFileInfo &info)
{
    return info.isSymLink() || info.isFile();
}

qint64 readSome(QFile &file, char *buffer, qint64 size)
{
    const qint64 read = file.read(buffer, size);
    // A negative count is an error, while 0 means the end of the file and is passed on to the
    // caller.
    if (read < 0)
        throw TuckloError(QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString()));
    return read;
}

void openForReading(QFile &file)
{
    if (QFileInfo(file.fileName()).isDir() || !file.open(QIODevice::ReadOnly))
        throw TuckloError(
            QStringLiteral("Cannot read %1: %2")
                .arg(file.fileName(), file.exists() ? file.errorString() : QStringLiteral("no such file")));
}

} // namespace

bool isSafeStoredName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(u'\0'));
}

QString zippedFileName(const QString &storedName)
{
    return storedName + QStringLiteral("-File.zip");
}

QString zippedFolderName(const QString &storedName)
{
    return storedName + QStringLiteral("-Folder.zip");
}

void WriteStoredFileArchive(const QString &dataFolder, const QString &source, const QString &storedName)
{
    requireFolder(dataFolder);
    if (!QFileInfo(source).isFile())
        throw TuckloError(QStringLiteral("Cannot zip %1: no such file.").arg(source));
    if (!isSafeStoredName(storedName))
        throw TuckloError(QStringLiteral("Cannot zip %1: \"%2\" is not a plain file name.").arg(source, storedName));

    QString temporary = temporaryArchivePath(dataFolder);
    // The check only avoids a name already in use; should one appear after it, ZIP_EXCL makes
    // zip_open fail instead of touching that file.
    while (QFileInfo::exists(temporary))
        temporary = temporaryArchivePath(dataFolder);
    writeSingleFileArchive(temporary, source, storedName);
    replaceWithTemporary(temporary, dataFolder + zippedFileName(storedName));
}

void ZipStoredFile(const QString &dataFolder, const QString &path)
{
    // The archive goes to dataFolder even when path lies elsewhere. If this throws, the plain file
    // has not been touched.
    WriteStoredFileArchive(dataFolder, path, QFileInfo(path).fileName());
    removeFile(path);
}

void EmptyFolder(const QString &folder, bool removeItself)
{
    if (folder.isEmpty())
        throw TuckloError(QStringLiteral("No folder given to empty."));
    const QFileInfo info(folder);
    // isDir() follows links, so the link test is needed to keep a link to a folder from having its
    // target emptied.
    if (info.isSymLink() || !info.isDir())
        return;

    const QDir dir(folder);
    // Hidden and System bring in dot files, broken links and special files. One left out here
    // would stay behind and make the final rmdir fail.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        // Subfolders are emptied and removed depth first; a link to a folder is deleted as a link
        // and not entered.
        if (entry.isSymLink() || !entry.isDir())
            removeFile(entry.absoluteFilePath());
        else
            EmptyFolder(entry.absoluteFilePath(), true);
    }
    if (removeItself)
        removeEmptyFolder(info.absoluteFilePath());
}

void RemoveItemFiles(const QString &dataFolder, bool zipFolder, qint32 contentType, const QString &caption)
{
    const bool folderItem = contentType == ctFolder;
    if (!folderItem && !isFileLike(contentType))
        return;
    if (!isSafeStoredName(caption))
        throw TuckloError(
            QStringLiteral("Refusing to remove the stored copy \"%1\": not a plain file name.").arg(caption));
    requireFolder(dataFolder);

    const QString plain = dataFolder + caption;
    const QFileInfo archive(dataFolder + (folderItem ? zippedFolderName(caption) : zippedFileName(caption)));
    // The archive is preferred only under zipped storage. For caption "a.txt" it deletes
    // "a.txt-File.zip" and leaves a plain "a.txt" alone; without that archive, the plain copy
    // below is tried.
    if (zipFolder && isFileOrLink(archive)) {
        removeFile(archive.absoluteFilePath());
        return;
    }

    const QFileInfo copy(plain);
    // The kind on disk must fit the item: a folder item removes a real folder or a link but not a
    // regular file of that name, and a file item does not remove a folder. A missing copy is no
    // error.
    if (folderItem && copy.isDir() && !copy.isSymLink())
        EmptyFolder(plain, true);
    else if (folderItem ? copy.isSymLink() : isFileOrLink(copy))
        removeFile(plain);
}

bool RemoveOthersAccessToItemFiles(const QString &dataFolder, qint32 contentType, const QString &caption)
{
    const bool folderItem = contentType == ctFolder;
    if ((!folderItem && !isFileLike(contentType)) || !isSafeStoredName(caption))
        return true;
    const QString plain = dataFolder + caption;
    bool done = removeOthersAccess(plain, LinkHandling::Skip);
    // The call stands before "&& done", so an earlier failure cannot short-circuit it away; the
    // loop below does the same. Plain copy and archive are both tried, whichever way the item is
    // stored.
    done = removeOthersAccess(dataFolder + (folderItem ? zippedFolderName(caption) : zippedFileName(caption)),
                              LinkHandling::Skip)
        && done;
    const QFileInfo copy(plain);
    if (folderItem && copy.isDir() && !copy.isSymLink()) {
        QDirIterator tree(plain, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                          QDirIterator::Subdirectories);
        while (tree.hasNext())
            done = removeOthersAccess(tree.next(), LinkHandling::Skip) && done;
    }
    return done;
}

bool FilesIdentical(const QString &pathA, const QString &pathB)
{
    QFile a(pathA);
    QFile b(pathB);
    // Both files are opened before the sizes are compared, so an unreadable file throws instead of
    // counting as different.
    openForReading(a);
    openForReading(b);
    if (a.size() != b.size())
        return false;

    constexpr qint64 ChunkSize = 64 * 1024;
    // The buffers are reused and start uninitialised, so only the first readA bytes are valid. Two
    // equal files of 150 KB take reads of 64, 64 and 22 KB, and then a read of 0 ends the loop
    // with true.
    QByteArray chunkA(ChunkSize, Qt::Uninitialized);
    QByteArray chunkB(ChunkSize, Qt::Uninitialized);
    for (;;) {
        const qint64 readA = readSome(a, chunkA.data(), ChunkSize);
        const qint64 readB = readSome(b, chunkB.data(), ChunkSize);
        if (readA != readB)
            return false; // a file changed length while being read
        if (readA == 0)
            return true;
        if (std::memcmp(chunkA.constData(), chunkB.constData(), size_t(readA)) != 0)
            return false;
    }
}
