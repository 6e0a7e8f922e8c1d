/*
 * Keeps one sort key per top-level row of the search filter and answers the sort's comparisons
 * from that list. Handlers on the filter's signals shift or rewrite entries for inserted, removed
 * and changed rows, or only mark the list stale. The next comparison goes through keys(), which
 * rebuilds a stale list in full. Entry i must belong to row i of the filter whenever a comparison
 * runs.
 */
#include "NewestFirstModel.h"

#include "ItemModel.h"
#include "store/ItemRecord.h"

NewestFirstModel::NewestFirstModel(const ItemModel &items, QSortFilterProxyModel &search, QObject *parent)
    : QSortFilterProxyModel(parent), m_items(items), m_search(search)
{
    // Connected before the source is set, so that the keys have followed a change before
    // this model sorts the changed rows in.
    connect(&search, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent, int first, int last) {
        // The list is flat, so child rows are ignored: their row numbers start at 0 again under
        // each parent.
        if (!parent.isValid())
            insertKeys(first, last);
    });
    connect(&search, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &parent, int first, int last) {
        if (!parent.isValid())
            removeKeys(first, last);
    });
    connect(&search, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                if (!topLeft.parent().isValid())
                    updateKeys(topLeft.row(), bottomRight.row());
            });
    connect(&search, &QAbstractItemModel::modelReset, this, &NewestFirstModel::forgetKeys);
    connect(&search, &QAbstractItemModel::layoutChanged, this, &NewestFirstModel::forgetKeys);
    connect(&search, &QAbstractItemModel::rowsMoved, this, &NewestFirstModel::forgetKeys);
}

NewestFirstModel::SortKey NewestFirstModel::keyOf(int searchRow) const
{
    const QModelIndex index = m_search.index(searchRow, colLastUsed);
    if (const ItemRecord *record = m_items.recordAt(m_search.mapToSource(index).row()))
        return {record->lastUsed, record->id};
    // A removal under way: the model still answers for the row.
    return {index.data(ItemModel::RawValueRole).toDouble(), index.data(ItemModel::IdRole).toLongLong()};
}

void NewestFirstModel::insertKeys(int first, int last)
{
    // first equal to the list's size is an append and is accepted; only a larger value shows that
    // the list is out of step. Inserting rows 3 to 4 puts two keys before old entry 3, which
    // becomes entry 5.
    if (!m_keysValid || size_t(first) > m_keys.size()) {
        forgetKeys();
        return;
    }
    std::vector<SortKey> added;
    added.reserve(size_t(last - first + 1));
    for (int row = first; row <= last; ++row)
        added.push_back(keyOf(row));
    m_keys.insert(m_keys.begin() + first, added.begin(), added.end());
}

void NewestFirstModel::removeKeys(int first, int last)
{
    // Here last itself must exist. The end of erase is exclusive, so removing rows 2 to 4 erases
    // up to 5, three entries.
    if (!m_keysValid || size_t(last) >= m_keys.size())
        forgetKeys();
    else
        m_keys.erase(m_keys.begin() + first, m_keys.begin() + last + 1);
}

void NewestFirstModel::updateKeys(int first, int last)
{
    if (!m_keysValid || size_t(last) >= m_keys.size()) {
        forgetKeys();
        return;
    }
    for (int row = first; row <= last; ++row)
        m_keys[size_t(row)] = keyOf(row);
}

const std::vector<NewestFirstModel::SortKey> &NewestFirstModel::keys() const
{
    const int rows = m_search.rowCount();
    // The size check catches a list that is marked valid but no longer matches the row count.
    if (!m_keysValid || m_keys.size() != size_t(rows)) {
        m_keys.resize(size_t(rows));
        for (int row = 0; row < rows; ++row)
            m_keys[size_t(row)] = keyOf(row);
        m_keysValid = true;
    }
    return m_keys;
}

bool NewestFirstModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // Both indexes belong to the source, the search filter, so their rows address the list
    // directly.
    const std::vector<SortKey> &sortKeys = keys();
    return sortKeys[size_t(left.row())] < sortKeys[size_t(right.row())];
}
