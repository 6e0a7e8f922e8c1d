#pragma once

#include "preview/web/WebViewModule.h"

#include <QWidget>

class ItemPageGuard;
class LinkReportingPage;
class QWebEngineProfile;
class QWebEngineView;

// The preview's web viewer on the web engine. Each viewer has its own profile kept in
// memory only, so nothing a previewed site sets (cookies, cache) reaches the disk, and
// pages never open further windows. Item pages load nothing from the network.
class WebEnginePreviewView : public QWidget, public WebViewModule::View
{
    Q_OBJECT

public:
    WebEnginePreviewView(WebViewModule::ContextMenu contextMenu, QWidget *parent, WebViewModule::Events &events);
    ~WebEnginePreviewView() override;

    QWidget *widget() override { return this; }
    void open(const QUrl &url, bool scripts) override;
    void clear() override;

private:
    QWebEngineProfile *m_profile;
    ItemPageGuard *m_guard;
    LinkReportingPage *m_page;
    QWebEngineView *m_view;
};
