/*
 * Asks the clipboard's owner for one target over a private X connection and collects the answer
 * from a property on a window of its own. read() sends the request, waits in waitForEvent() for
 * the owner's notice and lets takeProperty() fetch the value; if its type is INCR,
 * readIncrements() goes on waiting and fetching until an empty piece. Waits for the owner end
 * after the patience, or sooner when the abandon flag is set or the connection breaks. A time-out
 * sets m_ownerSilent, which fails later reads at once until beginChange() clears it.
 */
#include "X11SelectionReader.h"

#include "X11Connection.h"
#include "common/Logging.h"

#include <QDeadlineTimer>

#include <poll.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The top bit of response_type marks events sent by another client, as SelectionNotify is; without
// the mask those would never match.
constexpr int EventKindMask = 0x7f;
// Asking for a few megabytes at a time keeps each reply of the server small.
constexpr quint32 LongsPerRequest = 1u << 20;

} // namespace

X11SelectionReader::X11SelectionReader(std::chrono::milliseconds patience, const std::atomic<bool> &abandon)
    : m_patience(patience), m_abandon(abandon)
{
    int screenNumber = 0;
    m_connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect() gives an object even on failure, and that too must be disconnected, so the
    // destructor needs no check. m_window stays unset here, which makes isUsable() false.
    if (xcb_connection_has_error(m_connection)) {
        qCWarning(lcPlatform) << "The clipboard reader cannot connect to the X server.";
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // Moves on to the screen the display name chose; rem > 1 stops at the last screen instead of
    // stepping past it.
    for (int i = 0; i < screenNumber && screens.rem > 1; ++i)
        xcb_screen_next(&screens);
    m_window = xcb_generate_id(m_connection);
    // readIncrements() depends on these events: they tell that the owner has written the next
    // piece.
    const quint32 events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screens.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    m_clipboard = atom("CLIPBOARD");
    m_property = atom("TUCKLO_CLIPBOARD");
    m_incr = atom("INCR");
}

X11SelectionReader::~X11SelectionReader()
{
    xcb_disconnect(m_connection);
}

xcb_atom_t X11SelectionReader::atom(const QByteArray &name)
{
    // Both directions are cached, since an atom keeps its name while the server runs. A failed
    // lookup is not stored and is tried again next time.
    if (const auto known = m_atoms.constFind(name); known != m_atoms.cend())
        return *known;
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, false, quint16(name.size()), name.constData()), nullptr));
    if (!reply)
        return XCB_ATOM_NONE;
    m_atoms.insert(name, reply->atom);
    m_names.insert(reply->atom, name);
    return reply->atom;
}

QByteArray X11SelectionReader::atomName(xcb_atom_t atom)
{
    if (const auto known = m_names.constFind(atom); known != m_names.cend())
        return *known;
    const XcbReply<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, atom), nullptr));
    if (!reply)
        return {};
    const QByteArray name(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
    m_names.insert(atom, name);
    m_atoms.insert(name, atom);
    return name;
}

bool X11SelectionReader::connectionBroke() const
{
    return xcb_connection_has_error(m_connection) != 0;
}

X11SelectionReader::Transfer X11SelectionReader::read(xcb_atom_t target, qint64 maxBytes)
{
    Transfer transfer;
    if (!isUsable() || connectionBroke() || m_abandon) {
        transfer.status = Status::Abandoned;
        return transfer;
    }
    if (m_ownerSilent) {
        transfer.status = Status::NoAnswer;
        return transfer;
    }
    // Removes what an earlier transfer may have left, so that old bytes are not taken for the new
    // answer.
    xcb_delete_property(m_connection, m_window, m_property);
    xcb_convert_selection(m_connection, m_window, m_clipboard, target, m_property, XCB_CURRENT_TIME);
    xcb_flush(m_connection);
    xcb_generic_event_t *event = waitForEvent(XCB_SELECTION_NOTIFY, target);
    if (!event) {
        // A null event has three causes. Only a real time-out marks the owner as silent; closing
        // or a broken connection says nothing about it.
        transfer.status = m_abandon || connectionBroke() ? Status::Abandoned : Status::NoAnswer;
        if (transfer.status == Status::NoAnswer) {
            m_ownerSilent = true;
            qCWarning(lcPlatform) << "The clipboard's owner did not answer within" << m_patience.count() << "ms.";
        }
        return transfer;
    }
    const auto *notify = reinterpret_cast<const xcb_selection_notify_event_t *>(event);
    // An owner that refuses, or the server when there is no owner, answers with no property. The
    // transfer still holds its initial Refused and is returned as it is.
    const bool refused = notify->property == XCB_ATOM_NONE;
    std::free(event);
    if (refused)
        return transfer;

    Property value = takeProperty(maxBytes);
    if (!value.read)
        return transfer;
    // The value under INCR is only a size hint and is dropped. takeProperty() has already deleted
    // it, which tells the owner to send the first piece.
    if (value.type == m_incr)
        return readIncrements(maxBytes);
    transfer.type = value.type;
    transfer.bytes = std::move(value.bytes);
    transfer.status = value.cut ? Status::Cut : Status::Read;
    return transfer;
}

// Reads our property whole, in requests of a few megabytes, then deletes it (for an
// incremental transfer the deletion asks for the next piece).
X11SelectionReader::Property X11SelectionReader::takeProperty(qint64 maxBytes)
{
    Property value;
    quint32 offset = 0;
    for (;;) {
        const XcbReply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(m_connection,
                                   xcb_get_property(m_connection, false, m_window, m_property,
                                                    XCB_GET_PROPERTY_TYPE_ANY, offset, LongsPerRequest),
                                   nullptr));
        if (!reply)
            return value;
        const int length = xcb_get_property_value_length(reply.get());
        value.type = reply->type;
        value.bytes.append(static_cast<const char *>(xcb_get_property_value(reply.get())), length);
        // The offset counts units of four bytes: a full reply of 4194304 bytes moves it by
        // 1048576. Replies that leave bytes behind are full, so the division loses nothing.
        offset += quint32(length / 4);
        // An empty reply would leave the offset where it is, so it ends the loop as well.
        if (reply->bytes_after == 0 || length == 0)
            break;
        // Stops asking once the bound is passed. With a bound of 5 MiB and a value of 12 MiB, two
        // requests bring 8 MiB, the third is not sent, and the bytes are truncated to 5 MiB below.
        if (value.bytes.size() > maxBytes) {
            value.cut = true;
            break;
        }
    }
    xcb_delete_property(m_connection, m_window, m_property);
    xcb_flush(m_connection);
    value.read = true;
    // The last request can also pass the bound with nothing left behind it, a case the loop does
    // not mark as cut.
    if (value.bytes.size() > maxBytes) {
        value.bytes.truncate(maxBytes);
        value.cut = true;
    }
    return value;
}

// The owner writes one piece after the other into our property, each after we deleted
// the last; an empty piece ends the transfer.
X11SelectionReader::Transfer X11SelectionReader::readIncrements(qint64 maxBytes)
{
    Transfer transfer;
    for (;;) {
        // Each piece gets the full patience anew, so a long transfer may take far longer in total.
        xcb_generic_event_t *event = waitForEvent(XCB_PROPERTY_NOTIFY, m_property);
        if (!event) {
            transfer.status = m_abandon || connectionBroke() ? Status::Abandoned : Status::NoAnswer;
            if (transfer.status == Status::NoAnswer) {
                m_ownerSilent = true;
                qCWarning(lcPlatform) << "The clipboard's owner stopped during an incremental transfer.";
            }
            return transfer;
        }
        std::free(event);
        // Only the rest of the bound is left for this piece. With a bound of 10 and 8 bytes
        // collected, a piece of 5 gives 2 bytes and is marked as cut.
        Property piece = takeProperty(maxBytes - transfer.bytes.size());
        if (!piece.read) {
            transfer.status = Status::Abandoned;
            return transfer;
        }
        // When the bound is already used up, a piece with content is truncated to nothing but
        // marked as cut; without the second test it would pass for the end of the transfer.
        if (piece.bytes.isEmpty() && !piece.cut) {
            transfer.status = Status::Read;
            return transfer;
        }
        transfer.type = piece.type;
        transfer.bytes.append(piece.bytes);
        if (piece.cut) {
            // The owner waits for the next deletion in vain; it gives up on its own.
            transfer.status = Status::Cut;
            return transfer;
        }
    }
}

xcb_generic_event_t *X11SelectionReader::waitForEvent(quint8 kind, xcb_atom_t atom)
{
    const QDeadlineTimer deadline(m_patience);
    const int fd = xcb_get_file_descriptor(m_connection);
    for (;;) {
        // The queue is emptied before polling, because events that xcb has already taken from the
        // socket would not wake poll().
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            const quint8 eventKind = event->response_type & EventKindMask;
            if (eventKind == kind && kind == XCB_SELECTION_NOTIFY) {
                const auto *notify = reinterpret_cast<const xcb_selection_notify_event_t *>(event);
                // A late answer to an earlier question is passed over.
                if (notify->requestor == m_window && notify->selection == m_clipboard && notify->target == atom)
                    return event;
            } else if (eventKind == kind && kind == XCB_PROPERTY_NOTIFY) {
                const auto *change = reinterpret_cast<const xcb_property_notify_event_t *>(event);
                // Our own deletions of the property raise this event too, with another state, and
                // must not count as a new piece.
                if (change->window == m_window && change->atom == atom && change->state == XCB_PROPERTY_NEW_VALUE)
                    return event;
            }
            // Events that do not match are lost for later waits. While read() waits for the
            // answer, this also drops the notice of the value written before it, so that
            // readIncrements() starts with the first real piece.
            std::free(event);
        }
        // Checked after the queue is emptied, so an answer that came just before the deadline
        // still counts.
        if (connectionBroke() || m_abandon || deadline.hasExpired())
            return nullptr;
        pollfd wait{fd, POLLIN, 0};
        // Short slices, so that a program closing meanwhile is noticed soon.
        ::poll(&wait, 1, int(std::min<qint64>(deadline.remainingTime(), 50)));
    }
}
