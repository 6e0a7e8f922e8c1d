/*
 * Drives TSHChangeNotify through a fake change source and compares what its handlers record with
 * expected text. Tests configure the public fields, call Execute to start the watch, and let the
 * fake report events. Time comes from nowMs, which the monitor reads through steadyClockMs, so the
 * tests step over the repeat window without sleeping. The parameterised suite feeds sequences of
 * notifications through that clock. Events reported straight to the source after a refused start
 * or a session end must leave the record empty.
 */
#include "capture/SHChangeNotify.h"

#include "common/TuckloError.h"
#include "platform/fake/FakeShellChanges.h"
#include "support/CaseNames.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// A monitor with the main window's three handlers, recording what reaches them as
// "event path[ -> path]".
class SHChangeNotifyTest : public ::testing::Test
{
protected:
    SHChangeNotifyTest()
    {
        cn.steadyClockMs = [this] { return nowMs; };
        cn.OnCreate = [this](TSHChangeNotify &, quint32 flags, const QString &path) {
            heard << QStringLiteral("create %1 %2").arg(flags).arg(path);
        };
        cn.OnUpdateItem = [this](TSHChangeNotify &, quint32 flags, const QString &path) {
            heard << QStringLiteral("update %1 %2").arg(flags).arg(path);
        };
        cn.OnRenameItem = [this](TSHChangeNotify &, quint32 flags, const QString &from, const QString &to) {
            // The two paths go in with one arg call, so a percent sign in the first path is not
            // taken for a placeholder of the second.
            heard << QStringLiteral("rename %1 %2 -> %3").arg(flags).arg(from, to);
        };
    }

    // Declared before cn, which is built on it and is therefore destroyed first.
    FakeShellChanges source;
    TSHChangeNotify cn{source};
    qint64 nowMs = 1000;
    QStringList heard;
};

TEST_F(SHChangeNotifyTest, ExecuteWatchesForTheAssignedHandlers)
{
    cn.HardDriveOnly = false;
    cn.ExcludedFolders = {QStringLiteral("/home/ann/.local/share/tucklo/")};
    cn.Execute();
    // An assertion that ends the test here, because the lines below dereference watching.
    ASSERT_TRUE(source.watching);
    EXPECT_TRUE(cn.monitoring());
    // The mask follows from the handlers the fixture assigned: create, update and rename. No
    // delete handler is set, so Delete is not asked for.
    EXPECT_EQ(source.watching->eventMask, ShellEvent::Create | ShellEvent::UpdateItem | ShellEvent::RenameItem);
    // The whole namespace: the home tree without its hidden folders.
    EXPECT_EQ(source.watching->roots, QStringList{QDir::homePath()});
    EXPECT_TRUE(source.watching->skipHiddenFolders);
    EXPECT_FALSE(source.watching->localDisksOnly);
    EXPECT_EQ(source.watching->excludedFolders, cn.ExcludedFolders);

    // A second Execute replaces the watch; ticked folders are watched exactly.
    cn.Roots = {QStringLiteral("/home/ann/Documents/"), QStringLiteral("/home/ann/.notes/")};
    // The fields are changed while the first watch is still running, and the expectations below
    // read them from the watch made by the second Execute. With explicit roots, skipHiddenFolders
    // must be off, or /home/ann/.notes/ would be passed over.
    cn.HardDriveOnly = true;
    cn.Execute();
    EXPECT_EQ(source.starts, 2);
    EXPECT_EQ(source.watching->roots, cn.Roots);
    EXPECT_FALSE(source.watching->skipHiddenFolders);
    EXPECT_TRUE(source.watching->localDisksOnly);

    cn.Stop();
    EXPECT_FALSE(source.watching);
    EXPECT_FALSE(cn.monitoring());
    cn.Stop(); // harmless when idle
}

TEST(SHChangeNotify, WithoutHandlersNothingIsWatched)
{
    FakeShellChanges source;
    TSHChangeNotify cn(source);
    // An Execute with no handlers is no error: it returns normally, never calls start on the
    // source, and leaves the monitor idle.
    EXPECT_NO_THROW(cn.Execute());
    EXPECT_EQ(source.starts, 0);
    EXPECT_FALSE(cn.monitoring());
}

TEST_F(SHChangeNotifyTest, ARefusedStartLeavesTheMonitorIdle)
{
    source.refuse = true;
    EXPECT_THROW(cn.Execute(), TuckloError);
    EXPECT_FALSE(cn.monitoring());
    source.refuse = false;
    source.start(ShellWatch{}); // someone else's start: the idle monitor hands nothing on
    source.report(ShellEvent::Create, QStringLiteral("/a.txt"));
    EXPECT_TRUE(heard.isEmpty());
}

struct Notification
{
    // The numeric value also appears in the recorded text: RenameItem is 1, Create is 2 and
    // UpdateItem is 8192.
    quint32 event;
    const char *path1;
    // Empty for events that concern a single path.
    const char *path2;
    qint64 afterMs; // since the one before
};

struct RepeatCase
{
    const char *name;
    std::vector<Notification> notifications;
    QStringList heard;
};

class SHChangeNotifyRepeats : public SHChangeNotifyTest, public ::testing::WithParamInterface<RepeatCase>
{};

// Repeats are judged against the last notification that had a handler, not against all earlier
// ones: a Create in between lets the same update through again, while an unhandled Delete does
// not. A dropped repeat also restarts the window. In RepeatsKeepTheWindowOpen the reports come at
// 1000, 1800 and 2600 ms; the third is 1600 ms after the first but only 800 ms after the second,
// so it is dropped too.
const RepeatCase repeatCases[] = {
    {"ASaveToldTwiceReachesTheHandlerOnce",
     {{ShellEvent::UpdateItem, "/d/a.txt", "", 0}, {ShellEvent::UpdateItem, "/d/a.txt", "", 3}},
     {"update 8192 /d/a.txt"}},
    {"PathsDifferingOnlyInCaseAreARepeat",
     {{ShellEvent::UpdateItem, "/d/a.txt", "", 0}, {ShellEvent::UpdateItem, "/D/A.TXT", "", 3}},
     {"update 8192 /d/a.txt"}},
    {"TheSameAfterAnotherOneIsHandedOnAgain",
     {{ShellEvent::UpdateItem, "/d/a.txt", "", 0},
      {ShellEvent::Create, "/d/b.txt", "", 3},
      {ShellEvent::UpdateItem, "/d/a.txt", "", 3}},
     {"update 8192 /d/a.txt", "create 2 /d/b.txt", "update 8192 /d/a.txt"}},
    {"AnEventWithoutHandlerInBetweenChangesNothing",
     {{ShellEvent::UpdateItem, "/d/a.txt", "", 0},
      {ShellEvent::Delete, "/d/b.txt", "", 3},
      {ShellEvent::UpdateItem, "/d/a.txt", "", 3}},
     {"update 8192 /d/a.txt"}},
    {"TheSameSaveLaterIsASaveOfItsOwn",
     {{ShellEvent::UpdateItem, "/d/a.txt", "", 0},
      {ShellEvent::UpdateItem, "/d/a.txt", "", TSHChangeNotify::RepeatWindowMs + 1}},
     {"update 8192 /d/a.txt", "update 8192 /d/a.txt"}},
    {"RepeatsKeepTheWindowOpen",
     {{ShellEvent::UpdateItem, "/d/a.txt", "", 0},
      {ShellEvent::UpdateItem, "/d/a.txt", "", 800},
      {ShellEvent::UpdateItem, "/d/a.txt", "", 800}},
     {"update 8192 /d/a.txt"}},
    {"ARenameComparesBothPaths",
     {{ShellEvent::RenameItem, "/d/.a.swp", "/d/a.txt", 0},
      {ShellEvent::RenameItem, "/d/.a.swp", "/d/a.txt", 3},
      {ShellEvent::RenameItem, "/d/.a.swp", "/d/b.txt", 3}},
     {"rename 1 /d/.a.swp -> /d/a.txt", "rename 1 /d/.a.swp -> /d/b.txt"}},
};

TEST_P(SHChangeNotifyRepeats, OnlyImmediateRepeatsAreDropped)
{
    cn.Execute();
    for (const Notification &n : GetParam().notifications) {
        // The clock moves before the report, so afterMs is the gap the monitor sees.
        nowMs += n.afterMs;
        source.report(n.event, QString::fromUtf8(n.path1), QString::fromUtf8(n.path2));
    }
    EXPECT_EQ(heard, GetParam().heard);
}

INSTANTIATE_TEST_SUITE_P(Cases, SHChangeNotifyRepeats, ::testing::ValuesIn(repeatCases), caseName);

TEST_F(SHChangeNotifyTest, TextCaseShapesThePathsHandedOn)
{
    cn.Execute();
    // Set after Execute and changed between reports: the case is applied when an event is handed
    // on, not when the watch starts. It covers the whole path, folders included, and both paths of
    // a rename.
    cn.TextCase = tcUppercase;
    source.report(ShellEvent::RenameItem, QStringLiteral("/d/Old.txt"), QStringLiteral("/d/New.txt"));
    cn.TextCase = tcLowercase;
    source.report(ShellEvent::Create, QStringLiteral("/D/Made.TXT"));
    cn.TextCase = tcAsIs;
    source.report(ShellEvent::UpdateItem, QStringLiteral("/D/Made.TXT"));
    EXPECT_EQ(heard,
              QStringList({"rename 1 /D/OLD.TXT -> /D/NEW.TXT", "create 2 /d/made.txt", "update 8192 /D/Made.TXT"}));
}

TEST_F(SHChangeNotifyTest, TheEndOfTheSessionStopsMonitoringUnlessAHandlerObjects)
{
    cn.Execute();
    // The handler answers through the reference. A false there makes QueryEndSession return false
    // and keeps the watch; with no handler the answer is true and the watch ends.
    cn.OnEndSessionQuery = [](TSHChangeNotify &, bool &canEnd) { canEnd = false; };
    EXPECT_FALSE(cn.QueryEndSession());
    EXPECT_TRUE(cn.monitoring());
    cn.OnEndSessionQuery = nullptr;
    EXPECT_TRUE(cn.QueryEndSession());
    EXPECT_FALSE(cn.monitoring());
    source.start(ShellWatch{});
    source.report(ShellEvent::Create, QStringLiteral("/a.txt"));
    EXPECT_TRUE(heard.isEmpty());
}

} // namespace
