/*
 * Measures how long the quick menu takes from a key press to its first paint when the table holds
 * 100,000 rows. Key events are injected over a second X connection, so they reach the grabbed hot
 * key by way of the server. The hot key's signal pops the menu up and an event filter on the QMenu
 * notes the paint. All of this runs on the test's own thread, so the menu can only react while the
 * test pumps the Qt event loop.
 */
#include "platform/linux/X11GlobalHotKey.h"
#include "quick/QuickMenu.h"
#include "settings/SettingsStore.h"
#include "store/IconList.h"
#include "store/ItemTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMenu>

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The keyboard of the user, through the X server's test extension on a connection of its own.
class Keyboard
{
public:
    Keyboard() : m_connection(xcb_connect(nullptr, nullptr)), m_symbols(xcb_key_symbols_alloc(m_connection)) {}
    ~Keyboard()
    {
        // The symbol table was allocated for this connection, so it is freed before the connection
        // is closed.
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }

    // Presses the keys in the given order and releases them in reverse, so modifiers listed first
    // are held down while the last key is struck. The flush sends the chord; without it the
    // requests could stay in xcb's buffer.
    void type(const QList<xcb_keysym_t> &chord)
    {
        for (const xcb_keysym_t symbol : chord)
            fake(XCB_KEY_PRESS, symbol);
        for (auto symbol = chord.rbegin(); symbol != chord.rend(); ++symbol)
            fake(XCB_KEY_RELEASE, *symbol);
        xcb_flush(m_connection);
    }

private:
    void fake(quint8 type, xcb_keysym_t symbol)
    {
        // The lookup returns an allocated array that the caller frees. Only its first key code is
        // used, so the symbol has to be on the server's current keyboard map.
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, symbol);
        xcb_test_fake_input(m_connection, type, codes[0], XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
        std::free(codes);
    }

    xcb_connection_t *m_connection;
    xcb_key_symbols_t *m_symbols;
};

// Notes when the menu is first painted on the screen.
class FirstPaint : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        // The base class returns false, so the menu still receives the event and really paints.
        return QObject::eventFilter(watched, event);
    }
};

TEST(QuickMenuHotKeyTest, TheMenuOfAHundredThousandItemsShowsWithinATenthOfASecondOfTheKey)
{
    ItemTable table;
    QVector<ItemRecord> rows;
    for (int i = 0; i < 100000; ++i) {
        ItemRecord record;
        record.id = i + 1;
        record.caption = QStringLiteral("item number %1 of the history").arg(i);
        record.theContent = record.caption;
        record.lastUsed = 40000 + i * 0.001;
        // Spreads the counts over 1 to 97 in a repeatable way: i = 0 gives 1, i = 1 gives 63, i =
        // 2 gives 28. The largest product, 99999 * 7919 = 791,892,081, still fits an int.
        record.timesUsed = 1 + (i * 7919) % 97;
        record.favorite = i % 1000 == 0;
        rows.append(record);
    }
    // The ids run from 1 to 100000, so 100001 is the first one not taken.
    table.adopt(rows, 100001);
    IconList icons;
    SettingsStore settings;
    QuickMenu menu(table, icons, settings);
    FirstPaint paint;
    menu.menu()->installEventFilter(&paint);

    X11GlobalHotKey hotKey;
    ASSERT_TRUE(hotKey.grab(Qt::ControlModifier | Qt::AltModifier, Qt::Key_J));
    QObject::connect(&hotKey, &GlobalHotKey::pressed, &menu, [&menu] { menu.popup(QPoint(200, 200)); });

    Keyboard keyboard;
    QList<qint64> timesMs;
    for (int run = 0; run < 5; ++run) {
        menu.markHotKeyMenuStale(); // as after a capture
        // Cleared before the key is sent, or the paint of the previous run would end the wait at
        // once.
        paint.painted = false;
        QElapsedTimer clock;
        clock.start();
        keyboard.type({0xffe3 /* Control_L */, 0xffe9 /* Alt_L */, 0x006a /* j */});
        // The wait gives up after three seconds, so a hot key that does not arrive fails the test
        // instead of hanging it.
        while (!paint.painted && clock.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_TRUE(paint.painted) << "the menu did not show; visible: " << menu.menu()->isVisible();
        timesMs.append(clock.elapsed());
        // The next run has to start from a hidden menu, so the hide is processed before the loop
        // goes on.
        menu.menu()->hide();
        QCoreApplication::processEvents();
    }
    std::sort(timesMs.begin(), timesMs.end());
    // Of five sorted times this is the one at index 2, so one or two slow runs do not decide the
    // result.
    const qint64 median = timesMs[timesMs.size() / 2];
    std::printf("hot key to quick menu painted, 100,000 items: median %lld ms of %d presses\n",
                static_cast<long long>(median), int(timesMs.size()));
    EXPECT_LT(median, 100);
}

} // namespace
