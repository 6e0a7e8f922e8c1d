#include "FileCapture.h"

#include "CaptureViews.h"
#include "FileCopy.h"
#include "ItemRecorder.h"
#include "StoredFileReplacement.h"
#include "ZipFolder.h"

#include "common/FileSizes.h"
#include "common/PrivateFiles.h"
#include "common/Translate.h"
#include "common/TuckloError.h"
#include "common/UserNotices.h"
#include "platform/Prompter.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "store/DataFolders.h"
#include "store/ItemFiles.h"
#include "store/ItemIcons.h"
#include "store/ItemRecord.h"
#include "store/ItemTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <climits>
#include <cstring>
#include <limits>
#include <optional>
#include <unistd.h>

namespace {

// The longest caption the item table keeps; a longer stored name would no longer match it.
constexpr qsizetype MaxStoredNameLength = 255;

// The captured path taken apart.
struct SourcePath
{
    QString path;   // absolute, without "." parts, doubled or trailing "/"
    QString name;   // its last part
    QString folder; // the part before it, with its trailing "/"
    bool isFile = false;
    bool isFolder = false;
};

// A name that is also a caption: a plain file name, one line, short enough for the table.
bool isUsableStoredName(const QString &name)
{
    if (!isSafeStoredName(name) || name.size() > MaxStoredNameLength)
        return false;
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

// The longest file name, in bytes, that the file system of folder takes.
qint64 nameLimitOf(const QString &folder)
{
    const long limit = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return limit > 0 ? limit : NAME_MAX;
}

// True when every file the program makes of a stored name fits the file system: its
// archive ("-File.zip", "-Folder.zip") and, for a file, its versions ("n;" before it, a
// shorter addition than the archive's).
bool fitsNameLimit(const QString &storedName, bool folder, qint64 nameLimit)
{
    const QString longest = folder ? zippedFolderName(storedName) : zippedFileName(storedName);
    return QFile::encodeName(longest).size() <= nameLimit;
}

// Nothing for a path that is not absolute, walks up with "..", or ends in a name that
// cannot serve as a stored name.
std::optional<SourcePath> splitSourcePath(const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')) || path.contains(QChar(u'\0'))
        || path.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return std::nullopt;
    SourcePath source;
    source.path = QDir::cleanPath(path);
    const qsizetype slash = source.path.lastIndexOf(QLatin1Char('/'));
    source.name = source.path.mid(slash + 1);
    source.folder = source.path.left(slash + 1);
    if (!isUsableStoredName(source.name))
        return std::nullopt;
    const QFileInfo info(source.path);
    source.isFolder = info.isDir();
    source.isFile = info.isFile();
    return source;
}

// "report.docx" -> ("report", ".docx"); a leading dot starts no extension.
std::pair<QString, QString> splitExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return {name, QString()};
    return {name.left(dot), name.mid(dot)};
}

QString canonicalFolder(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

// One run of CaptureFileOrFolder for one path.
class PathCapture
{
public:
    PathCapture(CaptureContext &context, ItemRecorder &recorder, SourcePath source, bool copyFromWithin)
        : m_context(context), m_recorder(recorder), m_source(std::move(source)), m_copyFromWithin(copyFromWithin)
    {
    }

    FileCaptureResult run()
    {
        if (leftOutBySettings() || namedLikeTheSettingsFolder())
            return {};
        if (isInDataFolder())
            return m_copyFromWithin ? programsOwnCopy() : refuseOwnStorage();
        if (!fitsNameLimit(m_source.name, m_source.isFolder, nameLimit()))
            return m_copyFromWithin ? programsOwnCopy() : refuseLongName();
        if (userDeclinesSize())
            return {};
        const qint64 sameName = m_context.table.findByCaption(m_source.name, Qt::CaseInsensitive);
        if (sameName == 0)
            return isNameTaken(m_source.name) ? keepUnderNumberedName() : keepNew(m_source.name);
        if (m_copyFromWithin)
            return {true, sameName};
        if (const qint64 samePlace = keptFromHere(m_source.name))
            return keepAgain(samePlace, m_source.name);
        return keepUnderNumberedName();
    }

private:
    const SettingsStore &settings() const { return m_context.settings; }
    const QString &dataFolder() const { return m_context.folders.dataFolder; }
    bool zipped() const { return settings().read(SettingKeys::ZipFolder); }

    bool leftOutBySettings() const
    {
        if (m_source.isFile && !settings().read(SettingKeys::CopyFiles))
            return true;
        if (m_source.isFolder && !settings().read(SettingKeys::CopyFolders))
            return true;
        const qint32 folderLimit = settings().read(SettingKeys::FolderSize);
        if (m_source.isFolder && folderLimit > 0 && FolderSizeKB(m_source.path, 0) > folderLimit)
            return true;
        const qint32 fileLimit = settings().read(SettingKeys::FileSize);
        return m_source.isFile && fileLimit > 0 && FileSizeKB(m_source.path) > fileLimit;
    }

    bool namedLikeTheSettingsFolder() const { return m_source.name.toLower() == QLatin1String("quillonsettings"); }

    // The data folder itself or anything below it, by its path or by where links lead.
    bool isInDataFolder() const
    {
        const auto within = [](const QString &path, const QString &folder) {
            return !path.isEmpty() && (path + QLatin1Char('/')).startsWith(folder);
        };
        if (within(m_source.path, dataFolder())
            || (m_source.isFolder
                && (m_source.path + QLatin1Char('/')).compare(dataFolder(), Qt::CaseInsensitive) == 0))
            return true;
        const QString ownFolder = canonicalFolder(dataFolder());
        return !ownFolder.isEmpty()
            && within(QFileInfo(m_source.path).canonicalFilePath(), ownFolder + QLatin1Char('/'));
    }

    // What the program itself just put on the clipboard is its item's, and copies nothing.
    FileCaptureResult programsOwnCopy() const
    {
        if (const qint64 own = m_context.table.findByCaption(m_source.name, Qt::CaseInsensitive))
            return {true, own};
        return {};
    }

    // Our own stored copies (another item's archive, a version, what a copy back unpacked)
    // never become items: kept anew, they could replace or delete what they were made from.
    FileCaptureResult refuseOwnStorage()
    {
        m_context.notices.tellStatus(
            TranslateText(QStringLiteral("Not kept: Tucklo does not keep files or folders from its own data folder.")));
        return {};
    }

    qint64 nameLimit() const { return nameLimitOf(dataFolder()); }

    FileCaptureResult refuseLongName()
    {
        // The archive's addition to the name is ASCII: as many bytes as characters.
        const qint64 added = (m_source.isFolder ? zippedFolderName(QString()) : zippedFileName(QString())).size();
        m_context.notices.tellStatus(
            TranslateText(QStringLiteral("Not kept: the name of the copied file or folder is too long to be stored "
                                         "(at most %1 bytes)."))
                .arg(nameLimit() - added));
        return {};
    }

    // The item kept before from this very path under storedName. On Linux letter case
    // makes another file, so the names compare exactly. The path is compared with the
    // item's TheContent, which holds it in full: CopiedFrom is cut at its column's 255
    // characters and could not tell long folders apart.
    qint64 keptFromHere(const QString &storedName) const
    {
        const QString path = m_source.folder + storedName;
        for (const ItemRecord &row : m_context.table.rows()) {
            if (row.caption == storedName && row.theContent == path)
                return row.id;
        }
        return 0;
    }

    // True when a copy stored under name could take the place of another item's: name is
    // an item's archive ("report.docx-File.zip"), or an item is named as name's archive.
    bool isOtherItemsStorage(const QString &name) const
    {
        for (const QString &suffix : {zippedFileName(QString()), zippedFolderName(QString())}) {
            if (name.endsWith(suffix, Qt::CaseInsensitive)
                && m_context.table.findByCaption(name.chopped(suffix.size()), Qt::CaseInsensitive) != 0)
                return true;
            if (m_context.table.findByCaption(name + suffix, Qt::CaseInsensitive) != 0)
                return true;
        }
        return false;
    }

    // Asks before a large file or folder is kept while its limit is 0. True when the
    // user chose No or Cancel.
    bool userDeclinesSize()
    {
        const qint32 warnLimit = settings().read(SettingKeys::WarnLimit);
        const qint64 bound = qint64(warnLimit) * 1024;
        const bool large =
            (settings().read(SettingKeys::FileSize) == 0 && m_source.isFile && FileSizeKB(m_source.path) > bound)
            || (settings().read(SettingKeys::FolderSize) == 0 && m_source.isFolder
                && FolderSizeKB(m_source.path, bound) > bound);
        if (!large)
            return false;

        const QString crLf = QStringLiteral("\r\n");
        const QString question = m_source.name + QStringLiteral(": ")
            + TranslateText(QStringLiteral("size is more than")) + QLatin1Char(' ') + QString::number(warnLimit)
            + TranslateText(QStringLiteral("MB, keep anyway")) + QLatin1Char('?') + crLf
            + TranslateText(QStringLiteral("Clicking \"No\" will set this size as a limit from now on")) + crLf
            + TranslateText(QStringLiteral("Clicking \"Cancel\" will cancel the operation without setting a limit"));
        using Button = Prompter::Button;
        m_context.views.bringWindowUp();
        switch (m_context.prompter.ask(question, {Button::Yes, Button::No, Button::Cancel})) {
        case Button::Yes:
            return false;
        case Button::No: {
            const auto limit = qint32(qMin<qint64>(bound, std::numeric_limits<qint32>::max()));
            m_context.settings.write(SettingKeys::FileSize, limit);
            m_context.settings.write(SettingKeys::FolderSize, limit);
            m_context.saveSettings();
            return true;
        }
        default:
            return true;
        }
    }

    FileCaptureResult keepNew(const QString &storedName)
    {
        requireSource();
        if (m_source.isFolder)
            storeFolder(storedName, ArchiveWrite::Replace);
        else
            storeFile(storedName);
        // A numbered copy keeps the source's folder with its own name, and is measured on the source.
        const bool numbered = storedName != m_source.name;
        const qint64 id = m_recorder.RecordItem(numbered ? m_source.folder + storedName : m_source.path, contentType(),
                                                numbered ? m_source.path : QString(), true);
        return {true, id};
    }

    // The same path kept before: files get a version, folders take the tree in; the item
    // row stays as it is.
    FileCaptureResult keepAgain(qint64 id, const QString &storedName)
    {
        requireSource();
        if (m_source.isFolder)
            storeFolder(storedName, ArchiveWrite::MergeIntoExisting);
        else
            StoredFileReplacement(m_context.folders, zipped(), settings().read(SettingKeys::FileVersionsToKeep))
                .replace(m_source.path, storedName);
        return {true, id};
    }

    FileCaptureResult keepUnderNumberedName()
    {
        const auto [base, extension] =
            m_source.isFolder ? std::pair{m_source.name, QString()} : splitExtension(m_source.name);
        for (int k = 1;; ++k) {
            const QString candidate = base + QString::number(k) + extension;
            if (!isUsableStoredName(candidate) || !fitsNameLimit(candidate, m_source.isFolder, nameLimit()))
                return refuseLongName();
            // Numbered plain files are matched to their source; numbered folders and
            // numbered zipped files are not, and get yet another number.
            if (m_source.isFile && !zipped()) {
                if (const qint64 samePlace = keptFromHere(candidate))
                    return keepAgain(samePlace, candidate);
            }
            if (!isNameTaken(candidate))
                return keepNew(candidate);
        }
    }

    // A name is free when no item has it or keeps its copy there, and nothing lies in the
    // data folder under the name or its archive's: whatever lies there (another item's
    // copy, or a file or folder the program did not make) is never written over, merged
    // into, or later deleted with the new item.
    bool isNameTaken(const QString &storedName) const
    {
        if (m_context.table.findByCaption(storedName, Qt::CaseInsensitive) != 0 || isOtherItemsStorage(storedName))
            return true;
        const QString archive = m_source.isFolder ? zippedFolderName(storedName) : zippedFileName(storedName);
        for (const QString &path : {dataFolder() + storedName, dataFolder() + archive}) {
            const QFileInfo info(path);
            if (info.exists() || info.isSymLink())
                return true;
        }
        return false;
    }

    void requireSource() const
    {
        if (!m_source.isFile && !m_source.isFolder)
            throw TuckloError(QStringLiteral("Cannot copy %1: no such file or folder.").arg(m_source.path));
    }

    qint32 contentType() const
    {
        return m_source.isFolder ? qint32(ctFolder) : qint32(m_context.icons.AddItemIcon(m_source.path));
    }

    // Zipped storage writes only the archive, from a copy under a temporary name.
    void storeFile(const QString &storedName)
    {
        if (!zipped()) {
            CopyFileSafely(m_source.path, dataFolder() + storedName);
            return;
        }
        const StagedCopy copy(m_source.path, dataFolder());
        WriteStoredFileArchive(dataFolder(), copy.path(), storedName);
    }

    // A new item's folder is made here, never one that lies there already; with zipped
    // storage the tree is gathered in a temporary folder and only the archive is written.
    void storeFolder(const QString &storedName, ArchiveWrite mode)
    {
        // A tree that holds the data folder must not copy it into itself.
        QStringList skipped;
        if (const QString own = canonicalFolder(dataFolder()); !own.isEmpty())
            skipped.append(own);
        if (!zipped()) {
            const QString plain = dataFolder() + storedName;
            if (mode == ArchiveWrite::Replace && !makePrivateFolder(plain))
                throw TuckloError(QStringLiteral("Cannot create the folder %1: %2")
                                      .arg(plain, QString::fromLocal8Bit(std::strerror(errno))));
            CopyFolderTree(m_source.path, plain, skipped);
            return;
        }
        const QString &temp = m_context.folders.tempFolder;
        makePrivatePath(temp);
        const QTemporaryDir gathered(temp + QStringLiteral("folder-XXXXXX"));
        if (!gathered.isValid())
            throw TuckloError(QStringLiteral("Cannot create a folder in %1: %2").arg(temp, gathered.errorString()));
        CopyFolderTree(m_source.path, gathered.path(), skipped);
        ZipFolderContents(gathered.path(), dataFolder() + zippedFolderName(storedName), mode);
    }

    CaptureContext &m_context;
    ItemRecorder &m_recorder;
    const SourcePath m_source;
    const bool m_copyFromWithin;
};

} // namespace

FileCaptureResult FileCapture::CaptureFileOrFolder(const QString &path)
{
    std::optional<SourcePath> source = splitSourcePath(path);
    if (!source)
        return {};
    return PathCapture(m_context, m_recorder, std::move(*source), m_copyFromWithin()).run();
}
