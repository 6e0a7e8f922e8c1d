#include "FakeWindowServices.h"
#include "PortableInstall.h"

#include "app/HistorySession.h"

#include "capture/CaptureViews.h"
#include "common/DateTimeNumber.h"
#include "common/LogFile.h"
#include "store/ContainerStore.h"
#include "support/SmallFileSystem.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
    HistorySessionTest() { writeSettings({}, true); }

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
        auto session = start();
        clipboard.setText(QString::fromLatin1(text));
        session->leaveClipboardViewerChain();
        clipboard.setText(QStringLiteral("copied after the end"));
        session->close();
    }

    // The journal was folded in: the container alone holds the history.
    QFile::remove(settingsFolder() + QStringLiteral("ClipboardContainer.journal"));
    const QStringList both{QStringLiteral("copied in the first run"), QStringLiteral("copied in the second run")};
    EXPECT_EQ(captions(readStoredTable(settingsFolder()).rows), both);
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
        ContainerStore store(table, workingSettings);
        ItemRecord record;
        record.caption = QStringLiteral("kept in the working folder");
        record.theContent = record.caption;
        table.append(record);
    }
    writeSettings({{QStringLiteral("CurrentWorkingFolder"), workingFolder}}, true);

    session->LoadData(false);
    EXPECT_EQ(session->folders().dataFolder, workingFolder);
    EXPECT_EQ(captions(session->itemTable().rows()), QStringList{QStringLiteral("kept in the working folder")});

    clipboard.setText(QStringLiteral("copied after the switch"));
    session->close();
    EXPECT_EQ(captions(readStoredTable(workingSettings).rows),
              (QStringList{QStringLiteral("kept in the working folder"), QStringLiteral("copied after the switch")}));
    EXPECT_EQ(captions(readStoredTable(settingsFolder()).rows), QStringList{QStringLiteral("kept locally")});
}

TEST_F(HistorySessionTest, AnOldItemWhoseCopyCannotBeDeletedDoesNotStopTheStart)
{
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
    session->notices().attach([&](const QString &text) { told << text; }, [](const QString &) { return false; });

    EXPECT_NO_THROW(session->purgeOldItems());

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
    QTemporaryDir logFolder(TestEnvironment::homeFolder() + QStringLiteral("/log-XXXXXX"));
    LogFile log(logFolder.path() + QStringLiteral("/tucklo.log"));
    LogFileHandler logging(log);
    SmallFileSystem disk(TestEnvironment::homeFolder());
    SCOPED_TRACE(disk.kind());
    QDir(dataFolder()).removeRecursively();
    ASSERT_TRUE(QFile::link(disk.path(), dataFolder().chopped(1)));
    writeSettings({}, true);
    auto session = start();
    QStringList told;
    session->notices().attach([&told](const QString &text) { told << text; }, [](const QString &) { return false; });
    clipboard.setText(QStringLiteral("copied before"));
    ASSERT_TRUE(disk.fill());

    const QString morePages = QStringLiteral("\n") + SmallFileSystem::incompressibleText(5000);
    clipboard.setText(QStringLiteral("copied while full") + morePages);
    clipboard.setText(QStringLiteral("copied while still full: a private note") + morePages);
    ASSERT_EQ(told.size(), 1);
    EXPECT_THAT(told[0].toStdString(), ::testing::HasSubstr("kept in memory only"));
    EXPECT_EQ(session->itemTable().count(), 3);

    disk.free();
    QElapsedTimer timer;
    timer.start();
    while (told.size() < 2 && timer.elapsed() < 10000)
        QTest::qWait(50);
    ASSERT_EQ(told.size(), 2) << "told again when writing works";
    EXPECT_EQ(captions(readStoredTable(settingsFolder()).rows),
              (QStringList{QStringLiteral("copied before"), QStringLiteral("copied while full"),
                           QStringLiteral("copied while still full: a private note")}));
    session->close();

    QFile logged(log.path());
    ASSERT_TRUE(logged.open(QIODevice::ReadOnly));
    const std::string lines = logged.readAll().toStdString();
    EXPECT_THAT(lines, ::testing::HasSubstr("warning tucklo.store: Cannot write the item container"));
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
        auto session = start(); // ends without a full save: its copy lies in the journal alone
        clipboard.setText(QStringLiteral("only in the journal"));
    }
    const QString journal = settingsFolder() + QStringLiteral("ClipboardContainer.journal");
    QByteArray bytes = TestEnvironment::readFile(journal);
    bytes[6] = char(bytes[6] ^ 0x5a); // inside the header
    TestEnvironment::writeFile(journal, bytes);
    prompter.messages.clear();

    auto session = start();
    const QStringList movedAside =
        QDir(settingsFolder()).entryList({QStringLiteral("ClipboardContainer.journal.damaged-*")}, QDir::Files);
    ASSERT_EQ(movedAside.size(), 1);
    EXPECT_EQ(prompter.messages,
              QStringList{QStringLiteral("Tucklo could not read the changes made since its history was last saved in "
                                         "full. The items up to that save were loaded.\r\nThe damaged file was kept "
                                         "unchanged and now lies here:\r\n")
                          + settingsFolder() + movedAside.first()});
    EXPECT_EQ(captions(session->itemTable().rows()), QStringList{QStringLiteral("saved in full")});
}

} // namespace
