#include "InotifyShellChanges.h"

#include "InotifyTreeWatcher.h"

#include "common/Logging.h"
#include "common/Translate.h"
#include "common/TuckloError.h"

#include <QMetaObject>
#include <QPointer>

#include <cerrno>
#include <cstring>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

QString setUpFailure(int error)
{
    QString text = TranslateText(QStringLiteral("Could not set up the file-system change notifications (inotify): %1."))
                       .arg(QString::fromLocal8Bit(std::strerror(error)));
    if (error == EMFILE)
        text += QLatin1Char(' ')
            + TranslateText(QStringLiteral("Too many programs watch files; the limit is raised with "
                                           "\"sudo sysctl fs.inotify.max_user_instances=512\"."));
    return text;
}

} // namespace

InotifyShellChanges::InotifyShellChanges(QObject *parent) : ShellChangeSource(parent) {}

InotifyShellChanges::~InotifyShellChanges()
{
    stop();
}

void InotifyShellChanges::start(const ShellWatch &watch)
{
    stop();
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0) {
        const int error = errno;
        qCWarning(lcPlatform) << "inotify cannot be set up:" << std::strerror(error);
        throw TuckloError(setUpFailure(error));
    }
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0) {
        const int error = errno;
        ::close(m_fd);
        m_fd = -1;
        throw TuckloError(setUpFailure(error));
    }
    m_stopping = false;
    const quint64 generation = ++m_generation;
    // The thread posts to this object; what it posts after a stop is dropped by generation,
    // and nothing is posted once the object is gone (the destructor joins the thread).
    const auto post = [this, generation](std::function<void()> call) {
        QMetaObject::invokeMethod(
            this,
            [this, generation, call = std::move(call)] {
                if (generation == m_generation)
                    call();
            },
            Qt::QueuedConnection);
    };
    InotifyTreeWatcher::Sink sink{
        [this, post](std::vector<ShellChange> changes) { post([this, changes] { deliver(changes); }); },
        [this, post](int folders) { post([this, folders] { emit watchesReady(folders); }); },
        [this, post](int folders) { post([this, folders] { emit watchLimitReached(folders); }); }};
    m_thread = std::thread([fd = m_fd, wakeFd = m_wakeFd, watch, sink = std::move(sink), cap = m_watchCap,
                            stopping = &m_stopping]() mutable {
        InotifyTreeWatcher(fd, watch, std::move(sink), cap).run(*stopping, wakeFd);
    });
}

void InotifyShellChanges::stop()
{
    if (!m_thread.joinable())
        return;
    m_stopping = true;
    const quint64 one = 1;
    if (::write(m_wakeFd, &one, sizeof one) < 0)
        qCWarning(lcPlatform) << "The file-system watch could not be woken:" << std::strerror(errno);
    m_thread.join();
    ::close(m_fd);
    ::close(m_wakeFd);
    m_fd = -1;
    m_wakeFd = -1;
    ++m_generation;
    m_queue.clear();
}

void InotifyShellChanges::deliver(const std::vector<ShellChange> &changes)
{
    m_queue.insert(m_queue.end(), changes.begin(), changes.end());
    // A listener that waits in an event loop of its own (a question to the user) gets the
    // next change after it has returned, never inside it.
    if (m_delivering)
        return;
    m_delivering = true;
    // A stop inside a listener empties the queue; what a new start sends follows in order.
    while (!m_queue.empty()) {
        const ShellChange change = std::move(m_queue.front());
        m_queue.pop_front();
        emit changed(change);
    }
    m_delivering = false;
}
