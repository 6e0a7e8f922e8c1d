/*
 * Checks the live history without stopping the window: start() copies the items, a background
 * thread runs checkDisk() on the copy, and finish(), back on the starting thread, applies the
 * outcome to the table and icons. As the table may change meanwhile, its signals note new captions
 * for the worker and whether the table was replaced, and finish() looks at the disk again before
 * it deletes an item. The log lines and noted captions are shared under m_lock; m_disk needs no
 * lock, as finish() reads it only after the worker has written it.
 */
#include "DataCheckJob.h"

#include "ContainerStore.h"
#include "DataFolders.h"
#include "ItemFiles.h"
#include "ItemIcons.h"
#include "ItemTable.h"

#include "common/Logging.h"

#include <QFileInfo>
#include <QMutexLocker>

#include <ctime>

namespace {
// Uses the clock that file change times are given in, so that changedSince() can compare the two.
qint64 realTimeNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}
} // namespace

DataCheckJob::DataCheckJob(DataMaintenanceContext context, QObject *parent)
    : QObject(parent), m_context(std::move(context))
{
    m_logTimer.setInterval(50);
    connect(&m_logTimer, &QTimer::timeout, this, &DataCheckJob::flushLog);
    connect(&m_context.table, &ItemTable::rowAppended, this, &DataCheckJob::noteCaption);
    connect(&m_context.table, &ItemTable::rowChanged, this, &DataCheckJob::noteCaption);
    connect(&m_context.table, &ItemTable::tableReset, this, [this] { m_tableReplaced = m_running; });
}

bool DataCheckJob::start(bool zipFolder, int versionsToKeep)
{
    if (m_running)
        return false;
    m_running = true;
    m_tableReplaced = false;
    m_words = DataCheck::Words::translated();
    {
        QMutexLocker locker(&m_lock);
        m_pendingLines.clear();
        m_allLines.clear();
        m_captionsMeanwhile.clear();
    }
    DataCheck::Request request;
    request.dataFolder = m_context.folders.dataFolder;
    request.versionsFolder = m_context.folders.versionsFolder;
    request.zipFolder = zipFolder;
    request.versionsToKeep = versionsToKeep;
    // Read before the items are copied, so that a file made in between counts as new and not as an
    // orphan.
    request.startedAtNs = realTimeNs();
    request.items.reserve(m_context.table.count());
    for (const ItemRecord &row : m_context.table.rows())
        request.items.append({row.id, row.caption, row.contentType});

    m_disk = std::make_unique<DataCheck::DiskOutcome>();
    auto work = [this, request = std::move(request)] {
        DataCheck::Reporting reporting;
        reporting.line = [this](const QString &line) { takeLine(line); };
        reporting.ownedMeanwhile = [this](const QString &name) {
            QMutexLocker locker(&m_lock);
            return m_captionsMeanwhile.contains(name.toCaseFolded());
        };
        *m_disk = DataCheck::checkDisk(request, m_context.trash, m_words, reporting);
    };
    const auto ending = [this] { finish(std::move(*m_disk)); };
    // Without an event loop finished() is emitted before start() returns, so a caller has to be
    // connected beforehand.
    if (!BackgroundWork::possible()) {
        work();
        ending();
        return true;
    }
    m_logTimer.start();
    m_work.start(std::move(work), ending);
    return true;
}

void DataCheckJob::takeLine(const QString &line)
{
    QMutexLocker locker(&m_lock);
    m_pendingLines.append(line);
    m_allLines.append(line);
}

void DataCheckJob::flushLog()
{
    // The lines are taken out under the lock but emitted outside it, so that a slot can neither
    // hold up the worker nor lock m_lock a second time.
    QStringList lines;
    {
        QMutexLocker locker(&m_lock);
        lines.swap(m_pendingLines);
    }
    if (!lines.isEmpty())
        emit logLines(lines);
}

// A noted caption stays for the whole run, even if the row is renamed again: this can only keep a
// file, not remove one.
void DataCheckJob::noteCaption(qint64 id)
{
    if (!m_running)
        return;
    if (const ItemRecord *row = m_context.table.findById(id)) {
        QMutexLocker locker(&m_lock);
        m_captionsMeanwhile.insert(row->caption.toCaseFolded());
    }
}

// Asks the disk as it is now, not the earlier listing. A row that is gone, or a caption unfit as a
// stored name, counts as not come back.
bool DataCheckJob::copyCameBack(qint64 id) const
{
    const ItemRecord *row = m_context.table.findById(id);
    if (!row || row->caption.trimmed().isEmpty() || !isSafeStoredName(row->caption))
        return false;
    const QString plain = m_context.folders.dataFolder + row->caption;
    if (row->contentType == ctFolder)
        return QFileInfo(plain).isDir()
            || QFileInfo::exists(m_context.folders.dataFolder + zippedFolderName(row->caption));
    return QFileInfo(plain).isFile() || QFileInfo::exists(m_context.folders.dataFolder + zippedFileName(row->caption));
}

void DataCheckJob::finish(DataCheck::DiskOutcome disk)
{
    m_logTimer.stop();
    flushLog();
    Report report;
    // The count already includes the items without a copy, so each one spared below is taken off
    // again: 3 items and 2 files give 5, and one returned copy makes it 4.
    report.problems = disk.deletions;
    report.removals = disk.removals;
    report.error = disk.error;
    QStringList lines;

    // Another history was loaded meanwhile (the data folder switched): its rows are not the
    // ones checked, so the table and the icons are left as they are.
    if (m_tableReplaced) {
        report.problems -= int(disk.itemsWithoutCopy.size());
        disk.itemsWithoutCopy.clear();
        if (report.error.isEmpty())
            report.error = m_words.tableReplaced;
        lines << m_words.stopped.arg(m_words.tableReplaced);
    }
    // An item whose copy a capture brought back while the disk was checked stays.
    for (qint64 id : std::as_const(disk.itemsWithoutCopy)) {
        if (copyCameBack(id)) {
            --report.problems;
            continue;
        }
        report.deletedItems.append(id);
    }

    ItemTable &table = m_context.table;
    ContainerStore *store = m_context.containerStore();
    if (store)
        store->holdChanges();
    try {
        table.removeMany(report.deletedItems);
        if (report.error.isEmpty()) {
            // Collected after the removal, so an icon that only deleted items used counts as
            // unused.
            QSet<qint32> used;
            for (const ItemRecord &row : table.rows())
                used.insert(row.contentType);
            const DataCheck::IconOutcome icons =
                DataCheck::checkIcons(m_context.icons.iconList().count(), used, m_words);
            lines << icons.lines;
            if (!icons.removed.isEmpty()) {
                // Types follow the icons to their new places: with icon 8 removed, an item of type
                // 9 becomes 8. Rows that keep their type are not posted.
                for (int row = 0; row < table.count(); ++row) {
                    const qint32 renumbered = icons.renumbered(table.at(row).contentType);
                    if (renumbered == table.at(row).contentType)
                        continue;
                    ItemRecord changed = table.at(row);
                    changed.contentType = renumbered;
                    table.post(changed);
                }
                m_context.icons.removeIcons(icons.removed);
            }
            report.removedIcons = icons.removed;
            report.problems += int(icons.removed.size());
        }
    } catch (const std::exception &error) {
        // Caught here so that the held changes are still released and finished() is still emitted.
        qCWarning(lcStore, "The data check could not finish: %s", error.what());
        report.error = QString::fromLocal8Bit(error.what());
        lines << m_words.stopped.arg(report.error);
    }
    if (store) {
        store->releaseChanges();
        if (report.problems > 0)
            store->saveContainer();
    }
    {
        QMutexLocker locker(&m_lock);
        m_allLines << lines;
        report.log = std::exchange(m_allLines, {});
    }
    if (!lines.isEmpty())
        emit logLines(lines);
    m_report = std::move(report);
    // Cleared before the signal, with the report in place, so that a slot can read it and start
    // the next check.
    m_running = false;
    emit finished();
}
