/*
 * Sends one JSON object as a line over a Unix socket and waits for one line of JSON back. The
 * socket is non-blocking, so each step that would block goes through wait() with a time limit.
 * request() keeps two outcomes apart: no connection gives nullopt, while a failure after
 * connecting throws. Callers may act without the program only in the first case.
 */
#include "RunningInstance.h"

#include "InstanceAddress.h"

#include "common/TuckloError.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// A plain Unix socket rather than Qt's network module: a one-line request should not cost
// the start of a dozen libraries.
namespace {
constexpr int connectTimeoutMs = 2000;
// Applies to each wait for room in the socket, so a long request may take longer in total.
constexpr int writeTimeoutMs = 5000;
constexpr int answerTimeoutMs = 120000; // a capture of a large folder takes a while

// Owns the descriptor and closes it once, hence no copying. A failed creation leaves -1, which
// connectTo() turns into false.
class UnixSocket
{
public:
    UnixSocket() : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {}
    ~UnixSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    UnixSocket(const UnixSocket &) = delete;
    UnixSocket &operator=(const UnixSocket &) = delete;

    // False when nothing listens at path (no program runs on the data folder).
    bool connectTo(const QString &path)
    {
        const QByteArray name = QFile::encodeName(path);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The path needs room for its ending NUL: with the 108 bytes Linux gives sun_path, 107 fit
        // and 108 are refused. The zeroed address supplies that NUL.
        if (m_fd < 0 || name.size() >= qsizetype(sizeof address.sun_path))
            return false;
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        if (::connect(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
            return true;
        // Other errors, such as a missing socket file or one that nobody listens on, end the
        // attempt at once.
        if (errno != EINPROGRESS && errno != EAGAIN)
            return false;
        if (!wait(POLLOUT, connectTimeoutMs))
            return false;
        // For a connect in progress, becoming writable only means that it has ended; SO_ERROR
        // tells how, with 0 for success.
        int error = 0;
        socklen_t length = sizeof error;
        return ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }

    bool writeAll(const QByteArray &bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            // MSG_NOSIGNAL turns a closed other side into an error return instead of a SIGPIPE
            // that would end the process. A send may take only part: after 4 of 10 bytes the next
            // one starts at offset 4.
            const ssize_t n = ::send(m_fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (n > 0) {
                done += n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN && wait(POLLOUT, writeTimeoutMs))
                continue;
            return false;
        }
        return true;
    }

    // The first line the other side sends, without its line break; nullopt when the other
    // side closes or says nothing within the time.
    std::optional<QByteArray> readLine(int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        QByteArray received;
        char buffer[64 * 1024];
        for (;;) {
            // Looked for before each read; whatever follows the first line break is dropped.
            const qsizetype end = received.indexOf('\n');
            if (end >= 0)
                return received.left(end);
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                received.append(buffer, n);
                continue;
            }
            if (n == 0)
                return std::nullopt;
            if (errno == EINTR)
                continue;
            // The limit counts from the start of reading, so pieces arriving slowly do not extend
            // it: 500 ms into 120000, the next wait gets 119500.
            const qint64 left = timeoutMs - clock.elapsed();
            if (errno != EAGAIN || left <= 0 || !wait(POLLIN, int(left)))
                return std::nullopt;
        }
    }

private:
    bool wait(short events, int timeoutMs)
    {
        pollfd watched{m_fd, events, 0};
        for (;;) {
            const int ready = ::poll(&watched, 1, timeoutMs);
            if (ready < 0 && errno == EINTR)
                continue;
            // Also true on a hang-up or socket error, which the caller's next send or recv then
            // reports.
            return ready > 0;
        }
    }

    int m_fd;
};
} // namespace

std::optional<QJsonObject> RunningInstance::request(const QJsonObject &request) const
{
    UnixSocket socket;
    if (!socket.connectTo(InstanceAddress::socketPath(m_dataFolder)))
        return std::nullopt;
    // Compact JSON escapes line breaks inside strings, so the added one is the only one and marks
    // the end of the request.
    if (!socket.writeAll(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n'))
        throw TuckloError(QStringLiteral("Tucklo does not accept the request."));
    const std::optional<QByteArray> line = socket.readLine(answerTimeoutMs);
    if (!line)
        throw TuckloError(QStringLiteral("Tucklo did not answer."));
    const QJsonDocument reply = QJsonDocument::fromJson(*line);
    if (!reply.isObject())
        throw TuckloError(QStringLiteral("Tucklo answered something unreadable."));
    return reply.object();
}
