#pragma once

#include "DataImport.h"
#include "DataMaintenance.h"

#include "BackgroundWork.h"

#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QVector>

#include <atomic>

// Runs "Import Data" into the history in use: the other history is read (container and
// journal) and the stored copies copied on a thread of their own; the rows are added to the
// table, in batches, on the thread that started it, where file-like rows get their icons.
// An import that stops keeps the rows added so far.
class DataImportJob : public QObject
{
    Q_OBJECT

public:
    struct Report
    {
        int total = 0;    // rows of the other history; 0 when it could not be read
        int imported = 0; // rows added
        QList<qint64> ids;
        QStringList refused;                    // "row n, caption: reason", logged too
        QList<QPair<QString, QString>> renamed; // stored names that were taken: old, new
        QString error;                          // why the import stopped early; empty when it went through
        int stoppedAtRow = 0;                   // 1-based row it stopped at, 0 when it did not
        bool cancelled = false;
    };

    explicit DataImportJob(DataMaintenanceContext context, QObject *parent = nullptr);

    bool isRunning() const { return m_running; }
    // Starts importing from another data folder (ending with "/"), whose refusal() the
    // caller has asked already; false when an import runs. Without an event loop it runs to
    // its end before this returns.
    bool start(const QString &fromFolder);
    // Stops after the row being copied; the rows added so far stay.
    void cancel() { m_cancelled = true; }
    const Report &report() const { return m_report; }

    // What the report says, for a message or a log.
    static QString summary(const Report &report);

signals:
    void progress(int done, int total);
    void finished();

private:
    void work(const QString &fromFolder, const QString &dataFolder);
    void addPending();
    void end();

    DataMaintenanceContext m_context;
    bool m_running = false;
    bool m_inBackground = false;
    bool m_tableReplaced = false; // by another history while importing
    std::atomic_bool m_cancelled = false;
    Report m_report;

    QMutex m_lock; // guards what the importing thread hands over
    QVector<DataImport::ImportedRow> m_pending;
    int m_done = 0;
    int m_total = 0;
    Report m_workerReport; // total, refusals, renames, error and where it stopped

    BackgroundWork m_work{*this}; // last: going first, it waits for the importing thread
};
