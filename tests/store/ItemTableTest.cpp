/*
 * Checks the in-memory item table and its record helpers: how IDs are given out, how long values
 * are cut, and how rows are ordered, filtered, searched and removed. Tests fill a table through
 * append(), change it through post(), remove() or adopt(), then ask it by ID, content or index
 * order. Rows stay in ID order, and the content lookup must follow each kind of change. The helper
 * tests cover content type codes, picture extensions and conversions between variants and record
 * fields.
 */
#include "common/TuckloError.h"
#include "store/ItemTable.h"
#include "support/CaseNames.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// Counts how often a signal of the table fires.
template <typename Signal>
int *countSignal(ItemTable &table, Signal signal)
{
    // The counter lives on the heap so that the returned pointer stays valid for as long as the
    // table does. It is freed when the table emits destroyed, so it must not be read after that.
    auto *count = new int(0);
    // The lambda takes no parameters, which Qt accepts for a signal with arguments, so one helper
    // fits every signal of the table.
    QObject::connect(&table, signal, &table, [count] { ++*count; });
    QObject::connect(&table, &QObject::destroyed, [count] { delete count; });
    return count;
}

// The caption is the first 20 characters of the content. The ID is left at its default because
// append() assigns one.
ItemRecord item(const QString &content, double lastUsed = 0, qint64 timesUsed = 0)
{
    ItemRecord record;
    record.theContent = content;
    record.caption = content.left(20);
    record.lastUsed = lastUsed;
    record.timesUsed = timesUsed;
    return record;
}

TEST(ItemTable, AppendAssignsIncreasingIdsAndIgnoresTheGivenOne)
{
    ItemTable table;
    const int *appended = countSignal(table, &ItemTable::rowAppended);
    ItemRecord first = item(QStringLiteral("a"));
    // append() must overwrite this; otherwise the first row would get ID 99.
    first.id = 99;
    EXPECT_EQ(table.append(first), 1);
    EXPECT_EQ(table.append(item(QStringLiteral("b"))), 2);
    // Removes the row with the highest ID. A table that took the largest present ID plus one would
    // hand out 2 again.
    table.remove(2);
    EXPECT_EQ(table.append(item(QStringLiteral("c"))), 3) << "IDs are never reused";
    EXPECT_EQ(*appended, 3);
    EXPECT_EQ(table.nextId(), 4);
}

struct CutCase
{
    const char *name;
    int column;
    // Counted in QString characters, which are UTF-16 units.
    int limit;
};

class ColumnSizes : public ::testing::TestWithParam<CutCase>
{};

TEST_P(ColumnSizes, LongerValuesAreCutOnAppendAndPost)
{
    const CutCase c = GetParam();
    ItemTable table;
    // For a limit of 50 this appends 49, 50, 51 and 150 characters, covering both sides of the
    // boundary and a value far beyond it.
    for (int length : {c.limit - 1, c.limit, c.limit + 1, c.limit * 3}) {
        ItemRecord record = item(QStringLiteral("x"));
        setFieldValue(record, c.column, QString(length, QLatin1Char('w')));
        const qint64 id = table.append(record);
        EXPECT_EQ(fieldValue(*table.findById(id), c.column).toString().size(), std::min(length, c.limit))
            << c.name << " appended with " << length;
        // record still lacks the ID that append() gave to the stored row; post() needs it to find
        // the row. The text is then set directly through the member, so the full length reaches
        // post().
        record.id = id;
        *textMember(record, c.column) = QString(length + 5, QLatin1Char('v'));
        table.post(record);
        // The posted text is five longer, so even the shortest case passes the limit: 49 + 5 = 54
        // is cut to 50. This shows that post() cuts by itself and does not rely on append().
        EXPECT_EQ(fieldValue(*table.findById(id), c.column).toString().size(), std::min(length + 5, c.limit))
            << c.name << " posted";
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, ColumnSizes,
                         ::testing::Values(CutCase{"Caption", colCaption, 255},
                                           CutCase{"CopiedFrom", colCopiedFrom, 255}, CutCase{"Group", colGroup, 50},
                                           CutCase{"ApplicationName", colApplicationName, 100},
                                           CutCase{"Notes", colNotes, 1000}),
                         caseName);

TEST(ItemTable, ContentIsNeverCutAndACutKeepsSurrogatePairsWhole)
{
    ItemTable table;
    ItemRecord record = item(QString(70000, QLatin1Char('c')));
    // A non-BMP character straddling position 255: dropped whole rather than halved.
    record.caption = QString(254, QLatin1Char('a')) + QString::fromUcs4(U"\U0001F600") + QStringLiteral("tail");
    // The emoji takes two UTF-16 units, at positions 254 and 255. A plain cut to 255 would keep
    // only the first half, which is no valid character, so the caption ends up with 254.
    const ItemRecord *stored = table.findById(table.append(record));
    EXPECT_EQ(stored->theContent.size(), 70000);
    EXPECT_EQ(stored->caption, QString(254, QLatin1Char('a')));
}

TEST(ItemTable, IndexOrdersAreStableAndAppendOrderIsTheDefault)
{
    ItemTable table;
    // lastUsed, timesUsed: ties on both keys to show stability.
    const QList<QPair<double, qint64>> rows = {{5, 1}, {3, 7}, {5, 7}, {1, 1}, {3, 2}};
    for (const auto &[lastUsed, timesUsed] : rows)
        table.append(item(QStringLiteral("x"), lastUsed, timesUsed));

    // An empty index name means append order, which is the order of the IDs.
    EXPECT_EQ(table.idsInIndexOrder(QString()), (QList<qint64>{1, 2, 3, 4, 5}));
    // Least recently used first: day 1, then the two of day 3, then the two of day 5. Rows 2 and 5
    // tie and keep append order.
    EXPECT_EQ(table.idsInIndexOrder(QStringLiteral("checklimits")), (QList<qint64>{4, 2, 5, 1, 3}));
    // Most recent first. Ties still run in append order, 1 before 3, so this is not simply the
    // list above reversed.
    EXPECT_EQ(table.idsInIndexOrder(QStringLiteral("LastUsed")), (QList<qint64>{1, 3, 2, 5, 4}));
    // By falling timesUsed. Rows 2 and 3 both have 7 uses, and 2 comes first although row 3 was
    // used later, so the last use does not break ties here.
    EXPECT_EQ(table.idsInIndexOrder(QStringLiteral("mostused")), (QList<qint64>{2, 3, 5, 1, 4}));
    EXPECT_THROW(table.idsInIndexOrder(QStringLiteral("newest")), TuckloError);
}

TEST(ItemTable, Filters)
{
    ItemTable table;
    // Rows 1 to 4 get days 45001 to 45004. The even ones are favorites, the first two belong to
    // "work" and the others to "it's".
    for (int i = 1; i <= 4; ++i) {
        ItemRecord record = item(QStringLiteral("x"), 45000 + i);
        record.favorite = i % 2 == 0;
        record.group = i < 3 ? QStringLiteral("work") : QStringLiteral("it's");
        table.append(record);
    }
    // Field names match in any case and spaces around the parts do not matter. A quote inside a
    // text value is doubled. A valid filter without matches gives an empty list, not an error.
    const QList<QPair<QString, QList<qint64>>> cases = {
        {QStringLiteral("favorite=true"), {2, 4}},     {QStringLiteral("FAVORITE = false"), {1, 3}},
        {QStringLiteral("lastused < 45003"), {1, 2}},  {QStringLiteral("  LastUsed<45002.5  "), {1, 2}},
        {QStringLiteral("lastused >= 45003"), {3, 4}}, {QStringLiteral("lastused < 1"), {}},
        {QStringLiteral("group = 'it''s'"), {3, 4}},   {QStringLiteral("group <> 'work'"), {3, 4}},
    };
    for (const auto &[expression, expected] : cases)
        EXPECT_EQ(table.idsMatchingFilter(expression), expected) << expression.toStdString();

    // Each of these must be refused as a whole: unknown fields, missing or wrongly typed values,
    // text after the value, an unclosed quote, and comparing a boolean with "<". An empty
    // expression is an error too, not a filter that lets everything through.
    for (const char *bad :
         {"", "favorite", "favorite=", "favorite=yes", "favourite=true", "lastused < abc", "lastused < 5 extra",
          "favorite < true", "group = 'open", "group = work", "lastused = 'x'", "lastused => 5", "= true"})
        EXPECT_THROW(table.idsMatchingFilter(QString::fromLatin1(bad)), TuckloError) << bad;
}

TEST(ItemTable, SearchesByValue)
{
    ItemTable table;
    ItemRecord record = item(QStringLiteral("1"));
    record.caption = QStringLiteral("Report.PDF");
    record.copiedFrom = QStringLiteral("/home/u/Docs/");
    record.contentType = 9;
    // Appended first so that the searched row is not at position 0, where a wrong row number could
    // pass.
    table.append(item(QStringLiteral("0")));
    const qint64 id = table.append(record);

    EXPECT_EQ(table.findByCaption(QStringLiteral("report.pdf"), Qt::CaseInsensitive), id);
    // 0 means not found, which is unambiguous because IDs start at 1.
    EXPECT_EQ(table.findByCaption(QStringLiteral("report.pdf"), Qt::CaseSensitive), 0);
    EXPECT_EQ(table.findByCaption(QStringLiteral("Report.PDF"), Qt::CaseSensitive), id);
    // Both parts are compared without regard to case, and both must match.
    EXPECT_EQ(table.findByCaptionAndCopiedFrom(QStringLiteral("REPORT.pdf"), QStringLiteral("/HOME/u/docs/")), id);
    EXPECT_EQ(table.findByCaptionAndCopiedFrom(QStringLiteral("Report.PDF"), QStringLiteral("/elsewhere/")), 0);
    EXPECT_EQ(table.findByContentType(9), QList<qint64>{id});
    EXPECT_EQ(table.rowOfId(id), 1);
    // A row number can be 0, so here the sign for not found is -1.
    EXPECT_EQ(table.rowOfId(id + 1), -1);
}

TEST(ItemTable, ContentIndexFollowsEveryChange)
{
    ItemTable table;
    const QString a = QStringLiteral("alpha\r\n");
    const QString b = QStringLiteral("beta\r\n");
    const qint64 first = table.append(item(a));
    // Two rows may hold the same content; the lookup returns all of them, in ID order.
    const qint64 second = table.append(item(a));
    const qint64 third = table.append(item(b));
    EXPECT_EQ(table.findByContent(a), (QList<qint64>{first, second}));
    EXPECT_TRUE(table.findByContent(QStringLiteral("alpha")).isEmpty()) << "exact content only";

    // This is a copy, so the table and its content lookup change only when it is posted.
    ItemRecord changed = *table.findById(first);
    changed.theContent = b;
    table.post(changed);
    EXPECT_EQ(table.findByContent(a), QList<qint64>{second});
    // The changed row comes before third because the result follows IDs, not the order in which
    // rows gained the content.
    EXPECT_EQ(table.findByContent(b), (QList<qint64>{first, third}));

    table.remove(third);
    EXPECT_EQ(table.findByContent(b), QList<qint64>{first});

    // Unknown IDs are skipped and the return value counts only rows really removed.
    EXPECT_EQ(table.removeMany({first, 777}), 1);
    EXPECT_TRUE(table.findByContent(b).isEmpty());

    QVector<ItemRecord> rows{item(b), item(a)};
    rows[0].id = 10;
    rows[1].id = 12;
    // Replaces all rows, so the old row second no longer turns up for the same text. The given IDs
    // are kept, gaps included, and 13 becomes the next ID.
    table.adopt(rows, 13);
    EXPECT_EQ(table.findByContent(a), QList<qint64>{12});
    EXPECT_EQ(table.findByContent(b), QList<qint64>{10});
    EXPECT_EQ(table.nextId(), 13);

    table.clear();
    EXPECT_TRUE(table.findByContent(a).isEmpty());
    // clear() starts the numbering again at 1; other tests rely on that when they reuse one table
    // for several cases.
    EXPECT_EQ(table.nextId(), 1);
}

TEST(ItemTable, RemoveManyKeepsOrderAndAnnouncesEachRow)
{
    ItemTable table;
    for (int i = 0; i < 10; ++i)
        table.append(item(QString::number(i)));
    const int *deleted = countSignal(table, &ItemTable::rowDeleted);
    // IDs 1 to 10 exist, so 42 matches nothing and four rows go, among them the first, the last
    // and two neighbours. The signal fires once per removed row, not once per call.
    EXPECT_EQ(table.removeMany({1, 4, 5, 10, 42}), 4);
    EXPECT_EQ(*deleted, 4);
    EXPECT_EQ(table.idsInIndexOrder(QString()), (QList<qint64>{2, 3, 6, 7, 8, 9}));
    // Row numbers close up after the removal: 2 and 3 now stand before 6.
    EXPECT_EQ(table.rowOfId(6), 2);
}

TEST(ItemTable, AdoptRefusesRowsOutOfIdOrder)
{
    ItemTable table;
    QVector<ItemRecord> rows{item(QStringLiteral("a")), item(QStringLiteral("b"))};
    rows[0].id = 5;
    // IDs must strictly increase, so a duplicate is refused. The next ID, 6, is higher than both
    // and gives no other reason for the error.
    rows[1].id = 5;
    EXPECT_THROW(table.adopt(rows, 6), TuckloError);
}

TEST(ItemRecordHelpers, FileLikeAndPictureTests)
{
    // Codes 1, 3 and everything tried above 6 count as file-like.
    for (qint32 code : {1, 3, 7, 250})
        EXPECT_TRUE(isFileLike(code)) << code;
    for (qint32 code : {0, 2, 4, 5, 6})
        EXPECT_FALSE(isFileLike(code)) << code;
    // Only the last extension counts, in any case, and nothing needs to stand before the dot.
    // Without a dot, "png" is just a name.
    for (const char *caption : {"a.PNG", "b.jpeg", "c.d.emf", ".ico"})
        EXPECT_TRUE(hasPictureExtension(QString::fromLatin1(caption))) << caption;
    for (const char *caption : {"a.png.txt", "png", "a.jpg-File.zip", ""})
        EXPECT_FALSE(hasPictureExtension(QString::fromLatin1(caption))) << caption;
}

TEST(ItemRecordHelpers, ColumnsByNameAndConversions)
{
    EXPECT_EQ(itemTableFields().size(), ItemColumnCount);
    EXPECT_EQ(itemColumnByName(QStringLiteral("thecontent")), colTheContent);
    // -1 marks a column the item table does not have.
    EXPECT_EQ(itemColumnByName(QStringLiteral("ReminderMinutesBefore")), -1);

    ItemRecord record;
    setFieldValue(record, colTimesUsed, QStringLiteral("12"));
    setFieldValue(record, colFavorite, QStringLiteral("true"));
    // A fraction is dropped, not rounded, so 7.9 becomes 7.
    setFieldValue(record, colContentType, 7.9);
    // Day numbers count from 30 December 1899, so 1 January 1900 is day 2 and noon adds a half:
    // 2.5.
    setFieldValue(record, colLastUsed, QDateTime(QDate(1900, 1, 1), QTime(12, 0)));
    setFieldValue(record, colCaption, 42);
    EXPECT_EQ(record.timesUsed, 12);
    EXPECT_TRUE(record.favorite);
    EXPECT_EQ(record.contentType, 7);
    EXPECT_DOUBLE_EQ(record.lastUsed, 2.5);
    EXPECT_EQ(record.caption, QStringLiteral("42"));
}

} // namespace
