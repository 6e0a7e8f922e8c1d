#include "ZipFolder.h"

#include "FileCopy.h"

#include "common/AtomicFile.h"
#include "common/TuckloError.h"
#include "store/ZipErrors.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <zip.h>

#include <cstdio>
#include <memory>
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
    WritableArchive(const QString &path, int flags) : m_path(path)
    {
        int code = 0;
        m_archive = zip_open(nativePath(path).constData(), flags, &code);
        if (!m_archive)
            throw TuckloError(QStringLiteral("Cannot open %1: %2").arg(path, zipErrorText(code)));
    }
    ~WritableArchive()
    {
        if (m_archive)
            zip_discard(m_archive);
    }
    WritableArchive(const WritableArchive &) = delete;
    WritableArchive &operator=(const WritableArchive &) = delete;

    bool has(const QByteArray &name) const { return zip_name_locate(m_archive, name.constData(), 0) >= 0; }

    void addFolder(const QByteArray &name)
    {
        if (!has(name) && zip_dir_add(m_archive, name.constData(), ZIP_FL_ENC_UTF_8) < 0)
            fail(QStringLiteral("Cannot add the folder %1").arg(QString::fromUtf8(name)));
    }

    void addFile(const QByteArray &name, const QString &sourcePath)
    {
        zip_source_t *source = zip_source_file(m_archive, nativePath(sourcePath).constData(), 0, -1);
        if (!source)
            fail(QStringLiteral("Cannot read %1").arg(sourcePath));
        const zip_int64_t index =
            zip_file_add(m_archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            fail(QStringLiteral("Cannot add %1").arg(sourcePath));
        }
        if (zip_set_file_compression(m_archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) != 0)
            fail(QStringLiteral("Cannot compress %1").arg(sourcePath));
    }

    // Reads the sources and writes the archive.
    void close()
    {
        if (zip_close(m_archive) != 0)
            fail(QStringLiteral("Cannot write %1").arg(m_path));
        m_archive = nullptr;
    }

private:
    [[noreturn]] void fail(const QString &what)
    {
        throw TuckloError(QStringLiteral("%1: %2").arg(what, QString::fromUtf8(zip_strerror(m_archive))));
    }

    QString m_path;
    zip_t *m_archive = nullptr;
};

// A ZIP archive without entries: only the end-of-central-directory record. libzip removes
// an archive it would write empty, but an empty stored folder still needs its archive.
QByteArray emptyArchive()
{
    QByteArray bytes(22, '\0');
    bytes[0] = 'P';
    bytes[1] = 'K';
    bytes[2] = 5;
    bytes[3] = 6;
    return bytes;
}

struct FolderEntry
{
    QByteArray name; // relative, UTF-8, "/" after a folder's name
    QString path;
    bool isFolder;
};

QList<FolderEntry> folderEntries(const QString &folder)
{
    QList<FolderEntry> entries;
    const QDir root(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink() || !(info.isDir() || info.isFile()))
            continue;
        QByteArray name = root.relativeFilePath(info.filePath()).toUtf8();
        if (info.isDir())
            name += '/';
        entries.append({name, info.filePath(), info.isDir()});
    }
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry &a, const FolderEntry &b) { return a.name < b.name; });
    return entries;
}

QString temporaryNameBeside(const QString &path)
{
    QTemporaryFile reserve(QFileInfo(path).absolutePath() + QStringLiteral("/.tucklo-zip-XXXXXX.partial"));
    reserve.setAutoRemove(false);
    if (!reserve.open())
        throw TuckloError(QStringLiteral("Cannot write beside %1: %2").arg(path, reserve.errorString()));
    return reserve.fileName();
}

} // namespace

void ZipFolderContents(const QString &folder, const QString &archivePath, ArchiveWrite mode)
{
    if (!QFileInfo(folder).isDir())
        throw TuckloError(QStringLiteral("Cannot zip %1: not a folder.").arg(folder));
    const QList<FolderEntry> entries = folderEntries(folder);
    const bool merging = mode == ArchiveWrite::MergeIntoExisting && QFileInfo(archivePath).isFile();
    if (entries.isEmpty()) {
        if (!merging)
            writeFileAtomically(archivePath, emptyArchive());
        return;
    }

    const QString temporary = temporaryNameBeside(archivePath);
    try {
        int flags = ZIP_TRUNCATE;
        if (merging) {
            CopyFileSafely(archivePath, temporary, CopyDurability::Buffered);
            flags = 0;
        }
        WritableArchive archive(temporary, flags);
        for (const FolderEntry &entry : entries) {
            if (entry.isFolder)
                archive.addFolder(entry.name);
            else
                archive.addFile(entry.name, entry.path);
        }
        archive.close();
    } catch (...) {
        QFile::remove(temporary);
        throw;
    }
    replaceWithTemporary(temporary, archivePath);
}

void ExtractArchiveEntry(const QString &archivePath, const QString &entryName, const QString &targetPath)
{
    int code = 0;
    const std::unique_ptr<zip_t, decltype(&zip_discard)> archive(
        zip_open(nativePath(archivePath).constData(), ZIP_RDONLY, &code), &zip_discard);
    if (!archive)
        throw TuckloError(QStringLiteral("Cannot open %1: %2").arg(archivePath, zipErrorText(code)));
    const zip_int64_t index = zip_name_locate(archive.get(), entryName.toUtf8().constData(), 0);
    if (index < 0)
        throw TuckloError(QStringLiteral("%1 holds no file %2.").arg(archivePath, entryName));
    const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> entry(
        zip_fopen_index(archive.get(), zip_uint64_t(index), 0), &zip_fclose);
    if (!entry)
        throw TuckloError(QStringLiteral("Cannot read %1 in %2: %3")
                              .arg(entryName, archivePath, QString::fromUtf8(zip_strerror(archive.get()))));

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
    if (!out.flush() || ::fsync(out.handle()) != 0)
        throw TuckloError(QStringLiteral("Cannot write %1: %2").arg(targetPath, out.errorString()));
    out.close();
    if (std::rename(nativePath(out.fileName()).constData(), nativePath(targetPath).constData()) != 0)
        throw TuckloError(QStringLiteral("Cannot write %1.").arg(targetPath));
    out.setAutoRemove(false);
}
