/*
 * Names the programs behind the clipboard and the active window by finding a window first, then
 * its process, then that process's executable. Both foreground queries start from activeWindow(),
 * which turns to focusedTopLevelWindow() when the root window has no active-window property. No
 * window is remembered between calls, so the caption and the executable, asked one after the
 * other, may belong to different windows.
 */
#include "X11SourceApplications.h"

#include "ProcProcesses.h"
#include "X11ClientProcesses.h"
#include "X11Connection.h"

X11SourceApplications::X11SourceApplications() : m_x(std::make_unique<X11Connection>()) {}

X11SourceApplications::~X11SourceApplications() = default;

QString X11SourceApplications::clipboardOwnerExecutable()
{
    if (!m_x->isUsable())
        return {};
    const xcb_window_t owner = m_x->selectionOwner("CLIPBOARD");
    if (owner == XCB_WINDOW_NONE)
        return {};
    return ProcProcesses::executableName(clientProcessId(owner));
}

quint32 X11SourceApplications::activeWindow()
{
    if (!m_x->isUsable())
        return XCB_WINDOW_NONE;
    const xcb_atom_t activeWindow = m_x->atom("_NET_ACTIVE_WINDOW");
    // The property's presence decides, not its value: a window manager that publishes "no active
    // window" is believed, and the focus is not asked.
    if (m_x->property(m_x->rootWindow(), activeWindow, XCB_ATOM_WINDOW).type != XCB_ATOM_NONE)
        return m_x->cardinalProperty(m_x->rootWindow(), activeWindow, XCB_ATOM_WINDOW);
    // No window manager tells which window is active: the one with the keyboard focus is.
    return focusedTopLevelWindow();
}

quint32 X11SourceApplications::focusedTopLevelWindow()
{
    xcb_connection_t *connection = m_x->connection();
    const XcbReply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    constexpr xcb_window_t PointerRoot = 1;
    // PointerRoot means that the focus follows the pointer, so it names no window that could be
    // climbed from.
    if (!focus || focus->focus == XCB_WINDOW_NONE || focus->focus == PointerRoot)
        return XCB_WINDOW_NONE;
    xcb_window_t window = focus->focus;
    // The focus is often on a child of the application's window, so this climbs until the parent
    // is the root. With focus on C inside B inside the root, C's parent is B, B's parent is the
    // root, and B is returned.
    while (window != m_x->rootWindow()) {
        const XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
        if (!tree)
            return XCB_WINDOW_NONE;
        if (tree->parent == tree->root)
            return window;
        window = tree->parent;
    }
    // Reached when the focus is on the root window itself.
    return XCB_WINDOW_NONE;
}

QString X11SourceApplications::foregroundApplicationExecutable()
{
    // Without a usable connection activeWindow() answers XCB_WINDOW_NONE, so the callers need no
    // check of their own.
    const xcb_window_t active = activeWindow();
    if (active == XCB_WINDOW_NONE)
        return {};
    return ProcProcesses::executableName(clientProcessId(active));
}

QString X11SourceApplications::foregroundWindowCaption()
{
    const xcb_window_t active = activeWindow();
    if (active == XCB_WINDOW_NONE)
        return {};
    const xcb_atom_t utf8String = m_x->atom("UTF8_STRING");
    const X11Connection::Property netName = m_x->property(active, m_x->atom("_NET_WM_NAME"), utf8String);
    if (netName.type != XCB_ATOM_NONE)
        return QString::fromUtf8(netName.value);
    // WM_NAME is Latin-1 (STRING) by the book; some programs store UTF-8 there.
    const X11Connection::Property name = m_x->property(active, XCB_ATOM_WM_NAME);
    if (name.type == utf8String)
        return QString::fromUtf8(name.value);
    return QString::fromLatin1(name.value);
}

QStringList X11SourceApplications::runningProcesses()
{
    return ProcProcesses::runningExecutableNames();
}

qint64 X11SourceApplications::clientProcessId(quint32 window)
{
    return X11ClientProcesses(*m_x).processOf(window);
}
