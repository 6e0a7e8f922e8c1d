/*
 * Checks the text search from the pattern upwards, then the stored list of group names and the
 * changes made to a selection of items. A SearchPattern is first tried on plain strings and whole
 * records; its answers then serve as the yardstick for SearchIndex, which has to follow the same
 * changes as a plain vector of records. The filter fixture drives the search through the table and
 * its models, so that added, edited and removed rows must show up in the captions listed. The
 * group and selection tests work on the settings and the table directly.
 */
#include "support/TableFixture.h"

#include "history/ItemGroups.h"
#include "history/ItemModel.h"
#include "history/ItemSearch.h"
#include "history/SearchIndex.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

TEST(SearchPatternTest, WildcardsCaseAndLiteralCharacters)
{
    struct Case
    {
        const char *search, *field;
        bool matches;
    };
    const Case cases[] = {
        {"abc", "xxABCxx", true}, // contains, without regard to case
        {"abc", "ab c", false},
        {"a_c", "abc", true}, // "_" is one character
        {"a_c", "ac", false},
        {"a_c", "a\r\nc", false}, // CR LF is two characters
        {"a_c", "a\nc", true},
        {"a%c", "a long way to c", true}, // "%" is any run
        {"a%c", "ac", true},
        {"100%", "costs 100 euros", true},
        {"100%", "costs 10 euros", false},
        {"a.c", "abc", false}, // regular-expression characters are literal
        {"a.c", "A.C", true},
        {"(x)*[y]", "(X)*[Y]", true},
        {"c:\\temp", "C:\\TEMP\\a", true},
        {"straße", "STRASSE", false},
        {"ÄRGER", "ärger", true},
        {" two", "one two", true}, // the text is searched untrimmed
        {" two", "two", false},
        {"ab_d", "abxabcd", true}, // the first "ab" leads nowhere, a later one does
        {"a_c", "aéc", true},      // "_" is one character, however it is stored
        {"a__c", "aéc", false},
        {"a_c", "a😀c", true},
        {"_abc", "abc", false}, // "_" at either end still needs its character
        {"abc_", "abc", false},
        {"abc_", "xABCd", true},
        {"__", "a", false},
        {"%", "", true},
        {"a%b%c", "c b a", false}, // the runs between "%" in their order
        {"a%b%c", "xAxBxC", true},
        {"a_%c", "ac", false},
        {"a_%c", "a-c", true},
        {"é_%ß", "ÉxyzSS", false},
        {"é_%ß", "ÉxyzẞEnd", true},
        {"σ", "ΟΔΟΣ", true}, // letters with several cased forms
        {"Σ_", "ας1", true},
        {"k", "\u212A", true}, // the Kelvin sign folds to "k"
    };
    // Both texts are decoded from UTF-8 before matching, so "_" is measured against characters:
    // "é" takes two bytes in the literal, yet it has to satisfy "a_c" and fail "a__c".
    for (const Case &c : cases)
        EXPECT_EQ(SearchPattern(QString::fromUtf8(c.search)).matches(QString::fromUtf8(c.field)), c.matches)
            << c.search << " in " << c.field;
}

TEST(SearchPatternTest, AnyOfTheFourSearchedFieldsMatches)
{
    const QList<QPair<const char *, QString ItemRecord::*>> searched = {
        {"Caption", &ItemRecord::caption},
        {"ApplicationName", &ItemRecord::applicationName},
        {"CopiedFrom", &ItemRecord::copiedFrom},
        {"Notes", &ItemRecord::notes},
    };
    const SearchPattern pattern(QStringLiteral("abc"));
    for (const auto &[name, member] : searched) {
        // A fresh record has just one of the searched fields filled, so a hit can come from no
        // other field.
        ItemRecord record;
        record.*member = QStringLiteral("the ABC notes");
        EXPECT_TRUE(pattern.matches(record)) << name;
    }
    // Content and group hold the exact text and still give no match, because the search leaves
    // both out.
    ItemRecord notSearched;
    notSearched.theContent = QStringLiteral("abc");
    notSearched.group = QStringLiteral("abc");
    EXPECT_FALSE(pattern.matches(notSearched));
}

class ItemFilterModelTest : public ::testing::Test, public ItemModelParts
{
protected:
    // The tests refer to these items by their table positions 0, 1 and 2. "abc" occurs only in the
    // notes of item 2, and items 0 and 2 share the application "editor".
    ItemFilterModelTest()
    {
        add(QStringLiteral("Shopping list"), QStringLiteral("editor"));
        add(QStringLiteral("Invoice 100"), QStringLiteral("mail"));
        add(QStringLiteral("notes"), QStringLiteral("editor"), QStringLiteral("about the ABC project"));
    }

    void add(const QString &caption, const QString &application, const QString &notes = {})
    {
        ItemRecord record;
        record.caption = caption;
        // The content repeats the caption; as it is not searched, it adds no hits of its own.
        record.theContent = caption;
        record.applicationName = application;
        record.notes = notes;
        table.append(record);
    }

    // Reads the captions through the filter, so the lists compared in the tests check the order of
    // the rows as well as which ones pass.
    QStringList shown() const
    {
        QStringList captions;
        for (int row = 0; row < search.rowCount(); ++row)
            captions << search.index(row, colCaption).data().toString();
        return captions;
    }
};

TEST_F(ItemFilterModelTest, SearchFiltersAndClearShowsAllAgain)
{
    search.RunSearch(QStringLiteral("abc"));
    EXPECT_EQ(shown(), QStringList{QStringLiteral("notes")});
    EXPECT_TRUE(search.isSearching());

    // Found in the application name of items 0 and 2. A new search replaces the one before it:
    // narrowing the result of "abc" would have left item 2 alone.
    search.RunSearch(QStringLiteral("EDIT"));
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("Shopping list"), QStringLiteral("notes")}));

    search.ClearSearch();
    EXPECT_EQ(shown().size(), 3);
    EXPECT_FALSE(search.isSearching());
    EXPECT_TRUE(search.searchText().isEmpty());
}

TEST_F(ItemFilterModelTest, ABlankTextClearsTheSearch)
{
    // Cuts the list to one row first, so that three rows after the blank text prove a search was
    // ended.
    search.RunSearch(QStringLiteral("abc"));
    search.RunSearch(QStringLiteral("  \t"));
    EXPECT_EQ(shown().size(), 3);
    EXPECT_FALSE(search.isSearching());
}

TEST_F(ItemFilterModelTest, TableChangesAreFilteredWhileASearchIsInForce)
{
    search.RunSearch(QStringLiteral("invoice"));
    add(QStringLiteral("Invoice 101"), QStringLiteral("mail"));
    add(QStringLiteral("Receipt"), QStringLiteral("mail"));
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("Invoice 100"), QStringLiteral("Invoice 101")}));

    // The edited copy keeps its id, which ties it to the stored row. Its notes now contain the
    // word, so "Shopping list" joins the two invoices and makes three rows.
    ItemRecord renamed = table.at(0);
    renamed.notes = QStringLiteral("pay the invoice");
    table.post(renamed);
    EXPECT_EQ(shown().size(), 3);

    table.remove(table.at(1).id);
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("Shopping list"), QStringLiteral("Invoice 101")}));
}

TEST_F(ItemFilterModelTest, ANewSearchSeesItemsAddedEditedAndDeletedSinceTheLast)
{
    search.RunSearch(QStringLiteral("invoice"));
    add(QStringLiteral("Invoice 101"), QStringLiteral("mail")); // arrives during the search
    // Used again further down, after a removal and more searches. It stays right because the item
    // is entry 0 of the table, while the changes in between remove entry 1 and append behind it.
    const int shoppingRow = model.rowOfId(table.at(0).id);
    ASSERT_TRUE(model.setData(model.index(shoppingRow, colNotes), QStringLiteral("pay the INVOICE")));
    table.remove(table.at(1).id); // "Invoice 100"

    // The trailing space counts: "Invoice 101" has a space after the word, but the notes "pay the
    // INVOICE" end with it. Taking the space away again must bring "Shopping list" back, so a
    // search cannot work from the rows the last one left.
    search.RunSearch(QStringLiteral("invoice ")); // the next keystroke
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Invoice 101")});
    search.RunSearch(QStringLiteral("invoice"));
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("Shopping list"), QStringLiteral("Invoice 101")}));

    // Changes while no search is in force reach the next search as well.
    search.ClearSearch();
    // Without its notes "Shopping list" no longer contains the word, so the next search has to
    // drop it and pick up "Invoice 102".
    ASSERT_TRUE(model.setData(model.index(shoppingRow, colNotes), QString()));
    add(QStringLiteral("Invoice 102"), QStringLiteral("mail"));
    search.RunSearch(QStringLiteral("invoice"));
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("Invoice 101"), QStringLiteral("Invoice 102")}));

    // A whole new table (a load) while searching.
    QVector<ItemRecord> loaded(2);
    loaded[0].id = 1;
    loaded[0].caption = QStringLiteral("invoice from the load");
    loaded[1].id = 2;
    loaded[1].caption = QStringLiteral("receipt");
    // Replaces the whole table while "invoice" is still in force, so one of the two loaded rows
    // shows at once. The search for "RECEIPT" then has to find the other, which was hidden when it
    // arrived.
    table.adopt(loaded, 3);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("invoice from the load")});
    search.RunSearch(QStringLiteral("RECEIPT"));
    EXPECT_EQ(shown(), QStringList{QStringLiteral("receipt")});
}

// The index against the record-by-record test, through enough insertions, changes and
// removals to fill, split and empty its blocks.
TEST(SearchIndexTest, AgreesWithTheRecordsAfterEveryKindOfChange)
{
    // A fixed seed gives the same records and rows on each run, so a failure can be repeated.
    QRandomGenerator random(16);
    const QStringList words = {QStringLiteral("Apple"), QStringLiteral("orange"), QStringLiteral("Grüße"),
                               QStringLiteral("ΣΟΦΙΑ"), QStringLiteral("pear"),   QStringLiteral("1234")};
    const auto randomRecord = [&] {
        ItemRecord record;
        record.caption = words[random.bounded(words.size())] + QString::number(random.bounded(100));
        if (random.bounded(3) == 0)
            record.notes = words[random.bounded(words.size())];
        record.applicationName = random.bounded(2) ? QStringLiteral("editor") : QStringLiteral("mail");
        return record;
    };
    // "GRÜ_E" finds "Grüße", and "ange%2" needs an "orange" whose number contains a 2. "r%i%o"
    // fits no single field, but "orange7" followed by "editor" holds its letters in order, so a
    // hit running across two fields would be counted as wrong.
    const QStringList searches = {QStringLiteral("apple"), QStringLiteral("GRÜ_E"), QStringLiteral("ange%2"),
                                  QStringLiteral("σοφ"),   QStringLiteral("_"),     QStringLiteral("r%i%o")};

    // The vector mirrors the index: each change is made to both at the same row, which is what
    // makes comparing them by row number valid.
    SearchIndex index;
    QVector<ItemRecord> records;
    const auto expectAgreement = [&](const char *after) {
        // With differing row counts the comparison below would mean nothing, so this leaves the
        // lambda; the test itself goes on.
        ASSERT_EQ(index.rowCount(), records.size()) << after;
        for (const QString &text : searches) {
            const SearchPattern pattern(text);
            const SearchIndex::RowSet rows = index.matchingRows(pattern);
            // Mismatches are counted, so a broken index gives one failure per search text instead
            // of thousands.
            int wrong = 0;
            for (int row = 0; row < records.size(); ++row)
                wrong += rows.contains(row) != pattern.matches(records[row]);
            EXPECT_EQ(wrong, 0) << qPrintable(text) << " after " << after;
        }
    };

    for (int n = 0; n < 20000; ++n) // enough to be built on two threads
        records.append(randomRecord());
    // The return type is spelled out because a lambda would otherwise return a copy of each
    // record.
    index.rebuild(int(records.size()), [&](int row) -> const ItemRecord & { return records[row]; });
    expectAgreement("building");

    for (int n = 0; n < 700; ++n) {
        records.append(randomRecord());
        index.insert(int(records.size()) - 1, records.last());
    }
    expectAgreement("appends");

    for (int n = 0; n < 1200; ++n) { // one block grows past twice its size
        // Odd rounds pile 600 records up at row 10; even ones scatter the rest, with the + 1
        // allowing a row just past the end, which is an append.
        const int row = n % 2 ? 10 : random.bounded(records.size() + 1);
        records.insert(row, randomRecord());
        index.insert(row, records[row]);
    }
    expectAgreement("insertions");

    for (int n = 0; n < 500; ++n) {
        const int row = random.bounded(records.size());
        records[row] = randomRecord();
        index.replace(row, records[row]);
    }
    expectAgreement("changes");

    // Both ends of a range are removed, hence last - first + 1 for the vector: 1000 to 1100 takes
    // 101 rows. The 21900 rows present at the start leave each range within bounds when its turn
    // comes.
    for (const auto &[first, last] :
         {std::pair{1000, 1100}, std::pair{0, 0}, std::pair{0, 1500}, std::pair{3000, 15000}}) {
        records.remove(first, last - first + 1);
        index.remove(first, last);
        expectAgreement("removals");
    }
    // Has to come before the vector is cleared, since its size gives the last row.
    index.remove(0, int(records.size()) - 1);
    records.clear();
    expectAgreement("removing all");
    // An emptied index must take rows again. "%" matches whatever the random record holds.
    index.insert(0, randomRecord());
    EXPECT_TRUE(index.matchingRows(SearchPattern(QStringLiteral("%"))).contains(0));
}

TEST(GroupListTest, ANameMovesToTheHeadAndIsStoredAsCommaText)
{
    SettingsStore settings;
    GroupList groups(settings);
    groups.add(QStringLiteral("Work"));
    groups.add(QStringLiteral("my lists"));
    groups.add(QStringLiteral("Home"));
    // "Work" is already last in the list; adding it again moves it to the front instead of storing
    // it twice.
    groups.add(QStringLiteral("Work"));
    EXPECT_EQ(groups.names(),
              (QStringList{QStringLiteral("Work"), QStringLiteral("Home"), QStringLiteral("my lists")}));
    EXPECT_EQ(settings.readString(QStringLiteral("General Settings"), QStringLiteral("Groups"), {}),
              QStringLiteral("Work,Home,\"my lists\""));

    // The empty name is not added and the long one is cut to 50 characters, so three names become
    // four.
    groups.add(QString());
    groups.add(QString(60, QLatin1Char('x')));
    EXPECT_EQ(groups.names().size(), 4);
    EXPECT_EQ(groups.names().first(), QString(50, QLatin1Char('x')));

    // A line break would start a line of its own in the settings file.
    EXPECT_NO_THROW(groups.add(QStringLiteral("a\nQuillonActive=0")));
    EXPECT_EQ(groups.names().size(), 4);
}

class SelectionTest : public ::testing::Test
{
protected:
    SelectionTest()
    {
        for (int n = 0; n < 3; ++n) {
            ItemRecord record;
            record.caption = QStringLiteral("item %1").arg(n);
            record.theContent = record.caption;
            ids << table.append(record);
        }
        // Connected after the items are appended, so the list holds just the changes a test makes
        // itself.
        QObject::connect(&table, &ItemTable::rowChanged, [this](qint64 id) { posted << id; });
    }

    ItemTable table;
    QList<qint64> ids;
    QList<qint64> posted;
};

TEST_F(SelectionTest, GroupNamesAreSetCutAndClearedOnTheSelection)
{
    // No item has the id 999; it is passed over and left out of the count.
    EXPECT_EQ(SetGroupOnSelection(table, {ids[0], ids[2], 999}, QString(55, QLatin1Char('g'))), 2);
    EXPECT_EQ(table.at(0).group, QString(50, QLatin1Char('g')));
    EXPECT_TRUE(table.at(1).group.isEmpty());
    EXPECT_EQ(posted, (QList<qint64>{ids[0], ids[2]}));

    posted.clear();
    // Item 1 has no group to clear, so it is neither counted nor announced, though its id is in
    // the selection.
    EXPECT_EQ(SetGroupOnSelection(table, ids, QString()), 2); // "Clear Group"
    EXPECT_TRUE(table.at(0).group.isEmpty());
    EXPECT_EQ(posted, (QList<qint64>{ids[0], ids[2]}));
}

TEST_F(SelectionTest, FlagsAreSetOnlyWhereTheyChangeAndToggled)
{
    for (ItemFlag flag : {ItemFlag::Protected, ItemFlag::Favorite}) {
        const auto value = [&](int row) {
            return flag == ItemFlag::Protected ? table.at(row).isProtected : table.at(row).favorite;
        };
        // Drops what the pass for the previous flag announced, since the count below is for this
        // flag.
        posted.clear();
        EXPECT_EQ(SetFlagOnSelection(table, {ids[0], ids[1]}, flag, true), 2);
        EXPECT_EQ(SetFlagOnSelection(table, {ids[0], ids[1]}, flag, true), 0);
        EXPECT_EQ(posted.size(), 2);
        EXPECT_TRUE(value(0) && value(1) && !value(2));

        // The result tells whether the item was found, not the new state of the flag: it is true
        // for switching on and for switching off, and false for id 999.
        EXPECT_TRUE(ToggleFlag(table, ids[2], flag));
        EXPECT_TRUE(value(2));
        EXPECT_TRUE(ToggleFlag(table, ids[2], flag));
        EXPECT_FALSE(value(2));
        EXPECT_FALSE(ToggleFlag(table, 999, flag));

        // Items 0 and 1 still have the flag and item 2 was toggled back, so two change. This also
        // leaves the items clear for the next flag.
        EXPECT_EQ(SetFlagOnSelection(table, ids, flag, false), 2);
    }
    EXPECT_FALSE(table.at(0).isProtected || table.at(0).favorite);
}

} // namespace
