/*
 * Shows web pages with the engine linked in directly. The viewer owns a profile, a page made with
 * that profile and a view that displays the page. Clicked links, refused downloads and finished
 * loads all leave as signals of PreviewWebView, so the owner decides what happens next.
 */
#include "preview/web/WebEnginePreviewView.h"

#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {
// Reports clicked links instead of following them; jumps inside the shown page stay.
class LinkReportingPage : public QWebEnginePage
{
public:
    LinkReportingPage(QWebEngineProfile *profile, PreviewWebView *viewer)
        : QWebEnginePage(profile, viewer), m_viewer(viewer)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        // Loads started by open(), redirects, forms and clicks inside a sub-frame go ahead; only a
        // click in the main frame is examined further.
        if (type != NavigationTypeLinkClicked || !isMainFrame)
            return true;
        // With "page.html" shown, a link to "page.html#part" is equal once the fragments are
        // dropped, so the page jumps there itself.
        if (url.adjusted(QUrl::RemoveFragment) == this->url().adjusted(QUrl::RemoveFragment))
            return true;
        emit m_viewer->linkClicked(url);
        return false;
    }

private:
    PreviewWebView *m_viewer;
};
} // namespace

PreviewWebView *PreviewWebView::create(ContextMenu contextMenu, QWidget *parent)
{
    return new WebEnginePreviewView(contextMenu, parent);
}

WebEnginePreviewView::WebEnginePreviewView(ContextMenu contextMenu, QWidget *parent)
    : PreviewWebView(parent), m_profile(new QWebEngineProfile(this)), // no storage name: kept in memory only
      m_page(new LinkReportingPage(m_profile, this)), m_view(new QWebEngineView(this))
{
    m_view->setPage(m_page);
    m_view->setContextMenuPolicy(contextMenu == ContextMenu::Swallowed ? Qt::PreventContextMenu
                                                                       : Qt::DefaultContextMenu);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    connect(m_page, &QWebEnginePage::loadFinished, this, &PreviewWebView::loadFinished);
    connect(m_profile, &QWebEngineProfile::downloadRequested, this, [this](QWebEngineDownloadRequest *download) {
        // Cancelled before it is reported, so a listener hears of a download that is already
        // refused.
        download->cancel();
        emit downloadRefused(download->url());
    });
}

WebEnginePreviewView::~WebEnginePreviewView()
{
    // The page must go before the profile it was made with.
    delete m_view;
    delete m_page;
}

void WebEnginePreviewView::open(const QUrl &url, Scripts scripts)
{
    m_opened = url;
    m_scripts = scripts;
    // Set at every open and before the load, because the one page object serves addresses with and
    // without scripts in turn.
    m_page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, scripts == Scripts::On);
    m_page->load(url);
}

void WebEnginePreviewView::clear()
{
    m_opened.clear();
    // Stopping comes first, so that the old load is ended before the empty page replaces it.
    m_page->triggerAction(QWebEnginePage::Stop);
    m_page->setHtml(QString());
}
