/*
 * Starts this same test program again as a child that dies from a real signal, then examines the
 * report it left behind. The parent passes the report path and the kind of failure through
 * environment variables, and FailsAsTold installs the handler and fails accordingly. The later
 * tests hand such a report to a CrashReporter, as the next start of the program would, and check
 * that it is offered once and then removed.
 */
#include "CrashFakes.h"

#include "online/crash/CrashReporter.h"
#include "online/crash/FatalSignalReport.h"
#include "platform/fake/ScriptedPrompter.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <limits>

namespace {

constexpr char ReportVariable[] = "TUCKLO_TEST_CRASH_REPORT";
constexpr char FailureVariable[] = "TUCKLO_TEST_CRASH_KIND";

// Each call needs at least 4096 bytes, so a stack of 8 MiB is full within 2048 calls. The volatile
// array keeps the frame from being optimised away, and the addition after the call keeps the
// recursion from becoming a loop.
int overflowStack(int depth)
{
    volatile char frame[4096];
    frame[0] = char(depth);
    // Never reaches the end: the stack runs out long before.
    return depth == std::numeric_limits<int>::max() ? 0 : overflowStack(depth + 1) + frame[0];
}

// Runs only inside the child process the tests below start: installs the handler and fails.
TEST(FatalSignalChild, FailsAsTold)
{
    const QString report = qEnvironmentVariable(ReportVariable);
    if (report.isEmpty())
        GTEST_SKIP() << "runs only as the child of FatalSignalReportTest";
    // The child crashes on purpose, so it is kept from leaving core files. The limit is set in the
    // child and does not touch the parent.
    const rlimit noCoreFile{0, 0};
    setrlimit(RLIMIT_CORE, &noCoreFile);
    ASSERT_TRUE(FatalSignalReport::install(report));
    const QByteArray kind = qgetenv(FailureVariable);
    if (kind == "null") {
        volatile int *nowhere = nullptr;
        *nowhere = 1;
    } else if (kind == "abort") {
        std::abort();
    } else if (kind == "overflow") {
        overflowStack(0);
    }
    // Reached only if the failure did not end the process. The child then exits normally, which
    // the parent's check for CrashExit notices.
    FAIL() << "still alive after " << kind.constData();
}

struct ChildEnd
{
    QProcess::ExitStatus status;
    int exitCode;
};

// The child inherits the whole environment plus the two variables, so it runs on the same display
// platform. The filter limits it to FailsAsTold, otherwise it would run the parent's tests and
// start children of its own.
ChildEnd runFailingChild(const QString &report, const char *kind)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ReportVariable), report);
    environment.insert(QString::fromLatin1(FailureVariable), QString::fromLatin1(kind));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=FatalSignalChild.FailsAsTold")});
    EXPECT_TRUE(child.waitForFinished(60000));
    return {child.exitStatus(), child.exitCode()};
}

QString fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(FatalSignalReportTest, AFatalSignalLeavesAReportAndEndsTheProgramAsTheSignalWould)
{
    const struct
    {
        const char *kind;
        int signal;
        const char *name;
    } cases[] = {{"null", SIGSEGV, "SIGSEGV"}, {"abort", SIGABRT, "SIGABRT"}, {"overflow", SIGSEGV, "SIGSEGV"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        QTemporaryDir folder;
        // The subfolders do not exist yet, so a report can only appear if they are created along
        // the way.
        const QString report = folder.filePath(QStringLiteral("state/tucklo/crash-report.txt"));

        const ChildEnd end = runFailingChild(report, c.kind);

        EXPECT_EQ(end.status, QProcess::CrashExit);
        // After a crash on Unix, QProcess gives the signal number as the exit code. A handler that
        // ended the process with a plain exit would fail here and in the check above.
        EXPECT_EQ(end.exitCode, c.signal);
        const QString text = fileText(report);
        EXPECT_TRUE(text.startsWith(QStringLiteral("signal: %1 (%2)\napplication version: %3\nbacktrace:\n")
                                        .arg(QLatin1String(c.name))
                                        .arg(c.signal)
                                        .arg(BugReport::ProgramVersionText())))
            << text.toStdString();
        // The frames of the test program that failed, below the handler's.
        EXPECT_GE(text.count(QFileInfo(QCoreApplication::applicationFilePath()).fileName()), 2) << text.toStdString();
    }
}

// The first call takes the report and deletes the file, so the second finds nothing to offer and
// the query is shown once. No settings are attached, so the fallback folder decides where the
// report is saved.
TEST(FatalSignalReportTest, TheNextStartOffersTheReportOnce)
{
    QTemporaryDir folder;
    const QString report = folder.filePath(QStringLiteral("crash-report.txt"));
    runFailingChild(report, "null");
    ASSERT_TRUE(QFile::exists(report));

    ScriptedInputQuery query;
    query.answers << QStringLiteral("ann@example.org");
    ScriptedPrompter prompter;
    CrashReporter reporter(query, prompter);
    reporter.setFallbackFolder(folder.path());

    FatalSignalReport::offerPending(report, reporter);
    FatalSignalReport::offerPending(report, reporter);

    EXPECT_EQ(query.shown.size(), 1);
    EXPECT_FALSE(QFile::exists(report));
    const QString sent = fileText(reporter.savedReportPath());
    EXPECT_TRUE(sent.startsWith(QStringLiteral("application version: %1\nEmail: ann@example.org\n"
                                               "error: fatal signal SIGSEGV (11) in the previous run\nbacktrace:\n")
                                    .arg(BugReport::ProgramVersionText())))
        << sent.toStdString();
    // The version, Email, error and backtrace lines account for four line breaks, so six means at
    // least two more lines below the heading.
    EXPECT_GE(sent.count(QLatin1Char('\n')), 6) << "the backtrace is missing";
}

// Cancelling also uses up the report: the file is deleted, nothing is saved in its place, and the
// next start has nothing to ask about.
TEST(FatalSignalReportTest, ADeclinedReportIsGoneToo)
{
    QTemporaryDir folder;
    const QString report = folder.filePath(QStringLiteral("crash-report.txt"));
    runFailingChild(report, "abort");
    ScriptedInputQuery query; // cancels
    ScriptedPrompter prompter;
    CrashReporter reporter(query, prompter);
    reporter.setFallbackFolder(folder.path());

    FatalSignalReport::offerPending(report, reporter);

    EXPECT_EQ(query.shown.size(), 1);
    EXPECT_FALSE(QFile::exists(report));
    EXPECT_FALSE(QFile::exists(reporter.savedReportPath()));
}

} // namespace
