#pragma once

#include <QList>
#include <QSet>

#include <optional>

class X11Connection;

// Which process is behind an X client. The X server records the process that opened a
// connection; a tool that connects and then forks (xclip, xsel) leaves that process ended
// while its child goes on using the connection. The child is found among this user's
// processes that hold a socket connected to the X server: it is one whose process id the
// server recorded for no client.
class X11ClientProcesses
{
public:
    explicit X11ClientProcesses(X11Connection &x) : m_x(x) {}

    // The process that holds the connection of the client that created the window; 0 when
    // none is found.
    qint64 processOf(quint32 window);

private:
    // The process id the server recorded for the window's client (X-Resource, else the
    // window's _NET_WM_PID); 0 when unknown.
    qint64 recordedProcessOf(quint32 window);
    // Process ids the server recorded for all its clients.
    QSet<qint64> recordedProcessesOfAllClients();
    // Inodes of the client ends of all connections to the X server; nullopt when the
    // system does not tell.
    std::optional<QSet<quint32>> clientSocketsOfTheServer();
    static qint64 forkedHolder(qint64 recorded, const QList<qint64> &candidates);

    X11Connection &m_x;
};
