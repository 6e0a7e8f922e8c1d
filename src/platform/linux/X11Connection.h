#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>

#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

// Owns a reply of xcb, which is released with free().
template <typename Reply>
struct XcbReplyDeleter
{
    void operator()(Reply *reply) const { std::free(reply); }
};
template <typename Reply>
using XcbReply = std::unique_ptr<Reply, XcbReplyDeleter<Reply>>;

// A connection to the X server for synchronous queries: Qt's own when Qt runs on the xcb
// platform, otherwise one of our own to $DISPLAY. Without an X server the connection is
// not usable and every query answers "nothing".
class X11Connection
{
public:
    X11Connection();
    ~X11Connection();
    X11Connection(const X11Connection &) = delete;
    X11Connection &operator=(const X11Connection &) = delete;

    // True when Qt's xcb platform is running in this process.
    static bool qtRunsOnXcb();

    bool isUsable() const { return m_connection != nullptr; }
    xcb_connection_t *connection() const { return m_connection; }
    xcb_window_t rootWindow() const { return m_root; }

    // Interned atom, XCB_ATOM_NONE when it cannot be had.
    xcb_atom_t atom(const char *name);

    struct Property
    {
        xcb_atom_t type = XCB_ATOM_NONE;
        quint8 format = 0;
        QByteArray value;
    };
    // A window property of the given type (XCB_GET_PROPERTY_TYPE_ANY for any); a property
    // with type NONE when the window has no such property or is gone.
    Property property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type = XCB_GET_PROPERTY_TYPE_ANY);
    // A 32-bit property's first value (a window, a process id), 0 when absent.
    quint32 cardinalProperty(xcb_window_t window, xcb_atom_t name, xcb_atom_t type);
    // All values of a 32-bit property (windows, atoms, numbers); empty when absent.
    QList<quint32> cardinalListProperty(xcb_window_t window, xcb_atom_t name, xcb_atom_t type);

    // The owner window of a selection, XCB_WINDOW_NONE when it has none.
    xcb_window_t selectionOwner(const char *selection);

private:
    xcb_connection_t *m_connection = nullptr;
    bool m_ownsConnection = false;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    QHash<QByteArray, xcb_atom_t> m_atoms;
};
