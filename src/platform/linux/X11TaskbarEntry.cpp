/*
 * Shows or hides a window's taskbar button by clearing or setting its skip-taskbar state.
 * setShown() turns "shown" into its opposite, "skip", and lets isManaged() choose between a
 * message to the window manager and a direct write of the property. Both ways only queue their
 * request, so setShown() flushes at the end. When Qt does not run on xcb there is no connection
 * and calls do nothing.
 */
#include "X11TaskbarEntry.h"

#include "X11Connection.h"

namespace {

constexpr quint32 withdrawnState = 0;
constexpr quint32 removeState = 0;
constexpr quint32 addState = 1;
constexpr quint32 fromApplication = 1;

} // namespace

X11TaskbarEntry::X11TaskbarEntry()
{
    if (X11Connection::qtRunsOnXcb())
        m_x = std::make_unique<X11Connection>();
}

X11TaskbarEntry::~X11TaskbarEntry() = default;

void X11TaskbarEntry::setShown(WId window, bool shown)
{
    if (!m_x || !m_x->isUsable() || window == 0)
        return;
    if (isManaged(quint32(window)))
        askWindowManager(quint32(window), !shown);
    else
        writeState(quint32(window), !shown);
    xcb_flush(m_x->connection());
}

bool X11TaskbarEntry::isManaged(quint32 window)
{
    const xcb_atom_t wmState = m_x->atom("WM_STATE");
    const QList<quint32> state = m_x->cardinalListProperty(window, wmState, wmState);
    // A missing WM_STATE gives an empty list and counts as unmanaged. An iconified window has a
    // state other than withdrawn, so it still goes through the window manager.
    return !state.isEmpty() && state.first() != withdrawnState;
}

void X11TaskbarEntry::askWindowManager(quint32 window, bool skip)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = m_x->atom("_NET_WM_STATE");
    event.data.data32[0] = skip ? addState : removeState;
    event.data.data32[1] = m_x->atom("_NET_WM_STATE_SKIP_TASKBAR");
    // The message has room for two states; 0 says that only one is changed.
    event.data.data32[2] = 0;
    event.data.data32[3] = fromApplication;
    // Sent to the root window with these masks, the message reaches the window manager, which
    // listens there for substructure requests.
    xcb_send_event(m_x->connection(), false, m_x->rootWindow(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));
}

void X11TaskbarEntry::writeState(quint32 window, bool skip)
{
    const xcb_atom_t netWmState = m_x->atom("_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = m_x->atom("_NET_WM_STATE_SKIP_TASKBAR");
    // Reads the list before writing, so that the window's other states survive. Removing the atom
    // first keeps it from being listed twice when the window is hidden again.
    QList<quint32> states = m_x->cardinalListProperty(window, netWmState, XCB_ATOM_ATOM);
    states.removeAll(skipTaskbar);
    if (skip)
        states.append(skipTaskbar);
    if (states.isEmpty())
        xcb_delete_property(m_x->connection(), window, netWmState);
    else
        xcb_change_property(m_x->connection(), XCB_PROP_MODE_REPLACE, window, netWmState, XCB_ATOM_ATOM, 32,
                            quint32(states.size()), states.constData());
}
