/*
 * Turns text into the bytes of a post, and turns redirect addresses and exchange answers into
 * tokens with their lifetimes. Both parsers pass their token through IsUsableToken before they
 * report success, while a missing lifetime is no failure. The functions keep no state, so they can
 * be called in any order.
 */
#include "GraphMessages.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>
#include <QUrlQuery>

namespace {

bool keptAsIs(char byte)
{
    // Bytes of a non-ASCII character lie outside these ranges, so they get escaped.
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')
        || QByteArrayView("-./:;?_").contains(byte);
}

// The decimal digits at the start of text, at most maxDigits of them.
std::optional<qint64> leadingNumber(QStringView text, int maxDigits)
{
    qsizetype digits = 0;
    // isDigit() also accepts the digits of other scripts; the bound of 128 leaves 0 to 9.
    while (digits < text.size() && digits < maxDigits && text[digits].isDigit() && text[digits].unicode() < 128)
        ++digits;
    if (digits == 0)
        return std::nullopt;
    // The callers ask for at most 10 digits, which fit a qint64 without overflow.
    return text.first(digits).toLongLong();
}

// Accepts the seconds as a JSON number, its fraction dropped, or as a string that starts with
// digits. A negative number gives nothing.
std::optional<qint64> jsonSeconds(const QJsonValue &value)
{
    if (value.isDouble() && value.toDouble() >= 0)
        return qint64(value.toDouble());
    if (value.isString())
        return leadingNumber(value.toString(), 10);
    return std::nullopt;
}

} // namespace

QByteArray PercentEncodeMessage(const QString &text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    QByteArray encoded;
    // The worst case is three bytes for each byte of input.
    encoded.reserve(bytes.size() * 3);
    for (const char byte : bytes) {
        if (keptAsIs(byte)) {
            encoded.append(byte);
        } else {
            // A plain char may be negative, and its shifted value would then index outside hex.
            // For 0xC3 the halves are 12 and 3, giving "%C3".
            const auto value = static_cast<unsigned char>(byte);
            encoded.append('%').append(hex[value >> 4]).append(hex[value & 0xF]);
        }
    }
    return encoded;
}

QByteArray FeedPostBody(const QString &text)
{
    return "message=" + PercentEncodeMessage(text) + "\r\n";
}

bool IsGraphErrorAnswer(const QByteArray &answer)
{
    // A plain search of the bytes, so it also works on an answer that is not JSON.
    return answer.contains("\"error\":") || answer.contains("\"error_code\":")
        || answer.toLower().contains("bad request");
}

bool IsUsableToken(const QString &token)
{
    if (token.isEmpty())
        return false;
    for (const QChar c : token) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F)
            return false;
    }
    return true;
}

LoginRedirect ParseLoginRedirect(const QString &address)
{
    static const QString tokenKey = QStringLiteral("#access_token=");
    static const QString lifetimeKey = QStringLiteral("expires_in=");
    LoginRedirect redirect;
    const qsizetype key = address.indexOf(tokenKey);
    if (key < 0)
        return redirect;
    const qsizetype start = key + tokenKey.size();
    const qsizetype end = address.indexOf(QLatin1Char('&'), start);
    const QString raw = address.mid(start, end < 0 ? -1 : end - start);
    const QString token = QUrl::fromPercentEncoding(raw.toUtf8());
    // Checked before and after decoding: "ab%0Acd" looks printable as it stands, and only its
    // decoded form shows the line break.
    if (!IsUsableToken(raw) || !IsUsableToken(token)) {
        redirect.outcome = LoginRedirect::Outcome::RefusedToken;
        return redirect;
    }
    redirect.outcome = LoginRedirect::Outcome::Token;
    redirect.token = token;
    // Searched from the start of the address, so it may stand before or after the token.
    // "#access_token=abc&expires_in=5184000" gives "abc" and 5184000, which needs no exchange.
    const qsizetype lifetime = address.indexOf(lifetimeKey, 0, Qt::CaseInsensitive);
    if (lifetime >= 0)
        redirect.lifetime = leadingNumber(QStringView(address).mid(lifetime + lifetimeKey.size()), 7);
    return redirect;
}

std::optional<ExchangedToken> ParseExchangeAnswer(const QByteArray &answer)
{
    const QByteArray text = answer.trimmed();
    ExchangedToken exchanged;
    if (text.startsWith('{')) {
        // Malformed JSON gives an empty object, hence an empty token, which the check at the end
        // refuses.
        const QJsonObject object = QJsonDocument::fromJson(text).object();
        exchanged.token = object.value(QLatin1String("access_token")).toString();
        exchanged.lifetime = jsonSeconds(object.value(QLatin1String("expires_in")));
    } else {
        const QUrlQuery form(QString::fromUtf8(text));
        exchanged.token = form.queryItemValue(QStringLiteral("access_token"), QUrl::FullyDecoded);
        const QString expires = form.queryItemValue(QStringLiteral("expires"), QUrl::FullyDecoded);
        exchanged.lifetime = leadingNumber(expires, 10);
    }
    if (!IsUsableToken(exchanged.token))
        return std::nullopt;
    return exchanged;
}
