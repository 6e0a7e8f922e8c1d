/*
 * Wraps synchronous xcb queries, each of which sends a request and waits for its reply. The
 * constructor borrows Qt's connection or opens its own, and finds the root window on it. Atoms are
 * cached by name for the life of the object. The cardinal readers build on property(), and
 * selectionOwner() builds on atom(), so a missing connection or a failed reply ends in an empty or
 * zero result.
 */
#include "X11Connection.h"

#include <QGuiApplication>

#include <cstdlib>
#include <cstring>

namespace {

QNativeInterface::QX11Application *qtX11Application()
{
    // Null before the application object exists and on platforms other than xcb.
    return qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
}

xcb_window_t rootOfScreen(xcb_connection_t *connection, int screenNumber)
{
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; screens.rem > 0; ++i, xcb_screen_next(&screens)) {
        if (i == screenNumber)
            return screens.data->root;
    }
    // The number names no screen of this server; the constructor then falls back to screen 0.
    return XCB_WINDOW_NONE;
}

// The screen named by $DISPLAY, which is the one Qt opened too.
int screenOfDisplay()
{
    int screen = 0;
    char *host = nullptr;
    int display = 0;
    // A result of 0 means the name could not be parsed; host is then not allocated and screen
    // stays 0.
    if (xcb_parse_display(nullptr, &host, &display, &screen))
        std::free(host);
    return screen;
}

} // namespace

bool X11Connection::qtRunsOnXcb()
{
    return qtX11Application() != nullptr;
}

X11Connection::X11Connection()
{
    int screen = screenOfDisplay();
    if (QNativeInterface::QX11Application *x11 = qtX11Application()) {
        m_connection = x11->connection();
    } else {
        // xcb_connect() overwrites screen with the number it took from the display name.
        m_connection = xcb_connect(nullptr, &screen);
        m_ownsConnection = true;
        // xcb_connect() returns an object even on failure, which still has to be released.
        // Clearing both fields keeps the destructor from releasing it again and makes isUsable()
        // false.
        if (xcb_connection_has_error(m_connection)) {
            xcb_disconnect(m_connection);
            m_connection = nullptr;
            m_ownsConnection = false;
        }
    }
    if (m_connection) {
        m_root = rootOfScreen(m_connection, screen);
        if (m_root == XCB_WINDOW_NONE)
            m_root = rootOfScreen(m_connection, 0);
    }
}

X11Connection::~X11Connection()
{
    if (m_ownsConnection)
        xcb_disconnect(m_connection);
}

xcb_atom_t X11Connection::atom(const char *name)
{
    if (!m_connection)
        return XCB_ATOM_NONE;
    const QByteArray key(name);
    if (const auto found = m_atoms.constFind(key); found != m_atoms.cend())
        return *found;
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(m_connection, false, key.size(), key.constData());
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(m_connection, cookie, nullptr));
    // A failure is not cached, so the next call asks the server again.
    if (!reply)
        return XCB_ATOM_NONE;
    m_atoms.insert(key, reply->atom);
    return reply->atom;
}

X11Connection::Property X11Connection::property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    Property result;
    if (!m_connection || window == XCB_WINDOW_NONE || name == XCB_ATOM_NONE)
        return result;
    // Long enough for any title; longer values are cut.
    constexpr quint32 maxLongs = 1u << 20;
    // The length counts 32-bit units, so at most 4 MiB are fetched. The property is left on the
    // window.
    const xcb_get_property_cookie_t cookie = xcb_get_property(m_connection, false, window, name, type, 0, maxLongs);
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection, cookie, nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE)
        return result;
    // On a type mismatch the server reports the actual type without the value, so this counts as
    // absent.
    if (type != XCB_GET_PROPERTY_TYPE_ANY && reply->type != type)
        return result;
    result.type = reply->type;
    result.format = reply->format;
    // The bytes are copied because the reply is freed on return.
    result.value = QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                              xcb_get_property_value_length(reply.get()));
    return result;
}

quint32 X11Connection::cardinalProperty(xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    const Property found = property(window, name, type);
    // Items of 8 or 16 bits are not reinterpreted as a 32-bit number.
    if (found.format != 32 || found.value.size() < qsizetype(sizeof(quint32)))
        return 0;
    quint32 value = 0;
    std::memcpy(&value, found.value.constData(), sizeof value);
    return value;
}

QList<quint32> X11Connection::cardinalListProperty(xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    const Property found = property(window, name, type);
    QList<quint32> values;
    if (found.format != 32)
        return values;
    // A value of 12 bytes gives 3 entries.
    values.resize(found.value.size() / qsizetype(sizeof(quint32)));
    std::memcpy(values.data(), found.value.constData(), values.size() * sizeof(quint32));
    return values;
}

xcb_window_t X11Connection::selectionOwner(const char *selection)
{
    const xcb_atom_t selectionAtom = atom(selection);
    // This also covers a missing connection, for which atom() returns XCB_ATOM_NONE.
    if (selectionAtom == XCB_ATOM_NONE)
        return XCB_WINDOW_NONE;
    const xcb_get_selection_owner_cookie_t cookie = xcb_get_selection_owner(m_connection, selectionAtom);
    const XcbReply<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(m_connection, cookie, nullptr));
    return reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
}
