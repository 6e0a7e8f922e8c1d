/*
 * Deletes items in two stages: first their stored copies, as a long step, then in one batch the
 * table rows of those whose copies were removed. An item whose copy could not be removed keeps its
 * row and goes into the failures, which deletionFailureText turns into a message. The windows
 * answer during the long step and may start another deletion, so m_removing holds the IDs being
 * worked on and a second call leaves them out of its own result.
 */
#include "ItemDeleter.h"

#include "capture/CaptureContext.h"
#include "common/LongStepRunner.h"
#include "common/Translate.h"
#include "common/TuckloError.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "store/ContainerStore.h"
#include "store/DataFolders.h"
#include "store/ItemFiles.h"
#include "store/ItemTable.h"

#include <QSet>
#include <QScopeGuard>

ItemDeleter::ItemDeleter(CaptureContext &context, QObject *parent) : QObject(parent), m_context(context) {}

// An unknown ID gives false, just as a protected item does.
bool ItemDeleter::isDeletable(qint64 id) const
{
    const ItemRecord *row = m_context.table.findById(id);
    return row && !row->isProtected;
}

DeletionResult ItemDeleter::deleteItems(const QList<qint64> &ids)
{
    DeletionResult result;
    const QString dataFolder = m_context.folders.dataFolder;
    const bool zipFolder = m_context.settings.read(SettingKeys::ZipFolder);
    struct Removal
    {
        qint64 id;
        qint32 contentType;
        QString caption;
        bool failed = false;
        QString failure;
    };
    QList<Removal> removals;
    // The IDs 5, 5, 7 with 7 protected give one removal, for 5, and one entry in keptProtected.
    QSet<qint64> seen;
    for (qint64 id : ids) {
        if (seen.contains(id))
            continue;
        seen.insert(id);
        const ItemRecord *row = m_context.table.findById(id);
        if (!row) {
            result.unknown.append(id);
            continue;
        }
        if (row->isProtected) {
            result.keptProtected.append(id);
            continue;
        }
        if (m_removing.contains(id))
            continue; // an earlier deletion, still running, removes it and reports it
        // Type and caption are copied so that the long step needs no table row; the table may
        // change while the windows answer.
        removals.append({id, row->contentType, row->caption});
    }

    // Stored folders may be large: their removal runs as a long step, and the windows
    // answer meanwhile (a second deletion included, which leaves these items alone).
    QSet<qint64> removing;
    for (const Removal &removal : removals)
        removing.insert(removal.id);
    m_removing += removing;
    // Takes the IDs out again on every way out, exceptions included; if they stayed, later calls
    // would skip these items.
    const auto removed = qScopeGuard([this, &removing] { m_removing -= removing; });
    RunLongStep(m_longSteps, TranslateText(QStringLiteral("Deleting")), [&removals, dataFolder, zipFolder] {
        for (Removal &removal : removals) {
            // Caught per item, so that one failed removal does not stop those after it.
            try {
                RemoveItemFiles(dataFolder, zipFolder, removal.contentType, removal.caption);
            } catch (const TuckloError &error) {
                removal.failed = true;
                removal.failure = error.message();
            }
        }
    });
    for (const Removal &removal : removals) {
        if (!removal.failed)
            result.deleted.append(removal.id);
        else
            result.failures.append({removal.id, removal.failure});
    }
    if (result.deleted.isEmpty())
        return result;

    {
        ContainerStore *store = m_context.containerStore;
        if (store)
            store->holdChanges();
        // The inner scope ends before the signal is emitted, so held changes are released before
        // its receivers run.
        const auto release = qScopeGuard([store] {
            if (store)
                store->releaseChanges();
        });
        m_context.table.removeMany(result.deleted);
    }
    emit itemsDeleted(result.deleted);
    return result;
}

QString deletionFailureText(const DeletionResult &result)
{
    QStringList lines;
    lines << TranslateText(QStringLiteral("These items were kept, because their stored copies could not be removed:"));
    for (const DeletionResult::Failure &failure : result.failures)
        lines << failure.message;
    return lines.join(QStringLiteral("\r\n"));
}
