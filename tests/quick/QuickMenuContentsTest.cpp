/*
 * Checks which item ids QuickMenuContentsOf picks for the last used, most used and favorite lists.
 * One test compares its answers on a large random table with the order of the table's own indexes
 * and filter. The other pins down empty and short tables and the limits put on the two counts.
 */
#include "quick/QuickMenuContents.h"

#include "store/ItemTable.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

ItemRecord itemUsed(double lastUsed, qint64 timesUsed, bool favorite)
{
    ItemRecord record;
    record.caption = QStringLiteral("item");
    record.theContent = QStringLiteral("item %1 %2\r\n").arg(lastUsed).arg(timesUsed);
    record.lastUsed = lastUsed;
    record.timesUsed = timesUsed;
    record.favorite = favorite;
    return record;
}

QList<qint64> firstOf(const QList<qint64> &ids, qsizetype count)
{
    return ids.mid(0, count);
}

// The table's own indexes sort the whole table; the menu must list what they list first,
// ties included (few distinct values make many).
TEST(QuickMenuContentsTest, ListsWhatTheTablesIndexesPutFirst)
{
    // The fixed seed makes each run use the same rows. With 2000 rows over 50 moments and 8 use
    // counts, about 40 share a moment and 250 a count, so ties reach across the cut.
    QRandomGenerator random(7);
    ItemTable table;
    for (int i = 0; i < 2000; ++i)
        table.append(itemUsed(45000 + random.bounded(50), random.bounded(8), random.bounded(10) == 0));
    for (const auto &[lastUsedCount, mostUsedCount] : {std::pair{10, 10}, {3, 25}, {25, 1}}) {
        SCOPED_TRACE(lastUsedCount);
        const QuickMenuContents contents = QuickMenuContentsOf(table, lastUsedCount, mostUsedCount);
        EXPECT_EQ(contents.lastUsed, firstOf(table.idsInIndexOrder(QStringLiteral("lastused")), lastUsedCount));
        EXPECT_EQ(contents.mostUsed, firstOf(table.idsInIndexOrder(QStringLiteral("mostused")), mostUsedCount));
        EXPECT_EQ(contents.favorites, table.idsMatchingFilter(QStringLiteral("favorite=true")));
    }
}

TEST(QuickMenuContentsTest, ShortTablesCountsOutOfRangeAndNoFavourites)
{
    ItemTable table;
    EXPECT_TRUE(QuickMenuContentsOf(table, 10, 10).lastUsed.isEmpty());
    table.append(itemUsed(45001, 1, false));
    table.append(itemUsed(45002, 5, false));
    QuickMenuContents contents = QuickMenuContentsOf(table, 3, 3);
    EXPECT_EQ(contents.lastUsed, (QList<qint64>{2, 1}));
    EXPECT_EQ(contents.mostUsed, (QList<qint64>{2, 1}));
    EXPECT_TRUE(contents.favorites.isEmpty());

    for (int i = 0; i < 40; ++i)
        table.append(itemUsed(45010 + i, i, false));
    // Counts are held between 1 and 25: with 42 rows in the table, 0 and -5 still list one item,
    // and 30 lists 25.
    EXPECT_EQ(QuickMenuContentsOf(table, 0, -5).lastUsed.size(), 1);
    EXPECT_EQ(QuickMenuContentsOf(table, 0, -5).mostUsed.size(), 1);
    EXPECT_EQ(QuickMenuContentsOf(table, 30, 99).lastUsed.size(), 25);
}

} // namespace
