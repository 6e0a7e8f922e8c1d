#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QModelIndex>
#include <QPointer>
#include <optional>

class ItemTableView;

// The table view as assistive tools see it: a header row, then the shown rows (group
// rows, and the items of expanded groups), each with the shown columns in the order the
// header shows them. Columns the table hides are not offered. A cell's name is the text
// the model gives for assistive tools (ItemModel: the flag's word, the item's kind, the
// text cut to a speakable length).
//
// A child's number counts the header row first: (row + 1) * columnCount() + column.
class ItemTableAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit ItemTableAccessible(ItemTableView *view);
    ~ItemTableAccessible() override;

    // Makes every item table view answer with this interface; installed once.
    static void install();

    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

    // The child number of a shown cell; -1 for a cell in a hidden row or column.
    int childOfCell(const QModelIndex &index) const;
    // The position of the index's row among the shown rows, and of a model column among
    // the shown columns; -1 when not shown.
    int rowOf(const QModelIndex &index) const;
    int columnOf(int logicalColumn) const;
    QAccessibleInterface *headerCell(int logicalColumn) const;

    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface *> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override;
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *) override { forgetRows(); }

private:
    ItemTableView *view() const;
    const QList<QModelIndex> &rows() const;
    QList<int> shownColumns() const; // model columns in the header's order
    QModelIndex indexAt(int row, int column) const;
    void forgetRows();

    mutable std::optional<QList<QModelIndex>> m_rows; // first column of each shown row
    mutable QHash<QModelIndex, int> m_rowOf;
    mutable QHash<QModelIndex, QAccessible::Id> m_cells;
    mutable QHash<int, QAccessible::Id> m_headers;
    QList<QMetaObject::Connection> m_connections;
};
