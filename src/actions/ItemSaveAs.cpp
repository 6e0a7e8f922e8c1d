/*
 * Writes an item to a place the user picks. SaveItemAs sends folders to saveFolder and everything
 * else to saveFile; both find the stored copy where one is needed, ask for the place, refuse the
 * stored copy itself, ask before replacing, and only then write inside a long step. Single files
 * go through QSaveFile and folders through a temporary folder beside the target, so a half-written
 * result never stands under the chosen name. Failures are thrown as TuckloError, while a cancelled
 * choice is an ordinary result.
 */
#include "ItemSaveAs.h"

#include "preview/PreviewHtml.h"
#include "preview/PreviewZip.h"
#include "SaveLocationChooser.h"
#include "StoredCopy.h"

#include "capture/Recognition.h"
#include "capture/ZipFolder.h"
#include "common/LongStepRunner.h"
#include "common/Translate.h"
#include "common/TuckloError.h"
#include "platform/Prompter.h"
#include "store/DataFolders.h"
#include "store/ItemFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>

namespace {

const QString desktopSuffix = QStringLiteral(".desktop");

// A proposal is a single file name: whatever could name another folder is replaced.
QString asSingleFileName(QString name)
{
    // "a/b" becomes "a_b"; "." and ".." name folders, so they end as an empty proposal.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.remove(QChar(0));
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return name;
}

// "Ann <ann@example.org>" proposes "ann@example.org".
QString addressName(const QString &caption)
{
    if (!caption.endsWith(QLatin1Char('>')))
        return caption;
    // Without a "<" only the closing ">" is dropped.
    const qsizetype open = caption.indexOf(QLatin1Char('<'));
    return open < 0 ? caption.chopped(1) : caption.mid(open + 1).chopped(1);
}

// "https://www.example.org/page" proposes "example.org": what lies between the first dot
// and the first "/" after it; nothing when no "/" follows. A link without any dot
// proposes its host.
QString linkName(const QString &caption)
{
    const qsizetype dot = caption.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return QUrl::fromUserInput(caption.trimmed()).host();
    const qsizetype slash = caption.indexOf(QLatin1Char('/'), dot + 1);
    return slash < 0 ? QString() : caption.mid(dot + 1, slash - dot - 1);
}

QString desktopValue(QString value)
{
    // Backslashes come first: done later, this step would double the ones that the other
    // replacements add. A raw line break would end the value and start a new line of the entry.
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    value.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    value.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    value.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    return value;
}

void writeWhole(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and puts it in place at commit(), so an error before
    // that leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw TuckloError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}

void copyFile(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw TuckloError(QStringLiteral("Cannot read %1: %2").arg(source, in.errorString()));
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw TuckloError(QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
    // Copying in pieces of 256 KiB keeps memory use flat for files of any size. The buffer can
    // start uninitialised because only the bytes just read are written out.
    QByteArray chunk(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 read = in.read(chunk.data(), chunk.size());
        if (read < 0)
            throw TuckloError(QStringLiteral("Cannot read %1: %2").arg(source, in.errorString()));
        // Zero means the end of the file, a negative count an error. Throwing before commit()
        // drops the unfinished target.
        if (read == 0)
            break;
        if (out.write(chunk.constData(), read) != read)
            throw TuckloError(QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
    }
    if (!out.commit())
        throw TuckloError(QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
}

// Copies the folders and files below source (symbolic links are left out).
void copyTree(const QString &source, const QString &target)
{
    if (!QDir().mkpath(target))
        throw TuckloError(QStringLiteral("Cannot create the folder %1.").arg(target));
    const QFileInfoList entries =
        QDir(source).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QString to = target + QLatin1Char('/') + entry.fileName();
        // Must come before isDir(), which follows links: a link to a parent folder would otherwise
        // make the recursion run in circles.
        if (entry.isSymLink())
            continue;
        if (entry.isDir())
            copyTree(entry.filePath(), to);
        else if (entry.isFile())
            copyFile(entry.filePath(), to);
    }
}

bool liesWithin(const QString &path, const QString &folder)
{
    // Canonical paths have links and ".." resolved, so a detour to the same folder is recognised
    // too. The result is empty when the folder does not exist, and then nothing lies within it.
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    QFileInfo info(path);
    // The place itself may not exist yet: its nearest existing parent tells.
    while (!info.exists() && info.absoluteFilePath() != info.absolutePath())
        info = QFileInfo(info.absolutePath());
    const QString canonical = info.canonicalFilePath();
    // The added "/" keeps "/data/Ab" from counting as a place inside "/data/A".
    return !canonicalFolder.isEmpty() && !canonical.isEmpty()
        && (canonical == canonicalFolder || canonical.startsWith(canonicalFolder + QLatin1Char('/')));
}

// The stored copy itself, its archive, or a place inside a stored folder.
bool isTheStoredCopy(const QString &path, const StoredCopy &copy)
{
    return liesWithin(path, copy.packed() ? copy.archivePath : copy.plainPath);
}

} // namespace

ProposedSaveName ItemSaveAs::proposedName(const ItemRecord &item)
{
    // Fixed names serve the kinds whose content has no name of its own. A link gets no default
    // extension because saveFile adds ".desktop" itself; a file keeps at most five characters of
    // its suffix as the default.
    switch (item.contentType) {
    case ctText:
        return {QStringLiteral("Clipboard.txt"), QStringLiteral("txt")};
    case ctLink:
        return {asSingleFileName(IsEmailAddress(item.caption) ? addressName(item.caption) : linkName(item.caption)),
                {}};
    case ctHTML:
        return {QStringLiteral("Clipboard.html"), QStringLiteral("html")};
    case ctRichText:
        return {QStringLiteral("RichText.rtf"), QStringLiteral("rtf")};
    default:
        return {asSingleFileName(item.caption), QFileInfo(item.caption).suffix().left(5)};
    }
}

QByteArray ItemSaveAs::textFileBytes(const QString &text)
{
    // Each line gets a CR LF, the last one included, whatever line ends the text came with.
    QString lines;
    for (const QString &line : SplitLines(text))
        lines += line + QStringLiteral("\r\n");
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : std::as_const(lines)) {
        // The low byte goes first, as the mark FF FE announces: "A" becomes 41 00 and U+20AC
        // becomes AC 20. Characters beyond U+FFFF are two units in a QString and are written as
        // those two.
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

QByteArray ItemSaveAs::htmlFileBytes(const QString &theContent)
{
    // The page is split and joined again so that its line ends are all CR LF; the three bytes in
    // front are the UTF-8 byte-order mark.
    return QByteArray("\xEF\xBB\xBF") + JoinLinesCrLf(SplitLines(ItemHtmlPage(theContent))).toUtf8();
}

QByteArray ItemSaveAs::richTextFileBytes(const QString &rtf)
{
    // RTF is 7-bit: any other character is written as its \u escape with "?" for readers
    // that do not know it.
    QByteArray bytes;
    bytes.reserve(rtf.size());
    for (const QChar c : rtf) {
        if (c.unicode() < 0x80)
            bytes.append(char(c.unicode()));
        else
            bytes.append("\\u" + QByteArray::number(qint16(c.unicode())) + '?');
    }
    return bytes;
}

QByteArray ItemSaveAs::desktopLinkBytes(const QString &name, const QString &caption)
{
    const QUrl url = IsEmailAddress(caption) ? QUrl(QStringLiteral("mailto:") + caption.trimmed())
                                             : QUrl::fromUserInput(caption.trimmed());
    // Both values go in with one arg() call, so a "%2" that happens to be part of the name is not
    // taken for a place marker.
    const QString entry = QStringLiteral("[Desktop Entry]\nVersion=1.0\nType=Link\nName=%1\nURL=%2\n")
                              .arg(desktopValue(name), desktopValue(QString::fromUtf8(url.toEncoded())));
    return entry.toUtf8();
}

SaveAsResult ItemSaveAs::SaveItemAs(const ItemRecord &item, bool zipFolder)
{
    return item.contentType == ctFolder ? saveFolder(item, zipFolder) : saveFile(item, zipFolder);
}

bool ItemSaveAs::agreesToReplace(const QString &question)
{
    // The question comes without its question mark, which is added after translation. Any answer
    // but Yes keeps what exists.
    return m_prompter.ask(TranslateText(question) + QLatin1Char('?'), {Prompter::Button::Yes, Prompter::Button::No})
        == Prompter::Button::Yes;
}

SaveAsResult ItemSaveAs::saveFolder(const ItemRecord &item, bool zipFolder)
{
    const StoredCopy copy = StoredCopy::find(m_folders.dataFolder, item.caption, zipFolder);
    if (copy.kind != StoredCopy::Kind::Folder)
        return {SaveAsResult::Outcome::NoStoredCopy, {}};
    const QString folder = m_chooser.chooseFolder();
    if (folder.isEmpty())
        return {};
    const QString target = QDir::cleanPath(folder) + QLatin1Char('/') + item.caption;
    // Checked before anything is asked or removed: replacing this target would delete the very
    // copy that is to be read.
    if (isTheStoredCopy(target, copy))
        throw TuckloError(QStringLiteral("%1 is the item's own stored copy; choose another folder.").arg(target));
    if (QFileInfo::exists(target) && !agreesToReplace(QStringLiteral("Folder exists, overwrite")))
        return {};

    // The new tree is built beside the target and takes its place only when complete.
    QTemporaryDir building(QDir::cleanPath(folder) + QStringLiteral("/.tucklo-save-XXXXXX"));
    if (!building.isValid())
        throw TuckloError(QStringLiteral("Cannot write in %1: %2").arg(folder, building.errorString()));
    const QString built = building.path() + QLatin1Char('/') + item.caption;
    // The step uses local variables by reference and the result below counts on its work, so
    // RunLongStep must not return before the step has ended.
    RunLongStep(m_longSteps, TranslateText(QStringLiteral("Copying folder")), [&] {
        if (copy.packed()) {
            UnpackZipArchive(copy.archivePath, built);
            // Unpacking an archive without entries may leave no folder, and the rename below needs
            // one.
            QDir().mkpath(built);
        } else {
            copyTree(copy.plainPath, built);
        }
        // Up to here the existing target is untouched. exists() follows links and misses one that
        // points nowhere, hence the second test; a link to a folder is removed as a link, so the
        // folder it points to keeps its contents.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
            if (QFileInfo(target).isDir() && !QFileInfo(target).isSymLink())
                EmptyFolder(target + QLatin1Char('/'), true);
            else if (!QFile::remove(target))
                throw TuckloError(QStringLiteral("Cannot replace %1.").arg(target));
        }
        if (!QDir().rename(built, target))
            throw TuckloError(QStringLiteral("Cannot write %1.").arg(target));
    });
    return {SaveAsResult::Outcome::Saved, target};
}

SaveAsResult ItemSaveAs::saveFile(const ItemRecord &item, bool zipFolder)
{
    StoredCopy copy;
    // Only file-like items need a stored copy; the others are written from the record itself.
    if (isFileLike(item.contentType)) {
        copy = StoredCopy::find(m_folders.dataFolder, item.caption, zipFolder);
        if (copy.kind != StoredCopy::Kind::File)
            return {SaveAsResult::Outcome::NoStoredCopy, {}};
    }
    const ProposedSaveName proposal = proposedName(item);
    QString path = m_chooser.chooseFile(proposal.name, proposal.defaultExtension);
    if (path.isEmpty())
        return {};
    // Added before the checks below, so that they look at the name really written: "example.org"
    // becomes "example.org.desktop".
    if (item.contentType == ctLink && !path.endsWith(desktopSuffix))
        path += desktopSuffix;
    if (QFileInfo(path).isDir())
        throw TuckloError(QStringLiteral("%1 is a folder.").arg(path));
    if (copy.exists() && isTheStoredCopy(path, copy))
        throw TuckloError(QStringLiteral("%1 is the item's own stored copy; choose another name.").arg(path));
    if (QFileInfo::exists(path) && !agreesToReplace(QStringLiteral("File exists, overwrite")))
        return {};

    // A huge text or a large stored file takes a while to write.
    RunLongStep(m_longSteps, TranslateText(QStringLiteral("Saving")), [&] {
        switch (item.contentType) {
        case ctText:
            writeWhole(path, textFileBytes(item.theContent));
            break;
        case ctHTML:
            writeWhole(path, htmlFileBytes(item.theContent));
            break;
        case ctRichText:
            writeWhole(path, richTextFileBytes(item.theContent));
            break;
        case ctLink:
            // The link's name is the chosen file name without ".desktop", which path is sure to
            // end with by now.
            writeWhole(path, desktopLinkBytes(QFileInfo(path).fileName().chopped(desktopSuffix.size()), item.caption));
            break;
        default:
            // Inside the archive the file is looked up under the item's caption.
            if (copy.packed())
                ExtractArchiveEntry(copy.archivePath, item.caption, path);
            else
                copyFile(copy.plainPath, path);
            break;
        }
    });
    return {SaveAsResult::Outcome::Saved, path};
}
