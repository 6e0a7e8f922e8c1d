#pragma once

#include "GroupKeys.h"

#include <QHash>
#include <QVector>

#include <memory>
#include <vector>

// The groups of the grouped table view as bookkeeping, without signals: the groups in
// display order, each with its key and its source rows, and the group of each source
// row. Groups stand in ascending order of their keys, or descending; the grouping model
// announces every change it makes here.
class RowGroups
{
public:
    struct Group
    {
        GroupKey key;
        QVector<int> rows; // source rows, ascending
        int position = 0;  // among the groups
    };

    int count() const { return int(m_groups.size()); }
    Group *at(int position) const { return m_groups[position].get(); }
    Group *find(const GroupKey &key) const { return m_byKey.value(key); }
    // Null for a row without a group (between its removal and the source's).
    Group *ofRow(int sourceRow) const { return sourceRow < m_ofRow.size() ? m_ofRow[sourceRow] : nullptr; }
    void setGroupOfRow(int sourceRow, Group *group) { m_ofRow[sourceRow] = group; }
    // The source rows the list knows of.
    int sourceRows() const { return int(m_ofRow.size()); }

    // Reads the key of every source row again. Groups that stay keep their objects, so
    // that indexes of their children stay valid across a layout change.
    void rebuild(int sourceRows, const GroupKeyReader &reader, bool descending);
    void clear();

    // Where a new group of the key stands.
    int insertPosition(const GroupKey &key, bool descending) const;
    // A new group of the rows at the position.
    Group *insert(int position, const GroupKey &key, const QVector<int> &rows);
    // Takes the group out of the list; the caller keeps it until the removal is announced,
    // since indexes of its rows point to it until then.
    std::unique_ptr<Group> remove(Group *group);

    // The source inserted `count` rows at `first`, not yet in any group.
    void sourceRowsInserted(int first, int count);
    // The source removed `count` rows at `first`, already taken out of their groups.
    void sourceRowsRemoved(int first, int count);

private:
    static bool before(const GroupKey &a, const GroupKey &b, bool descending);
    void renumber(int from);
    // Moves the source rows from `from` on by `by` in every group.
    void shiftRows(int from, int by);

    std::vector<std::unique_ptr<Group>> m_groups; // in display order
    QHash<GroupKey, Group *> m_byKey;
    QVector<Group *> m_ofRow; // by source row
};
