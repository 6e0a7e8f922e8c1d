/*
 * Walks the data folder once and turns each stored copy into the asked form, one after another.
 * ConvertStoredCopies clears leftovers, lists the copies, writes a marker with the target form,
 * then hands each copy to zipOne or unzipOne. Those two return a reason when a copy must stay as
 * it is, which lets the run go on, and throw TuckloError when the run has to stop. Unpacked
 * archives are collected in UnpackedArchives and deleted in batches. The marker goes only when the
 * loop reaches its end, so UnfinishedZipConversion can tell after a cancel, an error or a crash
 * which form was wanted.
 */
#include "StoredCopiesZipping.h"

#include "ZipFolder.h"

#include "common/AtomicFile.h"
#include "common/Logging.h"
#include "common/PrivateFiles.h"
#include "common/TuckloError.h"
#include "store/DataFolders.h"
#include "store/ItemFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

const QLatin1String FileArchiveSuffix("-File.zip");
const QLatin1String FolderArchiveSuffix("-Folder.zip");
// Names of our own half-done work in the data folder; the next run removes them.
const QLatin1String ZipPrefix(".tucklo-zip-");
const QLatin1String UnzipPrefix(".tucklo-unzip-");
const QLatin1String RemovingPrefix(".tucklo-removing-");

QString markerPath(const QString &dataFolder)
{
    return dataFolder + DataFolders::settingsSubfolder() + QStringLiteral("ZipConversion.unfinished");
}

// These words are the marker's content. UnfinishedZipConversion compares against them, so a
// changed word would make markers already on disk read as the other form.
QByteArray formName(StorageForm form)
{
    return form == StorageForm::Zipped ? QByteArrayLiteral("zipped") : QByteArrayLiteral("plain");
}

bool isOurTemporary(const QString &name)
{
    return name.startsWith(ZipPrefix) || name.startsWith(UnzipPrefix) || name.startsWith(RemovingPrefix);
}

// Pads the random number to 16 hex digits, so 255 ends the name as 00000000000000ff. The separate
// link test is needed because exists() follows links and says false for a dangling one, whose name
// is taken all the same.
QString freshName(const QString &dataFolder, QLatin1String prefix)
{
    QString path;
    do
        path = dataFolder + prefix
            + QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    while (QFileInfo::exists(path) || QFileInfo(path).isSymLink());
    return path;
}

// Uses the plain system rename, which either happens in one step or fails. QFile::rename could
// fall back to copying, and a crash could then leave half a copy under the final name.
void renameOrThrow(const QString &from, const QString &to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw TuckloError(
            QStringLiteral("Cannot rename %1 to %2: %3.").arg(from, to, QString::fromLocal8Bit(std::strerror(errno))));
}

// Must run before anything new is written, since it deletes by prefix alone and would take the
// current run's temporaries too. A leftover that resists is only logged: freshName avoids names
// that are taken, so it blocks nothing.
void removeLeftovers(const QString &dataFolder)
{
    const QFileInfoList entries =
        QDir(dataFolder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (!isOurTemporary(entry.fileName()))
            continue;
        try {
            // isDir() is also true for a link to a folder. Such a link is removed as a link, so
            // that the folder it points to is not emptied.
            if (entry.isDir() && !entry.isSymLink())
                EmptyFolder(entry.absoluteFilePath(), true);
            else if (!QFile::remove(entry.absoluteFilePath()))
                qCWarning(lcCapture) << "A temporary file of an earlier conversion cannot be deleted";
        } catch (const TuckloError &) {
            qCWarning(lcCapture) << "A temporary folder of an earlier conversion cannot be deleted";
        }
    }
}

// The folder goes whole or not at all: renamed aside first, then emptied.
void removeFolderWhole(const QString &dataFolder, const QString &folder)
{
    const QString aside = freshName(dataFolder, RemovingPrefix);
    renameOrThrow(folder, aside);
    // The new name must be on the disk before the emptying starts. Otherwise a crash could bring
    // back a half-emptied folder under its stored name, and the next zipping run would replace the
    // complete archive with one made from the remains.
    syncFolder(dataFolder);
    try {
        EmptyFolder(aside, true);
    } catch (const TuckloError &) {
        // Not an error for the caller: the stored name is already free and the archive complete.
        // The rest keeps its temporary prefix, by which removeLeftovers finds it.
        qCWarning(lcCapture) << "A converted folder could not be deleted whole; the next conversion removes the rest";
    }
}

bool holdsLinks(const QString &folder)
{
    // Links are seen, never followed: a cycle of them costs one look each.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        if (it.nextFileInfo().isSymLink())
            return true;
    }
    return false;
}

struct StoredCopyEntry
{
    QString name; // as it lies in the data folder
    bool folder;
};

// Takes the whole list before the first conversion, so files created during the run are not
// visited. Towards Zipped it picks folders and files that are not archives yet; towards Plain only
// archives, with the suffix deciding between file and folder.
QList<StoredCopyEntry> entriesToConvert(const QString &dataFolder, StorageForm form)
{
    QList<StoredCopyEntry> found;
    const QFileInfoList entries =
        QDir(dataFolder)
            .entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    // The subfolder constant ends with "/", while fileName() returns names without one, so the
    // last character is dropped before comparing.
    const QString settingsFolderName = DataFolders::settingsSubfolder().chopped(1);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (entry.isSymLink() || isOurTemporary(name) || DataFolders::isFileSystemEntry(name))
            continue;
        // Only a regular file counts as an archive. A folder that happens to be called
        // "x-File.zip" is treated as any other folder and zipped.
        const bool isArchive =
            entry.isFile() && (name.endsWith(FileArchiveSuffix) || name.endsWith(FolderArchiveSuffix));
        if (form == StorageForm::Zipped) {
            if (entry.isDir() && name != settingsFolderName)
                found.append({name, true});
            else if (entry.isFile() && !isArchive)
                found.append({name, false});
        } else if (isArchive) {
            found.append({name, name.endsWith(FolderArchiveSuffix)});
        }
    }
    return found;
}

// Why the archive cannot be unpacked as the stored copy it is named after, or nothing.
std::optional<QString> archiveRefusal(const QString &dataFolder, const QString &storedName, bool folder,
                                      const QList<ArchiveEntry> &entries)
{
    // The stored name comes from the archive's file name and becomes part of the target path, so
    // it is checked before anything is built from it.
    if (!isSafeStoredName(storedName))
        return QStringLiteral("its name gives no stored name");
    qint64 bytes = 0;
    if (!folder) {
        // A file archive must hold one entry, named exactly like the stored copy: "a.txt-File.zip"
        // passes with the single entry "a.txt", but not with "b.txt" or with a second entry beside
        // it.
        if (entries.size() != 1 || entries.first().name != storedName || entries.first().isFolder
            || entries.first().isLink)
            return QStringLiteral("it does not hold exactly the file %1").arg(storedName);
        bytes = entries.first().size;
    } else {
        for (const ArchiveEntry &entry : entries) {
            if (entry.isLink)
                return QStringLiteral("it holds a symbolic link, %1").arg(entry.name);
            if (const std::optional<QString> refusal = ArchivedNameRefusal(entry.name))
                return QStringLiteral("it holds the name \"%1\": %2").arg(entry.name, *refusal);
            bytes += entry.size;
        }
    }
    // Compares the sizes listed in the archive with the free space, since the archive stays on the
    // disk until its copy is complete. When the disk cannot be queried, this check is skipped.
    const QStorageInfo disk(dataFolder);
    if (disk.isValid() && bytes > disk.bytesAvailable())
        return QStringLiteral("it unpacks to %1 bytes, more than the disk has free").arg(bytes);
    return std::nullopt;
}

// What the copy is left as, or nothing when it was converted.
std::optional<QString> zipOne(const QString &dataFolder, const StoredCopyEntry &copy)
{
    const QString path = dataFolder + copy.name;
    if (!copy.folder) {
        // The plain file is deleted only after ZipFileAs has returned. If that deletion fails,
        // both forms exist, and the exception stops the run instead of counting the copy as
        // converted.
        ZipFileAs(path, copy.name, dataFolder + zippedFileName(copy.name), Deflate::Fast);
        if (!QFile::remove(path))
            throw TuckloError(QStringLiteral("Cannot delete %1 after zipping it.").arg(path));
        return std::nullopt;
    }
    // Checked before anything is written, because the folder is removed after zipping and links
    // missing from the archive would be lost with it.
    if (holdsLinks(path))
        return QStringLiteral("it holds symbolic links, which its archive would not keep");
    ZipFolderContents(path, dataFolder + zippedFolderName(copy.name), ArchiveWrite::Replace, Deflate::Fast);
    removeFolderWhole(dataFolder, path);
    return std::nullopt;
}

void unpackFolderArchive(const QString &dataFolder, const QString &archive, const QString &target)
{
    // Unpacks beside the target under a temporary name, so an error or a crash half-way never
    // shows an incomplete folder under the stored name. The archive itself is left alone here; the
    // caller hands it to UnpackedArchives.
    const QString unpacked = freshName(dataFolder, UnzipPrefix);
    if (!makePrivateFolder(unpacked))
        throw TuckloError(QStringLiteral("Cannot create the folder %1: %2.")
                              .arg(unpacked, QString::fromLocal8Bit(std::strerror(errno))));
    const std::atomic_bool never = false; // an archive is unpacked whole; Cancel waits for it
    UnpackVettedArchive(archive, unpacked, never);
    // Everything unpacked reaches the disk before the archive may go.
    const int fd = ::open(QFile::encodeName(unpacked).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // syncfs flushes the whole file system holding the folder, which covers all unpacked files and
    // subfolders in one call instead of an fsync for each.
    const bool synced = fd >= 0 && ::syncfs(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!synced)
        throw TuckloError(QStringLiteral("Cannot flush %1 to the disk.").arg(unpacked));

    const QFileInfo existing(target);
    QString aside;
    // A folder already at the target, for instance from a run that stopped before deleting the
    // archive, is moved aside and replaced by the archive's content. Anything else there, even a
    // dangling link, is left alone and ends the run.
    if (existing.isDir() && !existing.isSymLink()) {
        aside = freshName(dataFolder, RemovingPrefix);
        renameOrThrow(target, aside);
    } else if (existing.exists() || existing.isSymLink()) {
        throw TuckloError(QStringLiteral("Cannot unpack %1: something else lies at %2.").arg(archive, target));
    }
    // For a moment between the two renames nothing lies at the target. The archive still holds the
    // content then, so a crash here costs only another unpacking.
    renameOrThrow(unpacked, target);
    syncFolder(dataFolder);
    if (!aside.isEmpty()) {
        try {
            EmptyFolder(aside, true);
        } catch (const TuckloError &) {
            qCWarning(lcCapture)
                << "A replaced folder could not be deleted whole; the next conversion removes the rest";
        }
    }
}

std::optional<QString> unzipOne(const QString &dataFolder, const StoredCopyEntry &copy)
{
    const QString archive = dataFolder + copy.name;
    // Cuts off the suffix to get the stored name back: "a.txt-File.zip" loses 9 characters and
    // gives "a.txt".
    const QString storedName = copy.name.chopped(copy.folder ? FolderArchiveSuffix.size() : FileArchiveSuffix.size());
    QList<ArchiveEntry> entries;
    try {
        // An unreadable archive is a reason to leave this copy, not to stop the run, so the
        // exception is turned into a returned text. Errors while unpacking, further down, are not
        // caught and do stop it.
        entries = ListArchive(archive);
    } catch (const TuckloError &error) {
        return QStringLiteral("it is no readable ZIP archive (%1)").arg(error.message());
    }
    if (const std::optional<QString> refusal = archiveRefusal(dataFolder, storedName, copy.folder, entries))
        return refusal;
    const QString target = dataFolder + storedName;
    if (copy.folder)
        unpackFolderArchive(dataFolder, archive, target);
    else
        ExtractArchiveEntry(archive, storedName, target);
    return std::nullopt;
}

// Archives whose copies are unpacked go once those copies' names are on the disk: one
// flush of the folder for many archives rather than one each.
class UnpackedArchives
{
public:
    explicit UnpackedArchives(const QString &dataFolder) : m_dataFolder(dataFolder) {}

    void add(const QString &archive)
    {
        m_archives.append(archive);
        // With 130 archives the folder is flushed three times: after 64, after 128, and for the
        // last 2 when the run ends.
        if (m_archives.size() >= 64)
            removeAll();
    }

    void removeAll()
    {
        if (m_archives.isEmpty())
            return;
        // Must come before the deletions. Otherwise a crash could keep a deletion but lose the new
        // copy's name, and neither form would be left.
        syncFolder(m_dataFolder);
        // Empties the list before deleting, so when one deletion throws, a second call does not
        // try the same archives again.
        const QStringList archives = std::exchange(m_archives, {});
        for (const QString &archive : archives) {
            if (!QFile::remove(archive))
                throw TuckloError(QStringLiteral("Cannot delete %1 after unpacking it.").arg(archive));
        }
    }

private:
    QString m_dataFolder;
    QStringList m_archives;
};

} // namespace

std::optional<QString> ArchivedNameRefusal(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("an empty name");
    if (name.startsWith(QLatin1Char('/')))
        return QStringLiteral("an absolute path");
    // Decoding turns bytes that are no UTF-8 into the replacement character, which is why that
    // character is refused, even where a name really contains it.
    for (const QChar c : name) {
        if (c == QLatin1Char('\\'))
            return QStringLiteral("a backslash");
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QChar::ReplacementCharacter)
            return QStringLiteral("a control character or a byte that is no UTF-8");
    }
    // One trailing "/" is how an archive marks a folder, so "docs/" is checked as "docs".
    // "docs//a" still fails for its empty part and "a/../b" for "..".
    const QString path = name.endsWith(QLatin1Char('/')) ? name.chopped(1) : name;
    for (const QStringView part : QStringView(path).split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return QStringLiteral("a part that leaves its folder");
    }
    return std::nullopt;
}

std::optional<StorageForm> UnfinishedZipConversion(const QString &dataFolder)
{
    QFile marker(markerPath(dataFolder));
    if (!marker.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Any content other than "zipped", even an empty marker, counts as a conversion to Plain.
    return marker.read(16).trimmed() == formName(StorageForm::Zipped) ? StorageForm::Zipped : StorageForm::Plain;
}

ZipConversionOutcome ConvertStoredCopies(const QString &dataFolder, StorageForm form, const std::atomic_bool &cancel,
                                         const ZipConversionProgress &progress)
{
    ZipConversionOutcome outcome;
    removeLeftovers(dataFolder);
    const QList<StoredCopyEntry> copies = entriesToConvert(dataFolder, form);
    outcome.total = int(copies.size());
    try {
        // Written before the first copy is touched. If this fails, the run ends with no copy
        // converted, because an interruption could not be noticed later.
        writeFileAtomically(markerPath(dataFolder), formName(form));
    } catch (const TuckloError &error) {
        outcome.end = ZipConversionOutcome::End::Failed;
        outcome.error = error.message();
        return outcome;
    }

    UnpackedArchives unpacked(dataFolder);
    const auto fail = [&outcome, &unpacked](const QString &error) {
        qCWarning(lcCapture) << "The conversion of the stored copies stopped at a copy that failed";
        outcome.end = ZipConversionOutcome::End::Failed;
        outcome.error = error;
        try {
            // Copies unpacked before the failure are complete, so their archives may still go. A
            // second error here is only logged, which keeps the first one as the reported cause.
            unpacked.removeAll();
        } catch (const TuckloError &) {
            qCWarning(lcCapture) << "An unpacked archive stays beside its copy until the next conversion";
        }
        return outcome;
    };
    for (int done = 0; done < copies.size(); ++done) {
        const StoredCopyEntry &copy = copies[done];
        try {
            // Looked at before each copy, so a cancel set during the last one has no effect and
            // the run ends as Finished.
            if (cancel) {
                unpacked.removeAll();
                outcome.end = ZipConversionOutcome::End::Cancelled;
                return outcome;
            }
            const std::optional<QString> left =
                form == StorageForm::Zipped ? zipOne(dataFolder, copy) : unzipOne(dataFolder, copy);
            if (left) {
                qCWarning(lcCapture) << "A stored copy was left in its form:" << *left;
                outcome.leftAsTheyAre.append(QStringLiteral("%1: %2").arg(copy.name, *left));
            } else {
                ++outcome.converted;
                // Only unpacking leaves the old form behind for later deletion; zipOne has already
                // removed it.
                if (form == StorageForm::Plain)
                    unpacked.add(dataFolder + copy.name);
            }
        } catch (const TuckloError &error) {
            return fail(error.message());
        }
        if (progress)
            progress(done + 1, outcome.total);
    }
    try {
        unpacked.removeAll();
    } catch (const TuckloError &error) {
        return fail(error.message());
    }
    // Also reached when some copies were left as they are. Those are reported in the outcome and
    // do not make the conversion count as unfinished.
    QFile::remove(markerPath(dataFolder));
    return outcome;
}
