#include "RetentionLimits.h"

#include "ContainerStore.h"
#include "HistorySize.h"
#include "ItemFiles.h"
#include "ItemTable.h"
#include "common/DateTimeNumber.h"
#include "common/Logging.h"
#include "common/Translate.h"
#include "common/TuckloError.h"
#include "common/UserNotices.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// Walks the rows in the order of the "checklimits" index (LastUsed ascending, equal
// times in append order). The order is only worked out when a row is first asked for,
// and then as a heap, so a capture that finds room costs nothing and one that deletes a
// few rows costs one linear pass rather than a sort of the whole table.
class OldestFirst
{
public:
    explicit OldestFirst(const ItemTable &table) : m_table(table) {}

    // ID of the next row, 0 at the end.
    qint64 next()
    {
        if (!m_built)
            build();
        if (m_heap.empty())
            return 0;
        std::pop_heap(m_heap.begin(), m_heap.end(), std::greater<>());
        const qint64 id = m_heap.back().second;
        m_heap.pop_back();
        return id;
    }

private:
    void build()
    {
        m_heap.reserve(size_t(m_table.count()));
        for (const ItemRecord &row : m_table.rows())
            m_heap.emplace_back(row.lastUsed, row.id);
        std::make_heap(m_heap.begin(), m_heap.end(), std::greater<>());
        m_built = true;
    }

    const ItemTable &m_table;
    std::vector<std::pair<double, qint64>> m_heap;
    bool m_built = false;
};

// Deletes the stored copies of the items a limit takes, and tells the user once about
// those it cannot delete.
class CopyRemover
{
public:
    CopyRemover(const StoredCopies &copies, UserNotices &notices) : m_copies(copies), m_notices(notices) {}

    // False when the copy stays: its item must stay too.
    bool remove(const ItemRecord &row)
    {
        m_tried = true;
        try {
            RemoveItemFiles(m_copies.dataFolder, m_copies.zipFolder, row.contentType, row.caption);
            return true;
        } catch (const TuckloError &) {
            // The error names the file; the log gets the item's ID only.
            qCWarning(lcStore) << "the stored copy of item" << row.id << "could not be deleted; the item is kept";
            ++m_stuck;
            return false;
        }
    }

    // Begins the episode when a copy stayed, ends it after a round in which every deletion worked.
    void report()
    {
        static const QString episode = QStringLiteral("stuck stored copy");
        if (m_stuck > 0)
            m_notices.troubleBegins(
                episode,
                TranslateText(QStringLiteral("A stored copy of an old item could not be deleted, so that "
                                             "item is kept and the next oldest ones are deleted instead. "
                                             "Check the permissions of the data folder.")));
        else if (m_tried)
            m_notices.troubleEnds(episode, QString());
    }

private:
    const StoredCopies &m_copies;
    UserNotices &m_notices;
    bool m_tried = false;
    int m_stuck = 0;
};

// Deletes the rows whose stored copies are already gone; with a store, as one batch.
void deleteRows(ItemTable &table, ContainerStore *store, const QList<qint64> &ids)
{
    table.removeMany(ids);
    if (store)
        store->releaseChanges();
}

} // namespace

void CheckLimits(ItemTable &table, const StoredCopies &copies, int limitItems, int limitKB, UserNotices &notices)
{
    const qint64 maxItems = std::max(limitItems, 0);
    const qint64 maxKB = std::max(limitKB, 0);
    if (maxItems == 0 && maxKB == 0)
        return;

    // Room for one more item: at most maxItems - 1 rows now, and the history within
    // maxKB. The folder is only walked when the count leaves room.
    const auto hasRoom = [&] {
        if (maxItems > 0 && table.count() > maxItems - 1)
            return false;
        return maxKB == 0 || HistorySizeKB(copies.dataFolder, maxKB) <= maxKB;
    };

    CopyRemover remover(copies, notices);
    OldestFirst rows(table);
    while (table.count() > 0 && !hasRoom()) {
        const ItemRecord *oldest = nullptr;
        while (const qint64 id = rows.next()) {
            oldest = table.findById(id);
            if (oldest && !oldest->isProtected)
                break;
            oldest = nullptr;
        }
        if (!oldest)
            break; // only protected rows, or rows whose copies stay, are left
        if (remover.remove(*oldest))
            table.remove(oldest->id); // saved at once, like every deletion
    }
    remover.report();
}

void PurgeOldItems(ItemTable &table, ContainerStore *store, const StoredCopies &copies, int olderThanDays,
                   const QDateTime &now, UserNotices &notices)
{
    if (olderThanDays <= 0)
        return;

    // Today's midnight minus the days, as a whole day number.
    const double cutoff = std::floor(DateTimeNumber::fromDateTime(now)) - olderThanDays;
    const QList<qint64> old = table.idsMatchingFilter(QStringLiteral("lastused < ") + DateTimeNumber::toText(cutoff));

    if (store)
        store->holdChanges();
    CopyRemover remover(copies, notices);
    QList<qint64> removed;
    for (qint64 id : old) {
        const ItemRecord *row = table.findById(id);
        if (row && !row->isProtected && remover.remove(*row))
            removed.append(id);
    }
    deleteRows(table, store, removed);
    remover.report();
}
