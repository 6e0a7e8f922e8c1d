/*
 * Builds the FacebookSharing object from parts of the session, preview and views, then connects
 * the item menu and the preview to it. A share request from the menu starts it, addresses reached
 * in the preview are passed on to it, and a cleared preview calls forgetLogin. The callbacks hold
 * references to the session, the preview and the views, so those must outlive their use.
 */
#include "SharingHost.h"

#include "DesktopServices.h"
#include "HistorySession.h"

#include "actions/ItemMenu.h"
#include "history/ItemViews.h"
#include "online/share/FacebookSharing.h"
#include "preview/PreviewPane.h"

SharingHost::SharingHost(Parts parts, QObject *parent) : QObject(parent)
{
    HistorySession &session = parts.session;
    PreviewPane &preview = parts.preview;
    ItemViews &views = parts.views;
    // The folders are passed as a function, not a value, so they can be asked for again after the
    // settings dialog has changed the working folder.
    m_sharing =
        new FacebookSharing(FacebookSharing::Parts{session.settings(),
                                                   [&session] { return session.saveSettings(); },
                                                   session.itemTable(),
                                                   [&session] { return session.folders(); },
                                                   session.notices(),
                                                   parts.services.clock,
                                                   [&preview](const QUrl &url) { return preview.ShowWebPage(url); },
                                                   [&views] { views.RefreshPreview(); },
                                                   {}},
                            this);
    connect(&parts.menu, &ItemMenu::shareRequested, m_sharing, &FacebookSharing::ShareonFacebook1Click);
    connect(&preview, &PreviewPane::webAddressReached, m_sharing, &FacebookSharing::wbClipboardItemDocumentComplete);
    connect(&preview, &PreviewPane::cleared, m_sharing, &FacebookSharing::forgetLogin);
}
