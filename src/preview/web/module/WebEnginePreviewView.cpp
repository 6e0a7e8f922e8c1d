#include "preview/web/module/WebEnginePreviewView.h"

#include <QMutex>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <string_view>
#include <type_traits>

// While an item page is shown, it alone is loaded: its images, style sheets, fonts and
// frames are not requested, from the network nor from the disk. A site shown at the
// user's request loads as a browser would.
class ItemPageGuard : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    // An empty page: sites load freely.
    void setItemPage(const QUrl &page)
    {
        const QMutexLocker lock(&m_mutex);
        m_itemPage = page.adjusted(QUrl::RemoveFragment);
    }
    bool itemPageShown() const
    {
        const QMutexLocker lock(&m_mutex);
        return !m_itemPage.isEmpty();
    }
    // The item page itself, or what needs no request (the empty page, inline data).
    bool allowed(const QUrl &url) const
    {
        const QMutexLocker lock(&m_mutex);
        if (m_itemPage.isEmpty())
            return true;
        const QString scheme = url.scheme().toLower();
        return scheme == QLatin1String("data") || scheme == QLatin1String("about")
            || url.adjusted(QUrl::RemoveFragment) == m_itemPage;
    }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        if (!allowed(info.requestUrl()))
            info.block(true);
    }

private:
    mutable QMutex m_mutex; // the engine may ask from a thread of its own
    QUrl m_itemPage;
};

// Reports clicked links instead of following them; jumps inside the shown page stay. An
// item page cannot leave by itself either (a refresh, a form, a frame): only the opened
// page and the empty one are loaded in it.
class LinkReportingPage : public QWebEnginePage
{
public:
    LinkReportingPage(QWebEngineProfile *profile, QObject *parent, WebViewModule::Events &events,
                      const ItemPageGuard &guard)
        : QWebEnginePage(profile, parent), m_events(events), m_guard(guard)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        const bool samePage = url.adjusted(QUrl::RemoveFragment) == this->url().adjusted(QUrl::RemoveFragment);
        if (type == NavigationTypeLinkClicked && isMainFrame) {
            if (samePage)
                return true;
            m_events.clickedLink(url);
            return false;
        }
        if (!m_guard.itemPageShown())
            return true;
        return isMainFrame && m_guard.allowed(url);
    }

private:
    WebViewModule::Events &m_events;
    const ItemPageGuard &m_guard;
};

extern "C" Q_DECL_EXPORT WebViewModule::View *tucklo_make_web_view_v2(WebViewModule::ContextMenu contextMenu,
                                                                      QWidget *parent, WebViewModule::Events *events)
{
    return new WebEnginePreviewView(contextMenu, parent, *events);
}
// The program looks the entry point up by the name and the type it expects.
static_assert(std::string_view(WebViewModule::EntryPoint) == "tucklo_make_web_view_v2");
static_assert(std::is_same_v<decltype(&tucklo_make_web_view_v2), WebViewModule::Make>);

WebEnginePreviewView::WebEnginePreviewView(WebViewModule::ContextMenu contextMenu, QWidget *parent,
                                           WebViewModule::Events &events)
    : QWidget(parent), m_profile(new QWebEngineProfile(this)), // no storage name: kept in memory only
      m_guard(new ItemPageGuard(this)), m_page(new LinkReportingPage(m_profile, this, events, *m_guard)),
      m_view(new QWebEngineView(this))
{
    m_page->setUrlRequestInterceptor(m_guard);
    // A page that loads leaves the focus where the user has it.
    m_page->settings()->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    m_view->setPage(m_page);
    setAccessibleName(QStringLiteral("Preview"));
    m_view->setAccessibleName(accessibleName());
    m_view->setContextMenuPolicy(contextMenu == WebViewModule::ContextMenu::Swallowed ? Qt::PreventContextMenu
                                                                                      : Qt::DefaultContextMenu);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    connect(m_page, &QWebEnginePage::loadFinished, this,
            [this, &events](bool ok) { events.finishedLoading(ok, m_page->url()); });
    connect(m_page, &QWebEnginePage::urlChanged, this, [&events](const QUrl &url) { events.changedAddress(url); });
    connect(m_profile, &QWebEngineProfile::downloadRequested, this, [&events](QWebEngineDownloadRequest *download) {
        download->cancel();
        events.refusedDownload(download->url());
    });
}

WebEnginePreviewView::~WebEnginePreviewView()
{
    // The page must go before the profile it was made with.
    delete m_view;
    delete m_page;
}

void WebEnginePreviewView::open(const QUrl &url, bool scripts)
{
    const bool itemPage = !scripts;
    m_guard->setItemPage(itemPage ? url : QUrl());
    QWebEngineSettings *settings = m_page->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, !itemPage);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    m_page->load(url);
}

void WebEnginePreviewView::clear()
{
    m_page->triggerAction(QWebEnginePage::Stop);
    m_guard->setItemPage(QUrl());
    m_page->setHtml(QString());
}
