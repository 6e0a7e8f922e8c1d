/*
 * Registers one hot key with the X server and turns its presses into the pressed() signal. grab()
 * translates the Qt key into a key symbol and then a keycode, and grabs that on the root window
 * once per lock state. nativeEventFilter() sees the events Qt receives and compares them with the
 * stored keycode and modifiers. Those two fields are the whole state: a keycode of 0 means that
 * nothing is held, and release() returns to it.
 */
#include "X11GlobalHotKey.h"

#include "X11Connection.h"
#include "common/Logging.h"

#include <QCoreApplication>

#include <xcb/xcb_keysyms.h>

#include <array>

namespace {

// Caps Lock and Num Lock (Mod2 on every common keyboard map) must not change the key.
constexpr std::array<quint16, 4> LockStates = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                               XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

// Ctrl+Alt, for example, becomes 0x4 | 0x8 = 0xc.
quint16 x11Modifiers(Qt::KeyboardModifiers modifiers)
{
    quint16 mask = 0;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    return mask;
}

// The key symbol of a letter, digit or function key; 0 for anything else.
xcb_keysym_t keySymbolOf(int key)
{
    // Letters map to the lower-case symbol; Shift travels in the modifier mask instead.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return xcb_keysym_t('a' + (key - Qt::Key_A));
    // Qt's digit keys have the same values as the X symbols, both being the ASCII codes.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return xcb_keysym_t(key);
    // F12 gives 0xffbe + 11 = 0xffc9.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return xcb_keysym_t(0xffbe + (key - Qt::Key_F1)); // XK_F1 onwards
    return 0;
}

} // namespace

X11GlobalHotKey::X11GlobalHotKey(QObject *parent) : GlobalHotKey(parent)
{
    if (X11Connection::qtRunsOnXcb()) {
        m_x = std::make_unique<X11Connection>();
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
}

X11GlobalHotKey::~X11GlobalHotKey()
{
    // The grabs have to go while m_x still exists.
    release();
    if (m_x)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11GlobalHotKey::grab(Qt::KeyboardModifiers modifiers, int key)
{
    // At most one key is held at a time. The previous one is given up even if the new grab fails.
    release();
    const xcb_keysym_t symbol = keySymbolOf(key);
    if (!m_x || !m_x->isUsable() || symbol == 0)
        return false;
    xcb_connection_t *connection = m_x->connection();
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(connection);
    xcb_keycode_t *codes = symbols ? xcb_key_symbols_get_keycode(symbols, symbol) : nullptr;
    // A symbol can sit on several keys; the first keycode is used.
    const xcb_keycode_t keycode = codes ? codes[0] : 0;
    std::free(codes);
    xcb_key_symbols_free(symbols);
    if (keycode == 0 || keycode == XCB_NO_SYMBOL) {
        qCInfo(lcPlatform) << "The hot key has no key on this keyboard";
        return false;
    }

    const quint16 mask = x11Modifiers(modifiers);
    bool refused = false;
    // A passive grab matches the modifier state exactly, hence one grab for each lock state. The
    // checked form waits for the server's verdict, so a refusal is known here.
    for (const quint16 locks : LockStates) {
        const xcb_void_cookie_t cookie = xcb_grab_key_checked(connection, false, m_x->rootWindow(), mask | locks,
                                                              keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (xcb_generic_error_t *error = xcb_request_check(connection, cookie)) {
            refused = true;
            std::free(error);
        }
    }
    // Stored before the refusal is handled, because release() needs both values to undo those of
    // the four grabs that succeeded.
    m_keycode = keycode;
    m_modifiers = mask;
    if (refused) {
        qCInfo(lcPlatform) << "Another program holds the hot key";
        release();
        return false;
    }
    return true;
}

void X11GlobalHotKey::release()
{
    if (m_keycode == 0 || !m_x || !m_x->isUsable())
        return;
    for (const quint16 locks : LockStates)
        xcb_ungrab_key(m_x->connection(), m_keycode, m_x->rootWindow(), m_modifiers | locks);
    // Ungrab requests are only buffered by xcb; the flush sends them now.
    xcb_flush(m_x->connection());
    m_keycode = 0;
}

bool X11GlobalHotKey::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (m_keycode == 0 || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks events sent by another client and is masked out of the type.
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
        return false;
    const auto *press = static_cast<const xcb_key_press_event_t *>(message);
    // The lock bits are left out of the comparison: Ctrl+Alt with Num Lock arrives as 0x1c and is
    // reduced to 0xc.
    const quint16 held = press->state & (XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_SHIFT);
    if (press->detail != m_keycode || held != m_modifiers || press->event != m_x->rootWindow())
        return false;
    // Whatever the press leads to runs after the filter, from the event loop.
    QMetaObject::invokeMethod(this, &GlobalHotKey::pressed, Qt::QueuedConnection);
    // Returning true keeps Qt from handling the key press as well.
    return true;
}
