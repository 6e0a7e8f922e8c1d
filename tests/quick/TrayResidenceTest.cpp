/*
 * Checks when a window counts as hidden by the windows above it, and how TrayResidence uses that
 * answer for a click on the tray icon and for the taskbar button. The first tests are pure
 * geometry. The others let a real widget be shown and minimised while a fake stacking supplies the
 * windows above and a fake taskbar entry keeps the last state asked for. A click minimises a
 * window that is in view and brings up any other, and after each change the button must match the
 * tray, the setting and the window state.
 */
#include "quick/TrayResidence.h"
#include "quick/WindowCover.h"

#include "platform/fake/FakeTaskbarEntry.h"
#include "platform/fake/FakeWindowStacking.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "support/CaseNames.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct CoverCase
{
    const char *name;
    QRect window;
    QList<QRect> above;
    bool covered;
};

// Covers the columns 100 to 499 and the rows 100 to 399.
const QRect window(100, 100, 400, 300);

// The close cases differ by single pixels. A width of 399 leaves column 499 open, and a window
// starting at column 500 covers nothing. In the case with the hole, the columns 250 to 259 stay
// open between the rows 200 and 299, though the rectangles overlap elsewhere.
const CoverCase coverCases[] = {
    {"NothingAbove", window, {}, false},
    {"OneLargerWindow", window, {QRect(0, 0, 1000, 1000)}, true},
    {"ExactlyTheSameBounds", window, {window}, true},
    {"ElsewhereOnTheScreen", window, {QRect(600, 100, 200, 200)}, false},
    {"OnePixelColumnLeftUncovered", window, {QRect(100, 100, 399, 300)}, false},
    {"TouchingEdgeOnly", window, {QRect(500, 100, 100, 300)}, false},
    {"TwoHalvesTogether", window, {QRect(100, 100, 200, 300), QRect(300, 100, 200, 300)}, true},
    {"FourOverlappingQuarters",
     window,
     {QRect(90, 90, 250, 200), QRect(290, 90, 250, 200), QRect(90, 240, 250, 200), QRect(290, 240, 250, 200)},
     true},
    {"AHoleInTheMiddle",
     window,
     {QRect(100, 100, 400, 100), QRect(100, 300, 400, 100), QRect(100, 100, 150, 300), QRect(260, 100, 240, 300)},
     false},
    {"EmptyRectanglesHideNothing", window, {QRect(), QRect(300, 300, 0, 0)}, false},
    {"AnEmptyWindowIsHidden", QRect(10, 10, 0, 0), {}, true},
};

class WindowCoverTest : public ::testing::TestWithParam<CoverCase>
{};

TEST_P(WindowCoverTest, CoveredOnlyWhenNothingOfTheWindowIsLeft)
{
    EXPECT_EQ(IsEntirelyCovered(GetParam().window, GetParam().above), GetParam().covered);
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowCoverTest, ::testing::ValuesIn(coverCases), caseName);

class TrayResidenceTest : public ::testing::Test
{
protected:
    TrayResidenceTest() { widget.resize(400, 300); }

    // Reports the fixed rectangle above as the window's place, not the widget's real geometry, so
    // the outcome does not depend on where the widget is put.
    void coverWith(const QList<QRect> &above) { stacking.stack = WindowStacking::Stack{window, above}; }

    QWidget widget;
    FakeWindowStacking stacking;
    FakeTaskbarEntry taskbar;
    SettingsStore settings;
    bool trayAvailable = true;
    // Comes last because it is built on the members before it. The tray is asked for through a
    // function, so a test can change trayAvailable later.
    TrayResidence residence{widget, stacking, taskbar, settings, [this] { return trayAvailable; }};
};

TEST_F(TrayResidenceTest, TheTrayClickBringsUpAHiddenMinimisedOrCoveredWindowAndSendsAwayAShownOne)
{
    residence.toggleFromTray(); // not shown yet
    EXPECT_TRUE(widget.isVisible());
    EXPECT_FALSE(widget.isMinimized());

    coverWith({QRect(600, 0, 100, 100)}); // partly in view
    residence.toggleFromTray();
    EXPECT_TRUE(widget.isMinimized());

    residence.toggleFromTray();
    EXPECT_TRUE(widget.isVisible());
    EXPECT_FALSE(widget.isMinimized());

    // The first rectangle reaches column 299 and the second starts at 250, so just the two
    // together hide the window. The click must then bring it up and not minimise it.
    coverWith({QRect(0, 0, 300, 1000), QRect(250, 0, 1000, 1000)});
    const int queries = stacking.queries;
    residence.toggleFromTray();
    EXPECT_FALSE(widget.isMinimized());
    // One click asks for the stacking order exactly once.
    EXPECT_EQ(stacking.queries, queries + 1);

    stacking.stack.reset(); // no window manager tells the order: the window counts as in view
    residence.toggleFromTray();
    EXPECT_TRUE(widget.isMinimized());
}

struct TaskbarCase
{
    const char *name;
    bool trayAvailable;
    bool showTaskbarEntry;
    bool minimized;
    bool buttonShown;
};

// The rows follow one rule: the button shows when there is no tray, or when the setting is on and
// the window is not minimised.
const TaskbarCase taskbarCases[] = {
    {"ShownWindowWithoutTheSetting", true, false, false, false},
    {"ShownWindowWithTheSetting", true, true, false, true},
    {"MinimisedLivesInTheTray", true, false, true, false},
    {"MinimisedLivesInTheTrayWhateverTheSetting", true, true, true, false},
    {"WithoutATrayAShownWindowKeepsItsButton", false, false, false, true},
    {"WithoutATrayAMinimisedWindowKeepsItsButton", false, false, true, true},
};

class TaskbarStateTest : public TrayResidenceTest, public ::testing::WithParamInterface<TaskbarCase>
{};

TEST_P(TaskbarStateTest, TheButtonFollowsTheTrayTheSettingAndTheWindowState)
{
    const TaskbarCase &c = GetParam();
    trayAvailable = c.trayAvailable;
    settings.write(SettingKeys::ShowTaskbarEntry, c.showTaskbarEntry);
    residence.showWindow();
    if (c.minimized)
        widget.showMinimized(); // as the window manager's button or the close button would
    EXPECT_EQ(taskbar.shown, std::optional<bool>(c.buttonShown));

    // Two clicks lead through the opposite state and back, so the button must return to what it
    // was.
    residence.toggleFromTray();
    residence.toggleFromTray();
    EXPECT_EQ(taskbar.shown, std::optional<bool>(c.buttonShown));
}

INSTANTIATE_TEST_SUITE_P(Cases, TaskbarStateTest, ::testing::ValuesIn(taskbarCases), caseName);

TEST_F(TrayResidenceTest, ShowingFromTheTrayTakesTheButtonAwayUnlessTheSettingKeepsIt)
{
    // Minimised directly, not through the residence, which therefore has to notice the widget's
    // own change of state.
    widget.showMinimized();
    EXPECT_EQ(taskbar.shown, std::optional<bool>(false));
    settings.write(SettingKeys::ShowTaskbarEntry, true);
    residence.toggleFromTray();
    EXPECT_FALSE(widget.isMinimized());
    EXPECT_EQ(taskbar.shown, std::optional<bool>(true));

    settings.write(SettingKeys::ShowTaskbarEntry, false);
    // The first click minimises the window and the second shows it again, now with the setting
    // turned off.
    residence.toggleFromTray();
    residence.toggleFromTray();
    EXPECT_FALSE(widget.isMinimized());
    EXPECT_EQ(taskbar.shown, std::optional<bool>(false));
}

} // namespace
