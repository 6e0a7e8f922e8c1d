#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What the program sends to the sharing service and reads from its answers and from the
// login's redirect, without the network.

// Tokens shorter-lived than this are exchanged for long-lived ones after the login.
inline constexpr qint64 LongLivedTokenSeconds = 5000000;

// The text's UTF-8 bytes: A-Z, a-z, 0-9 and "-./:;?_" as they are, every other byte as
// "%" and two upper-case hexadecimal digits.
QByteArray PercentEncodeMessage(const QString &text);
// The form body of a text post: "message=" + the encoded text + CR LF.
QByteArray FeedPostBody(const QString &text);

// The service refused the request: the answer holds "\"error\":" or "\"error_code\":", or
// says "bad request" in any case.
bool IsGraphErrorAnswer(const QByteArray &answer);

// A token the settings can hold and a query can carry: printable ASCII without blanks.
bool IsUsableToken(const QString &token);

// What a login's redirect address carries.
struct LoginRedirect
{
    enum class Outcome {
        NotALogin,    // no "#access_token=" in the address
        RefusedToken, // a token that is empty, or not printable text (a line break, ...)
        Token,
    };
    Outcome outcome = Outcome::NotALogin;
    QString token;
    // The seconds after "expires_in=" (its key in any case), at most 7 digits; nothing when
    // the address has no such number.
    std::optional<qint64> lifetime;

    // Without a known lifetime the token is taken for a short-lived one.
    bool needsExchange() const { return !lifetime || *lifetime < LongLivedTokenSeconds; }
};

// The token runs from "#access_token=" to the next "&", or to the end of the address when
// none follows. Its percent-escapes are decoded.
LoginRedirect ParseLoginRedirect(const QString &address);

// The long-lived token in the exchange's answer: JSON ({"access_token": ..., "expires_in":
// ...}) or the older form "access_token=...&expires=...". Nothing when the answer holds no
// usable token.
struct ExchangedToken
{
    QString token;
    std::optional<qint64> lifetime;
};
std::optional<ExchangedToken> ParseExchangeAnswer(const QByteArray &answer);
