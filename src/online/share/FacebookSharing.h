#pragma once

#include "GraphClient.h"
#include "ShareEndpoints.h"

#include <QObject>
#include <QUrl>

#include <functional>

class Clock;
class ItemTable;
class SettingsStore;
class UserNotices;
struct DataFolders;

// "Share on Facebook": posts an item to the user's account, a picture item as a photo and
// any other as a text message on the feed. The user logs in on the service's login page
// in the web preview; the token from the login's redirect is kept in the settings
// (protected there) until the service refuses a post with it.
//
// A refused post clears the token and opens the login once more; a post refused right
// after a fresh login is reported instead, so a service that refuses every post cannot
// keep the user in a cycle of logins.
class FacebookSharing : public QObject
{
    Q_OBJECT

public:
    struct Parts
    {
        SettingsStore &settings;
        std::function<bool()> saveSettings;
        const ItemTable &table;
        std::function<DataFolders()> folders;
        UserNotices &notices; // the status line
        const Clock &clock;
        // Clears the preview and shows the page in its web viewer; false when the program
        // has no web viewer.
        std::function<bool(const QUrl &)> showLoginPage;
        std::function<void()> refreshPreview;
        std::function<ShareEndpoints()> endpoints; // null: the build's
    };

    FacebookSharing(Parts parts, QObject *parent = nullptr);

    GraphClient &client() { return *m_client; }

    // The menu entry chosen for the item: posts it with the stored token, or logs in first.
    void ShareonFacebook1Click(qint64 itemId);
    // The web preview has loaded a page or moved to an address. The login-success page
    // with a token in its fragment completes the login that the entry opened, and the
    // item is posted.
    void wbClipboardItemDocumentComplete(const QUrl &url);
    // The login page left the preview (another item is shown): a later redirect is no
    // longer awaited.
    void forgetLogin();
    void PostToFacebook(qint64 itemId);

    bool loginAwaited() const { return m_loginFor != NoItem; }

private:
    static constexpr qint64 NoItem = -1;

    ShareEndpoints endpoints() const;
    void startLogin(qint64 itemId);
    void storeToken(const QString &token, std::optional<qint64> lifetime);
    void postAnswered(const GraphClient::Answer &answer, qint64 itemId);

    Parts m_parts;
    GraphClient *m_client;
    qint64 m_loginFor = NoItem; // the item to post once the awaited login completes
    bool m_freshLogin = false;  // the next post follows a login of this choice
    bool m_busy = false;        // a request is under way
};
