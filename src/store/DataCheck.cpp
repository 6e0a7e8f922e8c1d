/*
 * Compares a copy of the item list with what lies in the data and versions folders, and takes away
 * what the other side does not account for. The steps feed each other: the captions of the items
 * that stay decide which stored copies are kept, and the file names left after that decide which
 * version files are kept. Files and folders are removed here at once, while items without a copy
 * are only listed by id for the caller to delete. The icon part touches no disk.
 */
#include "DataCheck.h"

#include "DataFolders.h"
#include "ItemFiles.h"
#include "ItemRecord.h"

#include "common/Translate.h"
#include "common/TuckloError.h"
#include "platform/Trash.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DataCheck {

namespace {

const QString SettingsFolderName = QStringLiteral("QuillonSettings");
const QString FileArchiveEnd = QStringLiteral("-File.zip");
const QString FolderArchiveEnd = QStringLiteral("-Folder.zip");

QString folded(const QString &name)
{
    return name.toCaseFolded();
}

// A stored copy is found in either form, whatever ZipFolder says: a conversion of the
// stored copies that was cut short leaves some of each.
bool hasStoredCopy(const Item &item, const Listing &data)
{
    // A folder item is content with the folder itself or its archive, an item of another type with
    // the plain file or its archive. Case counts here, while owned() ignores it.
    if (item.contentType == ctFolder)
        return data.folders.contains(item.caption) || data.files.contains(zippedFolderName(item.caption));
    return data.files.contains(item.caption) || data.files.contains(zippedFileName(item.caption));
}

// The stored names a file of the data folder may be the copy of: its own name, and for an
// archive the name without the archive's ending.
QStringList storedNamesOf(const QString &fileName)
{
    // The full name stays in the list because a caption may itself end like an archive:
    // "a.txt-File.zip" gives that name and "a.txt".
    QStringList names{fileName};
    if (fileName.endsWith(FileArchiveEnd))
        names << fileName.chopped(FileArchiveEnd.size());
    else if (fileName.endsWith(FolderArchiveEnd))
        names << fileName.chopped(FolderArchiveEnd.size());
    return names;
}

// Goes by the inode change time, which is the present for a newly made file even when its
// modification time is an old one carried over. An entry that cannot be examined counts as
// unchanged.
bool changedSince(const QString &path, qint64 sinceNs)
{
    struct stat info
    {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    const qint64 changed = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return changed >= sinceNs;
}

class DiskCheck
{
public:
    DiskCheck(const Request &request, Trash &trash, const Words &words, const Reporting &reporting)
        : m_request(request), m_trash(trash), m_words(words), m_reporting(reporting)
    {
    }

    DiskOutcome run()
    {
        try {
            const Listing data = listFolder(m_request.dataFolder);
            const QSet<QString> captions = checkItems(data);
            // A working copy that shrinks as files are removed, so that versions are judged by
            // what is left while the listing being walked stays unchanged.
            QSet<QString> dataFiles = data.files;
            checkStoredCopies(data, captions, dataFiles);
            checkVersions(dataFiles);
        } catch (const TuckloError &error) {
            m_outcome.error = error.message();
            report(m_words.stopped.arg(error.message()));
        }
        return std::move(m_outcome);
    }

private:
    void report(const QString &line) const
    {
        if (m_reporting.line)
            m_reporting.line(line);
    }
    QString head(const QString &name) const
    {
        return m_words.checking + QLatin1Char(' ') + name + QStringLiteral(": ");
    }

    // Step 2; returns the captions of the items that stay, folded.
    QSet<QString> checkItems(const Listing &data)
    {
        QSet<QString> captions;
        for (const Item &item : m_request.items) {
            const bool missing = item.caption.trimmed().isEmpty()
                || ((isFileLike(item.contentType) || item.contentType == ctFolder) && !hasStoredCopy(item, data));
            if (missing) {
                m_outcome.itemsWithoutCopy.append(item.id);
                ++m_outcome.deletions;
                report(head(item.caption) + m_words.deleted);
            } else {
                captions.insert(folded(item.caption));
                report(head(item.caption) + m_words.ok);
            }
        }
        return captions;
    }

    bool owned(const QString &fileName, const QSet<QString> &captions) const
    {
        for (const QString &name : storedNamesOf(fileName)) {
            if (captions.contains(folded(name)) || m_reporting.ownedMeanwhile(name))
                return true;
        }
        return false;
    }

    // Step 3: what lies directly in the data folder.
    void checkStoredCopies(const Listing &data, const QSet<QString> &captions, QSet<QString> &dataFiles)
    {
        for (const QString &name : data.order) {
            const bool folder = data.folders.contains(name);
            // With zipFolder set every folder is passed over, owned or not; without it, a folder
            // with the settings folder's name still is.
            if ((folder && (m_request.zipFolder || name == SettingsFolderName)) || DataFolders::isFileSystemEntry(name))
                continue;
            const QString path = m_request.dataFolder + name;
            if (owned(name, captions)) {
                report(head(path) + m_words.ok);
                continue;
            }
            // An unowned entry this fresh may belong to an item that is not in the table yet, so
            // it stays.
            if (changedSince(path, m_request.startedAtNs)) {
                report(head(path) + m_words.ok + QStringLiteral(" (") + m_words.madeMeanwhile + QLatin1Char(')'));
                continue;
            }
            remove(path, folder);
            if (!folder)
                dataFiles.remove(name);
        }
    }

    // Step 4: the version files, "<n>;<stored name>".
    void checkVersions(const QSet<QString> &dataFiles)
    {
        const Listing versions = listFolder(m_request.versionsFolder);
        const int keep = m_request.versionsToKeep;
        for (const QString &name : versions.order) {
            if (versions.folders.contains(name))
                continue;
            const QString path = m_request.versionsFolder + name;
            // Splits at the first ";" only: "3;a;b.txt" is version 3 of "a;b.txt". Without a ";"
            // the index is -1, the number text is empty and the file is kept below.
            const qsizetype separator = name.indexOf(QLatin1Char(';'));
            const QString numberText = name.left(std::max<qsizetype>(separator, 0));
            const QString storedName = name.mid(separator + 1);
            // Decimal digits only: no sign, no blank, no digits of other scripts.
            const bool digitsOnly = !numberText.isEmpty()
                && std::all_of(numberText.cbegin(), numberText.cend(),
                               [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
            bool isNumber = false;
            // toInt() also fails on digits too large for an int, such as "99999999999"; such a
            // file is kept as no version.
            const int number = digitsOnly ? numberText.toInt(&isNumber) : 0;
            if (separator <= 0 || !isNumber || storedName.isEmpty()) {
                report(head(path) + m_words.ok + QStringLiteral(" (") + m_words.notAVersion + QLatin1Char(')'));
                continue;
            }
            const bool copyThere = dataFiles.contains(storedName) || dataFiles.contains(zippedFileName(storedName));
            // Numbers up to keep - 2 stay: with 5 to keep, 0 to 3 stay and 4 goes, and with 1 or
            // less none stays. A version whose stored file is gone goes whatever its number.
            if (keep <= 1 || !copyThere || number > keep - 2)
                remove(path, false);
            else
                report(head(path) + m_words.ok);
        }
    }

    // Tries the trash first and deletes for good only when that fails. A file that yields to
    // neither way throws, which ends the whole check through run().
    void remove(const QString &path, bool folder)
    {
        const Trash::Outcome trashed = m_trash.moveToTrash(path);
        if (trashed.moved) {
            m_outcome.removals.append({path, trashed.trashedPath});
            ++m_outcome.deletions;
            report(head(path) + m_words.deleted + QStringLiteral(" (") + m_words.inTrash.arg(trashed.trashedPath)
                   + QLatin1Char(')'));
            return;
        }
        if (folder) {
            EmptyFolder(path + QLatin1Char('/'), true);
        } else if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT) {
            throw TuckloError(QStringLiteral("%1 cannot be deleted: %2 (%3)")
                                  .arg(path, QString::fromLocal8Bit(std::strerror(errno)), trashed.error));
        }
        m_outcome.removals.append({path, {}});
        ++m_outcome.deletions;
        report(head(path) + m_words.deleted + QStringLiteral(" (") + m_words.noTrash.arg(trashed.error)
               + QLatin1Char(')'));
    }

    const Request &m_request;
    Trash &m_trash;
    const Words &m_words;
    const Reporting &m_reporting;
    DiskOutcome m_outcome;
};

} // namespace

Words Words::translated()
{
    Words words;
    words.checking = TranslateText(QStringLiteral("Checking"));
    words.checkingImage = TranslateText(QStringLiteral("Checking image"));
    words.ok = TranslateText(QStringLiteral("OK"));
    words.deleted = TranslateText(QStringLiteral("Deleted"));
    words.inTrash = TranslateText(QStringLiteral("in the trash at %1"));
    words.noTrash = TranslateText(QStringLiteral("deleted for good, as no trash could be made: %1"));
    words.notAVersion =
        TranslateText(QStringLiteral("kept: its name is not a version number, \";\" and a stored name"));
    words.madeMeanwhile = TranslateText(QStringLiteral("kept: made while the check ran"));
    words.stopped = TranslateText(QStringLiteral("The check stopped: %1"));
    words.tableReplaced = TranslateText(
        QStringLiteral("another history was loaded while the check ran; its items were left as they are"));
    return words;
}

// Only a missing folder gives an empty listing. Other failures throw, since a listing cut short
// would make items look as if they had no copy and get them deleted.
Listing listFolder(const QString &folder)
{
    Listing listing;
    DIR *directory = ::opendir(QFile::encodeName(folder).constData());
    if (!directory) {
        if (errno == ENOENT)
            return listing;
        throw TuckloError(
            QStringLiteral("%1 cannot be listed: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
    }
    // readdir() returns null both at the end and on an error; only errno, cleared beforehand,
    // tells them apart.
    errno = 0;
    while (const dirent *entry = ::readdir(directory)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        bool isFolder = entry->d_type == DT_DIR;
        // Some file systems do not fill in the type. The entry is then examined without following
        // links, so a link to a folder counts as a file here too.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info
            {};
            isFolder =
                ::fstatat(::dirfd(directory), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
        }
        (isFolder ? listing.folders : listing.files).insert(name);
        listing.order.append(name);
    }
    // Kept at once, because closedir() may overwrite errno.
    const int error = errno;
    ::closedir(directory);
    if (error != 0)
        throw TuckloError(
            QStringLiteral("%1 cannot be listed: %2").arg(folder, QString::fromLocal8Bit(std::strerror(error))));
    return listing;
}

DiskOutcome checkDisk(const Request &request, Trash &trash, const Words &words, const Reporting &reporting)
{
    return DiskCheck(request, trash, words, reporting).run();
}

// Each removed icon below the type moves it down by one: with 8 and 10 removed, 9 becomes 8 and 11
// becomes 9. The binary search needs the list in ascending order, as checkIcons() builds it.
qint32 IconOutcome::renumbered(qint32 contentType) const
{
    if (contentType < ctFirstOwnIcon)
        return contentType;
    const auto below = std::lower_bound(removed.cbegin(), removed.cend(), contentType) - removed.cbegin();
    return contentType - qint32(below);
}

// Reports under shifting numbers but returns the original ones. With 10 icons and types 7 and 9 in
// use, the log says 7 OK, 8 deleted, 8 OK, while removed holds 8.
IconOutcome checkIcons(int iconCount, const QSet<qint32> &usedContentTypes, const Words &words)
{
    IconOutcome outcome;
    int shown = ctFirstOwnIcon; // the index the icon has once the earlier ones are gone
    for (int index = ctFirstOwnIcon; index < iconCount; ++index) {
        const QString head = words.checkingImage + QStringLiteral(": ") + QString::number(shown) + QStringLiteral(": ");
        if (usedContentTypes.contains(index)) {
            outcome.lines << head + words.ok;
            ++shown;
        } else {
            outcome.removed << index;
            outcome.lines << head + words.deleted;
        }
    }
    return outcome;
}

} // namespace DataCheck
