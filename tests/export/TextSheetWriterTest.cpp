/*
 * Checks the text export at two levels: a whole file written to disk and read back as UTF-8, and
 * single cells turned into their field text without a file.
 */
#include "SheetFixtures.h"
#include "common/AtomicFile.h"
#include "export/TextSheetWriter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace SheetFixtures;

namespace {

TEST(TextSheetWriterTest, HeaderLineThenOneTabSeparatedLinePerRow)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("items.txt"));
    TextSheetWriter::write(everyKind(), path);

    const QString text = QString::fromUtf8(readWholeFile(path));
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Splitting at the line feeds gives one part more than there are lines, the empty one after
    // the last line feed.
    ASSERT_EQ(lines.size(), 5) << text.toStdString(); // four lines, each ended
    EXPECT_EQ(lines[0], QStringLiteral("Caption\tGröße (KB)\t回数\tFavorite\tLast Used\tNotes"));
    // The group row has one cell but is filled up to the six columns, hence five tabs.
    EXPECT_EQ(lines[1], QStringLiteral("Group: Работа\t\t\t\t\t"));
    EXPECT_EQ(lines[2], QStringLiteral("plain text\t1234.50\t42\tTRUE\t2024-03-05 14:30:15\t"));
    // Tabs and line breaks inside values would break the columns and rows: spaces.
    EXPECT_EQ(lines[3], QStringLiteral("Ελληνικά 日本語 😀\t0.01\t0\tFALSE\t\ttab here, line break"));
    EXPECT_EQ(lines[4], QString());
}

TEST(TextSheetWriterTest, FieldsOfEveryKind)
{
    // A "\r\n" pair becomes one space, not two. Decimals get two places. 0.4 ms before noon rounds
    // up to 12:00:00, and 0.6 s after it to 12:00:01.
    const struct
    {
        SheetCell cell;
        const char *text;
    } cases[] = {
        {SheetCell(), ""},
        {SheetCell::textCell(QStringLiteral("a\tb\rc\nd\r\ne")), "a b c d e"},
        {SheetCell::integerCell(-7), "-7"},
        {SheetCell::integerCell(9007199254740992), "9007199254740992"},
        {SheetCell::decimalCell(1234567.891), "1234567.89"},
        {SheetCell::booleanCell(true), "TRUE"},
        // Times are rounded to the second, as a spreadsheet shows them.
        {SheetCell::dateTimeCell(45356), "2024-03-05 00:00:00"},
        {SheetCell::dateTimeCell(45356.5 - 0.4 / 86400000), "2024-03-05 12:00:00"},
        {SheetCell::dateTimeCell(45356.5 + 0.6 / 86400), "2024-03-05 12:00:01"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TextSheetWriter::fieldText(c.cell), QString::fromUtf8(c.text)) << c.text;
}

} // namespace
