/*
 * Tests the per-column filters on top of the item table: which entries a column's filter list
 * offers, and which rows remain once entries are chosen. The tests add records through the
 * fixture, set filters on its filter model and read back the captions still shown. Filters of
 * different columns and the text search narrow the rows together. Date filters depend on the
 * fixture's clock, which the tests set by hand, and follow a new day only after dayChanged is
 * called.
 */
#include "support/TableFixture.h"

#include <gtest/gtest.h>

namespace {

// Adds helpers that reduce rows and filter lists to string lists, so that an expectation can be
// written as plain text.
class ColumnFilterTest : public ::testing::Test, public TableFixture
{
protected:
    // The captions of the rows that pass, in model order; the tests compare order as well as
    // content.
    QStringList shown() const
    {
        QStringList captions;
        for (int row = 0; row < filters.rowCount(); ++row)
            captions << filters.index(row, colCaption).data().toString();
        return captions;
    }

    // The visible texts of filter entries. Filters are chosen by kind and key, which the tests
    // pass separately.
    static QStringList texts(const QList<FilterEntry> &entries)
    {
        QStringList list;
        for (const FilterEntry &entry : entries)
            list << entry.text;
        return list;
    }

    // An entry that selects one value. The third field stays empty, and the key alone has to find
    // the rows.
    static FilterEntry value(const char *key) { return {FilterEntry::Kind::Value, QString::fromUtf8(key), {}}; }
};

TEST_F(ColumnFilterTest, ValueListsAreDistinctWithoutRegardToCaseAndBlanksComeFirst)
{
    add(QStringLiteral("one"), QStringLiteral("Work"));
    add(QStringLiteral("two"), QStringLiteral("work"));
    add(QStringLiteral("three"), QString());
    add(QStringLiteral("four"), QStringLiteral("home"));
    // "Work" and "work" give one entry, spelled as in the first item. Sorting ignores case too: by
    // character code, "Work" would come before "home".
    EXPECT_EQ(texts(filters.filterList(colGroup)), (QStringList{"(Blanks)", "home", "Work"}));
    EXPECT_EQ(texts(filters.filterList(colCaption)), (QStringList{"four", "one", "three", "two"}));
    // Filter lists only where the table view has them.
    for (int column : {colContentType, colProtected, colItemSize, colTimesUsed, colID, colTheContent})
        EXPECT_TRUE(filters.filterList(column).isEmpty()) << column;
    // A column without a filter list refuses a filter and returns false.
    EXPECT_FALSE(filters.setColumnFilter(colProtected, {value("yes")}));
}

TEST_F(ColumnFilterTest, FiltersMatchWithoutRegardToCaseAndTreatEmptyAsBlank)
{
    add(QStringLiteral("one"), QStringLiteral("Work"));
    add(QStringLiteral("two"), QStringLiteral("WORK"));
    add(QStringLiteral("three"), QString());
    const qint64 four = add(QStringLiteral("four"), QStringLiteral("home"));
    // Makes "four" the only favourite, for the "favourites" case below.
    change(four, [](ItemRecord &r) { r.favorite = true; });

    struct Case
    {
        const char *name;
        int column;
        QList<FilterEntry> entries;
        QStringList shown;
    };
    // An unknown value hides every row, whereas an empty entry list means no filter and shows them
    // all. Several entries for one column are alternatives: blanks or "HOME" gives "three" and
    // "four".
    const Case cases[] = {
        {"value", colGroup, {value("work")}, {"one", "two"}},
        {"blanks", colGroup, {{FilterEntry::Kind::Blanks, {}, {}}}, {"three"}},
        {"blanks or value", colGroup, {{FilterEntry::Kind::Blanks, {}, {}}, value("HOME")}, {"three", "four"}},
        {"unknown value", colGroup, {value("nowhere")}, {}},
        {"favourites", colFavorite, {value("yes")}, {"four"}},
        {"no filter", colGroup, {}, {"one", "two", "three", "four"}},
    };
    for (const Case &c : cases) {
        // Filters of several columns add up, so the previous case's filter must go before the next
        // is set.
        filters.clearColumnFilters();
        ASSERT_TRUE(filters.setColumnFilter(c.column, c.entries));
        EXPECT_EQ(shown(), c.shown) << c.name;
    }
}

TEST_F(ColumnFilterTest, FiltersOfSeveralColumnsAndTheSearchAllApply)
{
    const qint64 a = add(QStringLiteral("apple"), QStringLiteral("fruit"));
    add(QStringLiteral("apple pie"), QStringLiteral("cake"));
    add(QStringLiteral("banana"), QStringLiteral("fruit"));
    // A note on "apple" lets the later filter for blank notes exclude it.
    change(a, [](ItemRecord &r) { r.notes = QStringLiteral("green"); });

    int changes = 0;
    // Counts filter changes only; the total at the end shows whether the search was wrongly
    // counted as one.
    QObject::connect(&filters, &ColumnFilterModel::columnFiltersChanged, [&changes] { ++changes; });
    filters.setColumnFilter(colGroup, {value("fruit")});
    EXPECT_EQ(shown(), (QStringList{"apple", "banana"}));
    search.RunSearch(QStringLiteral("APP"));
    // "apple pie" matches the search as well but is in group "cake", so the group filter still
    // hides it.
    EXPECT_EQ(shown(), QStringList{"apple"});
    // The list of one column offers what the other filters and the search let through.
    EXPECT_EQ(texts(filters.filterList(colGroup)), (QStringList{"cake", "fruit"}));
    // The group filter does apply to the caption list, which is why "apple pie" is missing here
    // though its group was offered above.
    EXPECT_EQ(texts(filters.filterList(colCaption)), QStringList{"apple"});
    filters.setColumnFilter(colNotes, {{FilterEntry::Kind::Blanks, {}, {}}});
    // Nothing passes: "apple" has a note, "apple pie" is in the wrong group and "banana" does not
    // match the search.
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(filters.filteredColumns(), (QList<int>{colGroup, colNotes}));
    filters.clearColumnFilters();
    // Clearing the column filters leaves the search in force, so "banana" stays hidden.
    EXPECT_EQ(shown(), (QStringList{"apple", "apple pie"}));
    // Two filters set and one clearing of both make three; running the search adds none.
    EXPECT_EQ(changes, 3);
}

TEST_F(ColumnFilterTest, TheLastUsedListNeverOffersTheFuture)
{
    const QStringList future = {"Tomorrow",     "Next 7 days", "Next week", "Next 14 days", "Next two weeks",
                                "Next 30 days", "Next month",  "Next year", "Future"};
    add(QStringLiteral("today"), {}, at(QDate(2026, 3, 14)));
    // An item dated after the first day tested, 14 March. Even with such an item the list must not
    // offer a future period.
    add(QStringLiteral("clock was wrong"), {}, at(QDate(2026, 4, 2)));
    add(QStringLiteral("older"), {}, at(QDate(2025, 12, 24)));
    // An ordinary day, the first and last day of a year, and a leap day, where weeks, months and
    // years meet differently.
    for (const QDate today : {QDate(2026, 3, 14), QDate(2026, 1, 1), QDate(2026, 12, 31), QDate(2024, 2, 29)}) {
        clock.current = QDateTime(today, QTime(8, 0));
        const QList<FilterEntry> list = filters.filterList(colLastUsed);
        const QStringList shownTexts = texts(list);
        for (const QString &name : future)
            EXPECT_FALSE(shownTexts.contains(name)) << name.toStdString() << " on " << today.toString().toStdString();
        for (const char *past : {"Today", "Yesterday", "Last 7 days", "This week", "Last week", "This month",
                                 "Last month", "This year", "Past"})
            EXPECT_TRUE(shownTexts.contains(QLatin1String(past))) << past;
    }
    clock.current = QDateTime(QDate(2026, 3, 14), QTime(8, 0));
    // Years, months and days of the items, newest first; days in the user's date format.
    filters.setDatePattern(QStringLiteral("dd/MM/yyyy"));
    // Skips the first 13 entries, which stand before the years. The rest has two years, three
    // months and three days for the three items, with 2 April 2026 written 02/04/2026.
    EXPECT_EQ(texts(filters.filterList(colLastUsed)).mid(13),
              (QStringList{"2026", "2025", "April 2026", "March 2026", "December 2025", "02/04/2026", "14/03/2026",
                           "24/12/2025"}));
}

TEST_F(ColumnFilterTest, RelativePeriodsMonthsAndYearsSelectTheirDaysAndMoveOnWithTheDay)
{
    // The current week began on Sunday 8 March, so 13 March belongs to this week and 7 March to
    // the last one.
    clock.current = QDateTime(QDate(2026, 3, 14), QTime(23, 0)); // Saturday; weeks begin on Sunday
    add(QStringLiteral("saturday"), {}, at(QDate(2026, 3, 14), QTime(22, 0)));
    add(QStringLiteral("friday"), {}, at(QDate(2026, 3, 13)));
    add(QStringLiteral("last saturday"), {}, at(QDate(2026, 3, 7)));
    add(QStringLiteral("february"), {}, at(QDate(2026, 2, 20)));
    add(QStringLiteral("last year"), {}, at(QDate(2025, 6, 1)));

    struct Case
    {
        FilterEntry entry;
        QStringList shown;
    };
    // The edges matter here. "Last 7 days" leaves out 7 March, exactly seven days back. "Past"
    // leaves out the whole of today, even the item used at 22:00, an hour before the clock's time.
    // A day or period key that cannot be understood matches nothing rather than everything.
    const Case cases[] = {
        {{FilterEntry::Kind::Period, "Today", {}}, {"saturday"}},
        {{FilterEntry::Kind::Period, "Yesterday", {}}, {"friday"}},
        {{FilterEntry::Kind::Period, "This week", {}}, {"saturday", "friday"}},
        {{FilterEntry::Kind::Period, "Last week", {}}, {"last saturday"}},
        {{FilterEntry::Kind::Period, "Last 7 days", {}}, {"saturday", "friday"}},
        {{FilterEntry::Kind::Period, "Last month", {}}, {"february"}},
        {{FilterEntry::Kind::Period, "Last year", {}}, {"last year"}},
        {{FilterEntry::Kind::Period, "Past", {}}, {"friday", "last saturday", "february", "last year"}},
        {{FilterEntry::Kind::Month, "2026-02", {}}, {"february"}},
        {{FilterEntry::Kind::Year, "2025", {}}, {"last year"}},
        {{FilterEntry::Kind::Day, "2026-03-13", {}}, {"friday"}},
        {{FilterEntry::Kind::Day, "not a day", {}}, {}},
        {{FilterEntry::Kind::Period, "Someday", {}}, {}},
    };
    for (const Case &c : cases) {
        filters.setColumnFilter(colLastUsed, {c.entry});
        EXPECT_EQ(shown(), c.shown) << c.entry.key.toStdString();
    }

    filters.setColumnFilter(colLastUsed, {{FilterEntry::Kind::Period, QStringLiteral("Today"), {}}});
    // 23:00 plus two hours is 01:00 on Sunday 15 March, so "Today" no longer covers the item of 14
    // March.
    clock.advanceSecs(2 * 3600);
    EXPECT_EQ(shown(), QStringList{"saturday"}); // until told that the day changed
    filters.dayChanged();
    EXPECT_TRUE(shown().isEmpty());
}

} // namespace
