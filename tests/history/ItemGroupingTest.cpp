/*
 * Tests the model that arranges the flat item table as groups with items below them, and the day
 * arithmetic that sorts last-used dates into named periods. The fixture logs the structural
 * signals of the grouping model, so a test can check both the resulting tree and how it came
 * about. Changes in the table, the search and the column filters reach the grouping through its
 * source model. Time passing does not: last-used groups stay as they are until regroup is called.
 */
#include "support/CaseNames.h"
#include "support/TableFixture.h"

#include "history/ItemCountText.h"
#include "history/RelativeDays.h"

#include <gtest/gtest.h>

namespace {

// Turns the grouping model's signals into short strings. Expecting an exact list of events catches
// a needless rebuild, which a comparison of the final rows alone would miss.
class ItemGroupingTest : public ::testing::Test, public TableFixture
{
protected:
    // The connections are made before a test adds anything, so setup is logged too; tests that
    // compare events clear the list first.
    ItemGroupingTest()
    {
        // Makes one slot per signal name. The text tells a change among the top rows from one
        // inside a group, but not which group: "inserted in group 2-2" is a single row at position
        // 2 of some group.
        const auto log = [this](const char *what) {
            return [this, what](const QModelIndex &parent, int first, int last) {
                events << QStringLiteral("%1 %2 %3-%4")
                              .arg(QLatin1String(what),
                                   parent.isValid() ? QStringLiteral("in group") : QStringLiteral("top"))
                              .arg(first)
                              .arg(last);
            };
        };
        QObject::connect(&grouping, &QAbstractItemModel::rowsInserted, log("inserted"));
        QObject::connect(&grouping, &QAbstractItemModel::rowsRemoved, log("removed"));
        // Moves have a signature of their own. Only the old and new row numbers are logged, so
        // "moved 0 to 0" is a row that went from the first place of one group to the first place
        // of another.
        QObject::connect(&grouping, &QAbstractItemModel::rowsMoved,
                         [this](const QModelIndex &, int first, int, const QModelIndex &, int to) {
                             events << QStringLiteral("moved %1 to %2").arg(first).arg(to);
                         });
        QObject::connect(&grouping, &QAbstractItemModel::modelReset, [this] { events << QStringLiteral("reset"); });
        QObject::connect(&grouping, &QAbstractItemModel::layoutChanged, [this] { events << QStringLiteral("layout"); });
    }

    // Structural events only; data changes are left out.
    QStringList events;
};

// One grouping column and the complete tree expected for it, group rows unindented and items
// indented by two spaces.
struct GroupTextCase
{
    const char *name;
    int column;
    QStringList expected;
};

class GroupTextTest : public ItemGroupingTest, public ::testing::WithParamInterface<GroupTextCase>
{};

TEST_P(GroupTextTest, GroupRowsShowTheValueAndTheirNumberOfItems)
{
    // Protected and Favorite disagree on purpose: a group follows its own column only.
    struct Item
    {
        const char *caption, *group;
        bool isProtected, favorite;
        qint32 reminder;
        ContentType type;
    };
    // "work" and "Work" have to share a group, "gamma" has no group at all, and the type made from
    // the number 9 is expected under File.
    const Item items[] = {
        {"alpha", "work", true, false, 4, ctText},
        {"beta", "Work", false, true, 0, ctLink},
        {"gamma", "", false, false, 0, ctText},
        {"delta", "home", true, true, 0, ContentType(9)},
    };
    for (const Item &item : items) {
        const qint64 id = add(QLatin1String(item.caption), QLatin1String(item.group));
        // The fixture's add takes only the caption and group, so the other fields are set by a
        // second step.
        change(id, [&item](ItemRecord &r) {
            r.isProtected = item.isProtected;
            r.favorite = item.favorite;
            // The reminder is a number; the value 4 counts as Yes and 0 as No.
            r.withReminder = item.reminder;
            r.contentType = item.type;
        });
    }
    // Grouping is switched on after all rows exist, so this covers building the tree in one go.
    // Later tests cover keeping it up to date.
    ASSERT_TRUE(grouping.setGroupColumn(GetParam().column));
    EXPECT_EQ(tree(grouping), GetParam().expected);
}

// Blank values form the first group, and a group takes its spelling from its first item, here
// "work". Types come in the order Text, File, Link, which is not alphabetical. The count text
// reads "Items" even for one.
INSTANTIATE_TEST_SUITE_P(
    Columns, GroupTextTest,
    ::testing::Values(
        GroupTextCase{"group",
                      colGroup,
                      {"Group: (Blanks) (1 Items)", "  gamma", "Group: home (1 Items)", "  delta",
                       "Group: work (2 Items)", "  alpha", "  beta"}},
        GroupTextCase{
            "protected",
            colProtected,
            {"Protected: No (2 Items)", "  beta", "  gamma", "Protected: Yes (2 Items)", "  alpha", "  delta"}},
        GroupTextCase{"favorite",
                      colFavorite,
                      {"Favorite: No (2 Items)", "  alpha", "  gamma", "Favorite: Yes (2 Items)", "  beta", "  delta"}},
        GroupTextCase{"reminder",
                      colWithReminder,
                      {"Reminder: No (3 Items)", "  beta", "  gamma", "  delta", "Reminder: Yes (1 Items)", "  alpha"}},
        GroupTextCase{"contentType",
                      colContentType,
                      {"Type: Text (2 Items)", "  alpha", "  gamma", "Type: File (1 Items)", "  delta",
                       "Type: Link (1 Items)", "  beta"}},
        GroupTextCase{"caption",
                      colCaption,
                      {"Caption: alpha (1 Items)", "  alpha", "Caption: beta (1 Items)", "  beta",
                       "Caption: delta (1 Items)", "  delta", "Caption: gamma (1 Items)", "  gamma"}}),
    caseName);

TEST_F(ItemGroupingTest, GroupRowsAreNoItemsAndDataRowsAre)
{
    const qint64 id = add(QStringLiteral("alpha"), QStringLiteral("work"));
    grouping.setGroupColumn(colGroup);
    const QModelIndex group = grouping.index(0, 0);
    // Items are children of their group row, so their row numbers start at 0 again in each group.
    const QModelIndex row = grouping.index(0, colCaption, group);
    EXPECT_TRUE(grouping.isGroupRow(group));
    EXPECT_TRUE(group.data(ItemModel::GroupRowRole).toBool());
    // Id 0 tells callers that a group row stands for no record.
    EXPECT_EQ(group.data(ItemModel::IdRole).toLongLong(), 0);
    // This role gives the title without the count; the count has its own role, and the display
    // text joins both.
    EXPECT_EQ(group.data(ItemGroupingModel::GroupTextRole).toString(), QStringLiteral("Group: work"));
    EXPECT_EQ(group.data(ItemGroupingModel::GroupItemCountRole).toInt(), 1);
    EXPECT_FALSE(group.flags() & Qt::ItemIsEditable);

    EXPECT_FALSE(row.data(ItemModel::GroupRowRole).toBool());
    EXPECT_EQ(row.data(ItemModel::IdRole).toLongLong(), id);
    EXPECT_EQ(row.parent(), group);
    // Mapping to the source and back must return the same index, including its parent group.
    EXPECT_EQ(grouping.mapFromSource(grouping.mapToSource(row)), row);

    // Editing a group cell through the grouping moves the row to its new group.
    EXPECT_TRUE(grouping.setData(row.siblingAtColumn(colGroup), QStringLiteral("home")));
    EXPECT_EQ(table.findById(id)->group, QStringLiteral("home"));
    // "work" disappears along with its only item.
    EXPECT_EQ(tree(grouping), (QStringList{"Group: home (1 Items)", "  alpha"}));
}

TEST_F(ItemGroupingTest, CountsUseThousandsSeparators)
{
    // Adopts 1234 ready-made rows at once instead of appending them one by one. Ids run from 1 to
    // 1234, and the next id is passed as 1235 so that it cannot repeat one in use.
    QVector<ItemRecord> rows(1234);
    for (int i = 0; i < rows.size(); ++i) {
        rows[i].id = i + 1;
        rows[i].caption = QStringLiteral("item %1").arg(i);
        rows[i].group = QStringLiteral("bulk");
    }
    table.adopt(rows, rows.size() + 1);
    grouping.setGroupColumn(colGroup);
    EXPECT_EQ(grouping.index(0, 0).data().toString(), QStringLiteral("Group: bulk (1,234 Items)"));
    // The separator follows the locale passed in: German groups digits with a dot where the group
    // row above has a comma.
    EXPECT_EQ(itemCountText(0, QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("0 Items"));
    EXPECT_EQ(itemCountText(1234567, QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("1.234.567 Items"));
}

TEST_F(ItemGroupingTest, NotGroupedTheRowsStandAsTheSourceHasThem)
{
    add(QStringLiteral("alpha"), QStringLiteral("work"));
    add(QStringLiteral("beta"));
    EXPECT_FALSE(grouping.isGrouped());
    EXPECT_EQ(grouping.rowCount(), 2);
    // Ungrouped, the model is a flat list: rows have no children and none of them is a group row.
    EXPECT_FALSE(grouping.hasChildren(grouping.index(0, 0)));
    EXPECT_FALSE(grouping.isGroupRow(grouping.index(0, 0)));
    events.clear();
    add(QStringLiteral("gamma"));
    // The row is inserted at the top level, since there is no group to hold it.
    EXPECT_EQ(events, QStringList{"inserted top 2-2"});
    EXPECT_EQ(grouping.index(2, colCaption).data().toString(), QStringLiteral("gamma"));
    EXPECT_FALSE(grouping.setGroupColumn(colItemSize)); // sizes form no groups
    EXPECT_FALSE(grouping.setGroupColumn(colTimesUsed));
}

// Runs a chain of steps on one table, each starting from the tree the previous one left, so the
// steps cannot be reordered or removed singly.
TEST_F(ItemGroupingTest, ChangesMoveRowsBetweenGroupsWithoutRebuilding)
{
    const qint64 a = add(QStringLiteral("a"), QStringLiteral("work"));
    const qint64 b = add(QStringLiteral("b"), QStringLiteral("home"));
    add(QStringLiteral("c"), QStringLiteral("work"));
    grouping.setGroupColumn(colGroup);
    // At this point "home" holds b and "work" holds a and c.
    events.clear();

    // A change to make and the exact structural events it may cause; an empty list means that no
    // row may move.
    struct Step
    {
        const char *what;
        std::function<void()> run;
        QStringList events;
    };
    // Within a group, rows keep table order: a enters "home" and later "zoo" ahead of b, hence
    // position 0. A new group is inserted before the row moves into it, and an emptied one is
    // removed after the row has left, so both ends of a move exist while it happens. Removing the
    // last item of "away" is reported only as the removal of its group row.
    const Step steps[] = {
        {"append into a group", [&] { add(QStringLiteral("d"), QStringLiteral("WORK")); }, {"inserted in group 2-2"}},
        {"append a new group", [&] { add(QStringLiteral("e"), QStringLiteral("away")); }, {"inserted top 0-0"}},
        {"move into another group",
         [&] { change(a, [](ItemRecord &r) { r.group = QStringLiteral("home"); }); },
         {"moved 0 to 0"}},
        {"move into a new group",
         [&] { change(b, [](ItemRecord &r) { r.group = QStringLiteral("zoo"); }); },
         {"inserted top 3-3", "moved 1 to 0"}},
        {"a group left empty goes",
         [&] { change(a, [](ItemRecord &r) { r.group = QStringLiteral("zoo"); }); },
         {"moved 0 to 0", "removed top 1-1"}},
        {"change within the group", [&] { change(b, [](ItemRecord &r) { r.notes = QStringLiteral("n"); }); }, {}},
        {"remove the last of a group",
         [&] { table.remove(table.findByCaption(QStringLiteral("e"), Qt::CaseSensitive)); },
         {"removed top 0-0"}},
        {"remove from a group", [&] { table.remove(b); }, {"removed in group 1-1"}},
    };
    for (const Step &step : steps) {
        events.clear();
        step.run();
        EXPECT_EQ(events, step.events) << step.what;
        // The events may look right while the rows are wrong, so the whole tree is compared after
        // each step as well.
        EXPECT_EQ(tree(grouping), freshTree()) << step.what;
    }
    // d carries the group "WORK" but stands under "work", whose spelling was set earlier.
    EXPECT_EQ(tree(grouping), (QStringList{"Group: work (2 Items)", "  c", "  d", "Group: zoo (1 Items)", "  a"}));
}

// Views keep their selection and current row in persistent indexes. They survive a change of group
// only if the row is reported as moved; removing and inserting it again would invalidate them.
TEST_F(ItemGroupingTest, AMovedRowKeepsItsPersistentIndex)
{
    const qint64 a = add(QStringLiteral("a"), QStringLiteral("work"));
    add(QStringLiteral("b"), QStringLiteral("work"));
    grouping.setGroupColumn(colGroup);
    const QPersistentModelIndex row = grouping.index(0, colCaption, grouping.index(0, 0));
    ASSERT_EQ(row.data().toString(), QStringLiteral("a"));
    change(a, [](ItemRecord &r) { r.group = QStringLiteral("home"); });
    ASSERT_TRUE(row.isValid());
    EXPECT_EQ(row.data().toString(), QStringLiteral("a"));
    // The index follows the row to its new parent; here "work" still exists, with b in it.
    EXPECT_EQ(row.parent().data(ItemGroupingModel::GroupTextRole).toString(), QStringLiteral("Group: home"));
}

TEST_F(ItemGroupingTest, SearchAndColumnFiltersRemoveAndBringBackRowsInTheirGroups)
{
    // The three captions that begin with "a" go to one group, banana and cherry to the other.
    for (const char *caption : {"apple", "banana", "apricot", "cherry", "avocado"})
        add(QLatin1String(caption), caption[0] == 'a' ? QStringLiteral("a-fruit") : QStringLiteral("other"));
    grouping.setGroupColumn(colGroup);
    search.RunSearch(QStringLiteral("an"));
    // "an" occurs in banana alone, so the other group vanishes entirely instead of staying with a
    // count of 0.
    EXPECT_EQ(tree(grouping), (QStringList{"Group: other (1 Items)", "  banana"}));
    search.ClearSearch();
    EXPECT_EQ(tree(grouping), freshTree());
    filters.setColumnFilter(colCaption,
                            {{FilterEntry::Kind::Value, QStringLiteral("cherry"), {}},
                             {FilterEntry::Kind::Value, QStringLiteral("APPLE"), {}}});
    // The key "APPLE" finds "apple", and the counts cover only the rows that pass the filter.
    EXPECT_EQ(tree(grouping),
              (QStringList{"Group: a-fruit (1 Items)", "  apple", "Group: other (1 Items)", "  cherry"}));
    filters.clearColumnFilters();
    // Two group rows and five items.
    EXPECT_EQ(tree(grouping).size(), 7);
}

TEST_F(ItemGroupingTest, SortingOrdersRowsWithinGroupsAndTurnsGroupsWhenSortedByTheirColumn)
{
    // Added in the order b, c, a, so that source order differs from sorted order.
    for (const char *caption : {"b", "c", "a"})
        add(QLatin1String(caption), QStringLiteral("g1"));
    add(QStringLiteral("z"), QStringLiteral("g2"));
    grouping.setGroupColumn(colGroup);
    // Row 1 of the first group is "c" before sorting.
    const QPersistentModelIndex second = grouping.index(1, colCaption, grouping.index(0, 0));
    grouping.sort(colCaption, Qt::AscendingOrder);
    EXPECT_EQ(tree(grouping), (QStringList{"Group: g1 (3 Items)", "  a", "  b", "  c", "Group: g2 (1 Items)", "  z"}));
    EXPECT_EQ(second.data().toString(), QStringLiteral("c")); // followed its row
    // Sorting by the grouped column turns the order of the groups themselves; sorting by another
    // column, as above, leaves them in place.
    grouping.sort(colGroup, Qt::DescendingOrder);
    EXPECT_EQ(grouping.index(0, 0).data(ItemGroupingModel::GroupTextRole).toString(), QStringLiteral("Group: g2"));
    // Column -1 takes the sorting back: groups ascend again and items return to the order in which
    // they were added.
    grouping.sort(-1);
    EXPECT_EQ(tree(grouping), (QStringList{"Group: g1 (3 Items)", "  b", "  c", "  a", "Group: g2 (1 Items)", "  z"}));
}

TEST_F(ItemGroupingTest, ATableReloadRegroupsEverything)
{
    add(QStringLiteral("a"), QStringLiteral("x"));
    grouping.setGroupColumn(colGroup);
    events.clear();
    table.clear();
    // Clearing the table arrives as one reset, not as a removal for each row or group.
    EXPECT_EQ(events, QStringList{"reset"});
    EXPECT_EQ(grouping.rowCount(), 0);
    add(QStringLiteral("b"), QStringLiteral("y"));
    // The grouping column outlives the reset, so the next item is put into a group without a new
    // call to setGroupColumn.
    EXPECT_EQ(tree(grouping), (QStringList{"Group: y (1 Items)", "  b"}));
}

TEST(RelativeDaysTest, LastUsedGroupsOfASaturdayWithSundayWeeks)
{
    // Saturday 14 March 2026; the week began on Sunday 8 March.
    const RelativeDays days(QDate(2026, 3, 14), Qt::Sunday);
    // Both ends of the periods are covered: 8 March is the first day of this week, and 1 and 7
    // March bound the last one. Together with yesterday these weeks use up all of March before the
    // 14th, so no day is left for an earlier part of this month.
    const QList<std::pair<QDate, const char *>> cases = {
        {QDate(2026, 3, 15), "Future"},
        {QDate(2026, 3, 14), "Today"},
        {QDate(2026, 3, 13), "Yesterday"},
        {QDate(2026, 3, 8), "Earlier this week"},
        {QDate(2026, 3, 7), "Last week"},
        {QDate(2026, 3, 1), "Last week"},
        {QDate(2026, 2, 28), "Last month"},
        {QDate(2026, 2, 1), "Last month"},
        {QDate(2026, 1, 31), "Earlier this year"},
        {QDate(2026, 1, 1), "Earlier this year"},
        {QDate(2025, 12, 31), "Older"},
        {QDate(1899, 12, 30), "Older"},
    };
    // groupOf takes a moment, as records store it, while groupOfDay in the next test takes a whole
    // day number.
    for (const auto &[date, group] : cases)
        EXPECT_EQ(RelativeDays::groupName(days.groupOf(TableFixture::at(date))), QLatin1String(group))
            << date.toString().toStdString();
}

TEST(RelativeDaysTest, YesterdayComesBeforeLastWeekAndEarlierThisMonthCanBeEmpty)
{
    // Monday 2 March 2026 with Monday weeks: yesterday lies in last week and last month.
    const RelativeDays days(QDate(2026, 3, 2), Qt::Monday);
    EXPECT_EQ(days.groupOfDay(RelativeDays::dayNumber(QDate(2026, 3, 1))), RelativeDays::Group::Yesterday);
    // Last week ran from 23 February to 1 March, and the narrower period wins: 28 February counts
    // as last week although it is also in last month. The 22nd lies just before that week and
    // falls to last month.
    EXPECT_EQ(days.groupOfDay(RelativeDays::dayNumber(QDate(2026, 2, 28))), RelativeDays::Group::LastWeek);
    EXPECT_EQ(days.groupOfDay(RelativeDays::dayNumber(QDate(2026, 2, 22))), RelativeDays::Group::LastMonth);
    // Groups never go back in time as days get older.
    int previous = int(RelativeDays::Group::Future);
    // Starts at -1, which is tomorrow, and walks back more than two years. Group values must only
    // fall or stay equal, since a rise would split one group into two separate runs of days.
    for (int back = -1; back < 800; ++back) {
        const int group = int(days.groupOfDay(RelativeDays::dayNumber(QDate(2026, 3, 2).addDays(-back))));
        EXPECT_LE(group, previous) << back;
        previous = group;
    }
    // Values no calendar can hold still need a defined result, because converting an out-of-range
    // double to an integer is undefined in C++. Infinity gives 0, and huge values stop at 1e12.
    EXPECT_EQ(RelativeDays::dayNumber(std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(RelativeDays::dayNumber(1e300), qint64(1e12));
}

TEST_F(ItemGroupingTest, LastUsedGroupsMoveOnAcrossMidnight)
{
    clock.current = QDateTime(QDate(2026, 3, 14), QTime(23, 30));
    add(QStringLiteral("tonight"), {}, at(QDate(2026, 3, 14), QTime(23, 10)));
    add(QStringLiteral("last night"), {}, at(QDate(2026, 3, 13), QTime(22, 0)));
    add(QStringLiteral("last year"), {}, at(QDate(2025, 7, 1)));
    grouping.setGroupColumn(colLastUsed);
    // Newest first unless the table is sorted by the column.
    EXPECT_EQ(tree(grouping),
              (QStringList{"Last Used: Today (1 Items)", "  tonight", "Last Used: Yesterday (1 Items)", "  last night",
                           "Last Used: Older (1 Items)", "  last year"}));
    // Refers to the "Today" group row itself, as a view would for an expanded group.
    const QPersistentModelIndex expandedGroup = grouping.index(0, 0);

    clock.advanceSecs(3600);                                                    // Sunday 00:30: a new week as well
    EXPECT_EQ(tree(grouping)[0], QStringLiteral("Last Used: Today (1 Items)")); // nothing moves by itself
    events.clear();
    grouping.regroup();
    // Regrouping is one layout change, not a reset, so views can keep what still applies.
    EXPECT_EQ(events, QStringList{"layout"});
    // It is now Sunday 15 March and a new week. The item of the 14th is yesterday's, which takes
    // precedence over last week, while that of the 13th falls into last week.
    EXPECT_EQ(tree(grouping),
              (QStringList{"Last Used: Yesterday (1 Items)", "  tonight", "Last Used: Last week (1 Items)",
                           "  last night", "Last Used: Older (1 Items)", "  last year"}));
    EXPECT_FALSE(expandedGroup.isValid()); // "Today" is gone

    // Ascending order by last use puts the oldest period on top, the reverse of the order used
    // without sorting.
    grouping.sort(colLastUsed, Qt::AscendingOrder);
    EXPECT_EQ(grouping.index(0, 0).data(ItemGroupingModel::GroupTextRole).toString(),
              QStringLiteral("Last Used: Older"));
}

} // namespace
