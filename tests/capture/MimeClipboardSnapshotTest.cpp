/*
 * Fills a QMimeData by hand, has readClipboardSnapshot turn it into a ClipboardSnapshot and checks
 * the fields. The has... flags and the data are checked separately, because a format can be
 * offered and still give nothing usable. Some formats affect others: a file list can suppress the
 * text that names its files, and a password hint suppresses the content altogether. No real
 * clipboard is involved, so the tests do not depend on the desktop they run on.
 */
#include "platform/HtmlClipboardFormat.h"
#include "platform/MimeClipboardSnapshot.h"
#include "support/TestPictures.h"

#include <QMimeData>
#include <gtest/gtest.h>

namespace {

// Copies the code units as they lie in memory, which is low byte first on a little-endian machine.
// Each unit takes two bytes, hence the doubled size, and no byte order mark is added.
QByteArray utf16le(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// The single blue pixel sits in the lower row of a red picture, so swapped red and blue channels
// or rows in the wrong order make the comparison fail.
QImage smallPicture()
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.setPixel(1, 1, qRgb(0, 0, 255));
    return image;
}

TEST(MimeClipboardSnapshot, TextHasCrLfLineBreaksAndEndsAtItsFirstNul)
{
    QMimeData mime;
    // The length of 26 is given because the text contains a NUL; without it the array would end
    // there and "hidden" would never reach the reader.
    mime.setData("text/plain", QByteArray("one\ntwo\rthree\r\nfour\0hidden", 26));
    const ClipboardSnapshot snapshot = readClipboardSnapshot(mime);
    EXPECT_TRUE(snapshot.hasText);
    EXPECT_EQ(snapshot.text, "one\r\ntwo\r\nthree\r\nfour");
    EXPECT_FALSE(snapshot.hasHtml || snapshot.hasRtf || snapshot.hasPicture || snapshot.hasFileList);
    EXPECT_EQ(snapshot.offeredTypes, QStringList{"text/plain"});
}

TEST(MimeClipboardSnapshot, TextOfferedOnlyWithACharset)
{
    QMimeData mime;
    mime.setData("text/plain;charset=utf-8", QString::fromUtf8("Grüße").toUtf8());
    const ClipboardSnapshot snapshot = readClipboardSnapshot(mime);
    EXPECT_TRUE(snapshot.hasText);
    EXPECT_EQ(snapshot.text, QString::fromUtf8("Grüße"));
}

// The two address types differ in encoding, one UTF-16 and the other single bytes, and both have
// to yield the same block. The charset meta tag is expected to be gone, since the block is UTF-8
// whatever the browser sent.
TEST(MimeClipboardSnapshot, BrowserHtmlInUtf16BecomesABlockWithItsSourceUrl)
{
    const struct
    {
        const char *sourceType;
        QByteArray sourceBytes;
    } sources[] = {
        {"text/x-moz-url-priv", utf16le("https://example.org/a")},
        {"chromium/x-source-url", "https://example.org/a"},
    };
    for (const auto &source : sources) {
        QMimeData mime;
        mime.setData("text/html", utf16le(QString::fromUtf8("<meta charset=\"utf-8\"><b>Grüße</b>")));
        mime.setData(source.sourceType, source.sourceBytes);
        const ClipboardSnapshot snapshot = readClipboardSnapshot(mime);
        ASSERT_TRUE(snapshot.hasHtml) << source.sourceType;
        EXPECT_EQ(snapshot.htmlFormat, buildHtmlFormatBlock(QString::fromUtf8("<b>Grüße</b>"), "https://example.org/a"))
            << source.sourceType;
    }
}

// A true hasHtml only says that the type was offered. Code that uses the block has to check
// htmlFormat for being empty as well.
TEST(MimeClipboardSnapshot, EmptyHtmlIsOfferedWithoutABlock)
{
    QMimeData mime;
    mime.setData("text/html", QByteArray(" \n"));
    const ClipboardSnapshot snapshot = readClipboardSnapshot(mime);
    EXPECT_TRUE(snapshot.hasHtml);
    EXPECT_TRUE(snapshot.htmlFormat.isEmpty());
}

TEST(MimeClipboardSnapshot, RichTextUnderEachOfItsTypes)
{
    for (const char *type : {"text/rtf", "application/rtf", "text/richtext"}) {
        QMimeData mime;
        mime.setData(type, "{\\rtf1 x}");
        const ClipboardSnapshot snapshot = readClipboardSnapshot(mime);
        EXPECT_TRUE(snapshot.hasRtf) << type;
        EXPECT_EQ(snapshot.rtf, "{\\rtf1 x}") << type;
    }
}

TEST(MimeClipboardSnapshot, PictureFromEncodedBytesOrQtsImage)
{
    const QImage picture = smallPicture();
    for (const char *format : {"PNG", "BMP"}) {
        QMimeData mime;
        mime.setData(QStringLiteral("image/%1").arg(QString::fromLatin1(format).toLower()),
                     TestPictures::encoded(picture, format));
        const ClipboardSnapshot snapshot = readClipboardSnapshot(mime);
        ASSERT_TRUE(snapshot.hasPicture) << format;
        // QImage's comparison takes the pixel format into account, and a decoder may choose
        // another one, so the picture is converted back first.
        EXPECT_EQ(snapshot.picture.convertToFormat(QImage::Format_RGB32), picture) << format;
    }
    // setImageData stores the image as a Qt object and not as encoded bytes, which is a separate
    // way into the reader.
    QMimeData own;
    own.setImageData(picture);
    EXPECT_EQ(readClipboardSnapshot(own).picture.convertToFormat(QImage::Format_RGB32), picture);
}

// As with HTML, the flag reports the offer and not the success, so users of the picture have to
// test it for null.
TEST(MimeClipboardSnapshot, UnreadablePictureIsOfferedButNull)
{
    QMimeData mime;
    mime.setData("image/png", "not a picture");
    const ClipboardSnapshot snapshot = readClipboardSnapshot(mime);
    EXPECT_TRUE(snapshot.hasPicture);
    EXPECT_TRUE(snapshot.picture.isNull());
}

// Percent escapes are decoded as UTF-8, so %C3%BC becomes one "ü", and the host "localhost" counts
// as this machine. Comments, web addresses and other hosts' files are left out, as is the leading
// "copy" or "cut" line of the GNOME type. If no path remains, hasFileList is false although a list
// was offered.
TEST(MimeClipboardSnapshot, FileListOfLocalFileUrlsOnly)
{
    const struct
    {
        const char *name;
        const char *type;
        QByteArray list;
        QStringList expected;
    } cases[] = {
        {"uri list",
         "text/uri-list",
         "# comment\r\nfile:///home/u/a%20b.txt\r\nhttps://example.org/x\r\nfile://localhost/tmp/%C3%BC\r\n",
         {"/home/u/a b.txt", QString::fromUtf8("/tmp/ü")}},
        {"gnome copied files",
         "x-special/gnome-copied-files",
         "copy\nfile:///tmp/one\nfile:///tmp/two",
         {"/tmp/one", "/tmp/two"}},
        {"cut files", "x-special/gnome-copied-files", "cut\nfile:///tmp/one", {"/tmp/one"}},
        {"another host's file", "text/uri-list", "file://elsewhere.example/tmp/x\r\n", {}},
        {"web links only", "text/uri-list", "https://example.org/\r\n", {}},
    };
    for (const auto &c : cases) {
        QMimeData mime;
        mime.setData(c.type, c.list);
        const ClipboardSnapshot snapshot = readClipboardSnapshot(mime);
        EXPECT_EQ(snapshot.filePaths, c.expected) << c.name;
        EXPECT_EQ(snapshot.hasFileList, !c.expected.isEmpty()) << c.name;
    }
}

// Text is dropped when it holds nothing but names of the listed files, be they paths, URLs or
// quoted paths, and even if only some files are named. Any other word or path keeps the whole
// text. Blanks can separate paths but also belong to one, as in "a b.txt", so a line has to be
// compared whole too.
TEST(MimeClipboardSnapshot, AFileManagersTextNamingTheFilesIsNoText)
{
    // The folder ends in a slash here but not in most of the texts below, so a trailing slash must
    // not matter when names are compared.
    const QByteArray uriList = "file:///home/u/a%20b.txt\r\nfile:///home/u/Fotos/\r\n";
    const struct
    {
        const char *name;
        QByteArray text;
        bool textKept;
    } cases[] = {
        {"paths one a line", "/home/u/a b.txt\n/home/u/Fotos\n", false},
        {"urls one a line", "file:///home/u/a%20b.txt\nfile:///home/u/Fotos/", false},
        {"quoted paths", "'/home/u/a b.txt'\n\"/home/u/Fotos\"", false},
        {"paths on one line", "/home/u/Fotos /home/u/Fotos", false},
        {"one path of two", "/home/u/a b.txt", false},
        {"a path beside words", "/home/u/a b.txt\nsee above", true},
        {"another file", "/home/u/other.txt", true},
        {"words", "Meeting notes", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData mime;
        mime.setData("text/uri-list", uriList);
        mime.setData("x-special/gnome-copied-files", "copy\n" + uriList);
        mime.setData("text/plain", c.text);
        const ClipboardSnapshot snapshot = readClipboardSnapshot(mime);
        // Both types carry the same two files, and each path may appear only once in the result.
        EXPECT_EQ(snapshot.filePaths, QStringList({"/home/u/a b.txt", "/home/u/Fotos/"}));
        EXPECT_EQ(snapshot.hasText, c.textKept);
        EXPECT_EQ(snapshot.text.isEmpty(), !c.textKept);
    }
}

// Only the value "secret" hides the content, with or without a line break after it; an empty or
// different hint leaves the clipboard readable. The text and HTML are really offered in every
// case, so empty fields show that the hint alone kept them out.
TEST(MimeClipboardSnapshot, ContentMarkedAsAPasswordIsNotRead)
{
    const struct
    {
        QByteArray hint;
        bool secret;
    } cases[] = {{"secret", true}, {"secret\n", true}, {"", false}, {"public", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hint.toStdString());
        QMimeData mime;
        mime.setData("text/plain", "hunter2");
        mime.setData("text/html", "<b>hunter2</b>");
        mime.setData("x-kde-passwordManagerHint", c.hint);
        const ClipboardSnapshot snapshot = readClipboardSnapshot(mime);
        EXPECT_EQ(snapshot.markedSecret, c.secret);
        EXPECT_EQ(snapshot.offersAnythingKnown(), !c.secret);
        EXPECT_EQ(snapshot.text.isEmpty(), c.secret);
        EXPECT_EQ(snapshot.htmlFormat.isEmpty(), c.secret);
    }
}

// The lower limit for the reader: with no types at all it has to return a snapshot with nothing
// set, which callers can recognise through offersAnythingKnown.
TEST(MimeClipboardSnapshot, EmptyClipboardOffersNothing)
{
    QMimeData mime;
    const ClipboardSnapshot snapshot = readClipboardSnapshot(mime);
    EXPECT_FALSE(snapshot.offersAnythingKnown());
    EXPECT_TRUE(snapshot.offeredTypes.isEmpty());
}

} // namespace
