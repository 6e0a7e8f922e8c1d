/*
 * Checks what the program does to its folders and what it tells the user when it starts and ends.
 * The cases are a first start on an empty home, a second start beside a running one, a history
 * file that cannot be read, and a data folder that cannot be made. Each test prepares the home
 * folder before any process starts, answers message boxes with Return, and then looks at exit
 * codes, files and settings from outside.
 */
#include "RunningProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {
const QString mainWindowTitle = QStringLiteral("^Tucklo 2\\.4\\.0$");
// The anchors tell the two titles apart: without the closing one, this pattern would also match
// the main window.
const QString messageBoxTitle = QStringLiteral("^Tucklo$");

QJsonObject settingsOf(const RunningProgram &program)
{
    return QJsonDocument::fromJson(program.cli({QStringLiteral("settings"), QStringLiteral("--json")})).object();
}

// A file that cannot be opened reads as empty, so comparing it with expected content fails.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

TEST(StartupShutdown, FirstStartCreatesTheTreeAndCloseWritesTheWindowPosition)
{
    RunningProgram program;
    program.start();
    ASSERT_FALSE(program.waitForWindow(mainWindowTitle).isEmpty());

    // The empty name stands for the data folder itself.
    for (const char *folder :
         {"", "QuillonSettings", "QuillonSettings/Temp", "QuillonSettings/Versions", "QuillonSettings/unziptoclip"})
        EXPECT_TRUE(QFileInfo(program.dataFolder() + QLatin1String(folder)).isDir()) << folder;
    EXPECT_TRUE(QFileInfo::exists(program.settingsFolder() + QStringLiteral("Icons.stm")));
    EXPECT_EQ(QJsonDocument::fromJson(program.cli({QStringLiteral("list"), QStringLiteral("--json")})).array().size(),
              0);

    program.terminate();
    EXPECT_EQ(program.waitForExit(), 0);

    // Read after the exit, so the values come from what the program stored while closing.
    const QJsonObject position = settingsOf(program).value(QStringLiteral("Application Position")).toObject();
    for (const char *key : {"Left", "Top", "Height", "Width", "Maximized"})
        EXPECT_TRUE(position.contains(QLatin1String(key))) << key;
    // The window was never resized, so these are the sizes it opens with; the settings hold them
    // as text.
    EXPECT_EQ(position.value(QStringLiteral("Width")).toString(), QStringLiteral("1000"));
    EXPECT_EQ(position.value(QStringLiteral("Height")).toString(), QStringLiteral("720"));
    EXPECT_EQ(position.value(QStringLiteral("Maximized")).toString(), QStringLiteral("0"));
}

TEST(StartupShutdown, ASecondStartSaysTuckloIsRunningAndLeavesTheFirstAlone)
{
    RunningProgram program;
    program.start();
    ASSERT_FALSE(program.waitForWindow(mainWindowTitle).isEmpty());

    // A process of its own, because start() would reuse the object that holds the first program.
    // The shared environment gives both the same home.
    QProcess second;
    second.setProcessEnvironment(program.environment());
    second.start(QStringLiteral(TUCKLO_BIN_DIR "/tucklo"), {});
    ASSERT_TRUE(second.waitForStarted());
    const QString box = program.waitForWindow(messageBoxTitle);
    ASSERT_FALSE(box.isEmpty()) << "no \"already running\" message";
    // The second program stays alive until its message is answered, so its exit can be awaited
    // only after this key.
    program.pressKey(box, QStringLiteral("Return"));
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);

    EXPECT_EQ(program.process().state(), QProcess::Running);
    program.terminate();
    EXPECT_EQ(program.waitForExit(), 0);
}

TEST(StartupShutdown, ADamagedHistoryIsMovedAsideReportedAndNeverOverwritten)
{
    RunningProgram program;
    const QString container = program.settingsFolder() + QStringLiteral("ClipboardContainer.stm");
    QDir().mkpath(program.settingsFolder());
    // 26 characters repeated 40 times give 1040 bytes without any valid structure.
    const QByteArray garbage = QByteArray("this is not a history file").repeated(40);
    {
        // The file closes at the end of this block, so its bytes are on disk before the program
        // starts.
        QFile file(container);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }

    program.start();
    // The report comes before the main window and has to be answered first.
    const QString box = program.waitForWindow(messageBoxTitle);
    ASSERT_FALSE(box.isEmpty()) << "the damage was not reported";
    program.pressKey(box, QStringLiteral("Return"));
    ASSERT_FALSE(program.waitForWindow(mainWindowTitle).isEmpty());

    const QStringList movedAside =
        QDir(program.settingsFolder()).entryList({QStringLiteral("ClipboardContainer.stm.damaged-*")}, QDir::Files);
    ASSERT_EQ(movedAside.size(), 1);
    // The moved file must hold the same bytes, so the user loses nothing of the damaged history.
    EXPECT_EQ(readAll(program.settingsFolder() + movedAside.first()), garbage);

    program.terminate();
    EXPECT_EQ(program.waitForExit(), 0);
    // Compared again because closing is a moment when the program writes its files.
    EXPECT_EQ(readAll(program.settingsFolder() + movedAside.first()), garbage);
}

// The data folder cannot be made: the message box and standard error name the folder and
// the system's reason, the program ends with a failure status, and the log keeps the line.
TEST(StartupShutdown, ADataFolderThatCannotBeMadeIsToldWithItsPathAndReason)
{
    RunningProgram program;
    // dataFolder() ends in a slash; without it the path can name a file, and absolutePath() then
    // gives the parent folder to create.
    const QString dataFolder = program.dataFolder().chopped(1);
    QDir().mkpath(QFileInfo(dataFolder).absolutePath());
    {
        QFile blocker(dataFolder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder must go
    }

    // Started apart from RunningProgram's own process, whose standard error is forwarded and could
    // not be read here.
    QProcess tucklo;
    tucklo.setProcessEnvironment(program.environment());
    tucklo.start(QStringLiteral(TUCKLO_BIN_DIR "/tucklo"), {});
    ASSERT_TRUE(tucklo.waitForStarted());
    const QString box = program.waitForWindow(messageBoxTitle);
    ASSERT_FALSE(box.isEmpty()) << "no message";
    program.pressKey(box, QStringLiteral("Return"));
    ASSERT_TRUE(tucklo.waitForFinished(10000));
    EXPECT_NE(tucklo.exitCode(), 0);

    // The text stops before the reason, whose wording comes from the system. The folder is
    // expected with its closing slash.
    const QString told = QStringLiteral("Error creating data folders. Tucklo cannot create or write the folder %1: ")
                             .arg(program.dataFolder());
    const QString errors = QString::fromLocal8Bit(tucklo.readAllStandardError());
    EXPECT_TRUE(errors.contains(told)) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("administrator")));
    // The log is looked for under the state folder set for this home, not under the data folder
    // that could not be made.
    const QString log = QString::fromUtf8(readAll(program.home() + QStringLiteral("/.local/state/tucklo/tucklo.log")));
    EXPECT_TRUE(log.contains(QStringLiteral("critical tucklo.app: ") + told)) << log.toStdString();
}
