#pragma once

#include <QString>
#include <QUrl>

// Where the sharing service lives and who the program is there: the build's settings,
// whose addresses the environment may override (TUCKLO_SHARE_LOGIN_URL,
// TUCKLO_SHARE_GRAPH_URL, TUCKLO_SHARE_SUCCESS_URL), so that tests and a trial by hand can
// use a server of their own. The secret is never shown or logged.
struct ShareEndpoints
{
    QUrl loginDialog;  // the service's "dialog/oauth/" page
    QUrl graph;        // the Graph endpoint, ending with "/"
    QUrl loginSuccess; // where the login redirects with the token in the fragment
    QString appId;
    QString appSecret;

    // Read at the moment of use.
    static ShareEndpoints fromBuild();

    // The login dialog's address with the application, the success page and the scope.
    QUrl loginUrl() const;
    // The exchange of a short-lived token for a long-lived one.
    QUrl exchangeUrl(const QString &shortLivedToken) const;
    // A Graph path ("me/feed") with the token as its query.
    QUrl graphUrl(const QString &path, const QString &token) const;
    // The address is the login-success page (whatever its scheme and fragment).
    bool isLoginSuccessPage(const QUrl &url) const;
};
