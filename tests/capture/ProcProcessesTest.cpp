/*
 * Checks the lookup of executable names by process id against real processes: the test program
 * itself, a renamed copy of sleep, and one that has already ended. The copy gives the tests a name
 * that no other program is likely to have.
 */
#include "platform/linux/ProcProcesses.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A child process running a copy of sleep under a name of our choosing.
class SleepingCopy
{
public:
    // m_path is built from m_folder, so the folder must stay declared first.
    explicit SleepingCopy(const QString &name) : m_path(m_folder.filePath(name))
    {
        const QString sleep = QStandardPaths::findExecutable("sleep");
        // If this fails nothing is started and pid() stays 0, which the test asserts against.
        if (sleep.isEmpty() || !QFile::copy(sleep, m_path))
            return;
        QFile::setPermissions(m_path, QFile::permissions(m_path) | QFile::ExeOwner);
        m_process.start(m_path, {"30"});
        m_process.waitForStarted();
    }
    ~SleepingCopy()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    qint64 pid() const { return m_process.processId(); }
    QString path() const { return m_path; }

private:
    QTemporaryDir m_folder;
    QString m_path;
    QProcess m_process;
};

TEST(ProcProcesses, ExecutableNames)
{
    EXPECT_EQ(ProcProcesses::executableName(QCoreApplication::applicationPid()),
              QFileInfo(QCoreApplication::applicationFilePath()).fileName());

    SleepingCopy child("tucklo-sleeper");
    ASSERT_GT(child.pid(), 0);
    EXPECT_EQ(ProcProcesses::executableName(child.pid()), "tucklo-sleeper");
    EXPECT_TRUE(ProcProcesses::runningExecutableNames().contains("tucklo-sleeper"));

    // The executable was removed while it runs.
    ASSERT_TRUE(QFile::remove(child.path()));
    // For a removed file Linux adds " (deleted)" to the target of the process's exe link; the name
    // must come without it.
    EXPECT_EQ(ProcProcesses::executableName(child.pid()), "tucklo-sleeper");
}

TEST(ProcProcesses, ProcessThatIsGoneHasNoName)
{
    QProcess process;
    qint64 pid = 0;
    // The id is taken on start because processId() is 0 once the process has ended.
    QObject::connect(&process, &QProcess::started, [&] { pid = process.processId(); });
    process.start(QStandardPaths::findExecutable("true"), {});
    ASSERT_TRUE(process.waitForFinished());
    ASSERT_GT(pid, 0);
    EXPECT_EQ(ProcProcesses::executableName(pid), QString());
    EXPECT_EQ(ProcProcesses::executableName(0), QString());
    EXPECT_EQ(ProcProcesses::executableName(-1), QString());
}

} // namespace
