#pragma once

#include <QAccessible>
#include <QTreeView>
#include <functional>

class ColumnFilterModel;
class ColumnFilterPopup;
class ItemGroupingModel;
class ItemTableHeader;

// The table view ("Research"): item rows, and when grouped, group rows drawn across the
// whole width with an arrow, the group's text and its number of items. Data rows are not
// indented, so that the columns line up with and without grouping.
//
// The column header's context menu groups by a column, removes the grouping, opens and
// clears filter lists, expands and collapses the groups and shows or hides columns; the
// filter button of a section opens its filter list.
class ItemTableView : public QTreeView
{
    Q_OBJECT

public:
    // Left part of a group row that expands and collapses it on a click.
    static constexpr int GroupArrowWidth = 24;

    ItemTableView(ItemGroupingModel &grouping, ColumnFilterModel &filters, QWidget *parent = nullptr);

    ItemTableHeader *tableHeader() const { return m_header; }
    // The Qt pattern of the day entries in the last-used filter list, read when it opens.
    void setDatePattern(std::function<QString()> pattern) { m_datePattern = std::move(pattern); }
    // Opens the column's filter list below its header section; null for a column
    // without one.
    ColumnFilterPopup *openFilterList(int column);
    // The header's context menu for the section, as it would open.
    QMenu *createHeaderMenu(int column);
    // Columns the user may show and hide: all but those the table never shows.
    static bool isOfferedColumn(int column);

    // What the view says in its middle while it has no rows.
    void setEmptyText(std::function<QString()> text) { m_emptyText = std::move(text); }

protected:
    void paintEvent(QPaintEvent *event) override;
    // Assistive tools hear the row's caption cell when a row gets the focus, whichever of
    // its cells is current, and only while the table has the focus.
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void focusInEvent(QFocusEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<QString()> m_emptyText;
    // The logical index of the next shown column in the direction of step (1 or -1), by
    // the columns' visual order; -1 past the last.
    int nextShownColumn(int column, int step) const;
    void announceCurrentRow();
    void announceCell(QAccessible::Event kind, const QModelIndex &index);
    bool onGroupArrow(const QPoint &pos, QModelIndex *group) const;
    void showHeaderMenu(const QPoint &pos);
    void groupBy(int column);
    void updateFilterButtons();

    ItemGroupingModel &m_grouping;
    ColumnFilterModel &m_filters;
    ItemTableHeader *m_header;
    std::function<QString()> m_datePattern;
};
