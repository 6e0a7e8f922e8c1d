#pragma once

#include "DataCheck.h"
#include "DataMaintenance.h"

#include "BackgroundWork.h"

#include <QMutex>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

// Runs "Check Data" on the history in use: the disk steps on a thread of their own, with
// the log told as it fills; then, on the thread that started it, the items without a
// stored copy are deleted, the unused icons removed and the container saved. The table
// stays the user-interface thread's throughout: the check works from a copy of the items,
// and what is added meanwhile is never taken for an orphan.
class DataCheckJob : public QObject
{
    Q_OBJECT

public:
    struct Report
    {
        int problems = 0; // everything deleted: items, files, folders, version files, icons
        QList<qint64> deletedItems;
        QList<DataCheck::Removal> removals;
        QList<int> removedIcons;
        QString error; // why the check stopped early; empty when it went through
        QStringList log;
    };

    explicit DataCheckJob(DataMaintenanceContext context, QObject *parent = nullptr);

    bool isRunning() const { return m_running; }
    // Starts a check; false when one is running. Without an event loop the check runs to its
    // end before this returns.
    bool start(bool zipFolder, int versionsToKeep);
    // The last finished check's report.
    const Report &report() const { return m_report; }

signals:
    // Lines of the log, in order, as the check writes them.
    void logLines(const QStringList &lines);
    void finished();

private:
    void takeLine(const QString &line);
    void flushLog();
    void noteCaption(qint64 id);
    void finish(DataCheck::DiskOutcome disk);
    bool copyCameBack(qint64 id) const;

    DataMaintenanceContext m_context;
    DataCheck::Words m_words;
    QTimer m_logTimer;
    bool m_running = false;
    bool m_tableReplaced = false; // by another history while the check ran
    Report m_report;
    std::unique_ptr<DataCheck::DiskOutcome> m_disk;

    mutable QMutex m_lock; // guards what the checking thread shares
    QStringList m_pendingLines;
    QStringList m_allLines;
    QSet<QString> m_captionsMeanwhile; // folded

    BackgroundWork m_work{*this}; // last: going first, it waits for the checking thread
};
