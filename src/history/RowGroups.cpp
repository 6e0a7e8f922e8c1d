/*
 * Sorts source rows into groups of equal keys and finds a group by display position, by key or by
 * source row. m_groups owns the groups, while m_byKey and m_ofRow hold plain pointers to them, so
 * a change to one has to be carried into the others. A rebuild computes everything from the
 * reader's keys; single changes go through insert and remove for groups, and through
 * sourceRowsInserted and sourceRowsRemoved for row numbers.
 */
#include "RowGroups.h"

#include <algorithm>

bool RowGroups::before(const GroupKey &a, const GroupKey &b, bool descending)
{
    const int order = GroupKey::compare(a, b);
    // Equal keys give false in both directions, as the sort and the binary search require.
    return descending ? order > 0 : order < 0;
}

void RowGroups::renumber(int from)
{
    for (int i = from; i < int(m_groups.size()); ++i)
        m_groups[i]->position = i;
}

void RowGroups::clear()
{
    m_groups.clear();
    m_byKey.clear();
    m_ofRow.clear();
}

void RowGroups::rebuild(int sourceRows, const GroupKeyReader &reader, bool descending)
{
    // Only the row lists are emptied, so a key met again below finds its old group object.
    for (const auto &group : m_groups)
        group->rows.clear();
    m_ofRow.fill(nullptr, sourceRows);
    Group *last = nullptr;
    for (int row = 0; row < sourceRows; ++row) {
        const GroupKey key = reader.key(row);
        // A row with the same key as the row before it needs no hash lookup.
        if (!last || !(last->key == key)) {
            last = m_byKey.value(key);
            if (!last) {
                m_groups.push_back(std::make_unique<Group>());
                last = m_groups.back().get();
                last->key = key;
                m_byKey.insert(key, last);
            }
        }
        last->rows.append(row);
        m_ofRow[row] = last;
    }
    std::erase_if(m_groups, [this](const std::unique_ptr<Group> &group) {
        if (!group->rows.isEmpty())
            return false;
        // The key goes while the group still exists; an entry left behind would point to a deleted
        // group.
        m_byKey.remove(group->key);
        return true;
    });
    std::stable_sort(m_groups.begin(), m_groups.end(),
                     [descending](const std::unique_ptr<Group> &a, const std::unique_ptr<Group> &b) {
                         return before(a->key, b->key, descending);
                     });
    renumber(0);
}

int RowGroups::insertPosition(const GroupKey &key, bool descending) const
{
    // The groups must already stand in the direction given, or the binary search goes astray.
    const auto at = std::lower_bound(m_groups.cbegin(), m_groups.cend(), key,
                                     [descending](const std::unique_ptr<Group> &group, const GroupKey &k) {
                                         return before(group->key, k, descending);
                                     });
    return int(at - m_groups.cbegin());
}

RowGroups::Group *RowGroups::insert(int position, const GroupKey &key, const QVector<int> &rows)
{
    auto group = std::make_unique<Group>();
    group->key = key;
    group->rows = rows;
    Group *added = group.get();
    m_groups.insert(m_groups.begin() + position, std::move(group));
    m_byKey.insert(key, added);
    renumber(position);
    for (int row : rows)
        m_ofRow[row] = added;
    return added;
}

std::unique_ptr<RowGroups::Group> RowGroups::remove(Group *group)
{
    // Relies on position being current, which renumber ensures after each change of the order.
    const int position = group->position;
    m_byKey.remove(group->key);
    std::unique_ptr<Group> removed = std::move(m_groups[position]);
    m_groups.erase(m_groups.begin() + position);
    renumber(position);
    return removed;
}

void RowGroups::shiftRows(int from, int by)
{
    for (const auto &group : m_groups) {
        for (auto at = std::lower_bound(group->rows.begin(), group->rows.end(), from); at != group->rows.end(); ++at)
            *at += by;
    }
}

void RowGroups::sourceRowsInserted(int first, int count)
{
    shiftRows(first, count);
    m_ofRow.insert(first, count, nullptr);
}

void RowGroups::sourceRowsRemoved(int first, int count)
{
    m_ofRow.remove(first, std::min<qsizetype>(count, m_ofRow.size() - first));
    // With rows 6 and 7 removed, a group's row 9 becomes 7, and its list stays ascending.
    shiftRows(first + count, -count);
}
