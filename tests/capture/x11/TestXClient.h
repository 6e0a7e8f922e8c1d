#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

#include <atomic>
#include <thread>

#include <xcb/xcb.h>

// Another X client inside the test process, on a connection of its own: it plays the
// window manager (the active window) and a program that owns the clipboard with several
// types at once, as browsers do, or that never answers.
class TestXClient
{
public:
    using Targets = QList<QPair<QByteArray, QByteArray>>; // type, bytes

    TestXClient();
    ~TestXClient(); // the server drops the client's windows and selection with it
    TestXClient(const TestXClient &) = delete;
    TestXClient &operator=(const TestXClient &) = delete;

    xcb_window_t root() const { return m_root; }
    xcb_atom_t atom(const char *name);

    xcb_window_t createWindow();
    void destroyWindow(xcb_window_t window);
    void setProperty(xcb_window_t window, const char *name, xcb_atom_t type, quint8 format, const QByteArray &value);
    void setActiveWindow(xcb_window_t window);
    void clearActiveWindow();

    // Takes the CLIPBOARD selection and serves these targets (and TARGETS) from a thread;
    // with answer false it never answers a request.
    void ownClipboard(const Targets &targets, bool answer = true);

private:
    void sync(); // waits until the server has done all requests sent so far
    void serve();
    void answer(const xcb_selection_request_event_t &request);

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_window_t m_owner = XCB_WINDOW_NONE;
    QList<QPair<xcb_atom_t, QByteArray>> m_targets;
    xcb_atom_t m_targetsAtom = XCB_ATOM_NONE;
    bool m_answers = true;
    std::atomic<bool> m_stop{false};
    std::thread m_server;
};
