/*
 * Puts a flat source model into a tree of two levels, groups and their items, or passes it through
 * unchanged when no column is grouped. Each group lists its source rows in ascending order, so
 * mapping and updates can use binary search. An item's index carries a pointer to its group; a
 * group row's index carries null. Source signals are turned into inserts, removals and moves
 * inside the groups, or into one layout change when much has changed. buildGroups sends no
 * signals, so its callers wrap it in a reset or a layout change.
 */
#include "ItemGroupingModel.h"

#include "ItemCountText.h"
#include "ItemModel.h"
#include "platform/Clock.h"
#include "store/ItemRecord.h"

#include <QFont>
#include <algorithm>

namespace {
// A change of more rows than this that moves rows between groups re-evaluates all rows
// in one layout change instead of row by row.
constexpr int LargeChange = 1000;
} // namespace

ItemGroupingModel::ItemGroupingModel(QObject *parent) : QAbstractItemModel(parent), m_clock(&systemClock()) {}

ItemGroupingModel::~ItemGroupingModel() = default;

void ItemGroupingModel::setSourceModel(QAbstractItemModel *source)
{
    beginResetModel();
    // The old source's connections go first, or its later signals would change groups built from
    // the new one.
    disconnectSource();
    m_source = source;
    connectSource();
    buildGroups();
    endResetModel();
}

void ItemGroupingModel::connectSource()
{
    if (!m_source)
        return;
    QAbstractItemModel *s = m_source;
    // The connections are kept so that disconnectSource can undo exactly these.
    m_connections = {
        connect(s, &QAbstractItemModel::rowsAboutToBeInserted, this, &ItemGroupingModel::onRowsAboutToBeInserted),
        connect(s, &QAbstractItemModel::rowsInserted, this, &ItemGroupingModel::onRowsInserted),
        connect(s, &QAbstractItemModel::rowsAboutToBeRemoved, this, &ItemGroupingModel::onRowsAboutToBeRemoved),
        connect(s, &QAbstractItemModel::rowsRemoved, this, &ItemGroupingModel::onRowsRemoved),
        connect(s, &QAbstractItemModel::dataChanged, this, &ItemGroupingModel::onDataChanged),
        connect(s, &QAbstractItemModel::layoutAboutToBeChanged, this, &ItemGroupingModel::onLayoutAboutToBeChanged),
        connect(s, &QAbstractItemModel::layoutChanged, this, &ItemGroupingModel::onLayoutChanged),
        connect(s, &QAbstractItemModel::modelAboutToBeReset, this, &ItemGroupingModel::onAboutToBeReset),
        connect(s, &QAbstractItemModel::modelReset, this, &ItemGroupingModel::onReset),
        // The item list never moves rows or changes its columns; should a source do so,
        // everything is read again.
        connect(s, &QAbstractItemModel::rowsAboutToBeMoved, this, &ItemGroupingModel::onAboutToBeReset),
        connect(s, &QAbstractItemModel::rowsMoved, this, &ItemGroupingModel::onReset),
        connect(s, &QAbstractItemModel::columnsAboutToBeInserted, this, &ItemGroupingModel::onAboutToBeReset),
        connect(s, &QAbstractItemModel::columnsInserted, this, &ItemGroupingModel::onReset),
        connect(s, &QAbstractItemModel::columnsAboutToBeRemoved, this, &ItemGroupingModel::onAboutToBeReset),
        connect(s, &QAbstractItemModel::columnsRemoved, this, &ItemGroupingModel::onReset),
        connect(s, &QAbstractItemModel::headerDataChanged, this, &ItemGroupingModel::headerDataChanged),
    };
}

void ItemGroupingModel::disconnectSource()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
}

void ItemGroupingModel::setClock(const Clock &clock)
{
    // Only the address is kept, so the clock must outlive the model or be replaced first. A new
    // clock may mean another day, which moves items between the last-used periods.
    m_clock = &clock;
    regroup();
}

void ItemGroupingModel::setLocale(const QLocale &locale)
{
    m_locale = locale;
    // The locale gives the first day of the week, which affects the last-used periods, and the
    // number format of the counts.
    regroup();
}

bool ItemGroupingModel::canGroupBy(int column)
{
    return columnFormsGroups(column);
}

bool ItemGroupingModel::setGroupColumn(int column)
{
    // -1 switches grouping off and is always accepted.
    if (column != -1 && !canGroupBy(column))
        return false;
    if (column == m_groupColumn)
        return true;
    beginResetModel();
    m_groupColumn = column;
    buildGroups();
    endResetModel();
    // Sent after the reset has ended, so that listeners already find the new groups.
    emit groupColumnChanged(column);
    return true;
}

void ItemGroupingModel::regroup()
{
    if (!isGrouped() || !m_source)
        return;
    // A layout change instead of a reset lets views keep their selection and current item.
    beginLayoutChange();
    buildGroups();
    endLayoutChange();
}

GroupKeyReader ItemGroupingModel::keyReader() const
{
    // Takes today's date anew for each reader, so a pass after midnight uses the new day. Needs a
    // source model.
    return GroupKeyReader(*m_source, m_groupColumn, m_clock->now().date(), m_locale.firstDayOfWeek());
}

bool ItemGroupingModel::groupsDescending() const
{
    // Sorting by the grouped column turns the groups as well; sorting by another column only
    // orders the items inside them.
    if (m_sortColumn >= 0 && m_sortColumn == m_groupColumn)
        return m_sortOrder == Qt::DescendingOrder;
    return m_groupColumn == colLastUsed; // the newest first unless sorted otherwise
}

// Reads every row's group again.
void ItemGroupingModel::buildGroups()
{
    if (!isGrouped() || !m_source)
        m_groups.clear();
    else
        m_groups.rebuild(m_source->rowCount(), keyReader(), groupsDescending());
}

ItemGroupingModel::Group *ItemGroupingModel::addGroup(const GroupKey &key, const QVector<int> &rows)
{
    // A new group arrives whole: its row with its children.
    const int position = m_groups.insertPosition(key, groupsDescending());
    beginInsertRows({}, position, position);
    // The rows are handed over between begin and end, so no separate insert is announced for the
    // children.
    Group *added = m_groups.insert(position, key, rows);
    endInsertRows();
    return added;
}

void ItemGroupingModel::removeGroup(Group *group)
{
    const int position = group->position;
    beginRemoveRows({}, position, position);
    // The group object lives until this function returns, since indexes of its children still
    // point to it while endRemoveRows runs.
    const std::unique_ptr<Group> removed = m_groups.remove(group);
    endRemoveRows();
}

QModelIndex ItemGroupingModel::groupIndex(const Group *group, int column) const
{
    // The position is read at the time of the call, so an index must be made anew after groups
    // have been added or removed.
    return createIndex(group->position, column, nullptr);
}

void ItemGroupingModel::emitGroupChanged(const Group *group)
{
    // Covers every column, as the text and the count of a group row may both have changed.
    emit dataChanged(groupIndex(group, 0), groupIndex(group, columnCount() - 1));
}

bool ItemGroupingModel::isGroupRow(const QModelIndex &index) const
{
    // A null pointer alone is not enough: the rows of the ungrouped list carry one too.
    return index.isValid() && index.model() == this && isGrouped() && !index.internalPointer();
}

QModelIndex ItemGroupingModel::mapToSource(const QModelIndex &index) const
{
    if (!m_source || !index.isValid() || index.model() != this)
        return {};
    if (!isGrouped())
        return m_source->index(index.row(), index.column());
    const auto *group = static_cast<const Group *>(index.internalPointer());
    // Group rows have no source row and give an invalid index. In a group with the source rows 3,
    // 7 and 12, child 2 maps to row 12.
    if (!group || index.row() >= group->rows.size())
        return {};
    return m_source->index(group->rows[index.row()], index.column());
}

QModelIndex ItemGroupingModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!m_source || !sourceIndex.isValid() || sourceIndex.model() != m_source)
        return {};
    const int row = sourceIndex.row();
    if (!isGrouped())
        return createIndex(row, sourceIndex.column(), nullptr);
    Group *group = m_groups.ofRow(row);
    if (!group)
        return {};
    // The reverse of mapToSource: with the rows 3, 7 and 12, source row 7 is found at child 1. A
    // row that isn't in the list gives an invalid index.
    const auto at = std::lower_bound(group->rows.cbegin(), group->rows.cend(), row);
    if (at == group->rows.cend() || *at != row)
        return {};
    return createIndex(int(at - group->rows.cbegin()), sourceIndex.column(), group);
}

QModelIndex ItemGroupingModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!m_source || row < 0 || column < 0 || column >= columnCount())
        return {};
    if (!parent.isValid()) {
        const int rows = isGrouped() ? m_groups.count() : m_source->rowCount();
        return row < rows ? createIndex(row, column, nullptr) : QModelIndex();
    }
    if (!isGroupRow(parent) || parent.row() >= m_groups.count())
        return {};
    Group *group = m_groups.at(parent.row());
    return row < group->rows.size() ? createIndex(row, column, group) : QModelIndex();
}

QModelIndex ItemGroupingModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || !isGrouped() || !child.internalPointer())
        return {};
    return groupIndex(static_cast<const Group *>(child.internalPointer()));
}

QModelIndex ItemGroupingModel::sibling(int row, int column, const QModelIndex &index) const
{
    if (!index.isValid())
        return {};
    // Another column of the same row has the same parent, so the pointer can be reused without
    // looking the parent up.
    if (row == index.row() && column >= 0 && column < columnCount())
        return createIndex(row, column, index.internalPointer());
    return QAbstractItemModel::sibling(row, column, index);
}

int ItemGroupingModel::rowCount(const QModelIndex &parent) const
{
    if (!m_source)
        return 0;
    if (!parent.isValid())
        return isGrouped() ? m_groups.count() : m_source->rowCount();
    // By Qt's convention only column 0 has children. Item rows have none.
    if (parent.column() != 0 || !isGroupRow(parent) || parent.row() >= m_groups.count())
        return 0;
    return int(m_groups.at(parent.row())->rows.size());
}

int ItemGroupingModel::columnCount(const QModelIndex &) const
{
    return m_source ? m_source->columnCount() : 0;
}

bool ItemGroupingModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

QString ItemGroupingModel::groupText(const Group &group) const
{
    // The first row supplies the spelling of a text group; -1 stands for a group that has no rows
    // at the moment.
    return groupTextOf(*m_source, m_groupColumn, group.key, group.rows.isEmpty() ? -1 : group.rows.first());
}

QVariant ItemGroupingModel::groupData(const Group &group, int column, int role) const
{
    Q_UNUSED(column)
    switch (role) {
    case ItemModel::GroupRowRole:
        return true;
    case ItemModel::IdRole:
        // A group row stands for no single item, so it answers 0 here instead of an item's id.
        return qint64(0);
    case GroupTextRole:
        return groupText(group);
    case GroupItemCountRole:
        return int(group.rows.size());
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
        return groupText(group) + QStringLiteral(" (") + itemCountText(group.rows.size(), m_locale) + QLatin1Char(')');
    case Qt::FontRole: {
        QFont font;
        font.setBold(true);
        return font;
    }
    default:
        return {};
    }
}

QVariant ItemGroupingModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this)
        return {};
    if (isGroupRow(index)) {
        if (index.row() >= m_groups.count())
            return {};
        return groupData(*m_groups.at(index.row()), index.column(), role);
    }
    // Answered here for item rows, grouped or not, without asking the source.
    if (role == ItemModel::GroupRowRole)
        return false;
    return mapToSource(index).data(role);
}

bool ItemGroupingModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (isGroupRow(index))
        return false;
    const QModelIndex source = mapToSource(index);
    return source.isValid() && m_source->setData(source, value, role);
}

QVariant ItemGroupingModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return m_source ? m_source->headerData(section, orientation, role) : QVariant();
}

Qt::ItemFlags ItemGroupingModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (isGroupRow(index))
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Tells views that they need not look for children below an item.
    return mapToSource(index).flags() | Qt::ItemNeverHasChildren;
}

void ItemGroupingModel::sort(int column, Qt::SortOrder order)
{
    const bool wasDescending = groupsDescending();
    const int layoutsBefore = m_layoutsSeen;
    // Must be set before the source sorts, because its layout change leads to buildGroups, which
    // asks groupsDescending for the new order.
    m_sortColumn = column;
    m_sortOrder = order;
    if (m_source)
        m_source->sort(column, order);
    // A source already in this order sends no layout change; the groups may still turn.
    if (isGrouped() && m_layoutsSeen == layoutsBefore && wasDescending != groupsDescending())
        regroup();
}

void ItemGroupingModel::emitRowsChanged(int first, int last, int firstColumn, int lastColumn, const QList<int> &roles)
{
    if (!isGrouped()) {
        emit dataChanged(index(first, firstColumn), index(last, lastColumn), roles);
        return;
    }
    // Up to 64 rows are reported one by one, since neighbouring source rows may lie in different
    // groups.
    if (last - first < 64) {
        for (int row = first; row <= last; ++row) {
            const QModelIndex left = mapFromSource(m_source->index(row, firstColumn));
            if (left.isValid())
                emit dataChanged(left, left.siblingAtColumn(lastColumn), roles);
        }
        return;
    }
    // Many rows: one notice per group is cheaper than one per row.
    for (int position = 0; position < m_groups.count(); ++position) {
        const Group *group = m_groups.at(position);
        if (group->rows.isEmpty())
            continue;
        const QModelIndex parent = groupIndex(group);
        // Reports all rows of each group, more than have changed, which costs a repaint but misses
        // none.
        emit dataChanged(index(0, firstColumn, parent), index(int(group->rows.size()) - 1, lastColumn, parent), roles);
    }
}

void ItemGroupingModel::onRowsAboutToBeInserted(const QModelIndex &parent, int first, int last)
{
    // While grouped nothing can be announced yet, because the groups of the new rows are known
    // only once their values can be read.
    if (!isGrouped() && !parent.isValid())
        beginInsertRows({}, first, last);
}

void ItemGroupingModel::onRowsInserted(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    if (!isGrouped()) {
        endInsertRows();
        return;
    }
    // The rows behind the new ones move down; then each group takes its new rows, which
    // stand together in it since no other row of the group lies between them.
    m_groups.sourceRowsInserted(first, last - first + 1);

    const GroupKeyReader reader = keyReader();
    // Gathers the new rows by key in order of first appearance. Rows 5, 6 and 7 with the keys A,
    // B, A give A: 5, 7 and B: 6, so each group is changed once.
    QList<std::pair<GroupKey, QVector<int>>> arrivals;
    QHash<GroupKey, qsizetype> arrivalOfKey;
    for (int row = first; row <= last; ++row) {
        const GroupKey key = reader.key(row);
        const qsizetype at = arrivalOfKey.value(key, -1);
        if (at < 0) {
            arrivalOfKey.insert(key, arrivals.size());
            arrivals.append({key, {row}});
        } else {
            arrivals[at].second.append(row);
        }
    }
    for (const auto &[key, rows] : std::as_const(arrivals)) {
        Group *group = m_groups.find(key);
        if (!group) {
            addGroup(key, rows);
            continue;
        }
        // Say a group held 2, 4, 5 and three rows arrive at 5: its list is now 2, 4, 8. If 5 and 7
        // belong to it, `at` is 2 and the list becomes 2, 4, 5, 7, 8.
        const int at =
            int(std::lower_bound(group->rows.cbegin(), group->rows.cend(), rows.first()) - group->rows.cbegin());
        beginInsertRows(groupIndex(group), at, at + int(rows.size()) - 1);
        // Makes room with zeros in one step; the copy fills in the real rows before endInsertRows
        // lets views read them.
        group->rows.insert(at, rows.size(), 0);
        std::copy(rows.cbegin(), rows.cend(), group->rows.begin() + at);
        for (int row : rows)
            m_groups.setGroupOfRow(row, group);
        endInsertRows();
        emitGroupChanged(group);
    }
}

void ItemGroupingModel::onRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    if (!isGrouped()) {
        beginRemoveRows({}, first, last);
        return;
    }
    // The rows still stand in the source; each group gives up its part of them.
    QList<Group *> leaving;
    // The groups are collected before any change, because removing one deletes it while its rows
    // still refer to it.
    for (int row = first; row <= last && row < m_groups.sourceRows(); ++row) {
        Group *group = m_groups.ofRow(row);
        if (group && !leaving.contains(group))
            leaving.append(group);
    }
    for (Group *group : std::as_const(leaving)) {
        // In a group with the rows 2, 4, 5, 7, 8, removing 4 to 7 gives begin 1 and end 4, so
        // children 1 to 3 go and 2 and 8 stay.
        const auto from = std::lower_bound(group->rows.cbegin(), group->rows.cend(), first);
        const auto to = std::upper_bound(from, group->rows.cend(), last);
        const int begin = int(from - group->rows.cbegin());
        const int end = int(to - group->rows.cbegin());
        // A group that loses all its rows goes as a whole, without a separate removal of its
        // children.
        if (begin == 0 && end == group->rows.size()) {
            removeGroup(group);
            continue;
        }
        beginRemoveRows(groupIndex(group), begin, end - 1);
        group->rows.remove(begin, end - begin);
        endRemoveRows();
        emitGroupChanged(group);
    }
    // From here on mapFromSource finds no group for the departing rows, even before the source has
    // dropped them.
    for (int row = first; row <= last && row < m_groups.sourceRows(); ++row)
        m_groups.setGroupOfRow(row, nullptr);
}

void ItemGroupingModel::onRowsRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    if (!isGrouped()) {
        endRemoveRows();
        return;
    }
    // The numbers of the rows behind the gap change only now that the source has dropped the rows;
    // before this they still had to match it.
    m_groups.sourceRowsRemoved(first, last - first + 1);
}

void ItemGroupingModel::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                      const QList<int> &roles)
{
    if (!topLeft.isValid() || topLeft.parent().isValid())
        return;
    const int first = topLeft.row();
    const int last = bottomRight.row();
    // An empty list of roles means that any of them may have changed. A change of other roles
    // alone can't move a row to another group.
    const bool valuesChanged = roles.isEmpty() || roles.contains(Qt::DisplayRole) || roles.contains(Qt::EditRole)
        || roles.contains(ItemModel::RawValueRole);
    const bool groupsAffected =
        isGrouped() && valuesChanged && topLeft.column() <= m_groupColumn && m_groupColumn <= bottomRight.column();
    // Rows 0 to 999 are handled one by one; rows 0 to 1000 cause a regroup.
    if (groupsAffected && last - first >= LargeChange) {
        regroup();
    } else if (groupsAffected) {
        const GroupKeyReader reader = keyReader();
        // These pointers stay valid through the loop: a group is added only once it holds a row
        // already handled, and that row isn't moved again, so moveRow can't empty and delete it.
        QList<Group *> touched;
        for (int row = first; row <= last && row < m_groups.sourceRows(); ++row) {
            Group *group = m_groups.ofRow(row);
            const GroupKey key = reader.key(row);
            if (group && group->key == key) {
                if (!touched.contains(group))
                    touched.append(group);
                continue;
            }
            moveRow(row, group, key);
            if (Group *now = m_groups.ofRow(row); !touched.contains(now))
                touched.append(now);
        }
        // A group of texts shows the spelling of its first row, which may have changed.
        for (const Group *group : std::as_const(touched))
            emitGroupChanged(group);
    }
    // Comes after the moves, so that the rows are reported at their new places. It is needed after
    // a regroup too, as a layout change doesn't say that values have changed.
    emitRowsChanged(first, last, topLeft.column(), bottomRight.column(), roles);
}

// The row's value now belongs to another group: the row moves there, keeping its
// selection; a group left empty goes.
void ItemGroupingModel::moveRow(int sourceRow, Group *from, const GroupKey &key)
{
    Group *to = m_groups.find(key);
    // The new group starts empty, because the row must arrive through a move for persistent
    // indexes to follow it.
    if (!to)
        to = addGroup(key, {});
    const int target = int(std::lower_bound(to->rows.cbegin(), to->rows.cend(), sourceRow) - to->rows.cbegin());
    if (!from) {
        beginInsertRows(groupIndex(to), target, target);
        to->rows.insert(target, sourceRow);
        m_groups.setGroupOfRow(sourceRow, to);
        endInsertRows();
    } else {
        const int at = int(std::lower_bound(from->rows.cbegin(), from->rows.cend(), sourceRow) - from->rows.cbegin());
        // The two parents always differ, since the row's key no longer matches its old group. The
        // target therefore needs no correction for the row taken out.
        beginMoveRows(groupIndex(from), at, at, groupIndex(to), target);
        from->rows.remove(at);
        to->rows.insert(target, sourceRow);
        m_groups.setGroupOfRow(sourceRow, to);
        endMoveRows();
        // Only after endMoveRows, as one announced change must be finished before the next begins.
        if (from->rows.isEmpty())
            removeGroup(from);
        else
            emitGroupChanged(from);
    }
    emitGroupChanged(to);
}

void ItemGroupingModel::beginLayoutChange()
{
    // Only the outermost of nested layout changes saves the indexes and tells the views.
    if (m_layoutDepth++ > 0)
        return;
    emit layoutAboutToBeChanged();
    // Read after the signal, because views may create persistent indexes in answer to it.
    m_savedFrom = persistentIndexList();
    m_saved.clear();
    m_saved.reserve(m_savedFrom.size());
    for (const QModelIndex &index : std::as_const(m_savedFrom)) {
        SavedIndex saved;
        saved.column = index.column();
        // Row numbers won't hold after the rebuild, so a group is remembered by its key and an
        // item by its source index.
        if (isGroupRow(index) && index.row() < m_groups.count()) {
            saved.groupRow = true;
            saved.key = m_groups.at(index.row())->key;
        } else {
            saved.source = mapToSource(index);
        }
        m_saved.append(saved);
    }
}

void ItemGroupingModel::endLayoutChange()
{
    if (--m_layoutDepth > 0)
        return;
    QModelIndexList to;
    to.reserve(m_saved.size());
    for (const SavedIndex &saved : std::as_const(m_saved)) {
        if (saved.groupRow) {
            // A group that no longer exists leaves an invalid index, which ends any selection of
            // it.
            const Group *group = isGrouped() ? m_groups.find(saved.key) : nullptr;
            to.append(group ? groupIndex(group, saved.column) : QModelIndex());
        } else {
            to.append(mapFromSource(saved.source));
        }
    }
    // Both lists must match entry by entry, which is why lost indexes are added as invalid ones.
    // The exchange comes before layoutChanged so that views find the new places.
    changePersistentIndexList(m_savedFrom, to);
    m_saved.clear();
    m_savedFrom.clear();
    emit layoutChanged();
}

void ItemGroupingModel::onLayoutAboutToBeChanged()
{
    beginLayoutChange();
}

void ItemGroupingModel::onLayoutChanged()
{
    // Lets sort() see whether the source's sorting has already led to a rebuild of the groups.
    ++m_layoutsSeen;
    buildGroups();
    endLayoutChange();
}

void ItemGroupingModel::onAboutToBeReset()
{
    beginResetModel();
}

void ItemGroupingModel::onReset()
{
    // The groups are read between the source's reset and the end of this model's own, so views
    // don't see the old groups over new rows.
    buildGroups();
    endResetModel();
}
