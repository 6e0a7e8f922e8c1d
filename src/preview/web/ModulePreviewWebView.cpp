/*
 * Adapts the view made by the web viewer module to the PreviewWebView interface. Calls go down to
 * the module's view, and its reports come back through the privately inherited Events and leave as
 * Qt signals. create() gives nullptr when the loader has no entry point, so callers must be ready
 * for that.
 */
#include "preview/PreviewWebView.h"
#include "preview/web/WebViewModuleLoader.h"

#include "common/EmbeddedBrowserSetup.h"

#include <QVBoxLayout>

namespace {

// The preview's web viewer, its page shown by the view of the web viewer module.
class ModulePreviewWebView : public PreviewWebView, private WebViewModule::Events
{
public:
    ModulePreviewWebView(WebViewModule::Make make, ContextMenu contextMenu, QWidget *parent)
        : PreviewWebView(parent),
          m_view(make(contextMenu == ContextMenu::Swallowed ? WebViewModule::ContextMenu::Swallowed
                                                            : WebViewModule::ContextMenu::Shown,
                      this, this))
    {
        setAccessibleName(QStringLiteral("Preview"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_view->widget());
    }
    ~ModulePreviewWebView() override
    {
        // The view reports to this object until it is gone.
        delete m_view->widget();
    }

    void open(const QUrl &url, Scripts scripts) override
    {
        // Remembered here because the module's View offers no way to ask for the address or the
        // script setting later.
        m_opened = url;
        m_scripts = scripts;
        m_view->open(url, scripts == Scripts::On);
    }
    void clear() override
    {
        m_opened.clear();
        m_view->clear();
    }
    QUrl openedUrl() const override { return m_opened; }
    Scripts scripts() const override { return m_scripts; }

private:
    void clickedLink(const QUrl &url) override { emit linkClicked(url); }
    void refusedDownload(const QUrl &url) override { emit downloadRefused(url); }
    void finishedLoading(bool ok, const QUrl &url) override
    {
        // Listeners hear that the load ended before they get the final address. Since
        // changedAddress emits addressReached too, the same address may be reported more than
        // once.
        emit loadFinished(ok);
        emit addressReached(url);
    }
    void changedAddress(const QUrl &url) override { emit addressReached(url); }

    WebViewModule::View *m_view;
    QUrl m_opened;
    Scripts m_scripts = Scripts::Off;
};

} // namespace

PreviewWebView *PreviewWebView::create(ContextMenu contextMenu, QWidget *parent)
{
    const WebViewModule::Make make = WebViewModuleLoader::entryPoint();
    if (!make)
        return nullptr;
    // Reached only when the module has loaded, and it runs before the view is made.
    MakeSharedGraphicsContext();
    return new ModulePreviewWebView(make, contextMenu, parent);
}
