#include "ContainerStore.h"

#include "BackgroundWork.h"
#include "ContainerCodec.h"
#include "ContainerPrefetch.h"
#include "common/AtomicFile.h"
#include "common/DamagedFiles.h"
#include "common/Logging.h"
#include "common/Translate.h"
#include "common/TuckloError.h"
#include "common/UserNotices.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {
const QString ContainerName = QStringLiteral("ClipboardContainer.stm");
const QString JournalName = QStringLiteral("ClipboardContainer.journal");

// A batch holding this many characters of content is written on a thread of its own.
constexpr qsizetype BackgroundBatchChars = 512 * 1024;

qsizetype contentChars(const QVector<JournalOp> &ops)
{
    qsizetype chars = 0;
    for (const JournalOp &op : ops)
        chars += op.record.theContent.approximateSize();
    return chars;
}

// Where the rows' contents lie in a container just written, and that file opened for
// reading them.
struct WrittenContents
{
    std::shared_ptr<const ContentSource> source;
    QVector<RecordCodec::ContentSpan> spans;
};

// Writes a whole container to path and syncs it; the caller puts it in place. The number
// of bytes written, or -1 with the reason in error (and nothing left behind).
qint64 writeSyncedContainer(const QString &path, const QVector<ItemRecord> &rows, qint64 nextId, quint64 generation,
                            QString &error, WrittenContents &written)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = file.errorString();
        return -1;
    }
    qint64 bytes = 0;
    const auto sink = [&file, &bytes](const char *data, qsizetype size) {
        bytes += size;
        return file.write(data, size) == size;
    };
    try {
        if (!ContainerCodec::writeContainer(sink, rows, nextId, generation, itemTableFields(), &written.spans)
            || !file.flush()) {
            error = file.errorString();
        } else if (::fsync(file.handle()) != 0) {
            error = QString::fromLocal8Bit(std::strerror(errno));
        } else {
            // Opened before it is renamed into place: the same file whatever the name.
            written.source = ContainerCodec::openContentSource(path);
            return bytes;
        }
    } catch (const TuckloError &failure) {
        error = failure.message();
    }
    file.close();
    QFile::remove(path);
    return -1;
}
} // namespace

QRecursiveMutex &containerLock()
{
    static QRecursiveMutex lock;
    return lock;
}

struct ContainerStore::Private
{
    Private(ItemTable &t, const QString &f, UserNotices *n) : table(t), folder(f), notices(n) {}

    ItemTable &table;
    QString folder;
    UserNotices *notices;
    quint64 generation = 0;
    qint64 containerBytes = 0;
    qint64 minimumJournalBytes = 1 << 20;
    ContainerJournal journal;
    int holdDepth = 0;
    QVector<JournalOp> pending;
    bool following = true; // false while the store itself fills the table
    bool compactionQueued = false;
    QObject context; // owns the signal connections and queued calls
    // Large batches go to the journal here, whole containers are written there.
    BackgroundWork appending{context};
    BackgroundWork folding{context};
    qint64 changeCount = 0; // tells a fold whether the table changed while it ran
    int foldsCutShort = 0;  // folds in a row that changes made useless
    QList<std::function<void()>> writtenWaiters;
    // Writing fails: the changes since the last write are in the table only.
    bool unwritten = false;
    QTimer retryTimer;
    int firstRetryMs = 1000;
    int longestRetryMs = 60000;
    int nextRetryMs = 0;

    qint64 compactionThreshold() const { return std::max(minimumJournalBytes, containerBytes / 4); }
};

ContainerStore::ContainerStore(ItemTable &table, const QString &settingsFolder, UserNotices *notices)
    : d(std::make_unique<Private>(
        table, settingsFolder.endsWith(QLatin1Char('/')) ? settingsFolder : settingsFolder + QLatin1Char('/'), notices))
{
    d->retryTimer.setSingleShot(true);
    QObject::connect(&d->retryTimer, &QTimer::timeout, &d->context, [this] { retryWriting(); });
    attach();
}

ContainerStore::~ContainerStore()
{
    // The last try; whoever would be told may be gone already, so a failure is only logged.
    d->notices = nullptr;
    finishBackgroundWork();
    d->holdDepth = 0;
    if (d->unwritten)
        saveContainer();
    else
        writePending();
    finishBackgroundWork();
}

QString ContainerStore::unwrittenEpisode()
{
    return QStringLiteral("history-unwritten");
}

bool ContainerStore::writingFails() const
{
    return d->unwritten;
}

void ContainerStore::setWriteRetryPauses(int firstMs, int longestMs)
{
    d->firstRetryMs = firstMs;
    d->longestRetryMs = std::max(firstMs, longestMs);
}

QString ContainerStore::containerPath() const
{
    return d->folder + ContainerName;
}

QString ContainerStore::journalPath() const
{
    return d->folder + JournalName;
}

void ContainerStore::setCompactionThreshold(qint64 minimumJournalBytes)
{
    d->minimumJournalBytes = minimumJournalBytes;
}

void ContainerStore::attach()
{
    QObject::connect(&d->table, &ItemTable::rowAppended, &d->context, [this](qint64 id) { onAppendedOrChanged(id); });
    QObject::connect(&d->table, &ItemTable::rowChanged, &d->context, [this](qint64 id) { onAppendedOrChanged(id); });
    QObject::connect(&d->table, &ItemTable::rowDeleted, &d->context, [this](qint64 id) { onDeleted(id); });
    QObject::connect(&d->table, &ItemTable::tableReset, &d->context, [this] { onReset(); });
}

ContainerLoadResult ContainerStore::load(ContainerPrefetch *prefetch)
{
    finishBackgroundWork();
    QMutexLocker lock(&containerLock());
    d->following = false;
    d->journal.close();
    d->pending.clear();
    const auto resume = qScopeGuard([this] { d->following = true; });

    ContainerLoadResult result;
    const bool hasJournal = QFileInfo::exists(journalPath());
    if (!QFileInfo::exists(containerPath())) {
        d->table.clear();
        d->generation = 0;
        d->containerBytes = 0;
        // A journal without its container extends nothing that is left: keep it aside.
        if (hasJournal) {
            result.outcome = ContainerLoadResult::Outcome::Damaged;
            result.movedAsidePath = moveDamagedFileAside(journalPath());
        }
        return result;
    }

    ContainerCodec::Contents contents;
    try {
        std::optional<ContainerCodec::Contents> read;
        if (prefetch)
            read = prefetch->take(containerPath(), d->containerBytes);
        contents = read ? std::move(*read) : ContainerCodec::readContainerFile(containerPath(), &d->containerBytes);
    } catch (const TuckloError &) {
        d->table.clear();
        d->generation = 0;
        d->containerBytes = 0;
        result.outcome = ContainerLoadResult::Outcome::Damaged;
        result.movedAsidePath = moveDamagedFileAside(containerPath());
        if (hasJournal)
            moveDamagedFileAside(journalPath());
        return result;
    }
    d->generation = contents.generation;
    result.outcome = contents.sameLayout ? ContainerLoadResult::Outcome::Loaded : ContainerLoadResult::Outcome::Adopted;

    // What the journal adds, and whether it must be folded in now. A container of an older
    // version is rewritten in the current one at once, in the background.
    bool journalUsable = false;
    bool fold = !contents.sameLayout;
    const bool olderVersion = contents.version != ContainerCodec::FormatVersion;
    if (hasJournal) {
        try {
            const JournalCodec::Contents journal = JournalCodec::decode(readWholeFile(journalPath()));
            // The journal is cut back to its last whole batch below; the cut bytes stay
            // examinable in a copy.
            if (journal.tornTail) {
                const QString copy = copyDamagedFileAside(journalPath());
                qCWarning(lcStore).noquote() << "The item journal ended in an incomplete batch; it was copied to"
                                             << QFileInfo(copy).fileName() << "before being cut";
            }
            if (journal.generation == contents.generation) {
                applyJournalOps(contents.rows, contents.nextId, journal.ops);
                // A journal of an older version takes no appends in the current one.
                journalUsable = journal.version == JournalCodec::FormatVersion
                    && d->journal.openExisting(journalPath(), journal.validLength);
                fold = fold || !journal.ops.isEmpty();
            } else if (journal.generation > contents.generation) {
                throw TuckloError(QStringLiteral("The journal belongs to another container."));
            }
            // An older journal is already part of the container (a fold cut short).
        } catch (const TuckloError &) {
            d->journal.close();
            result.outcome = ContainerLoadResult::Outcome::Damaged;
            result.containerKept = true;
            result.movedAsidePath = moveDamagedFileAside(journalPath());
        }
    }

    if (contents.sameLayout) {
        d->table.adopt(std::move(contents.rows), contents.nextId);
    } else {
        // AdoptStoredTable: common columns by name, new IDs in stored order.
        d->table.clear();
        for (ItemRecord &row : contents.rows)
            d->table.append(std::move(row));
    }

    if (!contents.sameLayout || (fold && !journalUsable)) {
        saveContainer();
    } else {
        if (!journalUsable && !d->journal.create(journalPath(), d->generation))
            d->journal.close();
        // The journal's changes are safe where they are; fold them in when the program is
        // idle rather than make the start wait for a full rewrite.
        if (fold || olderVersion)
            queueFold(olderVersion);
    }
    return result;
}

bool ContainerStore::writeContainerFile(quint64 generation, QString &error)
{
    WrittenContents written;
    const qint64 bytes =
        writeSyncedContainer(temporaryContainerPath(), d->table.rows(), d->table.nextId(), generation, error, written);
    if (bytes < 0 || !putContainerInPlace(bytes, error))
        return false;
    d->table.keepContentsIn(written.source, written.spans);
    return true;
}

QString ContainerStore::temporaryContainerPath() const
{
    // Named as every unfinished file is, so that one a kill left behind is never counted
    // as part of the history.
    return containerPath() + QStringLiteral(".partial");
}

bool ContainerStore::putContainerInPlace(qint64 bytes, QString &error)
{
    try {
        replaceWithTemporary(temporaryContainerPath(), containerPath());
    } catch (const TuckloError &failure) {
        error = failure.message();
        return false;
    }
    d->containerBytes = bytes;
    return true;
}

bool ContainerStore::saveContainer()
{
    finishBackgroundWork();
    QMutexLocker lock(&containerLock());
    const quint64 next = d->generation + 1;
    QString error;
    if (!writeContainerFile(next, error)) {
        // The journal still holds what reached it, the table the rest; no waiting here; the
        // next try comes from the timer.
        writingFailed(error);
        tellWritten();
        return false;
    }
    d->generation = next;
    d->pending.clear();
    d->foldsCutShort = 0;
    startJournal();
    writingWorks();
    tellWritten();
    return true;
}

void ContainerStore::startJournal()
{
    // The old journal is part of the new container now; readers that still see it compare
    // generations and leave it out.
    if (!d->journal.create(journalPath(), d->generation)) {
        qCWarning(lcStore) << "Cannot start a new item journal; the next change rewrites the container";
        d->journal.close();
    }
}

void ContainerStore::fold()
{
    // A table that keeps changing while a fold runs is folded here, as it is without an
    // event loop, so that the journal never grows without end.
    if (BackgroundWork::possible() && d->foldsCutShort < 2)
        foldInBackground();
    else
        saveContainer();
}

void ContainerStore::foldInBackground()
{
    if (d->appending.busy() || d->folding.busy() || d->unwritten)
        return; // the end of the work in progress looks again; a failing disk has its retries
    const quint64 next = d->generation + 1;
    const qint64 changesAtStart = d->changeCount;
    const QString temporary = temporaryContainerPath();
    auto bytes = std::make_shared<qint64>(-1);
    auto error = std::make_shared<QString>();
    auto written = std::make_shared<WrittenContents>();
    // The rows are shared, not copied: a change meanwhile detaches the table's own.
    auto write = [rows = d->table.rows(), nextId = d->table.nextId(), next, temporary, bytes, error, written] {
        *bytes = writeSyncedContainer(temporary, rows, nextId, next, *error, *written);
    };
    auto end = [this, next, changesAtStart, bytes, error, written] {
        // The open file holds exactly the rows as they still are: read contents from it,
        // whatever becomes of its name.
        if (*bytes >= 0 && d->changeCount == changesAtStart && d->generation + 1 == next && !d->appending.busy())
            d->table.keepContentsIn(written->source, written->spans);
        endFold(next, changesAtStart, *bytes, *error);
    };
    d->folding.start(std::move(write), std::move(end));
}

void ContainerStore::endFold(quint64 generation, qint64 changesAtStart, qint64 bytes, const QString &error)
{
    if (bytes < 0) {
        writingFailed(error);
        tellWritten();
        return;
    }
    if (d->changeCount != changesAtStart || d->generation + 1 != generation || d->appending.busy()) {
        // What changed meanwhile is in the journal only; the next fold takes it in.
        QFile::remove(temporaryContainerPath());
        ++d->foldsCutShort;
        scheduleCompaction();
        if (d->holdDepth == 0)
            writePending();
        return;
    }
    QMutexLocker lock(&containerLock());
    QString placeError;
    if (!putContainerInPlace(bytes, placeError)) {
        writingFailed(placeError);
        tellWritten();
        return;
    }
    d->generation = generation;
    d->foldsCutShort = 0;
    d->pending.clear(); // nothing changed since the fold began: they are in the container
    startJournal();
    writingWorks();
    tellWritten();
}

void ContainerStore::finishBackgroundWork()
{
    // An ending may start the next work (the changes that waited for it).
    while (d->appending.busy() || d->folding.busy()) {
        d->appending.finish();
        d->folding.finish();
    }
}

void ContainerStore::whenWritten(std::function<void()> done)
{
    if (allWritten())
        done();
    else
        d->writtenWaiters.append(std::move(done));
}

bool ContainerStore::allWritten() const
{
    return !d->appending.busy() && (d->pending.isEmpty() || d->unwritten);
}

void ContainerStore::tellWritten()
{
    if (!allWritten())
        return;
    const auto waiters = std::exchange(d->writtenWaiters, {});
    for (const auto &done : waiters)
        done();
}

void ContainerStore::writingFailed(const QString &reason)
{
    qCWarning(lcStore).noquote() << "Cannot write the item container in" << d->folder << "-" << reason;
    if (!d->unwritten) {
        d->unwritten = true;
        d->nextRetryMs = d->firstRetryMs;
        if (d->notices)
            d->notices->troubleBegins(
                unwrittenEpisode(),
                TranslateText(QStringLiteral("Tucklo cannot write its history to %1 (%2). New items are kept in "
                                             "memory only until writing works again; Tucklo keeps trying."))
                    .arg(QDir::toNativeSeparators(d->folder), reason));
    }
    if (!d->retryTimer.isActive()) {
        d->retryTimer.start(d->nextRetryMs);
        d->nextRetryMs = std::min(d->nextRetryMs * 2, d->longestRetryMs);
    }
}

void ContainerStore::writingWorks()
{
    if (!d->unwritten)
        return;
    d->unwritten = false;
    d->retryTimer.stop();
    qCInfo(lcStore) << "The item container can be written again";
    if (d->notices)
        d->notices->troubleEnds(
            unwrittenEpisode(),
            TranslateText(QStringLiteral("Tucklo can write its history again; the items kept in memory are saved.")));
}

void ContainerStore::retryWriting()
{
    if (d->unwritten)
        saveContainer(); // the whole table: every change kept in memory
}

void ContainerStore::holdChanges()
{
    ++d->holdDepth;
}

void ContainerStore::releaseChanges()
{
    if (d->holdDepth == 0)
        return;
    if (--d->holdDepth == 0)
        writePending();
}

void ContainerStore::compactIfWorthIt()
{
    if (d->appending.busy())
        return; // its end looks again
    QMutexLocker lock(&containerLock());
    if (d->journal.isOpen() && d->journal.size() > d->compactionThreshold())
        fold();
}

void ContainerStore::onAppendedOrChanged(qint64 id)
{
    if (const ItemRecord *row = d->table.findById(id))
        enqueue(JournalOp{JournalOp::Kind::Put, *row});
}

void ContainerStore::onDeleted(qint64 id)
{
    JournalOp op{JournalOp::Kind::Delete, {}};
    op.record.id = id;
    enqueue(std::move(op));
}

void ContainerStore::onReset()
{
    if (!d->following)
        return;
    ++d->changeCount;
    d->pending.clear();
    saveContainer();
}

void ContainerStore::enqueue(JournalOp op)
{
    if (!d->following)
        return;
    ++d->changeCount;
    // A row changed again before it was written is written once, as it stands now: a
    // large item and its first use make one write.
    const auto sameRow = std::find_if(d->pending.rbegin(), d->pending.rend(),
                                      [&op](const JournalOp &waiting) { return waiting.record.id == op.record.id; });
    if (op.kind == JournalOp::Kind::Put && sameRow != d->pending.rend() && sameRow->kind == JournalOp::Kind::Put)
        sameRow->record = std::move(op.record);
    else
        d->pending.append(std::move(op));
    if (d->holdDepth == 0)
        writePending();
}

void ContainerStore::appendInBackground()
{
    auto ops = std::make_shared<QVector<JournalOp>>(std::exchange(d->pending, {}));
    auto appended = std::make_shared<bool>(false);
    // Only this work touches the journal until its ending runs.
    d->appending.start([this, ops, appended] { *appended = d->journal.append(JournalCodec::encodeBatch(*ops)); },
                       [this, appended] {
                           if (!*appended) {
                               qCWarning(lcStore).noquote()
                                   << "Cannot append to the item journal:" << d->journal.errorString();
                               saveContainer(); // the whole table, the changes that waited included
                               return;
                           }
                           scheduleCompaction();
                           if (d->holdDepth == 0 || d->pending.isEmpty())
                               writePending();
                       });
}

void ContainerStore::writePending()
{
    if (d->pending.isEmpty()) {
        tellWritten();
        return;
    }
    if (d->appending.busy())
        return; // these follow when the batch being written is on the disk
    QMutexLocker lock(&containerLock());
    if (d->unwritten) {
        tellWritten(); // kept in memory: the next background try writes the whole table
        return;
    }
    if (!d->journal.isOpen() && BackgroundWork::possible()) {
        fold(); // the whole table, and a journal to go on with
        return;
    }
    if (BackgroundWork::possible() && contentChars(d->pending) >= BackgroundBatchChars) {
        appendInBackground();
        return;
    }
    if (!d->journal.isOpen() || !d->journal.append(JournalCodec::encodeBatch(d->pending))) {
        if (!d->journal.errorString().isEmpty())
            qCWarning(lcStore).noquote() << "Cannot append to the item journal:" << d->journal.errorString();
        saveContainer(); // the whole table, pending changes included
        return;
    }
    d->pending.clear();
    scheduleCompaction();
    tellWritten();
}

void ContainerStore::scheduleCompaction()
{
    const qint64 threshold = d->compactionThreshold();
    if (d->appending.busy() || d->journal.size() <= threshold)
        return;
    // Fold in when the program is idle; without an event loop, once the journal is
    // four times past the threshold.
    if (!BackgroundWork::possible() && d->journal.size() > 4 * threshold) {
        saveContainer();
        return;
    }
    if (!d->compactionQueued) {
        d->compactionQueued = true;
        QMetaObject::invokeMethod(
            &d->context,
            [this] {
                d->compactionQueued = false;
                compactIfWorthIt();
            },
            Qt::QueuedConnection);
    }
}

void ContainerStore::queueFold(bool evenWithoutChanges)
{
    QMetaObject::invokeMethod(
        &d->context,
        [this, evenWithoutChanges] {
            if (!d->appending.busy() && d->journal.isOpen()
                && (evenWithoutChanges || d->journal.size() > JournalCodec::encodeHeader(d->generation).size()))
                fold();
        },
        Qt::QueuedConnection);
}

StoredTable readStoredTable(const QString &settingsFolder)
{
    const QString folder =
        settingsFolder.endsWith(QLatin1Char('/')) ? settingsFolder : settingsFolder + QLatin1Char('/');
    const QString containerPath = folder + ContainerName;
    const QString journalPath = folder + JournalName;
    QMutexLocker lock(&containerLock());
    constexpr int Attempts = 100;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        ContainerCodec::Contents contents;
        if (QFileInfo::exists(containerPath))
            contents = ContainerCodec::readContainerFile(containerPath);
        if (!contents.sameLayout) {
            // Numbered as the program numbers them when it adopts such a container.
            for (qsizetype i = 0; i < contents.rows.size(); ++i)
                contents.rows[i].id = i + 1;
            contents.nextId = contents.rows.size() + 1;
        }
        StoredTable table{std::move(contents.rows), contents.nextId};
        if (!QFileInfo::exists(journalPath))
            return table;
        QByteArray journalBytes;
        try {
            journalBytes = readWholeFile(journalPath);
        } catch (const TuckloError &) {
            continue; // replaced between the test and the read
        }
        const JournalCodec::Contents journal = JournalCodec::decode(journalBytes);
        if (journal.generation < contents.generation)
            return table;
        if (journal.generation == contents.generation) {
            applyJournalOps(table.rows, table.nextId, journal.ops);
            return table;
        }
        QThread::msleep(20); // the program is folding the journal in: read both again
    }
    throw TuckloError(QStringLiteral("The item container in %1 keeps changing; try again.").arg(folder));
}
