#pragma once

#include <QByteArray>
#include <QHash>

#include <atomic>
#include <chrono>

#include <xcb/xcb.h>

// Reads the CLIPBOARD selection on a connection of its own, meant for a thread of its
// own: asks the owner for one target at a time and takes the answer whole or in
// increments (INCR), up to a size bound.
//
// An owner that does not answer costs one wait per change, whatever is asked: after the
// first time-out every later question about the same change fails at once.
class X11SelectionReader
{
public:
    enum class Status {
        Read,      // the bytes are all the owner offered
        Cut,       // the owner offered more than the bound; the bytes are its first part
        Refused,   // no owner, or the owner does not offer the target
        NoAnswer,  // the owner did not answer in time (now or earlier in this change)
        Abandoned, // the program is closing, or the connection broke
    };
    struct Transfer
    {
        Status status = Status::Refused;
        QByteArray bytes;
        xcb_atom_t type = XCB_ATOM_NONE;
    };

    // abandon is checked while waiting, so that closing never waits for an owner.
    X11SelectionReader(std::chrono::milliseconds patience, const std::atomic<bool> &abandon);
    ~X11SelectionReader();
    X11SelectionReader(const X11SelectionReader &) = delete;
    X11SelectionReader &operator=(const X11SelectionReader &) = delete;

    bool isUsable() const { return m_window != XCB_WINDOW_NONE; }

    // Questions from here on are about a new change: the owner gets its wait again.
    void beginChange() { m_ownerSilent = false; }
    bool ownerFellSilent() const { return m_ownerSilent; }

    Transfer read(xcb_atom_t target, qint64 maxBytes);

    xcb_atom_t atom(const QByteArray &name);
    QByteArray atomName(xcb_atom_t atom);

private:
    // The next event about our window of this kind (the answer for this target, the new
    // value of this property), or null after the patience.
    xcb_generic_event_t *waitForEvent(quint8 kind, xcb_atom_t atom);
    struct Property
    {
        bool read = false;
        bool cut = false;
        xcb_atom_t type = XCB_ATOM_NONE;
        QByteArray bytes;
    };
    Property takeProperty(qint64 maxBytes);
    Transfer readIncrements(qint64 maxBytes);
    bool connectionBroke() const;

    std::chrono::milliseconds m_patience;
    const std::atomic<bool> &m_abandon;
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_atom_t m_clipboard = XCB_ATOM_NONE;
    xcb_atom_t m_property = XCB_ATOM_NONE;
    xcb_atom_t m_incr = XCB_ATOM_NONE;
    bool m_ownerSilent = false;
    QHash<QByteArray, xcb_atom_t> m_atoms;
    QHash<xcb_atom_t, QByteArray> m_names;
};
