#include "FakeWindowServices.h"
#include "PortableInstall.h"

#include "app/HistorySession.h"
#include "app/TfrmMain.h"

#include "quick/TrayIcon.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Without a tray on the desktop (the offscreen platform has none) the main window keeps
// its taskbar button from its first show on, also when minimised: it is the only way back.
TEST(MainWindowTaskbarTest, WithoutATrayTheWindowKeepsItsTaskbarButtonWhenMinimised)
{
    PortableInstall install;
    FakeWindowServices fakes;
    FakeWindowStacking &stacking = fakes.windowStacking;
    FakeTaskbarEntry &taskbar = fakes.taskbarEntry;
    HistorySession session(install.programFolder(), fakes.services());
    TfrmMain window(session, fakes.services());
    ASSERT_TRUE(window.createdSuccessfully());
    ASSERT_FALSE(window.trayIcon().isShown());

    window.show();
    EXPECT_EQ(taskbar.shown, std::optional<bool>(true));
    QMetaObject::invokeMethod(&window.trayIcon(), "leftClicked");
    EXPECT_TRUE(window.isMinimized());
    EXPECT_EQ(taskbar.shown, std::optional<bool>(true));
    EXPECT_GE(stacking.queries, 1);

    window.bringToFront();
    EXPECT_FALSE(window.isMinimized());
    EXPECT_EQ(taskbar.shown, std::optional<bool>(true));
}

// The first web preview makes Qt replace the main window's native window; the new one must
// get the taskbar state too.
TEST(MainWindowTaskbarTest, ANewNativeWindowIsToldTheTaskbarStateAgain)
{
    PortableInstall install;
    FakeWindowServices fakes;
    FakeTaskbarEntry &taskbar = fakes.taskbarEntry;
    HistorySession session(install.programFolder(), fakes.services());
    TfrmMain window(session, fakes.services());
    ASSERT_TRUE(window.createdSuccessfully());
    window.show();
    const int calls = taskbar.calls;
    taskbar.shown.reset();

    QEvent newNativeWindow(QEvent::WinIdChange);
    QApplication::sendEvent(&window, &newNativeWindow);
    EXPECT_EQ(taskbar.calls, calls + 1);
    EXPECT_EQ(taskbar.shown, std::optional<bool>(true));
}

} // namespace
