/*
 * Checks a comma-separated text format in both directions, and a second format that stores each
 * item behind its length. The join cases run every row both ways, so a row states the exact text
 * written and that reading this text restores the list. The split cases run one way, because they
 * hold looser input that joining would not write. The length-prefixed tests check exact text, a
 * round trip, and how far reading gets in damaged text.
 */
#include "common/CommaText.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

namespace {

struct JoinCase
{
    const char *name;
    QStringList items;
    QString text;
};

class CommaTextJoin : public ::testing::TestWithParam<JoinCase>
{};

TEST_P(CommaTextJoin, WritesTheTextAndReadsTheItemsBack)
{
    const JoinCase &c = GetParam();
    EXPECT_EQ(CommaText::join(c.items), c.text);
    EXPECT_EQ(CommaText::split(c.text), c.items);
}

// An empty list gives an empty text, so a list of one empty item has to be written as a quoted
// pair to stay distinct. Among other items no quotes are needed: four items with three of them
// empty become ",a,,", whose three commas separate four items.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommaTextJoin,
    ::testing::Values(JoinCase{"EmptyList", {}, ""}, JoinCase{"OneEmptyItem", {""}, "\"\""},
                      JoinCase{"PlainItems", {"notepad.exe", "calc.exe"}, "notepad.exe,calc.exe"},
                      JoinCase{"BlankInsideIsQuoted", {"C:/My Data/", "x"}, "\"C:/My Data/\",x"},
                      JoinCase{"CommaIsQuoted", {"a,b"}, "\"a,b\""},
                      JoinCase{"QuoteIsDoubled", {"say \"hi\""}, "\"say \"\"hi\"\"\""},
                      JoinCase{"QuoteWithoutBlank", {"a\"b"}, "\"a\"\"b\""},
                      JoinCase{"ControlCharacterIsQuoted", {QStringLiteral("a\tb")}, QStringLiteral("\"a\tb\"")},
                      JoinCase{"EmptyItemsAmongOthers", {"", "a", "", ""}, ",a,,"},
                      JoinCase{"NonAsciiIsPlain",
                               {QStringLiteral("caf\u00e9"), QStringLiteral("\u65e5\u672c")},
                               QStringLiteral("caf\u00e9,\u65e5\u672c")}),
    caseName);

struct SplitCase
{
    const char *name;
    QString text;
    QStringList items;
};

class CommaTextSplit : public ::testing::TestWithParam<SplitCase>
{};

TEST_P(CommaTextSplit, ReadsItems)
{
    EXPECT_EQ(CommaText::split(GetParam().text), GetParam().items);
}

// Blanks separate items as commas do, but a blank next to a comma adds no item. In "a , ,b" the
// two commas therefore give three items with an empty one in the middle.
INSTANTIATE_TEST_SUITE_P(Cases, CommaTextSplit,
                         ::testing::Values(SplitCase{"BlanksSeparateOutsideQuotes", "a b  c", {"a", "b", "c"}},
                                           SplitCase{"BlanksAroundCommasAreNoItems", " a , b ", {"a", "b"}},
                                           SplitCase{
                                               "CommaAfterBlankStillSeparatesEmptyItem", "a , ,b", {"a", "", "b"}},
                                           SplitCase{"QuotedItemEndsAtClosingQuote", "\"a b\"c", {"a b", "c"}},
                                           SplitCase{"UnclosedQuoteRunsToTheEnd", "x,\"a, b", {"x", "a, b"}},
                                           SplitCase{"OnlyBlanks", "   ", {}}),
                         caseName);

TEST(TickedCaptions, WritesLengthPrefixedTickedItems)
{
    EXPECT_EQ(TickedCaptions::text({".txt", ".xml"}), ";4:.txt4:.xml");
    EXPECT_EQ(TickedCaptions::text({}), "");
    // The length counts UTF-16 units, so an item may hold ":" and digits.
    EXPECT_EQ(TickedCaptions::text({"C:/a 1/", ""}), ";7:C:/a 1/0:");
}

TEST(TickedCaptions, ReadsTheTickedItemsBack)
{
    for (const QStringList &items :
         {QStringList{".txt", ".xml"}, QStringList{"12:3", "", QStringLiteral("\u00e9t\u00e9")}})
        EXPECT_EQ(TickedCaptions::tickedItems(TickedCaptions::text(items)), items);
}

TEST(TickedCaptions, BrokenTextYieldsTheItemsBeforeTheBreak)
{
    // Reading stops at the first bad entry and keeps what came before. In the third line the
    // length 9 reaches past the four characters left, so only ".txt" survives. The last length
    // does not fit in 64 bits and must be refused, not wrapped around to a small number.
    EXPECT_EQ(TickedCaptions::tickedItems(""), QStringList());
    EXPECT_EQ(TickedCaptions::tickedItems("4:.txt"), QStringList());
    EXPECT_EQ(TickedCaptions::tickedItems(";4:.txt9:.xml"), QStringList{".txt"});
    EXPECT_EQ(TickedCaptions::tickedItems(";4:.txtx:.xml"), QStringList{".txt"});
    EXPECT_EQ(TickedCaptions::tickedItems(";-1:a"), QStringList());
    EXPECT_EQ(TickedCaptions::tickedItems(";99999999999999999999:a"), QStringList());
}

} // namespace
