#include "X11KeyboardPaste.h"

#include "X11Connection.h"
#include "common/Logging.h"

#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>

namespace {

constexpr quint32 KeySymControlL = 0xffe3;
constexpr quint32 KeySymV = 0x0076;

// PointerRoot: the focus follows the pointer, no window holds it.
constexpr xcb_window_t PointerRoot = 1;

bool hasXTest(xcb_connection_t *connection)
{
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection, &xcb_test_id);
    return extension && extension->present;
}

} // namespace

X11KeyboardPaste::X11KeyboardPaste() : m_x(std::make_unique<X11Connection>()) {}

X11KeyboardPaste::~X11KeyboardPaste() = default;

KeyboardPaste::Window X11KeyboardPaste::focusedWindow()
{
    if (!m_x->isUsable())
        return 0;
    xcb_connection_t *connection = m_x->connection();
    const XcbReply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    if (focus && focus->focus != XCB_WINDOW_NONE && focus->focus != PointerRoot && focus->focus != m_x->rootWindow())
        return focus->focus;
    // Some window managers keep the focus on a window of their own and publish the active one.
    return m_x->cardinalProperty(m_x->rootWindow(), m_x->atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
}

bool X11KeyboardPaste::pasteInto(Window window)
{
    if (!m_x->isUsable() || !hasXTest(m_x->connection())) {
        qCWarning(lcPlatform) << "Keys cannot be simulated on this display; the item was copied but not pasted";
        return false;
    }
    if (window != 0)
        giveFocusTo(quint32(window));
    releaseHeldModifiers();
    const quint8 control = keycodeOf(KeySymControlL);
    const quint8 v = keycodeOf(KeySymV);
    if (control == 0 || v == 0) {
        qCWarning(lcPlatform) << "The keyboard map has no Control or V key; the item was copied but not pasted";
        return false;
    }
    typeKey(control, true);
    typeKey(v, true);
    typeKey(v, false);
    typeKey(control, false);
    xcb_flush(m_x->connection());
    return true;
}

void X11KeyboardPaste::giveFocusTo(quint32 window)
{
    xcb_connection_t *connection = m_x->connection();
    const XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) {
        qCInfo(lcPlatform) << "The window that had the focus is gone; the keys go where the focus is now";
        return;
    }
    // A window manager is asked to activate the window (as a pager would); the focus is
    // also set directly, which is what counts where none runs.
    const xcb_atom_t activeWindow = m_x->atom("_NET_ACTIVE_WINDOW");
    if (activeWindow != XCB_ATOM_NONE
        && m_x->cardinalProperty(m_x->rootWindow(), m_x->atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW) != 0) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = activeWindow;
        message.data.data32[0] = 2; // from a pager: the window manager does not second-guess it
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection, false, m_x->rootWindow(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char *>(&message));
    }
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
}

// The user may still hold Alt or Shift of the hot key when the menu entry is chosen; the
// application would then see Ctrl+Alt+V.
void X11KeyboardPaste::releaseHeldModifiers()
{
    xcb_connection_t *connection = m_x->connection();
    const XcbReply<xcb_query_keymap_reply_t> keymap(
        xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr));
    const XcbReply<xcb_get_modifier_mapping_reply_t> modifiers(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
    if (!keymap || !modifiers)
        return;
    const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(modifiers.get());
    const int count = xcb_get_modifier_mapping_keycodes_length(modifiers.get());
    for (int i = 0; i < count; ++i) {
        const xcb_keycode_t code = codes[i];
        // Lock (index 1) and Num Lock (Mod2, index 4) are states, not held keys.
        const int modifierIndex = i / modifiers->keycodes_per_modifier;
        if (code == 0 || modifierIndex == 1 || modifierIndex == 4)
            continue;
        if (keymap->keys[code / 8] & (1 << (code % 8)))
            typeKey(code, false);
    }
}

void X11KeyboardPaste::typeKey(quint8 keycode, bool press)
{
    xcb_test_fake_input(m_x->connection(), press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME,
                        XCB_WINDOW_NONE, 0, 0, 0);
}

quint8 X11KeyboardPaste::keycodeOf(quint32 keySymbol)
{
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(m_x->connection());
    xcb_keycode_t *codes = symbols ? xcb_key_symbols_get_keycode(symbols, keySymbol) : nullptr;
    const quint8 keycode = codes && codes[0] != XCB_NO_SYMBOL ? codes[0] : 0;
    std::free(codes);
    xcb_key_symbols_free(symbols);
    return keycode;
}
