/*
 * Runs the data check on real folders and compares what is left with what ought to be: items
 * without their stored copy, stored copies and version files without an owner, and unused icons.
 * The fixture lays out a data folder in a temporary directory; a test fills the table and the
 * folder, calls check() and looks at the captions, the folder listings and the report. check()
 * runs without an event loop, so the job has ended when it returns, while the tests of a check
 * still under way start the job from a timer. Folders and trash are set up before the check
 * starts.
 */
#include "platform/fake/FakeFileTypeIcons.h"
#include "platform/fake/FakeTrash.h"
#include "platform/linux/FreedesktopTrash.h"
#include "store/DataCheckJob.h"
#include "store/DataFolders.h"
#include "store/IconList.h"
#include "store/ItemIcons.h"
#include "store/ItemTable.h"

#include "support/SmallFileSystem.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using TestEnvironment::writeFile;

// A data folder with its settings and versions folders, an item table and an icon list.
class DataCheckFixture : public ::testing::Test
{
protected:
    DataCheckFixture()
    {
        // The folder paths end in a slash, as the helpers below append names to them directly.
        m_folders.dataFolder = m_root.filePath(QStringLiteral("data/"));
        m_folders.settingsFolder = m_folders.dataFolder + DataFolders::settingsSubfolder();
        m_folders.versionsFolder = m_folders.settingsFolder + QStringLiteral("Versions/");
        QDir().mkpath(m_folders.versionsFolder);
        // The trash lies outside m_root and outlives a single test, so a file left by an earlier
        // one could pass for the file this test expects there.
        QDir(trashFolder()).removeRecursively();
    }

    // XDG_DATA_HOME has to point to the tests' own home before a fixture is made, because the
    // constructor deletes this folder with its contents.
    static QString trashFolder() { return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/"); }

    // The caption doubles as the name of the stored copy, so an item "a.txt" belongs to the file
    // "a.txt" in the data folder. contentType takes a ct constant or the number of an icon.
    qint64 addItem(const QString &caption, qint32 contentType)
    {
        ItemRecord record;
        record.caption = caption;
        record.theContent = caption;
        record.contentType = contentType;
        return m_table.append(record);
    }
    // The name may lead through folders, as "Pictures/cat.png" does; the tests count on writeFile
    // to make them.
    void addStoredFile(const QString &name) { writeFile(m_folders.dataFolder + name, "stored"); }
    void addVersion(const QString &name) { writeFile(m_folders.versionsFolder + name, "older"); }

    QStringList captions() const
    {
        QStringList list;
        for (const ItemRecord &row : m_table.rows())
            list << row.caption;
        return list;
    }
    // Hidden entries are listed too, so that ".Trash" shows up. The order is by character code,
    // capitals before small letters: "Pictures", "QuillonSettings", "a.txt".
    QStringList dataFolderEntries() const
    {
        return QDir(m_folders.dataFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    QStringList versionEntries() const { return QDir(m_folders.versionsFolder).entryList(QDir::Files, QDir::Name); }

    // Makes a new job each time, so a second call in the same test starts with an empty report but
    // works on the table and folders as the first call left them.
    DataCheckJob::Report check(bool zipFolder = false, int versionsToKeep = 3)
    {
        DataCheckJob job(context());
        EXPECT_TRUE(job.start(zipFolder, versionsToKeep));
        EXPECT_FALSE(job.isRunning()) << "without an event loop the check runs to its end at once";
        return job.report();
    }

    // Built at each call from what m_trash points to at that moment; a test that swaps the trash
    // or the folders must do so before it calls check().
    DataMaintenanceContext context() { return {m_table, m_icons, m_folders, *m_trash}; }

    // Declared before m_icons, whose initializer needs this path and m_fileTypes: members are
    // initialized in the order of their declaration.
    QTemporaryDir m_root{TestEnvironment::homeFolder() + QStringLiteral("/check-XXXXXX")};
    DataFolders m_folders;
    ItemTable m_table;
    FakeFileTypeIcons m_fileTypes;
    // Icons.stm lies beside "data/", not in it, so it cannot turn up among the stored copies.
    ItemIcons m_icons{m_root.filePath(QStringLiteral("Icons.stm")), m_fileTypes};
    FreedesktopTrash m_homeTrash;
    // A pointer, so that a test can put another trash in place of the home trash.
    Trash *m_trash = &m_homeTrash;
};

// Mixes sound entries with one of each kind of problem, to show that the check touches nothing
// else. The text and the link have no file in the data folder and still stay, as their types need
// none.
TEST_F(DataCheckFixture, FixesExactlyTheOrphanTheMissingCopyAndTheStaleVersionAndTheOrphanIsInTheTrash)
{
    addItem(QStringLiteral("hello"), ctText);
    addItem(QStringLiteral("https://example.org"), ctLink);
    addItem(QStringLiteral("a.txt"), ctFile);
    addItem(QStringLiteral("gone.txt"), ctFile);
    addItem(QStringLiteral("Pictures"), ctFolder);
    addStoredFile(QStringLiteral("a.txt"));
    addStoredFile(QStringLiteral("Pictures/cat.png"));
    addStoredFile(QStringLiteral("orphan.txt"));
    // The number to keep counts the stored file itself: with 3, "a.txt" and its versions 0 and 1
    // stay and version 2 goes. The notes have no number before a semicolon, so they are not taken
    // for a version.
    addVersion(QStringLiteral("0;a.txt"));
    addVersion(QStringLiteral("1;a.txt"));
    addVersion(QStringLiteral("2;a.txt"));
    addVersion(QStringLiteral("notes about a.txt"));

    const DataCheckJob::Report report = check(false, 3);

    EXPECT_EQ(captions(), (QStringList{"hello", "https://example.org", "a.txt", "Pictures"}));
    EXPECT_EQ(dataFolderEntries(), (QStringList{"Pictures", "QuillonSettings", "a.txt"}));
    EXPECT_EQ(versionEntries(), (QStringList{"0;a.txt", "1;a.txt", "notes about a.txt"}));
    // The item "gone.txt", the file "orphan.txt" and the version "2;a.txt" make three.
    EXPECT_EQ(report.problems, 3);
    EXPECT_TRUE(report.error.isEmpty()) << report.error.toStdString();
    EXPECT_EQ(TestEnvironment::readFile(trashFolder() + QStringLiteral("files/orphan.txt")), "stored");
    EXPECT_TRUE(QFileInfo::exists(trashFolder() + QStringLiteral("info/orphan.txt.trashinfo")));
    EXPECT_TRUE(QFileInfo::exists(trashFolder() + QStringLiteral("files/2;a.txt")));

    const QString data = m_folders.dataFolder, versions = m_folders.versionsFolder;
    // The line for "1;a.txt" is joined with + because in "%11;a.txt" QString::arg would read place
    // marker 11 instead of marker 1 followed by a 1.
    for (const QString &line :
         {QStringLiteral("Checking hello: OK"), QStringLiteral("Checking gone.txt: Deleted"),
          QStringLiteral("Checking Pictures: OK"), QStringLiteral("Checking %1a.txt: OK").arg(data),
          QStringLiteral("Checking %1orphan.txt: Deleted (in the trash at %2files/orphan.txt)")
              .arg(data, trashFolder()),
          QStringLiteral("Checking ") + versions + QStringLiteral("1;a.txt: OK"),
          QStringLiteral("Checking %1notes about a.txt: OK (kept: its name is not a version number, \";\" and a "
                         "stored name)")
              .arg(versions)})
        EXPECT_TRUE(report.log.contains(line)) << line.toStdString() << "\n" << report.log.join('\n').toStdString();
    // The settings folder lies in the data folder without an item of its own; it is passed over,
    // not checked and found good.
    EXPECT_FALSE(report.log.contains(QStringLiteral("Checking %1QuillonSettings: OK").arg(data)));
}

// A working folder may be the top of a drive, which holds the drive's trash and
// lost+found: neither is an orphan copy.
TEST_F(DataCheckFixture, TheDrivesTrashAndLostFoundAreNoOrphans)
{
    // Both forms of a drive's trash in the Freedesktop rules: ".Trash-1000" for user 1000 alone,
    // and ".Trash" with a folder for each user.
    for (const char *entry : {".Trash-1000/files/thrown away.txt", ".Trash/1000/files/old.txt", "lost+found/#1234"})
        addStoredFile(QString::fromLatin1(entry));
    const DataCheckJob::Report report = check();
    EXPECT_EQ(report.problems, 0) << report.log.join('\n').toStdString();
    EXPECT_EQ(dataFolderEntries(), (QStringList{".Trash", ".Trash-1000", "QuillonSettings", "lost+found"}));
    EXPECT_TRUE(QFileInfo::exists(m_folders.dataFolder + QStringLiteral(".Trash-1000/files/thrown away.txt")));
}

// A caption of blanks counts as empty, so the text item goes although it has content.
TEST_F(DataCheckFixture, AnItemWithAnEmptyCaptionIsDeletedAndNothingWrongCountsZero)
{
    addItem(QStringLiteral("  "), ctText);
    EXPECT_EQ(check().problems, 1);
    EXPECT_TRUE(captions().isEmpty());
    addItem(QStringLiteral("fine"), ctHTML);
    const DataCheckJob::Report report = check();
    EXPECT_EQ(report.problems, 0);
    // The whole log is compared: an item that needs no file gives one line, and neither the
    // settings folder nor the built-in icons add any.
    EXPECT_EQ(report.log, QStringList{"Checking fine: OK"});
}

// An item keeps its plain copy and its zipped one, whichever form the setting asks for now;
// otherwise switching the setting would cost items their copies. The setting only decides about a
// plain folder without an item: "loose" stays when zipFolder is on and goes when it is off.
TEST_F(DataCheckFixture, StoredCopiesAreFoundInEitherFormWhateverZipFolderSays)
{
    struct Case
    {
        bool zipFolder;
        QStringList kept;    // besides QuillonSettings
        QStringList removed; // of the files below
    };
    const QStringList bothKeep{"A.TXT", "a.txt-File.zip", "b.txt"};
    for (const Case &c : {Case{true, bothKeep + QStringList{"loose", "pics-Folder.zip"}, {"x-File.zip"}},
                          Case{false, bothKeep + QStringList{"pics-Folder.zip"}, {"loose", "x-File.zip"}}}) {
        SCOPED_TRACE(c.zipFolder ? "zipped" : "plain");
        m_table.clear();
        // This takes the settings folder along, so the versions folder is made again, and the data
        // folder with it.
        QDir(m_folders.dataFolder).removeRecursively();
        QDir().mkpath(m_folders.versionsFolder);
        addItem(QStringLiteral("a.txt"), ctFile);
        addItem(QStringLiteral("b.txt"), 9); // not converted yet
        addItem(QStringLiteral("pics"), ctFolder);
        // "A.TXT": stored names are compared with captions without regard to case.
        for (const QString &name : {"A.TXT", "a.txt-File.zip", "b.txt", "pics-Folder.zip", "x-File.zip"})
            addStoredFile(name);
        addStoredFile(QStringLiteral("loose/file"));

        const DataCheckJob::Report report = check(c.zipFolder);

        EXPECT_EQ(captions(), (QStringList{"a.txt", "b.txt", "pics"})) << "no item lost its copy";
        QStringList expected = QStringList{"QuillonSettings"} + c.kept;
        // Sorted by character code like dataFolderEntries(), which puts "A.TXT" before
        // "QuillonSettings" and that before "a.txt-File.zip".
        expected.sort();
        EXPECT_EQ(dataFolderEntries(), expected);
        QStringList removed;
        // A removal's path is where the entry lay in the data folder, not its place in the trash.
        for (const DataCheck::Removal &removal : report.removals)
            removed << QFileInfo(removal.path).fileName();
        EXPECT_EQ(removed, c.removed);
    }
}

// With n to keep, the versions numbered 0 to n - 2 stay: none for 1, only "0;a.txt" for 2, and 0,
// 1 and 2 for 4.
TEST_F(DataCheckFixture, VersionFilesBeyondTheNumberToKeepOrWithoutTheirFileAreDeleted)
{
    struct Case
    {
        int keep;
        QStringList kept;
    };
    for (const Case &c : {Case{1, {"+1;a.txt", "odd name"}}, Case{2, {"+1;a.txt", "0;a.txt", "odd name"}},
                          Case{3, {"+1;a.txt", "0;a.txt", "1;a.txt", "odd name"}},
                          Case{4, {"+1;a.txt", "0;a.txt", "1;a.txt", "2;a.txt", "odd name"}}}) {
        SCOPED_TRACE(c.keep);
        QDir(m_folders.versionsFolder).removeRecursively();
        m_table.clear();
        addItem(QStringLiteral("a.txt"), ctFile);
        addStoredFile(QStringLiteral("a.txt"));
        // "0;b.txt" goes in each case, as no "b.txt" is stored. "+1;a.txt" stays in each: a sign
        // before the digits makes it an odd name, although a plain number conversion would read it
        // as 1.
        for (const QString &name : {"0;a.txt", "1;a.txt", "2;a.txt", "0;b.txt", "odd name", "+1;a.txt"})
            addVersion(name);

        check(false, c.keep);

        EXPECT_EQ(versionEntries(), c.kept);
    }
}

// An item's contentType is also its icon's number, so removing an icon has to renumber the items
// behind it. The three files get icons 7, 8 and 9 after the built-in 0 to 6; once 7 is gone, 8
// becomes 7 and 9 becomes 8, in the list and in the table alike.
TEST_F(DataCheckFixture, UnusedIconsAreRemovedAndTheLaterOnesMoveDown)
{
    for (const QString &name : {"seven.doc", "eight.xls", "nine.pdf"}) {
        addStoredFile(name);
        addItem(name, m_icons.AddItemIcon(m_folders.dataFolder + name));
    }
    ASSERT_EQ(m_icons.iconList().count(), 10);
    // Taken before the check, to be compared later with the image that has moved to place 8.
    const QImage nine = m_icons.iconList().icon(9);
    m_table.remove(m_table.at(0).id); // nothing uses icon 7 now
    // Without this the file would be an orphan and count as a second problem.
    QFile::remove(m_folders.dataFolder + QStringLiteral("seven.doc"));

    const DataCheckJob::Report report = check();

    EXPECT_EQ(report.removedIcons, QList<int>{7});
    EXPECT_EQ(report.problems, 1);
    ASSERT_EQ(m_table.count(), 2);
    EXPECT_EQ(m_table.at(0).contentType, 7);
    EXPECT_EQ(m_table.at(1).contentType, 8);
    EXPECT_EQ(m_icons.iconList().count(), 9) << "the seven built-in icons stay";
    EXPECT_EQ(m_icons.iconList().icon(8), nine);
    EXPECT_EQ(IconsFile::read(m_icons.iconsFilePath()).size(), 9) << "Icons.stm written again";
    // The number 7 appears twice: first for the unused icon, then for the former 8 that has moved
    // into its place.
    EXPECT_EQ(report.log.mid(report.log.size() - 3),
              (QStringList{"Checking image: 7: Deleted", "Checking image: 7: OK", "Checking image: 8: OK"}));
}

// When the trash refuses, the check still deletes, and the log carries the trash's own reason. A
// folder counts as one problem with everything in it, so the two orphans make 2.
TEST_F(DataCheckFixture, WithoutATrashTheOrphanIsDeletedForGoodAndTheLogSaysSo)
{
    FakeTrash refusing;
    refusing.refuses = true;
    m_trash = &refusing;
    addStoredFile(QStringLiteral("orphan.txt"));
    addStoredFile(QStringLiteral("orphan folder/inner/file"));

    const DataCheckJob::Report report = check();

    EXPECT_EQ(dataFolderEntries(), QStringList{"QuillonSettings"});
    EXPECT_EQ(report.problems, 2);
    EXPECT_TRUE(report.log.join('\n').contains(
        QStringLiteral("orphan.txt: Deleted (deleted for good, as no trash could be made: no trash here)")));
}

// The items are dealt with before the files, so the item without its copy is gone although the
// check then stops at the first file it cannot delete.
TEST_F(DataCheckFixture, AFolderThatCannotBeChangedStopsTheCheckWithItsReasonAndItemsAreStillFixed)
{
    SmallFileSystem disk(m_root.path());
    m_folders.dataFolder = disk.path();
    m_folders.versionsFolder = disk.path() + QStringLiteral("QuillonSettings/Versions/");
    addItem(QStringLiteral("gone.txt"), ctFile);
    addStoredFile(QStringLiteral("orphan.txt"));
    // Comes after the files are written, as nothing can be added from here on.
    if (!disk.makeReadOnly())
        GTEST_SKIP() << "no file system of the test's own can be mounted";

    const DataCheckJob::Report report = check();

    EXPECT_TRUE(report.error.contains(QStringLiteral("orphan.txt cannot be deleted: Read-only file system")))
        << report.error.toStdString();
    EXPECT_TRUE(report.log.last().startsWith(QStringLiteral("The check stopped: "))) << report.log.last().toStdString();
    EXPECT_TRUE(captions().isEmpty()) << "the items step had ended";
    EXPECT_TRUE(QFileInfo::exists(disk.path() + QStringLiteral("orphan.txt")));
}

// Two things save a file without an item in the request: ownedMeanwhile claims its name, or it
// changed after the check began. Each run below tests one limit of the start time.
TEST(DataCheckDisk, EntriesOfItemsAddedWhileItRunsAreNoOrphans)
{
    QTemporaryDir root;
    const QString data = root.filePath(QStringLiteral("data/"));
    writeFile(data + QStringLiteral("new.txt"), "captured meanwhile");
    writeFile(data + QStringLiteral("fresh.txt"), "written meanwhile, its row not yet added");
    FakeTrash trash;
    trash.folder = root.filePath(QStringLiteral("trash/"));
    DataCheck::Request request;
    request.dataFolder = data;
    request.versionsFolder = data + QStringLiteral("QuillonSettings/Versions/");
    DataCheck::Reporting reporting;
    reporting.ownedMeanwhile = [](const QString &name) { return name == QLatin1String("new.txt"); };

    request.startedAtNs = 0; // everything was changed after the start
    EXPECT_TRUE(DataCheck::checkDisk(request, trash, {}, reporting).removals.isEmpty());
    // Now no file is newer than the start, so "fresh.txt" loses its protection, while "new.txt" is
    // still claimed by name.
    request.startedAtNs = std::numeric_limits<qint64>::max();
    const DataCheck::DiskOutcome outcome = DataCheck::checkDisk(request, trash, {}, reporting);
    ASSERT_EQ(outcome.removals.size(), 1);
    EXPECT_EQ(outcome.removals[0].path, data + QStringLiteral("fresh.txt"));
}

TEST_F(DataCheckFixture, ThousandsOfOrphansAreCheckedWithTheLogFillingAsItRuns)
{
    constexpr int Orphans = 20000;
    QDir().mkpath(m_folders.dataFolder);
    for (int i = 0; i < Orphans; ++i)
        QFile(m_folders.dataFolder + QString::number(i)).open(QIODevice::WriteOnly);
    addItem(QStringLiteral("kept"), ctFile);
    addStoredFile(QStringLiteral("kept"));

    DataCheckJob job(context());
    QSignalSpy lines(&job, &DataCheckJob::logLines);
    QSignalSpy finished(&job, &DataCheckJob::finished);
    // The job has to start inside the event loop that wait() runs. Started directly, it would end
    // before wait() began, and wait() would look for a second finished signal until its time ran
    // out.
    QTimer::singleShot(0, &job, [&] { job.start(false, 1); });
    ASSERT_TRUE(finished.wait(60000));

    EXPECT_EQ(job.report().problems, Orphans);
    EXPECT_EQ(dataFolderEntries(), (QStringList{"QuillonSettings", "kept"}));
    EXPECT_GT(lines.size(), 1) << "the log is told in pieces while the check runs";
    int told = 0;
    for (const QList<QVariant> &signal : lines)
        told += int(signal.at(0).toStringList().size());
    // One line for each orphan, one for the item "kept" and one for its file.
    EXPECT_EQ(told, Orphans + 2);
}

} // namespace

namespace {

// The check finds "gone.txt" without its copy, but the table is replaced before that item is
// deleted. Deleting by ID alone would then hit a row of the other history.
TEST_F(DataCheckFixture, AnotherHistoryLoadedWhileItRunsKeepsItsItems)
{
    QDir().mkpath(m_folders.dataFolder);
    // Enough files to have log lines told while the check is still at work.
    for (int i = 0; i < 5000; ++i)
        QFile(m_folders.dataFolder + QString::number(i)).open(QIODevice::WriteOnly);
    addItem(QStringLiteral("gone.txt"), ctFile);
    ItemRecord other;
    other.id = 1; // the same ID, in the history loaded meanwhile
    other.caption = QStringLiteral("elsewhere.txt");
    other.contentType = ctFile;

    DataCheckJob job(context());
    QSignalSpy finished(&job, &DataCheckJob::finished);
    // Swaps the table at the first lines told; the caption test keeps later signals from adopting
    // it again. first() needs a row, which "gone.txt" provides until then.
    QObject::connect(&job, &DataCheckJob::logLines, &job, [&] {
        if (m_table.rows().first().caption != other.caption)
            m_table.adopt({other}, 2);
    });
    QTimer::singleShot(0, &job, [&] { job.start(false, 1); });
    ASSERT_TRUE(finished.wait(60000));

    EXPECT_EQ(captions(), QStringList{"elsewhere.txt"});
    EXPECT_TRUE(job.report().deletedItems.isEmpty());
    EXPECT_TRUE(job.report().log.last().contains(QStringLiteral("another history was loaded")))
        << job.report().log.last().toStdString();
}

} // namespace
