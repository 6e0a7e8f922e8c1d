#pragma once

#include "ContainerJournal.h"
#include "ItemTable.h"

#include <QRecursiveMutex>
#include <QString>
#include <functional>
#include <memory>

class ContainerPrefetch;
class UserNotices;

// The container lock: held while the item-table container is read or written. Re-entrant,
// so a save inside a load proceeds.
QRecursiveMutex &containerLock();

// What a load found.
struct ContainerLoadResult
{
    enum class Outcome {
        Missing, // no container: an empty table
        Loaded,  // same column layout: taken over as a whole
        Adopted, // another column layout: common columns copied, rows renumbered
        Damaged, // unreadable or failed its checksum: moved aside, empty table
    };
    Outcome outcome = Outcome::Missing;
    // For Damaged: where the unreadable file now lies. When only the journal was damaged,
    // it is the journal's new path and the table holds what the container held.
    QString movedAsidePath;
    // For Damaged: only the journal was; the table holds the last full save.
    bool containerKept = false;
};

// Keeps the item table of one settings folder on disk: "ClipboardContainer.stm" holds the
// whole table; every change is first appended to a small journal beside it, synced before
// the call returns, and the journal is folded into the container now and then. A reader
// sees container and journal together, so the running program and tucklo-cli agree.
//
// While the event loop runs, a very large change (a copy of many megabytes) is appended,
// and the container rewritten, on a thread of their own, so that the window never waits
// for the disk; whenWritten() tells when such a change is on the disk. Changes made
// meanwhile follow it in order. Without an event loop everything is written at once.
//
// When neither the journal nor the container can be written (a full disk, a read-only
// folder), the changes stay in memory: the user is told once, the store tries again in the
// background with growing pauses (never by waiting on the caller's thread), and once a
// write works the whole table reaches the disk and the user is told so.
class ContainerStore
{
public:
    // Without notices, failures to write are only logged.
    ContainerStore(ItemTable &table, const QString &settingsFolder, UserNotices *notices = nullptr);
    ~ContainerStore();

    // LoadContainer: fills the table from container and journal. A damaged container or
    // journal is moved aside ("...damaged-<date-time>"), never overwritten. A journal with
    // changes is folded into the container at the next idle moment of the event loop; a
    // container of another column layout is adopted and saved at once. A prefetch, when
    // given, saves reading the container again if it read the same, unchanged file.
    ContainerLoadResult load(ContainerPrefetch *prefetch = nullptr);

    // SaveContainer: rewrites the whole container and starts an empty journal. A failure
    // leaves the journal in place, tells the user and schedules the next try. True when saved.
    bool saveContainer();

    // True while changes are kept in memory only, waiting for the disk to take them.
    bool writingFails() const;
    // The pause before the first background try and the longest pause between two (they
    // double in between); 1 s and 60 s unless set.
    void setWriteRetryPauses(int firstMs, int longestMs);
    // The notice episode of a history that cannot be written.
    static QString unwrittenEpisode();

    // While held, changes are collected and written as one batch when released.
    void holdChanges();
    void releaseChanges();

    // Calls done once every change made so far is on the disk, or kept in memory because
    // writing fails (the user is told of that); at once when nothing waits to be written.
    void whenWritten(std::function<void()> done);

    // Folds the journal into the container when it has grown large; cheap otherwise.
    void compactIfWorthIt();
    // The journal is folded in once it exceeds this many bytes or a quarter of the
    // container, whichever is larger (1 MiB unless set).
    void setCompactionThreshold(qint64 minimumJournalBytes);

    QString containerPath() const;
    QString journalPath() const;

private:
    void attach();
    void onAppendedOrChanged(qint64 id);
    void onDeleted(qint64 id);
    void onReset();
    void enqueue(JournalOp op);
    void writePending();
    bool writeContainerFile(quint64 generation, QString &error);
    QString temporaryContainerPath() const;
    bool putContainerInPlace(qint64 bytes, QString &error);
    void appendInBackground();
    void foldInBackground();
    void endFold(quint64 generation, qint64 changesAtStart, qint64 bytes, const QString &error);
    void finishBackgroundWork();
    bool allWritten() const;
    void tellWritten();
    void fold();
    void startJournal();
    void scheduleCompaction();
    void queueFold(bool evenWithoutChanges = false);
    void writingFailed(const QString &reason);
    void writingWorks();
    void retryWriting();

    struct Private;
    std::unique_ptr<Private> d;
};

// Reads a settings folder's container and journal without changing anything (tucklo-cli,
// import). Safe while another process writes them: a journal that belongs to a newer
// container than the one read makes it read again. Throws TuckloError when either cannot
// be read.
struct StoredTable
{
    QVector<ItemRecord> rows;
    qint64 nextId = 1;
};
StoredTable readStoredTable(const QString &settingsFolder);
