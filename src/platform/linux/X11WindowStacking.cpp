/*
 * Lists the bounds of the shown windows that lie above a given one. windowsAbove() walks the
 * window manager's list from the top down to that window, filters with isShown() and measures with
 * frameBounds(). No value means the order is unknown, while an empty list means that nothing shown
 * lies above. Every window above costs several round trips to the server.
 */
#include "X11WindowStacking.h"

#include "X11Connection.h"

X11WindowStacking::X11WindowStacking()
{
    if (X11Connection::qtRunsOnXcb())
        m_x = std::make_unique<X11Connection>();
}

X11WindowStacking::~X11WindowStacking() = default;

std::optional<WindowStacking::Stack> X11WindowStacking::windowsAbove(WId window)
{
    if (!m_x || !m_x->isUsable())
        return std::nullopt;
    // Bottom to top.
    const QList<quint32> stacking =
        m_x->cardinalListProperty(m_x->rootWindow(), m_x->atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
    const qsizetype own = stacking.indexOf(quint32(window));
    if (own < 0)
        return std::nullopt;
    Stack stack;
    stack.window = frameBounds(quint32(window));
    // The result runs from the topmost window down. For the list A, B, C, D and own window B, own
    // is 1 and the loop visits D, then C.
    for (qsizetype i = stacking.size() - 1; i > own; --i) {
        if (isShown(stacking[i]))
            stack.above.append(frameBounds(stacking[i]));
    }
    return stack;
}

// Mapped with all its ancestors (so not iconified and on the current desktop) and not
// marked hidden by the window manager.
bool X11WindowStacking::isShown(quint32 window)
{
    xcb_connection_t *connection = m_x->connection();
    const XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    // There is no reply when the window was closed after the list was read; it then counts as not
    // shown.
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return false;
    const xcb_atom_t hidden = m_x->atom("_NET_WM_STATE_HIDDEN");
    const QList<quint32> states = m_x->cardinalListProperty(window, m_x->atom("_NET_WM_STATE"), XCB_ATOM_ATOM);
    return !states.contains(hidden);
}

QRect X11WindowStacking::frameBounds(quint32 window)
{
    xcb_connection_t *connection = m_x->connection();
    const XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    // The geometry's position is relative to the parent, which may be a frame of the window
    // manager, so the window's corner is translated to root coordinates instead.
    const XcbReply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, m_x->rootWindow(), 0, 0), nullptr));
    if (!geometry || !origin)
        return {};
    QRect bounds(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    // left, right, top, bottom
    const QList<quint32> extents =
        m_x->cardinalListProperty(window, m_x->atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
    // A client area at (100, 100) of 400 by 300 with extents 2, 2, 30, 2 becomes (98, 70) of 404
    // by 332. Without the property the bounds stay those of the client area.
    if (extents.size() >= 4)
        bounds.adjust(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
    return bounds;
}
