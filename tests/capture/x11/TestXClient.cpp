/*
 * Talks to the X server through XCB in two threads: the test's thread sends requests, and once
 * ownClipboard has run, a second thread answers other programs that ask for the clipboard. The
 * data served is filled in before that thread starts and is read, not changed, afterwards; the
 * atomic stop flag is what changes while it runs. Calls that alter windows or properties end with
 * a round trip, so their effect is visible to other clients on return.
 */
#include "TestXClient.h"

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <vector>

TestXClient::TestXClient()
{
    int screen = 0;
    m_connection = xcb_connect(nullptr, &screen);
    // xcb_connect returns a connection object even when it fails, so the error has to be asked
    // for.
    if (xcb_connection_has_error(m_connection))
        throw std::runtime_error("no X server");
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // Steps to the screen named by DISPLAY: ":0.1" gives screen 1, one step from the first.
    for (int i = 0; i < screen; ++i)
        xcb_screen_next(&screens);
    m_root = screens.data->root;
}

TestXClient::~TestXClient()
{
    m_stop = true;
    // The thread uses the connection, so it has to end before the disconnect below.
    if (m_server.joinable())
        m_server.join();
    xcb_disconnect(m_connection);
}

xcb_atom_t TestXClient::atom(const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, false, uint16_t(qstrlen(name)), name), nullptr);
    // A failed request yields no reply and becomes XCB_ATOM_NONE.
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

xcb_window_t TestXClient::createWindow()
{
    const xcb_window_t window = xcb_generate_id(m_connection);
    // The window is never shown; it serves to carry properties or own a selection. An input-only
    // window must have depth and border width 0.
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_flush(m_connection);
    return window;
}

void TestXClient::sync()
{
    // The server handles a client's requests in order, so the reply to this harmless question
    // proves that the earlier ones are done.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

void TestXClient::destroyWindow(xcb_window_t window)
{
    xcb_destroy_window(m_connection, window);
    sync();
}

void TestXClient::setProperty(xcb_window_t window, const char *name, xcb_atom_t type, quint8 format,
                              const QByteArray &value)
{
    // The length counts elements, not bytes: four bytes in format 32 are one element.
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom(name), type, format,
                        uint32_t(value.size() / (format / 8)), value.constData());
    sync();
}

void TestXClient::setActiveWindow(xcb_window_t window)
{
    const quint32 id = window;
    setProperty(m_root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, 32,
                QByteArray(reinterpret_cast<const char *>(&id), sizeof id));
}

void TestXClient::clearActiveWindow()
{
    xcb_delete_property(m_connection, m_root, atom("_NET_ACTIVE_WINDOW"));
    sync();
}

void TestXClient::ownClipboard(const Targets &targets, bool answer)
{
    // The names are turned into atoms here, so the serving thread can compare numbers without
    // asking the server.
    for (const auto &[type, bytes] : targets)
        m_targets.append({atom(type.constData()), bytes});
    m_answers = answer;
    m_targetsAtom = atom("TARGETS");
    m_owner = createWindow();
    xcb_set_selection_owner(m_connection, m_owner, atom("CLIPBOARD"), XCB_CURRENT_TIME);
    sync();
    // Works once per object: assigning to a std::thread that is still running ends the program.
    m_server = std::thread([this] { serve(); });
}

void TestXClient::serve()
{
    while (!m_stop) {
        // Polls instead of blocking, so that the stop flag is seen within a few milliseconds.
        xcb_generic_event_t *event = xcb_poll_for_event(m_connection);
        if (!event) {
            if (xcb_connection_has_error(m_connection))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        // The top bit marks events sent by another client and is masked off. Without m_answers the
        // request is read and dropped, which leaves the asking program waiting.
        if ((event->response_type & 0x7F) == XCB_SELECTION_REQUEST && m_answers)
            answer(*reinterpret_cast<xcb_selection_request_event_t *>(event));
        std::free(event);
    }
}

void TestXClient::answer(const xcb_selection_request_event_t &request)
{
    // Old clients name no property; the target then stands for it.
    const xcb_atom_t property = request.property != XCB_ATOM_NONE ? request.property : request.target;
    const xcb_atom_t targetsAtom = m_targetsAtom;
    bool served = false;
    if (request.target == targetsAtom) {
        std::vector<xcb_atom_t> atoms{targetsAtom};
        for (const auto &target : std::as_const(m_targets))
            atoms.push_back(target.first);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                            uint32_t(atoms.size()), atoms.data());
        served = true;
    }
    for (const auto &[type, bytes] : std::as_const(m_targets)) {
        // The first entry of a type wins, and a TARGETS request already served is not answered
        // again.
        if (!served && type == request.target) {
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property, type, 8,
                                uint32_t(bytes.size()), bytes.constData());
            served = true;
        }
    }
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    // The data is written before this notice goes out, because the requestor reads the property on
    // receiving it. No property means the request is refused.
    notify.property = served ? property : xcb_atom_t(XCB_ATOM_NONE);
    xcb_send_event(m_connection, false, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&notify));
    xcb_flush(m_connection);
}
