/*
 * Runs the limits on the item history, by count, by size and by age, against a real data folder
 * and a table stored on disk. A test adds text or file items with chosen last-used days, applies a
 * limit, then compares the rows in memory, the rows read back from disk and the copies left in the
 * folder. CheckLimits removes the least recently used items until there is room; PurgeOldItems
 * removes those before a cutoff day. Both pass over protected items and items whose copy cannot be
 * deleted, and the latter are reported through the notices.
 */
#include "common/DateTimeNumber.h"
#include "common/TuckloError.h"
#include "store/ContainerStore.h"
#include "store/ItemFiles.h"
#include "store/ItemTable.h"
#include "store/RetentionLimits.h"
#include "support/RecordingNotices.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A data folder with its settings folder, and an item table kept on disk there.
class RetentionLimitsTest : public ::testing::Test
{
protected:
    // Runs after all members exist, with the settings folder already created. Tests then change
    // the table only, and the store brings the changes to disk.
    RetentionLimitsTest() { store.load(); }

    // A text item last used at the given day number.
    qint64 addText(const QString &text, double lastUsed, bool isProtected = false)
    {
        // The content type stays at its default, so the item has no copy in the data folder and
        // removing it frees no stored file.
        ItemRecord row;
        row.caption = text;
        row.theContent = text + QStringLiteral("\r\n");
        row.lastUsed = lastUsed;
        row.isProtected = isProtected;
        return table.append(row);
    }

    // A file item with a stored copy of kilobytes KB in the data folder (zipped or plain).
    qint64 addFile(const QString &name, double lastUsed, int kilobytes = 1, bool isProtected = false)
    {
        // Follows the zip setting at the moment of the call, so a test must set copies.zipFolder
        // before adding files.
        const QString stored = copies.zipFolder ? zippedFileName(name) : name;
        // The bytes are filler even under an archive name; the limits look at names and sizes, so
        // no real archive is needed.
        TestEnvironment::writeFile(dataFolder + stored, QByteArray(kilobytes * 1024, 'x'));
        ItemRecord row;
        row.caption = name;
        // Differs from the place of the stored copy. The copy is found through the caption, not
        // through this path.
        row.theContent = QStringLiteral("/elsewhere/") + name;
        row.contentType = ctFirstOwnIcon;
        row.lastUsed = lastUsed;
        row.isProtected = isProtected;
        return table.append(row);
    }

    // Takes the name on disk, so a zipped copy is asked for with its suffix.
    bool stored(const QString &name) const { return QFileInfo::exists(dataFolder + name); }

    // In row order, which is ID order, and not in order of last use.
    QList<qint64> ids() const
    {
        QList<qint64> result;
        for (const ItemRecord &row : table.rows())
            result.append(row.id);
        return result;
    }

    // Reads the stored files afresh instead of asking the store, so it shows what another start of
    // the program would find.
    QList<qint64> idsOnDisk() const
    {
        QList<qint64> result;
        for (const ItemRecord &row : readStoredTable(settingsFolder).rows)
            result.append(row.id);
        return result;
    }

    // Members are initialised in the order written here and each uses the ones above: the paths
    // need root, copies needs the data folder, and store needs table and the settings folder.
    // Destruction runs in reverse, so store goes before table and the folder goes last. Changing
    // the order would break this.
    QTemporaryDir root{TestEnvironment::homeFolder() + QStringLiteral("/limits-XXXXXX")};
    QString dataFolder = root.path() + QStringLiteral("/data/");
    // Creates the folder as part of initialisation, which also creates the data folder above it,
    // so both exist before store is built.
    QString settingsFolder = [this] {
        const QString folder = dataFolder + QStringLiteral("QuillonSettings/");
        QDir().mkpath(folder);
        return folder;
    }();
    // Starts with plain storing; tests switch zipFolder where they need archives.
    StoredCopies copies{dataFolder, false};
    RecordingNotices notices;
    ItemTable table;
    ContainerStore store{table, settingsFolder};
};

TEST_F(RetentionLimitsTest, CountLimitLeavesRoomForOneMoreDeletingTheLeastRecentlyUsed)
{
    // Ages differ from the append order: the index, not the ID, decides.
    const double ages[] = {105, 101, 109, 103, 100, 108, 102, 107, 104, 106};
    for (double age : ages)
        addText(QStringLiteral("item %1").arg(age), age);

    // A limit of 10 leaves 9 so that the next item fits without exceeding it. Only one row has to
    // go: ID 5, last used on day 100. The 0 switches the size limit off.
    CheckLimits(table, copies, 10, 0, notices);

    EXPECT_EQ(table.count(), 9);
    EXPECT_EQ(ids(), (QList<qint64>{1, 2, 3, 4, 6, 7, 8, 9, 10})) << "the one used at day 100 goes";
    // The store was not passed to CheckLimits, yet the disk agrees, because the store follows the
    // table's changes.
    EXPECT_EQ(idsOnDisk(), ids());

    CheckLimits(table, copies, 3, 0, notices);
    EXPECT_EQ(ids(), (QList<qint64>{3, 6})) << "days 108 and 109 stay";
}

TEST_F(RetentionLimitsTest, CountLimitCases)
{
    const struct
    {
        const char *name;
        int limitItems;
        // The position also gives the ID, counted from 1, since the table is cleared before each
        // case.
        QList<bool> protectedFlags; // one item per flag, oldest first
        // With limit 3 and five items, two should remain. Only IDs 3 and 5 are unprotected, so
        // three stay: protection wins over the limit, and the check ends there.
        QList<qint64> remaining;
    } cases[] = {
        {"room already", 5, {false, false, false}, {1, 2, 3}},
        {"exactly N - 1", 4, {false, false, false}, {1, 2, 3}},
        {"no limit", 0, {false, false, false}, {1, 2, 3}},
        {"negative is no limit", -2, {false, false, false}, {1, 2, 3}},
        {"protected are passed over", 3, {true, true, false, true, false}, {1, 2, 4}},
        {"only protected left", 1, {true, false, true}, {1, 3}},
        {"limit of one empties the table", 1, {false, false}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        table.clear();
        // Last-used days rise from 200, so the items are already in deletion order.
        for (int i = 0; i < c.protectedFlags.size(); ++i)
            addText(QStringLiteral("t%1").arg(i), 200 + i, c.protectedFlags[i]);
        CheckLimits(table, copies, c.limitItems, 0, notices);
        EXPECT_EQ(ids(), c.remaining);
    }
}

TEST_F(RetentionLimitsTest, ItemsUsedAtTheSameMomentGoInAppendOrder)
{
    addText(QStringLiteral("newer"), 300);
    addText(QStringLiteral("first"), 100);
    addText(QStringLiteral("second"), 100);
    // Room for one more under 3 means two stay. IDs 2 and 3 share day 100, and 2 goes because it
    // was appended first.
    CheckLimits(table, copies, 3, 0, notices);
    EXPECT_EQ(ids(), (QList<qint64>{1, 3}));
}

TEST_F(RetentionLimitsTest, DeletedItemsTakeTheirStoredCopiesButNotOthers)
{
    // The folder is not emptied between the two rounds; the suffix makes the second round look at
    // the archives only.
    for (bool zip : {false, true}) {
        SCOPED_TRACE(zip ? "zipped" : "plain");
        copies.zipFolder = zip;
        table.clear();
        const QString suffix = zip ? QStringLiteral("-File.zip") : QString();
        addFile(QStringLiteral("old.txt"), 100);
        addFile(QStringLiteral("kept.txt"), 101, 1, true);
        addFile(QStringLiteral("new.txt"), 102);
        // A limit of 1 asks for an empty table, so both unprotected items go and just the
        // protected one remains.
        CheckLimits(table, copies, 1, 0, notices);
        EXPECT_FALSE(stored(QStringLiteral("old.txt") + suffix));
        EXPECT_FALSE(stored(QStringLiteral("new.txt") + suffix));
        EXPECT_TRUE(stored(QStringLiteral("kept.txt") + suffix));
        EXPECT_EQ(ids().size(), 1);
    }
}

TEST_F(RetentionLimitsTest, SizeLimitDeletesOldestUntilTheDataFolderFits)
{
    addFile(QStringLiteral("a.bin"), 100, 40);
    addFile(QStringLiteral("b.bin"), 101, 40);
    addText(QStringLiteral("text"), 99, true);
    addFile(QStringLiteral("c.bin"), 102, 40);

    // Removing a.bin brings the copies down to 80 KB, which leaves 10 KB for the settings files,
    // so the deletion stops there. The text item is older still but protected, so it is passed
    // over.
    CheckLimits(table, copies, 0, 90, notices); // 120 KB of copies plus the small settings files
    EXPECT_EQ(ids(), (QList<qint64>{2, 3, 4}));
    EXPECT_FALSE(stored(QStringLiteral("a.bin")));

    // A second call with nothing over the limit must change nothing.
    CheckLimits(table, copies, 0, 90, notices);
    EXPECT_EQ(ids(), (QList<qint64>{2, 3, 4})) << "already within the limit";
}

TEST_F(RetentionLimitsTest, SizeLimitBelowTheSettingsFolderDeletesEveryUnprotectedItem)
{
    // These 8 KB count towards the size but belong to no item. With a limit of 4 KB no deletion
    // can reach the goal, so the run must end when no unprotected item is left.
    TestEnvironment::writeFile(settingsFolder + QStringLiteral("QuillonSettings.stm"), QByteArray(8 * 1024, 's'));
    addText(QStringLiteral("one"), 100);
    addText(QStringLiteral("two"), 101, true);
    addFile(QStringLiteral("three.txt"), 102);
    CheckLimits(table, copies, 0, 4, notices);
    EXPECT_EQ(ids(), (QList<qint64>{2}));
    EXPECT_FALSE(stored(QStringLiteral("three.txt")));
}

TEST_F(RetentionLimitsTest, BothLimitsMustLeaveRoom)
{
    const struct
    {
        const char *name;
        int limitItems;
        int limitKB;
        int remaining;
    } cases[] = {
        {"count decides", 3, 1000, 2},
        {"size decides", 10, 90, 2},
        {"both fit", 5, 1000, 4},
    };
    // Four copies of 30 KB make 120 KB. Limit 3 leaves 2 items. Limit 90 KB also leaves 2, since
    // three copies are exactly 90 KB and the settings files come on top. In the last case 4 items
    // are just one below 5.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        table.clear();
        for (int i = 0; i < 4; ++i)
            addFile(QStringLiteral("f%1.bin").arg(i), 100 + i, 30);
        CheckLimits(table, copies, c.limitItems, c.limitKB, notices);
        EXPECT_EQ(table.count(), c.remaining);
    }
}

TEST_F(RetentionLimitsTest, TheSizeLimitMeasuresTheHistoryNotWhatLiesBesideIt)
{
    // Beside two items of 30 KB lies one big file; only a file of the history makes the
    // limit delete them.
    const struct
    {
        const char *name;
        QString path; // below the data folder
        // True if the file's size must be part of the measured total.
        bool counts;
    } cases[] = {
        {"moved-aside container", QStringLiteral("QuillonSettings/ClipboardContainer.stm.damaged-20260314-092653"),
         false},
        {"moved-aside journal", QStringLiteral("QuillonSettings/ClipboardContainer.journal.damaged-20260314-0926-2"),
         false},
        {"unfinished copy", QStringLiteral(".tucklo-copy-a1b2c3.partial"), false},
        {"unfinished version", QStringLiteral("QuillonSettings/Versions/.tucklo-copy-d4e5f6.partial"), false},
        {"preview working copy", QStringLiteral("QuillonSettings/Temp/preview.pdf"), false},
        {"unpacked for a copy back", QStringLiteral("QuillonSettings/unziptoclip/report.docx"), false},
        {"a version", QStringLiteral("QuillonSettings/Versions/0;a.bin"), true},
        {"a copy without an item", QStringLiteral("orphan.bin"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        table.clear();
        addFile(QStringLiteral("a.bin"), 100, 30);
        addFile(QStringLiteral("b.bin"), 101, 30);
        // The two items take 60 KB of the 100 allowed, so they fit alone. Once these 300 KB count,
        // deleting both items still does not reach the limit, so both go; that is why the expected
        // number is 0 or 2, never 1.
        TestEnvironment::writeFile(dataFolder + c.path, QByteArray(300 * 1024, 'd'));

        CheckLimits(table, copies, 0, 100, notices);

        EXPECT_EQ(table.count(), c.counts ? 0 : 2);
        // Also checks that CheckLimits left the file in place, whether it counted or not. It must
        // go now, or it would add to the size in the next case.
        ASSERT_TRUE(QFile::remove(dataFolder + c.path));
    }
}

class PurgeOldItemsTest : public RetentionLimitsTest
{
protected:
    // 14 March 2026, 09:26 local time.
    const QDateTime now{QDate(2026, 3, 14), QTime(9, 26, 53)};
    // Turns a day and time in March 2026 into the day number that lastUsed holds.
    double at(int day, int hour, int minute = 0) const
    {
        return DateTimeNumber::fromDateTime(QDateTime(QDate(2026, 3, day), QTime(hour, minute)));
    }
};

TEST_F(PurgeOldItemsTest, DeletesUnprotectedItemsUsedBeforeMidnightMinusTheDays)
{
    addText(QStringLiteral("late on the 12th"), at(12, 23, 59));
    addText(QStringLiteral("exactly at the cutoff"), at(13, 0));
    addFile(QStringLiteral("old.txt"), at(1, 8));
    addFile(QStringLiteral("old but protected.txt"), at(1, 8), 1, true);
    addText(QStringLiteral("yesterday morning"), at(13, 10));
    addText(QStringLiteral("today"), at(14, 9));

    // The cutoff is midnight at the start of today minus one day: 13 March, 00:00. An item used at
    // 23:59 on the 12th goes, while one at exactly midnight stays because the comparison is
    // strict. The time of now, 09:26, plays no part.
    PurgeOldItems(table, &store, copies, 1, now, notices);

    EXPECT_EQ(ids(), (QList<qint64>{2, 4, 5, 6}));
    EXPECT_FALSE(stored(QStringLiteral("old.txt")));
    EXPECT_TRUE(stored(QStringLiteral("old but protected.txt")));
    EXPECT_EQ(idsOnDisk(), ids());
}

TEST_F(PurgeOldItemsTest, ZeroOrNegativeDaysKeepEverything)
{
    // Day 1 is far older than any real cutoff, so it would go if 0 or -3 were taken as a number of
    // days.
    addText(QStringLiteral("ancient"), 1);
    PurgeOldItems(table, &store, copies, 0, now, notices);
    PurgeOldItems(table, &store, copies, -3, now, notices);
    EXPECT_EQ(table.count(), 1);
}

TEST_F(PurgeOldItemsTest, DeletionsReachTheDiskAsOneBatchAtTheEnd)
{
    for (int day = 1; day <= 5; ++day)
        addText(QStringLiteral("day %1").arg(day), at(day, 12));
    addText(QStringLiteral("today"), at(14, 9));
    // Begins at -1, so the check below also fails if no rowDeleted signal arrives at all.
    int storedDuringDeletion = -1;
    // Connected after the items were added and run inside each deletion, so it sees the disk as it
    // is in the middle of the purge.
    QObject::connect(&table, &ItemTable::rowDeleted, &table,
                     [&] { storedDuringDeletion = std::max(storedDuringDeletion, int(idsOnDisk().size())); });

    // Eight days before 14 March is 6 March, so the items of days 1 to 5 all go and only today's
    // remains.
    PurgeOldItems(table, &store, copies, 8, now, notices);

    EXPECT_EQ(storedDuringDeletion, 6) << "nothing was written while deleting";
    EXPECT_EQ(table.count(), 1);
    // By the time the call returns the batch must be written, not merely queued.
    EXPECT_EQ(idsOnDisk(), ids());
}

// Items whose stored copy cannot be deleted, under each limit: the limit keeps them, takes
// the next candidate in their place and tells the user once, however many rounds follow.
TEST_F(PurgeOldItemsTest, EveryLimitPassesOverACopyThatCannotBeDeleted)
{
    enum class Limit { Count, Size, Age };
    // Each setting is chosen so that exactly one of the later items has to go. Count 3 leaves room
    // for two items, 60 KB holds one copy of 40 KB, and three days put the cutoff at 11 March.
    const auto apply = [this](Limit limit) {
        switch (limit) {
        case Limit::Count:
            return CheckLimits(table, copies, 3, 0, notices);
        case Limit::Size:
            return CheckLimits(table, copies, 0, 60, notices);
        case Limit::Age:
            return PurgeOldItems(table, &store, copies, 3, now, notices);
        }
    };
    const struct
    {
        const char *name;
        Limit limit;
        QString caption; // an imported row's; no copy of it can be deleted
        qint32 contentType;
    } cases[] = {
        {"count, a caption walking up", Limit::Count, QStringLiteral("../x"), ctFile},
        {"size, a caption with a slash", Limit::Size, QStringLiteral("a/b"), ctFolder},
        {"age, a caption walking up", Limit::Age, QStringLiteral(".."), ctFile},
        {"age, a caption with a slash", Limit::Age, QStringLiteral("a/b"), ctFirstOwnIcon},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the table restarts the IDs, and new notices forget the told messages and the
        // trouble of the case before, so each case counts from zero.
        table.clear();
        notices = RecordingNotices();
        ItemRecord imported;
        // Such a caption is no plain file name, so deleting its copy raises an error each time.
        // The row is appended directly, without a file, because no copy could be stored under it.
        imported.caption = c.caption;
        imported.theContent = QStringLiteral("/elsewhere/x");
        imported.contentType = c.contentType;
        imported.lastUsed = at(1, 12);
        const qint64 stuck = table.append(imported);
        addFile(QStringLiteral("next.bin"), at(2, 12), 40);
        const qint64 today = addFile(QStringLiteral("today.bin"), at(14, 9), 40);

        apply(c.limit);
        // The stuck item is the oldest and is tried first. It stays in the table, and next.bin,
        // the next oldest, goes in its place.
        EXPECT_EQ(ids(), (QList<qint64>{stuck, today}));
        EXPECT_FALSE(stored(QStringLiteral("next.bin")));
        EXPECT_EQ(idsOnDisk(), ids());
        ASSERT_EQ(notices.told.size(), 1);
        EXPECT_TRUE(notices.told.first().contains(QStringLiteral("could not be deleted")));

        // The next round meets the same copy: the one after it goes, nothing more is told.
        const qint64 later = addFile(QStringLiteral("later.bin"), at(3, 12), 40);
        apply(c.limit);
        EXPECT_EQ(ids(), (QList<qint64>{stuck, today}));
        EXPECT_EQ(table.findById(later), nullptr);
        EXPECT_EQ(notices.told.size(), 1);
        // The trouble is remembered between calls, which is how the second round knows that the
        // user has already been told.
        EXPECT_TRUE(notices.inTrouble(QStringLiteral("stuck stored copy")));
    }
}

TEST_F(PurgeOldItemsTest, ACopyInAReadOnlyFolderStaysUntilItCanBeDeleted)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root deletes from read-only folders";
    // The folder item is Locked, but the write protection is set one level deeper, so the failure
    // comes up while the tree is being deleted.
    const QString inner = dataFolder + QStringLiteral("Locked/inner");
    TestEnvironment::writeFile(inner + QStringLiteral("/photo.jpg"), "p");
    ItemRecord locked;
    locked.caption = QStringLiteral("Locked");
    locked.theContent = QStringLiteral("/elsewhere/Locked");
    locked.contentType = ctFolder;
    locked.lastUsed = at(1, 12);
    const qint64 lockedId = table.append(locked);
    addFile(QStringLiteral("next.bin"), at(2, 12));
    // Removing a file needs write permission on its folder, not on the file. Mode 0500 allows
    // listing inner but not deleting photo.jpg.
    ASSERT_EQ(::chmod(QFile::encodeName(inner).constData(), 0500), 0);

    // Limit 2 leaves room for one item. Locked is older but cannot be deleted, so next.bin goes
    // and the locked item remains with its copy.
    CheckLimits(table, copies, 2, 0, notices);
    EXPECT_EQ(ids(), QList<qint64>{lockedId});
    EXPECT_TRUE(stored(QStringLiteral("Locked/inner/photo.jpg")));
    EXPECT_EQ(notices.told.size(), 1);

    // Lets the next round succeed, and also lets the temporary folder be removed at the end.
    ASSERT_EQ(::chmod(QFile::encodeName(inner).constData(), 0700), 0);
    addText(QStringLiteral("new"), at(14, 9));
    // Two items are present again and one must go. The locked one is retried first, since an
    // earlier failure does not exclude it, and this time it goes along with its folder.
    CheckLimits(table, copies, 2, 0, notices);
    EXPECT_EQ(table.findById(lockedId), nullptr);
    EXPECT_FALSE(stored(QStringLiteral("Locked")));
    EXPECT_FALSE(notices.inTrouble(QStringLiteral("stuck stored copy"))) << "the episode is over";
}

TEST_F(PurgeOldItemsTest, WorksWithoutAStore)
{
    addText(QStringLiteral("old"), at(1, 12));
    addText(QStringLiteral("new"), at(14, 8));
    // The store is optional. Without one the same rows leave the table: the cutoff is 11 March, so
    // only the item of the 1st goes.
    PurgeOldItems(table, nullptr, copies, 3, now, notices);
    EXPECT_EQ(ids(), (QList<qint64>{2}));
}

} // namespace
