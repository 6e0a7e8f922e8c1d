#pragma once

#include <QSortFilterProxyModel>

#include <vector>

class ItemModel;

// The card view's order: most recently used first; of two used at the same moment, the
// one kept later. A sort of 100,000 rows makes over a million comparisons, so each
// compares two entries of a list of sort keys, one per source row, instead of looking
// up two records through the search filter. The list follows the source change by
// change; it is made anew only after a reset or a new layout of the source.
class NewestFirstModel : public QSortFilterProxyModel
{
public:
    // items is the model under the search filter, the source of this model.
    NewestFirstModel(const ItemModel &items, QSortFilterProxyModel &search, QObject *parent = nullptr);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    struct SortKey
    {
        double lastUsed;
        qint64 id;
        bool operator<(const SortKey &other) const
        {
            return lastUsed != other.lastUsed ? lastUsed < other.lastUsed : id < other.id;
        }
    };

    SortKey keyOf(int searchRow) const;
    void insertKeys(int first, int last);
    void removeKeys(int first, int last);
    void updateKeys(int first, int last);
    void forgetKeys() { m_keysValid = false; }
    const std::vector<SortKey> &keys() const;

    const ItemModel &m_items;
    const QSortFilterProxyModel &m_search;
    mutable std::vector<SortKey> m_keys;
    mutable bool m_keysValid = false;
};
