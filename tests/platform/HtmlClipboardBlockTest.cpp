/*
 * Builds clipboard HTML blocks and takes the HTML out of them again, checking the header's offsets
 * against lengths worked out by hand. The offsets count UTF-8 bytes, so the cases mix letters of
 * one to four bytes. Reading is also tried on blocks whose offsets are absent or unusable.
 */
#include "platform/HtmlClipboardBlock.h"
#include "platform/HtmlClipboardFormat.h"

#include <gtest/gtest.h>

namespace {

struct BlockCase
{
    const char *name;
    QString html;
    int htmlBytes; // the UTF-8 length of the HTML
};

// The five header lines take 13 + 20 + 18 + 24 + 22 = 97 bytes, and padding to eight digits keeps
// that length the same for any HTML.
QByteArray expectedBlock(const QByteArray &html, int endHtml)
{
    const QByteArray end = QByteArray::number(endHtml).rightJustified(8, '0');
    return "Version:0.9\r\nStartHTML:00000097\r\nEndHTML:" + end + "\r\nStartFragment:00000097\r\nEndFragment:" + end
        + "\r\n" + html + "\r\n";
}

TEST(HtmlClipboardBlock, OffsetsCountBytesOfTheWholeBlock)
{
    const BlockCase cases[] = {
        {"empty", QString(), 0},
        {"ascii", QStringLiteral("<p>Hello</p>"), 12},
        {"two-byte letter", QString::fromUtf8("<b>é</b>"), 9},
        {"three-byte letters", QString::fromUtf8("<i>中文</i>"), 13},
        {"four-byte letter (a surrogate pair)", QString::fromUtf8("😀"), 4},
        {"lines", QStringLiteral("<p>a</p>\r\n<p>b</p>"), 18},
    };
    for (const BlockCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray block = BuildHtmlClipboardBlock(c.html);
        ASSERT_EQ(c.html.toUtf8().size(), c.htmlBytes);
        // The end offset takes in the CR LF after the HTML: 12 bytes of ASCII give 97 + 12 + 2 =
        // 111.
        const int endHtml = 97 + c.htmlBytes + 2;
        EXPECT_EQ(block, expectedBlock(c.html.toUtf8(), endHtml));
        EXPECT_EQ(block.size(), endHtml);
        // An empty array is found at 0, hence the special case.
        EXPECT_EQ(block.indexOf(c.html.toUtf8()), c.html.isEmpty() ? 0 : 97);
    }
}

TEST(HtmlClipboardBlock, WritingGivesBackTheHtmlOfABlock)
{
    for (const QString &html : {QString::fromUtf8("<b>é</b>"), QStringLiteral("<p>a</p>\r\n<p>b</p>"), QString()})
        EXPECT_EQ(HtmlOfClipboardBlock(BuildHtmlClipboardBlock(html)), html.toUtf8());

    // A block as browsers' HTML is kept: from StartHTML to EndHTML, the whole document.
    const QByteArray kept = buildHtmlFormatBlock(QStringLiteral("<b>x</b>"), QStringLiteral("https://example.org/"));
    EXPECT_EQ(HtmlOfClipboardBlock(kept),
              "<html>\r\n<body>\r\n<!--StartFragment-->\r\n<b>x</b>\r\n<!--EndFragment-->\r\n</body>\r\n</html>");

    // Without HTML offsets the fragment's; with unusable offsets what follows the header.
    const QByteArray fragmentOnly = "Version:0.9\r\nStartHTML:-1\r\nEndHTML:-1\r\nStartFragment:00000085\r\n"
                                    "EndFragment:00000094\r\n<b>ab</b>";
    // The header is 85 bytes and the fragment 9, which gives the offsets 85 and 94.
    EXPECT_EQ(HtmlOfClipboardBlock(fragmentOnly), "<b>ab</b>");
    // Offset 40 falls inside the 51-byte header and 99999 far past the 61-byte block.
    const QByteArray pastTheEnd = "Version:0.9\r\nStartHTML:00000040\r\nEndHTML:00099999\r\n<p>x</p>\r\n\0";
    EXPECT_EQ(HtmlOfClipboardBlock(pastTheEnd), "<p>x</p>");
}

} // namespace
