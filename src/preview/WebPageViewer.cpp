#include "WebPageViewer.h"

#include "PreviewContext.h"

#include "common/Translate.h"

#include <QApplication>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>

namespace {
// The first web view in a window makes the toolkit re-create the window's native window,
// which the desktop does not give the keyboard focus back to. While the window had it, this
// takes it back, with the focus on the control that had it, once the new window exists.
class FocusKeeper : public QObject
{
public:
    explicit FocusKeeper(QWidget *window) : QObject(window), m_window(window), m_focused(QApplication::focusWidget())
    {
        window->installEventFilter(this);
        // A window that is not re-created sends nothing; the keeper goes all the same.
        QTimer::singleShot(5000, this, &QObject::deleteLater);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::WinIdChange) {
            m_window->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                if (m_window && m_window->isVisible()) {
                    m_window->activateWindow();
                    if (m_focused && m_focused->window() == m_window)
                        m_focused->setFocus(Qt::ActiveWindowFocusReason);
                }
                deleteLater();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focused;
};
} // namespace

WebPageViewer::WebPageViewer(PreviewWebView::ContextMenu contextMenu, QStackedWidget &stack)
    : m_contextMenu(contextMenu), m_stack(stack)
{
}

WebPageViewer::~WebPageViewer() = default;

bool WebPageViewer::available()
{
    if (m_tried)
        return m_view;
    m_tried = true;
    if (QWidget *window = m_stack.window(); window->isActiveWindow())
        new FocusKeeper(window);
    m_view = PreviewWebView::create(m_contextMenu, &m_stack);
    if (!m_view)
        return false;
    m_view->setObjectName(QStringLiteral("wbClipboardItem"));
    m_stack.addWidget(m_view);
    connect(m_view, &PreviewWebView::linkClicked, this, &WebPageViewer::linkClicked);
    connect(m_view, &PreviewWebView::downloadRefused, this, &WebPageViewer::downloadRefused);
    connect(m_view, &PreviewWebView::loadFinished, this, &WebPageViewer::closeSiteNotice);
    connect(m_view, &PreviewWebView::addressReached, this, &WebPageViewer::addressReached);
    return true;
}

void WebPageViewer::clear()
{
    if (m_view)
        m_view->clear();
    closeSiteNotice();
}

void WebPageViewer::showItemPage(const QUrl &file)
{
    m_view->open(file, PreviewWebView::Scripts::Off);
    m_stack.setCurrentWidget(m_view);
}

void WebPageViewer::showSite(const QUrl &url, ProgressNotice *notice)
{
    closeSiteNotice();
    m_view->open(url, PreviewWebView::Scripts::On);
    m_stack.setCurrentWidget(m_view);
    if (notice) {
        notice->showBusy(TranslateText(QStringLiteral("Loading site")) + QStringLiteral("..."));
        m_siteNotice = notice;
    }
}

void WebPageViewer::copyFrom(const WebPageViewer &other, ProgressNotice *notice)
{
    if (!available())
        return;
    if (other.m_view->scripts() == PreviewWebView::Scripts::On)
        showSite(other.m_view->openedUrl(), notice);
    else
        showItemPage(other.m_view->openedUrl());
}

void WebPageViewer::closeSiteNotice()
{
    if (!m_siteNotice)
        return;
    ProgressNotice *notice = m_siteNotice;
    m_siteNotice = nullptr;
    notice->closeBusy();
}
