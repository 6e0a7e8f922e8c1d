/*
 * Fixes which preview is chosen for an item and for a file. ChooseItemPreview takes a record and a
 * base folder and returns a kind, with a path only where something on disk is to be shown.
 * ChooseFilePreview goes by the extension first and looks into the file where the name does not
 * settle it. Both depend on what exists on disk, so the tests write real files into a temporary
 * folder before asking.
 */
#include "PreviewFixture.h"

#include "preview/PreviewFileKinds.h"
#include "preview/PreviewKind.h"
#include "store/ItemRecord.h"

#include <QDir>

namespace {

class PreviewKindTest : public PreviewFolderTest
{};

TEST_F(PreviewKindTest, ItemKindFollowsStoredCopyFirstThenCaptionThenContentType)
{
    // Both must exist before the cases run: with no stored copy, the same captions would be judged
    // by their content type.
    write(QStringLiteral("notes.txt"), "hello");
    QDir(folder()).mkpath(QStringLiteral("Project"));
    const QString outside = folder() + QStringLiteral("Project");

    struct Case
    {
        const char *caption;
        qint32 contentType;
        ItemPreviewKind kind;
        QString path;
    };
    // Without a stored copy, a caption that reads as a link or an email address decides next, even
    // for a text item and in capitals. Then the content type counts: text, rich text and HTML
    // items still have content to show, while pictures, files and types from ctFirstOwnIcon on
    // give Nothing. The caption ".." names a folder that does exist, yet it must come out as plain
    // text.
    const Case cases[] = {
        // A text item whose caption names a stored file shows the file, not its text.
        {"notes.txt", ctText, ItemPreviewKind::StoredFile, folder() + "notes.txt"},
        {"notes.txt", ctFile, ItemPreviewKind::StoredFile, folder() + "notes.txt"},
        {"Project", ctFolder, ItemPreviewKind::FolderTree, folder() + "Project"},
        {"missing.png", ctPicture, ItemPreviewKind::Nothing, {}},
        {"https://example.org/page", ctLink, ItemPreviewKind::Link, {}},
        {"WWW.EXAMPLE.ORG", ctText, ItemPreviewKind::Link, {}},
        {"someone@example.org", ctLink, ItemPreviewKind::EmailAddress, {}},
        {"just words", ctText, ItemPreviewKind::Text, {}},
        {"just words", ctRichText, ItemPreviewKind::RichText, {}},
        {"A page", ctHTML, ItemPreviewKind::Html, {}},
        {"gone.doc", ctFirstOwnIcon + 3, ItemPreviewKind::Nothing, {}},
        // Captions that could leave the base folder are never looked up there.
        {"../notes.txt", ctFile, ItemPreviewKind::Nothing, {}},
        {"..", ctText, ItemPreviewKind::Text, {}},
    };
    for (const Case &c : cases) {
        ItemRecord item;
        item.caption = QString::fromUtf8(c.caption);
        item.contentType = c.contentType;
        const ItemPreviewChoice choice = ChooseItemPreview(item, folder());
        // Compared as int, so that a failure prints the kinds as numbers.
        EXPECT_EQ(int(choice.kind), int(c.kind)) << c.caption << " type " << c.contentType;
        EXPECT_EQ(choice.path, c.path) << c.caption;
    }

    // A text item holding the absolute path of a folder shows that folder's tree.
    ItemRecord pathText;
    pathText.caption = outside;
    // The base folder given here was never created, so the tree can only be found through the
    // caption itself.
    EXPECT_EQ(ChooseItemPreview(pathText, folder() + QStringLiteral("elsewhere/")),
              (ItemPreviewChoice{ItemPreviewKind::FolderTree, outside}));
}

TEST_F(PreviewKindTest, FileKindByExtensionAndContent)
{
    const QByteArray printable(5000, 'a');
    // A zero byte at position 0 makes zero.bin Unsupported, while the one at position 1000 in
    // late.bin goes unnoticed.
    QByteArray zeroFirst = printable;
    zeroFirst[0] = '\0';
    QByteArray lateZero = printable;
    lateZero[1000] = '\0'; // past the bytes that are looked at
    writeZip(folder() + QStringLiteral("bundle.dat"), {{"a.txt", "a"}});

    struct Case
    {
        const char *name;
        QByteArray bytes;
        FilePreviewKind kind;
    };
    // A known extension wins over the content, in upper or lower case: zero.txt is text despite
    // its zero byte, and old.doc is Unsupported although it holds plain text. Otherwise the bytes
    // decide: tabs and line ends pass as text, the bell character does not, and an empty file
    // counts as text.
    const Case cases[] = {
        {"page.HTML", "<p>x</p>", FilePreviewKind::WebPage},
        {"page.htm", "<p>x</p>", FilePreviewKind::WebPage},
        {"data.xml", "<a/>", FilePreviewKind::TextFile},
        {"song.mp3", "ID3", FilePreviewKind::Media},
        {"clip.MP4", "", FilePreviewKind::Media},
        {"photo.JPG", "", FilePreviewKind::Picture},
        {"report.docx", "", FilePreviewKind::OfficeText},
        {"sheet.xlsx", "", FilePreviewKind::OfficeText},
        {"slides.pptx", "", FilePreviewKind::OfficeText},
        {"old.doc", "text", FilePreviewKind::Unsupported},
        {"letter.rtf", "{\\rtf1 x}", FilePreviewKind::RichTextFile},
        {"readme", printable, FilePreviewKind::TextFile},
        {"late.bin", lateZero, FilePreviewKind::TextFile},
        {"zero.bin", zeroFirst, FilePreviewKind::Unsupported},
        {"zero.txt", zeroFirst, FilePreviewKind::TextFile},
        {"empty", "", FilePreviewKind::TextFile},
        {"tabs", "a\tb\r\n", FilePreviewKind::TextFile},
        {"bell", "a\x07", FilePreviewKind::Unsupported},
    };
    for (const Case &c : cases) {
        const QString path = write(QString::fromUtf8(c.name), c.bytes);
        EXPECT_EQ(int(ChooseFilePreview(path)), int(c.kind)) << c.name;
    }
    // The extension .dat settles nothing, so the archive has to be recognised by its content.
    EXPECT_EQ(ChooseFilePreview(folder() + QStringLiteral("bundle.dat")), FilePreviewKind::ZipListing);
}

TEST_F(PreviewKindTest, MissingFileDoesNotLookLikeText)
{
    // An empty file counts as text, so one that cannot be opened must not be taken for an empty
    // one. The same goes for a folder.
    EXPECT_FALSE(LooksLikeTextFile(folder() + QStringLiteral("absent.txt")));
    EXPECT_FALSE(LooksLikeTextFile(folder()));
}

} // namespace
