#include "RunningProgram.h"

#include "history/MainWindowFrame.h"
#include "history/NavigationPane.h"
#include "settings/SettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QRegularExpression>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {
const QString mainWindowTitle = QStringLiteral("^Tucklo 2\\.4\\.0$");

// Where the program draws a navigation entry inside its main window: the same frame is
// laid out here, unseen, at the program's window size, with the same fonts and style.
QPoint entryCentre(const QString &entryName, const QSize &windowSize)
{
    SettingsStore settings;
    QMainWindow window;
    auto *frame = new MainWindowFrame(settings, [] { return true; });
    window.setCentralWidget(frame);
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.resize(windowSize);
    window.show();
    QApplication::processEvents();
    const QAction *entry = frame->navigation()->entry(entryName);
    for (QObject *object : entry->associatedObjects()) {
        if (auto *button = qobject_cast<QToolButton *>(object))
            return button->mapTo(&window, button->rect().center());
    }
    return {};
}

QSize windowSize(const RunningProgram &program, const QString &windowId)
{
    const QString geometry = QString::fromUtf8(
        program.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), windowId}));
    const auto value = [&geometry](const char *key) {
        return QRegularExpression(QStringLiteral("%1=(\\d+)").arg(QLatin1String(key))).match(geometry).captured(1).toInt();
    };
    return {value("WIDTH"), value("HEIGHT")};
}

TEST(DetachedPreviewE2E, TwoWindowsOfTheSameItemAreOpenAtOnceAndCloseWithTheProgram)
{
    RunningProgram program;
    QDir().mkpath(program.settingsFolder()); // no help item: the copied text is the only one
    program.setSetting(QStringLiteral("General"), QStringLiteral("FAQAdded"), QStringLiteral("1"));
    program.start();
    const QString mainWindow = program.waitForWindow(mainWindowTitle);
    ASSERT_FALSE(mainWindow.isEmpty());

    program.copyWithXclip(QStringLiteral("text/plain"), "Detach me please\nsecond line");
    program.waitForItems([](const QJsonArray &items) { return items.size() == 1; });

    const QPoint detach = entryCentre(QStringLiteral("dxNavBar1Detach"), windowSize(program, mainWindow));
    ASSERT_FALSE(detach.isNull());
    const QString titlePattern = QStringLiteral("^Detach me please$");
    for (int expected = 1; expected <= 2; ++expected) {
        program.run(QStringLiteral("xdotool"),
                    {QStringLiteral("mousemove"), QStringLiteral("--window"), mainWindow, QString::number(detach.x()),
                     QString::number(detach.y()), QStringLiteral("click"), QStringLiteral("1")});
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
