/*
 * Checks two text conversions without opening a window: ItemHtmlPage turns a kept HTML block into
 * the page to show, and ApplyTextEdit writes edited text back into an ItemRecord. The HTML tests
 * get their well-formed input from htmlBlock, whose offsets count UTF-8 bytes and not characters.
 */
#include "capture/Recognition.h"
#include "preview/PreviewEdit.h"
#include "preview/PreviewHtml.h"
#include "store/ItemRecord.h"

#include <gtest/gtest.h>

namespace {

// A kept "HTML Format" block with true byte offsets for its CR LF text.
QString htmlBlock(const QString &document)
{
    const QString header = QStringLiteral("Version:0.9\r\nStartHTML:%1\r\nEndHTML:%2\r\n");
    // Ten-digit numbers stand in for the offsets, which are later padded to ten digits, so the
    // header keeps its size of 55 bytes. For "<p>x</p>" the offsets become 0000000055 and
    // 0000000063.
    const int headerSize = header.arg(1000000000).arg(1000000000).toUtf8().size();
    const int start = headerSize;
    const int end = start + document.toUtf8().size();
    // The document is appended after both arg() calls, so a percent sign in it is not taken for a
    // placeholder.
    return header.arg(start, 10, 10, QLatin1Char('0')).arg(end, 10, 10, QLatin1Char('0')) + document;
}

// The two letters "üß" take two bytes each, so an end offset read as characters would reach two
// characters too far, into the trailing text.
TEST(ItemHtmlPageTest, TakesTheDocumentBetweenTheOffsets)
{
    const QString document =
        QStringLiteral("<html><body>\r\n<!--StartFragment-->Grüße <b>bold</b><!--EndFragment-->\r\n</body></html>");
    EXPECT_EQ(
        ItemHtmlPage(htmlBlock(document) + QStringLiteral("\r\ntrailing junk")),
        QStringLiteral("<HTML><HEAD><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" /></head>"
                       "<body>Grüße <b>bold</b></body></html>"));
}

TEST(ItemHtmlPageTest, CapitalHtmlTagGetsNoCharsetLine)
{
    EXPECT_EQ(ItemHtmlPage(htmlBlock(QStringLiteral("<HTML><BODY>x</BODY></HTML>"))),
              QStringLiteral("<HTML><BODY>x</BODY></HTML>"));
}

TEST(ItemHtmlPageTest, BlockWithoutUsableOffsetsShowsWhole)
{
    // The three blocks have no header, an offset that is not a number, and offsets past the end.
    for (const QString &block :
         {QStringLiteral("<p>no header</p>"), QStringLiteral("StartHTML:abc\r\nEndHTML:12\r\n<p>x</p>"),
          QStringLiteral("StartHTML:900\r\nEndHTML:990\r\n<p>x</p>")}) {
        const QString page = ItemHtmlPage(block);
        EXPECT_TRUE(page.contains(QStringLiteral("<p>"))) << block.toStdString();
    }
}

TEST(ApplyTextEditTest, StoresTrimmedCrLfTextWithCaptionAndSize)
{
    ItemRecord item;
    item.theContent = QStringLiteral("old\r\n");
    item.caption = QStringLiteral("old");
    const QString longLine(300, QLatin1Char('x'));
    ASSERT_TRUE(ApplyTextEdit(item, QStringLiteral("  \n") + longLine + QStringLiteral("\nsecond\n\n")));
    // Blank edges are dropped, and each line ends in CR LF, the last one too. That makes 310
    // characters, or about 0.303 as the size, while the caption stops at 255.
    EXPECT_EQ(item.theContent, longLine + QStringLiteral("\r\nsecond\r\n"));
    EXPECT_EQ(item.caption, longLine.left(255));
    EXPECT_DOUBLE_EQ(item.itemSize, item.theContent.size() / 1024.0);
}

TEST(ApplyTextEditTest, BlankOrUnchangedTextSavesNothing)
{
    ItemRecord item;
    item.theContent = QStringLiteral("same\r\nlines\r\n");
    item.caption = QStringLiteral("same");
    const ItemRecord before = item;
    EXPECT_FALSE(ApplyTextEdit(item, QStringLiteral(" \n\t ")));
    // Equal to the stored text once the line ends are converted, so it counts as unchanged.
    EXPECT_FALSE(ApplyTextEdit(item, QStringLiteral("same\nlines")));
    EXPECT_EQ(item, before);
}

} // namespace
