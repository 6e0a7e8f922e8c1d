/*
 * Builds a table and a card view over one item model, shows one of them at a time and tells the
 * owner by signals which item to preview and which commands the user asked for. The table reads
 * the search filter through column filters and grouping, while the cards read it through a
 * newest-first sort. A move of the focus in the shown view runs through onCurrentChanged to
 * RefreshPreview, which emits previewRequested. Moves made by the program set m_focusing to
 * silence that path, and the caller then previews once. m_previewedRow is the shared memory of
 * what was previewed, with -1 meaning that the next FocusFirstRecord must preview again.
 */
#include "ItemViews.h"

#include "EmptyListText.h"
#include "ItemViewKeys.h"

#include "CardDelegate.h"
#include "CardListView.h"
#include "GroupCellDelegate.h"
#include "ColumnFilterModel.h"
#include "GroupByBar.h"
#include "ItemGroupingModel.h"
#include "ItemModel.h"
#include "ItemSearch.h"
#include "NewestFirstModel.h"
#include "DateTimePattern.h"
#include "TableFooter.h"
#include "TableLayout.h"
#include "common/Translate.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include <QDateTime>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The table view's columns in the order they are shown, with their designed widths.
struct ShownColumn
{
    ItemColumn column;
    int width;
};
// An entry's place in this array is its visual position, so reordering the entries reorders the
// table: colCaption at index 2 becomes the third column.
const ShownColumn shownColumns[] = {
    {colContentType, 36},      {colProtected, 60}, {colCaption, 240},  {colCopiedFrom, 160},
    {colApplicationName, 120}, {colLastUsed, 120}, {colGroup, 90},     {colItemSize, 70},
    {colWithReminder, 68},     {colFavorite, 60},  {colTimesUsed, 94}, {colNotes, 200},
};
const ItemColumn hiddenColumns[] = {colID, colTheContent, colReminderDate, colEventType};

} // namespace

// The stack must exist before the two build methods, which parent their pages to it, and both
// views must exist before the event filters are installed.
ItemViews::ItemViews(ItemModel &model, ItemFilterModel &filter, SettingsStore &settings,
                     std::function<bool()> saveSettings, QWidget *parent)
    : QWidget(parent), m_model(model), m_filter(filter), m_settings(settings), m_saveSettings(std::move(saveSettings))
{
    setObjectName(QStringLiteral("cxGrid1"));
    m_stack = new QStackedWidget(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    buildTable();
    buildCards();
    for (QAbstractItemView *view :
         {static_cast<QAbstractItemView *>(m_table), static_cast<QAbstractItemView *>(m_cards)}) {
        // Key presses arrive at the view and mouse events at its viewport, so both are watched.
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        connect(view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
            if (const qint64 id = index.data(ItemModel::IdRole).toLongLong())
                emit itemDoubleClicked(id);
        });
    }
}

// Sees the events before the views do. Returning true ends the event here; mouse presses are only
// reported and go on to the view, which moves the focus and the selection itself.
bool ItemViews::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        emit pressed();
        // A press on a group row empties the preview, also when the row is focused already.
        if (watched == m_table->viewport() && m_shown == View::Table
            && isGroupRow(m_table->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint()))) {
            // No row is previewed now, so a later FocusFirstRecord may not take its early return.
            m_previewedRow = -1;
            emit previewRequested(0);
            emit groupRowFocused();
        }
    } else if (event->type() == QEvent::ContextMenu) {
        // Arrives after the press has moved the selection.
        if (shownItemView()->selectionModel()->hasSelection())
            emit contextMenuRequested(static_cast<QContextMenuEvent *>(event)->globalPos());
        // Consumed even with nothing selected, so that the event does not travel on to the parent
        // widgets.
        return true;
    } else if (event->type() == QEvent::KeyPress && (watched == m_table || watched == m_cards)) {
        // A key that is not handled, such as an arrow key, goes on to the view.
        if (handleViewKey(static_cast<QKeyEvent *>(event)))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ItemViews::buildTable()
{
    // Search filter -> column filters and sort order -> grouping -> table view.
    m_columnFilter = new ColumnFilterModel(this);
    m_columnFilter->setSourceModel(&m_filter);
    m_columnFilter->sort(-1); // no sort column: rows stand in the order they were kept
    m_grouping = new ItemGroupingModel(this);
    m_grouping->setSourceModel(m_columnFilter);

    m_tablePage = new QWidget(m_stack);
    m_tablePage->setObjectName(QStringLiteral("ResearchPage"));
    m_groupBar = new GroupByBar(*m_grouping, *m_columnFilter, m_tablePage);
    m_table = new ItemTableView(*m_grouping, *m_columnFilter, m_tablePage);
    m_table->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    m_table->setAccessibleName(TranslateText(QStringLiteral("Items")));
    // The model has to be set before the columns are arranged below, since the header takes its
    // sections from it. It also brings a new selection model, so the connection to currentChanged
    // must come later.
    m_table->setModel(m_grouping);
    m_table->setEmptyText([this] { return emptyText(); });
    // Lets the tree view measure one row and use that height for the rest. It holds only while
    // rows are equally high, which the fixed item height in the style sheet below provides.
    m_table->setUniformRowHeights(true);
    m_table->setAlternatingRowColors(true);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    m_table->setItemDelegateForColumn(colGroup, new GroupCellDelegate(m_settings, m_saveSettings, m_table));
    m_table->setIconSize(QSize(24, 24));
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->setWordWrap(false);
    m_table->setStyleSheet(QStringLiteral("QTreeView::item { height: 28px; }"));
    m_table->setSortingEnabled(true);
    // Enabling sorting sorts at once by the header's present indicator; section -1 then takes the
    // sort column away again.
    m_table->header()->setSortIndicator(-1, Qt::AscendingOrder);
    m_table->setDatePattern(
        [this] { return DateTimePattern::fromDisplayFormat(m_settings.read(SettingKeys::DateFormat)); });
    m_footer = new TableFooter(*m_table, *m_columnFilter, m_tablePage);

    QHeaderView *header = m_table->header();
    header->setSectionsMovable(true);
    header->setStretchLastSection(true);
    header->setHighlightSections(false);
    for (ItemColumn column : hiddenColumns)
        m_table->setColumnHidden(column, true);
    // Fills the visual positions from left to right. Each move only shifts sections to the right
    // of those already placed, so finished positions stay put. The hidden columns keep a visual
    // index too and end up behind the twelve shown ones, from index 12 on.
    for (int visual = 0; visual < int(std::size(shownColumns)); ++visual) {
        const ShownColumn &shown = shownColumns[visual];
        header->moveSection(header->visualIndex(shown.column), visual);
        m_table->setColumnWidth(shown.column, shown.width);
    }
    // The user cannot drag these sections to another width; they keep the one set above.
    for (ItemColumn fixed : {colContentType, colProtected, colFavorite, colWithReminder})
        header->setSectionResizeMode(fixed, QHeaderView::Fixed);

    auto *page = new QVBoxLayout(m_tablePage);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(m_groupBar);
    page->addWidget(m_table, 1);
    page->addWidget(m_footer);
    m_stack->addWidget(m_tablePage);

    connect(m_table->selectionModel(), &QItemSelectionModel::currentChanged, this, &ItemViews::onCurrentChanged);
    connect(m_table, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        // Group rows carry no item (ID 0).
        const qint64 id = index.data(ItemModel::IdRole).toLongLong();
        if (id != 0)
            toggleCell(id, index.column());
    });
    connect(m_groupBar, &GroupByBar::groupColumnChosen, this, &ItemViews::groupBy);
    connect(m_groupBar, &GroupByBar::expandAllRequested, m_table, &QTreeView::expandAll);
    connect(m_groupBar, &GroupByBar::collapseAllRequested, m_table, &QTreeView::collapseAll);
    // Both signals end in the same handler, which releases m_focusing and focuses the first row.
    connect(m_grouping, &ItemGroupingModel::groupColumnChanged, this, &ItemViews::onFilterOrGroupingChanged);
    // While the filter changes, the focus moves with the rows; the first row is previewed
    // once afterwards.
    connect(m_columnFilter, &ColumnFilterModel::columnFiltersAboutToChange, this, [this] { m_focusing = true; });
    connect(m_columnFilter, &ColumnFilterModel::columnFiltersChanged, this, &ItemViews::onFilterOrGroupingChanged);
}

// The cards take their rows from the search filter directly, so the table's column filters, sort
// order and grouping do not reach them.
void ItemViews::buildCards()
{
    m_newestFirst = new NewestFirstModel(m_model, m_filter, this);
    m_newestFirst->setSourceModel(&m_filter);
    // Keeps the cards in order when rows are added or their data changes, without another call to
    // sort.
    m_newestFirst->setDynamicSortFilter(true);
    m_newestFirst->sort(colLastUsed, Qt::DescendingOrder);

    m_cardDelegate = new CardDelegate(this);
    auto *cards = new CardListView(m_cardDelegate, m_stack);
    cards->setEmptyText([this] { return emptyText(); });
    m_cards = cards;
    m_cards->setObjectName(QStringLiteral("cxGrid1DBCardView1"));
    m_cards->setAccessibleName(TranslateText(QStringLiteral("Items")));
    m_cards->setItemDelegate(m_cardDelegate);
    m_cards->setModel(m_newestFirst);
    m_cards->setModelColumn(colCaption);
    m_cards->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_cards->setEditTriggers(QAbstractItemView::NoEditTriggers); // CardListView edits Group and Notes itself
    // The view looks delegates up by column, so commitCellEditor gets this one for a Group cell
    // and m_cardDelegate for a Notes cell.
    m_cards->setItemDelegateForColumn(colGroup, new GroupCellDelegate(m_settings, m_saveSettings, m_cards));
    m_cards->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_cards->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_cards->setResizeMode(QListView::Adjust);
    m_cards->setSpacing(2);
    m_stack->addWidget(m_cards);
    // As in the table, this must follow setModel, which creates the selection model.
    connect(m_cards->selectionModel(), &QItemSelectionModel::currentChanged, this, &ItemViews::onCurrentChanged);
}

QAbstractItemView *ItemViews::shownItemView() const
{
    return m_shown == View::Table ? static_cast<QAbstractItemView *>(m_table) : m_cards;
}

void ItemViews::show(View view)
{
    // Set before the page changes, so that whatever the change sets off already finds the new view
    // through shownItemView.
    m_shown = view;
    m_anyShown = true;
    m_stack->setCurrentWidget(view == View::Table ? m_tablePage : static_cast<QWidget *>(m_cards));
}

// viewShown goes out even when the cards are on screen already, but then the focus and the preview
// stay as they are. Only a choice by the user is written to the settings, as level 2.
void ItemViews::ShowDefaultView(bool chosenByUser)
{
    emit viewShown(View::Cards);
    if (m_anyShown && m_shown == View::Cards)
        return;
    if (chosenByUser) {
        m_settings.write(SettingKeys::ActiveLevel, 2);
        // The callback may be empty; the value is then only written to the store.
        if (m_saveSettings)
            m_saveSettings();
    }
    show(View::Cards);
    // An empty view has no row to focus, and no preview is requested then.
    if (focusFirstOf(m_cards))
        RefreshPreview();
}

// Unlike ShowDefaultView, a call by the program goes through even when the table is shown already,
// and focuses its first row again. Only a choice by the user stops early.
void ItemViews::ShowResearchView(bool chosenByUser)
{
    emit viewShown(View::Table);
    if (chosenByUser && m_anyShown && m_shown == View::Table)
        return;
    if (chosenByUser) {
        m_settings.write(SettingKeys::ActiveLevel, 1);
        if (m_saveSettings)
            m_saveSettings();
    }
    // The table keeps its own sort order, part of its layout; the item table itself always
    // stands in the order of appending.
    show(View::Table);
    if (focusFirstOf(m_table))
        RefreshPreview();
}

// Makes the first top-level row current and the only one selected, without a preview: m_focusing
// keeps onCurrentChanged quiet, and the caller previews. In a grouped table that row is a group
// row. Returns false when the view has no rows.
bool ItemViews::focusFirstOf(QAbstractItemView *view)
{
    QAbstractItemModel *model = view->model();
    if (model->rowCount() == 0)
        return false;
    // The table focuses its leftmost shown column, so that it never scrolls sideways.
    const int column = view == m_cards ? int(colCaption) : m_table->header()->logicalIndex(0);
    const QModelIndex first = model->index(0, column);
    m_focusing = true;
    view->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_focusing = false;
    view->scrollTo(first);
    return true;
}

// With no items at all nothing is emitted, while a view emptied by its filters asks for the empty
// preview. Otherwise the first row is focused and previewed, unless it already is.
void ItemViews::FocusFirstRecord()
{
    if (m_model.rowCount() == 0)
        return;
    QAbstractItemView *view = shownItemView();
    if (view->model()->rowCount() == 0) {
        m_previewedRow = -1;
        emit previewRequested(0);
        return;
    }
    const QModelIndex current = view->currentIndex();
    // The first item inside a group also has row 0, so only an index without a parent counts as
    // the first row.
    if (current.isValid() && current.row() == 0 && !current.parent().isValid() && m_previewedRow != -1)
        return;
    focusFirstOf(view);
    m_previewedRow = 0;
    RefreshPreview();
    // RefreshPreview leaves -1 behind on a group row. Setting 0 again lets the next call return
    // early while that row keeps the focus.
    m_previewedRow = 0;
}

void ItemViews::followCapture()
{
    if (cellEditorOpen())
        return;
    if (m_shown == View::Table && m_table->currentIndex().isValid()) {
        if (m_previewedRow == -1)
            RefreshPreview();
        return;
    }
    // Defeats the early return of FocusFirstRecord, so the first card is previewed again even if
    // the focus stood on row 0 already. A table without a current row comes here too.
    m_previewedRow = -1;
    FocusFirstRecord();
}

std::pair<QWidget *, QModelIndex> ItemViews::openCellEditor() const
{
    // Editors open on the focused row: the table edits its focused cell, and the card view
    // edits a row of the card that is current.
    const QAbstractItemView *view = shownItemView();
    const QModelIndex current = view->currentIndex();
    if (!current.isValid())
        return {nullptr, {}};
    // The cells of the current row are tried one by one, since the card view's editor need not sit
    // in the current column. indexWidget also returns an open editor.
    for (int column = 0; column < view->model()->columnCount(current.parent()); ++column) {
        const QModelIndex cell = current.siblingAtColumn(column);
        if (QWidget *editor = view->indexWidget(cell))
            return {editor, cell};
    }
    return {nullptr, {}};
}

bool ItemViews::cellEditorOpen() const
{
    return openCellEditor().first != nullptr;
}

void ItemViews::commitCellEditor()
{
    const auto [editor, cell] = openCellEditor();
    if (!editor)
        return;
    // What the delegate itself does when the user presses Enter in its editor.
    QAbstractItemDelegate *delegate = shownItemView()->itemDelegateForIndex(cell);
    // The order matters: commitData has the view store the text in the model, and closeEditor then
    // ends the editor. NoHint opens no other editor afterwards.
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// Requests the preview of the focused row without checking what is shown already. A group row, or
// no focus at all, requests 0 and leaves m_previewedRow at -1. Within a group the row counts from
// the group's start, so its third item gives 2.
void ItemViews::RefreshPreview()
{
    m_previewedRow = -1;
    if (m_shown == View::Table && isGroupRow(m_table->currentIndex())) {
        emit previewRequested(0);
        emit groupRowFocused();
        return;
    }
    const qint64 id = focusedId();
    if (id != 0)
        m_previewedRow = shownItemView()->currentIndex().row();
    emit previewRequested(id);
}

void ItemViews::onCurrentChanged()
{
    // Both selection models are connected here, and a changed filter can move the focus in the
    // hidden view too; only the shown view may request a preview.
    if (m_focusing || sender() != shownItemView()->selectionModel())
        return;
    // True just while RefreshPreview emits, so receivers called directly can ask
    // previewFollowsUser; it falls back on return.
    const QScopedValueRollback following(m_userMovedFocus, true);
    RefreshPreview();
}

bool ItemViews::handleViewKey(QKeyEvent *event)
{
    // Keys an open editor leaves alone reach the view too; they are the editor's.
    if (cellEditorOpen())
        return false;
    QAbstractItemView *view = shownItemView();
    const QModelIndex current = view->currentIndex();
    const qint64 id = focusedId();
    switch (ItemViewKeyOf(*event)) {
    case ItemViewKey::Delete:
        emit deleteRequested();
        return true;
    case ItemViewKey::CopyItem:
        if (id == 0) {
            // Enter on a group row opens or closes it; Ctrl+C there copies nothing.
            if (view == m_table && isGroupRow(current) && !event->matches(QKeySequence::Copy)) {
                // The row's children and open state hang on its column 0 index, while the focused
                // cell may be in another column.
                const QModelIndex group = current.siblingAtColumn(0);
                m_table->setExpanded(group, !m_table->isExpanded(group));
            }
            return true;
        }
        emit copyRequested();
        return true;
    case ItemViewKey::CopyCaption:
        if (id != 0)
            emit captionCopyRequested(id);
        return true;
    case ItemViewKey::OpenMenu:
        if (view->selectionModel()->hasSelection()) {
            // The menu opens at the centre of the focused cell, or at the viewport's top left
            // corner when that cell has no visible rectangle.
            const QRect at = current.isValid() ? view->visualRect(current) : QRect();
            const QPoint local = at.isValid() ? at.center() : QPoint(0, 0);
            emit contextMenuRequested(view->viewport()->mapToGlobal(local));
        }
        return true;
    case ItemViewKey::EditNotes:
        return editFocusedCell(current.column() == colGroup ? colGroup : colNotes);
    case ItemViewKey::EditGroup:
        return editFocusedCell(colGroup);
    case ItemViewKey::ToggleFlag:
        // Outside the toggling cells, on group rows and in the card view this is false, and Space
        // goes on to the view.
        return id != 0 && view == m_table && toggleCell(id, current.column());
    case ItemViewKey::None:
        break;
    }
    return false;
}

// Changes nothing itself: the receivers of the signals turn the flag over or open the reminder.
bool ItemViews::toggleCell(qint64 id, int column)
{
    if (column == colProtected || column == colFavorite)
        emit flagCellClicked(id, column);
    else if (column == colWithReminder)
        emit reminderCellClicked(id);
    else
        return false;
    return true;
}

bool ItemViews::editFocusedCell(int column)
{
    if (focusedId() == 0)
        return false;
    QAbstractItemView *view = shownItemView();
    // A hidden column has no cell on screen to hold an editor.
    if (view == m_table && m_table->isColumnHidden(column))
        return false;
    const QModelIndex cell = view->currentIndex().siblingAtColumn(column);
    // Brings the cell into sight before the editor is placed over it.
    view->scrollTo(cell);
    view->edit(cell);
    return true;
}

QString ItemViews::emptyText() const
{
    // Asks the item model, not the view: items that exist but are all filtered out get the text
    // for no match.
    return m_model.rowCount() == 0 ? EmptyListText::forEmptyHistory(m_hotKeyText) : EmptyListText::forNoMatch();
}

void ItemViews::setHotKeyText(const QString &text)
{
    m_hotKeyText = text;
    // The views fetch the text through emptyText when they paint, so the old key would stay
    // visible until the next repaint.
    m_cards->viewport()->update();
    m_table->viewport()->update();
}

qint64 ItemViews::focusedId() const
{
    const QModelIndex current = shownItemView()->currentIndex();
    return current.isValid() ? current.data(ItemModel::IdRole).toLongLong() : 0;
}

// Rows are always selected whole, so the selection's ranges name the rows; asking the
// selection model for its selected rows instead tests every row against every range,
// which takes seconds for thousands of scattered rows.
QModelIndexList ItemViews::selectedRowsOf(const QAbstractItemView *view)
{
    QModelIndexList rows;
    QSet<QModelIndex> seen;
    for (const QItemSelectionRange &range : view->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            // The caption cell stands for the row, whichever columns the range covers. The parent
            // is part of the index: row 2 of one group and row 2 of another are different rows.
            // Ranges 3 to 5 and 5 to 6 under one parent give rows 3, 4, 5 and 6, as seen drops the
            // second 5.
            const QModelIndex index = range.model()->index(row, colCaption, range.parent());
            if (index.isValid() && !seen.contains(index)) {
                seen.insert(index);
                rows.append(index);
            }
        }
    }
    return rows;
}

QList<qint64> ItemViews::selectedIds() const
{
    QList<qint64> ids;
    for (const QModelIndex &index : selectedRowsOf(shownItemView())) {
        if (const qint64 id = index.data(ItemModel::IdRole).toLongLong()) // group rows stand for no item
            ids.append(id);
    }
    return ids;
}

bool ItemViews::groupRowSelected() const
{
    if (m_shown != View::Table)
        return false;
    // A group row stands for no item.
    const QModelIndexList rows = selectedRowsOf(m_table);
    return std::any_of(rows.begin(), rows.end(),
                       [](const QModelIndex &index) { return index.data(ItemModel::IdRole).toLongLong() == 0; });
}

bool ItemViews::isGroupRow(const QModelIndex &index) const
{
    return m_grouping->isGroupRow(index);
}

void ItemViews::setClock(const Clock &clock)
{
    // Groups and filters get the same clock, so that they agree on which day is today.
    m_grouping->setClock(clock);
    m_columnFilter->setClock(clock);
}

void ItemViews::groupBy(int column)
{
    m_grouping->setGroupColumn(column);
    // Comes after the change, because the new group rows exist only then.
    m_table->collapseAll();
}

void ItemViews::collapseGroups()
{
    // Without groups no row has children; collapsing would only lay out every row again.
    if (m_grouping->isGrouped())
        m_table->collapseAll();
}

void ItemViews::clearColumnFilters()
{
    m_columnFilter->clearColumnFilters();
}

void ItemViews::dayChanged()
{
    // Of the groupings, only the one by last use depends on today's date.
    if (m_grouping->groupColumn() == colLastUsed)
        m_grouping->regroup();
    m_columnFilter->dayChanged();
}

void ItemViews::onFilterOrGroupingChanged()
{
    // Must come before the early return: if m_focusing stayed set, later moves by the user would
    // request no preview.
    m_focusing = false;
    if (m_applyingLayout)
        return;
    m_previewedRow = -1;
    FocusFirstRecord();
}

QByteArray ItemViews::tableLayout() const
{
    return TableLayout::capture(*m_table, *m_grouping, *m_columnFilter).toBytes();
}

// The bytes are parsed before the table is touched, so bad input changes nothing. Filters and
// grouping may each report a change while the layout is applied; m_applyingLayout holds their
// focusing back, and one preview follows at the end.
bool ItemViews::applyTableLayout(const QByteArray &bytes)
{
    const std::optional<TableLayout> layout = TableLayout::fromBytes(bytes);
    if (!layout)
        return false;
    m_applyingLayout = true;
    layout->applyTo(*m_table, *m_grouping, *m_columnFilter);
    m_applyingLayout = false;
    // Before a view was first shown there is nothing to focus; the Show methods do it then.
    if (m_anyShown) {
        m_previewedRow = -1;
        FocusFirstRecord();
    }
    return true;
}

void ItemViews::deselect(const QSet<qint64> &ids, bool groupRows)
{
    QItemSelectionModel *selection = shownItemView()->selectionModel();
    // One change of the selection, however many rows leave it.
    QItemSelection leaving;
    for (const QModelIndex &index : selectedRowsOf(shownItemView())) {
        const qint64 id = index.data(ItemModel::IdRole).toLongLong();
        // With ids {7} and groupRows false, selected rows with the IDs 7, 9 and 0 lose only the
        // first; with groupRows true the group row, ID 0, leaves too.
        if (id == 0 ? groupRows : ids.contains(id))
            leaving.select(index, index);
    }
    // Only caption cells were collected; the Rows flag widens them to whole rows.
    if (!leaving.isEmpty())
        selection->select(leaving, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}
