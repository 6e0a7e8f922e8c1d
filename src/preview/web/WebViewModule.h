#pragma once

#include <QUrl>

class QWidget;

// What the program and its web viewer module agree on. The module holds all that needs the
// web engine, so that the program links none of it and loads the engine with the module at
// the first web page. Both come from the same build; a change to these classes renames the
// entry point, so that a module of another build is refused instead of called wrongly.
namespace WebViewModule {

inline constexpr const char *FileName = "tucklo-webview.so";
inline constexpr const char *EntryPoint = "tucklo_make_web_view_v2";

// What the module's view reports to the program.
class Events
{
public:
    virtual void clickedLink(const QUrl &url) = 0;
    // The opened address is a file to download; nothing was saved.
    virtual void refusedDownload(const QUrl &url) = 0;
    // A page has loaded; url is where it ended up, after redirects, fragment included.
    virtual void finishedLoading(bool ok, const QUrl &url) = 0;
    // The shown address changed: a new page, a redirect, or a jump to a fragment.
    virtual void changedAddress(const QUrl &url) = 0;

protected:
    ~Events() = default;
};

// The module's view. It belongs to the parent widget it was made in, which deletes it.
class View
{
public:
    virtual QWidget *widget() = 0;
    // Without scripts the page is an item page: it alone is loaded, nothing it refers to.
    virtual void open(const QUrl &url, bool scripts) = 0;
    // Stops loading and shows an empty page.
    virtual void clear() = 0;

protected:
    ~View() = default;
};

enum class ContextMenu { Swallowed, Shown };

// The entry point: a view in the parent that reports to the events, which must outlive it.
using Make = View *(*)(ContextMenu contextMenu, QWidget *parent, Events *events);

} // namespace WebViewModule
