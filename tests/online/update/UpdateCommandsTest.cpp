/*
 * Drives UpdateCommands through its three entry points, checkAtStartup, checkFromMenu and
 * checkFromDialog, against the fixture's local server and scripted prompter. A check runs from the
 * event loop, so settle() has to come before its results are compared. What a run leaves behind
 * sits in fixture members: status texts, questions, message boxes, requested paths, started copies
 * and close signals. These add up over several runs in one test, so a test either clears them or
 * expects the sum.
 */
#include "UpdateFixture.h"

#include "online/update/UpdateCommands.h"

namespace {

const QString Question = QStringLiteral("There is a newer version, download now?");

// The three ways to the update, with the server, the user's answers and the status line
// of the test's own.
class UpdateCommandsTest : public UpdateFixture
{
protected:
    // The callbacks reach the fixture through this, so a test can change m_connected after the
    // commands exist and the next check sees it. The connection's context is the commands object
    // itself, so the counting ends with it.
    std::unique_ptr<UpdateCommands> commands()
    {
        auto made = std::make_unique<UpdateCommands>(UpdateCommands::Parts{
            setup(), [this](const QString &text) { m_status << text; }, [this] { return m_connected; }});
        QObject::connect(made.get(), &UpdateCommands::closeForUpdate, made.get(), [this] { ++m_closes; });
        return made;
    }

    // Waits until the commands have nothing running.
    void settle(UpdateCommands &commands)
    {
        // QTRY_VERIFY passes at once when its condition holds, so these 50 ms give a check that
        // starts from a queued event time to show as running.
        QTest::qWait(50);
        QTRY_VERIFY_WITH_TIMEOUT(!commands.isRunning(), 15000);
    }

    QStringList m_status;
    bool m_connected = true;
    int m_closes = 0;
};

TEST_F(UpdateCommandsTest, TheStartUpCheckAsksBeforeItDownloadsAndClosesForTheUpdate)
{
    offerSignedRelease(releaseOfSize(3000));
    const struct
    {
        const char *name;
        bool wanted;
        bool connected;
        QList<Prompter::Button> answers;
        QStringList questions;
        QStringList status;
        int closes;
    } cases[] = {
        {"not wanted", false, true, {}, {}, {}, 0},
        {"not connected", true, false, {}, {}, {}, 0},
        {"declined", true, true, {Prompter::Button::No}, {Question}, {"Checking for new version...", ""}, 0},
        {"accepted",
         true,
         true,
         {Prompter::Button::Yes},
         {Question},
         {"Checking for new version...", "Please wait, downloading new version...", ""},
         1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_connected = c.connected;
        // The recorders belong to the fixture and outlive each case, so they are emptied before
        // the next one. The offered release stays on the server.
        m_status.clear();
        m_prompter.questions.clear();
        m_prompter.answers.clear();
        for (const Prompter::Button answer : c.answers)
            m_prompter.answers.enqueue(answer);
        m_server.requested.clear();
        m_started.clear();
        m_closes = 0;
        const auto update = commands();

        update->checkAtStartup(c.wanted);
        settle(*update);

        EXPECT_EQ(m_prompter.questions, c.questions);
        EXPECT_EQ(m_status, c.status);
        EXPECT_EQ(m_closes, c.closes);
        EXPECT_EQ(m_started.size(), c.closes);
        EXPECT_EQ(m_server.requested.contains(QString::fromUtf8(programPath())), c.closes == 1);
        EXPECT_TRUE(m_prompter.messages.isEmpty());
    }
}

TEST_F(UpdateCommandsTest, UpdateFromTheMenuTellsOnTheStatusLineWhenThereIsNothingToDo)
{
    m_server.setBody("/version.txt", "240");
    const auto update = commands();
    int restored = 0;

    m_connected = false;
    update->checkFromMenu([&restored] { ++restored; });
    // Without a connection the answer is there when the call returns, hence no settle() before the
    // comparison.
    EXPECT_EQ(m_status, QStringList{"You are not connected to the internet"});
    EXPECT_TRUE(m_server.requested.isEmpty());

    m_connected = true;
    m_status.clear();
    update->checkFromMenu([&restored] { ++restored; });
    settle(*update);
    EXPECT_EQ(m_status, QStringList{"You are using the most up-to-date version"});
    EXPECT_TRUE(m_prompter.questions.isEmpty());
    EXPECT_TRUE(m_prompter.messages.isEmpty()) << "the status line says it, not a message box";
    EXPECT_EQ(restored, 0);
}

TEST_F(UpdateCommandsTest, UpdateFromTheMenuBringsTheWindowBackDownloadsAndClosesOnlyWhenTheCopyRuns)
{
    const QByteArray release = releaseOfSize(3000);
    offerSignedRelease(release);
    const TestSigner stranger;
    const auto update = commands();
    int restored = 0;

    // No answer is queued, and the prompter then lets the download go ahead.
    update->checkFromMenu([&restored] { ++restored; });
    settle(*update);
    EXPECT_EQ(m_prompter.questions, QStringList{Question});
    EXPECT_EQ(restored, 1);
    EXPECT_EQ(m_status, QStringList{"Please wait, downloading new version..."});
    EXPECT_EQ(m_closes, 1);

    // A release that fails verification: the message, the status line cleared, no close.
    m_server.setBody(programPath() + ".sig", stranger.sign(release));
    m_status.clear();
    update->checkFromMenu([&restored] { ++restored; });
    settle(*update);
    EXPECT_EQ(m_prompter.messages, QStringList{"The downloaded program failed verification and was not installed"});
    EXPECT_EQ(m_status, (QStringList{"Please wait, downloading new version...", ""}));
    EXPECT_EQ(m_closes, 1);
}

TEST_F(UpdateCommandsTest, CheckVersionDownloadsWithoutAskingAndReportsTheOutcome)
{
    offerSignedRelease(releaseOfSize(3000));
    const auto update = commands();
    QList<bool> outcomes;

    update->checkFromDialog([&outcomes](bool started) { outcomes << started; });
    settle(*update);
    EXPECT_EQ(outcomes, QList<bool>{true});
    EXPECT_TRUE(m_prompter.questions.isEmpty());
    EXPECT_EQ(m_closes, 1);

    m_server.setBody("/version.txt", "240");
    update->checkFromDialog([&outcomes](bool started) { outcomes << started; });
    settle(*update);
    EXPECT_EQ(outcomes, (QList<bool>{true, false}));
    // From the dialog this result comes in a message box, while the menu puts the same words on
    // the status line.
    EXPECT_EQ(m_prompter.messages, QStringList{"You are using the most up-to-date version"});
    EXPECT_EQ(m_closes, 1);
}

} // namespace
