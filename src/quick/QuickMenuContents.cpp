/*
 * Picks the items for the quick menu in a single walk over the table. Two short ranked lists, one
 * by last use and one by times used, are offered each row and keep only the best, while favourites
 * are collected as they come, without a limit. Row numbers are turned into IDs at the end, so the
 * table must not change during the call.
 */
#include "QuickMenuContents.h"

#include "store/ItemTable.h"

#include <algorithm>

namespace {

constexpr int MostEntries = 25;

// Keeps the first `count` rows by a key, larger first, equal keys in table order. A row
// enters only when it beats the last one kept, so most rows cost one comparison.
template <typename Key>
class FirstRows
{
public:
    // The count must be at least 1: with 0, offer would read the last entry of an empty list.
    explicit FirstRows(int count) : m_count(count) {}

    void offer(Key key, int row)
    {
        if (m_kept.size() == m_count && !(key > m_kept.back().key))
            return;
        // Finds the first kept entry with a smaller key, so a new row goes behind its equals. With
        // 9, 5, 5 kept and a count of 3, a 7 gives 9, 7, 5, 5 and the last 5 drops out; another 5
        // is turned away above.
        const auto place = std::upper_bound(m_kept.begin(), m_kept.end(), key,
                                            [](Key k, const Entry &entry) { return k > entry.key; });
        m_kept.insert(place, Entry{key, row});
        if (m_kept.size() > m_count)
            m_kept.removeLast();
    }

    QList<qint64> ids(const ItemTable &table) const
    {
        QList<qint64> ids;
        ids.reserve(m_kept.size());
        for (const Entry &entry : m_kept)
            ids.append(table.at(entry.row).id);
        return ids;
    }

private:
    struct Entry
    {
        Key key;
        int row;
    };
    qsizetype m_count;
    QList<Entry> m_kept;
};

} // namespace

QuickMenuContents QuickMenuContentsOf(const ItemTable &table, int lastUsedCount, int mostUsedCount)
{
    FirstRows<double> newest(std::clamp(lastUsedCount, 1, MostEntries));
    FirstRows<qint64> mostUsed(std::clamp(mostUsedCount, 1, MostEntries));
    QuickMenuContents contents;
    for (int row = 0; row < table.count(); ++row) {
        const ItemRecord &record = table.at(row);
        newest.offer(record.lastUsed, row);
        mostUsed.offer(record.timesUsed, row);
        if (record.favorite)
            contents.favorites.append(record.id);
    }
    contents.lastUsed = newest.ids(table);
    contents.mostUsed = mostUsed.ids(table);
    return contents;
}
