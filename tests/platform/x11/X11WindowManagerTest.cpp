/*
 * Tests the taskbar entry and the window stacking on a real X server, with a second xcb connection
 * in the window manager's place. For an unmanaged window the skip-taskbar state must be written
 * into its property; for a managed one the wish must reach the manager as a message and the
 * property must stay as it is. The stacking test publishes an order on the root window and
 * compares framed rectangles. The tests are skipped when Qt does not run on xcb.
 */
#include "platform/linux/X11TaskbarEntry.h"
#include "platform/linux/X11WindowStacking.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// Another X client playing the window manager's part: it publishes the stacking order
// and frame extents, marks windows as managed and receives what clients ask of it.
class StandInWindowManager
{
public:
    StandInWindowManager()
    {
        int screen = 0;
        m_connection = xcb_connect(nullptr, &screen);
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        // xcb_connect gives the number of the display's default screen, and the iterator has to be
        // moved on to it; for screen 0 the loop does nothing.
        for (int i = 0; i < screen; ++i)
            xcb_screen_next(&screens);
        m_root = screens.data->root;
    }
    ~StandInWindowManager()
    {
        // Properties of the root window outlive the client that set them, so a later test would
        // still find this order. It must go while the connection is open.
        xcb_delete_property(m_connection, m_root, atom("_NET_CLIENT_LIST_STACKING"));
        xcb_disconnect(m_connection); // its windows and its redirect go with it
    }

    xcb_atom_t atom(const char *name)
    {
        // The false asks the server to create the atom if nobody has used the name yet, so
        // XCB_ATOM_NONE is left for a failed request.
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, false, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }

    xcb_window_t createWindow(const QRect &bounds, bool mapped)
    {
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, int16_t(bounds.x()), int16_t(bounds.y()),
                          uint16_t(bounds.width()), uint16_t(bounds.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        if (mapped)
            xcb_map_window(m_connection, window);
        // Makes sure the window exists on the server before another connection asks about it.
        sync();
        return window;
    }

    void setLongs(xcb_window_t window, const char *name, xcb_atom_t type, const QList<quint32> &values)
    {
        // Replaces the former value instead of adding to it; each entry is sent as a 32-bit unit.
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom(name), type, 32, uint32_t(values.size()),
                            values.constData());
        sync();
    }

    void setStacking(const QList<quint32> &bottomToTop)
    {
        setLongs(m_root, "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW, bottomToTop);
    }

    // Takes the root window's substructure redirect, as only a window manager may.
    bool redirect()
    {
        // The server grants the redirect on a window to one client at a time, so an error here
        // tells that a window manager is already running.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_generic_error_t *error = xcb_request_check(
            m_connection, xcb_change_window_attributes_checked(m_connection, m_root, XCB_CW_EVENT_MASK, &mask));
        std::free(error);
        return error == nullptr;
    }

    // The next _NET_WM_STATE message about the given state; Qt sends others of its own.
    std::optional<xcb_client_message_event_t> waitForStateMessage(xcb_atom_t state)
    {
        const xcb_atom_t netWmState = atom("_NET_WM_STATE");
        QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired()) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                std::optional<xcb_client_message_event_t> message;
                const auto *client = reinterpret_cast<xcb_client_message_event_t *>(event);
                // The mask clears the top bit, which X sets on events that another client sent.
                // Entry 1 of the data is the first state that the message is about.
                if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE && client->type == netWmState
                    && client->data.data32[1] == state)
                    message = *client;
                // The message was copied above, because the event's memory ends here.
                std::free(event);
                if (message)
                    return message;
            }
            // Qt's event loop does not run while waiting, so setShown must have sent its request
            // to the server by itself.
            QThread::msleep(5);
        }
        return std::nullopt;
    }

    // The server handles the requests of a connection in order, so once this reply is there, all
    // earlier ones have been carried out.
    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
};

// _NET_WM_STATE of a window as another program reads it.
QString netWmStateOf(WId window)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_WM_STATE")});
    // If xprop cannot be started, this fails; otherwise its empty output would satisfy the checks
    // that a state is absent.
    EXPECT_TRUE(xprop.waitForFinished(10000));
    return QString::fromLocal8Bit(xprop.readAllStandardOutput()).trimmed();
}

void settle()
{
    // Runs for the full 200 ms, as there is no single event that tells when Qt and the server are
    // done.
    QDeadlineTimer deadline(200);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
}

class X11WindowManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs Qt on an X server";
    }
};

TEST_F(X11WindowManagerTest, WithoutAWindowManagerTheStateIsWrittenOnTheWindowItself)
{
    QWidget widget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    widget.resize(200, 100);
    X11TaskbarEntry taskbar;

    // winId creates the native window without showing it.
    taskbar.setShown(widget.winId(), false); // before the window is mapped
    EXPECT_TRUE(netWmStateOf(widget.winId()).contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")));

    widget.show(); // Qt adds its own states to those it finds when it maps the window
    settle();
    EXPECT_TRUE(netWmStateOf(widget.winId()).contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")));

    taskbar.setShown(widget.winId(), true);
    const QString state = netWmStateOf(widget.winId());
    EXPECT_FALSE(state.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")));
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_ABOVE"))) << state.toStdString(); // other states stay

    taskbar.setShown(widget.winId(), false);
    // The second call finds the state already there and must not add it again.
    taskbar.setShown(widget.winId(), false);
    EXPECT_EQ(netWmStateOf(widget.winId()).count(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")), 1);
}

TEST_F(X11WindowManagerTest, AManagedWindowAsksTheWindowManagerWithAClientMessage)
{
    StandInWindowManager manager;
    // Holding the redirect also brings the messages that clients send to the root window for the
    // manager.
    if (!manager.redirect())
        GTEST_SKIP() << "another window manager runs on this display";
    QWidget widget;
    widget.resize(200, 100);
    const WId window = widget.winId();
    const xcb_atom_t wmState = manager.atom("WM_STATE");
    // A window manager puts this property on the windows it looks after, and here it alone makes
    // the window count as managed.
    manager.setLongs(xcb_window_t(window), "WM_STATE", wmState, {1, 0}); // normal state
    X11TaskbarEntry taskbar;

    for (const bool shown : {false, true}) {
        taskbar.setShown(window, shown);
        const std::optional<xcb_client_message_event_t> message =
            manager.waitForStateMessage(manager.atom("_NET_WM_STATE_SKIP_TASKBAR"));
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(message->window, xcb_window_t(window));
        EXPECT_EQ(message->format, 32);
        EXPECT_EQ(message->data.data32[0], shown ? 0u : 1u); // remove or add
        EXPECT_EQ(message->data.data32[3], 1u);              // asked by an application
    }
    // The window manager changes the property, not the client.
    EXPECT_FALSE(netWmStateOf(window).contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")));
}

TEST_F(X11WindowManagerTest, TheStackingOrderGivesTheFramedBoundsOfShownWindowsAboveTopmostFirst)
{
    StandInWindowManager manager;
    X11WindowStacking stacking;
    const xcb_window_t below = manager.createWindow(QRect(0, 0, 50, 50), true);
    const xcb_window_t own = manager.createWindow(QRect(100, 120, 400, 300), true);
    const xcb_window_t middle = manager.createWindow(QRect(150, 150, 100, 80), true);
    // This window is unmapped and the next one is mapped but marked hidden. Both are larger than
    // all the others, yet neither may appear in the result.
    const xcb_window_t iconified = manager.createWindow(QRect(0, 0, 900, 900), false);
    const xcb_window_t hidden = manager.createWindow(QRect(0, 0, 900, 900), true);
    const xcb_window_t top = manager.createWindow(QRect(300, 200, 60, 40), true);
    manager.setLongs(own, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, {4, 5, 24, 6}); // left, right, top, bottom
    manager.setLongs(top, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, {1, 1, 1, 1});
    manager.setLongs(hidden, "_NET_WM_STATE", XCB_ATOM_ATOM, {manager.atom("_NET_WM_STATE_HIDDEN")});

    // An unknown order gives no value, which differs from an empty list meaning that nothing lies
    // above.
    EXPECT_FALSE(stacking.windowsAbove(own).has_value()) << "no window manager publishes the order";

    manager.setStacking({below, own, middle, iconified, hidden, top});
    std::optional<WindowStacking::Stack> stack = stacking.windowsAbove(own);
    ASSERT_TRUE(stack.has_value());
    // The extents widen the window to its frame: x is 100 - 4, y is 120 - 24, the width 400 + 4 +
    // 5 and the height 300 + 24 + 6.
    EXPECT_EQ(stack->window, QRect(96, 96, 409, 330));
    // The list runs against the published order, from the top down. The top window grows by 1 on
    // each side, while the middle one has no extents and keeps its own bounds.
    EXPECT_EQ(stack->above, (QList<QRect>{QRect(299, 199, 62, 42), QRect(150, 150, 100, 80)}));

    stack = stacking.windowsAbove(top);
    ASSERT_TRUE(stack.has_value());
    EXPECT_TRUE(stack->above.isEmpty());

    // Mapped but absent from the published list, so its place in the order is unknown.
    const xcb_window_t unlisted = manager.createWindow(QRect(0, 0, 10, 10), true);
    EXPECT_FALSE(stacking.windowsAbove(unlisted).has_value());
}

} // namespace
