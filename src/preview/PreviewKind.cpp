/*
 * Picks viewers in two stages: an item maps to a preview kind, and a stored file's path maps to a
 * file kind. Both are chains of early returns, so the order of the checks decides whatever matches
 * several of them.
 */
#include "PreviewKind.h"

#include "PreviewFileKinds.h"
#include "PreviewZip.h"

#include "capture/Recognition.h"
#include "store/ItemFiles.h"
#include "store/ItemRecord.h"

#include <QFileInfo>

namespace {

// A text item whose caption is the absolute path of an existing folder shows the folder.
// Relative captions are left alone: they would resolve against whatever the working
// folder happens to be.
bool namesAbsoluteFolder(const QString &caption)
{
    const QFileInfo info(caption);
    return info.isAbsolute() && info.isDir();
}

} // namespace

ItemPreviewChoice ChooseItemPreview(const ItemRecord &item, const QString &baseFolder)
{
    if (isSafeStoredName(item.caption)) {
        const QString stored = baseFolder + item.caption;
        const QFileInfo info(stored);
        if (info.isDir())
            return {ItemPreviewKind::FolderTree, stored};
        if (info.isFile())
            return {ItemPreviewKind::StoredFile, stored};
    }
    // Tested before the content type, so a text item whose caption is a web address gets the link
    // view.
    if (IsLink(item.caption.toLower()))
        return {ItemPreviewKind::Link, {}};
    if (IsEmailAddress(item.caption))
        return {ItemPreviewKind::EmailAddress, {}};
    if (item.contentType == ctText || item.contentType == ctRichText) {
        if (namesAbsoluteFolder(item.caption))
            return {ItemPreviewKind::FolderTree, item.caption};
        return {item.contentType == ctText ? ItemPreviewKind::Text : ItemPreviewKind::RichText, {}};
    }
    if (item.contentType == ctHTML)
        return {ItemPreviewKind::Html, {}};
    return {};
}

FilePreviewKind ChooseFilePreview(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (IsWebFile(path) && suffix != QLatin1String("xml"))
        return FilePreviewKind::WebPage;
    if (IsMediaFile(path))
        return FilePreviewKind::Media;
    if (IsPictureFile(path))
        return FilePreviewKind::Picture;
    if (IsOpenXmlDocument(path))
        return FilePreviewKind::OfficeText;
    if (IsOfficeDocument(path))
        return FilePreviewKind::Unsupported; // old binary formats
    // Must follow the Office checks: a .docx is itself a ZIP archive and would otherwise show as a
    // listing.
    if (StartsLikeZipArchive(path))
        return FilePreviewKind::ZipListing;
    // RTF source is mostly plain text and could pass the text check below, so it is caught first.
    if (suffix == QLatin1String("rtf"))
        return FilePreviewKind::RichTextFile;
    // A .txt file is accepted by name alone, even when its bytes would fail the text check.
    if (suffix == QLatin1String("txt") || LooksLikeTextFile(path))
        return FilePreviewKind::TextFile;
    return FilePreviewKind::Unsupported;
}
