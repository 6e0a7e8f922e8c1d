#include "RunningProgram.h"

#include "support/SmallFileSystem.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {
const QString mainWindowTitle = QStringLiteral("^Tucklo 2\\.4\\.0$");

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The data folder's disk fills up while Tucklo runs: a copy made then is kept in memory,
// the user is told (the log shows the episode), and once there is room again the copy
// reaches the disk without another one being made.
TEST(FullDisk, ACopyMadeWhileTheDiskIsFullReachesItOnceThereIsRoom)
{
    RunningProgram program;
    SmallFileSystem disk(TestEnvironment::homeFolder());
    SCOPED_TRACE(disk.kind());
    QDir().mkpath(QFileInfo(program.dataFolder().chopped(1)).absolutePath());
    ASSERT_TRUE(QFile::link(disk.path(), program.dataFolder().chopped(1)));
    program.withoutHelpItem();
    program.start();
    ASSERT_FALSE(program.waitForWindow(mainWindowTitle).isEmpty());
    program.copyWithXclip(QStringLiteral("text/plain"), "copied before");
    program.waitForCount(1);

    ASSERT_TRUE(disk.fill());
    const QByteArray large = "copied while full\n" + SmallFileSystem::incompressibleText(6000).toUtf8();
    program.copyWithXclip(QStringLiteral("text/plain"), large);
    const QString log = program.home() + QStringLiteral("/.local/state/tucklo/tucklo.log");
    ASSERT_TRUE(RunningProgram::waitUntil([&log] {
        return readText(log).contains(QStringLiteral("trouble begins: \"history-unwritten\""));
    })) << readText(log).toStdString();
    EXPECT_EQ(program.items().size(), 1) << "nothing reached the full disk";

    disk.free();
    const QJsonArray items = program.waitForCount(2, 20000);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.last().toObject().value(QStringLiteral("Caption")).toString(), QStringLiteral("copied while full"));
    EXPECT_TRUE(readText(log).contains(QStringLiteral("trouble over: \"history-unwritten\"")));
    EXPECT_FALSE(readText(log).contains(QStringLiteral("copied while full"))) << "item contents stay out of the log";

    program.terminate();
    EXPECT_EQ(program.waitForExit(), 0);
}

} // namespace
