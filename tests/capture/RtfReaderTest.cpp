/*
 * Feeds RTF to RtfReader and checks its two results, the plain text and the HTML. Plain text is
 * compared directly, while the HTML is loaded into a QTextDocument and checked by the formats
 * found there, so its exact markup may change freely. Two larger documents cover usual input;
 * tables of short cases then take code pages, Unicode, special characters, skipped groups and
 * malformed input one by one. The last tests deal with group scope, escaping, nesting depth and
 * the cost of long input.
 */
#include "capture/RtfReader.h"
#include "support/CaseNames.h"
#include "support/QtPrinting.h"

#include <QColor>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// Uses the byte overload, where bytes above 127 still have to be decoded by code page.
QString plainOf(const QByteArray &rtf)
{
    return RtfReader::read(rtf).plainText;
}

// The formatted text as the preview will show it.
class Preview
{
public:
    // Only the HTML is kept, parsed by Qt as a rich text view would do it.
    explicit Preview(const QByteArray &rtf) { m_document.setHtml(RtfReader::read(rtf).html); }

    // Format of the last character of the first occurrence of a word.
    QTextCharFormat formatOf(const QString &word) const
    {
        // find() leaves the cursor at the end of the match, and charFormat() describes the
        // character before the cursor. A longer search text therefore selects a later character:
        // "struck and" gives the format of its final d. The search ignores case and takes the
        // first match, so the word must not occur earlier in the text.
        const QTextCursor cursor = m_document.find(word);
        EXPECT_FALSE(cursor.isNull()) << word.toStdString();
        return cursor.charFormat();
    }
    Qt::Alignment alignmentOf(const QString &word) const
    {
        // The mask removes vertical flags, so the result can be compared with a single horizontal
        // one.
        return m_document.find(word).blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    }
    QString plainText() const { return m_document.toPlainText(); }

private:
    QTextDocument m_document;
};

// As a Windows word processor writes a short document.
const QByteArray WordProcessorDocument =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}"
    "{\\f1\\fnil\\fcharset204 Courier New;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
    "{\\*\\generator Editor 10.0.19041}\\viewkind4\\uc1 \r\n"
    "\\pard\\sa200\\sl276\\slmult1\\b\\f0\\fs22\\lang9 Bold\\b0  and \\i italic\\i0  and \\ul under\\ulnone  and "
    "\\strike struck\\strike0  and \\cf1 red\\cf0  and \\cf2\\fs32 big\\cf0\\fs22\\par\r\n"
    "\\qc Caf\\'e9 \\f1\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2\\f0\\par\r\n"
    "\\pard\\tab Tabbed\\line next\\par\r\n"
    "}\r\n";

TEST(RtfReaderDocumentTest, ReadsTheTextOfAWordProcessorDocument)
{
    // The escaped bytes after \f1 are read by that font's charset 204 as Cyrillic, while \'e9 just
    // before is read in the western font. Both \par and \line give a line feed, and the final \par
    // leaves one at the end.
    EXPECT_EQ(plainOf(WordProcessorDocument),
              QStringLiteral("Bold and italic and under and struck and red and big\n"
                             "Caf\u00e9 \u041f\u0440\u0438\u0432\u0435\u0442\n\tTabbed\nnext\n"));
}

TEST(RtfReaderDocumentTest, KeepsTheFormattingOfAWordProcessorDocument)
{
    const Preview preview(WordProcessorDocument);
    EXPECT_EQ(preview.formatOf("Bold").fontWeight(), QFont::Bold);
    EXPECT_EQ(preview.formatOf(" and ").fontWeight(), QFont::Normal);
    EXPECT_TRUE(preview.formatOf("italic").fontItalic());
    EXPECT_TRUE(preview.formatOf("under").fontUnderline());
    EXPECT_TRUE(preview.formatOf("struck").fontStrikeOut());
    // The match ends in the "and" after \strike0, so this shows that the strike-out stops.
    EXPECT_FALSE(preview.formatOf("struck and").fontStrikeOut());
    // The colour table opens with an empty entry, which is index 0 and means the default colour.
    // \cf1 is therefore the first colour written out, red.
    EXPECT_EQ(preview.formatOf("red").foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(preview.formatOf("big").foreground().color(), QColor(0, 0, 255));
    // \fs counts half points: 32 gives 16 points and 22 gives 11.
    EXPECT_DOUBLE_EQ(preview.formatOf("big").fontPointSize(), 16.0);
    EXPECT_DOUBLE_EQ(preview.formatOf("Bold").fontPointSize(), 11.0);
    EXPECT_EQ(preview.formatOf("Bold").fontFamilies().toStringList(), QStringList{"Calibri"});
    EXPECT_EQ(preview.formatOf(QStringLiteral("\u041f\u0440")).fontFamilies().toStringList(),
              QStringList{"Courier New"});
    // \qc stays in force until the \pard before the tabbed line sets the alignment back.
    EXPECT_EQ(preview.alignmentOf("Caf"), Qt::AlignHCenter);
    EXPECT_EQ(preview.alignmentOf("Tabbed"), Qt::AlignLeft);
    // Here the last line has no line feed, since the final \par closes its paragraph without
    // opening an empty one in the document.
    EXPECT_EQ(preview.plainText(),
              QStringLiteral("Bold and italic and under and struck and red and big\n"
                             "Caf\u00e9 \u041f\u0440\u0438\u0432\u0435\u0442\n"
                             "\tTabbed\nnext"));
}

// As an office suite writes Unicode text: \uN with one or more fallback bytes after it.
const QByteArray OfficeSuiteDocument =
    "{\\rtf1\\ansi\\deff4\\adeflang1025\r\n"
    "{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New Roman;}{\\f4\\fswiss\\fprq2\\fcharset0 Liberation "
    "Sans{\\*\\falt "
    "Arial};}}\r\n"
    "{\\colortbl;\\red0\\green0\\blue0;\\red128\\green128\\blue128;}\r\n"
    "{\\stylesheet{\\s0\\snext0\\ql\\widctlpar\\hyphpar0\\ltrpar\\cf0\\loch\\f3\\fs24\\lang1033 Default Paragraph "
    "Style;}}\r\n"
    "{\\*\\generator Office/7.4}{\\info{\\title A title}{\\author Someone}{\\creatim\\yr2024\\mo1\\dy2\\hr3\\min4}}\r\n"
    "{\\*\\pgdsctbl{\\pgdsc0\\pgdscuse451\\pgwsxn11906\\pghsxn16838\\pgdscnxt0 Default Page Style;}}\r\n"
    "\\formshade\\paperh16838\\paperw11906\\sectd\\sbknone\\pgndec\\ftnbj\\ftnstart1\\ftnrstcont\\ftnnar\r\n"
    "{\\*\\ftnsep\\chftnsep}\\pgndec\\pard\\plain "
    "\\s0\\ql\\widctlpar\\ltrpar\\cf0\\kerning1\\dbch\\af5\\langfe2052\\loch\\f4"
    "\\fs24\\lang1033{\\rtlch \\ltrch\\loch\r\n"
    "Gr\\u252\\'fc\\u223\\'df Gott \\u8211\\'96 \\uc2 \\u26085\\'93\\'fa\\u26412\\'96\\'7b\\uc1  "
    "\\u-10179\\'3f\\u-8704\\'3f end}\r\n"
    "\\par }";

TEST(RtfReaderDocumentTest, ReadsUnicodeTextAndSkipsItsFallbackBytes)
{
    EXPECT_EQ(plainOf(OfficeSuiteDocument), QStringLiteral("Gr\u00fc\u00df Gott \u2013 \u65e5\u672c \U0001F600 end\n"));
    const Preview preview(OfficeSuiteDocument);
    // The alternative name sits in an ignorable group inside the font entry and must not become
    // part of the family name.
    EXPECT_EQ(preview.formatOf("Gott").fontFamilies().toStringList(), QStringList{"Liberation Sans"});
    EXPECT_DOUBLE_EQ(preview.formatOf("Gott").fontPointSize(), 12.0);
}

// RecognitionTest.cpp has a struct of the same name with other fields. Both are in unnamed
// namespaces, which keeps the two definitions apart. The RTF is held as bytes so that a row can
// contain a zero byte.
struct TextCase
{
    const char *name;
    QByteArray rtf;
    QString text;
};

class RtfReaderTextTest : public ::testing::TestWithParam<TextCase>
{};

TEST_P(RtfReaderTextTest, ReadsTheText)
{
    EXPECT_EQ(plainOf(GetParam().rtf), GetParam().text);
    // The same RTF decoded as text first (the clipboard's kept form) reads the same.
    EXPECT_EQ(RtfReader::read(QString::fromLatin1(GetParam().rtf)).plainText, GetParam().text);
}

// The charset of the current font wins over the document's code page, except that charset 1 falls
// back to it. A double-byte character may be split between an escape and a plain letter: \'83
// followed by N is the pair 83 4E, one katakana character. The reader therefore has to hold a lead
// byte until the next character arrives. An unknown code page is read as western.
INSTANTIATE_TEST_SUITE_P(
    CodePages, RtfReaderTextTest,
    ::testing::Values(
        TextCase{"DocumentCodePage1251", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}",
                 QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442")},
        TextCase{"FontCharsetWinsOverDocument",
                 "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset204 Arial;}{\\f1\\fcharset238 Arial CE;}}"
                 "\\f0\\'cf\\'f0 \\f1\\'e8}",
                 QStringLiteral("\u041f\u0440 \u010d")},
        TextCase{"DefaultCharsetFollowsDocument",
                 "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fcharset1 Arial;}}\\'cf}",
                 QStringLiteral("\u041f")},
        TextCase{"WesternFontInCyrillicDocument",
                 "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fcharset0 Arial;}}\\'e9}",
                 QStringLiteral("\u00e9")},
        TextCase{"FontCodePageWord", "{\\rtf1{\\fonttbl{\\f2\\cpg1253 Greek;}}\\f2 \\'ed\\'e1\\'e9}",
                 QStringLiteral("\u03bd\u03b1\u03b9")},
        TextCase{"ShiftJisPairs", "{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0}", QStringLiteral("\u3042")},
        TextCase{"ShiftJisTrailByteAsLetter", "{\\rtf1\\ansi\\ansicpg932 \\'83N!}", QStringLiteral("\u30af!")},
        TextCase{"Gbk", "{\\rtf1\\ansi\\ansicpg936 \\'c4\\'e3\\'ba\\'c3}", QStringLiteral("\u4f60\u597d")},
        TextCase{"Korean", "{\\rtf1{\\fonttbl{\\f0\\fcharset129 Gulim;}}\\f0\\'c7\\'d1}", QStringLiteral("\ud55c")},
        TextCase{"Big5", "{\\rtf1\\ansi\\ansicpg950 \\'a7A}", QStringLiteral("\u4f60")},
        TextCase{"Pc437", "{\\rtf1\\pc \\'82}", QStringLiteral("\u00e9")},
        TextCase{"MacRoman", "{\\rtf1\\mac \\'8e}", QStringLiteral("\u00e9")},
        TextCase{"UnknownCodePageReadsAsWestern", "{\\rtf1\\ansicpg9999 \\'e9\\'80}", QStringLiteral("\u00e9\u20ac")},
        TextCase{"SymbolFontBullet", "{\\rtf1{\\fonttbl{\\f1\\fcharset2 Symbol;}}{\\listtext\\f1 \\'b7\\tab}Item}",
                 QStringLiteral("\u2022\tItem")}),
    caseName);

TEST(RtfReaderCodePageTest, ReadsEightBitBytesOfByteInputInTheCodePage)
{
    // The raw bytes CF F0 E8 are looked up in code page 1251. The QString below names the same
    // code page, but its characters must not be decoded a second time.
    EXPECT_EQ(plainOf("{\\rtf1\\ansi\\ansicpg1251 \xcf\xf0\xe8}"), QStringLiteral("\u041f\u0440\u0438"));
    // Text that is already decoded keeps its characters.
    EXPECT_EQ(RtfReader::read(QStringLiteral("{\\rtf1\\ansicpg1251 \u00e9\u65e5}")).plainText,
              QStringLiteral("\u00e9\u65e5"));
}

INSTANTIATE_TEST_SUITE_P(
    Unicode, RtfReaderTextTest,
    ::testing::Values(
        TextCase{"NegativeValues", "{\\rtf1 \\u-10179?\\u-8704?}", QStringLiteral("\U0001F600")},
        TextCase{"NoFallback", "{\\rtf1\\uc0\\u233 x}", QStringLiteral("\u00e9x")},
        TextCase{"FallbackLettersSkipped", "{\\rtf1\\uc3\\u233 abcd}", QStringLiteral("\u00e9d")},
        TextCase{"SkipCountIsScopedToTheGroup", "{\\rtf1{\\uc2\\u233 XXy}\\u233 Xz}", QStringLiteral("\u00e9y\u00e9z")},
        TextCase{"GroupEndStopsTheSkip", "{\\rtf1{\\uc3\\u233 a}b}", QStringLiteral("\u00e9b")},
        TextCase{"ControlWordCountsAsOne", "{\\rtf1\\u8212\\emdash x}", QStringLiteral("\u2014x")},
        TextCase{"NoParameter", "{\\rtf1 a\\u b}", QStringLiteral("ab")},
        TextCase{"InFontName", "{\\rtf1{\\fonttbl{\\f0 \\u23435?\\u20307? ;}}\\f0 x}", QStringLiteral("x")}),
    caseName);

// One blank after a control word belongs to the word, so "\b  two" keeps only the second. Each
// cell ends in a tab and the row in a line feed. In the last row the length of 14 takes in the
// zero byte, and the literal is split after \x00 because the b that follows would otherwise be
// read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Characters, RtfReaderTextTest,
    ::testing::Values(
        TextCase{"Escapes", "{\\rtf1 \\{a\\} \\\\}", "{a} \\"},
        TextCase{"Typography", "{\\rtf1 \\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote\\~\\_\\-x}",
                 QStringLiteral("\u2014\u2013\u2022\u2018\u2019\u201c\u201d\u00a0\u2011x")},
        TextCase{"Breaks", "{\\rtf1 a\\par b\\line c\\tab d\\\r\ne\\sect f\\page g}", "a\nb\nc\td\ne\nf\ng"},
        TextCase{"TableCells", "{\\rtf1\\trowd\\cellx1000\\cellx2000 \\intbl A\\cell B\\cell\\row after}",
                 "A\tB\t\nafter"},
        TextCase{"DelimitingBlankBelongsToTheWord", "{\\rtf1 \\b  two}", " two"},
        TextCase{"SourceLineBreaksAreNotText", "{\\rtf1 a\r\nb\rc\nd}", "abcd"},
        TextCase{"LiteralControlCharactersDropped",
                 QByteArray("{\\rtf1 a\x01\x00"
                            "b\tc}",
                            14),
                 "ab\tc"}),
    caseName);

// An unknown word hides its group, nested groups included, only when \* stands before it. \bin
// takes its count of raw bytes without looking at braces: \bin5 swallows "{{{{}", and the next
// brace closes the picture. Counting those braces would lose the x after it. Fields and objects
// show their result group and not their instructions or data.
INSTANTIATE_TEST_SUITE_P(
    Destinations, RtfReaderTextTest,
    ::testing::Values(
        TextCase{"IgnorableUnknown", "{\\rtf1{\\*\\unknown hidden{\\b deeper}}shown}", "shown"},
        TextCase{"UnknownNotIgnorableIsShown", "{\\rtf1{\\unknownword shown}}", "shown"},
        TextCase{"FontAndColourTables", "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}x}", "x"},
        TextCase{"InfoAndStylesheet", "{\\rtf1{\\info{\\title T}{\\author A}}{\\stylesheet{\\s1 Heading;}}x}", "x"},
        TextCase{"HeadersFootersFootnotes",
                 "{\\rtf1{\\header head}{\\footer foot}{\\headerl l}{\\footerf f}body{\\footnote note}}", "body"},
        TextCase{"Picture", "{\\rtf1{\\pict\\wmetafile8\\picw10\\pich10 0102abcdef}x}", "x"},
        TextCase{"BinaryDataHoldingBraces", "{\\rtf1{\\pict\\bin5 {{{{}}x}", "x"},
        TextCase{"BinaryDataInText", "{\\rtf1 a\\bin3 }}}b}", "ab"},
        TextCase{"FieldShowsItsResult", "{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt link}}}",
                 "link"},
        TextCase{"ObjectShowsItsResult",
                 "{\\rtf1{\\object\\objemb{\\*\\objclass Paint}{\\*\\objdata 0102}own{\\result shown}}}", "shown"},
        TextCase{"HiddenText", "{\\rtf1 a{\\v hidden}b\\v c\\v0 d}", "abd"},
        TextCase{"IgnorableMarkAtTopLevel", "\\*x", "x"}),
    caseName);

// Whatever the input, the reader ends and reads the text it can.
INSTANTIATE_TEST_SUITE_P(
    Malformed, RtfReaderTextTest,
    ::testing::Values(TextCase{"Empty", "", ""}, TextCase{"NotRtfAtAll", "plain words", "plain words"},
                      TextCase{"Unclosed", "{\\rtf1 unclosed{\\b more", "unclosedmore"},
                      TextCase{"StrayClosingBraces", "}}}{\\rtf1 a}", "a"},
                      TextCase{"TextAfterTheDocument", "{\\rtf1 a}}} trailing{b}", "a"},
                      TextCase{"BackslashAtTheEnd", "{\\rtf1 a\\", "a"},
                      TextCase{"HexWithoutDigits", "{\\rtf1 \\'zz x}", "zz x"},
                      TextCase{"HexWithOneDigit", "{\\rtf1 \\'4", ""},
                      TextCase{"HugeParameter", "{\\rtf1\\fs99999999999999999999 big\\u99999999999999 ?x}", "bigx"},
                      TextCase{"BinaryPastTheEnd", "{\\rtf1 a\\bin99999999 xyz}", "a"},
                      TextCase{"NegativeBinary", "{\\rtf1 \\bin-5 x}", "x"},
                      TextCase{"ColourIndexOutOfRange", "{\\rtf1{\\colortbl;\\red9;}\\cf7 x\\cf-3 y}", "xy"},
                      TextCase{"FontWithoutTable", "{\\rtf1\\f12 x}", "x"},
                      TextCase{"EmptyIgnorableGroup", "{\\rtf1{\\*}x}", "x"}),
    caseName);

TEST(RtfReaderGroupTest, FormattingEndsWithItsGroup)
{
    // Each letter sits under a different set of open groups. The d shows that closing the inner
    // group ends italic but leaves the outer bold in force.
    const QByteArray rtf = "{\\rtf1 a{\\b b{\\i c}d}e}";
    EXPECT_EQ(plainOf(rtf), "abcde");
    const Preview preview(rtf);
    EXPECT_EQ(preview.formatOf("a").fontWeight(), QFont::Normal);
    EXPECT_EQ(preview.formatOf("b").fontWeight(), QFont::Bold);
    EXPECT_TRUE(preview.formatOf("c").fontItalic());
    EXPECT_EQ(preview.formatOf("c").fontWeight(), QFont::Bold);
    EXPECT_FALSE(preview.formatOf("d").fontItalic());
    EXPECT_EQ(preview.formatOf("d").fontWeight(), QFont::Bold);
    EXPECT_EQ(preview.formatOf("e").fontWeight(), QFont::Normal);
}

TEST(RtfReaderGroupTest, PlainAndParagraphDefaultsReset)
{
    // \plain resets the character format and leaves the paragraph alone, so y is no longer bold,
    // italic or green but still right-aligned. Only \pard sets the alignment back, as z shows.
    const Preview preview("{\\rtf1{\\colortbl;\\red0\\green128\\blue0;}\\qr\\b\\i\\cf1\\fs40 x\\plain y\\par\\pard z}");
    EXPECT_EQ(preview.formatOf("x").foreground().color(), QColor(0, 128, 0));
    EXPECT_EQ(preview.formatOf("y").fontWeight(), QFont::Normal);
    EXPECT_FALSE(preview.formatOf("y").fontItalic());
    EXPECT_NE(preview.formatOf("y").foreground().color(), QColor(0, 128, 0));
    EXPECT_EQ(preview.alignmentOf("y"), Qt::AlignRight);
    EXPECT_EQ(preview.alignmentOf("z"), Qt::AlignLeft);
}

TEST(RtfReaderGroupTest, EmptyParagraphsKeepTheirLinesInThePreview)
{
    // Three \par make the end of a and two empty paragraphs. HTML tends to collapse empty
    // paragraphs, so the reader has to write them in a form that keeps its height.
    EXPECT_EQ(Preview("{\\rtf1 a\\par\\par\\par b\\par}").plainText(), "a\n\n\nb");
}

TEST(RtfReaderGroupTest, TextIsEscapedInTheHtml)
{
    // Markup characters come in two ways, through the text and through a font name that also holds
    // both kinds of quote and could break out of an attribute.
    const QString html = RtfReader::read(QByteArray("{\\rtf1{\\fonttbl{\\f0 Evil'\"><b>;}}\\f0 <i>&amp;</i>}")).html;
    EXPECT_FALSE(html.contains("<i>"));
    EXPECT_FALSE(html.contains("<b>"));
    QTextDocument document;
    document.setHtml(html);
    // The entity in the input is ordinary text in RTF and must come back letter for letter, not as
    // a bare ampersand.
    EXPECT_EQ(document.toPlainText(), "<i>&amp;</i>");
}

TEST(RtfReaderGroupTest, GroupsPastTheDepthLimitShareTheDeepestState)
{
    // Braces past the limit still have to be counted. If they were dropped, the 5000 closing ones
    // would end the document early and " after" would be lost, or bold would leak out of the
    // nested groups.
    const int depth = 5000;
    const QByteArray rtf = "{\\rtf1 " + QByteArray(depth, '{') + "\\b deep" + QByteArray(depth, '}') + " after}";
    EXPECT_EQ(plainOf(rtf), "deep after");
    const Preview preview(rtf);
    EXPECT_EQ(preview.formatOf("deep").fontWeight(), QFont::Bold);
    EXPECT_EQ(preview.formatOf("after").fontWeight(), QFont::Normal);
}

TEST(RtfReaderGroupTest, LongInputIsReadInLinearTime)
{
    // Each of these is a pattern that a careless reader handles in quadratic time or space.
    const QList<QByteArray> inputs = {
        "{\\rtf1 " + QByteArray(400'000, '{'),
        "{\\rtf1 " + QByteArray("{\\*\\x ", 7).repeated(100'000),
        "{\\rtf1 " + QByteArray("\\b x\\b0 y", 9).repeated(100'000) + "}",
        "{\\rtf1 \\uc9999 " + QByteArray("\\u233 ", 6).repeated(100'000) + "}",
        "{\\rtf1 \\ansicpg932 " + QByteArray("\\'82", 4).repeated(200'000) + "}",
        "{\\rtf1{\\fonttbl{\\f0 " + QByteArray(400'000, 'n') + ";}}\\f0 "
            + QByteArray("\\i x\\i0 y", 9).repeated(50'000) + "}",
    };
    // The loop checks time and output size for each input separately and names the failing one by
    // its first 30 bytes.
    for (const QByteArray &input : inputs) {
        QElapsedTimer timer;
        timer.start();
        const RtfDocument document = RtfReader::read(input);
        EXPECT_LT(timer.elapsed(), 10'000) << input.left(30).toStdString();
        // Catches output that repeats long data for each run. The last input has a font name of
        // 400,000 characters and 100,000 format changes: writing the name each time would take
        // some 40 GB, while the limit for its roughly 850,000 bytes is about 34 MB.
        EXPECT_LT(document.html.size(), 40 * input.size() + 1000) << input.left(30).toStdString();
    }
}

} // namespace
