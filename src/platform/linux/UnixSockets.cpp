/*
 * Lists the Unix domain sockets the kernel knows of, keyed by inode, through the netlink socket
 * diagnostics interface. list() sends one dump request, then reads datagrams until the kernel
 * marks the end, with readAttributes() filling in the name and peer of each socket. The result is
 * all or nothing: a dump that breaks off gives nullopt, not a partial table. inodeOf() gives the
 * matching key for a descriptor of this process.
 */
#include "UnixSockets.h"

#include "common/Logging.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/unix_diag.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Closes the descriptor on each of the returns in list(); copying is deleted so that it is closed
// once.
class NetlinkSocket
{
public:
    NetlinkSocket() : m_fd(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG)) {}
    ~NetlinkSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    NetlinkSocket(const NetlinkSocket &) = delete;
    NetlinkSocket &operator=(const NetlinkSocket &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

bool askForEveryUnixSocket(int fd)
{
    // Header and request travel as one block, so nlmsg_len must cover both: 16 + 24 = 40 bytes.
    struct
    {
        nlmsghdr header;
        unix_diag_req request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    // NLM_F_DUMP asks for all sockets instead of a single one; the full state mask below keeps any
    // state from being filtered out.
    message.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    message.request.sdiag_family = AF_UNIX;
    message.request.udiag_states = ~0u;
    message.request.udiag_show = UDIAG_SHOW_NAME | UDIAG_SHOW_PEER;
    // The port id stays zero, which addresses the kernel.
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    return ::sendto(fd, &message, sizeof message, 0, reinterpret_cast<const sockaddr *>(&kernel), sizeof kernel)
        == ssize_t(sizeof message);
}

void readAttributes(const nlmsghdr *header, UnixSockets::Socket &socket)
{
    const auto *message = static_cast<const unix_diag_msg *>(NLMSG_DATA(header));
    // Attributes follow the fixed 16-byte message. With a total length of 40, 40 - 32 = 8 bytes
    // remain, room for one peer attribute: 4 bytes of header and 4 of inode. RTA_NEXT lowers
    // `length` as it advances.
    int length = int(header->nlmsg_len) - int(NLMSG_LENGTH(sizeof *message));
    for (auto *attribute = reinterpret_cast<const rtattr *>(message + 1); RTA_OK(attribute, length);
         attribute = RTA_NEXT(attribute, length)) {
        const char *data = static_cast<const char *>(RTA_DATA(attribute));
        if (attribute->rta_type == UNIX_DIAG_NAME)
            socket.name = QByteArray(data, qsizetype(RTA_PAYLOAD(attribute)));
        else if (attribute->rta_type == UNIX_DIAG_PEER && RTA_PAYLOAD(attribute) >= sizeof(quint32))
            std::memcpy(&socket.peer, data, sizeof socket.peer);
    }
}

} // namespace

namespace UnixSockets {

std::optional<QHash<quint32, Socket>> list()
{
    const NetlinkSocket netlink;
    if (netlink.fd() < 0 || !askForEveryUnixSocket(netlink.fd())) {
        qCWarning(lcPlatform) << "Socket diagnostics are not available:" << std::strerror(errno);
        return std::nullopt;
    }
    QHash<quint32, Socket> sockets;
    // Aligned because the headers are read in place from the raw bytes.
    alignas(nlmsghdr) char buffer[32 * 1024];
    // A dump can span many datagrams, each with several messages, so reading goes on until
    // NLMSG_DONE; that is the only successful way out.
    for (;;) {
        const ssize_t received = ::recv(netlink.fd(), buffer, sizeof buffer, 0);
        if (received < 0 && errno == EINTR)
            continue;
        // Zero bytes are treated like an error, since the end of a dump is announced by a message.
        if (received <= 0) {
            qCWarning(lcPlatform) << "Socket diagnostics ended early:" << std::strerror(errno);
            return std::nullopt;
        }
        int length = int(received);
        for (auto *header = reinterpret_cast<const nlmsghdr *>(buffer); NLMSG_OK(header, length);
             header = NLMSG_NEXT(header, length)) {
            if (header->nlmsg_type == NLMSG_DONE)
                return sockets;
            if (header->nlmsg_type == NLMSG_ERROR) {
                qCWarning(lcPlatform) << "Socket diagnostics refused the request.";
                return std::nullopt;
            }
            if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY)
                continue;
            Socket socket;
            readAttributes(header, socket);
            sockets.insert(static_cast<const unix_diag_msg *>(NLMSG_DATA(header))->udiag_ino, socket);
        }
    }
}

// Returns 0 for a negative or closed descriptor and for anything that is not a socket, so callers
// must take 0 as "no socket" rather than look it up.
quint32 inodeOf(int fileDescriptor)
{
    struct stat status;
    if (fileDescriptor < 0 || ::fstat(fileDescriptor, &status) != 0 || !S_ISSOCK(status.st_mode))
        return 0;
    return quint32(status.st_ino);
}

} // namespace UnixSockets
