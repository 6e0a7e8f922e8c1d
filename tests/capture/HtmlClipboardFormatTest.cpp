/*
 * Exercises building an "HTML Format" clipboard block and decoding the bytes a browser offers. For
 * the block, the tests read the header back and use its byte offsets to slice the very block they
 * came from, so a header that disagrees with its content fails whatever the content is. One
 * further test pins the whole layout byte for byte. The decoder is fed the same few texts in
 * different encodings and has to return the same string each time.
 */
#include "platform/HtmlClipboardFormat.h"
#include "support/CaseNames.h"

#include <QMap>
#include <gtest/gtest.h>

namespace {

// The header of a block, read back as its keys' values.
struct ParsedBlock
{
    QMap<QByteArray, QByteArray> header;
    // EXPECT is used because the ASSERT macros cannot return from a function with a result. A
    // missing key reads as an empty value, so it fails the length check and yields 0.
    qsizetype offset(const char *key) const
    {
        const QByteArray value = header.value(key);
        EXPECT_EQ(value.size(), 10) << key << " must be ten zero-padded digits: " << value.constData();
        return value.toLongLong();
    }
};

ParsedBlock parse(const QByteArray &block)
{
    ParsedBlock parsed;
    // Lines end in CR LF, so splitting at LF leaves a CR that chopped(1) removes. The header ends
    // at the first line starting with '<'.
    for (const QByteArray &line : block.split('\n')) {
        if (line.startsWith('<'))
            break;
        const qsizetype colon = line.indexOf(':');
        parsed.header.insert(line.left(colon), line.mid(colon + 1).chopped(1));
    }
    return parsed;
}

struct BlockCase
{
    const char *name;
    QString offered;
    QString sourceUrl;
    QByteArray expectedFragment; // UTF-8
};

class HtmlFormatBlock : public ::testing::TestWithParam<BlockCase>
{};

TEST_P(HtmlFormatBlock, OffsetsSliceTheHtmlAndTheFragment)
{
    const BlockCase &c = GetParam();
    const QByteArray block = buildHtmlFormatBlock(c.offered, c.sourceUrl);
    const ParsedBlock parsed = parse(block);

    ASSERT_TRUE(block.startsWith("Version:0.9\r\nStartHTML:"));
    const qsizetype startHtml = parsed.offset("StartHTML");
    const qsizetype endHtml = parsed.offset("EndHTML");
    const qsizetype startFragment = parsed.offset("StartFragment");
    const qsizetype endFragment = parsed.offset("EndFragment");

    // EndHTML points just past the last byte, so nothing, not even a terminating NUL, may follow
    // "</html>" in the block.
    EXPECT_EQ(endHtml, block.size());
    EXPECT_EQ(block.mid(startHtml),
              "<html>\r\n<body>\r\n<!--StartFragment-->\r\n" + c.expectedFragment
                  + "\r\n<!--EndFragment-->\r\n</body>\r\n</html>");
    // EndFragment is exclusive and both offsets leave out the line breaks next to the marker
    // comments, so the slice is the bare fragment.
    EXPECT_EQ(block.mid(startFragment, endFragment - startFragment), c.expectedFragment);

    // Without an address the key has to be missing altogether, not present with an empty value. A
    // given address is trimmed, since a line break inside it would break up the header.
    if (c.sourceUrl.isEmpty())
        EXPECT_FALSE(parsed.header.contains("SourceURL"));
    else
        EXPECT_EQ(parsed.header.value("SourceURL"), c.sourceUrl.trimmed().toUtf8());
}

// The expected UTF-8 bytes are split into two literals after \x9F because a hex escape takes in
// every hex digit that follows, and the next character is an 'e'.
INSTANTIATE_TEST_SUITE_P(
    Cases, HtmlFormatBlock,
    ::testing::Values(
        BlockCase{"Fragment", "<b>bold</b> text", "", "<b>bold</b> text"},
        BlockCase{"WithSourceUrl", "<i>x</i>", "https://example.org/page?a=1&b=2", "<i>x</i>"},
        BlockCase{"SourceUrlWithBlanks", "<i>x</i>", "  https://example.org/\n", "<i>x</i>"},
        // Offsets count UTF-8 bytes, not characters.
        BlockCase{"MultiByteCharacters", QString::fromUtf8("<p>Grüße 😀 €</p>"), QString::fromUtf8("https://ß.example/"),
                  "<p>Gr\xC3\xBC\xC3\x9F"
                  "e \xF0\x9F\x98\x80 \xE2\x82\xAC</p>"},
        BlockCase{"LineBreaksBecomeCrLf", "<p>a\nb\rc\r\nd</p>", "", "<p>a\r\nb\r\nc\r\nd</p>"},
        BlockCase{"WholeDocumentGivesTheBodysInnerHtml",
                  "<!DOCTYPE html><html lang=\"de\"><head><title>T</title></head>"
                  "<body class=\"x\"><p>inner</p></body></html>",
                  "", "<p>inner</p>"},
        BlockCase{"BodyWithoutClosingTags", "<HTML><BODY>open<p>end", "", "open<p>end"},
        BlockCase{"DocumentWithoutBodyDropsTheHead", "<html><head><style>p{}</style></head><p>x</p></html>", "",
                  "<p>x</p>"},
        BlockCase{"LeadingCharsetMetaOfLinuxBrowsersIsDropped",
                  "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"><span>s</span>", "",
                  "<span>s</span>"},
        BlockCase{"OtherMetaTagsStay", "<meta name=\"x\"><span>s</span>", "", "<meta name=\"x\"><span>s</span>"}),
    caseName);

// The header lines take 13, 22, 20, 26, 24 and 24 bytes, which puts StartHTML at 129. The html,
// body and marker lines add 8, 8 and 22, so the fragment starts at 167, and its 8 bytes end it at
// 175.
TEST(HtmlFormatBlock, LayoutOfASmallBlock)
{
    EXPECT_EQ(buildHtmlFormatBlock("<b>x</b>", "https://a.b/"),
              QByteArray("Version:0.9\r\n"
                         "StartHTML:0000000129\r\n"
                         "EndHTML:0000000213\r\n"
                         "StartFragment:0000000167\r\n"
                         "EndFragment:0000000175\r\n"
                         "SourceURL:https://a.b/\r\n"
                         "<html>\r\n"
                         "<body>\r\n"
                         "<!--StartFragment-->\r\n"
                         "<b>x</b>\r\n"
                         "<!--EndFragment-->\r\n"
                         "</body>\r\n"
                         "</html>"));
}

// Bytes are put together by shifting, so the result does not depend on the machine's own byte
// order. The explicit length of 1 matters: the high byte of a Latin character is 0 and would
// otherwise end the string.
QByteArray utf16(const QString &text, bool bigEndian, bool withMark)
{
    QByteArray bytes;
    if (withMark)
        bytes += bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
        bytes += bigEndian ? QByteArray{&high, 1} + QByteArray{&low, 1} : QByteArray{&low, 1} + QByteArray{&high, 1};
    }
    return bytes;
}

TEST(DecodeBrowserText, DetectsTheEncoding)
{
    const QString latin = QString::fromUtf8("<b>Grüße</b>");
    // None of these characters has a zero byte in UTF-16, so the encoding cannot be recognised
    // here by looking for NULs, as it could for the Latin text.
    const QString cjk = QString::fromUtf8("中文字符");
    const struct
    {
        const char *name;
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {"utf-16le with mark", utf16(latin, false, true), latin},
        {"utf-16le without mark", utf16(latin, false, false), latin},
        {"utf-16be with mark", utf16(latin, true, true), latin},
        {"utf-16be without mark", utf16(latin, true, false), latin},
        {"utf-16le with terminator", utf16(latin, false, false) + QByteArray(2, '\0'), latin},
        {"utf-16le of a single ASCII character", utf16("a", false, false), "a"},
        {"utf-16le without any ASCII character", utf16(cjk, false, false), cjk},
        {"utf-8", latin.toUtf8(), latin},
        {"utf-8 with mark", "\xEF\xBB\xBF" + latin.toUtf8(), latin},
        {"utf-8 with terminator", latin.toUtf8() + '\0', latin},
        {"utf-8 without any ASCII character", cjk.toUtf8(), cjk},
        {"text after a NUL is cut", QByteArray("https://a.b/\0junk", 17), "https://a.b/"},
        {"empty", QByteArray(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decodeBrowserText(c.bytes), c.expected) << c.name;
}

} // namespace
