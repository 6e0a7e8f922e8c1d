/*
 * Runs the update check inside the test process against the local server and looks at what it
 * leaves behind. A check reads the version file; a download goes on to fetch the program and its
 * signature, verifies them, and starts an executable copy named "acu" that is to do the replacing.
 * Each test prepares the server's answers, calls runCheck(), then compares the result with the
 * requests logged, the files in m_folder, the messages shown and the programs started. Many tests
 * loop over a table with one fixture, so whatever a case leaves behind must be reset or taken into
 * account.
 */
#include "UpdateFixture.h"

#include "BuildConfig.h"

#include <QFile>

#include <iostream>

#include <unistd.h>

namespace {

// Both texts are compared in full, so a change of wording in the program has to be repeated here.
const QString UpToDate = QStringLiteral("You are using the most up-to-date version");
const QString VerificationFailed = QStringLiteral("The downloaded program failed verification and was not installed");

using Answer = ReleaseServer::Answer;
using Behaviour = ReleaseServer::Behaviour;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class UpdateCheckTest : public UpdateFixture
{};

TEST_F(UpdateCheckTest, ANewerReleaseIsOnlyOneWithAHigherNumber)
{
    const struct
    {
        const char *name;
        // A whole answer and not just a text, so that rows can vary the status and the headers
        // too.
        Answer version;
        bool newer;
    } cases[] = {
        {"this build's number", Answer{"200 OK", "240"}, false},
        {"one more", Answer{"200 OK", "241"}, true},
        {"with a line break", Answer{"200 OK", "241\r\n"}, true},
        {"an older one", Answer{"200 OK", "239"}, false},
        {"a word", Answer{"200 OK", "latest"}, false},
        {"an error page", Answer{"404 Not Found", "<html><body>241 Not Found</body></html>"}, false},
        {"a server error", Answer{"500 Internal Server Error", "241"}, true}, // the body counts, whatever the status
        {"redirected on the same server", Answer{"302 Found", "", Behaviour::Whole, "Location: /v2.txt\r\n"}, true},
    };
    // The target of the redirect row. It stays the same for all rows, as the loop replaces only
    // "/version.txt".
    m_server.setBody("/v2.txt", "241");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_server.set("/version.txt", c.version);
        m_server.requested.clear();
        // The 404 page is refused for its text, not its status: "241" stands inside markup there,
        // while the bare "241" sent with status 500 counts.
        EXPECT_EQ(runCheck(UpdateCheck::Mode::CheckOnly), c.newer);
        EXPECT_FALSE(m_server.requested.contains(QString::fromUtf8(programPath()))) << "a check only downloads nothing";
        EXPECT_TRUE(m_prompter.messages.isEmpty());
    }
}

TEST_F(UpdateCheckTest, ADownloadWithoutANewerReleaseSaysSoAndFetchesNothing)
{
    offerSignedRelease(releaseOfSize(4000));
    // A complete signed release is on offer, so the number 240 is the only thing that can hold the
    // download back.
    m_server.setBody("/version.txt", "240");

    EXPECT_FALSE(runCheck(UpdateCheck::Mode::Download));

    EXPECT_EQ(m_prompter.messages, QStringList{UpToDate});
    // The full list is compared, which shows that neither the program nor its signature was asked
    // for.
    EXPECT_EQ(m_server.requested, QStringList{"/version.txt"});
    EXPECT_FALSE(existsIn("newversion"));
}

TEST_F(UpdateCheckTest, AVerifiedReleaseBecomesTheUpdateCopyWhichIsStartedWithWhatItReplaces)
{
    const QByteArray release = releaseOfSize(513); // 513 bytes round to 1 KB: a program
    offerSignedRelease(release);

    EXPECT_TRUE(runCheck(UpdateCheck::Mode::Download));

    // Asserted, since the lines below index the first entry.
    ASSERT_EQ(m_started.size(), 1);
    EXPECT_EQ(m_started[0].program, m_folder + "acu");
    // The check runs in this process, so the process to wait for is the test itself.
    EXPECT_EQ(m_started[0].arguments,
              (QStringList{"--replace", "tucklo", "--after", QString::number(QCoreApplication::applicationPid())}));
    // The download stays in place as "newversion" and the same bytes stand in "acu", so the copy
    // that runs is not the file that will be moved over the program.
    EXPECT_EQ(fileIn("acu"), release);
    EXPECT_EQ(fileIn("newversion"), release);
    EXPECT_EQ(fileIn("newversion.sig"), m_publisher.sign(release));
    EXPECT_TRUE(QFileInfo(m_folder + "acu").isExecutable());
    EXPECT_TRUE(QFileInfo(m_folder + "newversion").isExecutable());
    EXPECT_EQ(fileIn("tucklo"), m_oldProgram) << "the update copy replaces the program, not the check";
    EXPECT_TRUE(m_prompter.messages.isEmpty());
    // The four are "tucklo", "acu", "newversion" and "newversion.sig"; hidden files are counted
    // too.
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files | QDir::Hidden).size(), 4) << "no temporary file stays";
}

TEST_F(UpdateCheckTest, AReleaseThatDoesNotArriveWholeAndSignedStartsNothing)
{
    // The silent and endless rows never finish by themselves, so these limits have to end them
    // within the 8 seconds checked in the loop, while still letting the 4000 bytes through.
    m_limits.program = {1000, 5000, 64 * 1024};
    const QByteArray release = releaseOfSize(4000);
    const TestSigner stranger;
    const QByteArray other = "localhost"; // another host name for the same server
    const struct
    {
        const char *name;
        Answer program;
        Answer signature;
        QString message; // empty: the update ends silently
        // True for the two rows whose body arrives complete but is too small to be a program. A
        // failed verification or a broken transfer leaves no file.
        bool downloadStays;
    } cases[] = {
        {"signed by someone else", Answer{"200 OK", release}, Answer{"200 OK", stranger.sign(release)},
         VerificationFailed, false},
        {"without a signature", Answer{"200 OK", release}, Answer{"404 Not Found", "<html>Not Found</html>"},
         VerificationFailed, false},
        {"an error page large enough to be a program",
         Answer{"404 Not Found", "<html>" + QByteArray(2000, ' ') + "</html>"},
         Answer{"404 Not Found", "<html>Not Found</html>"}, VerificationFailed, false},
        {"of 512 bytes", Answer{"200 OK", release.left(512)}, Answer{"200 OK", m_publisher.sign(release.left(512))},
         QString(), true},
        {"a short error page", Answer{"404 Not Found", "<html>Not Found</html>"}, Answer{}, QString(), true},
        {"cut short", Answer{"200 OK", release, Behaviour::CutShort}, Answer{"200 OK", m_publisher.sign(release)},
         QString(), false},
        {"endless", Answer{"200 OK", {}, Behaviour::EndlessBody}, Answer{"200 OK", m_publisher.sign(release)},
         QString(), false},
        {"announcing 2 GB", Answer{"200 OK", release, Behaviour::Whole, {}, 2LL * 1024 * 1024 * 1024},
         Answer{"200 OK", m_publisher.sign(release)}, QString(), false},
        {"silent", Answer{"200 OK", release, Behaviour::Hang}, Answer{"200 OK", m_publisher.sign(release)}, QString(),
         false},
        {"sent to another host",
         Answer{"302 Found", "", Behaviour::Whole,
                "Location: http://" + other + ":" + QByteArray::number(m_server.baseUrl().port()) + programPath()
                    + "\r\n"},
         Answer{"200 OK", m_publisher.sign(release)}, QString(), false},
    };
    // The three answers are set anew for each row, because the server keeps those of the row
    // before.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_server.setBody("/version.txt", "241");
        m_server.set(programPath(), c.program);
        m_server.set(programPath() + ".sig", c.signature);
        m_prompter.messages.clear();
        // Some rows leave this file behind; without the removal the next row would find it and its
        // own outcome would be hidden.
        QFile::remove(m_folder + "newversion");
        QElapsedTimer clock;
        clock.start();

        EXPECT_FALSE(runCheck(UpdateCheck::Mode::Download));

        EXPECT_LT(clock.elapsed(), 8000);
        // The list is not cleared between rows, so a start in one row also fails the rows after
        // it.
        EXPECT_TRUE(m_started.isEmpty());
        EXPECT_FALSE(existsIn("acu"));
        EXPECT_EQ(existsIn("newversion"), c.downloadStays);
        EXPECT_FALSE(existsIn("newversion.sig"));
        EXPECT_EQ(fileIn("tucklo"), m_oldProgram);
        // An empty text in the table stands for no message at all, not for an empty one.
        EXPECT_EQ(m_prompter.messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
}

TEST_F(UpdateCheckTest, AVersionFileThatDoesNotArriveMeansNoNewerReleaseWithinTheBounds)
{
    // The version file has limits of its own, apart from those for the program.
    m_limits.versionFile = {1000, 3000, 4096};
    // The cut-short row is chosen so that half a body would mislead: of "2410000000" only "24100"
    // arrives, a valid number above 240. The result must be false because the transfer was
    // incomplete, not because the text was unreadable.
    const struct
    {
        const char *name;
        Answer version;
    } cases[] = {
        {"silent", Answer{"200 OK", "241", Behaviour::Hang}},
        {"endless", Answer{"200 OK", {}, Behaviour::EndlessBody}},
        {"announcing 2 GB", Answer{"200 OK", "241", Behaviour::Whole, {}, 2LL * 1024 * 1024 * 1024}},
        {"cut short", Answer{"200 OK", "2410000000", Behaviour::CutShort}},
        {"sent to another host",
         Answer{"302 Found", "", Behaviour::Whole,
                "Location: http://localhost:" + QByteArray::number(m_server.baseUrl().port()) + "/version.txt\r\n"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_server.set("/version.txt", c.version);
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(runCheck(UpdateCheck::Mode::CheckOnly));
        // The silent answer keeps its connection open, so returning in time shows that the client
        // itself gave up.
        EXPECT_LT(clock.elapsed(), 5000);
    }
    // Nothing answered, so nothing is said: the callers tell what they tell for "not newer".
    EXPECT_TRUE(m_prompter.messages.isEmpty());

    // The same silence in download mode: an answer of "240" would bring up the up-to-date message,
    // but here nothing is known and nothing may be claimed.
    m_server.set("/version.txt", Answer{"200 OK", "241", Behaviour::Hang});
    EXPECT_FALSE(runCheck(UpdateCheck::Mode::Download));
    EXPECT_TRUE(m_prompter.messages.isEmpty());
}

TEST_F(UpdateCheckTest, AProgramFolderTheUserCannotWriteIsLeftAloneAndTheUserToldWhereToGetTheRelease)
{
    // The release is newer and properly signed, so only the folder stands in the way.
    offerSignedRelease(releaseOfSize(4000));
    const struct
    {
        const char *name;
        QString folder;
    } cases[] = {
        {"read-only", m_dir.path() + "/installed/"},
        {"gone", m_dir.path() + "/removed/"},
    };
    // Only the first folder is created; the second is never made, which is what "gone" means.
    QDir().mkpath(cases[0].folder);
    QFile::setPermissions(cases[0].folder, QFile::ReadOwner | QFile::ExeOwner);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Permission bits do not stop the superuser, so the read-only row would prove nothing
        // there. The missing folder fails this call for every user, so that row always runs.
        if (::access(QFile::encodeName(c.folder).constData(), W_OK) == 0) {
            std::cout << "(" << c.name << " folder left out: the superuser writes it anyway)\n";
            continue;
        }
        // Directs the fixture to this row's folder before the check runs.
        m_folder = c.folder;
        m_prompter.messages.clear();
        m_server.requested.clear();

        EXPECT_FALSE(runCheck(UpdateCheck::Mode::Download));

        ASSERT_EQ(m_prompter.messages.size(), 1);
        EXPECT_TRUE(m_prompter.messages[0].contains(QString::fromUtf8(BuildConfig::SiteUrl)));
        // The version is asked for first and the folder is judged before any download, so a user
        // who cannot install the release does not wait for it.
        EXPECT_EQ(m_server.requested, QStringList{"/version.txt"});
        EXPECT_TRUE(m_started.isEmpty());
    }
    QFile::setPermissions(cases[0].folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(UpdateCheckTest, AnUpdateCopyThatCannotBeStartedIsReportedWithTheReason)
{
    offerSignedRelease(releaseOfSize(4000));
    // Makes the fixture's start of the copy fail with this text. Everything before that step
    // succeeds, so the false result comes from the start alone.
    m_startFailure = QStringLiteral("no such luck");

    EXPECT_FALSE(runCheck(UpdateCheck::Mode::Download));

    ASSERT_EQ(m_prompter.messages.size(), 1);
    // Beginning and end are checked separately, which leaves the wording between them free while
    // the reason must still be passed on.
    EXPECT_TRUE(m_prompter.messages[0].startsWith("Error updating: "));
    EXPECT_TRUE(m_prompter.messages[0].endsWith("no such luck"));
}

} // namespace
