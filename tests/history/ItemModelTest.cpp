/*
 * Drives an item table through appends, edits, removals and purges and checks what a Qt item model
 * on top of it announces and returns. The fixture fills the table with three rows and then listens
 * to the model's signals, turning each into a short line in a shared list; tests act on the table
 * or the model and compare that list, often followed by a row-by-row comparison of model and
 * table. Since the list keeps growing, it has to be cleared before a step whose signals are to be
 * seen alone.
 */
#include "support/TableFixture.h"

#include "history/ItemModel.h"
#include "common/DateTimeNumber.h"

#include <QPixmap>
#include <gtest/gtest.h>

namespace {

ItemRecord item(const QString &caption, qint32 contentType = ctText)
{
    ItemRecord record;
    record.caption = caption;
    record.theContent = caption;
    record.contentType = contentType;
    return record;
}

// Renders the icon at the list's own size and brings it to one pixel format, since QImage
// comparison also fails on a differing format. A value that holds no icon ends as a null image.
QImage imageOf(const QVariant &decoration)
{
    return decoration.value<QIcon>().pixmap(IconList::IconSize).toImage().convertToFormat(QImage::Format_ARGB32);
}

class ItemModelTest : public ::testing::Test, public ItemModelParts
{
protected:
    // The three rows go in before the signals are connected, so events is empty when a test body
    // starts and rows 0 to 2 are alpha, beta and gamma.
    ItemModelTest()
    {
        for (const char *caption : {"alpha", "beta", "gamma"})
            table.append(item(QString::fromLatin1(caption)));
        const auto log = [this](const char *what) {
            return [this, what](const QModelIndex &, int first, int last) {
                events << QStringLiteral("%1 %2-%3").arg(QLatin1String(what)).arg(first).arg(last);
            };
        };
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, log("inserted"));
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, log("removed"));
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { events << QStringLiteral("reset"); });
        // Just the row span is logged, so a change in a single cell and one across the whole row
        // read the same.
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex &from, const QModelIndex &to) {
                             events << QStringLiteral("changed %1-%2").arg(from.row()).arg(to.row());
                         });
    }

    QString text(int row, int column, int role = Qt::DisplayRole) const
    {
        return model.data(model.index(row, column), role).toString();
    }

    // The model's rows must stand exactly as the table's.
    void expectInStep() const
    {
        // A fatal assertion leaves this helper alone, not the calling test; it keeps the loop from
        // asking the model for rows that one side lacks.
        ASSERT_EQ(model.rowCount(), table.count());
        for (int row = 0; row < table.count(); ++row) {
            EXPECT_EQ(model.idAt(row), table.at(row).id);
            EXPECT_EQ(text(row, colCaption), table.at(row).caption);
        }
    }

    QStringList events;
};

TEST_F(ItemModelTest, TableChangesReachTheViewsRowByRowWithoutAReset)
{
    table.append(item(QStringLiteral("delta")));
    EXPECT_EQ(events, QStringList{QStringLiteral("inserted 3-3")});
    expectInStep();

    events.clear();
    ItemRecord changed = table.at(1);
    changed.notes = QStringLiteral("note");
    table.post(changed);
    EXPECT_EQ(events, QStringList{QStringLiteral("changed 1-1")});

    events.clear();
    table.remove(table.at(1).id);
    EXPECT_EQ(events, QStringList{QStringLiteral("removed 1-1")});
    expectInStep();

    events.clear();
    table.clear();
    EXPECT_EQ(events, QStringList{QStringLiteral("reset")});
    expectInStep();
}

TEST_F(ItemModelTest, APurgeRemovesEachRowWhileTheOthersStayReadable)
{
    table.append(item(QStringLiteral("delta")));
    events.clear();
    // removeMany announces the removals after the table has lost all of them, so the
    // remaining rows must still be read by ID while the model catches up.
    QStringList seenDuringRemoval;
    QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, [&](const QModelIndex &, int, int) {
        for (int row = 0; row < model.rowCount(); ++row)
            seenDuringRemoval << text(row, colCaption);
    });
    table.removeMany({table.at(0).id, table.at(2).id});

    // Removal runs from the bottom up: taking row 2 first leaves row 0 where it was, so the
    // reported numbers fit the model at each step.
    EXPECT_EQ(events, (QStringList{QStringLiteral("removed 2-2"), QStringLiteral("removed 0-0")}));
    // The first pass sees four rows, with alpha and gamma already empty because the table no
    // longer has them. After row 2 has left, the second sees three: the empty alpha, beta and
    // delta. That makes seven entries.
    EXPECT_EQ(seenDuringRemoval,
              (QStringList{QString(), QStringLiteral("beta"), QString(), QStringLiteral("delta"), QString(),
                           QStringLiteral("beta"), QStringLiteral("delta")}));
    expectInStep();
}

// Removing rows one by one costs the sorting views a pass over all rows each time, which
// made deleting thousands of items take many seconds.
TEST_F(ItemModelTest, ABatchDeletionLeavesInRunsOrAsOneReset)
{
    // Together with the fixture's three this makes 200 rows.
    for (int n = 0; n < 197; ++n)
        table.append(item(QStringLiteral("item %1").arg(n)));
    QList<qint64> runs; // rows 10 to 39 and 60 to 69: two runs
    for (int row : {10, 60})
        for (int i = 0; i < (row == 10 ? 30 : 10); ++i)
            runs << table.at(row + i).id;
    events.clear();
    table.removeMany(runs);
    EXPECT_EQ(events, (QStringList{QStringLiteral("removed 60-69"), QStringLiteral("removed 10-39")}));
    expectInStep();

    QList<qint64> scattered; // every other row: more runs than are worth announcing
    // 160 rows are left, so this picks 80 single-row runs. The test pins two runs as announced
    // singly and 80 as a reset, not where the limit lies.
    for (int row = 0; row < table.count(); row += 2)
        scattered << table.at(row).id;
    events.clear();
    table.removeMany(scattered);
    EXPECT_EQ(events, QStringList{QStringLiteral("reset")});
    expectInStep();
}

// A scripted batch adds thousands of rows; each announced alone costs the sorting views a
// pass over all rows. Held, they come as one insertion, with what happened meanwhile.
TEST_F(ItemModelTest, HeldAppendsComeTogetherWithWhatHappenedMeanwhile)
{
    model.holdAppends();
    model.holdAppends(); // holds nest
    const qint64 delta = table.append(item(QStringLiteral("delta")));
    const qint64 epsilon = table.append(item(QStringLiteral("epsilon")));
    table.append(item(QStringLiteral("zeta")));
    ItemRecord changed = *table.findById(delta);
    changed.caption = QStringLiteral("delta, changed");
    table.post(changed);
    table.remove(epsilon);
    table.remove(table.at(0).id); // a row the views show already
    model.releaseAppends();
    // Editing delta and removing epsilon left no trace, as the views don't know those rows yet.
    // Removing alpha is announced despite the hold, leaving beta and gamma.
    EXPECT_EQ(events, QStringList{QStringLiteral("removed 0-0")});
    EXPECT_EQ(model.rowCount(), 2);

    events.clear();
    model.releaseAppends();
    // The last release announces delta and zeta as rows 2 and 3 behind beta and gamma; epsilon
    // came and went unseen, and delta arrives with its edited caption.
    EXPECT_EQ(events, QStringList{QStringLiteral("inserted 2-3")});
    expectInStep();
    EXPECT_EQ(text(2, colCaption), QStringLiteral("delta, changed"));
}

TEST_F(ItemModelTest, IdsRowsAndRoles)
{
    const qint64 id = table.at(2).id;
    EXPECT_EQ(model.rowOfId(id), 2);
    // An unknown id gives -1, while a row past the end, as asked for below, gives id 0.
    EXPECT_EQ(model.rowOfId(999), -1);
    EXPECT_EQ(model.idAt(2), id);
    EXPECT_EQ(model.idAt(3), 0);
    EXPECT_EQ(model.data(model.index(2, colCaption), ItemModel::IdRole).toLongLong(), id);

    ItemRecord record = table.at(2);
    record.contentType = ctLink;
    record.lastUsed = DateTimeNumber::fromDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7)));
    table.post(record);
    EXPECT_EQ(model.data(model.index(2, 0), ItemModel::ContentTypeRole).toInt(), int(ctLink));
    EXPECT_EQ(model.data(model.index(2, 0), ItemModel::LastUsedRole).toDateTime(),
              QDateTime(QDate(2024, 3, 5), QTime(14, 7)));
}

TEST_F(ItemModelTest, HeadersAreTheTableViewsCaptions)
{
    // Columns with an empty caption here may return no header at all, since an invalid variant
    // also reads as an empty string.
    const QList<QPair<int, QString>> cases = {
        {colID, {}},
        {colContentType, "*"},
        {colProtected, "Protected"},
        {colCaption, "Caption"},
        {colCopiedFrom, "Copied From"},
        {colApplicationName, "Application Name"},
        {colLastUsed, "Last Used"},
        {colGroup, "Group"},
        {colItemSize, "Size (KB)"},
        {colWithReminder, "Reminder"},
        {colReminderDate, {}},
        {colFavorite, "Favorite"},
        {colTimesUsed, "Times Copied"},
        {colNotes, "Notes"},
    };
    EXPECT_EQ(model.columnCount(), ItemColumnCount);
    for (const auto &[column, caption] : cases)
        EXPECT_EQ(model.headerData(column, Qt::Horizontal).toString(), caption) << column;
}

TEST_F(ItemModelTest, DisplayFormats)
{
    struct Case
    {
        const char *dateFormat, *timeFormat;
        double size;
        qint64 times;
        const char *when, *sizeText;
    };
    // In a time format mm means minutes, as nn does, while in a date format it is the month; am/pm
    // turns 14 into 2, and quoted text is copied as it stands. Sizes are rounded to two decimals
    // with grouped thousands, so 0.004 reads 0.00.
    const Case cases[] = {
        {"dd/mm/yyyy", "hh:nn", 1234.5, 1234, "05/03/2024 14:07", "1,234.50"},
        {"yyyy-mm-dd", "hh:mm:ss", 0, 0, "2024-03-05 14:07:09", "0.00"},
        {"d mmm yy", "h:nn am/pm", 0.004, 7, "5 Mar 24 2:07 PM", "0.00"},
        {"dddd 'the' d", "hh\"h\"nn", 1234567.891, 1, "Tuesday the 5 14h07", "1,234,567.89"},
    };
    ItemRecord record = table.at(0);
    record.lastUsed = DateTimeNumber::fromDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    for (const Case &c : cases) {
        // Both formats are written before the post and the text is read after it, so the same
        // model has to pick up new settings without being rebuilt.
        settings.write(SettingKeys::DateFormat, QString::fromLatin1(c.dateFormat));
        settings.write(SettingKeys::TimeFormat, QString::fromLatin1(c.timeFormat));
        record.itemSize = c.size;
        record.timesUsed = c.times;
        table.post(record);
        EXPECT_EQ(text(0, colLastUsed), QString::fromUtf8(c.when)) << c.dateFormat << " " << c.timeFormat;
        EXPECT_EQ(text(0, colItemSize), QString::fromLatin1(c.sizeText)) << c.size;
        EXPECT_EQ(text(0, colTimesUsed), QString::number(c.times)); // no grouping
    }
}

TEST_F(ItemModelTest, IconsOfContentTypesAndFlags)
{
    table.append(item(QStringLiteral("picture"), ctPicture));
    table.append(item(QStringLiteral("beyond the list"), 999));
    const IconList &list = icons.iconList();
    EXPECT_EQ(imageOf(model.data(model.index(3, colContentType), Qt::DecorationRole)),
              list.icon(ctPicture).convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(imageOf(model.data(model.index(4, colContentType), Qt::DecorationRole)),
              list.icon(ctFile).convertToFormat(QImage::Format_ARGB32));
    EXPECT_TRUE(text(3, colContentType).isEmpty());

    QPixmap red(16, 16), green(16, 16), blue(16, 16);
    red.fill(Qt::red);
    green.fill(Qt::green);
    blue.fill(Qt::blue);
    model.setFlagIcons(QIcon(red), QIcon(green), QIcon(blue));
    ItemRecord record = table.at(0);
    record.isProtected = true;
    // Using 4 shows that a value other than 1 also counts as set.
    record.withReminder = 4;
    table.post(record);
    EXPECT_FALSE(model.data(model.index(0, colProtected), Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_FALSE(model.data(model.index(0, colWithReminder), Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_FALSE(model.data(model.index(0, colFavorite), Qt::DecorationRole).isValid());
    EXPECT_FALSE(model.data(model.index(1, colProtected), Qt::DecorationRole).isValid());
    EXPECT_TRUE(text(0, colProtected).isEmpty());
    // The column shows no text for its flag, so code that needs the value itself asks for
    // RawValueRole.
    EXPECT_TRUE(model.data(model.index(0, colProtected), ItemModel::RawValueRole).toBool());
}

TEST_F(ItemModelTest, OnlyGroupAndNotesAreEditedAndPostedCut)
{
    for (int column = 0; column < ItemColumnCount; ++column) {
        const bool editable = column == colGroup || column == colNotes;
        EXPECT_EQ(bool(model.flags(model.index(0, column)) & Qt::ItemIsEditable), editable) << column;
    }

    // 60 characters are stored as the first 50, and setData still returns true; the edit is
    // announced once.
    EXPECT_TRUE(model.setData(model.index(1, colGroup), QString(60, QLatin1Char('g'))));
    EXPECT_EQ(table.at(1).group, QString(50, QLatin1Char('g')));
    EXPECT_EQ(events, QStringList{QStringLiteral("changed 1-1")});

    EXPECT_TRUE(model.setData(model.index(1, colNotes), QStringLiteral("call back")));
    EXPECT_EQ(table.at(1).notes, QStringLiteral("call back"));
    EXPECT_EQ(text(1, colNotes), QStringLiteral("call back"));

    // A refused column returns false and leaves the record's caption untouched.
    EXPECT_FALSE(model.setData(model.index(1, colCaption), QStringLiteral("other")));
    EXPECT_EQ(table.at(1).caption, QStringLiteral("beta"));
}

} // namespace
