/*
 * Checks the pure text and address functions behind the sharing with tables of inputs and expected
 * results, without a server or an event loop. They cover a share from end to end: ShareEndpoints
 * builds the login, exchange and post addresses, ParseLoginRedirect and ParseExchangeAnswer draw a
 * token and its lifetime from what comes back, FeedPostBody encodes the message, and
 * IsGraphErrorAnswer tells a refusal from a success. The functions keep no state between the rows,
 * so rows can be added in any order.
 */
#include "online/share/GraphMessages.h"
#include "online/share/ShareEndpoints.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

TEST(FeedPostBody, KeepsOnlyTheUnreservedBytesAndEncodesEveryOtherUtf8Byte)
{
    // The kept set differs from that of QUrl::toPercentEncoding, which leaves '~' alone and
    // escapes '/', ':', ';' and '?'. Swapping that function in would change the bytes sent and
    // fail these rows. An empty text still gives the field name and the closing CRLF.
    const struct
    {
        const char *text;
        QByteArray body;
    } cases[] = {
        {"Tom & Jerry", "message=Tom%20%26%20Jerry\r\n"},
        {"AZaz09-./:;?_", "message=AZaz09-./:;?_\r\n"},
        // '~', '+', '=', '%', '#' and line breaks are not among the kept ones.
        {"a~b+c=d%e#f\r\n", "message=a%7Eb%2Bc%3Dd%25e%23f%0D%0A\r\n"},
        {"Grüße", "message=Gr%C3%BC%C3%9Fe\r\n"},
        {"\xe2\x82\xac \xf0\x9f\x98\x80", "message=%E2%82%AC%20%F0%9F%98%80\r\n"}, // € and an emoji
        {"", "message=\r\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FeedPostBody(QString::fromUtf8(c.text)), c.body) << c.text;
}

TEST(GraphErrorAnswer, FollowsTheThreeMarks)
{
    // The rows cover an "error": key, an "error_code": key and the words "bad request" in either
    // letter case. The search is on the raw bytes, not on parsed JSON, so a blank before the colon
    // hides the key, and an empty answer is no error.
    const struct
    {
        QByteArray answer;
        bool error;
    } cases[] = {
        {R"({"id":"1_2"})", false},
        {R"({"error":{"message":"x","code":190}})", true},
        {R"({"id":"1","error_code":368})", true},
        {"<h1>400 Bad Request</h1>", true},
        {"BAD REQUEST", true},
        {R"({"error" : 1})", false}, // the mark is exact: key, quote and colon together
        {R"({"message":"an error happened"})", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsGraphErrorAnswer(c.answer), c.error) << c.answer.constData();
}

TEST(LoginRedirect, TakesTheTokenAndLifetimeFromTheFragment)
{
    using Outcome = LoginRedirect::Outcome;
    const QString page = QStringLiteral("http://www.share.example.org/connect/login_success.html");
    // A token needs an exchange when its lifetime is unknown or below 5000000 seconds; the bound
    // itself is long enough. Only seven digits are read, so 123456789 becomes 1234567, which falls
    // below the bound. The token is judged after decoding: %2B becomes an accepted plus sign,
    // while %0A, %00 and non-ASCII characters lead to a refusal. RefusedToken means a login that
    // brought an unusable token, NotALogin an address to be ignored.
    const struct
    {
        const char *name;
        QString address;
        Outcome outcome;
        QString token;
        // Empty stands for an unknown lifetime, which is not the same as zero.
        std::optional<qint64> lifetime;
        bool exchange;
    } cases[] = {
        {"short-lived", page + "#access_token=AAA111&expires_in=7200", Outcome::Token, "AAA111", 7200, true},
        {"at the bound", page + "#access_token=AAA111&expires_in=5000000", Outcome::Token, "AAA111", 5000000, false},
        {"long-lived", page + "#access_token=AAA111&expires_in=5184000", Outcome::Token, "AAA111", 5184000, false},
        {"lifetime first", page + "#expires_in=6000000&access_token=BBB", Outcome::NotALogin, "", {}, true},
        {"upper-case key", page + "#access_token=AAA111&EXPIRES_IN=5184000", Outcome::Token, "AAA111", 5184000, false},
        {"at most 7 digits", page + "#access_token=T&expires_in=123456789", Outcome::Token, "T", 1234567, true},
        {"no &", page + "#access_token=AAA111", Outcome::Token, "AAA111", {}, true},
        {"no expires_in", page + "#access_token=AAA111&state=x", Outcome::Token, "AAA111", {}, true},
        {"expires_in without digits", page + "#access_token=A&expires_in=&x=1", Outcome::Token, "A", {}, true},
        {"escaped token", page + "#access_token=A%2BB&expires_in=9000000", Outcome::Token, "A+B", 9000000, false},
        {"encoded line break", page + "#access_token=AA%0ABB&expires_in=7200", Outcome::RefusedToken, "", {}, true},
        {"raw line break", page + "#access_token=AA\nBB&expires_in=7200", Outcome::RefusedToken, "", {}, true},
        {"encoded NUL", page + "#access_token=AA%00&expires_in=7200", Outcome::RefusedToken, "", {}, true},
        {"non-ASCII", page + "#access_token=A%C3%A9&expires_in=7200", Outcome::RefusedToken, "", {}, true},
        {"empty token", page + "#access_token=&expires_in=7200", Outcome::RefusedToken, "", {}, true},
        {"no token", page + "#error=access_denied", Outcome::NotALogin, "", {}, true},
        {"empty address", "", Outcome::NotALogin, "", {}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const LoginRedirect redirect = ParseLoginRedirect(c.address);
        EXPECT_EQ(redirect.outcome, c.outcome);
        // Without a usable token only the outcome counts, so the last three columns of such rows
        // are fillers and are not compared.
        if (c.outcome != Outcome::Token)
            continue;
        EXPECT_EQ(redirect.token, c.token);
        EXPECT_EQ(redirect.lifetime, c.lifetime);
        EXPECT_EQ(redirect.needsExchange(), c.exchange);
    }
}

TEST(ExchangeAnswer, ReadsTheJsonAndTheOlderFormAndRefusesWhatCannotBeKept)
{
    // The lifetime may be a JSON number, a JSON string or the "expires" field of the older form,
    // where the trailing line break must not spoil it. In the raw string, \n is a JSON escape that
    // turns into a real line break only when parsed, so the check has to come after decoding.
    const struct
    {
        const char *name;
        QByteArray answer;
        // Empty means that the parser must return nothing at all, not a result with an empty
        // token.
        std::optional<QString> token;
        std::optional<qint64> lifetime;
    } cases[] = {
        {"JSON", R"({"access_token":"LONG1","token_type":"bearer","expires_in":5183944})", "LONG1", 5183944},
        {"JSON, lines", "{\r\n \"access_token\": \"LONG1\",\r\n \"token_type\": \"bearer\"\r\n}\r\n", "LONG1", {}},
        {"JSON, lifetime as text", R"({"access_token":"LONG1","expires_in":"86400"})", "LONG1", 86400},
        {"older form", "access_token=LONG2&expires=5183999\r\n", "LONG2", 5183999},
        {"older form, no lifetime", "access_token=LONG2", "LONG2", {}},
        {"JSON error", R"({"error":{"message":"Invalid OAuth access token.","code":190}})", {}, {}},
        {"token with a line break", R"({"access_token":"LO\nNG"})", {}, {}},
        {"token with a blank", "access_token=LO%20NG&expires=1", {}, {}},
        {"HTML", "<html><body>Bad Request</body></html>", {}, {}},
        {"empty", "", {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ExchangedToken> exchanged = ParseExchangeAnswer(c.answer);
        // Fatal, so that the lines below never read a token that one of the two sides lacks.
        ASSERT_EQ(exchanged.has_value(), c.token.has_value());
        if (!exchanged)
            continue;
        EXPECT_EQ(exchanged->token, *c.token);
        EXPECT_EQ(exchanged->lifetime, c.lifetime);
    }
}

TEST(ShareEndpoints, BuildTheLoginAndExchangeQueries)
{
    ShareEndpoints service;
    service.loginDialog = QUrl(QStringLiteral("https://www.share.example.org/dialog/oauth/"));
    service.graph = QUrl(QStringLiteral("https://graph.share.example.org/v1/"));
    service.loginSuccess = QUrl(QStringLiteral("http://www.share.example.org/connect/login_success.html"));
    service.appId = QStringLiteral("1234");
    // Unescaped, '&' would end the parameter early and '+' could be read as a blank. The secret
    // comes back whole only if the address was built with proper escaping.
    service.appSecret = QStringLiteral("s&cr=t+1");

    const QUrl login = service.loginUrl();
    // With the query removed the dialog address must be unchanged, including its final slash.
    EXPECT_EQ(login.adjusted(QUrl::RemoveQuery), service.loginDialog);
    const QUrlQuery loginQuery(login);
    EXPECT_EQ(loginQuery.queryItemValue("client_id", QUrl::FullyDecoded), "1234");
    EXPECT_EQ(loginQuery.queryItemValue("redirect_uri", QUrl::FullyDecoded), service.loginSuccess.toString());
    EXPECT_EQ(loginQuery.queryItemValue("response_type"), "token");
    EXPECT_EQ(loginQuery.queryItemValue("scope"), "publish_actions");

    const QUrl exchange = service.exchangeUrl(QStringLiteral("SHORT+1"));
    EXPECT_EQ(exchange.adjusted(QUrl::RemoveQuery).toString(), "https://graph.share.example.org/v1/oauth/access_token");
    const QUrlQuery exchangeQuery(exchange);
    EXPECT_EQ(exchangeQuery.queryItemValue("client_id", QUrl::FullyDecoded), "1234");
    EXPECT_EQ(exchangeQuery.queryItemValue("client_secret", QUrl::FullyDecoded), "s&cr=t+1");
    EXPECT_EQ(exchangeQuery.queryItemValue("grant_type"), "fb_exchange_token");
    EXPECT_EQ(exchangeQuery.queryItemValue("fb_exchange_token", QUrl::FullyDecoded), "SHORT+1");

    // The path is appended to the graph address, whose own v1 part must survive.
    const QUrl feed = service.graphUrl(QStringLiteral("me/feed"), QStringLiteral("T+&=1"));
    EXPECT_EQ(feed.adjusted(QUrl::RemoveQuery).toString(), "https://graph.share.example.org/v1/me/feed");
    EXPECT_EQ(QUrlQuery(feed).queryItemValue("access_token", QUrl::FullyDecoded), "T+&=1");

    // The scheme is not compared: https is accepted although loginSuccess says http, and the
    // fragment plays no part. Host and path do count, as the next two checks show.
    EXPECT_TRUE(service.isLoginSuccessPage(
        QUrl(QStringLiteral("https://www.share.example.org/connect/login_success.html#access_token=A"))));
    EXPECT_FALSE(service.isLoginSuccessPage(
        QUrl(QStringLiteral("http://evil.example.net/connect/login_success.html#access_token=A"))));
    EXPECT_FALSE(service.isLoginSuccessPage(QUrl(QStringLiteral("http://www.share.example.org/#access_token=A"))));
}

} // namespace
