/*
 * Shows items as a tree whose top level can be group rows, painted as bars across the whole
 * viewport, and adds column filtering, a header menu, cell by cell keyboard movement and
 * announcements for assistive tools. Grouping and filters live in the two models passed in, which
 * must outlive the view; expansion, selection and the current cell stay with QTreeView. The header
 * button, Alt+Down and the header menu all end in openFilterList(), whose popup hands the chosen
 * entries to the filter model, and that model's change signal repaints the header. Announcements
 * go through ItemTableAccessible, since its child numbers count only shown rows and columns.
 */
#include "ItemTableView.h"

#include "EmptyListText.h"

#include "ColumnFilterModel.h"
#include "ColumnFilterPopup.h"
#include "ItemGroupingModel.h"
#include "ItemTableAccessibility.h"
#include "ItemTableHeader.h"
#include "common/Translate.h"
#include "store/ItemRecord.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace {
const QColor groupRowColour(0xe3, 0xe9, 0xf2);
const QColor groupLineColour(0xc3, 0xcd, 0xdb);
} // namespace

ItemTableView::ItemTableView(ItemGroupingModel &grouping, ColumnFilterModel &filters, QWidget *parent)
    : QTreeView(parent), m_grouping(grouping), m_filters(filters)
{
    // Has to happen before anything asks for this view's accessible interface, because
    // announceCell() casts that interface to ItemTableAccessible.
    ItemTableAccessible::install();
    m_header = new ItemTableHeader(this);
    setHeader(m_header);
    // The header asks the filter model each time it needs the state, so no copy has to be kept in
    // step.
    m_header->setFilterState([](int column) { return ColumnFilterModel::isFilterable(column); },
                             [this](int column) { return m_filters.filteredColumns().contains(column); });
    m_header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_header, &QWidget::customContextMenuRequested, this, &ItemTableView::showHeaderMenu);
    connect(m_header, &ItemTableHeader::filterButtonClicked, this, [this](int column) { openFilterList(column); });
    connect(&m_filters, &ColumnFilterModel::columnFiltersChanged, this, &ItemTableView::updateFilterButtons);
    // Group rows show no tree decoration of their own; the arrow is part of the row.
    setRootIsDecorated(false);
    setItemsExpandable(true);
    setExpandsOnDoubleClick(true);
    // With no indentation the items of a group start at the same left edge as the group row.
    setIndentation(0);
}

// Tells which columns the header menu lists for showing and hiding. The four named here get no
// entry there and do not count as shown when the menu protects the last column.
bool ItemTableView::isOfferedColumn(int column)
{
    return column >= 0 && column < ItemColumnCount && column != colID && column != colTheContent
        && column != colReminderDate && column != colEventType;
}

void ItemTableView::updateFilterButtons()
{
    // The whole viewport is repainted because a filter change can also make a narrow section's
    // button appear or vanish, not just fill its funnel.
    m_header->viewport()->update();
}

void ItemTableView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The tree view's own announcement names the current cell, often the type icon.
    QAbstractItemView::currentChanged(current, previous);
    announceCurrentRow();
}

// The delayed call is tied to this view and is dropped if the view is destroyed first. By the time
// it runs the focus may have moved on, which is why announceCurrentRow() checks hasFocus() again.
void ItemTableView::focusInEvent(QFocusEvent *event)
{
    QTreeView::focusInEvent(event);
    // After the view's own focus announcement, which names only the view.
    QTimer::singleShot(0, this, &ItemTableView::announceCurrentRow);
}

void ItemTableView::announceCurrentRow()
{
    const QModelIndex current = currentIndex();
    if (!QAccessible::isActive() || !hasFocus() || !current.isValid())
        return;
    announceCell(QAccessible::Focus, current);
}

void ItemTableView::announceCell(QAccessible::Event kind, const QModelIndex &index)
{
    auto *table = static_cast<ItemTableAccessible *>(QAccessible::queryAccessibleInterface(this));
    if (!table)
        return;
    // A row is spoken by its caption; by the cell itself while the caption column is hidden.
    int child = table->childOfCell(index.siblingAtColumn(colCaption));
    if (child < 0)
        child = table->childOfCell(index);
    // Neither cell is shown, for instance because the row lies in a collapsed group, so there is
    // no child to name.
    if (child < 0)
        return;
    QAccessibleEvent event(this, kind);
    // The number includes the header row: with 5 shown columns, the cell in shown row 3 and shown
    // column 2 is child (3 + 1) * 5 + 2 = 22.
    event.setChild(child);
    QAccessible::updateAccessibility(&event);
}

void ItemTableView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    // The tree view's own announcements number the cells by model column.
    QAbstractItemView::selectionChanged(selected, deselected);
    if (!QAccessible::isActive())
        return;
    // One event is sent for the whole change, naming the first row of its first range: selecting
    // rows 4 to 9 as one range announces row 4.
    if (!selected.isEmpty())
        announceCell(QAccessible::SelectionAdd, selected.first().topLeft());
    if (!deselected.isEmpty())
        announceCell(QAccessible::SelectionRemove, deselected.first().topLeft());
}

// Item rows are left to the tree view. A group row is painted from x = 0 over the viewport's
// width, so column widths and horizontal scrolling do not cut or shift its text.
void ItemTableView::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!m_grouping.isGroupRow(index)) {
        QTreeView::drawRow(painter, option, index);
        return;
    }
    const QRect row(0, option.rect.top(), viewport()->width(), option.rect.height());
    const bool selected = selectionModel() && selectionModel()->isSelected(index);
    painter->save();
    painter->fillRect(row, selected ? palette().color(QPalette::Highlight) : groupRowColour);
    painter->setPen(groupLineColour);
    painter->drawLine(row.bottomLeft(), row.bottomRight());

    // The arrow: pointing right while collapsed, down while expanded.
    const QPointF centre(row.left() + GroupArrowWidth / 2.0, row.center().y() + 0.5);
    QPolygonF arrow;
    if (isExpanded(index.siblingAtColumn(0)))
        arrow << centre + QPointF(-4, -2) << centre + QPointF(4, -2) << centre + QPointF(0, 3);
    else
        arrow << centre + QPointF(-2, -4) << centre + QPointF(3, 0) << centre + QPointF(-2, 4);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette().color(selected ? QPalette::HighlightedText : QPalette::WindowText));
    painter->drawPolygon(arrow);
    painter->setRenderHint(QPainter::Antialiasing, false);

    QFont font = option.font;
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect text = row.adjusted(GroupArrowWidth + 2, 0, -6, 0);
    const QString shown = painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, text.width());
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    // The current cell may be in any column, so rows are compared. Row numbers start again at 0
    // inside each group, so without the parent test an item in row 2 of a group would also put the
    // frame on the third group row.
    if (hasFocus() && currentIndex().isValid() && currentIndex().row() == index.row()
        && !currentIndex().parent().isValid()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // The larger inset at the bottom keeps the frame clear of the line drawn along the row's
        // last pixel.
        focus.rect = row.adjusted(1, 1, -1, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, this);
    }
    painter->restore();
}

// Takes a position in the viewport and tests it against the same fixed strip at the left edge in
// which drawRow() paints the arrow. The group is written only when the result is true.
bool ItemTableView::onGroupArrow(const QPoint &pos, QModelIndex *group) const
{
    const QModelIndex index = indexAt(pos);
    if (!m_grouping.isGroupRow(index) || pos.x() >= GroupArrowWidth)
        return false;
    *group = index.siblingAtColumn(0); // the tree keeps expansion by the first column
    return true;
}

void ItemTableView::mousePressEvent(QMouseEvent *event)
{
    QModelIndex group;
    const bool onArrow = event->button() == Qt::LeftButton && onGroupArrow(event->position().toPoint(), &group);
    // Read before the base class handles the press, so that a change made there can be noticed
    // afterwards.
    const bool wasExpanded = onArrow && isExpanded(group);
    QTreeView::mousePressEvent(event);
    // Toggles only if the base class left the state alone; a second toggle would undo the first.
    if (onArrow && isExpanded(group) == wasExpanded)
        setExpanded(group, !wasExpanded);
}

void ItemTableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // On the arrow the second click toggles like the first.
    QModelIndex group;
    if (event->button() == Qt::LeftButton && onGroupArrow(event->position().toPoint(), &group)) {
        // Returning afterwards keeps the base class from toggling too, as it expands and collapses
        // on a double click.
        setExpanded(group, !isExpanded(group));
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
}

// Handles Alt+Down first, then the keys that open and close a group row, then Left and Right
// within an item row. A key with nothing to do on a group row, such as Right on an expanded one,
// goes on to the tree view.
void ItemTableView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    const QModelIndex row = current.siblingAtColumn(0); // the tree keeps expansion by the first column
    if (event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier) {
        // The focused column's filter list, as a combo box opens its list.
        if (current.isValid())
            openFilterList(current.column());
        return;
    }
    if (m_grouping.isGroupRow(current)) {
        switch (event->key()) {
        case Qt::Key_Right:
        case Qt::Key_Plus:
            if (!isExpanded(row)) {
                expand(row);
                return;
            }
            break;
        case Qt::Key_Left:
        case Qt::Key_Minus:
            if (isExpanded(row)) {
                collapse(row);
                return;
            }
            break;
        default:
            break;
        }
    } else if (current.isValid() && event->modifiers() == Qt::NoModifier
               && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        // Between the cells of an item's row, so that Space and F2 reach every cell; from
        // the first cell back to the item's group.
        const int step = event->key() == Qt::Key_Right ? 1 : -1;
        if (const int column = nextShownColumn(current.column(), step); column >= 0) {
            const QModelIndex cell = current.siblingAtColumn(column);
            // Only the current cell moves; NoUpdate leaves the selected rows as they are.
            selectionModel()->setCurrentIndex(cell, QItemSelectionModel::NoUpdate);
            scrollTo(cell);
            return;
        }
        if (step < 0 && current.parent().isValid()) {
            // parent() gives the group's first column, so the column is put back: a later Alt+Down
            // still opens the list of the column the user was in.
            selectionModel()->setCurrentIndex(current.parent().siblingAtColumn(current.column()),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            return;
        }
        // Right on the last shown cell stops here. Left on the first cell of an item without a
        // group still reaches the tree view.
        if (step > 0)
            return;
    }
    QTreeView::keyPressEvent(event);
}

// Walks in the header's visual order, which differs from the model's once columns are moved. With
// the order 0, 3, 1 and column 3 hidden, a step of 1 from column 0 gives 1, and a step of -1 from
// it gives -1. The step must be 1 or -1, as a step of 0 from a hidden column would never end.
int ItemTableView::nextShownColumn(int column, int step) const
{
    const QHeaderView *columns = header();
    for (int visual = columns->visualIndex(column) + step; visual >= 0 && visual < columns->count(); visual += step) {
        const int logical = columns->logicalIndex(visual);
        if (!columns->isSectionHidden(logical))
            return logical;
    }
    return -1;
}

// A column of -1 removes the grouping. Collapsing comes second so that it applies to the groups
// just made.
void ItemTableView::groupBy(int column)
{
    m_grouping.setGroupColumn(column);
    collapseAll();
}

// Returns null for a column without a filter list. Otherwise the popup is a child of this view,
// and its choice reaches the filter model only through the applied signal.
ColumnFilterPopup *ItemTableView::openFilterList(int column)
{
    if (!ColumnFilterModel::isFilterable(column))
        return nullptr;
    // Set before filterList() is called below, so the model has the current pattern when it is
    // asked for the entries.
    if (m_datePattern)
        m_filters.setDatePattern(m_datePattern());
    const QString caption = model() ? model()->headerData(column, Qt::Horizontal).toString() : QString();
    auto *popup = new ColumnFilterPopup(caption, m_filters.filterList(column), m_filters.columnFilter(column), this);
    connect(popup, &ColumnFilterPopup::applied, this,
            [this, column](const QList<FilterEntry> &entries) { m_filters.setColumnFilter(column, entries); });
    // The section's place in screen coordinates, full header height, so that the popup opens below
    // the header instead of over it.
    const QRect section(m_header->mapToGlobal(QPoint(m_header->sectionViewportPosition(column), 0)),
                        QSize(m_header->sectionSize(column), m_header->height()));
    popup->popUpBelow(section);
    return popup;
}

// Builds the menu without showing it. The menu deletes itself when closed, so a caller must not
// keep the pointer beyond that. The column is the one the menu's grouping and filter actions apply
// to.
QMenu *ItemTableView::createHeaderMenu(int column)
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool grouped = m_grouping.isGrouped();

    QAction *groupHere = menu->addAction(TranslateText(QStringLiteral("Group By This Column")), this,
                                         [this, column] { groupBy(column); });
    groupHere->setObjectName(QStringLiteral("GroupByThisColumn"));
    groupHere->setEnabled(ItemGroupingModel::canGroupBy(column) && column != m_grouping.groupColumn());
    QAction *ungroup = menu->addAction(TranslateText(QStringLiteral("Remove Grouping")), this, [this] { groupBy(-1); });
    ungroup->setObjectName(QStringLiteral("RemoveGrouping"));
    ungroup->setEnabled(grouped);
    menu->addAction(TranslateText(QStringLiteral("Expand All Groups")), this, &QTreeView::expandAll)
        ->setEnabled(grouped);
    menu->addAction(TranslateText(QStringLiteral("Collapse All Groups")), this, &QTreeView::collapseAll)
        ->setEnabled(grouped);

    menu->addSeparator();
    QAction *filter = menu->addAction(TranslateText(QStringLiteral("Filter List...")), this,
                                      [this, column] { openFilterList(column); });
    filter->setObjectName(QStringLiteral("FilterList"));
    filter->setEnabled(ColumnFilterModel::isFilterable(column));
    // An empty list of entries stands for no filter on this column.
    QAction *clear = menu->addAction(TranslateText(QStringLiteral("Clear Filter")), this,
                                     [this, column] { m_filters.setColumnFilter(column, {}); });
    clear->setEnabled(m_filters.filteredColumns().contains(column));
    menu->addAction(TranslateText(QStringLiteral("Clear All Filters")), &m_filters,
                    &ColumnFilterModel::clearColumnFilters)
        ->setEnabled(m_filters.hasColumnFilters());

    menu->addSeparator();
    QMenu *columns = menu->addMenu(TranslateText(QStringLiteral("Columns")));
    // The shown columns are counted before any entry is made, because each entry needs the total
    // to tell whether its column is the last one left.
    int shown = 0;
    for (int logical = 0; logical < m_header->count(); ++logical)
        shown += isOfferedColumn(logical) && !m_header->isSectionHidden(logical) ? 1 : 0;
    // Entries follow the visual order, so the menu lists the columns as the user sees them.
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int logical = m_header->logicalIndex(visual);
        if (!isOfferedColumn(logical))
            continue;
        QString caption = model() ? model()->headerData(logical, Qt::Horizontal).toString() : QString();
        if (logical == colContentType)
            caption = TranslateText(QStringLiteral("Type")) + QStringLiteral(" (*)");
        QAction *toggle = columns->addAction(caption);
        toggle->setCheckable(true);
        toggle->setChecked(!m_header->isSectionHidden(logical));
        // With one column shown, its own entry is disabled while the hidden ones stay enabled;
        // with two shown, either can be hidden.
        toggle->setEnabled(m_header->isSectionHidden(logical) || shown > 1); // one column always stays
        // Connected after setChecked(), which would otherwise emit toggled while the menu is being
        // built. Checked means shown, hence the negation.
        connect(toggle, &QAction::toggled, this, [this, logical](bool on) { setColumnHidden(logical, !on); });
    }
    return menu;
}

void ItemTableView::showHeaderMenu(const QPoint &pos)
{
    QMenu *menu = createHeaderMenu(m_header->logicalIndexAt(pos));
    // popup() returns at once, so the menu outlives this call and relies on its delete on close
    // attribute.
    menu->popup(m_header->mapToGlobal(pos));
}

void ItemTableView::paintEvent(QPaintEvent *event)
{
    QTreeView::paintEvent(event);
    // Painted after the tree view so that the text lies on top of its background. rowCount()
    // counts top level rows, so collapsed groups still count as content. The text is asked for at
    // each such paint and may change between them.
    if (m_emptyText && model() && model()->rowCount() == 0)
        EmptyListText::paint(viewport(), m_emptyText());
}
