#include "WindowLayout.h"

#include "RunningProgram.h"

#include "history/CentrePane.h"
#include "history/MainWindowFrame.h"
#include "history/NavigationPane.h"
#include "settings/SettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QRegularExpression>
#include <QToolButton>

#include <functional>

namespace WindowLayout {
namespace {
QPoint inLaidOutFrame(const QSize &windowSize, const std::function<QPoint(QMainWindow &, MainWindowFrame &)> &find)
{
    SettingsStore settings;
    QMainWindow window;
    auto *frame = new MainWindowFrame(settings, [] { return true; });
    window.setCentralWidget(frame);
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.resize(windowSize);
    window.show();
    QApplication::processEvents();
    return find(window, *frame);
}
} // namespace

QSize windowSize(const RunningProgram &program, const QString &windowId)
{
    const QString geometry = QString::fromUtf8(
        program.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), windowId}));
    const auto value = [&geometry](const char *key) {
        return QRegularExpression(QStringLiteral("%1=(\\d+)").arg(QLatin1String(key))).match(geometry).captured(1).toInt();
    };
    return {value("WIDTH"), value("HEIGHT")};
}

QPoint entryCentre(const QString &entryName, const QSize &windowSize)
{
    return inLaidOutFrame(windowSize, [&entryName](QMainWindow &window, MainWindowFrame &frame) {
        const QAction *entry = frame.navigation()->entry(entryName);
        for (QObject *object : entry->associatedObjects()) {
            if (auto *button = qobject_cast<QToolButton *>(object))
                return button->mapTo(&window, button->rect().center());
        }
        return QPoint();
    });
}

QPoint listPanelPoint(const QSize &windowSize)
{
    return inLaidOutFrame(windowSize, [](QMainWindow &window, MainWindowFrame &frame) {
        QWidget *panel = frame.centre()->listPanel();
        return panel->mapTo(&window, QPoint(panel->width() / 2, panel->height() - 20));
    });
}

} // namespace WindowLayout
