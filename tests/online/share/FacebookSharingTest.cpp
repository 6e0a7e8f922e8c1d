/*
 * Drives a FacebookSharing object through whole shares and checks what reaches the service, the
 * settings and the user. A test adds an item to the table and passes its id to
 * ShareonFacebook1Click: with a token stored the post is tried at once, without one a login
 * address lands in loginPages. The test then plays the browser by handing redirect addresses to
 * wbClipboardItemDocumentComplete. Requests pile up in the local server, whose answers a test can
 * replace through answerFor. The network needs a running event loop, so a test waits before it
 * judges what was sent.
 */
#include "GraphTestServer.h"

#include "online/share/FacebookSharing.h"
#include "platform/fake/FakeClock.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "store/DataFolders.h"
#include "store/ItemFiles.h"
#include "store/ItemRecord.h"
#include "store/ItemTable.h"
#include "support/LogCapture.h"
#include "support/RecordingNotices.h"
#include "support/TestEnvironment.h"
#include "support/TestPictures.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Serves both as the redirect_uri expected in the login address and as the base to which the tests
// append a fragment holding the token.
const QString SuccessPage = QStringLiteral("http://www.share.example.org/connect/login_success.html");

// The sharing over a real item table and settings, talking to a local stand-in of the
// service. The preview is played by the test: it notes the login pages it was asked to show.
class FacebookSharingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its folder.
        ASSERT_TRUE(m_dir.isValid());
        // The tests join dataFolder and tempFolder to a caption without adding a separator.
        folders = DataFolders::local(m_dir.path() + QLatin1Char('/'));
        QDir().mkpath(folders.tempFolder);
        // The callbacks capture the fixture and read its members when called, so the folders and
        // endpoints are looked up at that moment rather than fixed here.
        sharing = std::make_unique<FacebookSharing>(
            FacebookSharing::Parts{settings,
                                   [this] {
                                       ++saves;
                                       return true;
                                   },
                                   table, [this] { return folders; }, notices, clock,
                                   [this](const QUrl &url) {
                                       loginPages.append(url);
                                       return true;
                                   },
                                   [this] { ++refreshes; }, [this] { return service(); }});
    }

    // The dialog and graph addresses lead to the local server, but the success page has another
    // host. Nothing is fetched from it: the tests only pass its address in as if the browser had
    // arrived there.
    ShareEndpoints service() const
    {
        ShareEndpoints endpoints;
        endpoints.loginDialog = server.url(QStringLiteral("/dialog/oauth/"));
        endpoints.graph = server.url(QStringLiteral("/graph/"));
        endpoints.loginSuccess = QUrl(SuccessPage);
        endpoints.appId = QStringLiteral("4711");
        endpoints.appSecret = QStringLiteral("app-secret");
        return endpoints;
    }

    // Returns the id that ShareonFacebook1Click takes. Without content the caption fills both
    // fields, so add(ctText, "words") gives an item whose caption and content are both "words".
    qint64 add(qint32 contentType, const QString &caption, const QString &content = {})
    {
        ItemRecord record;
        record.contentType = contentType;
        record.caption = caption;
        record.theContent = content.isEmpty() ? caption : content;
        return table.append(record);
    }

    // Reads the settings directly, so a test sees what the sharing really stored. A null and an
    // empty QString compare equal, so comparing with QString() means "no token" in either form.
    QString token() const { return settings.read(SettingKeys::AccessToken); }
    void setToken(const QString &value) { settings.write(SettingKeys::AccessToken, value); }

    // Waits until the server has had that many requests and the sharing has handled the
    // last answer.
    bool waitForRequests(int count)
    {
        // The count is the total since server.requests was last cleared, not the number of new
        // requests; callers that do not clear the list pass a running total.
        const bool arrived = QTest::qWaitFor([&] { return server.requests.size() >= count; }, 10000);
        // The request is recorded before its answer has been handled, so the loop runs a little
        // longer. That also gives a surplus request time to arrive, which the equality below then
        // reports as a failure.
        QTest::qWait(100);
        return arrived && server.requests.size() == count;
    }

    // Builds the text expected under AccessTokenExpiration: the fake clock's time plus the
    // lifetime, cut to its date in the default locale's short format. For example, 5184000 seconds
    // are exactly 60 days, and 5183944 are 56 seconds less.
    QString expiryIn(qint64 seconds) const
    {
        return QLocale().toString(clock.now().addSecs(seconds).date(), QLocale::ShortFormat);
    }

    QTemporaryDir m_dir;
    DataFolders folders;
    SettingsStore settings;
    ItemTable table;
    RecordingNotices notices;
    FakeClock clock;
    GraphTestServer server;
    QList<QUrl> loginPages;
    int saves = 0;
    // Rises by one for a successful post and stays put when a post is refused or gets no answer.
    int refreshes = 0;
    // Declared last and therefore destroyed first, while the settings, table, clock, server and
    // other members its callbacks reach still exist.
    std::unique_ptr<FacebookSharing> sharing;
};

TEST_F(FacebookSharingTest, TextIsPostedToTheFeedAsItsExactPercentEncodedBytes)
{
    // Text is encoded byte by byte from its UTF-8 form: the euro sign is E2 82 AC and becomes
    // %E2%82%AC. A line break inside the text becomes %0D%0A, while the CRLF that ends the body
    // stays raw.
    const struct
    {
        QString text;
        QByteArray body;
    } cases[] = {
        {QStringLiteral("Tom & Jerry"), "message=Tom%20%26%20Jerry\r\n"},
        {QStringLiteral("Ærø: 5 €\r\nbye"), "message=%C3%86r%C3%B8:%205%20%E2%82%AC%0D%0Abye\r\n"},
    };
    // The plus sign checks the escaping in the address: it has to arrive as %2B, because a bare
    // plus in a query is commonly read as a blank.
    setToken(QStringLiteral("TOKEN+1"));
    int sent = 0;
    for (const auto &c : cases) {
        sharing->ShareonFacebook1Click(add(ctText, c.text));
        ASSERT_TRUE(waitForRequests(++sent));
        const GraphTestServer::Request &request = server.requests.last();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.target, "/graph/me/feed?access_token=TOKEN%2B1");
        EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(request.body, c.body);
    }
    // QStringList(2, text) is a list of two equal entries, so this demands one notice per post and
    // no other notice.
    EXPECT_EQ(notices.told, QStringList(2, QStringLiteral("Successfully posted to Facebook")));
    EXPECT_EQ(refreshes, 2);
    EXPECT_TRUE(loginPages.isEmpty());
    EXPECT_EQ(token(), QStringLiteral("TOKEN+1"));
}

// A text whose first line ends like a picture's name is still text.
TEST_F(FacebookSharingTest, APictureIsUploadedAsTheSourcePartFromWhereItsStoredCopyLies)
{
    const QByteArray png = TestPictures::makePng(QSize(6, 4), Qt::red);
    // The same picture is offered from three places: as a plain file in the data folder, as an
    // archive with an unpacked copy in the temp folder, and as an archive alone.
    const struct
    {
        const char *name;
        bool zipFolder;
        bool previewUnpackedIt;
    } cases[] = {
        {"plain storage", false, false},
        {"zipped storage, unpacked by the preview", true, true},
        {"zipped storage, not unpacked yet", true, false},
    };
    setToken(QStringLiteral("TOKEN1"));
    int sent = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The running number gives each case its own file name, so a copy left by an earlier case
        // cannot satisfy a later one.
        const QString caption = QStringLiteral("Holiday %1.png").arg(sent);
        const QString plain = folders.dataFolder + caption;
        TestEnvironment::writeFile(plain, png);
        settings.write(SettingKeys::ZipFolder, c.zipFolder);
        if (c.zipFolder) {
            ZipStoredFile(folders.dataFolder, plain);
            // With the plain file still there the upload could read that one, and the zipped cases
            // would prove nothing.
            ASSERT_FALSE(QFile::exists(plain));
            // The archive and this copy hold the same bytes, so the case checks that the upload is
            // right, not which of the two was read.
            if (c.previewUnpackedIt)
                TestEnvironment::writeFile(folders.tempFolder + caption, png);
        }
        sharing->ShareonFacebook1Click(add(ctPicture, caption));
        ASSERT_TRUE(waitForRequests(++sent));

        const GraphTestServer::Request &request = server.requests.last();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.target, "/graph/me/photos?access_token=TOKEN1");
        const QByteArray type = request.header("Content-Type");
        ASSERT_TRUE(type.startsWith("multipart/form-data; boundary=")) << type.constData();
        // The 9 is the length of "boundary=".
        QByteArray boundary = type.mid(type.indexOf("boundary=") + 9);
        // The header may carry the boundary in quotes, but the delimiter lines in the body use it
        // without them.
        if (boundary.startsWith('"'))
            boundary = boundary.mid(1, boundary.size() - 2);
        const QList<QByteArray> parts = request.body.split('\n');
        const QByteArray expectedStart = "--" + boundary + "\r\n";
        ASSERT_TRUE(request.body.startsWith(expectedStart));
        EXPECT_TRUE(request.body.endsWith("\r\n--" + boundary + "--\r\n"));
        // The first empty line ends the part's headers; the picture's bytes begin four bytes
        // further on, after the two line breaks.
        const qsizetype headEnd = request.body.indexOf("\r\n\r\n");
        const QByteArray head = request.body.mid(expectedStart.size(), headEnd - expectedStart.size());
        EXPECT_TRUE(
            head.contains("Content-Disposition: form-data; name=\"source\"; filename=\"" + caption.toUtf8() + "\""))
            << head.constData();
        // What is cut from the end is the closing delimiter including the CRLF before it, which
        // belongs to the delimiter and not to the picture: 8 bytes plus the boundary's length. A
        // comparison that left it in would fail for a correct upload.
        const QByteArray bytes = request.body.mid(
            headEnd + 4, request.body.size() - (headEnd + 4) - ("\r\n--" + boundary + "--\r\n").size());
        EXPECT_EQ(bytes, png);
        EXPECT_EQ(request.body.count("--" + boundary), 2); // one part
    }
    EXPECT_EQ(notices.told, QStringList(3, QStringLiteral("Successfully posted to Facebook")));

    // A text item is never a photo.
    sharing->ShareonFacebook1Click(add(ctText, QStringLiteral("cat.png")));
    ASSERT_TRUE(waitForRequests(++sent));
    EXPECT_EQ(server.requests.last().path(), "/graph/me/feed");
}

TEST_F(FacebookSharingTest, AMissingPictureIsToldAndNothingIsSent)
{
    setToken(QStringLiteral("TOKEN1"));
    sharing->ShareonFacebook1Click(add(ctPicture, QStringLiteral("gone.png")));
    // There is no event to wait for when nothing should happen, so the loop runs for a fixed time;
    // checking at once would miss a request still on its way.
    QTest::qWait(300);
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_EQ(notices.told, QStringList{QStringLiteral("The picture to share cannot be opened")});
    // The failure is a local one, so the login stays valid; only an answer from the service may
    // cost the user the token.
    EXPECT_EQ(token(), QStringLiteral("TOKEN1"));
}

// Without a token the login page is shown; the redirect's token is kept, exchanged first
// when it is short-lived, and the item is posted with the token kept.
TEST_F(FacebookSharingTest, TheLoginRedirectStoresTheTokenAndPostsTheItem)
{
    // The stored expiry follows the token that is kept: the first case takes the lifetime from the
    // fragment, the other two from the exchange answer, whose 5183944 seconds replace the 7200 or
    // the missing value.
    const struct
    {
        const char *name;
        QString fragment;
        bool exchanged;
        QString stored;
        QString expiry;
    } cases[] = {
        {"long-lived", "#access_token=DIALOG1&expires_in=5184000", false, "DIALOG1", expiryIn(5184000)},
        {"short-lived", "#access_token=DIALOG2&expires_in=7200", true, "LONG2", expiryIn(5183944)},
        {"no lifetime", "#access_token=DIALOG3", true, "LONG3", expiryIn(5183944)},
    };
    int exchanges = 0;
    server.answerFor = [&](const GraphTestServer::Request &request) {
        GraphTestServer::Answer answer;
        if (request.path() == "/graph/oauth/access_token") {
            ++exchanges;
            // The first case makes no exchange, so the second case is exchange number 1 and gets
            // LONG2, and the third gets LONG3. The differing names show that each case stores its
            // own answer.
            answer.body = QByteArray(R"({"access_token":"LONG)") + QByteArray::number(exchanges + 1)
                + R"(","token_type":"bearer","expires_in":5183944})";
        }
        return answer;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists and the token start afresh for each case: waitForRequests counts from the
        // last clearing, and an old token would skip the login.
        server.requests.clear();
        loginPages.clear();
        setToken(QString());
        const qint64 id = add(ctText, QStringLiteral("Tom & Jerry"));
        sharing->ShareonFacebook1Click(id);
        // Has to be fatal, because first() below may not be called on an empty list.
        ASSERT_EQ(loginPages.size(), 1);
        const QUrlQuery login(loginPages.first());
        EXPECT_EQ(loginPages.first().path(), "/dialog/oauth/");
        EXPECT_EQ(login.queryItemValue("client_id"), "4711");
        EXPECT_EQ(login.queryItemValue("redirect_uri", QUrl::FullyDecoded), SuccessPage);
        EXPECT_EQ(login.queryItemValue("response_type"), "token");
        EXPECT_EQ(login.queryItemValue("scope"), "publish_actions");
        EXPECT_TRUE(server.requests.isEmpty());
        EXPECT_TRUE(sharing->loginAwaited());

        sharing->wbClipboardItemDocumentComplete(QUrl(SuccessPage + c.fragment));
        // The engine reports the address once more when the page has loaded.
        sharing->wbClipboardItemDocumentComplete(QUrl(SuccessPage + c.fragment));
        // One request is the post alone, two are the exchange followed by the post. Since the
        // count must match exactly, this also proves that the repeated address above started
        // nothing more.
        ASSERT_TRUE(waitForRequests(c.exchanged ? 2 : 1));
        if (c.exchanged) {
            const GraphTestServer::Request &exchange = server.requests.first();
            EXPECT_EQ(exchange.method, "GET");
            // The target is only a path with a query; QUrl reads it as a relative address, which
            // is enough to get at the query.
            const QUrlQuery query(QUrl(QString::fromUtf8(exchange.target)));
            EXPECT_EQ(query.queryItemValue("client_id"), "4711");
            EXPECT_EQ(query.queryItemValue("client_secret"), "app-secret");
            EXPECT_EQ(query.queryItemValue("grant_type"), "fb_exchange_token");
            // Takes what follows the first '=' and cuts it at the first '&':
            // "#access_token=DIALOG2&expires_in=7200" gives DIALOG2, and the case without '&'
            // gives the whole rest.
            EXPECT_EQ(query.queryItemValue("fb_exchange_token"),
                      QString(c.fragment).section('=', 1).section('&', 0, 0));
        }
        EXPECT_EQ(server.requests.last().target, "/graph/me/feed?access_token=" + c.stored.toUtf8());
        EXPECT_EQ(token(), c.stored);
        EXPECT_EQ(settings.read(SettingKeys::AccessTokenExpiration), c.expiry);
        EXPECT_FALSE(sharing->loginAwaited());
    }
    // Counts over all three cases, so it asks for at least one save per login on average and
    // leaves open how many a login makes.
    EXPECT_GE(saves, 3);
}

TEST_F(FacebookSharingTest, ATokenThatCannotBeKeptIsRefusedAndNothingIsSent)
{
    // The first token decodes to one with a line break in it, the second is empty. Both lifetimes
    // are long enough to need no exchange, so only the token itself can be the ground for refusal.
    const QString fragments[] = {
        QStringLiteral("#access_token=AB%0ACD&expires_in=5184000"),
        QStringLiteral("#access_token=&expires_in=5184000"),
    };
    for (const QString &fragment : fragments) {
        sharing->ShareonFacebook1Click(add(ctText, QStringLiteral("words")));
        sharing->wbClipboardItemDocumentComplete(QUrl(SuccessPage + fragment));
        // A refused token ends the wait for the login; the next round's click opens a new one.
        EXPECT_FALSE(sharing->loginAwaited());
    }
    QTest::qWait(300);
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_EQ(token(), QString());
    EXPECT_EQ(notices.told, QStringList(2, QStringLiteral("The Facebook login could not be completed")));
}

// A page that merely carries a token in its address (a previewed link, another site) is
// not a login: nothing is stored and nothing is posted.
TEST_F(FacebookSharingTest, ATokenOutsideAnAwaitedLoginOrOffTheSuccessPageIsIgnored)
{
    const qint64 id = add(ctText, QStringLiteral("private words"));
    // The address is the right page, but no share has asked for a login yet.
    sharing->wbClipboardItemDocumentComplete(QUrl(SuccessPage + "#access_token=EVIL&expires_in=9999999"));

    sharing->ShareonFacebook1Click(id);
    // Now a login is awaited, but the host is a different one although the path matches.
    sharing->wbClipboardItemDocumentComplete(QUrl(
        QStringLiteral("http://evil.example.net/connect/login_success.html#access_token=EVIL&expires_in=9999999")));
    // This is the login dialog itself, which is not the success page either.
    sharing->wbClipboardItemDocumentComplete(server.url(QStringLiteral("/dialog/oauth/#access_token=EVIL")));
    // Addresses that are ignored do not use up the awaited login, so the real redirect could still
    // complete it.
    EXPECT_TRUE(sharing->loginAwaited());
    // The user moved to another item: the login page is gone.
    sharing->forgetLogin();
    sharing->wbClipboardItemDocumentComplete(QUrl(SuccessPage + "#access_token=LATE&expires_in=9999999"));

    QTest::qWait(300);
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_EQ(token(), QString());
}

// A refused post clears the token and opens one new login; a post refused right after that
// login is told on the status line, and no further login follows.
TEST_F(FacebookSharingTest, ARefusedPostClearsTheTokenAndLogsInAgainOnlyOnce)
{
    // Every request is refused here, so the post after the new login fails just like the first
    // one.
    server.answerFor = [](const GraphTestServer::Request &) {
        GraphTestServer::Answer answer;
        answer.status = "400 Bad Request";
        answer.body = R"({"error":{"message":"Error validating access token","type":"OAuthException","code":190}})";
        return answer;
    };
    setToken(QStringLiteral("OLD"));
    const qint64 id = add(ctText, QStringLiteral("Tom & Jerry"));
    sharing->ShareonFacebook1Click(id);
    ASSERT_TRUE(waitForRequests(1));
    // The first refusal clears the token and opens the login without a notice; the single notice
    // checked further down comes from the second refusal.
    EXPECT_EQ(token(), QString());
    ASSERT_EQ(loginPages.size(), 1);

    // The long lifetime avoids an exchange, so the second request is the post itself.
    sharing->wbClipboardItemDocumentComplete(QUrl(SuccessPage + "#access_token=NEW&expires_in=5184000"));
    ASSERT_TRUE(waitForRequests(2));
    EXPECT_EQ(server.requests.last().target, "/graph/me/feed?access_token=NEW");
    EXPECT_EQ(token(), QString());
    // Still one page: a refusal that directly follows a login must not open another, or a service
    // that keeps refusing would send the user round in circles.
    EXPECT_EQ(loginPages.size(), 1);
    EXPECT_EQ(notices.told, QStringList{QStringLiteral("Facebook refused the post")});
    EXPECT_EQ(refreshes, 0);

    // Choosing the entry again is a new choice: it logs in again.
    sharing->ShareonFacebook1Click(id);
    EXPECT_EQ(loginPages.size(), 2);
}

// "\"error\":" in an answer is a refusal even when the post went through.
TEST_F(FacebookSharingTest, AnErrorMarkInASuccessfulAnswerStillClearsTheToken)
{
    server.answerFor = [](const GraphTestServer::Request &) {
        GraphTestServer::Answer answer;
        // The status is left at its default and the answer has an id, yet the nested "error": key
        // is enough to count as a refusal.
        answer.body = R"({"id":"1_2","warning":{"error":"deprecated"}})";
        return answer;
    };
    setToken(QStringLiteral("OLD"));
    sharing->ShareonFacebook1Click(add(ctText, QStringLiteral("words")));
    ASSERT_TRUE(waitForRequests(1));
    EXPECT_EQ(token(), QString());
    EXPECT_EQ(loginPages.size(), 1);
}

// A service that does not answer leaves everything as it was, tells nothing and logs it;
// the token itself never reaches the log.
TEST_F(FacebookSharingTest, WithoutAnAnswerNothingIsStoredOrToldAndTheTokenIsNotLogged)
{
    LogCapture log;
    QTcpServer silent; // accepts and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const QUrl graph(QStringLiteral("http://127.0.0.1:%1/graph/").arg(silent.serverPort()));
    // Replaces the object from SetUp by one whose graph address leads to the silent server. The
    // login addresses stay the same, so redirects to the success page are still recognised.
    sharing = std::make_unique<FacebookSharing>(FacebookSharing::Parts{settings, [] { return true; }, table,
                                                                       [this] { return folders; }, notices, clock,
                                                                       [this](const QUrl &url) {
                                                                           loginPages.append(url);
                                                                           return true;
                                                                       },
                                                                       [this] { ++refreshes; },
                                                                       [&] {
                                                                           ShareEndpoints endpoints = service();
                                                                           endpoints.graph = graph;
                                                                           return endpoints;
                                                                       }});
    // Has to be well below the one-second waits that follow, so that the timeout has passed when
    // the results are checked.
    sharing->client().setTimeoutMs(300);

    setToken(QStringLiteral("SECRET-TOKEN-1"));
    sharing->ShareonFacebook1Click(add(ctText, QStringLiteral("words")));
    QTest::qWait(1000);
    // Silence is not a refusal, so the stored token is kept for a later try.
    EXPECT_EQ(token(), QStringLiteral("SECRET-TOKEN-1"));

    setToken(QString());
    sharing->ShareonFacebook1Click(add(ctText, QStringLiteral("more words")));
    // A lifetime of 60 seconds calls for an exchange first. That gets no answer either, so the
    // short-lived token is not stored and no post follows.
    sharing->wbClipboardItemDocumentComplete(QUrl(SuccessPage + "#access_token=SECRET-TOKEN-2&expires_in=60"));
    QTest::qWait(1000);
    EXPECT_EQ(token(), QString());
    EXPECT_EQ(settings.read(SettingKeys::AccessTokenExpiration), QString());

    EXPECT_TRUE(notices.told.isEmpty());
    EXPECT_EQ(refreshes, 0);
    int noAnswers = 0;
    for (const LogCapture::Message &message : log.messages()) {
        // The common beginning of both tokens is searched for, which covers the stored one and the
        // one from the redirect.
        EXPECT_FALSE(message.text.contains(QStringLiteral("SECRET-TOKEN"))) << message.text.toStdString();
        if (message.category == QStringLiteral("tucklo.online") && message.text.contains(QStringLiteral("no answer")))
            ++noAnswers;
    }
    // One message is from the post and one from the exchange.
    EXPECT_EQ(noAnswers, 2);
}

// An answer past the size bound is dropped as if none had come.
TEST_F(FacebookSharingTest, AnAnswerPastTheSizeBoundCountsAsNone)
{
    server.answerFor = [](const GraphTestServer::Request &) {
        GraphTestServer::Answer answer;
        // The padding alone is one byte longer than the bound, so the answer is too long whatever
        // the rest adds.
        answer.body = R"({"id":"1_2","padding":")" + QByteArray(GraphClient::MaxAnswerBytes + 1, 'x') + "\"}";
        return answer;
    };
    setToken(QStringLiteral("TOKEN1"));
    sharing->ShareonFacebook1Click(add(ctText, QStringLiteral("words")));
    ASSERT_TRUE(waitForRequests(1));
    // An answer this large may take longer to arrive than the short pause in waitForRequests
    // allows.
    QTest::qWait(500);
    EXPECT_TRUE(notices.told.isEmpty());
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(token(), QStringLiteral("TOKEN1"));
}

} // namespace
