/*
 * Writes, lists and unpacks ZIP archives through libzip and turns its failures into TuckloError.
 * Both writers take the same path: reserve a temporary name beside the target, fill that file
 * through WritableArchive, close it, list it again to compare it with what was expected, and hand
 * it to replaceWithTemporary. The readers open an archive read-only with a consistency check and
 * reach its entries by index or by name. Entry names are UTF-8 with "/" between parts, and a "/"
 * at the end is what marks a folder in both directions.
 */
#include "ZipFolder.h"

#include "FileCopy.h"

#include "common/AtomicFile.h"
#include "common/PrivateFiles.h"
#include "common/TuckloError.h"
#include "store/ZipErrors.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

// An archive opened for writing; discarded unless closed.
class WritableArchive
{
public:
    // With ZIP_TRUNCATE the archive starts empty whatever the file holds; with 0 its present
    // entries stay and new ones join them.
    WritableArchive(const QString &path, int flags) : m_path(path)
    {
        int code = 0;
        m_archive = zip_open(nativePath(path).constData(), flags, &code);
        if (!m_archive)
            throw TuckloError(QStringLiteral("Cannot open %1: %2").arg(path, zipErrorText(code)));
    }
    ~WritableArchive()
    {
        // The handle is still set only when close was not reached or failed; discarding drops the
        // pending changes without writing them.
        if (m_archive)
            zip_discard(m_archive);
    }
    WritableArchive(const WritableArchive &) = delete;
    WritableArchive &operator=(const WritableArchive &) = delete;

    bool has(const QByteArray &name) const { return zip_name_locate(m_archive, name.constData(), 0) >= 0; }

    void addFolder(const QByteArray &name)
    {
        // zip_dir_add fails for a name that is already there, which is normal when merging into an
        // archive that has the same sub-folder.
        if (!has(name) && zip_dir_add(m_archive, name.constData(), ZIP_FL_ENC_UTF_8) < 0)
            fail(QStringLiteral("Cannot add the folder %1").arg(QString::fromUtf8(name)));
    }

    void addFile(const QByteArray &name, const QString &sourcePath, Deflate deflate)
    {
        // Start 0 and length -1 mean the whole file. The contents are read in close, so the file
        // must stay in place until then.
        zip_source_t *source = zip_source_file(m_archive, nativePath(sourcePath).constData(), 0, -1);
        if (!source)
            fail(QStringLiteral("Cannot read %1").arg(sourcePath));
        // ZIP_FL_OVERWRITE lets a file take the place of an entry with the same name when merging;
        // without it the call would fail.
        const zip_int64_t index =
            zip_file_add(m_archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // The archive takes over the source only when zip_file_add succeeds, so after a
            // failure it must be freed here.
            zip_source_free(source);
            fail(QStringLiteral("Cannot add %1").arg(sourcePath));
        }
        // Level 1 is the fastest Deflate; 0 leaves the level to libzip's default.
        if (zip_set_file_compression(m_archive, zip_uint64_t(index), ZIP_CM_DEFLATE, deflate == Deflate::Fast ? 1 : 0)
            != 0)
            fail(QStringLiteral("Cannot compress %1").arg(sourcePath));
    }

    // Reads the sources and writes the archive.
    void close()
    {
        // A failed zip_close leaves the archive open, so fail can still read the reason from it
        // and the destructor discards it.
        if (zip_close(m_archive) != 0)
            fail(QStringLiteral("Cannot write %1").arg(m_path));
        // zip_close has freed the handle; clearing it keeps the destructor from discarding it
        // again.
        m_archive = nullptr;
    }

private:
    [[noreturn]] void fail(const QString &what)
    {
        // The reason is read from m_archive, so this may be called only while the archive is open.
        throw TuckloError(QStringLiteral("%1: %2").arg(what, QString::fromUtf8(zip_strerror(m_archive))));
    }

    QString m_path;
    zip_t *m_archive = nullptr;
};

// A ZIP archive without entries: only the end-of-central-directory record. libzip removes
// an archive it would write empty, but an empty stored folder still needs its archive.
QByteArray emptyArchive()
{
    // The record is 22 bytes long when no archive comment follows, and its zero counts and offsets
    // say that there are no entries.
    QByteArray bytes(22, '\0');
    bytes[0] = 'P';
    bytes[1] = 'K';
    bytes[2] = 5;
    bytes[3] = 6;
    return bytes;
}

// One file or folder to store; the same list later serves to check the written archive.
struct FolderEntry
{
    QByteArray name; // relative, UTF-8, "/" after a folder's name
    QString path;
    bool isFolder;
    // In bytes, as found when the folder was listed; 0 for a folder.
    qint64 size;
};

QList<FolderEntry> folderEntries(const QString &folder)
{
    QList<FolderEntry> entries;
    const QDir root(folder);
    // Hidden files belong to the copy too. QDir::System also lets through sockets, pipes and
    // broken links, which the loop drops again.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // isDir and isFile look at what a link points to, so without the link test a link to a
        // file would be stored as that file's contents.
        if (info.isSymLink() || !(info.isDir() || info.isFile()))
            continue;
        QByteArray name = root.relativeFilePath(info.filePath()).toUtf8();
        // A sub-folder "notes" with one file gives the two names "notes/" and "notes/a.txt".
        if (info.isDir())
            name += '/';
        entries.append({name, info.filePath(), info.isDir(), info.isDir() ? 0 : info.size()});
    }
    // The order of a directory walk is not fixed; sorting by bytes makes it so and puts a folder
    // before its contents, as "notes/" is the beginning of "notes/a.txt".
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry &a, const FolderEntry &b) { return a.name < b.name; });
    return entries;
}

using ReadableArchive = std::unique_ptr<zip_t, decltype(&zip_discard)>;

ReadableArchive openForReading(const QString &archivePath)
{
    int code = 0;
    // ZIP_CHECKCONS makes libzip compare the central directory with the entries' own headers and
    // refuse an archive where they disagree. Discarding is the right way to close it, as nothing
    // is to be written.
    ReadableArchive archive(zip_open(nativePath(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code),
                            &zip_discard);
    if (!archive)
        throw TuckloError(QStringLiteral("Cannot open %1: %2").arg(archivePath, zipErrorText(code)));
    return archive;
}

// The written archive lists every entry expected, each file with its size.
void checkWrittenArchive(const QString &archivePath, const QList<FolderEntry> &expected)
{
    // Sizes by entry name, with -1 for a folder, a value no file can have. Entries beyond the
    // expected ones pass the check, because a merge keeps them.
    QHash<QString, qint64> listed;
    for (const ArchiveEntry &entry : ListArchive(archivePath))
        listed.insert(entry.name, entry.isFolder ? -1 : entry.size);
    for (const FolderEntry &entry : expected) {
        const auto found = listed.constFind(QString::fromUtf8(entry.name));
        // The expected size dates from before the writing, so a file listed with 100 bytes but
        // stored with 120 fails the whole archive.
        if (found == listed.cend() || found.value() != (entry.isFolder ? -1 : entry.size))
            throw TuckloError(QStringLiteral("The archive written for %1 does not hold it whole.").arg(entry.path));
    }
}

QString temporaryNameBeside(const QString &path)
{
    // In the target's own folder, so that the later rename stays within one file system.
    QTemporaryFile reserve(QFileInfo(path).absolutePath() + QStringLiteral("/.tucklo-zip-XXXXXX.partial"));
    // The empty file outlives this function to keep the name taken; the caller has to rename or
    // remove it.
    reserve.setAutoRemove(false);
    if (!reserve.open())
        throw TuckloError(QStringLiteral("Cannot write beside %1: %2").arg(path, reserve.errorString()));
    return reserve.fileName();
}

} // namespace

void ZipFolderContents(const QString &folder, const QString &archivePath, ArchiveWrite mode, Deflate deflate)
{
    if (!QFileInfo(folder).isDir())
        throw TuckloError(QStringLiteral("Cannot zip %1: not a folder.").arg(folder));
    const QList<FolderEntry> entries = folderEntries(folder);
    // A merge without an existing archive is handled as a new one.
    const bool merging = mode == ArchiveWrite::MergeIntoExisting && QFileInfo(archivePath).isFile();
    // Also true for a folder that holds nothing but links. A merge then leaves the existing
    // archive alone, while a replace still has to end with an archive without entries.
    if (entries.isEmpty()) {
        if (!merging)
            writeFileAtomically(archivePath, emptyArchive());
        return;
    }

    const QString temporary = temporaryNameBeside(archivePath);
    try {
        int flags = ZIP_TRUNCATE;
        if (merging) {
            // Entries are added to a copy, so the archive in place stays as it was until the
            // rename. The finished file is flushed to the disk by replaceWithTemporary.
            CopyFileSafely(archivePath, temporary, CopyDurability::Buffered);
            flags = 0;
        }
        WritableArchive archive(temporary, flags);
        for (const FolderEntry &entry : entries) {
            if (entry.isFolder)
                archive.addFolder(entry.name);
            else
                archive.addFile(entry.name, entry.path, deflate);
        }
        // The new entries reach the file only here, so the check has to come after it.
        archive.close();
        checkWrittenArchive(temporary, entries);
    } catch (...) {
        QFile::remove(temporary);
        throw;
    }
    // Outside the try block, since replaceWithTemporary removes the temporary file itself when it
    // fails.
    replaceWithTemporary(temporary, archivePath);
}

void ZipFileAs(const QString &source, const QString &entryName, const QString &archivePath, Deflate deflate)
{
    const QFileInfo info(source);
    // A link to a file passes this test, and the contents it points to are stored.
    if (!info.isFile())
        throw TuckloError(QStringLiteral("Cannot zip %1: no such file.").arg(source));
    // The single expected entry supplies the name to add and the size to check.
    const QList<FolderEntry> expected{{entryName.toUtf8(), source, false, info.size()}};
    const QString temporary = temporaryNameBeside(archivePath);
    try {
        WritableArchive archive(temporary, ZIP_TRUNCATE);
        archive.addFile(expected.first().name, source, deflate);
        archive.close();
        checkWrittenArchive(temporary, expected);
    } catch (...) {
        QFile::remove(temporary);
        throw;
    }
    replaceWithTemporary(temporary, archivePath);
}

QList<ArchiveEntry> ListArchive(const QString &archivePath)
{
    const ReadableArchive archive = openForReading(archivePath);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    QList<ArchiveEntry> entries;
    // The count is -1 when libzip has none to give, and reserve must not get a negative number.
    entries.reserve(qsizetype(std::max<zip_int64_t>(count, 0)));
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), zip_uint64_t(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
            throw TuckloError(
                QStringLiteral("Cannot list %1: %2").arg(archivePath, QString::fromUtf8(zip_strerror(archive.get()))));
        ArchiveEntry entry;
        // Names come as their bytes: a NUL or an invalid sequence must show in the checks.
        const char *rawName = zip_get_name(archive.get(), zip_uint64_t(index), ZIP_FL_ENC_RAW);
        entry.name = QString::fromUtf8(rawName ? rawName : stat.name);
        // A size that libzip does not report counts as 0.
        entry.size = (stat.valid & ZIP_STAT_SIZE) ? qint64(stat.size) : 0;
        entry.isFolder = entry.name.endsWith(QLatin1Char('/'));
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        // For entries made on Unix the upper 16 bits of the attributes are the file mode, so a
        // mode of 0120777 there means a symbolic link. Other systems use these bits differently,
        // and isLink stays false for them.
        if (zip_file_get_external_attributes(archive.get(), zip_uint64_t(index), 0, &system, &attributes) == 0
            && system == ZIP_OPSYS_UNIX)
            entry.isLink = S_ISLNK(attributes >> 16);
        entries.append(entry);
    }
    return entries;
}

void UnpackVettedArchive(const QString &archivePath, const QString &targetFolder, const std::atomic_bool &cancel)
{
    const ReadableArchive archive = openForReading(archivePath);
    const QString root = targetFolder.endsWith(QLatin1Char('/')) ? targetFolder : targetFolder + QLatin1Char('/');
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    QByteArray chunk(256 * 1024, Qt::Uninitialized);
    for (zip_int64_t index = 0; index < count; ++index) {
        if (cancel)
            throw TuckloError(QStringLiteral("Unpacking %1 was cancelled.").arg(archivePath));
        const char *rawName = zip_get_name(archive.get(), zip_uint64_t(index), ZIP_FL_ENC_RAW);
        const QString name = QString::fromUtf8(rawName ? rawName : "");
        // The name is appended as it stands, which is why the entries must have been vetted before
        // the call.
        const QString target = root + name;
        if (name.endsWith(QLatin1Char('/'))) {
            if (!makePrivatePath(target))
                throw TuckloError(QStringLiteral("Cannot create the folder %1.").arg(target));
            continue;
        }
        // An archive may list a file before its folder, or leave the folder out, so the parent is
        // ensured for each file.
        const QString parent = QFileInfo(target).absolutePath();
        if (!makePrivatePath(parent))
            throw TuckloError(QStringLiteral("Cannot create the folder %1.").arg(parent));
        // Declared after archive, so the entry is closed before the archive it reads from.
        const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> entry(
            zip_fopen_index(archive.get(), zip_uint64_t(index), 0), &zip_fclose);
        if (!entry)
            throw TuckloError(QStringLiteral("Cannot read %1 in %2: %3")
                                  .arg(name, archivePath, QString::fromUtf8(zip_strerror(archive.get()))));
        // O_EXCL refuses a target that exists, so a name that occurs twice stops the unpacking
        // instead of overwriting the first file. The mode is given at creation and holds before
        // the first byte is written.
        const int fd = ::open(nativePath(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                              PrivateModes::File);
        if (fd < 0)
            throw TuckloError(
                QStringLiteral("Cannot write %1: %2").arg(target, QString::fromLocal8Bit(strerror(errno))));
        QFile out;
        // QFile takes over the descriptor and closes it on every way out, exceptions included.
        out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
        for (;;) {
            // Reading in pieces of 256 KiB keeps memory use independent of the entry's size.
            // libzip checks the CRC at the end of the data, so damaged contents also show up as a
            // negative result.
            const zip_int64_t read = zip_fread(entry.get(), chunk.data(), zip_uint64_t(chunk.size()));
            if (read < 0)
                throw TuckloError(QStringLiteral("Cannot read %1 in %2: %3")
                                      .arg(name, archivePath, QString::fromUtf8(zip_file_strerror(entry.get()))));
            if (read == 0)
                break;
            if (out.write(chunk.constData(), read) != read)
                throw TuckloError(QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
        }
        // QFile buffers its writes; an error on the last bytes would go unnoticed if they were
        // left to the destructor.
        if (!out.flush())
            throw TuckloError(QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
    }
}

void ExtractArchiveEntry(const QString &archivePath, const QString &entryName, const QString &targetPath)
{
    const ReadableArchive archive = openForReading(archivePath);
    // The match is exact, including case: "Notes.txt" does not find "notes.txt".
    const zip_int64_t index = zip_name_locate(archive.get(), entryName.toUtf8().constData(), 0);
    if (index < 0)
        throw TuckloError(QStringLiteral("%1 holds no file %2.").arg(archivePath, entryName));
    const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> entry(
        zip_fopen_index(archive.get(), zip_uint64_t(index), 0), &zip_fclose);
    if (!entry)
        throw TuckloError(QStringLiteral("Cannot read %1 in %2: %3")
                              .arg(entryName, archivePath, QString::fromUtf8(zip_strerror(archive.get()))));

    // Removed by its destructor until auto-removal is turned off at the end, so each throw below
    // cleans up after itself.
    QTemporaryFile out(QFileInfo(targetPath).absolutePath() + QStringLiteral("/.tucklo-unzip-XXXXXX.partial"));
    if (!out.open())
        throw TuckloError(QStringLiteral("Cannot write %1: %2").arg(targetPath, out.errorString()));
    QByteArray chunk(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const zip_int64_t read = zip_fread(entry.get(), chunk.data(), zip_uint64_t(chunk.size()));
        if (read < 0)
            throw TuckloError(QStringLiteral("Cannot read %1 in %2: %3")
                                  .arg(entryName, archivePath, QString::fromUtf8(zip_file_strerror(entry.get()))));
        if (read == 0)
            break;
        if (out.write(chunk.constData(), read) != read)
            throw TuckloError(QStringLiteral("Cannot write %1: %2").arg(targetPath, out.errorString()));
    }
    // flush passes Qt's buffer to the system and fsync passes it to the disk. Both come before the
    // rename, so that a crash cannot leave targetPath naming a file with missing contents.
    if (!out.flush() || ::fsync(out.handle()) != 0)
        throw TuckloError(QStringLiteral("Cannot write %1: %2").arg(targetPath, out.errorString()));
    out.close();
    if (std::rename(nativePath(out.fileName()).constData(), nativePath(targetPath).constData()) != 0)
        throw TuckloError(QStringLiteral("Cannot write %1.").arg(targetPath));
    // The file has left its temporary name, so the destructor must not remove anything under it.
    out.setAutoRemove(false);
}
