/*
 * Follows an update from the main window's side: a check from the start-up, the main menu or the
 * settings dialog has to end in a closed window without the exit question. start() prepares the
 * server, the settings and the window; the test then shows the window and triggers the check. The
 * prompter collects the questions and m_copies counts the starts of the update copy. The checks
 * run from the event loop, so the tests wait with QTRY macros for the window to go.
 */
#include "ReleaseServer.h"
#include "TestSigner.h"

#include "app/FakeWindowServices.h"
#include "app/PortableInstall.h"
#include "app/UpdateHost.h"
#include "app/WindowUnderTest.h"
#include "online/update/ReleaseVersion.h"
#include "quick/MainMenu.h"
#include "settings/SettingsKeys.h"
#include "settingsdialog/TfrmSettings.h"
#include "support/QtPrinting.h"
#include "support/TestEnvironment.h"
#include "window/MainWindowFrame.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>

namespace {

const QString ExitQuestion = QStringLiteral("Are you sure you want to exit?");
const QString UpdateQuestion = QStringLiteral("There is a newer version, download now?");

// The main window with the exit question switched on, its update pointed at a local server
// offering a signed 241 and at a program folder of the test's own; the update copy is noted,
// not started.
class UpdateWindowTest : public testing::Test, public FakeWindowServices, public PortableInstall
{
protected:
    void start(bool checkAtStart)
    {
        const QByteArray release(3000, 'r');
        const QByteArray path = "/" + ReleaseVersion::platformFolder().toUtf8() + "tucklo";
        m_server.setBody("/version.txt", "241");
        m_server.setBody(path, release);
        m_server.setBody(path + ".sig", m_publisher.sign(release));
        TestEnvironment::writeFile(m_programFolder.filePath("tucklo"), "old");

        // The settings are written before the window is created, and the update source is replaced
        // before a test calls show(), so the start-up check already meets the local server.
        writeSettings({{"ConfirmExit", "1"}, {"CheckVersionStartup", checkAtStart ? "1" : "0"}}, true);
        m_window = WindowUnderTest(programFolder(), services());
        ASSERT_TRUE(m_window->createdSuccessfully());
        UpdateCheck::Setup setup{m_server.baseUrl(), m_programFolder.filePath("tucklo"),
                                 ReleaseVerifier(m_publisher.publicKeyBase64()), &prompter};
        // The comma operator counts the call and then returns true, which tells the check that the
        // copy was started.
        setup.startUpdateCopy = [this](const QString &, const QStringList &, QString *) { return ++m_copies, true; };
        m_window->updates().setSource(setup, [this] { return m_connected; });
    }

    ReleaseServer m_server;
    TestSigner m_publisher;
    QTemporaryDir m_programFolder;
    WindowUnderTest m_window;
    bool m_connected = true;
    int m_copies = 0;
};

TEST_F(UpdateWindowTest, TheStartUpCheckAsksAndClosesTheWindowWithoutTheExitQuestion)
{
    start(true);
    m_window->show();

    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), 15000);
    EXPECT_EQ(m_copies, 1);
    // The whole list is compared, so an exit question would show up as a second entry.
    EXPECT_EQ(prompter.questions, QStringList{UpdateQuestion});
}

TEST_F(UpdateWindowTest, UpdateInTheMainMenuClosesForTheUpdateOnlyWhenTheUserSaysYes)
{
    start(false);
    m_window->show();
    prompter.answers.enqueue(Prompter::Button::No);

    QAction *update = m_window->frame().mainMenu()->update();
    ASSERT_TRUE(update->isEnabled());
    update->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(prompter.questions, QStringList{UpdateQuestion}, 15000);
    // The question is recorded before its answer takes effect, so a wrong close gets 200 ms to
    // happen before the window is looked at.
    QTest::qWait(200);
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_EQ(m_copies, 0);

    // The No was used up by the first run; with an empty queue the prompter lets the update go
    // ahead.
    update->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), 15000);
    EXPECT_EQ(m_copies, 1);
    EXPECT_FALSE(prompter.questions.contains(ExitQuestion));
}

TEST_F(UpdateWindowTest, CheckVersionInTheSettingsClosesTheDialogAndThenTheProgramWithoutAsking)
{
    start(false);
    m_window->show();
    bool clicked = false;
    // The trigger() below blocks in the modal dialog's own event loop, so the click is queued
    // beforehand and runs inside that loop. If no dialog is found, clicked stays false and the
    // check after trigger() reports it.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TfrmSettings *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto *checkVersion = dialog->findChild<QAbstractButton *>(QStringLiteral("btnCheckVersion"));
        ASSERT_TRUE(checkVersion && checkVersion->isEnabled());
        checkVersion->click();
        clicked = true;
        EXPECT_FALSE(checkVersion->isEnabled()) << "one check at a time";
        EXPECT_FALSE(dialog->findChild<QLabel *>(QStringLiteral("lblWait"))->isHidden());
    });

    m_window->frame().mainMenu()->settings()->trigger(); // returns once the dialog has closed

    EXPECT_TRUE(clicked);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), 5000);
    EXPECT_EQ(m_copies, 1);
    EXPECT_TRUE(prompter.questions.isEmpty()) << prompter.questions.join(" | ").toStdString();
}

TEST_F(UpdateWindowTest, CheckVersionWithoutAConnectionSaysSoAndDownloadsNothing)
{
    start(false);
    // The update source reads m_connected when it is asked, so setting it after start() still
    // counts.
    m_connected = false;
    QString shown;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TfrmSettings *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->findChild<QAbstractButton *>(QStringLiteral("btnCheckVersion"))->click();
        auto *wait = dialog->findChild<QLabel *>(QStringLiteral("lblWait"));
        shown = wait->isHidden() ? QString() : wait->text();
        // Without a download nothing else closes the dialog, and trigger() would not return.
        dialog->reject();
    });

    m_window->frame().mainMenu()->settings()->trigger();

    EXPECT_EQ(shown, "You are not connected to the internet");
    EXPECT_TRUE(m_server.requested.isEmpty());
}

} // namespace
