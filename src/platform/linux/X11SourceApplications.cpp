#include "X11SourceApplications.h"

#include "ProcProcesses.h"
#include "X11Connection.h"

#include <xcb/res.h>

#include <cstring>

X11SourceApplications::X11SourceApplications() : m_x(std::make_unique<X11Connection>()) {}

X11SourceApplications::~X11SourceApplications() = default;

QString X11SourceApplications::clipboardOwnerExecutable()
{
    if (!m_x->isUsable())
        return {};
    const xcb_window_t owner = m_x->selectionOwner("CLIPBOARD");
    if (owner == XCB_WINDOW_NONE)
        return {};
    return ProcProcesses::executableName(clientProcessId(owner));
}

quint32 X11SourceApplications::activeWindow()
{
    if (!m_x->isUsable())
        return XCB_WINDOW_NONE;
    return m_x->cardinalProperty(m_x->rootWindow(), m_x->atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
}

QString X11SourceApplications::foregroundApplicationExecutable()
{
    const xcb_window_t active = activeWindow();
    if (active == XCB_WINDOW_NONE)
        return {};
    return ProcProcesses::executableName(clientProcessId(active));
}

QString X11SourceApplications::foregroundWindowCaption()
{
    const xcb_window_t active = activeWindow();
    if (active == XCB_WINDOW_NONE)
        return {};
    const xcb_atom_t utf8String = m_x->atom("UTF8_STRING");
    const X11Connection::Property netName = m_x->property(active, m_x->atom("_NET_WM_NAME"), utf8String);
    if (netName.type != XCB_ATOM_NONE)
        return QString::fromUtf8(netName.value);
    // WM_NAME is Latin-1 (STRING) by the book; some programs store UTF-8 there.
    const X11Connection::Property name = m_x->property(active, XCB_ATOM_WM_NAME);
    if (name.type == utf8String)
        return QString::fromUtf8(name.value);
    return QString::fromLatin1(name.value);
}

QStringList X11SourceApplications::runningProcesses()
{
    return ProcProcesses::runningExecutableNames();
}

qint64 X11SourceApplications::clientProcessId(quint32 window)
{
    if (const qint64 pid = processIdFromXResource(window); pid > 0)
        return pid;
    return m_x->cardinalProperty(window, m_x->atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
}

qint64 X11SourceApplications::processIdFromXResource(quint32 window)
{
    xcb_connection_t *connection = m_x->connection();
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection, &xcb_res_id);
    if (!extension || !extension->present)
        return 0;
    // Client ids are only known to the server in version 1.2 and later.
    const XcbReply<xcb_res_query_version_reply_t> version(xcb_res_query_version_reply(
        connection, xcb_res_query_version(connection, XCB_RES_MAJOR_VERSION, XCB_RES_MINOR_VERSION), nullptr));
    if (!version || version->server_major < 1 || (version->server_major == 1 && version->server_minor < 2))
        return 0;

    xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    const XcbReply<xcb_res_query_client_ids_reply_t> reply(
        xcb_res_query_client_ids_reply(connection, xcb_res_query_client_ids(connection, 1, &spec), nullptr));
    if (!reply)
        return 0;
    for (auto ids = xcb_res_query_client_ids_ids_iterator(reply.get()); ids.rem > 0;
         xcb_res_client_id_value_next(&ids)) {
        if (!(ids.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID)
            || xcb_res_client_id_value_value_length(ids.data) < 1)
            continue;
        quint32 pid = 0;
        std::memcpy(&pid, xcb_res_client_id_value_value(ids.data), sizeof pid);
        return pid;
    }
    return 0;
}
