/*
 * Turns each kind of clipboard content into mime data, checks the offered types and their bytes,
 * and reads the same object back into a snapshot. The mime data goes straight from the writer to
 * the reader without being set on a clipboard. Each row of the table carries its content, the
 * types expected and its own check of what was read back.
 */
#include "platform/HtmlClipboardBlock.h"
#include "platform/MimeClipboardContent.h"
#include "platform/MimeClipboardSnapshot.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct WriteCase
{
    const char *name;
    ClipboardContent content;
    QList<std::pair<QString, QByteArray>> offered; // every type offered, with its bytes
    std::function<void(const ClipboardSnapshot &)> readBack;
};

ClipboardContent textContent(const QString &text)
{
    ClipboardContent content;
    content.text = text;
    return content;
}

TEST(MimeClipboardContent, EachKindOfContentIsOfferedAsDesktopProgramsPasteIt)
{
    ClipboardContent html = textContent(QString::fromUtf8("é"));
    // The content holds the whole block with its offset header, while text/html must offer only
    // the bare HTML inside it.
    html.htmlFormat = BuildHtmlClipboardBlock(QString::fromUtf8("<b>é</b>"));
    ClipboardContent rtf = textContent(QStringLiteral("Rich"));
    rtf.rtf = "{\\rtf1\\ansi Rich\\par}";
    const QByteArray png = TestPictures::makePng({3, 2}, qRgb(10, 200, 30));
    ClipboardContent picture;
    picture.picturePng = png;
    ClipboardContent files;
    // The space and the letters outside ASCII must appear in the URIs as percent-encoded UTF-8,
    // such as %20 and %C3%BC, and come back as plain paths.
    files.filePaths = {QString::fromUtf8("/tmp/a b/Grüße.txt"), QStringLiteral("/tmp/folder")};

    const WriteCase cases[] = {
        {"text with CR LF lines",
         textContent(QStringLiteral("one\r\ntwo\r\nthree")),
         {{"text/plain", "one\ntwo\nthree"}},
         [](const ClipboardSnapshot &s) { EXPECT_EQ(s.text, QStringLiteral("one\r\ntwo\r\nthree")); }},
        {"empty text",
         textContent(QString()),
         {{"text/plain", ""}},
         [](const ClipboardSnapshot &s) { EXPECT_TRUE(s.hasText); }},
        {"html with its text",
         html,
         {{"text/plain", "\xC3\xA9"}, {"text/html", "<b>\xC3\xA9</b>"}},
         [](const ClipboardSnapshot &s) {
             EXPECT_TRUE(s.hasHtml);
             // Looks for the HTML within the format rather than comparing all of it, as a block
             // has a header around its HTML.
             EXPECT_TRUE(s.htmlFormat.contains("<b>\xC3\xA9</b>"));
         }},
        {"rich text with its text",
         rtf,
         {{"text/plain", "Rich"},
          {"text/rtf", "{\\rtf1\\ansi Rich\\par}"},
          {"application/rtf", "{\\rtf1\\ansi Rich\\par}"}},
         [](const ClipboardSnapshot &s) { EXPECT_EQ(s.rtf, "{\\rtf1\\ansi Rich\\par}"); }},
        {"picture",
         picture,
         {{"image/png", png}},
         [](const ClipboardSnapshot &s) {
             // A failed ASSERT leaves this lambda, so no pixel is read from a missing picture.
             ASSERT_TRUE(s.hasPicture);
             EXPECT_EQ(s.picture.pixel(0, 0), qRgb(10, 200, 30));
         }},
        {"file list",
         files,
         {{"text/uri-list", "file:///tmp/a%20b/Gr%C3%BC%C3%9Fe.txt\r\nfile:///tmp/folder\r\n"},
          {"x-special/gnome-copied-files", "copy\nfile:///tmp/a%20b/Gr%C3%BC%C3%9Fe.txt\nfile:///tmp/folder"}},
         [](const ClipboardSnapshot &s) {
             EXPECT_EQ(s.filePaths,
                       QStringList({QString::fromUtf8("/tmp/a b/Grüße.txt"), QStringLiteral("/tmp/folder")}));
             // The URI list is text as well, but must not be taken for text that was copied.
             EXPECT_FALSE(s.hasText);
         }},
    };
    for (const WriteCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QMimeData> mime = mimeDataForClipboard(c.content);
        QStringList expectedTypes;
        for (const auto &[type, bytes] : c.offered) {
            expectedTypes << type;
            // QMimeData gives an empty array for a type it lacks, so for the empty text this check
            // passes even if text/plain is missing; the comparison of the type lists below catches
            // that.
            EXPECT_EQ(mime->data(type), bytes) << type.toStdString();
        }
        QStringList offered = mime->formats();
        // Both lists are sorted because only the set of types matters here, not their order.
        offered.sort();
        expectedTypes.sort();
        EXPECT_EQ(offered, expectedTypes);
        c.readBack(readClipboardSnapshot(*mime));
    }
}

} // namespace
