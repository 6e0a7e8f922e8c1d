#include "InotifyShellChanges.h"

#include "InotifyTreeWatcher.h"

#include "common/Logging.h"
#include "common/Translate.h"
#include "common/TuckloError.h"

#include <QMetaObject>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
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

// What one start's thread shares with the object that started it. The thread owns the
// descriptors and closes them when it ends.
struct InotifyShellChanges::Run
{
    std::mutex mutex;
    std::condition_variable ended;
    InotifyShellChanges *owner = nullptr; // null once stopped: nothing more is posted
    bool finished = false;
    std::atomic<bool> stopping{false};
    int fd = -1;
    int wakeFd = -1;
};

InotifyShellChanges::InotifyShellChanges(QObject *parent) : ShellChangeSource(parent) {}

InotifyShellChanges::~InotifyShellChanges()
{
    stop();
}

void InotifyShellChanges::start(const ShellWatch &watch)
{
    stop();
    auto run = std::make_shared<Run>();
    run->fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (run->fd < 0) {
        const int error = errno;
        qCWarning(lcPlatform) << "inotify cannot be set up:" << std::strerror(error);
        throw TuckloError(setUpFailure(error));
    }
    run->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (run->wakeFd < 0) {
        const int error = errno;
        ::close(run->fd);
        throw TuckloError(setUpFailure(error));
    }
    run->owner = this;
    m_run = run;
    const quint64 generation = ++m_generation;
    // Posted while the owner is known to live; a post that arrives after a stop is dropped
    // by its generation, and Qt drops what was posted to an object that is gone.
    const auto post = [run, generation](std::function<void(InotifyShellChanges &)> call) {
        const std::lock_guard lock(run->mutex);
        if (InotifyShellChanges *owner = run->owner) {
            QMetaObject::invokeMethod(
                owner,
                [owner, generation, call = std::move(call)] {
                    if (generation == owner->m_generation)
                        call(*owner);
                },
                Qt::QueuedConnection);
        }
    };
    InotifyTreeWatcher::Sink sink{
        [post](std::vector<ShellChange> changes) {
            post([changes](InotifyShellChanges &owner) { owner.deliver(changes); });
        },
        [post](int folders) { post([folders](InotifyShellChanges &owner) { emit owner.watchesReady(folders); }); },
        [post](int folders) {
            post([folders](InotifyShellChanges &owner) { emit owner.watchLimitReached(folders); });
        }};
    std::thread([run, watch, sink = std::move(sink), cap = m_watchCap]() mutable {
        InotifyTreeWatcher(run->fd, watch, std::move(sink), cap).run(run->stopping, run->wakeFd);
        const std::lock_guard lock(run->mutex);
        ::close(run->fd);
        ::close(run->wakeFd);
        run->finished = true;
        run->ended.notify_all();
    }).detach();
}

void InotifyShellChanges::stop()
{
    if (!m_run)
        return;
    const std::shared_ptr<Run> run = std::exchange(m_run, nullptr);
    {
        std::unique_lock lock(run->mutex);
        run->owner = nullptr;
        run->stopping = true;
        const quint64 one = 1;
        if (!run->finished && ::write(run->wakeFd, &one, sizeof one) < 0)
            qCWarning(lcPlatform) << "The file-system watch could not be woken:" << std::strerror(errno);
        // A folder that does not answer (a network mount gone away) may hold the walk; the
        // window does not wait for it, and the thread ends on its own.
        if (!run->ended.wait_for(lock, std::chrono::seconds(2), [&run] { return run->finished; }))
            qCWarning(lcPlatform) << "The file-system watch did not end in time; it ends on its own";
    }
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
