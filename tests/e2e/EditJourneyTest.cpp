#include "RunningProgram.h"
#include "WindowLayout.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {
const QString mainWindowTitle = QStringLiteral("^Tucklo 2\\.4\\.0$");

QString contentAt(const QJsonArray &items, int position)
{
    return items.at(position).toObject().value(QStringLiteral("TheContent")).toString();
}
} // namespace

// A user edits a text item in the preview and copies part of it with Ctrl+C; another
// program copies meanwhile; the session then ends with the edit still unsaved.
TEST(EditJourney, CopiesLeaveTheEditAndTheEndOfTheSessionKeepsIt)
{
    RunningProgram program;
    program.withoutHelpItem();
    program.start();
    const QString window = program.waitForWindow(mainWindowTitle);
    ASSERT_FALSE(window.isEmpty());
    program.copyWithXclip(QStringLiteral("text/plain"), "original words");
    program.waitForCount(1);

    // The new item is the focused card; "Open/Edit" makes its text editable and focused.
    const QSize size = WindowLayout::windowSize(program, window);
    program.click(window, WindowLayout::entryCentre(QStringLiteral("dxNavBar1OpenEdit"), size));
    program.pressKey(window, QStringLiteral("End"));
    program.run(QStringLiteral("xdotool"),
                {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral(" and more")});
    program.pressKey(window, QStringLiteral("shift+Home"));
    program.pressKey(window, QStringLiteral("ctrl+c"));
    program.waitForCount(2);
    program.copyWithXclip(QStringLiteral("text/plain"), "copied elsewhere");
    const QJsonArray afterCopies = program.waitForCount(3);
    ASSERT_EQ(afterCopies.size(), 3);
    EXPECT_EQ(contentAt(afterCopies, 0), QStringLiteral("original words\r\n")) << "not saved yet";
    EXPECT_TRUE(contentAt(afterCopies, 1).contains(QStringLiteral("original words and more"))) << "the Ctrl+C copy";

    program.terminate();
    EXPECT_EQ(program.waitForExit(), 0);
    const QJsonArray atTheEnd = program.items();
    ASSERT_EQ(atTheEnd.size(), 3);
    EXPECT_EQ(contentAt(atTheEnd, 0), QStringLiteral("original words and more\r\n"));
    EXPECT_EQ(contentAt(atTheEnd, 2), QStringLiteral("copied elsewhere\r\n"));
}
