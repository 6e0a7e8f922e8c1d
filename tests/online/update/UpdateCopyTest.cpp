/*
 * Runs UpdateCopy inside the test process and looks at the program folder afterwards. SetUp lays
 * out the folder, runningProgram() supplies a process id to wait for, and runUpdateCopy() starts
 * the copy and returns what its finished signal carried. The tests cover the replacement, giving
 * up on a program that does not end, a download that no longer matches its signature, and the
 * parsing of the command line.
 */
#include "UpdateFixture.h"

#include "online/update/UpdateCopy.h"

#include <QFile>
#include <QProcess>

namespace {

// The update copy in this process: the program folder holds "tucklo" and a downloaded,
// signed "newversion"; a child process stands for the program being replaced.
class UpdateCopyTest : public UpdateFixture
{
protected:
    void SetUp() override
    {
        // The base class goes first: it sets m_folder, without which both names would be relative
        // to the current directory.
        UpdateFixture::SetUp();
        TestEnvironment::writeFile(m_folder + "newversion", m_release);
        TestEnvironment::writeFile(m_folder + "newversion.sig", m_publisher.sign(m_release));
    }

    // Starts a process that ends after the given time.
    qint64 runningProgram(const QString &seconds)
    {
        m_oldProcess.start(QStringLiteral("sleep"), {seconds});
        EXPECT_TRUE(m_oldProcess.waitForStarted());
        return m_oldProcess.processId();
    }

    bool runUpdateCopy(qint64 waitForPid, const QByteArray &key)
    {
        // Kept in a member so that a test can read attempts() after the run.
        m_copy = std::make_unique<UpdateCopy>(
            UpdateCopy::Setup{m_folder, "tucklo", waitForPid, ReleaseVerifier(key), &m_prompter});
        // wait() counts only signals that arrive after it is called, so finished has to come from
        // the event loop and not from within start().
        QSignalSpy finished(m_copy.get(), &UpdateCopy::finished);
        m_copy->start();
        if (!finished.wait(15000)) {
            ADD_FAILURE() << "the update copy did not end";
            return false;
        }
        return finished.first().first().toBool();
    }

    const QByteArray m_release = releaseOfSize(3000);
    QProcess m_oldProcess;
    std::unique_ptr<UpdateCopy> m_copy;
};

TEST_F(UpdateCopyTest, RenamesTheVerifiedReleaseOverTheProgramOnceTheOldProgramHasEnded)
{
    const qint64 pid = runningProgram("0.8");

    EXPECT_TRUE(runUpdateCopy(pid, m_publisher.publicKeyBase64()));

    EXPECT_GE(m_copy->attempts(), 1) << "the first tick finds the old program still running";
    EXPECT_LT(m_copy->attempts(), UpdateCopy::MaximumAttempts);
    EXPECT_EQ(fileIn("tucklo"), m_release);
    EXPECT_FALSE(existsIn("newversion"));
    EXPECT_FALSE(existsIn("newversion.sig"));
    EXPECT_TRUE(m_prompter.messages.isEmpty());
}

TEST_F(UpdateCopyTest, GivesUpAfterFourAttemptsWhileTheOldProgramRunsAndLeavesItInPlace)
{
    // 30 seconds outlast the 15 that runUpdateCopy() waits at most, so the process does not end by
    // itself during the run.
    const qint64 pid = runningProgram("30");

    EXPECT_FALSE(runUpdateCopy(pid, m_publisher.publicKeyBase64()));

    EXPECT_EQ(m_copy->attempts(), UpdateCopy::MaximumAttempts);
    EXPECT_EQ(fileIn("tucklo"), m_oldProgram);
    EXPECT_EQ(fileIn("newversion"), m_release) << "the verified download waits for the next attempt";
    ASSERT_EQ(m_prompter.errors.size(), 1);
    EXPECT_TRUE(m_prompter.errors[0].startsWith("Please send us this error: \n"));
    m_oldProcess.kill();
    m_oldProcess.waitForFinished();
}

TEST_F(UpdateCopyTest, ADownloadChangedSinceItsCheckIsDeletedAndNeverPutInPlace)
{
    QByteArray changed = m_release;
    // One flipped bit, with the length unchanged: byte 100 is (100 * 31 + 7) & 0xff = 0x23 and
    // becomes 0x03, so the signature written by SetUp no longer fits.
    changed[100] = char(changed[100] ^ 0x20);
    TestEnvironment::writeFile(m_folder + "newversion", changed);

    EXPECT_FALSE(runUpdateCopy(0, m_publisher.publicKeyBase64()));

    EXPECT_EQ(m_copy->attempts(), 0);
    EXPECT_EQ(fileIn("tucklo"), m_oldProgram);
    EXPECT_FALSE(existsIn("newversion"));
    EXPECT_FALSE(existsIn("newversion.sig"));
    EXPECT_EQ(m_prompter.messages, QStringList{"The downloaded program failed verification and was not installed"});
}

TEST_F(UpdateCopyTest, TakesWhatTheReplacedProgramPassedAndRefusesNamesOutsideTheFolder)
{
    // The fallbacks are "tucklo" and 0. They apply to a missing argument, a name with a path in
    // it, the folder "..", the names "newversion" and "acu", and a process id that is no number,
    // such as "x".
    const struct
    {
        QStringList arguments;
        QString programName;
        qint64 pid;
    } cases[] = {
        {{"acu", "--replace", "tucklo-2", "--after", "4242"}, "tucklo-2", 4242},
        {{"acu"}, "tucklo", 0},
        {{"acu", "--replace", "../bin/sh", "--after", "x"}, "tucklo", 0},
        {{"acu", "--replace", ".."}, "tucklo", 0},
        {{"acu", "--replace", "newversion"}, "tucklo", 0},
        {{"acu", "--replace", "acu"}, "tucklo", 0},
        {{"acu", "--replace"}, "tucklo", 0},
    };
    for (const auto &c : cases) {
        const UpdateCopy::Setup setup =
            UpdateCopy::fromArguments(c.arguments, m_folder, ReleaseVerifier(QByteArray()), m_prompter);
        EXPECT_EQ(setup.programName, c.programName) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(setup.waitForPid, c.pid) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(setup.programFolder, m_folder);
    }
}

} // namespace
