/*
 * Drives an import across two threads. start() hands work() to a background thread, which reads
 * the other history, has RowImporter copy row by row and parks finished rows in m_pending. A
 * handover queues addPending() on the job's own thread, where the table and the icons are changed.
 * end() runs once work() is through, collects what is left, merges the two reports and emits
 * finished(). Where no background work is possible, the same steps run one after another inside
 * start().
 */
#include "DataImportJob.h"

#include "ContainerStore.h"
#include "DataFolders.h"
#include "ItemIcons.h"
#include "ItemTable.h"

#include "common/Logging.h"
#include "common/Translate.h"
#include "common/TuckloError.h"

#include <QMutexLocker>
#include <QScopeGuard>

namespace {

constexpr int BatchRows = 500;

// A caption of the other history as a log line may show it: control characters as "?".
QString printable(const QString &caption)
{
    QString text = caption.left(200);
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('?');
    }
    return text;
}
} // namespace

DataImportJob::DataImportJob(DataMaintenanceContext context, QObject *parent)
    : QObject(parent), m_context(std::move(context))
{
    // Rows meant for the history the import started in never go into another one.
    connect(&m_context.table, &ItemTable::tableReset, this, [this] {
        if (m_running) {
            m_tableReplaced = true;
            m_cancelled = true;
        }
    });
}

bool DataImportJob::start(const QString &fromFolder)
{
    if (m_running)
        return false;
    m_running = true;
    m_tableReplaced = false;
    m_cancelled = false;
    m_report = {};
    m_workerReport = {};
    m_pending.clear();
    m_done = m_total = 0;
    m_inBackground = BackgroundWork::possible();
    // Both paths are copied into the lambda, so a switch of data folder during the import does not
    // redirect the copies.
    auto work = [this, from = DataFolders::withTrailingSlash(fromFolder), data = m_context.folders.dataFolder] {
        this->work(from, data);
    };
    if (!m_inBackground) {
        work();
        end();
        return true;
    }
    m_work.start(std::move(work), [this] { end(); });
    return true;
}

void DataImportJob::work(const QString &fromFolder, const QString &dataFolder)
{
    Report report;
    StoredTable table;
    try {
        table = readStoredTable(fromFolder + DataFolders::settingsSubfolder());
    } catch (const TuckloError &error) {
        report.error = TranslateText(QStringLiteral("The history in %1 cannot be read, so nothing was imported: %2"))
                           .arg(fromFolder, error.message());
        QMutexLocker locker(&m_lock);
        m_workerReport = report;
        return;
    }
    report.total = int(table.rows.size());
    DataImport::RowImporter importer(fromFolder, dataFolder, m_context.isLinkOrAddress);
    QVector<DataImport::ImportedRow> batch;
    const auto handOver = [&](int done) {
        QMutexLocker locker(&m_lock);
        m_pending += std::exchange(batch, {});
        m_done = done;
        m_total = report.total;
        // In the foreground no call is queued; the rows pile up until end() takes them.
        if (m_inBackground)
            QMetaObject::invokeMethod(this, &DataImportJob::addPending, Qt::QueuedConnection);
    };
    for (int row = 0; row < report.total; ++row) {
        if (m_cancelled) {
            report.cancelled = true;
            // This row has not been touched: a cancel seen at index 7 reports item 8, with 7 rows
            // done.
            report.stoppedAtRow = row + 1;
            break;
        }
        const ItemRecord &stored = table.rows[row];
        try {
            QString refused;
            std::optional<DataImport::ImportedRow> imported = importer.import(stored, refused);
            if (!imported) {
                report.refused << QStringLiteral("row %1, %2: %3").arg(row + 1).arg(printable(stored.caption), refused);
                qCWarning(lcStore, "Import: row %d of %s was refused: %s", row + 1, qPrintable(fromFolder),
                          qPrintable(refused));
                continue;
            }
            if (imported->record.caption != stored.caption)
                report.renamed.append({stored.caption, imported->record.caption});
            batch.append(std::move(*imported));
        } catch (const TuckloError &error) {
            report.error = error.message();
            report.stoppedAtRow = row + 1;
            break;
        }
        if (batch.size() >= BatchRows)
            handOver(row + 1);
    }
    // Runs even with an empty batch, so that the last count gets across: a stop at item 8 gives 7,
    // a full run the total. Its lock is released on return; otherwise the one below would
    // deadlock, as this QMutex is not recursive.
    handOver(report.stoppedAtRow > 0 ? report.stoppedAtRow - 1 : report.total);
    QMutexLocker locker(&m_lock);
    m_workerReport = report;
}

void DataImportJob::addPending()
{
    QVector<DataImport::ImportedRow> rows;
    int done = 0, total = 0;
    {
        QMutexLocker locker(&m_lock);
        // Swapping keeps the lock short: the importing thread can hand over more while these rows
        // are added.
        rows.swap(m_pending);
        done = m_done;
        total = m_total;
    }
    if (!rows.isEmpty() && !m_tableReplaced) {
        ContainerStore *store = m_context.containerStore();
        if (store)
            store->holdChanges();
        // The guard ends the hold on the store on every way out, an exception included.
        const auto release = qScopeGuard([store] {
            if (store)
                store->releaseChanges();
        });
        for (DataImport::ImportedRow &row : rows) {
            if (!row.iconPath.isEmpty())
                row.record.contentType = m_context.icons.AddItemIcon(row.iconPath);
            m_report.ids.append(m_context.table.append(std::move(row.record)));
        }
    }
    if (total > 0)
        emit progress(done, total);
}

void DataImportJob::end()
{
    // Must come before m_report is replaced, so that the ids of the last rows are kept. An
    // addPending() still queued finds the list empty and adds nothing.
    addPending();
    {
        QMutexLocker locker(&m_lock);
        const QList<qint64> ids = m_report.ids;
        m_report = m_workerReport;
        m_report.ids = ids;
    }
    m_report.imported = int(m_report.ids.size());
    // The table reset also set the cancel flag; clearing cancelled here makes summary() give the
    // error instead of reporting a cancel.
    if (m_tableReplaced) {
        m_report.cancelled = false;
        m_report.error = TranslateText(QStringLiteral("another history was loaded while importing"));
        if (m_report.stoppedAtRow == 0)
            m_report.stoppedAtRow = m_report.total;
    }
    // Cleared before the signal so that a slot of finished() can start the next import.
    m_running = false;
    emit finished();
}

QString DataImportJob::summary(const Report &report)
{
    // Replaced below by the error alone when there is no stop row, as after a history that could
    // not be read.
    QString text =
        TranslateText(QStringLiteral("%1 of %2 items were imported.")).arg(report.imported).arg(report.total);
    if (report.cancelled)
        text += QLatin1Char(' ')
            + TranslateText(QStringLiteral("The import was cancelled at item %1.")).arg(report.stoppedAtRow);
    else if (!report.error.isEmpty() && report.stoppedAtRow > 0)
        text += QLatin1Char(' ')
            + TranslateText(QStringLiteral("The import stopped at item %1: %2"))
                  .arg(report.stoppedAtRow)
                  .arg(report.error);
    else if (!report.error.isEmpty())
        text = report.error;
    if (!report.refused.isEmpty())
        text += QLatin1Char('\n') + TranslateText(QStringLiteral("Refused:")) + QLatin1Char('\n')
            + report.refused.join(QLatin1Char('\n'));
    return text;
}
