#include "FakeWindowServices.h"
#include "PortableInstall.h"

#include "app/HistorySession.h"

#include "capture/CaptureViews.h"
#include "common/DateTimeNumber.h"
#include "store/ContainerStore.h"

#include <QFile>
#include <QTemporaryDir>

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

} // namespace
