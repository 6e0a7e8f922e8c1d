#pragma once

#include "platform/ShellChangeSource.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

// The watches of one start of the inotify back end, on a thread of its own: it watches
// every folder of the trees, then reads the kernel's events, turns them into shell changes
// and hands them on in batches, in the order they happened. Paths are kept as the file
// system's bytes; a change to a name that is not valid UTF-8 is left out (and logged).
class InotifyTreeWatcher
{
public:
    struct Sink
    {
        std::function<void(std::vector<ShellChange> changes)> changes;
        std::function<void(int foldersWatched)> ready;
        std::function<void(int foldersWatched)> limitReached;
    };

    // inotifyFd and wakeFd (an eventfd that ends run()) stay the caller's. maxWatches 0
    // leaves the limit to the system.
    InotifyTreeWatcher(int inotifyFd, const ShellWatch &watch, Sink sink, int maxWatches = 0);

    // Sets up the watches, then reads events until stopping is set and wakeFd is written.
    void run(const std::atomic<bool> &stopping, int wakeFd);

    // The inotify events asked for, for the ShellEvent codes of mask.
    static quint32 inotifyMaskFor(quint32 shellEventMask);

private:
    struct PendingMove
    {
        quint32 cookie = 0;
        QByteArray path;
        bool isFolder = false;
    };

    void watchTree(const QByteArray &root, bool reportContents);
    bool mayWatchFolder(const QByteArray &path, const QByteArray &name) const;
    int watchFolder(const QByteArray &path, bool followLink);
    void handleEvents(const char *buffer, qsizetype length);
    void handleEvent(int wd, quint32 mask, quint32 cookie, const QByteArray &name);
    void finishPendingMove();
    void folderRenamed(const QByteArray &from, const QByteArray &to);
    void forgetTree(const QByteArray &folder);
    void report(quint32 event, const QByteArray &path1, const QByteArray &path2 = QByteArray());
    void flush();
    bool waitForInput(int timeoutMs, int wakeFd) const;

    int m_fd;
    ShellWatch m_watch;
    Sink m_sink;
    int m_maxWatches;
    quint32 m_inotifyMask;
    QList<QByteArray> m_roots;
    QList<QByteArray> m_excluded; // folders, each ending in "/"
    QHash<int, QByteArray> m_folderOf;
    // Files created with open() whose writer has not closed them yet: their creation is
    // told when the writer closes them, so that a new file is reported once and whole.
    QHash<QByteArray, bool> m_creating;
    // What the scan of a new folder told: the kernel's own event for it, when the watch
    // came in time to see it, is left out. Forgotten once the kernel's queue is read empty,
    // as such an event is queued before the scan.
    QSet<QByteArray> m_scanned;
    std::optional<PendingMove> m_pendingMove;
    std::vector<ShellChange> m_out;
    const std::atomic<bool> *m_stopping = nullptr;
    bool m_limitReached = false;
};
