/*
 * Presents the item table, a tree view with group rows, to assistive tools as one flat table:
 * child numbers run through a header row and then row by row through the shown cells. The factory
 * makes an ItemTableAccessible for the view, which lists the shown rows on demand and makes cell
 * and header interfaces when they are asked for. These are registered with QAccessible and found
 * again by id. When rows change, or a group opens or closes, forgetRows drops the row list and the
 * cells; the headers last until the table interface is destroyed.
 */
#include "ItemTableAccessibility.h"

#include "ItemTableView.h"
#include "common/SpokenText.h"
#include "store/ItemRecord.h"

#include <QHeaderView>
#include <QItemSelectionModel>

namespace {

// Qt asks by class name; nullptr leaves the object to other factories. The widget test comes
// before the static_cast to the view type.
QAccessibleInterface *itemTableFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("ItemTableView") && object && object->isWidgetType())
        return new ItemTableAccessible(static_cast<ItemTableView *>(object));
    return nullptr;
}

// One cell of the table view.
class CellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    CellAccessible(ItemTableView *view, const QModelIndex &index) : m_view(view), m_index(index) {}

    QModelIndex index() const { return m_index; }

    // The view pointer turns null with the view, and the persistent index turns invalid when its
    // row is removed, so a cell can tell that what it stood for is gone.
    bool isValid() const override { return m_view && m_index.isValid(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return table(); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    void setText(QAccessible::Text, const QString &) override {}
    QAccessible::Role role() const override { return QAccessible::Cell; }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The caller gets a void pointer, so the cast must make it point at the table-cell part of
        // this object.
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface *>(this) : nullptr;
    }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name) {
            // The model's accessible text wins; the display text is the fallback and goes through
            // SpokenText.
            const QString text = m_index.data(Qt::AccessibleTextRole).toString();
            return text.isEmpty() ? SpokenText(m_index.data(Qt::DisplayRole).toString()) : text;
        }
        if (t == QAccessible::Description)
            return m_index.data(Qt::AccessibleDescriptionRole).toString();
        return {};
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        // visualRect is relative to the viewport, while tools expect screen coordinates.
        const QRect inView = m_view->visualRect(m_index);
        return {m_view->viewport()->mapToGlobal(inView.topLeft()), inView.size()};
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        state.selected = isSelected();
        const QModelIndex current = m_view->currentIndex();
        // Focus belongs to the row's Caption cell, whichever column is current, in step with
        // focusChild. The parents are compared too because row numbers start again at 0 in each
        // group.
        state.focused = m_view->hasFocus() && current.row() == m_index.row() && current.parent() == m_index.parent()
            && m_index.column() == colCaption;
        // The tree hangs children on column 0, so that cell is asked, whatever column this one is
        // in.
        const QModelIndex row = QModelIndex(m_index).siblingAtColumn(0);
        if (m_index.model()->hasChildren(row)) {
            state.expandable = true;
            state.expanded = m_view->isExpanded(row);
            state.collapsed = !state.expanded;
        }
        if (!m_view->viewport()->rect().intersects(m_view->visualRect(m_index)))
            state.offscreen = true;
        return state;
    }

    bool isSelected() const override
    {
        return isValid() && m_view->selectionModel() && m_view->selectionModel()->isSelected(m_index);
    }
    QList<QAccessibleInterface *> columnHeaderCells() const override
    {
        // The table interface comes from itemTableFactory, which makes an ItemTableAccessible for
        // this view; the cast relies on it.
        auto *owner = static_cast<ItemTableAccessible *>(table());
        QAccessibleInterface *header = owner ? owner->headerCell(m_index.column()) : nullptr;
        return header ? QList<QAccessibleInterface *>{header} : QList<QAccessibleInterface *>{};
    }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override
    {
        auto *owner = static_cast<ItemTableAccessible *>(table());
        return owner && isValid() ? owner->columnOf(m_index.column()) : -1;
    }
    int rowIndex() const override
    {
        auto *owner = static_cast<ItemTableAccessible *>(table());
        return owner && isValid() ? owner->rowOf(m_index) : -1;
    }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override
    {
        return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
    }

private:
    QPointer<ItemTableView> m_view;
    QPersistentModelIndex m_index;
};

// The header cell of one column.
class HeaderAccessible : public QAccessibleInterface
{
public:
    HeaderAccessible(ItemTableView *view, int logicalColumn) : m_view(view), m_column(logicalColumn) {}

    // A header cell outlives row changes, so it checks that the model still has its column.
    bool isValid() const override { return m_view && m_view->model() && m_column < m_view->model()->columnCount(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    void setText(QAccessible::Text, const QString &) override {}
    QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || t != QAccessible::Name)
            return {};
        const QAbstractItemModel *model = m_view->model();
        const QString text = model->headerData(m_column, Qt::Horizontal, Qt::AccessibleTextRole).toString();
        return text.isEmpty() ? model->headerData(m_column, Qt::Horizontal, Qt::DisplayRole).toString() : text;
    }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QHeaderView *header = m_view->header();
        const QPoint topLeft(header->sectionViewportPosition(m_column), 0);
        return {header->viewport()->mapToGlobal(topLeft), QSize(header->sectionSize(m_column), header->height())};
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid())
            state.invalid = true;
        else if (m_view->header()->isHidden())
            state.invisible = true;
        return state;
    }

private:
    QPointer<ItemTableView> m_view;
    int m_column;
};

} // namespace

ItemTableAccessible::ItemTableAccessible(ItemTableView *view) : QAccessibleWidget(view, QAccessible::Table)
{
    // The connections use the view as their context, because this interface is not a QObject and
    // cannot be one.
    const auto forget = [this] { forgetRows(); };
    // Opening a group with 3 shown items moves the rows below it down by 3, so the flat row
    // numbers no longer hold.
    m_connections << QObject::connect(view, &QTreeView::expanded, view, forget)
                  << QObject::connect(view, &QTreeView::collapsed, view, forget);
    if (QAbstractItemModel *model = view->model()) {
        m_connections << QObject::connect(model, &QAbstractItemModel::rowsInserted, view, forget)
                      << QObject::connect(model, &QAbstractItemModel::rowsRemoved, view, forget)
                      << QObject::connect(model, &QAbstractItemModel::rowsMoved, view, forget)
                      << QObject::connect(model, &QAbstractItemModel::layoutChanged, view, forget)
                      << QObject::connect(model, &QAbstractItemModel::modelReset, view, forget);
    }
}

ItemTableAccessible::~ItemTableAccessible()
{
    // Disconnecting comes first: the view may live on, and a later signal would call forgetRows on
    // a destroyed object.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    forgetRows();
    for (const QAccessible::Id id : std::as_const(m_headers))
        QAccessible::deleteAccessibleInterface(id);
}

void ItemTableAccessible::install()
{
    // The static local runs this once, so repeated calls add no second factory.
    static const bool installed = [] {
        QAccessible::installFactory(itemTableFactory);
        return true;
    }();
    Q_UNUSED(installed)
}

ItemTableView *ItemTableAccessible::view() const
{
    return static_cast<ItemTableView *>(widget());
}

void *ItemTableAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State ItemTableAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.multiSelectable = view()->selectionMode() != QAbstractItemView::SingleSelection;
    return state;
}

// The list holds plain model indexes, which must not be used past a change of the model. Deleting
// the cells ends the pointers handed out earlier; cellAt makes new ones on request. Headers stay,
// since they depend on columns only.
void ItemTableAccessible::forgetRows()
{
    m_rows.reset();
    m_rowOf.clear();
    for (const QAccessible::Id id : std::as_const(m_cells))
        QAccessible::deleteAccessibleInterface(id);
    m_cells.clear();
}

// Lists the shown rows from top to bottom, going one level down into expanded rows, and records
// each row's number in m_rowOf. With group A closed and group B open with two items, A is 0, B is
// 1 and the items are 2 and 3. The list is kept until forgetRows; an empty list counts as built.
const QList<QModelIndex> &ItemTableAccessible::rows() const
{
    if (m_rows)
        return *m_rows;
    m_rows.emplace();
    const QAbstractItemModel *model = view()->model();
    if (!model)
        return *m_rows;
    const QModelIndex root = view()->rootIndex();
    for (int row = 0; row < model->rowCount(root); ++row) {
        if (view()->isRowHidden(row, root))
            continue;
        const QModelIndex top = model->index(row, 0, root);
        m_rowOf.insert(top, int(m_rows->size()));
        m_rows->append(top);
        if (!view()->isExpanded(top))
            continue;
        for (int inner = 0; inner < model->rowCount(top); ++inner) {
            if (view()->isRowHidden(inner, top))
                continue;
            const QModelIndex item = model->index(inner, 0, top);
            m_rowOf.insert(item, int(m_rows->size()));
            m_rows->append(item);
        }
    }
    return *m_rows;
}

// Maps shown positions to logical columns. With the visual order 2, 0, 1 and column 0 hidden it
// gives 2, 1. It is worked out on each call, so moved or hidden columns need no signal here.
QList<int> ItemTableAccessible::shownColumns() const
{
    QList<int> columns;
    const QHeaderView *header = view()->header();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            columns.append(logical);
    }
    return columns;
}

int ItemTableAccessible::rowCount() const
{
    return int(rows().size());
}

int ItemTableAccessible::columnCount() const
{
    return int(shownColumns().size());
}

int ItemTableAccessible::childCount() const
{
    // The header row counts as one more row: 10 rows of 5 columns have 55 children.
    return (rowCount() + 1) * columnCount();
}

int ItemTableAccessible::rowOf(const QModelIndex &index) const
{
    // This call fills m_rowOf if needed. The map is keyed by column 0, so an index from another
    // column is first moved there.
    rows();
    return m_rowOf.value(index.siblingAtColumn(0), -1);
}

int ItemTableAccessible::columnOf(int logicalColumn) const
{
    return int(shownColumns().indexOf(logicalColumn));
}

QModelIndex ItemTableAccessible::indexAt(int row, int column) const
{
    const QList<int> columns = shownColumns();
    if (row < 0 || row >= rowCount() || column < 0 || column >= columns.size())
        return {};
    return rows().at(row).siblingAtColumn(columns.at(column));
}

QAccessibleInterface *ItemTableAccessible::headerCell(int logicalColumn) const
{
    // A hidden column has no header cell, even if one was made while it was shown.
    if (columnOf(logicalColumn) < 0)
        return nullptr;
    const auto known = m_headers.constFind(logicalColumn);
    if (known != m_headers.cend())
        return QAccessible::accessibleInterface(*known);
    auto *made = new HeaderAccessible(view(), logicalColumn);
    // Registering hands the interface to QAccessible; the id is kept to find it again and to
    // delete it.
    m_headers.insert(logicalColumn, QAccessible::registerAccessibleInterface(made));
    return made;
}

QAccessibleInterface *ItemTableAccessible::cellAt(int row, int column) const
{
    const QModelIndex index = indexAt(row, column);
    if (!index.isValid())
        return nullptr;
    const auto known = m_cells.constFind(index);
    if (known != m_cells.cend())
        return QAccessible::accessibleInterface(*known);
    auto *made = new CellAccessible(view(), index);
    m_cells.insert(index, QAccessible::registerAccessibleInterface(made));
    return made;
}

// Undoes the numbering of childOfCell. With 5 columns, children 0 to 4 are headers, and child 12
// is row 12 / 5 - 1 = 1, column 12 % 5 = 2.
QAccessibleInterface *ItemTableAccessible::child(int index) const
{
    const int columns = columnCount();
    if (index < 0 || columns == 0 || index >= childCount())
        return nullptr;
    if (index < columns)
        return headerCell(shownColumns().at(index));
    return cellAt(index / columns - 1, index % columns);
}

// Row 1, column 2 of 5 columns gives (1 + 1) * 5 + 2 = 12. The result is -1 for a row inside a
// closed group or a hidden column.
int ItemTableAccessible::childOfCell(const QModelIndex &index) const
{
    const int row = rowOf(index);
    const int column = columnOf(index.column());
    return row < 0 || column < 0 ? -1 : (row + 1) * columnCount() + column;
}

int ItemTableAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (const auto *cell = dynamic_cast<const CellAccessible *>(child))
        return cell->isValid() ? childOfCell(cell->index()) : -1;
    for (auto header = m_headers.cbegin(); header != m_headers.cend(); ++header) {
        if (QAccessible::accessibleInterface(header.value()) == child)
            return columnOf(header.key());
    }
    return -1;
}

// The point is in screen coordinates. The header is tried first; beyond its last section
// logicalIndexAt gives -1, for which headerCell returns nullptr.
QAccessibleInterface *ItemTableAccessible::childAt(int x, int y) const
{
    const QPoint global(x, y);
    const QHeaderView *header = view()->header();
    const QPoint inHeader = header->viewport()->mapFromGlobal(global);
    if (header->isVisible() && header->viewport()->rect().contains(inHeader))
        return headerCell(header->logicalIndexAt(inHeader));
    const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(global));
    const int childNumber = index.isValid() ? childOfCell(index) : -1;
    return childNumber < 0 ? nullptr : child(childNumber);
}

QAccessibleInterface *ItemTableAccessible::focusChild() const
{
    const QModelIndex current = view()->currentIndex();
    if (!view()->hasFocus() || !current.isValid())
        return nullptr;
    // With the Caption column hidden, childOfCell gives -1 and no child is reported as focused.
    const int childNumber = childOfCell(current.siblingAtColumn(colCaption));
    return childNumber < 0 ? nullptr : child(childNumber);
}

int ItemTableAccessible::selectedRowCount() const
{
    return int(selectedRows().size());
}

// Gives flat row numbers. Only shown rows are tested, so a selected item in a closed group is left
// out, and a row counts only when it is selected across its columns.
QList<int> ItemTableAccessible::selectedRows() const
{
    QList<int> selected;
    const QItemSelectionModel *selection = view()->selectionModel();
    if (!selection)
        return selected;
    const QList<QModelIndex> &shown = rows();
    for (int row = 0; row < shown.size(); ++row) {
        if (selection->isRowSelected(shown.at(row).row(), shown.at(row).parent()))
            selected.append(row);
    }
    return selected;
}

bool ItemTableAccessible::isRowSelected(int row) const
{
    const QItemSelectionModel *selection = view()->selectionModel();
    if (!selection || row < 0 || row >= rowCount())
        return false;
    const QModelIndex index = rows().at(row);
    return selection->isRowSelected(index.row(), index.parent());
}

int ItemTableAccessible::selectedCellCount() const
{
    // Selection is counted in whole rows: 3 selected rows of 5 columns make 15 cells, the same set
    // that selectedCells lists.
    return selectedRowCount() * columnCount();
}

QList<QAccessibleInterface *> ItemTableAccessible::selectedCells() const
{
    QList<QAccessibleInterface *> cells;
    const int columns = columnCount();
    for (const int row : selectedRows()) {
        for (int column = 0; column < columns; ++column)
            cells.append(cellAt(row, column));
    }
    return cells;
}

QString ItemTableAccessible::columnDescription(int column) const
{
    const QList<int> columns = shownColumns();
    if (column < 0 || column >= columns.size())
        return {};
    QAccessibleInterface *header = headerCell(columns.at(column));
    return header ? header->text(QAccessible::Name) : QString();
}

// The row's first shown cell is enough, as the Rows flag widens it to the whole row. Select
// without Clear leaves other selected rows as they are. It fails when no column is shown, since
// indexAt then gives an invalid index.
bool ItemTableAccessible::selectRow(int row)
{
    const QModelIndex index = indexAt(row, 0);
    if (!index.isValid() || !view()->selectionModel())
        return false;
    view()->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    return true;
}

bool ItemTableAccessible::unselectRow(int row)
{
    const QModelIndex index = indexAt(row, 0);
    if (!index.isValid() || !view()->selectionModel())
        return false;
    // Only this row is taken out of the selection; a row that was not selected still gives true.
    view()->selectionModel()->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    return true;
}
