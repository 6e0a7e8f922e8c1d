/*
 * Clicks the detach entry of the main window twice for one copied text and expects two preview
 * windows side by side. The windows are counted by title, which is the first line of the text.
 * Ending the program has to close them as well.
 */
#include "RunningProgram.h"

#include "WindowLayout.h"

#include <gtest/gtest.h>

namespace {
const QString mainWindowTitle = QStringLiteral("^Tucklo 2\\.4\\.0$");

TEST(DetachedPreviewE2E, TwoWindowsOfTheSameItemAreOpenAtOnceAndCloseWithTheProgram)
{
    RunningProgram program;
    program.withoutHelpItem(); // the copied text is the only item
    program.start();
    const QString mainWindow = program.waitForWindow(mainWindowTitle);
    ASSERT_FALSE(mainWindow.isEmpty());

    program.copyWithXclip(QStringLiteral("text/plain"), "Detach me please\nsecond line");
    program.waitForCount(1);

    // The entry's position depends on the window's size, so the click point is worked out from the
    // size the window has now.
    const QPoint detach =
        WindowLayout::entryCentre(QStringLiteral("dxNavBar1Detach"), WindowLayout::windowSize(program, mainWindow));
    ASSERT_FALSE(detach.isNull());
    const QString titlePattern = QStringLiteral("^Detach me please$");
    // Waits for each window before the next click: one after the first, two after the second. A
    // second click that merely raised the first window would leave the count at 1.
    for (int expected = 1; expected <= 2; ++expected) {
        program.click(mainWindow, detach);
        EXPECT_TRUE(RunningProgram::waitUntil([&] { return program.visibleWindows(titlePattern).size() == expected; }))
            << "windows after a click at " << detach.x() << "," << detach.y() << ": "
            << program.visibleWindows(titlePattern).size();
    }
    EXPECT_EQ(program.visibleWindows(titlePattern).size(), 2);
    EXPECT_FALSE(program.visibleWindows(mainWindowTitle).isEmpty()); // the main window stays

    program.terminate();
    EXPECT_EQ(program.waitForExit(), 0);
    EXPECT_TRUE(program.visibleWindows(titlePattern).isEmpty());
}

} // namespace
