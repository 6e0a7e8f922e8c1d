#include "RunningProgram.h"

#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// The shared libraries the process has loaded, by file name.
QStringList loadedLibraries(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QStringList names;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype slash = line.lastIndexOf('/');
        if (slash >= 0)
            names << QString::fromUtf8(line.mid(slash + 1));
    }
    names.removeDuplicates();
    return names;
}

bool anyMatches(const QStringList &names, const QRegularExpression &pattern)
{
    return std::any_of(names.cbegin(), names.cend(),
                       [&](const QString &name) { return pattern.match(name).hasMatch(); });
}

// A first start adds the help link and shows it; that alone loads no GL driver and starts
// no web engine: the program does not even link it. The first web page shown loads the
// web viewer module from the program's library folder, and with it the engine, and shows.
TEST(LightStart, NoGraphicsDriverOrWebEngineUntilAWebPageIsShown)
{
    const QRegularExpression webEngine(QStringLiteral("^(tucklo-webview\\.so|libQt6WebEngine|libQt6Quick|libQt6Qml)"));
    RunningProgram program;
    program.start();
    ASSERT_FALSE(program.waitForWindow(QStringLiteral("^Tucklo 2\\.4\\.0$")).isEmpty());
    program.waitForCount(1); // the help item, focused
    QThread::msleep(500);
    const qint64 pid = program.process().processId();
    const QRegularExpression graphicsDriver(QStringLiteral("^(swrast_dri|.*_dri|libLLVM|libGLX_mesa)"));
    EXPECT_FALSE(anyMatches(loadedLibraries(pid), graphicsDriver)) << loadedLibraries(pid).join(u' ').toStdString();
    EXPECT_FALSE(anyMatches(loadedLibraries(pid), webEngine)) << loadedLibraries(pid).join(u' ').toStdString();
    const QByteArray children = program.run(QStringLiteral("pgrep"), {QStringLiteral("-P"), QString::number(pid)});
    EXPECT_TRUE(children.trimmed().isEmpty()) << "processes started: " << children.toStdString();

    program.copyWithXclip(QStringLiteral("text/html"), "<p><b>shown</b> as a page</p>");
    program.waitForCount(2);
    bool driverLoaded = false;
    for (int wait = 0; wait < 100 && !driverLoaded; ++wait) {
        QThread::msleep(100);
        driverLoaded = anyMatches(loadedLibraries(pid), graphicsDriver);
    }
    EXPECT_TRUE(driverLoaded) << "the page was not drawn through the shared graphics context";
    const QStringList loaded = loadedLibraries(pid);
    EXPECT_TRUE(loaded.contains(QStringLiteral("tucklo-webview.so"))) << loaded.join(u' ').toStdString();
    EXPECT_TRUE(anyMatches(loaded, QRegularExpression(QStringLiteral("^libQt6WebEngineCore\\.so"))))
        << loaded.join(u' ').toStdString();

    program.terminate();
    EXPECT_EQ(program.waitForExit(), 0);
}

} // namespace
