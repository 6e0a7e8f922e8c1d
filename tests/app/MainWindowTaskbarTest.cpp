#include "FakeWindowServices.h"
#include "PortableInstall.h"

#include "app/TfrmMain.h"

#include "history/TrayIcon.h"
#include "platform/fake/FakeTaskbarEntry.h"
#include "platform/fake/FakeWindowStacking.h"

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
    FakeWindowStacking stacking;
    FakeTaskbarEntry taskbar;
    MainWindowServices services = fakes.services(install.programFolder());
    services.windowStacking = &stacking;
    services.taskbarEntry = &taskbar;
    TfrmMain window(services);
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

} // namespace
