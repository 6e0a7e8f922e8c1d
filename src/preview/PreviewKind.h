#pragma once

#include <QString>

struct ItemRecord;

// Which viewer an item gets. The stored copy under the item's caption wins over the
// content type; a caption that is not a safe stored name is never looked up on disk.
enum class ItemPreviewKind {
    Nothing,
    FolderTree,   // path: the folder to show
    StoredFile,   // path: the file, shown as its file kind says
    Link,         // a web address in the caption
    EmailAddress, // an e-mail address in the caption
    Text,
    RichText,
    Html,
};

struct ItemPreviewChoice
{
    ItemPreviewKind kind = ItemPreviewKind::Nothing;
    QString path;

    friend bool operator==(const ItemPreviewChoice &, const ItemPreviewChoice &) = default;
};

// baseFolder ends with "/": the data folder, or the temporary folder holding the unpacked
// copy under zipped storage.
ItemPreviewChoice ChooseItemPreview(const ItemRecord &item, const QString &baseFolder);

// How one file is shown, in the order the checks run.
enum class FilePreviewKind {
    WebPage, // .htm, .html: the page; .xml is shown as text
    Media,
    Picture,
    OfficeText,   // .docx, .xlsx, .pptx: their text
    ZipListing,   // any file that starts like a ZIP archive
    TextFile,     // .txt or content that looks like text
    RichTextFile, // .rtf
    Unsupported,  // "Cannot preview this file"
};

FilePreviewKind ChooseFilePreview(const QString &path);
