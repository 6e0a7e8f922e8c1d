#pragma once

#include "PreviewViewer.h"
#include "PreviewWebView.h"

#include <QObject>

class ProgressNotice;
class QStackedWidget;

// Web sites of link items and the item pages of HTML items, in the web engine's viewer.
// The viewer is made at its first use (the engine starts processes of its own, which a
// history of plain text never needs); a program without a web engine has none, and the
// pane falls back to its page view.
class WebPageViewer : public QObject, public PreviewViewer
{
    Q_OBJECT

public:
    WebPageViewer(PreviewWebView::ContextMenu contextMenu, QStackedWidget &stack);
    ~WebPageViewer() override;

    QWidget *widget() const override { return m_view; }
    // Stops loading, shows an empty page and closes the site notice.
    void clear() override;

    // Makes the viewer when it is first asked for; false when the program has none.
    bool available();
    // An item page, shown without scripts.
    void showItemPage(const QUrl &file);
    // A web site, shown as the browser would. The notice, when given, says "Loading
    // site..." until the site has loaded.
    void showSite(const QUrl &url, ProgressNotice *notice);
    // Opens what the other viewer opened, a site as a site.
    void copyFrom(const WebPageViewer &other, ProgressNotice *notice);
    void closeSiteNotice();

signals:
    void linkClicked(const QUrl &url);
    // The opened address is a file to download; nothing was saved.
    void downloadRefused(const QUrl &url);
    void addressReached(const QUrl &url);

private:
    const PreviewWebView::ContextMenu m_contextMenu;
    QStackedWidget &m_stack;
    PreviewWebView *m_view = nullptr;
    bool m_tried = false;
    ProgressNotice *m_siteNotice = nullptr; // showing "Loading site..."
};
