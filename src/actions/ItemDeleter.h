#pragma once

#include <QList>
#include <QSet>
#include <QObject>
#include <QString>

class LongStepRunner;
struct CaptureContext;

// What a deletion did with each item it was given.
struct DeletionResult
{
    struct Failure
    {
        qint64 id = 0;
        QString message; // why its stored copy could not be removed
    };

    QList<qint64> deleted;
    QList<qint64> keptProtected;
    QList<qint64> unknown;   // no item has this ID
    QList<Failure> failures; // kept: the stored copy is still (partly) there

    bool anyDeleted() const { return !deleted.isEmpty(); }
};

// Deletes items together with their stored copies, never protected ones. An item whose
// stored copy cannot be removed stays in the table, so no row is left whose file is gone
// while the others are deleted as usual. All rows go in one batch, written to disk once.
class ItemDeleter : public QObject
{
    Q_OBJECT

public:
    explicit ItemDeleter(CaptureContext &context, QObject *parent = nullptr);

    // The items that a deletion of these IDs would leave: protected ones and unknown IDs.
    bool isDeletable(qint64 id) const;

    DeletionResult deleteItems(const QList<qint64> &ids);

    // Where stored copies are removed; in place until set.
    void setLongSteps(LongStepRunner *runner) { m_longSteps = runner; }

signals:
    // After rows were deleted: the windows that show items follow.
    void itemsDeleted(const QList<qint64> &ids);

private:
    CaptureContext &m_context;
    LongStepRunner *m_longSteps = nullptr;
    QSet<qint64> m_removing; // items whose stored copies a running deletion removes
};

// The message that names the items whose stored copies could not be removed.
QString deletionFailureText(const DeletionResult &result);
