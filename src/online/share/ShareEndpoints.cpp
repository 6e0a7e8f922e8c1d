/*
 * Supplies the addresses used for sharing: fromBuild() collects the settings, and the other
 * methods derive request addresses from them or compare an address with the success page. Values
 * placed in a query are percent-encoded first where they may hold reserved characters, because
 * QUrlQuery would take a "&" or "%" in them as syntax.
 */
#include "ShareEndpoints.h"

#include "BuildConfig.h"

#include <QUrlQuery>

namespace {

QUrl configured(const char *variable, const char *built)
{
    // A variable that is set but empty counts as unset.
    const QString fromEnvironment = qEnvironmentVariable(variable);
    return QUrl(fromEnvironment.isEmpty() ? QString::fromUtf8(built) : fromEnvironment);
}

// A base address ends with "/", so that paths resolve below it.
QUrl asFolder(QUrl url)
{
    // Resolving "me/feed" against "/v2" would replace the last segment and give "/me/feed";
    // against "/v2/" it gives "/v2/me/feed".
    if (!url.path().endsWith(QLatin1Char('/')))
        url.setPath(url.path() + QLatin1Char('/'));
    return url;
}

} // namespace

ShareEndpoints ShareEndpoints::fromBuild()
{
    ShareEndpoints endpoints;
    endpoints.loginDialog = configured("TUCKLO_SHARE_LOGIN_URL", BuildConfig::ShareLoginUrl);
    endpoints.graph = asFolder(configured("TUCKLO_SHARE_GRAPH_URL", BuildConfig::ShareGraphUrl));
    endpoints.loginSuccess = configured("TUCKLO_SHARE_SUCCESS_URL", BuildConfig::ShareSuccessUrl);
    endpoints.appId = QString::fromUtf8(BuildConfig::ShareAppId);
    endpoints.appSecret = QString::fromUtf8(BuildConfig::ShareAppSecret);
    return endpoints;
}

QUrl ShareEndpoints::loginUrl() const
{
    QUrl url = loginDialog;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("client_id"), appId);
    // The address is itself already encoded, so its escapes are encoded once more ("%20" becomes
    // "%2520") and survive the decoding of the outer query.
    query.addQueryItem(QStringLiteral("redirect_uri"),
                       QString::fromUtf8(QUrl::toPercentEncoding(loginSuccess.toString(QUrl::FullyEncoded))));
    // Asks for the token in the redirect's fragment, where ParseLoginRedirect looks for it.
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("token"));
    query.addQueryItem(QStringLiteral("scope"), QStringLiteral("publish_actions"));
    // Replaces a query that the configured address may already have.
    url.setQuery(query);
    return url;
}

QUrl ShareEndpoints::exchangeUrl(const QString &shortLivedToken) const
{
    QUrl url = graph.resolved(QUrl(QStringLiteral("oauth/access_token")));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("client_id"), appId);
    query.addQueryItem(QStringLiteral("client_secret"), QString::fromUtf8(QUrl::toPercentEncoding(appSecret)));
    query.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("fb_exchange_token"));
    query.addQueryItem(QStringLiteral("fb_exchange_token"),
                       QString::fromUtf8(QUrl::toPercentEncoding(shortLivedToken)));
    url.setQuery(query);
    return url;
}

QUrl ShareEndpoints::graphUrl(const QString &path, const QString &token) const
{
    // The path must be relative: a leading "/" would resolve from the root of the host and drop
    // the folder of graph.
    QUrl url = graph.resolved(QUrl(path));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("access_token"), QString::fromUtf8(QUrl::toPercentEncoding(token)));
    url.setQuery(query);
    return url;
}

bool ShareEndpoints::isLoginSuccessPage(const QUrl &url) const
{
    const auto place = [](const QUrl &address) {
        return address.adjusted(QUrl::RemoveScheme | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
            .toString(QUrl::FullyEncoded);
    };
    // Host, port and path are compared. Without a configured page nothing matches, not even an
    // empty address.
    return !loginSuccess.isEmpty() && place(url) == place(loginSuccess);
}
