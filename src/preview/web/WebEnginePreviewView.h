#pragma once

#include "preview/PreviewWebView.h"

class ItemPageGuard;
class LinkReportingPage;
class QWebEngineProfile;
class QWebEngineView;

// The preview's web viewer on the web engine. Each viewer has its own profile kept in
// memory only, so nothing a previewed site sets (cookies, cache) reaches the disk, and
// pages never open further windows. Item pages load nothing from the network.
class WebEnginePreviewView : public PreviewWebView
{
    Q_OBJECT

public:
    WebEnginePreviewView(ContextMenu contextMenu, QWidget *parent);
    ~WebEnginePreviewView() override;

    void open(const QUrl &url, Scripts scripts) override;
    void clear() override;
    QUrl openedUrl() const override { return m_opened; }
    Scripts scripts() const override { return m_scripts; }

private:
    QWebEngineProfile *m_profile;
    ItemPageGuard *m_guard;
    LinkReportingPage *m_page;
    QWebEngineView *m_view;
    QUrl m_opened;
    Scripts m_scripts = Scripts::Off;
};
