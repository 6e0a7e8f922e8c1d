#include "WebPageViewer.h"

#include "PreviewContext.h"

#include "common/Translate.h"

#include <QStackedWidget>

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
    m_view = PreviewWebView::create(m_contextMenu, &m_stack);
    if (!m_view)
        return false;
    m_view->setObjectName(QStringLiteral("wbClipboardItem"));
    m_stack.addWidget(m_view);
    connect(m_view, &PreviewWebView::linkClicked, this, &WebPageViewer::linkClicked);
    connect(m_view, &PreviewWebView::downloadRefused, this, &WebPageViewer::downloadRefused);
    connect(m_view, &PreviewWebView::loadFinished, this, &WebPageViewer::closeSiteNotice);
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
