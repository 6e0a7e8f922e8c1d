/*
 * Writes sheets as .xlsx and .xls and reads them back with xlrd, so that the result is judged by a
 * reader independent of the writer. Most tests build a Sheet, pass it through writeAndRead and
 * compare the cells with the expect helpers, which check the cell's type as well as its value. Row
 * 0 of a worksheet read back is the header, so row i of the Sheet is found at row i + 1 as long as
 * one worksheet holds it all.
 */
#include "SheetFixtures.h"
#include "XlrdReader.h"
#include "export/SheetFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace SheetFixtures;

namespace {

// Each test runs for both workbook formats, through the same entry the program uses.
class WorkbookWriterTest : public ::testing::TestWithParam<const char *>
{
protected:
    QString pathFor(const QString &name) const { return folder.filePath(name + QLatin1String(GetParam())); }

    // The file name is the same at each call, so a second call within one test would replace the
    // first file.
    QVector<Xlrd::ReadSheet> writeAndRead(const Sheet &sheet)
    {
        const QString path = pathFor(QStringLiteral("export"));
        writeSheetFile(sheet, path);
        return Xlrd::readBook(path);
    }

    // The parameter is a plain char pointer; the wrapping makes this compare the characters and
    // not the addresses.
    bool isBinaryFormat() const { return QLatin1String(GetParam()) == QLatin1String(".xls"); }

    QTemporaryDir folder;
};

// The type is checked too, so a number or date that was stored as a string of the same look does
// not pass for one.
void expectText(const Xlrd::Cell &cell, const QString &text)
{
    EXPECT_EQ(cell.type, Xlrd::Text);
    EXPECT_EQ(cell.text, text);
}

void expectNumber(const Xlrd::Cell &cell, double number)
{
    EXPECT_EQ(cell.type, Xlrd::Number);
    EXPECT_DOUBLE_EQ(cell.number, number);
}

// The reader hands a boolean over as 1 or 0 in the number field; the type alone tells it from a
// real number.
void expectBoolean(const Xlrd::Cell &cell, bool value)
{
    EXPECT_EQ(cell.type, Xlrd::Boolean);
    EXPECT_EQ(cell.number, value ? 1 : 0);
}

// A cell that was left out and one that was written without a value both count as empty.
void expectEmpty(const Xlrd::Cell &cell)
{
    EXPECT_TRUE(cell.type == Xlrd::Empty || cell.type == Xlrd::Blank) << "type " << cell.type;
}

TEST_P(WorkbookWriterTest, EveryKindOfCellReadsBackInItsNativeForm)
{
    const Sheet sheet = everyKind();
    const QVector<Xlrd::ReadSheet> book = writeAndRead(sheet);
    ASSERT_EQ(book.size(), 1);
    EXPECT_EQ(book[0].name, QStringLiteral("Items"));
    const auto &rows = book[0].rows;
    ASSERT_EQ(rows.size(), 4);
    // Stops the test before the loop below could index past the end of a short row.
    ASSERT_EQ(rows[0].size(), sheet.headers.size());
    for (int column = 0; column < sheet.headers.size(); ++column)
        expectText(rows[0][column], sheet.headers[column]);

    expectText(rows[1][0], QStringLiteral("Group: Работа"));
    for (int column = 1; column < rows[1].size(); ++column)
        expectEmpty(rows[1][column]);

    expectText(rows[2][0], QStringLiteral("plain text"));
    expectNumber(rows[2][1], 1234.5);
    expectNumber(rows[2][2], 42);
    expectBoolean(rows[2][3], true);
    EXPECT_EQ(rows[2][4].type, Xlrd::Date);
    EXPECT_EQ(rows[2][4].text, QStringLiteral("2024-03-05 14:30:15"));
    expectEmpty(rows[2][5]);

    expectText(rows[3][0], QStringLiteral("Ελληνικά 日本語 😀"));
    expectNumber(rows[3][1], 0.01);
    expectNumber(rows[3][2], 0);
    expectBoolean(rows[3][3], false);
    expectEmpty(rows[3][4]);
    // Line breaks inside a cell are the workbooks' own: a single line feed.
    expectText(rows[3][5], QStringLiteral("tab\there, line\nbreak"));
}

TEST_P(WorkbookWriterTest, LongTextsAndManyStringsSurvive)
{
    Sheet sheet;
    sheet.name = QStringLiteral("Items");
    sheet.headers = {QStringLiteral("Notes")};
    const auto addRow = [&sheet](const QString &text) {
        SheetRow row;
        row.cells = {SheetCell::textCell(text)};
        sheet.rows.append(row);
    };
    QStringList expected;
    // Longer than one record of the binary format, in one and in two bytes a character.
    addRow(QString(20000, QLatin1Char('a')) + QStringLiteral("end"));
    // These 20,000 Cyrillic letters take 40,000 bytes in UTF-16, twice as many as the Latin text
    // above.
    addRow(QString(20000, QChar(0x0416)) + QStringLiteral("конец"));
    // Past the workbooks' limit of 32,767 code units, with a surrogate pair on the edge.
    addRow(QString(32766, QLatin1Char('x')) + QStringLiteral("😀 and more"));
    // Many different strings of many lengths, so that strings split at many places.
    for (int i = 0; i < 3000; ++i) {
        // Odd rows get a letter outside Latin-1 and even rows one inside it, so strings of two
        // bytes and of one byte a character alternate, with 0 to 399 letters after the number.
        const QChar letter = i % 2 ? QChar(0x03A9) : QChar(QLatin1Char('b'));
        addRow(QStringLiteral("%1:").arg(i) + QString(i % 400, letter));
    }
    addRow(QStringLiteral("plain text")); // the same string twice
    addRow(QStringLiteral("plain text"));

    const QVector<Xlrd::ReadSheet> book = writeAndRead(sheet);
    ASSERT_EQ(book.size(), 1);
    const auto &rows = book[0].rows;
    ASSERT_EQ(rows.size(), sheet.rows.size() + 1);
    expectText(rows[1][0], sheet.rows[0].cells[0].text);
    expectText(rows[2][0], sheet.rows[1].cells[0].text);
    // The pair would take units 32,767 and 32,768. Cutting exactly at the limit would leave half
    // of it, so the whole pair goes and 32,766 letters remain.
    expectText(rows[3][0], QString(32766, QLatin1Char('x')));
    // Starts at 3 because the first three rows were compared above, the third in its shortened
    // form. The assertion stops at the first difference instead of reporting thousands.
    for (qsizetype i = 3; i < sheet.rows.size(); ++i) {
        ASSERT_EQ(rows[i + 1][0].text, sheet.rows[i].cells[0].text) << "row " << i;
    }
}

TEST_P(WorkbookWriterTest, UnusualCharactersNeitherBreakTheFileNorChange)
{
    // Fills a cell by itself, so any text put before it pushes the cell over the limit.
    const QString full(SheetLimits::MaxCellText, QLatin1Char('y'));
    const struct
    {
        QString written, read;
    } cases[] = {
        {QStringLiteral("bell\x07 and\x01 escape\x1b"), QStringLiteral("bell\x07 and\x01 escape\x1b")},
        // The XML format's own escape, as plain text of the item.
        {QStringLiteral("_x0041_ and _X0041_ and _x004"), QStringLiteral("_x0041_ and _X0041_ and _x004")},
        // Half a surrogate pair, and characters no reader takes.
        {QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") + QChar(0xDC00) + QChar(0xFFFE),
         QStringLiteral("a\uFFFDb\uFFFD\uFFFD")},
        {QStringLiteral("  spaces around  "), QStringLiteral("  spaces around  ")},
        // Full cells whose stored form is longer than their text.
        {QStringLiteral("_x0041_") + full, QStringLiteral("_x0041_") + full.left(SheetLimits::MaxCellText - 13)},
        {QStringLiteral("\x01") + full, QStringLiteral("\x01") + full.left(SheetLimits::MaxCellText - 1)},
    };
    Sheet sheet;
    sheet.name = QStringLiteral("Items");
    sheet.headers = {QStringLiteral("Notes")};
    for (const auto &c : cases) {
        SheetRow row;
        row.cells = {SheetCell::textCell(c.written)};
        sheet.rows.append(row);
    }
    const QVector<Xlrd::ReadSheet> book = writeAndRead(sheet);
    ASSERT_EQ(book.size(), 1);
    ASSERT_EQ(book[0].rows.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QString read = book[0].rows[i + 1][0].text;
        // A cell whose stored form is too long may lose characters at its end, never others.
        if (cases[i].read.size() > 100) {
            // The expected length is a lower bound. In the XML format "_x0041_" needs 13
            // characters once its first underscore is escaped ("_x005F_x0041_"), which leaves
            // MaxCellText - 13 for the letters; a format without that escape can keep more. What
            // was read must still be an unbroken beginning of what was written.
            EXPECT_TRUE(cases[i].written.startsWith(read) && read.size() >= cases[i].read.size()) << "case " << i;
        } else {
            EXPECT_EQ(read, cases[i].read) << "case " << i;
        }
    }
}

TEST_P(WorkbookWriterTest, RowsBeyondOneWorksheetAreNeitherLostNorReordered)
{
    constexpr int Items = 70000;
    const QVector<Xlrd::ReadSheet> book = writeAndRead(numberedRows(Items));
    // The binary format holds 65,536 rows a worksheet: the rest continue on a second one,
    // which repeats the header row.
    const QVector<int> expectedRows =
        isBinaryFormat() ? QVector<int>{65536, Items - 65535 + 1} : QVector<int>{Items + 1};
    // For .xls the first worksheet takes the header and 65,535 items, the second the header and
    // the other 4,465, so 65,536 and 4,466 rows. For .xlsx it is one worksheet of 70,001 rows.
    ASSERT_EQ(book.size(), expectedRows.size());
    // Runs on across the worksheets without a reset, so an item lost, doubled or moved at the
    // break shows up as a wrong number.
    int next = 1;
    for (int s = 0; s < book.size(); ++s) {
        EXPECT_EQ(book[s].name, s == 0 ? QStringLiteral("Items") : QStringLiteral("Items (%1)").arg(s + 1));
        const auto &rows = book[s].rows;
        ASSERT_EQ(rows.size(), expectedRows[s]);
        expectText(rows[0][0], QStringLiteral("Caption"));
        // Starts at 1 to pass over the header, which stands at the top of the second worksheet too
        // and must not be counted as an item.
        for (int r = 1; r < rows.size(); ++r, ++next) {
            ASSERT_EQ(rows[r][1].type, Xlrd::Number) << "sheet " << s << " row " << r;
            ASSERT_EQ(rows[r][1].number, next) << "sheet " << s << " row " << r;
            ASSERT_EQ(rows[r][2].type, Xlrd::Date);
        }
    }
    EXPECT_EQ(next, Items + 1);
    expectText(book.back().rows.back()[0], QStringLiteral("item %1 – é").arg(Items));
}

TEST_P(WorkbookWriterTest, AnEmptyViewGivesTheHeaderRowAlone)
{
    Sheet sheet = everyKind();
    // The headers stay, so the file must still be a readable workbook with its column titles.
    sheet.rows.clear();
    const QVector<Xlrd::ReadSheet> book = writeAndRead(sheet);
    ASSERT_EQ(book.size(), 1);
    ASSERT_EQ(book[0].rows.size(), 1);
    expectText(book[0].rows[0][1], QStringLiteral("Größe (KB)"));
}

TEST_P(WorkbookWriterTest, AnExistingFileIsReplacedWhole)
{
    const QString path = pathFor(QStringLiteral("export"));
    // The larger file comes first: if the second write left anything of it behind, more than four
    // rows or an unreadable book would result.
    writeSheetFile(numberedRows(5000), path);
    writeSheetFile(everyKind(), path);
    const QVector<Xlrd::ReadSheet> book = Xlrd::readBook(path);
    ASSERT_EQ(book.size(), 1);
    EXPECT_EQ(book[0].rows.size(), 4);
    EXPECT_EQ(namesIn(folder.path()), QStringList{QStringLiteral("export") + QLatin1String(GetParam())});
}

// The text format is left out here, because xlrd reads workbooks.
INSTANTIATE_TEST_SUITE_P(Formats, WorkbookWriterTest, ::testing::Values(".xlsx", ".xls"),
                         [](const auto &info) { return std::string(info.param + 1); });

} // namespace
