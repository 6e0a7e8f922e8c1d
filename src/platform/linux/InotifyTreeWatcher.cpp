#include "InotifyTreeWatcher.h"

#include "LocalDisks.h"

#include "common/Logging.h"

#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

// How the kernel's events stand for the shell's:
//
//   inotify event                                  shell event
//   ---------------------------------------------  --------------------------------------
//   IN_CREATE of a file, told at its writer's      Create
//     IN_CLOSE_WRITE (at once for a link, a FIFO,
//     a socket or a symbolic link)
//   IN_CREATE of a folder                          MkDir (the folder is watched and what
//                                                  was made in it before is told as well)
//   IN_CLOSE_WRITE                                 UpdateItem (one per save: a writer
//                                                  closing the file)
//   IN_MOVED_FROM + IN_MOVED_TO, same cookie       RenameItem / RenameFolder (old, new)
//   IN_MOVED_TO alone (moved in from outside)      Create / MkDir
//   IN_MOVED_FROM alone (moved out of the trees)   Delete / RmDir
//   IN_DELETE                                      Delete / RmDir
//   IN_ATTRIB                                      Attributes
//   IN_Q_OVERFLOW (the kernel dropped events)      UpdateDir of each root
//
// Never raised: MediaInserted, MediaRemoved, DriveAdd, DriveAddGui, DriveRemoved (a
// mounted disk shows up as folders of the trees), NetShare, NetUnshare,
// ServerDisconnect, UpdateImage and AssocChanged.

namespace {

constexpr quint32 StructureEvents = IN_CREATE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE;
// How long a move out of a folder waits for its other half, which the kernel may hand
// over in the next read.
constexpr int MoveHalfWaitMs = 5;

QByteArray joined(const QByteArray &folder, const QByteArray &name)
{
    if (name.isEmpty())
        return folder;
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

QByteArray withSlash(QByteArray folder)
{
    if (!folder.endsWith('/'))
        folder.append('/');
    return folder;
}

bool within(const QByteArray &path, const QByteArray &folderWithSlash)
{
    return withSlash(path).startsWith(folderWithSlash);
}

std::optional<QString> decoded(const QByteArray &path)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(path);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

} // namespace

quint32 InotifyTreeWatcher::inotifyMaskFor(quint32 shellEventMask)
{
    quint32 mask = StructureEvents | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;
    // A new file's creation is told when its writer closes it.
    if (shellEventMask & (ShellEvent::UpdateItem | ShellEvent::Create))
        mask |= IN_CLOSE_WRITE;
    if (shellEventMask & ShellEvent::Attributes)
        mask |= IN_ATTRIB;
    return mask;
}

InotifyTreeWatcher::InotifyTreeWatcher(int inotifyFd, const ShellWatch &watch, Sink sink, int maxWatches)
    : m_fd(inotifyFd), m_watch(watch), m_sink(std::move(sink)), m_maxWatches(maxWatches),
      m_inotifyMask(inotifyMaskFor(watch.eventMask))
{
    for (const QString &root : watch.roots) {
        QByteArray bytes = root.toUtf8();
        while (bytes.size() > 1 && bytes.endsWith('/'))
            bytes.chop(1);
        m_roots.append(bytes);
    }
    for (const QString &folder : watch.excludedFolders)
        m_excluded.append(withSlash(folder.toUtf8()));
    if (watch.localDisksOnly) {
        for (const QByteArray &point : LocalDisks::nonLocalMountPoints())
            m_excluded.append(withSlash(point));
    }
}

void InotifyTreeWatcher::run(const std::atomic<bool> &stopping, int wakeFd)
{
    m_stopping = &stopping;
    for (const QByteArray &root : m_roots) {
        // A root on a file system left out (or below an excluded folder) is not watched either.
        if (!stopping && mayWatchFolder(root, QByteArray()))
            watchTree(root, false);
    }
    if (stopping)
        return;
    m_sink.ready(int(m_folderOf.size()));

    alignas(inotify_event) char buffer[64 * 1024];
    while (!stopping) {
        if (!waitForInput(-1, wakeFd))
            continue;
        for (;;) {
            const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
            if (length > 0) {
                handleEvents(buffer, length);
            } else if (length < 0 && errno == EINTR) {
                continue;
            } else if (length < 0 && errno != EAGAIN) {
                qCWarning(lcPlatform) << "Reading the file-system notifications failed:" << std::strerror(errno);
                flush();
                return;
            }
            // A move out of a folder is told only when its other half cannot follow.
            if (length <= 0 && m_pendingMove && !stopping && waitForInput(MoveHalfWaitMs, wakeFd))
                continue;
            if (length <= 0)
                break;
        }
        m_scanned.clear();
        finishPendingMove();
        flush();
    }
}

bool InotifyTreeWatcher::waitForInput(int timeoutMs, int wakeFd) const
{
    pollfd fds[2] = {{m_fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeoutMs);
    return ready > 0 && (fds[0].revents & POLLIN) && !*m_stopping;
}

bool InotifyTreeWatcher::mayWatchFolder(const QByteArray &path, const QByteArray &name) const
{
    if (m_watch.skipHiddenFolders && name.startsWith('.'))
        return false;
    for (const QByteArray &excluded : m_excluded) {
        if (within(path, excluded))
            return false;
    }
    return true;
}

int InotifyTreeWatcher::watchFolder(const QByteArray &path, bool followLink)
{
    if (m_limitReached)
        return -1;
    int wd = -1;
    if (m_maxWatches > 0 && m_folderOf.size() >= m_maxWatches) {
        errno = ENOSPC;
    } else {
        wd = ::inotify_add_watch(m_fd, path.constData(), followLink ? m_inotifyMask & ~IN_DONT_FOLLOW : m_inotifyMask);
    }
    if (wd >= 0) {
        m_folderOf.insert(wd, path);
        return wd;
    }
    if (errno == ENOSPC) {
        m_limitReached = true;
        qCWarning(lcPlatform) << "The system's limit of inotify watches was reached at" << m_folderOf.size()
                              << "watched folders; the folders beyond it are not watched";
        m_sink.limitReached(int(m_folderOf.size()));
    } else if (errno != ENOENT && errno != ENOTDIR) {
        qCInfo(lcPlatform) << "A folder cannot be watched:" << std::strerror(errno);
    }
    return -1;
}

// Watches every folder of the tree. With reportContents (a folder just made) what lies in
// it already is told as made, since it came before the watch could see it.
void InotifyTreeWatcher::watchTree(const QByteArray &root, bool reportContents)
{
    QList<QByteArray> folders{root};
    while (!folders.isEmpty() && !*m_stopping && !m_limitReached) {
        const QByteArray folder = folders.takeLast();
        // A tree's own root may be a link to its folder; links below it are not followed,
        // so that no folder is watched twice and no loop is walked.
        if (watchFolder(folder, folder == root) < 0)
            continue;
        DIR *dir = ::opendir(folder.constData());
        if (!dir)
            continue;
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            const QByteArray path = joined(folder, name);
            bool isFolder = entry->d_type == DT_DIR;
            if (entry->d_type == DT_UNKNOWN) {
                struct stat info;
                isFolder = ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
            }
            if (reportContents) {
                report(isFolder ? ShellEvent::MkDir : ShellEvent::Create, path);
                m_scanned.insert(path);
            }
            if (isFolder && mayWatchFolder(path, name))
                folders.append(path);
        }
        ::closedir(dir);
    }
}

void InotifyTreeWatcher::handleEvents(const char *buffer, qsizetype length)
{
    for (qsizetype at = 0; at + qsizetype(sizeof(inotify_event)) <= length;) {
        const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
        const QByteArray name = event->len > 0 ? QByteArray(event->name) : QByteArray();
        handleEvent(event->wd, event->mask, event->cookie, name);
        at += qsizetype(sizeof(inotify_event)) + event->len;
    }
}

void InotifyTreeWatcher::handleEvent(int wd, quint32 mask, quint32 cookie, const QByteArray &name)
{
    if (mask & IN_Q_OVERFLOW) {
        finishPendingMove();
        qCWarning(lcPlatform) << "The kernel dropped file-system notifications; the watched trees are told as changed";
        for (const QByteArray &root : m_roots)
            report(ShellEvent::UpdateDir, root);
        return;
    }
    if (mask & IN_IGNORED) {
        m_folderOf.remove(wd);
        return;
    }
    // A move out waits for nothing more: its folder's watches go before this event is read.
    const bool secondHalf = (mask & IN_MOVED_TO) && m_pendingMove && m_pendingMove->cookie == cookie;
    if (!secondHalf)
        finishPendingMove();
    const auto folder = m_folderOf.constFind(wd);
    if (folder == m_folderOf.constEnd())
        return;
    const QByteArray path = joined(*folder, name);
    const bool isFolder = mask & IN_ISDIR;

    if (mask & IN_MOVED_TO) {
        if (secondHalf) {
            const PendingMove from = *std::exchange(m_pendingMove, std::nullopt);
            if (!from.isFolder) {
                m_creating.remove(from.path);
                report(ShellEvent::RenameItem, from.path, path);
            } else if (mayWatchFolder(path, name)) {
                folderRenamed(from.path, path);
                report(ShellEvent::RenameFolder, from.path, path);
            } else {
                forgetTree(from.path);
                report(ShellEvent::RmDir, from.path);
            }
            return;
        }
        if (isFolder) {
            if (mayWatchFolder(path, name))
                watchTree(path, false);
            report(ShellEvent::MkDir, path);
        } else {
            report(ShellEvent::Create, path);
        }
        return;
    }
    if (mask & IN_MOVED_FROM) {
        m_pendingMove = PendingMove{cookie, path, isFolder};
    } else if (mask & IN_CREATE) {
        if (m_scanned.remove(path))
            return;
        if (isFolder) {
            report(ShellEvent::MkDir, path);
            if (mayWatchFolder(path, name))
                watchTree(path, true);
            return;
        }
        // A file gone or renamed by the time this is read was most likely written and
        // closed already: its close follows in the queue.
        struct stat info;
        const bool openedForWriting =
            ::lstat(path.constData(), &info) != 0 || (S_ISREG(info.st_mode) && info.st_nlink == 1);
        if (openedForWriting && (m_watch.eventMask & ShellEvent::Create))
            m_creating.insert(path, true);
        else
            report(ShellEvent::Create, path);
    } else if (mask & IN_CLOSE_WRITE) {
        if (m_creating.remove(path))
            report(ShellEvent::Create, path);
        else
            report(ShellEvent::UpdateItem, path);
    } else if (mask & IN_DELETE) {
        m_creating.remove(path);
        report(isFolder ? ShellEvent::RmDir : ShellEvent::Delete, path);
    } else if (mask & IN_ATTRIB) {
        report(ShellEvent::Attributes, path);
    }
}

void InotifyTreeWatcher::finishPendingMove()
{
    if (!m_pendingMove)
        return;
    const PendingMove moved = *std::exchange(m_pendingMove, std::nullopt);
    m_creating.remove(moved.path);
    if (moved.isFolder) {
        forgetTree(moved.path);
        report(ShellEvent::RmDir, moved.path);
    } else {
        report(ShellEvent::Delete, moved.path);
    }
}

void InotifyTreeWatcher::folderRenamed(const QByteArray &from, const QByteArray &to)
{
    const QByteArray fromSlash = withSlash(from);
    for (auto it = m_folderOf.begin(); it != m_folderOf.end(); ++it) {
        if (it.value() == from)
            it.value() = to;
        else if (it.value().startsWith(fromSlash))
            it.value() = withSlash(to) + it.value().mid(fromSlash.size());
    }
}

void InotifyTreeWatcher::forgetTree(const QByteArray &folder)
{
    const QByteArray slash = withSlash(folder);
    for (auto it = m_folderOf.begin(); it != m_folderOf.end();) {
        if (it.value() == folder || it.value().startsWith(slash)) {
            ::inotify_rm_watch(m_fd, it.key());
            it = m_folderOf.erase(it);
        } else {
            ++it;
        }
    }
}

void InotifyTreeWatcher::report(quint32 event, const QByteArray &path1, const QByteArray &path2)
{
    if (!(m_watch.eventMask & event))
        return;
    const std::optional<QString> first = decoded(path1);
    const std::optional<QString> second = decoded(path2);
    if (!first || !second) {
        qCInfo(lcPlatform) << "A change to a file whose name is not valid UTF-8 was left out";
        return;
    }
    m_out.push_back(ShellChange{event, *first, *second});
}

void InotifyTreeWatcher::flush()
{
    if (m_out.empty())
        return;
    m_sink.changes(std::exchange(m_out, {}));
}
