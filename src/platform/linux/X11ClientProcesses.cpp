#include "X11ClientProcesses.h"

#include "ProcProcesses.h"
#include "UnixSockets.h"
#include "X11Connection.h"
#include "common/Logging.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <xcb/res.h>

#include <cstring>
#include <optional>

namespace {

bool holdsAnyOf(qint64 pid, const QSet<quint32> &sockets)
{
    return ProcProcesses::socketInodes(pid).intersects(sockets);
}

// A process of another user runs, but its descriptors cannot be read.
bool runsHidden(qint64 pid)
{
    const QString folder = QStringLiteral("/proc/%1/").arg(pid);
    return QFileInfo::exists(folder) && !QFileInfo(folder + QStringLiteral("fd")).isReadable();
}

// The X server listens on a path and on the same path in the abstract namespace.
QByteArray withoutAbstractMark(const QByteArray &address)
{
    return address.startsWith('\0') ? address.mid(1) : address;
}

// The local process id in a reply of the X-Resource extension's client-id query.
QList<qint64> processIdsIn(const xcb_res_query_client_ids_reply_t *reply)
{
    QList<qint64> pids;
    for (auto ids = xcb_res_query_client_ids_ids_iterator(reply); ids.rem > 0; xcb_res_client_id_value_next(&ids)) {
        if (!(ids.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID)
            || xcb_res_client_id_value_value_length(ids.data) < 1)
            continue;
        quint32 pid = 0;
        std::memcpy(&pid, xcb_res_client_id_value_value(ids.data), sizeof pid);
        pids.append(pid);
    }
    return pids;
}

// Client ids are only known to servers with the X-Resource extension 1.2 and later.
bool clientIdsAvailable(xcb_connection_t *connection)
{
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection, &xcb_res_id);
    if (!extension || !extension->present)
        return false;
    const XcbReply<xcb_res_query_version_reply_t> version(xcb_res_query_version_reply(
        connection, xcb_res_query_version(connection, XCB_RES_MAJOR_VERSION, XCB_RES_MINOR_VERSION), nullptr));
    return version && (version->server_major > 1 || (version->server_major == 1 && version->server_minor >= 2));
}

} // namespace

qint64 X11ClientProcesses::processOf(quint32 window)
{
    const qint64 recorded = recordedProcessOf(window);
    const std::optional<QSet<quint32>> serverSockets = clientSocketsOfTheServer();
    if (!serverSockets)
        return recorded; // cannot check; the record is the best there is
    if (recorded > 0 && (holdsAnyOf(recorded, *serverSockets) || runsHidden(recorded)))
        return recorded;

    const QSet<qint64> recordedPids = recordedProcessesOfAllClients();
    const qint64 self = QCoreApplication::applicationPid();
    QList<qint64> candidates;
    for (const qint64 pid : ProcProcesses::processIds()) {
        if (pid != self && !recordedPids.contains(pid) && holdsAnyOf(pid, *serverSockets))
            candidates.append(pid);
    }
    const qint64 holder = forkedHolder(recorded, candidates);
    if (holder == 0)
        qCInfo(lcPlatform) << "The process behind an X client is not known;" << candidates.size()
                           << "unrecorded processes are connected.";
    return holder;
}

// A fork takes the next free process id, so the child of an ended process is the first
// candidate after it (ids wrap around at the system's limit). Without a record, only a
// single candidate is certain.
qint64 X11ClientProcesses::forkedHolder(qint64 recorded, const QList<qint64> &candidates)
{
    if (candidates.size() == 1)
        return candidates.first();
    if (recorded <= 0 || candidates.isEmpty())
        return 0;
    constexpr qint64 pidLimit = qint64(1) << 22; // the largest pid_max Linux allows
    qint64 best = 0;
    qint64 bestDistance = pidLimit + 1;
    for (const qint64 pid : candidates) {
        const qint64 distance = pid > recorded ? pid - recorded : pid + pidLimit - recorded;
        if (distance < bestDistance) {
            best = pid;
            bestDistance = distance;
        }
    }
    return best;
}

qint64 X11ClientProcesses::recordedProcessOf(quint32 window)
{
    xcb_connection_t *connection = m_x.connection();
    if (clientIdsAvailable(connection)) {
        xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        const XcbReply<xcb_res_query_client_ids_reply_t> reply(
            xcb_res_query_client_ids_reply(connection, xcb_res_query_client_ids(connection, 1, &spec), nullptr));
        if (reply) {
            if (const QList<qint64> pids = processIdsIn(reply.get()); !pids.isEmpty())
                return pids.first();
        }
    }
    return m_x.cardinalProperty(window, m_x.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
}

QSet<qint64> X11ClientProcesses::recordedProcessesOfAllClients()
{
    xcb_connection_t *connection = m_x.connection();
    if (!clientIdsAvailable(connection))
        return {};
    // Client 0 stands for every client.
    xcb_res_client_id_spec_t spec{0, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    const XcbReply<xcb_res_query_client_ids_reply_t> reply(
        xcb_res_query_client_ids_reply(connection, xcb_res_query_client_ids(connection, 1, &spec), nullptr));
    if (!reply)
        return {};
    const QList<qint64> pids = processIdsIn(reply.get());
    return QSet<qint64>(pids.cbegin(), pids.cend());
}

std::optional<QSet<quint32>> X11ClientProcesses::clientSocketsOfTheServer()
{
    const quint32 ours = UnixSockets::inodeOf(xcb_get_file_descriptor(m_x.connection()));
    if (ours == 0)
        return std::nullopt; // not a local connection
    const std::optional<QHash<quint32, UnixSockets::Socket>> sockets = UnixSockets::list();
    if (!sockets)
        return std::nullopt;
    // Our connection's server end carries the address the server listens on; every
    // server end with that address is connected to one client.
    const QByteArray serverAddress = withoutAbstractMark(sockets->value(sockets->value(ours).peer).name);
    if (serverAddress.isEmpty())
        return std::nullopt;
    QSet<quint32> clients;
    for (auto socket = sockets->cbegin(); socket != sockets->cend(); ++socket) {
        if (socket->peer != 0 && withoutAbstractMark(socket->name) == serverAddress)
            clients.insert(socket->peer);
    }
    return clients;
}
