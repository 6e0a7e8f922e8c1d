#pragma once

#include <QByteArray>
#include <QHash>

#include <optional>

// The Unix-domain sockets of the whole system as the kernel's socket diagnostics list
// them (the way `ss -x` does): which socket each one is connected to and the address it
// is bound to. Accepted sockets carry the address of the socket that accepted them.
namespace UnixSockets {

struct Socket
{
    quint32 peer = 0; // inode of the connected socket, 0 when not connected
    QByteArray name;  // bound address; an abstract one starts with a NUL
};

// By inode; nullopt when the kernel does not answer (no socket diagnostics).
std::optional<QHash<quint32, Socket>> list();

// Inode of the socket behind a file descriptor of this process, 0 when it is none.
quint32 inodeOf(int fileDescriptor);

} // namespace UnixSockets
