/*
 * Pins down how clipboard text, HTML and RTF are recognised and turned into plain text, captions
 * and normalised blocks. Most functions are checked through tables of named cases, where one
 * parameterised test runs over all rows of its table. The HTML tests share browserBlock(), which
 * puts a clipboard header before the markup, and the last test holds the direct line functions
 * against SplitLines() and JoinLinesCrLf() as the reference. The expected values are exact, so
 * they also fix details such as kept trailing blanks and the CR LF line ends.
 */
#include "capture/Recognition.h"

#include "common/TuckloError.h"
#include "support/CaseNames.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

namespace {

// One row for the yes-or-no checks. The name goes into the name of the generated test, so it has
// to be unique in its table and made of letters, digits or underscores.
struct TextCase
{
    const char *name;
    QString text;
    bool expected;
};

class IsLinkTest : public ::testing::TestWithParam<TextCase>
{};

TEST_P(IsLinkTest, RecognisesTheFourPrefixesCaseSensitively)
{
    EXPECT_EQ(IsLink(GetParam().text), GetParam().expected);
}

// Only the start of the text counts: a prefix alone is enough and notes may follow, but a blank or
// another line before it makes the answer false. Nothing is trimmed and case matters.
INSTANTIATE_TEST_SUITE_P(
    Cases, IsLinkTest,
    ::testing::Values(TextCase{"Www", "www.example.com", true}, TextCase{"Https", "https://example.com/a?b=c", true},
                      TextCase{"Http", "http://example.com", true},
                      TextCase{"Ftp", "ftp://files.example.com/x.zip", true}, TextCase{"PrefixAlone", "www.", true},
                      TextCase{"LinkThenNotes", "https://example.com\r\nread this later\r\n", true},
                      TextCase{"CapitalWww", "WWW.example.com", false},
                      TextCase{"CapitalHttps", "HTTPS://example.com", false},
                      TextCase{"LeadingBlank", " www.example.com", false},
                      TextCase{"NotesThenLink", "see\r\nhttps://example.com", false},
                      TextCase{"OtherScheme", "mailto:someone@example.com", false},
                      TextCase{"WwwWithoutDot", "wwwexample", false},
                      TextCase{"HalfScheme", "http:/example.com", false}, TextCase{"Empty", "", false}),
    caseName);

class IsEmailAddressTest : public ::testing::TestWithParam<TextCase>
{};

TEST_P(IsEmailAddressTest, FollowsTheAddressRules)
{
    EXPECT_EQ(IsEmailAddress(GetParam().text), GetParam().expected);
}

// The rows mark the limits of the domain. It needs five characters, so "a.bc" fails and "ab.cd"
// passes, and two of them after the first dot, so "abcd.e" fails although it has six. A text
// ending in ">" may have a display name with blanks and commas before the address, while a "<"
// without its partner is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, IsEmailAddressTest,
    ::testing::Values(
        TextCase{"Plain", "john@example.com", true}, TextCase{"DomainOfFourCharacters", "j@a.bc", false},
        TextCase{"DomainOfFiveCharacters", "j@ab.cd", true}, TextCase{"OneCharacterAfterFirstDot", "j@abcd.e", false},
        TextCase{"DotAtTheEnd", "j@abcde.", false}, TextCase{"DomainBeginsWithDot", "j@.abcd", true},
        TextCase{"HyphensDotsUnderscores", "first-name.last_name@sub-domain.ex_ample.org", true},
        TextCase{"PlusSign", "john+tag@example.com", false}, TextCase{"SecondAt", "a@b@example.com", false},
        TextCase{"AngleBrackets", "<john@example.com>", true},
        TextCase{"DisplayName", "John Smith <john@example.com>", true},
        TextCase{"QuotedDisplayName", "\"Smith, John\" <john@example.com>", true},
        TextCase{"ClosingBracketOnly", "john@example.com>", true},
        TextCase{"OpeningBracketOnly", "<john@example.com", false},
        TextCase{"BlankInside", "john smith@example.com", false}, TextCase{"TrailingBlank", "john@example.com ", false},
        TextCase{"EmptyLocalPart", "@example.com", false}, TextCase{"NoAt", "john.example.com", false},
        TextCase{"NoDotInDomain", "john@examplecom", false},
        TextCase{"LatinLetterAbove127", QStringLiteral("j\u00f6hn@example.com"), false},
        TextCase{"CodeUnitAbove255", QStringLiteral("john@exa\u4e00mple.com"), false}, TextCase{"Empty", "", false}),
    caseName);

// Input and expected output, shared by the plain text and the HTML block tests.
struct ConversionCase
{
    const char *name;
    QString input;
    QString expected;
};

class HtmlToPlainTextTest : public ::testing::TestWithParam<ConversionCase>
{};

TEST_P(HtmlToPlainTextTest, Converts)
{
    EXPECT_EQ(HtmlToPlainText(GetParam().input), GetParam().expected);
}

// Entities are decoded once: "&amp;lt;" becomes "&lt;" and must not go on to "<". A ">" without
// its "<" drops everything before it, as for a block that starts inside a tag, so "a>b>c" leaves
// "c". The double tab between y and z comes out as one, and the tabs before x vanish altogether.
// Only the three lower-case spellings of the break tag give a line break.
INSTANTIATE_TEST_SUITE_P(
    Cases, HtmlToPlainTextTest,
    ::testing::Values(ConversionCase{"Empty", "", ""},
                      ConversionCase{"TagsRemoved", "<p class=\"x\"><b>Hello</b> world</p>", "Hello world"},
                      ConversionCase{"BreakForms", "a<br>b<br/>c<br />d", "a\r\nb\r\nc\r\nd"},
                      ConversionCase{"UpperCaseBreakIsJustATag", "a<BR>b", "ab"},
                      ConversionCase{"OtherBreakSpellingIsJustATag", "a<br  />b", "ab"},
                      ConversionCase{"FiveEntities", "&quot;x&quot; &apos;y&apos; &gt; &lt; &amp;", "\"x\" 'y' > < &"},
                      ConversionCase{"EncodedAmpersandDecodedOnce", "&amp;lt;b&amp;gt;", "&lt;b&gt;"},
                      ConversionCase{"OtherEntitiesStay", "a&nbsp;b &copy; &#65;", "a&nbsp;b &copy; &#65;"},
                      ConversionCase{"StrayClosingBracket", "rest of a tag\">Visible <i>text</i>", "Visible text"},
                      ConversionCase{"LastStrayBracketWins", "a>b>c", "c"},
                      ConversionCase{"TabsOfMarkupDropped", "<tr>\t\t<td>x</td>\ty\t\tz</tr>", "x\ty\tz"},
                      ConversionCase{"UnclosedTag", "abc<span def", "abc"},
                      ConversionCase{"TrimmedOfBlanksAndControls", "\r\n  <p>  text  </p>\r\n\t", "text"},
                      ConversionCase{"LineBreaksInSourceStay", "<p>one</p>\r\n<p>two</p>", "one\r\ntwo"}),
    caseName);

// Header and HTML as browsers put them on the clipboard, split into lines.
QStringList browserBlock(const QString &html, const QString &sourceLine = "SourceURL:https://example.com/page")
{
    // The offsets are fixed samples that do not follow the length of the HTML, so no function
    // tested with this block can be expected to cut by them. The offset tests rely on the values
    // 105 and 245 and on EndHTML being at index 2.
    QStringList lines{"Version:0.9", "StartHTML:0000000105", "EndHTML:0000000245", "StartFragment:0000000141",
                      "EndFragment:0000000209"};
    // An empty argument leaves the line out altogether, which differs from a "SourceURL:" line
    // without a value.
    if (!sourceLine.isEmpty())
        lines << sourceLine;
    // Splits at CR LF only, so the markup passed in has to use that break.
    return lines + html.split("\r\n");
}

// The lines are the block after splitting, with the header still in front.
struct CaptionCase
{
    const char *name;
    QStringList lines;
    QString caption;
};

class HtmlCaptionTest : public ::testing::TestWithParam<CaptionCase>
{};

TEST_P(HtmlCaptionTest, IsTheFirstLineOfTheBodyText)
{
    EXPECT_EQ(HtmlCaption(GetParam().lines), GetParam().caption);
}

// The search starts at a line that begins with the html tag, so leading blanks there give no
// caption. Text is taken from the body tag on, or from the html tag if there is no body. The text
// is trimmed as a whole before its first line is taken, so "First line  " loses the blanks before
// it but keeps those after it. At most 255 characters remain.
INSTANTIATE_TEST_SUITE_P(
    Cases, HtmlCaptionTest,
    ::testing::Values(
        CaptionCase{
            "FragmentOnItsOwnLines",
            browserBlock("<html>\r\n<body>\r\n<!--StartFragment--><span style=\"color: rgb(0, 0, 0);\">Hello &amp; "
                         "welcome</span><br>second line<!--EndFragment-->\r\n</body>\r\n</html>"),
            "Hello & welcome"},
        CaptionCase{"HeadIsLeftOut",
                    browserBlock("<html><head><title>Page title</title></head><body>\r\n<!--StartFragment--><p>Body "
                                 "text</p>\r\n<p>more</p><!--EndFragment-->\r\n</body></html>"),
                    "Body text"},
        CaptionCase{"BodyTagInCapitals",
                    browserBlock("<HTML><HEAD><TITLE>t</TITLE></HEAD><BODY>Shouting</BODY></HTML>"), "Shouting"},
        CaptionCase{"NoBodyUsesAllFromHtml", browserBlock("<html><!--StartFragment-->Only<!--EndFragment--></html>"),
                    "Only"},
        CaptionCase{"BlanksBeforeHtmlTag", browserBlock("  <html><body>Text</body></html>"), ""},
        CaptionCase{"NoHtmlLine", QStringList{"Version:0.9", "plain words"}, ""},
        CaptionCase{
            "BodyWithoutText",
            browserBlock("<html><body>\r\n<!--StartFragment--><img src=\"a.png\"><!--EndFragment-->\r\n</body></html>"),
            ""},
        CaptionCase{"TextAfterFirstLineIsLeftOut",
                    browserBlock("<html><body>\r\n\r\n  First line  \r\nSecond</body></html>"), "First line  "},
        CaptionCase{"CutTo255", browserBlock("<html><body>" + QString(300, u'x') + "</body></html>"),
                    QString(255, u'x')}),
    caseName);

TEST(HtmlSourceUrlTest, ReadsTheHeaderLineOnly)
{
    const QString html = "<html><body>x</body></html>";
    EXPECT_EQ(HtmlSourceUrl(browserBlock(html)), "https://example.com/page");
    // The key is matched in any case, and the value keeps its own colons.
    EXPECT_EQ(HtmlSourceUrl(browserBlock(html, "sourceurl:file:///tmp/a.html")), "file:///tmp/a.html");
    EXPECT_EQ(HtmlSourceUrl(browserBlock(html, "")), "");
    EXPECT_EQ(HtmlSourceUrl(browserBlock(html, "SourceURL:")), "");
    // Reading stops where the HTML begins.
    EXPECT_EQ(HtmlSourceUrl(browserBlock(html, "") << "SourceURL:https://late.example.com"), "");
}

TEST(HtmlHeaderOffsetTest, ReadsStartAndEndOfTheHtml)
{
    const QStringList block = browserBlock("<html><body>x</body></html>");
    EXPECT_EQ(HtmlHeaderOffset(block, "StartHTML"), 105);
    EXPECT_EQ(HtmlHeaderOffset(block, "EndHTML"), 245);

    QStringList withoutEnd = block;
    // Index 2 is the EndHTML line. A missing key gives -1 and leaves the other key readable.
    withoutEnd.removeAt(2);
    EXPECT_EQ(HtmlHeaderOffset(withoutEnd, "EndHTML"), -1);
    EXPECT_EQ(HtmlHeaderOffset(withoutEnd, "StartHTML"), 105);
    EXPECT_EQ(HtmlHeaderOffset({}, "StartHTML"), -1);
}

TEST(HtmlHeaderOffsetTest, ValueThatIsNoNumberIsAnError)
{
    // A key that is present but has no number throws, which keeps it apart from the -1 for a
    // missing key.
    EXPECT_THROW(HtmlHeaderOffset({"Version:0.9", "StartHTML:-x-"}, "StartHTML"), TuckloError);
    EXPECT_THROW(HtmlHeaderOffset({"EndHTML:"}, "EndHTML"), TuckloError);
}

class ReadHtmlBlockTest : public ::testing::TestWithParam<ConversionCase>
{};

TEST_P(ReadHtmlBlockTest, KeepsTheNormalisedBlock)
{
    // The function gets raw UTF-8 bytes, so the rows with umlauts and Japanese text also test the
    // decoding.
    const QByteArray bytes = GetParam().input.toUtf8();
    EXPECT_EQ(ReadHtmlBlock(bytes), GetParam().expected);
}

// Three steps show here: line breaks become CR LF, the text is cut after the first closing html
// tag in any case, and the ends are trimmed. Without a closing tag everything is kept apart from
// the trimming.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadHtmlBlockTest,
    ::testing::Values(
        ConversionCase{"Empty", "", ""}, ConversionCase{"BlanksOnly", " \r\n\t", ""},
        ConversionCase{"LineFeedsBecomeCrLf", "Version:0.9\nStartHTML:1\n<html>\n<body>x</body>\n</html>\n",
                       "Version:0.9\r\nStartHTML:1\r\n<html>\r\n<body>x</body>\r\n</html>"},
        ConversionCase{"MixedBreaks", "a\rb\r\nc\nd", "a\r\nb\r\nc\r\nd"},
        ConversionCase{"CutAfterFirstEndTag", "<html><body>x</body></html>\r\n<!-- trailer --></html>",
                       "<html><body>x</body></html>"},
        ConversionCase{"EndTagInCapitals", "<HTML><BODY>x</BODY></HTML>junk", "<HTML><BODY>x</BODY></HTML>"},
        ConversionCase{"NoEndTagKeepsAll", "  <html><body>x  ", "<html><body>x"},
        ConversionCase{"Utf8Decoded", "<html><body>Gr\u00fc\u00dfe \u65e5\u672c</body></html>",
                       "<html><body>Gr\u00fc\u00dfe \u65e5\u672c</body></html>"}),
    caseName);

TEST(ReadHtmlBlockTest, StopsAtTheFirstZeroByte)
{
    // The length is given because construction from a plain literal would stop at the zero byte.
    // It is made of 13 bytes for the version line, 16 for the HTML line, the zero byte and 14
    // after it, 44 in all. The second closing tag lies behind the zero and must not be reached.
    const QByteArray block("Version:0.9\r\n<html>x</html>\r\n\0</html>garbage", 44);
    EXPECT_EQ(ReadHtmlBlock(block), "Version:0.9\r\n<html>x</html>");
    EXPECT_EQ(ReadHtmlBlock(QByteArray("\0\0abc", 5)), "");
}

TEST(ReadRichTextBlockTest, NormalisesLinesWithoutTrimming)
{
    EXPECT_EQ(ReadRichTextBlock(""), "");
    // 9 bytes of RTF, the line break, the zero byte and 6 bytes of junk make 18. The text already
    // ends in a break, so no second one is added.
    EXPECT_EQ(ReadRichTextBlock(QByteArray("{\\rtf1 a}\r\n\0{junk}", 18)), "{\\rtf1 a}\r\n");
    // The leading blanks stay, unlike in HTML blocks, and the last line gains the CR LF it lacked.
    EXPECT_EQ(ReadRichTextBlock("  {\\rtf1\n\\par a}"), "  {\\rtf1\r\n\\par a}\r\n");
    EXPECT_EQ(ReadRichTextBlock("{\\rtf1\r\rx}"), "{\\rtf1\r\n\r\nx}\r\n");
}

TEST(RichTextCaptionTest, IsTheFirstLineWithText)
{
    // The font name is not text, and the two empty paragraphs are passed over. The caption is
    // trimmed and ends at the next paragraph mark.
    EXPECT_EQ(RichTextCaption("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\par\\par  First line\\par Second\\par}"),
              "First line");
    EXPECT_EQ(RichTextCaption("{\\rtf1 \\line\\tab Hi\\line there}"), "Hi");
    // Line breaks of the RTF source are not line breaks of the text.
    EXPECT_EQ(RichTextCaption("{\\rtf1 Hel\r\nlo wor\r\nld\\par next}"), "Hello world");
    EXPECT_EQ(RichTextCaption("{\\rtf1 {\\*\\generator x;}\\par \\par}"), "");
    EXPECT_EQ(RichTextCaption(""), "");
}

// The lines hold no line breaks; an empty string stands for an empty line, and an empty list for
// no line.
struct SplitCase
{
    const char *name;
    QString text;
    QStringList lines;
};

class SplitLinesTest : public ::testing::TestWithParam<SplitCase>
{};

TEST_P(SplitLinesTest, SplitsAtEveryKindOfBreakAndJoinsBackWithCrLf)
{
    const SplitCase &c = GetParam();
    EXPECT_EQ(SplitLines(c.text), c.lines);
    // Joining ends each line with CR LF, the last one too, so "a" comes back as "a\r\n" and an
    // empty list as an empty text.
    QString joined;
    for (const QString &line : c.lines)
        joined += line + "\r\n";
    EXPECT_EQ(JoinLinesCrLf(c.lines), joined);
}

// CR LF counts as one break but LF CR as two. A break ends its line and does not open another:
// "a\r\n" is one line, and it takes "a\r\n\r\n" to get an empty second one.
INSTANTIATE_TEST_SUITE_P(Cases, SplitLinesTest,
                         ::testing::Values(SplitCase{"Empty", "", {}}, SplitCase{"OneLine", "a", {"a"}},
                                           SplitCase{"CrLf", "a\r\nb", {"a", "b"}},
                                           SplitCase{"CrAndLfAlone", "a\rb\nc", {"a", "b", "c"}},
                                           SplitCase{"FinalBreakStartsNoLine", "a\r\n", {"a"}},
                                           SplitCase{"EmptyLastLine", "a\r\n\r\n", {"a", ""}},
                                           SplitCase{"LfCrIsTwoBreaks", "a\n\rb", {"a", "", "b"}},
                                           SplitCase{"BreakOnly", "\n", {""}},
                                           SplitCase{"CrThenCrLf", "\r\r\n", {"", ""}}),
                         caseName);

TEST(TrimBlanksAndControlsTest, TrimsCodePointsUpToBlank)
{
    // The length of 10 takes in the zero character and the control character after it. The blank
    // between x and y is inside the text and stays.
    EXPECT_EQ(TrimBlanksAndControls(QString::fromUtf16(u"\t\r\n x y \0\x1f", 10)), "x y");
    // The no-break space is U+00A0, above the blank at U+0020, so it is not trimmed.
    EXPECT_EQ(TrimBlanksAndControls(QStringLiteral("\u00a0x\u00a0")), QStringLiteral("\u00a0x\u00a0"));
    EXPECT_EQ(TrimBlanksAndControls(" \x01 "), "");
    EXPECT_EQ(TrimBlanksAndControls(""), "");
}

} // namespace

namespace {
TEST(WithCrLfAfterEveryLine, GivesWhatSplittingAndJoiningGive)
{
    // Mixes the three kinds of break at the start, in the middle and at the end, where a direct
    // scan could count one too many or too few.
    const QString cases[] = {"",         "one", "one\n",   "one\r\ntwo", "a\rb\nc\r\n", "\n\n",
                             "\r\n\r\n", "x\r", "\r\rend", "done\r\n",   "\n lead",     "mixed\r\n\rline\n\r\nlast"};
    for (const QString &text : cases) {
        SCOPED_TRACE(text.toStdString());
        const QString joined = JoinLinesCrLf(SplitLines(text));
        EXPECT_EQ(WithCrLfAfterEveryLine(text), joined);
        // The length has to match exactly: "a\rb\nc\r\n" is 7 characters long but 9 after joining.
        EXPECT_EQ(CrLfJoinedLength(text), joined.size());
        // value(0) gives an empty string when there are no lines, so the empty text needs no case
        // of its own.
        EXPECT_EQ(FirstLine(text), SplitLines(text).value(0));
    }
}
} // namespace
