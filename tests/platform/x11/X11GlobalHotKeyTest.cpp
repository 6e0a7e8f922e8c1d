#include "platform/linux/X11GlobalHotKey.h"

#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace {

// The user at the keyboard: xdotool sends the keys through the X server's test extension,
// to whichever window has the focus.
void press(const QString &keys)
{
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
}

bool pressedWithin(QSignalSpy &spy, int ms)
{
    return !spy.isEmpty() || spy.wait(ms);
}

// Another program that holds a key combination of its own.
class OtherProgram
{
public:
    OtherProgram() : m_connection(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~OtherProgram() { xcb_disconnect(m_connection); }

    void grab(quint16 modifiers, xcb_keysym_t symbol)
    {
        xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(m_connection);
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, symbol);
        xcb_grab_key(m_connection, false, m_root, modifiers, codes[0], XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        std::free(codes);
        xcb_key_symbols_free(symbols);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); // a round trip
    }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
};

TEST(X11GlobalHotKeyTest, TheKeyReachesTheProgramWhateverTheLockKeysSay)
{
    X11GlobalHotKey hotKey;
    QSignalSpy pressed(&hotKey, &GlobalHotKey::pressed);
    ASSERT_TRUE(hotKey.grab(Qt::ControlModifier | Qt::AltModifier, Qt::Key_V));

    press(QStringLiteral("ctrl+alt+v"));
    EXPECT_TRUE(pressedWithin(pressed, 3000));
    for (const QString &lock : {QStringLiteral("Caps_Lock"), QStringLiteral("Num_Lock")}) {
        SCOPED_TRACE(lock.toStdString());
        pressed.clear();
        press(lock);
        press(QStringLiteral("ctrl+alt+v"));
        EXPECT_TRUE(pressedWithin(pressed, 3000));
        press(lock); // off again
    }

    // Other combinations of the same key are not the hot key.
    pressed.clear();
    press(QStringLiteral("ctrl+v"));
    press(QStringLiteral("ctrl+alt+shift+v"));
    EXPECT_FALSE(pressedWithin(pressed, 300));

    // A function key, in place of the first; released, it is nobody's any more.
    ASSERT_TRUE(hotKey.grab(Qt::ControlModifier, Qt::Key_F11));
    press(QStringLiteral("ctrl+alt+v"));
    EXPECT_FALSE(pressedWithin(pressed, 300));
    press(QStringLiteral("ctrl+F11"));
    EXPECT_TRUE(pressedWithin(pressed, 3000));
    hotKey.release();
    pressed.clear();
    press(QStringLiteral("ctrl+F11"));
    EXPECT_FALSE(pressedWithin(pressed, 300));
}

TEST(X11GlobalHotKeyTest, AKeyAnotherProgramHoldsIsRefusedAndNothingIsHeld)
{
    OtherProgram other;
    other.grab(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, 'b');
    X11GlobalHotKey hotKey;
    QSignalSpy pressed(&hotKey, &GlobalHotKey::pressed);
    EXPECT_FALSE(hotKey.grab(Qt::ControlModifier | Qt::AltModifier, Qt::Key_B));
    EXPECT_FALSE(hotKey.grab(Qt::ControlModifier, Qt::Key_Percent)) << "no key for it";
    EXPECT_TRUE(hotKey.grab(Qt::ControlModifier | Qt::AltModifier, Qt::Key_7));
    press(QStringLiteral("ctrl+alt+7"));
    EXPECT_TRUE(pressedWithin(pressed, 3000));
}

} // namespace
