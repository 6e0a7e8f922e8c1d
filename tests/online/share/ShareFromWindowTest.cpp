/*
 * Shares a captured picture from a real main window and follows it to the local server, the status
 * label and the settings. The fixture puts the server's addresses into the environment, scripts
 * the login redirect and only then creates the window. The test shares twice: the first run has to
 * log in, the second has to manage with the stored token. Server and window live on one thread, so
 * progress happens only inside the waits that run the event loop.
 */
#include "GraphTestServer.h"

#include "app/FakeWindowServices.h"
#include "app/PortableInstall.h"
#include "app/WindowUnderTest.h"

#include "capture/PictureCapture.h"
#include "history/ItemViews.h"
#include "preview/PreviewPane.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "store/ItemTable.h"
#include "support/TestEnvironment.h"
#include "support/TestPictures.h"
#include "window/MainWindowFrame.h"
#include "window/TopStrip.h"

#include <QLabel>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The main window with its web viewer, and the sharing service played by a server on the
// loopback interface, its addresses given through the environment as a trial by hand
// would: its login page sends the browser straight on to the success page with a token.
class ShareFromWindowTest : public ::testing::Test, public FakeWindowServices, public PortableInstall
{
protected:
    void SetUp() override
    {
        // These are set before the window is created, so they are in place whenever its code reads
        // them. The share address is a base: "/graph/" becomes "/graph/me/photos" in the upload.
        qputenv("TUCKLO_SHARE_LOGIN_URL", server.url(QStringLiteral("/dialog/oauth/")).toEncoded());
        qputenv("TUCKLO_SHARE_GRAPH_URL", server.url(QStringLiteral("/graph/")).toEncoded());
        qputenv("TUCKLO_SHARE_SUCCESS_URL", successPage().toEncoded());
        // The two login pages get replies of their own; other paths, the photo upload among them,
        // fall through to the default answer with a post's id.
        server.answerFor = [this](const GraphTestServer::Request &request) {
            GraphTestServer::Answer answer;
            if (request.path() == "/dialog/oauth/") {
                answer.status = "302 Found";
                // The token stands in the fragment, which a browser keeps to itself: the server is
                // asked only for the success page, and the viewer's address is where the token can
                // be read. 5184000 seconds are 60 days.
                answer.headers =
                    "Location: " + successPage().toEncoded() + "#access_token=WINDOW-TOKEN&expires_in=5184000\r\n";
                answer.body.clear();
            } else if (request.path() == "/connect/login_success.html") {
                answer.headers = "Content-Type: text/html\r\n";
                answer.body = "<html><body>Success</body></html>";
            }
            return answer;
        };
        writeSettings({}, true);
        window = WindowUnderTest(programFolder(), services());
        ASSERT_TRUE(window->createdSuccessfully());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        // The window goes first, while the server still runs and the variables are still set;
        // clearing them afterwards keeps later tests in this process from using a port that is
        // gone.
        window.reset();
        for (const char *name : {"TUCKLO_SHARE_LOGIN_URL", "TUCKLO_SHARE_GRAPH_URL", "TUCKLO_SHARE_SUCCESS_URL"})
            qunsetenv(name);
    }

    // Used for both the environment variable and the redirect, so the address the program expects
    // and the one it is sent to stay the same.
    QUrl successPage() const { return server.url(QStringLiteral("/connect/login_success.html")); }

    // Compares the path without its query, so callers need not know the token.
    bool requested(const QByteArray &path) const
    {
        for (const GraphTestServer::Request &request : server.requests) {
            if (request.path() == path)
                return true;
        }
        return false;
    }

    // Declared before the window so that it is destroyed after it.
    GraphTestServer server;
    WindowUnderTest window;
};

TEST_F(ShareFromWindowTest, SharingAPictureLogsInInThePreviewAndUploadsIt)
{
    const qint64 id =
        window->session().pictureCapture().CapturePicture(TestPictures::filled(QSize(40, 30), Qt::darkBlue));
    ASSERT_NE(id, 0);
    // The caption doubles here as the picture's file name below the data folder.
    const QString stored = dataFolder() + window->session().itemTable().findById(id)->caption;
    window->focusCapturedItem(id);
    ASSERT_EQ(window->views().selectedIds(), QList<qint64>{id});

    auto *menu = window->findChild<QMenu *>(QStringLiteral("pmItem"));
    ASSERT_NE(menu, nullptr);
    // popup() returns at once, unlike exec(), so the test has to wait until the menu is visible.
    menu->popup(window->mapToGlobal(QPoint(100, 100)));
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 5000));
    QAction *share = menu->findChild<QAction *>(QStringLiteral("ShareonFacebook1"));
    ASSERT_NE(share, nullptr);
    ASSERT_TRUE(share->isEnabled()) << "TLS works on this machine";
    menu->close();
    share->trigger();

    // The login page loads in the web viewer, redirects, and the photo goes up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return requested("/graph/me/photos"); }, 60000));
    EXPECT_TRUE(requested("/dialog/oauth/"));
    EXPECT_FALSE(requested("/graph/oauth/access_token")); // a long-lived token is kept as it is
    // The upload is expected to be the newest entry. This is a reference into the server's list,
    // so it must not be used once the list is cleared for the second share.
    const GraphTestServer::Request &upload = server.requests.last();
    EXPECT_EQ(upload.target, "/graph/me/photos?access_token=WINDOW-TOKEN");
    // The file's bytes are searched for within the body, since the form's own framing surrounds
    // them.
    EXPECT_TRUE(upload.body.contains(TestEnvironment::readFile(stored)));
    EXPECT_TRUE(upload.body.contains("name=\"source\"; filename=\"" + QFileInfo(stored).fileName().toUtf8() + "\""));

    QLabel *status = window->frame().topStrip()->statusLabel();
    // The server logs the upload before it replies, so the success text can appear only some time
    // after the wait above has ended.
    ASSERT_TRUE(QTest::qWaitFor(
        [status] { return status->text() == QStringLiteral("Successfully posted to Facebook"); }, 10000))
        << status->text().toStdString();
    EXPECT_EQ(window->session().settings().read(SettingKeys::AccessToken), QStringLiteral("WINDOW-TOKEN"));
    // The preview shows the item again.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window->preview().visibleViewer() == PreviewPane::Viewer::Picture; }, 10000));

    // Shared again with the kept token: no login.
    server.requests.clear();
    // The log was emptied just before, so the next wait cannot be satisfied by the first upload.
    // By the time the new one arrives, a login would already have been logged.
    share->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return requested("/graph/me/photos"); }, 10000));
    EXPECT_FALSE(requested("/dialog/oauth/"));
}

} // namespace
