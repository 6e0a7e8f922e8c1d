/*
 * Puts a kept item back on the clipboard in a form that suits its kind. CopyItemToClipboard()
 * picks a copy method by content type; that method fills a ClipboardContent, from the record or
 * from the stored copy, and ends in write(). Pictures take a detour through choosePictureOrFile(),
 * and packed copies through unpacked(). write() marks the change in the dispatcher as coming from
 * within before it touches the clipboard, and an item counts as used only after a copy that
 * succeeded.
 */
#include "ItemCopyBack.h"

#include "preview/PreviewHtml.h"

#include "capture/CaptureDispatcher.h"
#include "capture/Recognition.h"
#include "capture/RtfReader.h"
#include "common/LongStepRunner.h"
#include "common/Translate.h"
#include "common/TuckloError.h"
#include "platform/Clipboard.h"
#include "platform/HtmlClipboardFormat.h"
#include "platform/HtmlClipboardBlock.h"
#include "platform/MimeClipboardContent.h"
#include "platform/Prompter.h"
#include "platform/SourceApplications.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "store/DataFolders.h"
#include "store/ItemTable.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QScopedValueRollback>
#include <QTextDocumentFragment>

namespace {

// Kept text ends every line with CR LF; the last one was added by keeping it.
QString withoutFinalLineBreak(QString text)
{
    // Just one line break goes: "a", CR LF, CR LF becomes "a", CR LF, so blank lines that belong
    // to the text survive.
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    else if (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

bool namesExistingFolder(const QString &caption)
{
    const QFileInfo info(caption);
    // A relative name would be looked up in the program's working directory, so a text such as
    // "docs" could pass for a folder by chance.
    return info.isAbsolute() && info.isDir();
}

// The picture's own bytes when it is a PNG; any other picture is encoded as PNG.
// Empty when the file is not a readable picture.
QByteArray pngOfPicture(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    // The format is asked for before reading, as the reader may no longer report it once the
    // picture has been read.
    const QByteArray format = reader.format();
    const QImage picture = reader.read();
    // A PNG is decoded as well, although its bytes are passed on unchanged, because decoding is
    // what shows that the file is readable.
    if (picture.isNull())
        return {};
    if (format == "png") {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

} // namespace

bool ItemCopyBack::zipFolder() const
{
    return m_context.settings.read(SettingKeys::ZipFolder);
}

CopyBackResult ItemCopyBack::CopyItemToClipboard(qint64 id, bool quickMenuMark)
{
    const ItemRecord *found = m_context.table.findById(id);
    if (!found)
        return {};
    // A copy of the record is kept, as the question and the unpacking below let events run and the
    // table may change during them.
    const ItemRecord item = *found;
    CopyBackResult result;
    switch (item.contentType) {
    case ctText:
    case ctLink:
        result = copyText(item);
        break;
    case ctFolder:
        result = CopyStoredCopyAsFileDrop(item);
        break;
    case ctHTML:
        result = copyHtml(item);
        break;
    case ctRichText:
        result = copyRichText(item);
        break;
    default:
        // Content types not named above are told apart by the caption's extension: pictures may go
        // back as an image, anything else goes back as a file.
        result = hasPictureExtension(item.caption) ? copyPicture(item, quickMenuMark) : CopyStoredCopyAsFileDrop(item);
        break;
    }
    // A use that did not happen is not counted: a cancelled question or a missing copy
    // leaves the item as it was.
    if (result.outcome == CopyBackResult::Outcome::Copied)
        m_context.dispatcher.TouchItem(id, true);
    return result;
}

CopyBackResult ItemCopyBack::CopyCaption(qint64 id)
{
    const ItemRecord *item = m_context.table.findById(id);
    if (!item)
        return {};
    ClipboardContent content;
    content.text = item->caption;
    // Copying a caption does not count as a use of the item: TouchItem() is not called here.
    return write(id, content, QStringLiteral("text"));
}

CopyBackResult ItemCopyBack::copyText(const ItemRecord &item)
{
    ClipboardContent content;
    // The lower-cased caption serves the link test only; what is written keeps its own case.
    if (IsLink(item.caption.toLower()) || IsEmailAddress(item.caption) || namesExistingFolder(item.caption))
        content.text = item.caption;
    else
        content.text = withoutFinalLineBreak(item.theContent);
    return write(item.id, content, QStringLiteral("text"));
}

CopyBackResult ItemCopyBack::copyHtml(const ItemRecord &item)
{
    const QString html = htmlFragmentOf(ItemHtmlPage(item.theContent)).trimmed();
    // The plain text is made from the same fragment, so a program that cannot paste HTML gets the
    // same words.
    const QString text = html.isEmpty() ? QString() : QTextDocumentFragment::fromHtml(html).toPlainText().trimmed();
    return CopyHtmlAndText(item.id, text, html);
}

CopyBackResult ItemCopyBack::CopyHtmlAndText(qint64 id, const QString &text, const QString &html)
{
    ClipboardContent content;
    // Without any HTML that format is not offered at all, and the text goes out alone.
    if (!html.isEmpty())
        content.htmlFormat = BuildHtmlClipboardBlock(html);
    content.text = text;
    return write(id, content, QStringLiteral("html"));
}

CopyBackResult ItemCopyBack::copyRichText(const ItemRecord &item)
{
    ClipboardContent content;
    const QString rtf = item.theContent;
    content.rtf = rtf.toUtf8();
    // The plain text is offered beside the RTF for programs that cannot paste rich text.
    content.text = withoutFinalLineBreak(RtfReader::read(QStringView(rtf)).plainText);
    return write(item.id, content, QStringLiteral("rich text"));
}

CopyBackResult ItemCopyBack::copyPicture(const ItemRecord &item, bool quickMenuMark)
{
    // The choice comes before the search for the stored copy, so cancelling never unpacks
    // anything.
    switch (choosePictureOrFile(quickMenuMark)) {
    case PictureChoice::Cancel:
        return {CopyBackResult::Outcome::Cancelled, {}, {}};
    case PictureChoice::File:
        return CopyStoredCopyAsFileDrop(item);
    case PictureChoice::Picture:
        break;
    }
    const StoredCopy copy = StoredCopy::find(m_context.folders.dataFolder, item.caption, zipFolder());
    // Only a single file can be read as a picture; a missing copy or one of another kind ends
    // here.
    if (copy.kind != StoredCopy::Kind::File)
        return {CopyBackResult::Outcome::NoStoredCopy, {}, {}};
    const QString path = unpacked(copy, item.caption);
    ClipboardContent content;
    content.picturePng = pngOfPicture(path);
    if (content.picturePng.isEmpty()) // not a picture Qt can read (a metafile): the file itself
        return CopyStoredCopyAsFileDrop(item);
    return write(item.id, content, QStringLiteral("picture"));
}

bool ItemCopyBack::AsksPictureOrFile(qint64 id) const
{
    const ItemRecord *item = m_context.table.findById(id);
    if (!item)
        return false;
    // This repeats the choices of CopyItemToClipboard() and choosePictureOrFile() without asking.
    // Change the three together, or the question may open while the command that triggered it is
    // still held.
    switch (item->contentType) {
    case ctText:
    case ctLink:
    case ctFolder:
    case ctHTML:
    case ctRichText:
        return false;
    default:
        break;
    }
    const int graphicsStore = m_context.settings.read(SettingKeys::GraphicsStore);
    return hasPictureExtension(item->caption) && graphicsStore != 1 && graphicsStore != 2;
}

ItemCopyBack::PictureChoice ItemCopyBack::choosePictureOrFile(bool quickMenuMark)
{
    if (quickMenuMark) {
        const QString foreground = ForegroundAppName();
        // The quick menu never asks. With "dolphin" in front, or when the foreground program is
        // unknown, the file is offered; any other program gets the picture.
        return !foreground.isEmpty() && !IsDesktopFileManager(foreground) ? PictureChoice::Picture
                                                                          : PictureChoice::File;
    }
    switch (m_context.settings.read(SettingKeys::GraphicsStore)) {
    case 1:
        return PictureChoice::Picture;
    case 2:
        return PictureChoice::File;
    default:
        break;
    }
    const QString question = TranslateText(QStringLiteral(
        "Click \"Yes\" to copy as an image, \"No\" to copy as a file or \"Cancel\" to cancel the operation"));
    switch (m_context.prompter.ask(question, {Prompter::Button::Yes, Prompter::Button::No, Prompter::Button::Cancel})) {
    case Prompter::Button::Yes:
        return PictureChoice::Picture;
    case Prompter::Button::No:
        return PictureChoice::File;
    // Any answer other than Yes or No counts as cancelling, so nothing is written.
    default:
        return PictureChoice::Cancel;
    }
}

CopyBackResult ItemCopyBack::CopyStoredCopyAsFileDrop(const ItemRecord &item)
{
    const StoredCopy copy = StoredCopy::find(m_context.folders.dataFolder, item.caption, zipFolder());
    // Any stored copy will do here, while copyPicture() insists on a file.
    if (!copy.exists())
        return {CopyBackResult::Outcome::NoStoredCopy, {}, {}};
    ClipboardContent content;
    content.filePaths = {unpacked(copy, item.caption)};
    return write(item.id, content, QStringLiteral("file"));
}

QString ItemCopyBack::unpacked(const StoredCopy &copy, const QString &caption)
{
    if (!copy.packed())
        return copy.plainPath;
    // The windows answer while it unpacks; a second copy back must not empty the folder
    // under the first.
    if (m_unpacking)
        throw TuckloError(
            TranslateText(QStringLiteral("Another item is still being unpacked; try again in a moment.")));
    // The mark is taken back on an exception too; if it stayed set, later copies of packed items
    // would be refused.
    const QScopedValueRollback unpacking(m_unpacking, true);
    const QString folder = m_context.folders.unzipFolder;
    QString path;
    // The step writes to a local variable by reference, so it must have finished when
    // RunLongStep() returns.
    RunLongStep(m_longSteps, TranslateText(QStringLiteral("Unpacking")),
                [&] { path = copy.unpackedInto(folder, caption, true); });
    return path;
}

QString ItemCopyBack::ForegroundAppName()
{
    return m_context.sources.foregroundApplicationExecutable().toLower();
}

bool ItemCopyBack::IsDesktopFileManager(const QString &applicationName)
{
    static const QStringList fileManagers{
        QStringLiteral("nautilus"), QStringLiteral("nemo"),       QStringLiteral("caja"),    QStringLiteral("thunar"),
        QStringLiteral("pcmanfm"),  QStringLiteral("pcmanfm-qt"), QStringLiteral("dolphin"),
    };
    // Both sides are in lower case, so "Nautilus" matches too. The whole name must match, not a
    // part of it.
    return fileManagers.contains(applicationName.toLower());
}

CopyBackResult ItemCopyBack::write(qint64 id, const ClipboardContent &content, const QString &copiedAs)
{
    std::unique_ptr<QMimeData> mime = mimeDataForClipboard(content);
    // The list of formats is taken now, as the data is handed over to the clipboard below and the
    // pointer is empty afterwards.
    const QStringList offered = mime->formats();
    CaptureDispatcher &dispatcher = m_context.dispatcher;
    // The change this write causes is handled while write() runs; the capture then knows
    // the clipboard holds this item.
    dispatcher.setCurrentItem(id);
    dispatcher.CopyFromWithin = true;
    try {
        m_context.clipboard.write(std::move(mime));
    } catch (...) {
        // A failed write must not leave the mark set, or a later change made by another program
        // could be taken for this one. The error still goes on to the caller.
        dispatcher.CopyFromWithin = false;
        throw;
    }
    return {CopyBackResult::Outcome::Copied, copiedAs, offered};
}
