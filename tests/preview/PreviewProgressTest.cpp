#include "PreviewFixture.h"

#include "window/BusyNotice.h"
#include "window/NoticePopup.h"
#include "preview/PreviewLongStep.h"
#include "preview/PreviewPane.h"
#include "store/ItemFiles.h"
#include "support/CaseNames.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

namespace {

using namespace std::chrono_literals;

struct WaitCase
{
    const char *name;
    int workMs;
    int delayMs;
    bool noticeShown;
};

class LongStepWaitTest : public ::testing::TestWithParam<WaitCase>
{};

// The pop-up appears only when the step outlasts the delay, and the window's events are
// handled while the step runs.
TEST_P(LongStepWaitTest, NoticeOnlyPastTheDelayAndEventsMeanwhile)
{
    const WaitCase &c = GetParam();
    RecordingNotice notice;
    std::atomic_bool cancel = false;
    bool timerRan = false;
    QObject timerOwner; // a timer that has not fired when the test ends goes with it
    QTimer::singleShot(10, &timerOwner, [&] { timerRan = true; });
    const int workMs = c.workMs;
    const QFuture<void> step = PreviewLongStep::start([workMs] { QThread::msleep(workMs); });

    QElapsedTimer clock;
    clock.start();
    PreviewLongStep::waitWithEvents(step, {&notice, QStringLiteral("Scanning folder..."), c.delayMs}, cancel);

    EXPECT_TRUE(step.isFinished());
    EXPECT_GE(clock.elapsed(), c.workMs - 5);
    EXPECT_EQ(notice.shown.size(), c.noticeShown ? 1 : 0);
    EXPECT_EQ(notice.open, 0);
    EXPECT_EQ(timerRan, c.workMs > 10);
    EXPECT_FALSE(cancel);
}

INSTANTIATE_TEST_SUITE_P(Cases, LongStepWaitTest,
                         ::testing::Values(WaitCase{"slowStepPastTheDelay", 400, 100, true},
                                           WaitCase{"slowStepWithinTheDelay", 150, 3000, false},
                                           WaitCase{"quickStep", 0, 400, false}),
                         caseName);

TEST(BusyNoticeTest, StaysWhileAnyStepIsBusyAndShowsABusyBar)
{
    NoticePopup popup;
    BusyNotice busy(&popup);
    busy.showBusy(QStringLiteral("Scanning folder..."));
    busy.showBusy(QStringLiteral("Loading file's content..."));
    EXPECT_TRUE(popup.isVisible());
    EXPECT_TRUE(popup.showsBusyBar());
    EXPECT_EQ(popup.text(), QStringLiteral("Loading file's content..."));
    busy.closeBusy();
    EXPECT_TRUE(popup.isVisible());
    busy.closeBusy();
    EXPECT_FALSE(popup.isVisible());
    busy.closeBusy(); // one close too many changes nothing
    EXPECT_EQ(busy.openSteps(), 0);

    popup.showNotice(QStringLiteral("captured"), 0); // the capture's own notices carry no bar
    EXPECT_FALSE(popup.showsBusyBar());
}

class PreviewProgressTest : public PreviewDataTest
{
protected:
    void SetUp() override
    {
        PreviewDataTest::SetUp();
        m_context.progress = &m_notice;
        m_context.progressDelayMs = 0;
    }

    // A zipped stored file that takes a while to unpack.
    void writeLargeZippedFile(const QString &name)
    {
        writeZip(data() + zippedFileName(name), {{name.toUtf8(), QByteArray(24 * 1024 * 1024, 'z')}});
    }

    RecordingNotice m_notice;
};

struct SettingCase
{
    const char *name;
    PreviewPane::Role role;
    bool showProgressPopup;
    bool shown;
};

class ProgressSettingTest : public PreviewProgressTest, public ::testing::WithParamInterface<SettingCase>
{};

// The main preview follows ShowProgressPopup; a detached window always shows its long steps.
TEST_P(ProgressSettingTest, LongStepsShowTheirNotice)
{
    const SettingCase &c = GetParam();
    write(QStringLiteral("data/Project/readme.txt"), "x");
    write(QStringLiteral("data/notes.txt"), "x");
    m_context.showProgress = c.showProgressPopup;
    PreviewPane pane(c.role);

    pane.BuildPreview(item(QStringLiteral("Project"), ctFolder), m_context);
    ASSERT_TRUE(waitUntilBuilt(pane));
    pane.BuildPreview(item(QStringLiteral("notes.txt"), ctFile), m_context);
    ASSERT_TRUE(waitUntilBuilt(pane));
    pane.BuildPreview(item(QStringLiteral("typed"), ctText, QStringLiteral("typed")), m_context); // no long step

    const QStringList expected = {QStringLiteral("Scanning folder..."), QStringLiteral("Loading file's content...")};
    EXPECT_EQ(m_notice.shown, c.shown ? expected : QStringList());
    EXPECT_EQ(m_notice.open, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgressSettingTest,
                         ::testing::Values(SettingCase{"mainWithPopup", PreviewPane::Role::Main, true, true},
                                           SettingCase{"mainWithoutPopup", PreviewPane::Role::Main, false, false},
                                           SettingCase{"detachedWithoutPopupSetting", PreviewPane::Role::Detached,
                                                       false, true}),
                         caseName);

// Another preview asked for while a long step runs replaces it; the step's late result
// changes nothing.
TEST_F(PreviewProgressTest, PreviewAskedForDuringALongStepWins)
{
    writeLargeZippedFile(QStringLiteral("big.txt"));
    m_context.zipFolder = true;
    PreviewPane pane;
    const ItemRecord next = item(QStringLiteral("next"), ctText, QStringLiteral("the next item"));
    QTimer::singleShot(0, &pane, [&] { pane.BuildPreview(next, m_context); });

    pane.BuildPreview(item(QStringLiteral("big.txt"), ctFile), m_context);
    ASSERT_TRUE(waitUntilEveryStepEnded());

    EXPECT_EQ(pane.shownItemId(), next.id);
    EXPECT_EQ(pane.shownText(), QStringLiteral("the next item"));
    EXPECT_EQ(m_notice.open, 0);
}

// A detached window closed while it is still being built: the build ends quietly.
TEST_F(PreviewProgressTest, PaneDeletedDuringALongStep)
{
    writeLargeZippedFile(QStringLiteral("big.txt"));
    m_context.zipFolder = true;
    QPointer<PreviewPane> pane = new PreviewPane(PreviewPane::Role::Detached);
    QTimer::singleShot(0, [&] { delete pane.data(); });

    pane->BuildPreview(item(QStringLiteral("big.txt"), ctFile), m_context);
    (void)QTest::qWaitFor([&] { return pane.isNull(); });

    EXPECT_TRUE(pane.isNull());
    EXPECT_EQ(m_notice.open, 0);
}

// Whatever replaces a preview while its long step runs stays: the step's result, handed
// over later, changes nothing.
TEST_F(PreviewProgressTest, ResultOfAnOvertakenStepIsNeverShown)
{
    write(QStringLiteral("data/Project/readme.txt"), "x");
    writeZip(data() + QStringLiteral("bundle.zip"), {{"one.txt", "1"}});
    m_context.showProgress = true;
    const ItemRecord next = item(QStringLiteral("next"), ctText, QStringLiteral("the next item"));
    struct Case
    {
        const char *name;
        std::function<void(PreviewPane &)> replace;
        PreviewPane::Viewer viewer;
        QString text;
    };
    const Case cases[] = {
        {"another item", [&](PreviewPane &pane) { pane.BuildPreview(next, m_context); }, PreviewPane::Viewer::Text,
         QStringLiteral("the next item")},
        {"cleared", [](PreviewPane &pane) { pane.ClearPreview(); }, PreviewPane::Viewer::None, {}},
        {"adding", [](PreviewPane &pane) { pane.StartAdding(); }, PreviewPane::Viewer::Text, {}},
    };
    const ItemRecord slowItems[] = {item(QStringLiteral("Project"), ctFolder),
                                    item(QStringLiteral("bundle.zip"), ctFile)};
    for (const ItemRecord &slow : slowItems) {
        for (const Case &c : cases) {
            SCOPED_TRACE(slow.caption.toStdString() + ", then " + c.name);
            PreviewPane pane;
            pane.BuildPreview(slow, m_context);
            ASSERT_TRUE(pane.isBuilding());

            c.replace(pane);
            ASSERT_TRUE(waitUntilEveryStepEnded());

            EXPECT_EQ(pane.visibleViewer(), c.viewer);
            if (c.viewer == PreviewPane::Viewer::Text) {
                EXPECT_EQ(pane.shownText(), c.text);
            }
            EXPECT_EQ(m_notice.open, 0);
        }
    }
}

// A pane deleted right after its long step started: the step ends quietly and the pane's
// notice is closed.
TEST_F(PreviewProgressTest, PaneDeletedWhileItsStepRunsIsLeftAlone)
{
    write(QStringLiteral("data/Project/readme.txt"), "x");
    for (const PreviewPane::Role role : {PreviewPane::Role::Main, PreviewPane::Role::Detached}) {
        auto *pane = new PreviewPane(role);
        pane->BuildPreview(item(QStringLiteral("Project"), ctFolder), m_context);
        ASSERT_TRUE(pane->isBuilding());
        delete pane;
        ASSERT_TRUE(waitUntilEveryStepEnded());
        EXPECT_EQ(m_notice.open, 0);
    }
    EXPECT_EQ(m_notice.shown, QStringList{QStringLiteral("Scanning folder...")}); // the detached pane's
}

// Editing asked for while a zipped text item is still being unpacked starts once the text
// is shown.
// A text item owns no stored copy: under zipped storage too it is shown without a long
// step, and editing starts at once.
TEST_F(PreviewProgressTest, UnderZippedStorageATextItemIsShownAndEditedAtOnce)
{
    m_context.zipFolder = true;
    PreviewPane pane;
    pane.BuildPreview(item(QStringLiteral("note"), ctText, QStringLiteral("the note")), m_context);
    EXPECT_FALSE(pane.isBuilding());

    EXPECT_TRUE(pane.StartEditing());

    EXPECT_EQ(pane.editMode(), PreviewPane::EditMode::Editing);
    EXPECT_EQ(pane.shownText(), QStringLiteral("the note"));
    EXPECT_FALSE(pane.findChild<QPlainTextEdit *>(QStringLiteral("mClipboardItemContent"))->isReadOnly());
}

} // namespace
