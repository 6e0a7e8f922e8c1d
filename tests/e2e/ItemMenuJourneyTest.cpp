#include "RunningProgram.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QThread>

#include <gtest/gtest.h>

namespace {
const QString mainWindowTitle = QStringLiteral("^Tucklo 2\\.4\\.0$");

bool isFavorite(const QJsonArray &items, const QString &caption)
{
    return RunningProgram::itemWhere(items, QStringLiteral("Caption"), caption)
        .value(QStringLiteral("Favorite"))
        .toBool();
}

TEST(ItemMenuJourney, ARightClickOnACardOpensTheItemMenuAndFavoriteMarksTheItem)
{
    RunningProgram program;
    program.withoutHelpItem();
    program.start();
    const QString window = program.waitForWindow(mainWindowTitle);
    ASSERT_FALSE(window.isEmpty());

    program.copyWithXclip(QStringLiteral("text/plain"), "keep me close");
    ASSERT_EQ(program.waitForCount(1).size(), 1);
    EXPECT_FALSE(isFavorite(program.items(), QStringLiteral("keep me close")));

    // The newest card stands first, just below the top strip, right of the navigation pane.
    const QString xdotool = QStringLiteral("xdotool");
    program.click(window, QPoint(400, 90), 3);
    // From the bottom of the menu: "Unfavorite", then "Favorite".
    for (const char *key : {"Up", "Up", "Return"}) {
        QThread::msleep(300);
        program.run(xdotool, {QStringLiteral("key"), QLatin1String(key)});
    }
    const QJsonArray items =
        program.waitForItems([](const QJsonArray &list) { return isFavorite(list, QStringLiteral("keep me close")); });
    EXPECT_TRUE(isFavorite(items, QStringLiteral("keep me close")));

    // Without a tray on this display the window keeps its taskbar button.
    const QString state = QString::fromUtf8(
        program.run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_STATE")}));
    EXPECT_FALSE(state.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR"))) << state.toStdString();

    program.terminate();
    EXPECT_EQ(program.waitForExit(), 0);
}

} // namespace
