#include "FileCapture.h"

#include "CaptureViews.h"
#include "FileCopy.h"
#include "FileVersions.h"
#include "ItemRecorder.h"
#include "ZipFolder.h"

#include "common/FileSizes.h"
#include "common/Translate.h"
#include "common/TuckloError.h"
#include "platform/Prompter.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "store/DataFolders.h"
#include "store/ItemFiles.h"
#include "store/ItemIcons.h"
#include "store/ItemRecord.h"
#include "store/ItemTable.h"

#include <QDir>
#include <QFileInfo>

#include <limits>
#include <optional>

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

bool sameExistingFolder(const QString &a, const QString &b)
{
    const QString canonicalA = canonicalFolder(a);
    return !canonicalA.isEmpty() && canonicalA == canonicalFolder(b);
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
        if (leftOutBySettings() || isProgramStorage() || userDeclinesSize())
            return {};
        const qint64 sameName = m_context.table.findByCaption(m_source.name, Qt::CaseInsensitive);
        if (sameName == 0)
            return keepNew(m_source.name);
        if (m_copyFromWithin)
            return {true, sameName};
        if (liesInDataFolder())
            return {}; // one of our own stored copies
        if (const qint64 samePlace = m_context.table.findByCaptionAndCopiedFrom(m_source.name, m_source.folder))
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

    // The settings folder (or anything of its name) and the data folder itself.
    bool isProgramStorage() const
    {
        if (m_source.name.toLower() == QLatin1String("quillonsettings"))
            return true;
        return m_source.isFolder
            && ((m_source.path + QLatin1Char('/')).compare(dataFolder(), Qt::CaseInsensitive) == 0
                || sameExistingFolder(m_source.path, dataFolder()));
    }

    bool liesInDataFolder() const
    {
        return m_source.folder == dataFolder() || sameExistingFolder(m_source.folder, dataFolder());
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
        if (m_source.isFolder) {
            storeFolder(storedName, ArchiveWrite::MergeIntoExisting);
        } else {
            makeVersion(storedName);
            storeFile(storedName);
        }
        return {true, id};
    }

    FileCaptureResult keepUnderNumberedName()
    {
        const auto [base, extension] =
            m_source.isFolder ? std::pair{m_source.name, QString()} : splitExtension(m_source.name);
        for (int k = 1;; ++k) {
            const QString candidate = base + QString::number(k) + extension;
            if (!isUsableStoredName(candidate))
                throw TuckloError(QStringLiteral("No free stored name for %1.").arg(m_source.path));
            // Numbered plain files are matched to their source; numbered folders and
            // numbered zipped files are not, and get yet another number.
            if (m_source.isFile && !zipped()) {
                if (const qint64 samePlace = m_context.table.findByCaptionAndCopiedFrom(candidate, m_source.folder))
                    return keepAgain(samePlace, candidate);
            }
            if (!isNameTaken(candidate))
                return keepNew(candidate);
        }
    }

    // A name is free when no item has it and neither its plain copy nor its archive exists.
    bool isNameTaken(const QString &storedName) const
    {
        if (m_context.table.findByCaption(storedName, Qt::CaseInsensitive) != 0)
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

    void storeFile(const QString &storedName)
    {
        const QString plain = dataFolder() + storedName;
        CopyFileSafely(m_source.path, plain);
        if (zipped())
            ZipStoredFile(dataFolder(), plain);
    }

    void storeFolder(const QString &storedName, ArchiveWrite mode)
    {
        const QString plain = dataFolder() + storedName;
        // A tree that holds the data folder must not copy it into itself.
        QStringList skipped;
        if (const QString own = canonicalFolder(dataFolder()); !own.isEmpty())
            skipped.append(own);
        CopyFolderTree(m_source.path, plain, skipped);
        if (zipped()) {
            ZipFolderContents(plain, dataFolder() + zippedFolderName(storedName), mode);
            EmptyFolder(plain, true);
        }
    }

    // Moves the current stored content into version 0 after making room. Under zipped
    // storage the content comes out of the archive; a copy in the other storage form
    // (left from before the setting changed) serves when the expected one is missing.
    void makeVersion(const QString &storedName)
    {
        const FileVersions versions(m_context.folders.versionsFolder);
        if (!versions.makeRoom(storedName, settings().read(SettingKeys::FileVersionsToKeep)))
            return;
        const QString versionZero = versions.versionPath(0, storedName);
        const QString plain = dataFolder() + storedName;
        const QString archive = dataFolder() + zippedFileName(storedName);
        const bool hasPlain = QFileInfo(plain).isFile();
        const bool hasArchive = QFileInfo(archive).isFile();
        if (hasArchive && (zipped() || !hasPlain))
            ExtractArchiveEntry(archive, storedName, versionZero);
        else if (hasPlain)
            CopyFileSafely(plain, versionZero);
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
