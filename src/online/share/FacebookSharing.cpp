/*
 * Posts an item with the stored token and goes through the login page when there is no token or
 * the service refuses it. A choice leads to PostToFacebook or startLogin; the login's redirect
 * leads, sometimes through a token exchange, to storeToken and then PostToFacebook, and
 * postAnswered may start the login again. Three fields carry the state between these steps: the
 * item awaiting a login, whether a request is under way, and whether the coming post follows a
 * fresh login. Answers arrive through callbacks, so items travel as ids and are looked up anew.
 */
#include "FacebookSharing.h"

#include "GraphMessages.h"
#include "SharedPictureFile.h"

#include "common/Logging.h"
#include "common/Translate.h"
#include "common/UserNotices.h"
#include "platform/Clock.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "store/DataFolders.h"
#include "store/ItemRecord.h"
#include "store/ItemTable.h"

#include <QLocale>

namespace {

// A picture item is uploaded as a photo; text and links are posted as text even when their
// first line ends like a picture's name.
bool sharedAsPicture(const ItemRecord &item)
{
    return item.contentType != ctText && item.contentType != ctLink && hasPictureExtension(item.caption);
}

} // namespace

FacebookSharing::FacebookSharing(Parts parts, QObject *parent)
    : QObject(parent), m_parts(std::move(parts)), m_client(new GraphClient(this))
{
}

ShareEndpoints FacebookSharing::endpoints() const
{
    return m_parts.endpoints ? m_parts.endpoints() : ShareEndpoints::fromBuild();
}

void FacebookSharing::ShareonFacebook1Click(qint64 itemId)
{
    if (m_busy) {
        qCInfo(lcOnline) << "Share on Facebook chosen while a request to the service is under way; ignored";
        return;
    }
    // A login whose exchange or post never finished may have left this set; this choice must still
    // get its one renewed login.
    m_freshLogin = false;
    if (!m_parts.settings.read(SettingKeys::AccessToken).isEmpty())
        PostToFacebook(itemId);
    else
        startLogin(itemId);
}

void FacebookSharing::startLogin(qint64 itemId)
{
    // Showing the page clears the preview, which forgets an earlier login: this one is
    // awaited from here on.
    if (!m_parts.showLoginPage(endpoints().loginUrl())) {
        qCWarning(lcOnline) << "The login page cannot be shown: the program has no web viewer";
        m_parts.notices.tellStatus(
            TranslateText(QStringLiteral("The Facebook login cannot be shown: this program has no web viewer")));
        return;
    }
    m_loginFor = itemId;
}

void FacebookSharing::forgetLogin()
{
    m_loginFor = NoItem;
}

// Runs for any page the preview loads, so it leaves early unless a login is awaited and the
// address is the success page.
void FacebookSharing::wbClipboardItemDocumentComplete(const QUrl &url)
{
    if (m_loginFor == NoItem || url.isEmpty())
        return;
    const ShareEndpoints service = endpoints();
    if (!service.isLoginSuccessPage(url))
        return; // a page of the login itself
    const LoginRedirect redirect = ParseLoginRedirect(url.toString(QUrl::FullyEncoded));
    // The login stays awaited here, since m_loginFor has not been cleared yet.
    if (redirect.outcome == LoginRedirect::Outcome::NotALogin)
        return;
    // Cleared before posting, so that a second report of the same page does not post the item
    // again. Clearing it afterwards could also wipe out a login that PostToFacebook has just
    // started.
    const qint64 itemId = m_loginFor;
    m_loginFor = NoItem;
    if (redirect.outcome == LoginRedirect::Outcome::RefusedToken) {
        qCWarning(lcOnline) << "The login's redirect carried a token that cannot be kept; it was refused";
        m_parts.notices.tellStatus(TranslateText(QStringLiteral("The Facebook login could not be completed")));
        return;
    }
    // Set before either path below, so that a refusal of the following post is recognised as
    // coming right after a login.
    m_freshLogin = true;
    if (!redirect.needsExchange()) {
        storeToken(redirect.token, redirect.lifetime);
        PostToFacebook(itemId);
        return;
    }
    // Covers the exchange as well as the post, so a menu choice made meanwhile is ignored. The
    // callback clears it first on each path, or sharing would stay blocked.
    m_busy = true;
    // Copied for the callback, because the redirect is local and gone by the time the answer
    // comes.
    const std::optional<qint64> dialogLifetime = redirect.lifetime;
    m_client->get(
        service.exchangeUrl(redirect.token), [this, itemId, dialogLifetime](const GraphClient::Answer &answer) {
            m_busy = false;
            if (!answer) {
                qCWarning(lcOnline) << "The token exchange got no answer; nothing was stored";
                return;
            }
            const std::optional<ExchangedToken> exchanged = ParseExchangeAnswer(*answer);
            if (!exchanged) {
                qCWarning(lcOnline) << "The token exchange's answer held no usable token; nothing was stored";
                m_parts.notices.tellStatus(TranslateText(QStringLiteral("The Facebook login could not be completed")));
                return;
            }
            // The exchange's own lifetime takes precedence; the one from the redirect fills in
            // when the answer names none.
            storeToken(exchanged->token, exchanged->lifetime ? exchanged->lifetime : dialogLifetime);
            PostToFacebook(itemId);
        });
}

// The lifetime counts seconds from now: 86400 stores the date one day ahead, in the short format
// of the user's locale. It must run before PostToFacebook, which reads the token back from the
// settings.
void FacebookSharing::storeToken(const QString &token, std::optional<qint64> lifetime)
{
    m_parts.settings.write(SettingKeys::AccessToken, token);
    // An unknown lifetime leaves the date empty: the settings show "N/A".
    const QString expiry =
        lifetime ? QLocale().toString(m_parts.clock.now().addSecs(*lifetime).date(), QLocale::ShortFormat) : QString();
    m_parts.settings.write(SettingKeys::AccessTokenExpiration, expiry);
    if (m_parts.saveSettings && !m_parts.saveSettings())
        qCWarning(lcOnline) << "The settings could not be saved after the login";
}

void FacebookSharing::PostToFacebook(qint64 itemId)
{
    // The item may have been deleted while the user was logging in, so a missing one ends the
    // share quietly.
    const ItemRecord *item = m_parts.table.findById(itemId);
    if (!item) {
        qCInfo(lcOnline) << "The item to share is gone";
        return;
    }
    const QString token = m_parts.settings.read(SettingKeys::AccessToken);
    if (token.isEmpty()) {
        startLogin(itemId);
        return;
    }
    const ShareEndpoints service = endpoints();
    // Captures the id and not the record pointer, which may no longer be valid when the answer
    // arrives.
    const auto answered = [this, itemId](const GraphClient::Answer &answer) { postAnswered(answer, itemId); };
    if (sharedAsPicture(*item)) {
        const QString file =
            SharedPictureFile(m_parts.folders(), m_parts.settings.read(SettingKeys::ZipFolder), item->caption);
        // An empty path skips the upload attempt. Either failure returns before m_busy is set,
        // because no answer would follow to clear it.
        if (file.isEmpty()
            || !m_client->postFile(service.graphUrl(QStringLiteral("me/photos"), token), QStringLiteral("source"), file,
                                   answered)) {
            m_parts.notices.tellStatus(TranslateText(QStringLiteral("The picture to share cannot be opened")));
            return;
        }
    } else {
        m_client->postForm(service.graphUrl(QStringLiteral("me/feed"), token), FeedPostBody(item->theContent),
                           answered);
    }
    m_busy = true;
}

void FacebookSharing::postAnswered(const GraphClient::Answer &answer, qint64 itemId)
{
    m_busy = false;
    // Read and reset in one step, so that the mark applies to this post alone.
    const bool freshLogin = std::exchange(m_freshLogin, false);
    // Silence says nothing about the token, so it is kept for the next try.
    if (!answer) {
        qCWarning(lcOnline) << "A post to Facebook got no answer";
        return;
    }
    if (!IsGraphErrorAnswer(*answer)) {
        m_parts.notices.tellStatus(TranslateText(QStringLiteral("Successfully posted to Facebook")));
        if (m_parts.refreshPreview)
            m_parts.refreshPreview();
        return;
    }
    // Cleared even after a fresh login, so that the next choice opens the login page instead of
    // repeating the refused token.
    m_parts.settings.write(SettingKeys::AccessToken, QString());
    if (m_parts.saveSettings && !m_parts.saveSettings())
        qCWarning(lcOnline) << "The settings could not be saved after the token was cleared";
    if (freshLogin) {
        qCWarning(lcOnline) << "Facebook refused a post right after a new login; no further login is opened";
        m_parts.notices.tellStatus(TranslateText(QStringLiteral("Facebook refused the post")));
        return;
    }
    qCInfo(lcOnline) << "Facebook refused a post with the stored token; the login is opened again";
    // If this login succeeds it sets m_freshLogin, and a second refusal then ends in the branch
    // above.
    startLogin(itemId);
}
