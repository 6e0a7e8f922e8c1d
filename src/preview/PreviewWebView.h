#pragma once

#include <QUrl>
#include <QWidget>

// The web page viewer of a preview: web sites of link items and the item page of HTML
// items. It only exists when the program was built with a web engine, whose module loads
// with the first viewer; without one, or when the module cannot be loaded, the preview
// shows pages in its own simple page view instead.
//
// The viewer never follows a clicked link itself: it reports it, and the preview decides
// (the desktop's browser, or a refusal).
class PreviewWebView : public QWidget
{
    Q_OBJECT

public:
    enum class Scripts { Off, On };
    enum class ContextMenu { Swallowed, Shown };

    using QWidget::QWidget;

    // The web engine's viewer, or nullptr when the program has none or its module is missing.
    static PreviewWebView *create(ContextMenu contextMenu, QWidget *parent);

    virtual void open(const QUrl &url, Scripts scripts) = 0;
    // Stops loading and shows an empty page.
    virtual void clear() = 0;
    virtual QUrl openedUrl() const = 0;
    virtual Scripts scripts() const = 0;

signals:
    void linkClicked(const QUrl &url);
    // The opened address is a file to download; nothing was saved.
    void downloadRefused(const QUrl &url);
    void loadFinished(bool ok);
    // A page has loaded at the address, or the shown page moved to it (a redirect, a jump
    // to a fragment); the same address may be reported more than once.
    void addressReached(const QUrl &url);
};
