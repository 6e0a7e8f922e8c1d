#include "UpdateFixture.h"

#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

// The whole update across processes: a small program that carries the update code, copied
// into a portable program folder as "tucklo", asks the local server for version 241 and
// installs it; the release is the same program with a marker appended.
class SelfUpdateTest : public UpdateFixture
{
protected:
    void SetUp() override
    {
        UpdateFixture::SetUp();
        const QByteArray program = TestEnvironment::readFile(TUCKLO_BIN_DIR "/tucklo_update_test_program");
        ASSERT_FALSE(program.isEmpty());
        QFile::remove(m_folder + "tucklo");
        TestEnvironment::writeFile(m_folder + "tucklo", program);
        QFile::setPermissions(m_folder + "tucklo", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(m_folder + "data"); // a portable copy
        m_oldProgramBytes = program;
        m_release = program + "\nTUCKLO-TEST-RELEASE-241\n";
        QDir().mkpath(m_elsewhere.path());
    }

    // Runs "tucklo --update" from another working directory; its exit code.
    int runUpdate()
    {
        QProcess program;
        program.setWorkingDirectory(m_elsewhere.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TUCKLO_TEST_PUBLISHER_KEY", QString::fromLatin1(m_publisher.publicKeyBase64()));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(environment);
        QSignalSpy finished(&program, &QProcess::finished);
        program.start(m_folder + "tucklo", {"--update", m_server.baseUrl().toString()});
        // The server answers in this process: wait with the event loop running.
        if (!finished.wait(30000)) {
            program.kill();
            ADD_FAILURE() << "the program did not end";
            return -1;
        }
        return program.exitCode();
    }

    QStringList leftovers() const
    {
        QStringList found;
        for (const QString name : {"acu", "newversion", "newversion.sig"})
            if (existsIn(name))
                found << name;
        return found;
    }

    QByteArray m_oldProgramBytes;
    QByteArray m_release;
    QTemporaryDir m_elsewhere;
};

TEST_F(SelfUpdateTest, ANewerSignedReleaseReplacesTheProgramWhichStartsAndLeavesNothingBehind)
{
    offerSignedRelease(m_release);

    ASSERT_EQ(runUpdate(), 0) << fileIn("messages.txt").constData();

    // The update copy waits for the old program, renames the release over it and starts it.
    QTRY_COMPARE_WITH_TIMEOUT(fileIn("started.txt").split('\n').value(0), "TUCKLO-TEST-RELEASE-241", 15000);
    EXPECT_EQ(fileIn("tucklo"), m_release);
    EXPECT_TRUE(QFileInfo(m_folder + "tucklo").isExecutable());
    QTRY_COMPARE_WITH_TIMEOUT(leftovers(), QStringList(), 5000);
    EXPECT_FALSE(existsIn("messages.txt")) << fileIn("messages.txt").constData();
}

TEST_F(SelfUpdateTest, TheSameVersionOrABadSignatureLeavesTheOldProgramAloneAndSaysWhy)
{
    const TestSigner stranger;
    const struct
    {
        const char *name;
        QByteArray version;
        QByteArray signature;
        QByteArray message;
    } cases[] = {
        {"the same version", "240", m_publisher.sign(m_release), "You are using the most up-to-date version"},
        {"signed by someone else", "241", stranger.sign(m_release),
         "The downloaded program failed verification and was not installed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(m_folder + "messages.txt");
        m_server.setBody("/version.txt", c.version);
        m_server.setBody(programPath(), m_release);
        m_server.setBody(programPath() + ".sig", c.signature);

        EXPECT_EQ(runUpdate(), 1);

        EXPECT_EQ(fileIn("messages.txt"), c.message + "\n");
        QTest::qWait(1000); // time an update copy, had one been started, would have taken
        EXPECT_EQ(fileIn("tucklo"), m_oldProgramBytes);
        EXPECT_EQ(leftovers(), QStringList());
        EXPECT_FALSE(existsIn("started.txt"));
    }
}

} // namespace
