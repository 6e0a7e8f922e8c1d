#include "RetentionLimits.h"

#include "ContainerStore.h"
#include "ItemFiles.h"
#include "ItemTable.h"
#include "common/DateTimeNumber.h"
#include "common/FileSizes.h"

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

void removeStoredCopy(const StoredCopies &copies, const ItemRecord &row)
{
    RemoveItemFiles(copies.dataFolder, copies.zipFolder, row.contentType, row.caption);
}

// Deletes the rows whose stored copies are already gone; with a store, as one batch.
void deleteRows(ItemTable &table, ContainerStore *store, const QList<qint64> &ids)
{
    table.removeMany(ids);
    if (store)
        store->releaseChanges();
}

} // namespace

void CheckLimits(ItemTable &table, const StoredCopies &copies, int limitItems, int limitKB)
{
    const qint64 maxItems = std::max(limitItems, 0);
    const qint64 maxKB = std::max(limitKB, 0);
    if (maxItems == 0 && maxKB == 0)
        return;

    // Room for one more item: at most maxItems - 1 rows now, and the data folder within
    // maxKB. The folder is only walked when the count leaves room.
    const auto hasRoom = [&] {
        if (maxItems > 0 && table.count() > maxItems - 1)
            return false;
        return maxKB == 0 || FolderSizeKB(copies.dataFolder, maxKB) <= maxKB;
    };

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
            return; // only protected rows are left
        removeStoredCopy(copies, *oldest);
        table.remove(oldest->id); // saved at once, like every deletion
    }
}

void PurgeOldItems(ItemTable &table, ContainerStore *store, const StoredCopies &copies, int olderThanDays,
                   const QDateTime &now)
{
    if (olderThanDays <= 0)
        return;

    // Today's midnight minus the days, as a whole day number.
    const double cutoff = std::floor(DateTimeNumber::fromDateTime(now)) - olderThanDays;
    const QList<qint64> old = table.idsMatchingFilter(QStringLiteral("lastused < ") + DateTimeNumber::toText(cutoff));

    if (store)
        store->holdChanges();
    QList<qint64> removed;
    try {
        for (qint64 id : old) {
            const ItemRecord *row = table.findById(id);
            if (!row || row->isProtected)
                continue;
            removeStoredCopy(copies, *row);
            removed.append(id);
        }
    } catch (...) {
        // The rows whose copies are gone go too, and reach the disk, before the error
        // reaches the caller.
        deleteRows(table, store, removed);
        throw;
    }
    deleteRows(table, store, removed);
}
