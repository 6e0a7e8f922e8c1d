#pragma once

#include "GroupKeys.h"
#include "RowGroups.h"

#include <QAbstractItemModel>
#include <QLocale>
#include <QPersistentModelIndex>

class Clock;

// The table view's rows as a tree: grouped by a column, one group row per distinct value
// at the top level with the item rows of that value as its children; not grouped, the
// item rows of the source as they stand. The source is the flat, filtered and sorted
// item list; children keep the source's order, groups stand in the order of their value
// (following the sort order when the table is sorted by the grouping column; last-used
// groups newest first otherwise).
//
// The grouping follows the source change by change: an added, removed or changed row is
// put into, taken out of or moved between groups, with the matching row signals, so a
// capture never rebuilds the groups. A new sort order or the day change re-evaluates all
// rows and keeps selection and expanded groups through a layout change.
//
// Group rows answer ItemModel::GroupRowRole with true and ItemModel::IdRole with 0; their
// text is the column's caption and the group's value ("Group: work"), or for the flags
// "Protected: Yes"; the display text adds the number of items ("Group: work (1,234 Items)").
class ItemGroupingModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Role {
        GroupTextRole = Qt::UserRole + 100, // QString, the group's text without the count
        GroupItemCountRole,                 // int
    };

    explicit ItemGroupingModel(QObject *parent = nullptr);
    ~ItemGroupingModel() override;

    void setSourceModel(QAbstractItemModel *source);
    QAbstractItemModel *sourceModel() const { return m_source; }
    // "Today" of the last-used groups; the system clock unless set.
    void setClock(const Clock &clock);
    // Thousands separators of the counts and the first day of the week.
    void setLocale(const QLocale &locale);

    // Columns that form groups: every shown column but the size and the times copied.
    static bool canGroupBy(int column);
    int groupColumn() const { return m_groupColumn; }
    bool isGrouped() const { return m_groupColumn >= 0; }
    // Groups by the column; -1 removes the grouping. False for a column that cannot group.
    bool setGroupColumn(int column);
    // Re-evaluates the group of every row: the last-used groups after the day changed.
    void regroup();

    bool isGroupRow(const QModelIndex &index) const;
    QModelIndex mapToSource(const QModelIndex &index) const;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Sorts the source; the groups follow when the table is sorted by the grouping column.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    void groupColumnChanged(int column);

private:
    using Group = RowGroups::Group;
    // A persistent index of this model, saved across a layout change by what it shows.
    struct SavedIndex
    {
        bool groupRow = false;
        GroupKey key;
        int column = 0;
        QPersistentModelIndex source;
    };

    void connectSource();
    void disconnectSource();
    GroupKeyReader keyReader() const;
    bool groupsDescending() const;
    QModelIndex groupIndex(const Group *group, int column = 0) const;
    QString groupText(const Group &group) const;
    QVariant groupData(const Group &group, int column, int role) const;

    void buildGroups();
    Group *addGroup(const GroupKey &key, const QVector<int> &rows);
    void removeGroup(Group *group);
    void emitGroupChanged(const Group *group);
    void emitRowsChanged(int first, int last, int firstColumn, int lastColumn, const QList<int> &roles);

    void beginLayoutChange();
    void endLayoutChange();

    void onRowsAboutToBeInserted(const QModelIndex &parent, int first, int last);
    void onRowsInserted(const QModelIndex &parent, int first, int last);
    void onRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
    void onRowsRemoved(const QModelIndex &parent, int first, int last);
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);
    void onLayoutAboutToBeChanged();
    void onLayoutChanged();
    void onAboutToBeReset();
    void onReset();
    void moveRow(int sourceRow, Group *from, const GroupKey &key);

    QAbstractItemModel *m_source = nullptr;
    QList<QMetaObject::Connection> m_connections;
    const Clock *m_clock;
    QLocale m_locale;
    int m_groupColumn = -1;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;

    RowGroups m_groups; // while grouped

    QList<SavedIndex> m_saved; // during a layout change
    QModelIndexList m_savedFrom;
    int m_layoutDepth = 0;
    int m_layoutsSeen = 0; // layout changes of the source
};
