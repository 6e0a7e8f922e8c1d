/*
 * Tells whether a compositing manager runs and asks for blur behind a region of a window. Both
 * methods work on an X connection made only when Qt runs on xcb; without it compositing() is false
 * and setBlurBehind() does nothing.
 */
#include "X11WindowGlass.h"

#include "X11Connection.h"

#include <QByteArray>

X11WindowGlass::X11WindowGlass()
{
    if (X11Connection::qtRunsOnXcb())
        m_x = std::make_unique<X11Connection>();
}

X11WindowGlass::~X11WindowGlass() = default;

bool X11WindowGlass::compositing()
{
    if (!m_x || !m_x->isUsable())
        return false;
    // The first screen is the one Qt's windows live on.
    return m_x->selectionOwner("_NET_WM_CM_S0") != XCB_WINDOW_NONE;
}

void X11WindowGlass::setBlurBehind(WId window, const QRect &region)
{
    if (!m_x || !m_x->isUsable() || window == 0)
        return;
    xcb_connection_t *connection = m_x->connection();
    const QByteArray name = QByteArrayLiteral("_KDE_NET_WM_BLUR_BEHIND_REGION");
    // Only ask where the desktop already knows the hint.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 1, quint16(name.size()), name.constData());
    // The request's only-if-exists flag makes the server answer None for a name that no client has
    // registered, instead of creating the atom.
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    if (!reply || reply->atom == XCB_ATOM_NONE)
        return;
    // An empty region takes the blur away by deleting the property.
    if (region.isEmpty()) {
        xcb_delete_property(connection, xcb_window_t(window), reply->atom);
    } else {
        // One rectangle is four values: a region at (0, 0) of 400 by 300 is written as 0, 0, 400,
        // 300. Replacing drops the region set before.
        const quint32 rectangle[4] = {quint32(region.x()), quint32(region.y()), quint32(region.width()),
                                      quint32(region.height())};
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window), reply->atom, XCB_ATOM_CARDINAL, 32,
                            4, rectangle);
    }
    xcb_flush(connection);
}
