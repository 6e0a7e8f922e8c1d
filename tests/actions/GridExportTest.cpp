/*
 * Checks how the shown item view becomes a sheet of typed cells, and how the export command writes
 * that sheet and reports the outcome. GridExportTest fills the inherited table with three records,
 * and its tests switch the views to a state and read back what GridExport::sheetOfShownView
 * returns. ExportToExcelTest builds on the same records but replaces the file dialog with a
 * function and the message boxes with a ScriptedPrompter, so whole runs of the command end in a
 * temporary folder that can be listed.
 */
#include "support/TableFixture.h"

#include "actions/ExportToExcel.h"
#include "actions/GridExport.h"
#include "common/AtomicFile.h"
#include "platform/fake/ScriptedPrompter.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QListView>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// 2024-03-05 14:30 as days since 30 December 1899.
constexpr double MarchFifth = 45356 + (14 * 60 + 30) / 1440.0;

class GridExportTest : public ::testing::Test, public ItemViewParts
{
protected:
    // The records are chosen so that each order looks different: appended they run first, second,
    // third; newest first they run second, first, third; by descending caption they run third,
    // second, first. A test that gets the wrong order therefore cannot pass by chance.
    GridExportTest()
    {
        ItemRecord first = item(QStringLiteral("first"), QStringLiteral("work"), MarchFifth);
        first.applicationName = QStringLiteral("editor");
        first.copiedFrom = QStringLiteral("Notes - editor");
        first.itemSize = 1.5;
        first.timesUsed = 3;
        first.favorite = true;
        // Any value but zero has to come out as a true Reminder cell, not as the number 4.
        first.withReminder = 4;
        // The first letter lies outside Latin-1, so a lossy conversion would show in the
        // comparison.
        first.notes = QStringLiteral("ĉu vi?");
        table.append(first);
        ItemRecord second = item(QStringLiteral("second 日本"), QStringLiteral("home"), MarchFifth + 1);
        second.itemSize = 2048.25;
        second.isProtected = true;
        table.append(second);
        table.append(item(QStringLiteral("third"), QStringLiteral("work"), MarchFifth - 1));
    }

    static ItemRecord item(const QString &caption, const QString &group, double lastUsed)
    {
        ItemRecord record;
        record.caption = caption;
        record.theContent = caption;
        record.group = group;
        record.lastUsed = lastUsed;
        record.timesUsed = 1;
        return record;
    }

    // The cells of one column, found by its caption.
    static QVector<SheetCell> column(const Sheet &sheet, const QString &caption)
    {
        // A missing caption gives -1, and the failed expectation does not stop the helper. The
        // bounds check below then supplies empty cells, so callers can still index by row, also
        // where a row is shorter than the headers.
        const qsizetype at = sheet.headers.indexOf(caption);
        EXPECT_GE(at, 0) << caption.toStdString();
        QVector<SheetCell> cells;
        for (const SheetRow &row : sheet.rows)
            cells.append(at >= 0 && at < row.cells.size() ? row.cells.at(at) : SheetCell());
        return cells;
    }

    // Keeps one entry per cell, empty ones included, so positions still match the sheet's rows.
    static QStringList texts(const QVector<SheetCell> &cells)
    {
        QStringList result;
        for (const SheetCell &cell : cells)
            result << cell.text;
        return result;
    }
};

TEST_F(GridExportTest, TheTableViewGivesItsShownColumnsInTheirShownOrder)
{
    views.ShowResearchView(false);
    QHeaderView *header = views.tableView()->header();
    // moveSection takes visual positions, hence the lookup, while setColumnHidden takes the
    // logical column.
    header->moveSection(header->visualIndex(colTimesUsed), 0);
    views.tableView()->setColumnHidden(colNotes, true);

    const Sheet sheet = GridExport::sheetOfShownView(views);
    QStringList shown;
    // Walks the header from left to right and maps each position back to its logical column,
    // because the model knows nothing of moved sections.
    for (int visual = 0; visual < header->count(); ++visual) {
        if (!header->isSectionHidden(header->logicalIndex(visual)))
            shown << model.headerData(header->logicalIndex(visual), Qt::Horizontal).toString();
    }
    EXPECT_EQ(sheet.headers, shown);
    // Fixed captions back up the computed list: the moved column must really be first and the
    // hidden one really gone.
    EXPECT_EQ(sheet.headers.value(0), QStringLiteral("Times Copied"));
    EXPECT_FALSE(sheet.headers.contains(QStringLiteral("Notes")));
    for (const SheetRow &row : sheet.rows)
        EXPECT_EQ(row.cells.size(), sheet.headers.size());
}

TEST_F(GridExportTest, ValuesKeepTheirNativeForm)
{
    views.ShowResearchView(false);
    const Sheet sheet = GridExport::sheetOfShownView(views);
    ASSERT_EQ(sheet.rows.size(), 3);
    // Without sorting or grouping the rows stand in the order they were appended, so index 0 is
    // the first record and index 1 the second.
    const SheetCell size = column(sheet, QStringLiteral("Size (KB)")).at(1);
    EXPECT_EQ(size.kind, SheetCell::Kind::Decimal);
    EXPECT_EQ(size.number, 2048.25);
    const SheetCell times = column(sheet, QStringLiteral("Times Copied")).at(0);
    EXPECT_EQ(times.kind, SheetCell::Kind::Integer);
    EXPECT_EQ(times.number, 3);
    const SheetCell used = column(sheet, QStringLiteral("Last Used")).at(0);
    EXPECT_EQ(used.kind, SheetCell::Kind::DateTime);
    EXPECT_DOUBLE_EQ(used.number, MarchFifth);

    // The two expected values belong to the first and second record. A Boolean cell holds its
    // state in number, so true compares as 1 and false as 0.
    const struct
    {
        const char *caption;
        bool first, second;
    } flags[] = {{"Favorite", true, false}, {"Protected", false, true}, {"Reminder", true, false}};
    for (const auto &flag : flags) {
        const QVector<SheetCell> cells = column(sheet, QLatin1String(flag.caption));
        EXPECT_EQ(cells.at(0).kind, SheetCell::Kind::Boolean) << flag.caption;
        EXPECT_EQ(cells.at(0).number, flag.first) << flag.caption;
        EXPECT_EQ(cells.at(1).number, flag.second) << flag.caption;
    }
    EXPECT_EQ(texts(column(sheet, QStringLiteral("Notes"))),
              (QStringList{QStringLiteral("ĉu vi?"), QString(), QString()}));
    // A record without notes gives a cell of kind Empty, not a text cell of length zero.
    EXPECT_EQ(column(sheet, QStringLiteral("Notes")).at(1).kind, SheetCell::Kind::Empty);
}

TEST_F(GridExportTest, AllRowsInTheViewsOrderNotOnlyTheSelectedOnes)
{
    views.ShowResearchView(false);
    views.tableView()->sortByColumn(colCaption, Qt::DescendingOrder);
    // Selects a single row in the middle; all three must still be exported.
    views.tableView()->selectionModel()->select(views.tableView()->model()->index(1, colCaption),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(texts(column(GridExport::sheetOfShownView(views), QStringLiteral("Caption"))),
              (QStringList{QStringLiteral("third"), QStringLiteral("second 日本"), QStringLiteral("first")}));

    // Rows the search hides are not in the view and not in the export.
    search.RunSearch(QStringLiteral("editor"));
    // The search word occurs only in the first record's application and source, not in its
    // caption.
    EXPECT_EQ(texts(column(GridExport::sheetOfShownView(views), QStringLiteral("Caption"))),
              QStringList{QStringLiteral("first")});
}

// The card view has its own fixed set of fields, without Times Copied. Row 1 is the first record
// here, because the second was used a day later.
TEST_F(GridExportTest, TheCardViewGivesTheCardsFieldsNewestFirst)
{
    views.ShowDefaultView(false);
    const Sheet sheet = GridExport::sheetOfShownView(views);
    EXPECT_EQ(sheet.headers,
              (QStringList{QStringLiteral("Favorite"), QStringLiteral("Protected"), QStringLiteral("Size (KB)"),
                           QStringLiteral("Caption"), QStringLiteral("From"), QStringLiteral("Appl'"),
                           QStringLiteral("When"), QStringLiteral("Group"), QStringLiteral("Notes")}));
    EXPECT_EQ(texts(column(sheet, QStringLiteral("Caption"))),
              (QStringList{QStringLiteral("second 日本"), QStringLiteral("first"), QStringLiteral("third")}));
    EXPECT_EQ(texts(column(sheet, QStringLiteral("From"))).at(1), QStringLiteral("Notes - editor"));
    EXPECT_EQ(column(sheet, QStringLiteral("When")).at(0).kind, SheetCell::Kind::DateTime);
    EXPECT_EQ(column(sheet, QStringLiteral("Favorite")).at(1).kind, SheetCell::Kind::Boolean);
}

TEST_F(GridExportTest, GroupsAreWrittenExpandedEachAfterItsLabel)
{
    views.ShowResearchView(false);
    // Five rows are two labels plus three items, although no group is expanded on screen: home has
    // one item and work has two.
    views.groupBy(colGroup); // the groups start collapsed
    const Sheet sheet = GridExport::sheetOfShownView(views);
    ASSERT_EQ(sheet.rows.size(), 5);
    const QVector<SheetCell> captions = column(sheet, QStringLiteral("Caption"));
    QStringList shape;
    // Reduces each row to its caption or the word label, so a single comparison covers both the
    // order and the grouping.
    for (qsizetype i = 0; i < sheet.rows.size(); ++i)
        shape << (sheet.rows[i].isGroupLabel ? QStringLiteral("label") : captions[i].text);
    EXPECT_EQ(shape,
              (QStringList{QStringLiteral("label"), QStringLiteral("second 日本"), QStringLiteral("label"),
                           QStringLiteral("first"), QStringLiteral("third")}));
    // A label's text stands in the row's first cell, whichever column that is.
    EXPECT_TRUE(sheet.rows[0].cells[0].text.contains(QStringLiteral("home")));
    EXPECT_TRUE(sheet.rows[2].cells[0].text.contains(QStringLiteral("work")));
}

class ExportToExcelTest : public GridExportTest
{
protected:
    ExportToExcelTest() { views.ShowResearchView(false); }

    // Each call makes a new command whose chooser ignores the proposed folder and returns the
    // given path; an empty path means the dialog was cancelled.
    void runWith(const QString &chosen)
    {
        ExportToExcel command(views, prompter, nullptr);
        command.setFileChooser([chosen](const QString &) { return chosen; });
        command.run();
    }

    // Hidden entries are listed too, so a temporary file left behind by a write would be noticed.
    QStringList filesInFolder() const
    {
        return QDir(exportFolder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir exportFolder;
    ScriptedPrompter prompter;
};

TEST_F(ExportToExcelTest, ACancelledDialogChangesNothingAndShowsNothing)
{
    runWith(QString());
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_TRUE(filesInFolder().isEmpty());
}

TEST_F(ExportToExcelTest, AWrittenFileIsReportedWithTheUntranslatedMessage)
{
    // The extension is in capitals on purpose: it must still select the xlsx format, and the file
    // must keep the name as typed.
    const QString path = exportFolder.filePath(QStringLiteral("items.XLSX"));
    runWith(path);
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("Export succeeded")});
    // An xlsx file is a ZIP package, and those begin with the letters PK.
    EXPECT_TRUE(readWholeFile(path).startsWith("PK"));
    EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("items.XLSX")});
}

TEST_F(ExportToExcelTest, AFailedWriteNamesTheFileAndTheReason)
{
    // The folder gone does not exist and must not be created by the attempt either, which the
    // empty listing at the end confirms.
    const QString path = exportFolder.filePath(QStringLiteral("gone/items.xls"));
    runWith(path);
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_TRUE(prompter.messages[0].startsWith(QStringLiteral("The export failed.")));
    EXPECT_TRUE(prompter.messages[0].contains(path));
    EXPECT_TRUE(prompter.messages[0].contains(QStringLiteral("No such file or directory")));
    EXPECT_TRUE(filesInFolder().isEmpty());
}

TEST_F(ExportToExcelTest, TheNextDialogStartsWhereTheLastExportSucceeded)
{
    QStringList proposed;
    // One answer for each run: a success, a failure and a cancel. takeFirst needs a non-empty
    // list, so the loop must not run more often than there are answers.
    QStringList answers = {exportFolder.filePath(QStringLiteral("one.txt")),
                           exportFolder.filePath(QStringLiteral("gone/two.txt")), QString()};
    // The same command object serves all three runs, as the proposal depends on what happened in
    // the run before.
    ExportToExcel command(views, prompter, nullptr);
    command.setFileChooser([&](const QString &start) {
        proposed << start;
        return answers.takeFirst();
    });
    for (int i = 0; i < 3; ++i)
        command.run();
    // Nothing at first (the documents folder); a failed export moves nothing.
    EXPECT_EQ(proposed, (QStringList{QString(), exportFolder.path(), exportFolder.path()}));
}

} // namespace
