/*
 * Runs the history without a window, from the opening of its folders to the last save, against
 * fakes of the desktop and real files in a temporary installation. Texts set on the fake clipboard
 * become items, and the tests then compare the rows in memory with those read back from disk.
 * Sessions are started again within a test to see what survives a run. The later tests put
 * obstacles in the way, such as a full disk, damaged files, folders of another user or a password
 * that cannot be opened, and check what the user is told and what is kept.
 */
#include "FakeWindowServices.h"
#include "PortableInstall.h"

#include "app/HistorySession.h"

#include "capture/CaptureViews.h"
#include "common/DateTimeNumber.h"
#include "common/LogFile.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "store/ContainerStore.h"
#include "support/SmallFileSystem.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Remembers what the capture showed under "Last copied".
class LastCopiedViews final : public CaptureViews
{
public:
    void showLastCopied(qint64 id) override { shown.append(id); }

    QList<qint64> shown;
};

// The history of a portable installation, run without any window.
class HistorySessionTest : public ::testing::Test, public FakeWindowServices, public PortableInstall
{
protected:
    // Runs before each test body. A test that needs other settings writes them again before it
    // starts the session.
    HistorySessionTest() { writeSettings({}, true); }

    // Brings a session to the point where it captures: folders first, then settings and history,
    // and the clipboard last. The caller decides how the run ends; dropping the session without
    // close() leaves out the full save.
    std::unique_ptr<HistorySession> start()
    {
        auto session = std::make_unique<HistorySession>(programFolder(), services());
        EXPECT_TRUE(session->open());
        session->LoadData(true);
        session->joinClipboardViewerChain();
        return session;
    }

    static QStringList captions(const QVector<ItemRecord> &rows)
    {
        QStringList result;
        for (const ItemRecord &row : rows)
            result << row.caption;
        return result;
    }
};

TEST_F(HistorySessionTest, CapturesWithoutAWindowAndLeavesOneFileAtTheEnd)
{
    for (const char *text : {"copied in the first run", "copied in the second run"}) {
        // The session lives for one round of the loop, so the second run has to load what the
        // first one left on disk.
        auto session = start();
        clipboard.setText(QString::fromLatin1(text));
        session->leaveClipboardViewerChain();
        // Copied after the session left the clipboard, so it must appear in neither run.
        clipboard.setText(QStringLiteral("copied after the end"));
        session->close();
    }

    // The journal was folded in: the container alone holds the history.
    QFile::remove(settingsFolder() + QStringLiteral("ClipboardContainer.journal"));
    const QStringList both{QStringLiteral("copied in the first run"), QStringLiteral("copied in the second run")};
    EXPECT_EQ(captions(readStoredTable(settingsFolder()).rows), both);
    // The temporary session lives until the end of the whole expression, so its rows stay valid
    // while the captions are collected.
    EXPECT_EQ(captions(start()->itemTable().rows()), both);
}

TEST_F(HistorySessionTest, AViewHearsTheCaptureUntilItDetaches)
{
    auto session = start();
    LastCopiedViews views;
    session->captureViews().attach(views);
    clipboard.setText(QStringLiteral("first"));
    ASSERT_EQ(views.shown.size(), 1);
    EXPECT_EQ(session->itemTable().findById(views.shown.first())->caption, QStringLiteral("first"));

    // Ends the notices to this view but not the capture: the second text still becomes an item,
    // while the view keeps its single id.
    session->captureViews().detach(views);
    clipboard.setText(QStringLiteral("second"));
    EXPECT_EQ(session->itemTable().count(), 2);
    EXPECT_EQ(views.shown.size(), 1);
}

// A working folder chosen while the program runs: the next load moves the session, its
// capture included, to that folder's history.
TEST_F(HistorySessionTest, ALoadFollowsAWorkingFolderChosenWhileRunning)
{
    auto session = start();
    clipboard.setText(QStringLiteral("kept locally"));

    QTemporaryDir working;
    const QString workingFolder = working.path() + QLatin1Char('/');
    const QString workingSettings = workingFolder + QStringLiteral("QuillonSettings/");
    writeSettingsInto(workingSettings, {}, true);
    {
        ItemTable table;
        // Tied to the table before the row is added, so that the row reaches the disk without an
        // explicit save. The block ends both before the session opens this folder.
        ContainerStore store(table, workingSettings);
        ItemRecord record;
        record.caption = QStringLiteral("kept in the working folder");
        record.theContent = record.caption;
        table.append(record);
    }
    // Goes into the local settings, which is where the session learns of the working folder at its
    // next load.
    writeSettings({{QStringLiteral("CurrentWorkingFolder"), workingFolder}}, true);

    session->LoadData(false);
    EXPECT_EQ(session->folders().dataFolder, workingFolder);
    EXPECT_EQ(captions(session->itemTable().rows()), QStringList{QStringLiteral("kept in the working folder")});

    clipboard.setText(QStringLiteral("copied after the switch"));
    session->close();
    EXPECT_EQ(captions(readStoredTable(workingSettings).rows),
              (QStringList{QStringLiteral("kept in the working folder"), QStringLiteral("copied after the switch")}));
    // The text copied after the switch must not reach the local history, which keeps what it had
    // before.
    EXPECT_EQ(captions(readStoredTable(settingsFolder()).rows), QStringList{QStringLiteral("kept locally")});
}

TEST_F(HistorySessionTest, AnOldItemWhoseCopyCannotBeDeletedDoesNotStopTheStart)
{
    // With a limit of one day, the two rows used 30 days ago are due for deletion and the one used
    // now is not. The ages are counted from the fake clock that the session also gets.
    writeSettings({{QStringLiteral("OlderThanDays"), QStringLiteral("1")}}, true);
    {
        ItemTable table;
        ContainerStore store(table, settingsFolder());
        const auto add = [&](const QString &caption, qint32 contentType, const QDateTime &lastUsed) {
            ItemRecord record;
            record.caption = caption;
            record.theContent = QStringLiteral("/elsewhere/") + caption;
            record.contentType = contentType;
            record.lastUsed = DateTimeNumber::fromDateTime(lastUsed);
            table.append(record);
        };
        // An imported row whose caption is no plain file name: its copy can never be deleted.
        add(QStringLiteral("../x"), ctFile, clock.now().addDays(-30));
        add(QStringLiteral("old text"), ctText, clock.now().addDays(-30));
        add(QStringLiteral("recent"), ctText, clock.now());
    }
    auto session = start();
    QStringList told;
    // Attached after the start, so the list holds what is told from here on.
    session->notices().attach([&](const QString &text) { told << text; }, [](const QString &) { return false; });

    EXPECT_NO_THROW(session->purgeOldItems());

    // The row whose copy could not be deleted stays, and the purge still goes on to remove the old
    // text behind it.
    EXPECT_EQ(captions(session->itemTable().rows()), (QStringList{QStringLiteral("../x"), QStringLiteral("recent")}));
    EXPECT_EQ(told.size(), 1);
    session->close();
    EXPECT_EQ(captions(readStoredTable(settingsFolder()).rows),
              (QStringList{QStringLiteral("../x"), QStringLiteral("recent")}));
}

// The history's disk fills up while the program runs: the user hears of it once, the
// copies are kept, and they reach the disk once there is room again. The log tells what
// failed, but not what was copied.
TEST_F(HistorySessionTest, AFullDiskIsToldOnceAndTheItemsKeptInMemoryReachItLater)
{
    // The log has a folder of its own outside the data folder, so it can still be written when the
    // history's disk is full.
    QTemporaryDir logFolder(TestEnvironment::homeFolder() + QStringLiteral("/log-XXXXXX"));
    LogFile log(logFolder.path() + QStringLiteral("/tucklo.log"));
    // Declared before the session and therefore still in place when the session is destroyed.
    LogFileHandler logging(log);
    SmallFileSystem disk(TestEnvironment::homeFolder());
    SCOPED_TRACE(disk.kind());
    // A link cannot replace an existing folder, so the data folder goes first, along with the
    // settings from the constructor. Those are written again below, now onto the small disk.
    QDir(dataFolder()).removeRecursively();
    // The folder's path ends with a slash, which the name of a link must not have.
    ASSERT_TRUE(QFile::link(disk.path(), dataFolder().chopped(1)));
    writeSettings({}, true);
    auto session = start();
    QStringList told;
    session->notices().attach([&told](const QString &text) { told << text; }, [](const QString &) { return false; });
    clipboard.setText(QStringLiteral("copied before"));
    // Filled after the first copy, so that the session starts normally and "copied before" is
    // already stored.
    ASSERT_TRUE(disk.fill());

    // Text that does not compress makes each copy need new room on the disk. The line break keeps
    // it out of the caption, which is the first line alone.
    const QString morePages = QStringLiteral("\n") + SmallFileSystem::incompressibleText(5000);
    clipboard.setText(QStringLiteral("copied while full") + morePages);
    clipboard.setText(QStringLiteral("copied while still full: a private note") + morePages);
    // Two copies failed to reach the disk, but the user is told once.
    ASSERT_EQ(told.size(), 1);
    EXPECT_THAT(told[0].toStdString(), ::testing::HasSubstr("kept in memory only"));
    EXPECT_EQ(session->itemTable().count(), 3);

    disk.free();
    QElapsedTimer timer;
    timer.start();
    // No further copy is made, so the session has to try again by itself. The loop lets its events
    // run for up to 10 seconds and ends as soon as the second notice comes.
    while (told.size() < 2 && timer.elapsed() < 10000)
        QTest::qWait(50);
    ASSERT_EQ(told.size(), 2) << "told again when writing works";
    // Read before close(), so it is the retry and not the final save that brought the items to
    // disk.
    EXPECT_EQ(captions(readStoredTable(settingsFolder()).rows),
              (QStringList{QStringLiteral("copied before"), QStringLiteral("copied while full"),
                           QStringLiteral("copied while still full: a private note")}));
    session->close();

    QFile logged(log.path());
    ASSERT_TRUE(logged.open(QIODevice::ReadOnly));
    const std::string lines = logged.readAll().toStdString();
    EXPECT_THAT(lines, ::testing::HasSubstr("warning tucklo.store: Cannot write the item container"));
    // The text of the second failed copy contains these words, so their absence shows that the log
    // does not repeat what was copied.
    EXPECT_THAT(lines, ::testing::Not(::testing::HasSubstr("private note")));
}

// Only the journal is unreadable: the user learns that the last full save was loaded and
// where the journal now lies.
TEST_F(HistorySessionTest, ADamagedJournalIsToldWithWhatWasLoadedAndWhereItLies)
{
    start()->close(); // a first full save
    {
        auto session = start();
        clipboard.setText(QStringLiteral("saved in full"));
        session->close();
    }
    {
        // Destroyed at the end of the block without close().
        auto session = start(); // ends without a full save: its copy lies in the journal alone
        clipboard.setText(QStringLiteral("only in the journal"));
    }
    const QString journal = settingsFolder() + QStringLiteral("ClipboardContainer.journal");
    QByteArray bytes = TestEnvironment::readFile(journal);
    // XOR with a mask other than zero changes the byte whatever it held, so the damage is certain.
    bytes[6] = char(bytes[6] ^ 0x5a); // inside the header
    TestEnvironment::writeFile(journal, bytes);
    // Drops what the earlier starts may have told, so that the comparison below sees the messages
    // of the next start alone.
    prompter.messages.clear();

    auto session = start();
    // The end of the name varies, so the file is looked up by pattern and its real name is used in
    // the expected message.
    const QStringList movedAside =
        QDir(settingsFolder()).entryList({QStringLiteral("ClipboardContainer.journal.damaged-*")}, QDir::Files);
    ASSERT_EQ(movedAside.size(), 1);
    EXPECT_EQ(prompter.messages,
              QStringList{QStringLiteral("Tucklo could not read the changes made since its history was last saved in "
                                         "full. The items up to that save were loaded.\r\nThe damaged file was kept "
                                         "unchanged and now lies here:\r\n")
                          + settingsFolder() + movedAside.first()});
    // The text that was in the journal alone is missing, while the one from the last full save is
    // there.
    EXPECT_EQ(captions(session->itemTable().rows()), QStringList{QStringLiteral("saved in full")});
}

// A scratch tree that another user owns, with an empty settings folder inside; only root
// can make one.
class ForeignTree
{
public:
    // Hands over the settings folder and then the folder around it. Once ok is false, no further
    // chown() is tried.
    ForeignTree()
    {
        QDir().mkpath(settingsFolder());
        for (const QString &path : {settingsFolder(), folder()})
            ok = ok && ::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0;
    }
    QString folder() const { return m_dir.path() + u'/'; }
    QString settingsFolder() const { return folder() + QStringLiteral("QuillonSettings/"); }
    // Hidden and system entries are listed too, so that a lock file or a broken link left behind
    // would also be noticed.
    QStringList everything() const
    {
        QStringList names;
        QDirIterator it(m_dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            names << it.next();
        return names;
    }

    // Set before the constructor's body runs, so without root it is false from the start and the
    // tests skip themselves.
    bool ok = ::geteuid() == 0;

private:
    QTemporaryDir m_dir;
};

TEST_F(HistorySessionTest, ADataFolderLinkedToAnotherUsersTreeStopsTheStartWithoutWriting)
{
    ForeignTree foreign;
    if (!foreign.ok)
        GTEST_SKIP() << "only root can give a folder to another user";
    const QStringList before = foreign.everything();
    // Makes room for the link, as in the test of the full disk. The settings are not written again
    // here, since they would land in the foreign tree.
    QDir(dataFolder()).removeRecursively();
    ASSERT_TRUE(QFile::link(foreign.folder(), dataFolder().chopped(1)));

    // Built by hand because start() expects open() to succeed.
    HistorySession session(programFolder(), services());
    EXPECT_FALSE(session.open());

    ASSERT_EQ(prompter.errors.size(), 1);
    // The message names the data folder as the program knows it, not the place the link leads to.
    EXPECT_EQ(prompter.errors[0],
              QStringLiteral("Error creating data folders.\r\nTucklo will not keep its data in "
                             "the folder %1: it belongs to another user (uid 65534).")
                  .arg(dataFolder()));
    EXPECT_EQ(foreign.everything(), before);
}

TEST_F(HistorySessionTest, AWorkingFolderOfAnotherUserStopsTheStartWithoutWriting)
{
    ForeignTree foreign;
    if (!foreign.ok)
        GTEST_SKIP() << "only root can give a folder to another user";
    const QStringList before = foreign.everything();
    // The program's own data folder stays usable here, so open() succeeds and the refusal comes
    // when LoadData() follows the setting.
    writeSettings({{QStringLiteral("CurrentWorkingFolder"), foreign.folder()}}, true);

    HistorySession session(programFolder(), services());
    ASSERT_TRUE(session.open());
    EXPECT_FALSE(session.LoadData(true));

    ASSERT_EQ(prompter.errors.size(), 1);
    EXPECT_TRUE(prompter.errors[0].contains(foreign.folder() + QStringLiteral(": it belongs to another user")))
        << prompter.errors[0].toStdString();
    // After the refusal the session still points to its own folder and has not half moved to the
    // other one.
    EXPECT_EQ(session.folders().dataFolder, dataFolder());
    EXPECT_EQ(foreign.everything(), before);
}

// A settings file of 30 MB of garbage: moved aside once, the user told where it lies, and
// the program goes on with the defaults and a settings file of its own size.
TEST_F(HistorySessionTest, AGarbageSettingsFileIsKeptAsideAndNeverGrows)
{
    const QString settingsFile = settingsFolder() + QStringLiteral("QuillonSettings.stm");
    const QByteArray garbage = QByteArray(30 * 1024 * 1024, '\x9d');
    TestEnvironment::writeFile(settingsFile, garbage);

    auto session = start();
    const QStringList aside = QDir(settingsFolder()).entryList({QStringLiteral("QuillonSettings.stm.damaged-*")});
    ASSERT_EQ(aside.size(), 1);
    // The full size of 31,457,280 bytes shows that the file was moved whole and not cut short.
    EXPECT_EQ(QFileInfo(settingsFolder() + aside[0]).size(), garbage.size());
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.messages[0],
              QStringLiteral("Tucklo could not read its settings and starts with the default "
                             "settings.\r\nThe damaged file was kept unchanged and now lies "
                             "here:\r\n")
                  + settingsFolder() + aside[0]);

    // Saved twice, because garbage carried along from one save to the next would show in the size.
    // The limit is 65,536 bytes, far below the damaged file.
    for (int save = 0; save < 2; ++save) {
        ASSERT_TRUE(session->saveSettings());
        EXPECT_LT(QFileInfo(settingsFile).size(), 64 * 1024);
    }
    session->close();
    // The first session has to be gone before the next one reads the settings it saved.
    session.reset();
    auto next = start();
    EXPECT_EQ(prompter.messages.size(), 1) << "the settings saved since are read";
}

// The protection cannot open the stored password (a refused key): the user hears of it
// once, however often the settings are loaded, and the password stays in the file.
TEST_F(HistorySessionTest, ASecretThatCannotBeOpenedIsToldOnceAndKept)
{
    SettingsStore stored;
    stored.writeString(QStringLiteral("General"), QStringLiteral("FAQAdded"), QStringLiteral("1"));
    stored.write(SettingKeys::Pass, QStringLiteral("hunter2"));
    // Protects the password with another key than the fixture's protector has, so the session
    // cannot open it later.
    FakeDataProtector formerKey("former");
    ASSERT_TRUE(SaveSettings(settingsFolder(), stored, formerKey, prompter));
    // Taken before the session starts, as the value that must still be in the file after the
    // saves.
    const QString storedPass = savedSettings().read(SettingKeys::Pass);

    auto session = start();
    // The second load meets the same password again and must not tell the user a second time.
    session->LoadData(true);
    // The running settings hold an empty password by now, so a save that wrote just that value
    // would wipe out the stored one. The second save checks that the first kept it in a form that
    // can be kept again.
    ASSERT_TRUE(session->saveSettings());
    ASSERT_TRUE(session->saveSettings());

    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_TRUE(prompter.messages[0].startsWith(
        QStringLiteral("Tucklo cannot unprotect the e-mail password or access token stored in its settings.")));
    EXPECT_FALSE(prompter.messages[0].contains(QStringLiteral("hunter2")));
    EXPECT_EQ(session->settings().read(SettingKeys::Pass), QString());
    EXPECT_EQ(savedSettings().read(SettingKeys::Pass), storedPass);
}

} // namespace
