#pragma once

#include "ItemTableView.h"

#include <QModelIndexList>
#include <QSet>
#include <QWidget>
#include <functional>
#include <utility>

class CardDelegate;
class Clock;
class ColumnFilterModel;
class GroupByBar;
class ItemFilterModel;
class ItemGroupingModel;
class TableFooter;
class ItemModel;
class QAbstractItemView;
class QKeyEvent;
class QListView;
class QSortFilterProxyModel;
class QStackedWidget;
class QTreeView;
class SettingsStore;

// The two views of the item grid over one item model: the card view ("Default") and the
// table view ("Research"). Exactly one is shown. Both read the search filter; the card
// view stands newest first, the table view sorts by any column, filters by its columns'
// filter lists, groups by a column and shows the totals of its rows in a footer.
class ItemViews : public QWidget
{
    Q_OBJECT

public:
    enum class View { Cards, Table };

    ItemViews(ItemModel &model, ItemFilterModel &filter, SettingsStore &settings, std::function<bool()> saveSettings,
              QWidget *parent = nullptr);

    QTreeView *tableView() const { return m_table; }
    QListView *cardView() const { return m_cards; }
    View shownView() const { return m_shown; }
    QAbstractItemView *shownItemView() const;

    // The "Default" and "Research" entries; chosenByUser writes `ActiveLevel` and saves.
    void ShowDefaultView(bool chosenByUser);
    void ShowResearchView(bool chosenByUser);
    // Focuses, selects and previews the first row or card of the shown view.
    void FocusFirstRecord();
    // Rebuilds the preview of the focused item even when it is the one shown.
    void RefreshPreview();
    // Forgets the previewed row, so that the next FocusFirstRecord previews again.
    void forgetPreviewedRow() { m_previewedRow = -1; }
    // After a capture: the card view, newest first, focuses and previews its first card;
    // the table view keeps its focused row and its selection, previewing the focused row
    // again only when the preview was given up meanwhile. While a cell editor is open
    // nothing moves, so the editor keeps its cell, its text and its item.
    void followCapture();

    // A Group or Notes editor is open in the shown view.
    bool cellEditorOpen() const;
    // Stores what the open cell editor holds, as Enter would, and closes it.
    void commitCellEditor();
    int previewedRow() const { return m_previewedRow; }

    // The item of the focused row or card; 0 when none.
    qint64 focusedId() const;
    // The preview being requested follows the user moving the focus (a click, a key), not
    // a refresh or a focus the program set.
    bool previewFollowsUser() const { return m_userMovedFocus; }
    QList<qint64> selectedIds() const;
    // A group row of the table view is among the selected rows; never in the card view.
    bool groupRowSelected() const;
    // Takes the rows of these items, and with groupRows every group row, out of the shown
    // view's selection.
    void deselect(const QSet<qint64> &ids, bool groupRows);

    // The table view's parts: column filters and sort order, grouping, footer, group bar.
    ColumnFilterModel &columnFilters() const { return *m_columnFilter; }
    ItemGroupingModel &grouping() const { return *m_grouping; }
    TableFooter *tableFooter() const { return m_footer; }
    GroupByBar *groupByBar() const { return m_groupBar; }
    // "Today" of the last-used groups and filters; the system clock unless set.
    void setClock(const Clock &clock);
    // Groups the table view by the column (-1: no grouping), groups collapsed.
    void groupBy(int column);
    void collapseGroups();
    // A search replaces the filters set through the column headers.
    void clearColumnFilters();
    // The last-used groups and relative filter periods follow the new day.
    void dayChanged();
    // The quick menu's key as the empty history names it ("Ctrl+Alt+V"); empty for none.
    void setHotKeyText(const QString &text);
    // What a view without rows says: how to fill the history, or that nothing matches.
    QString emptyText() const;
    // The table view's layout as bytes, and back; false (nothing changed) for bytes that
    // are no layout.
    QByteArray tableLayout() const;
    bool applyTableLayout(const QByteArray &bytes);

signals:
    // The preview should show this item; 0 empties it.
    void previewRequested(qint64 id);
    // The shown view changed (both entries enable the item commands).
    void viewShown(View view);
    // A mouse button went down on a view (the status label is emptied).
    void pressed();
    // The Delete key in a view; the key goes no further.
    void deleteRequested();
    // Enter or Ctrl+C on an item: the focused item goes back to the clipboard.
    void copyRequested();
    // Ctrl+Shift+C: only the item's caption goes to the clipboard.
    void captionCopyRequested(qint64 id);
    // A right click (or the menu key) on a view with at least one row or card selected.
    void contextMenuRequested(const QPoint &globalPos);
    // A double-click on an item's row or card.
    void itemDoubleClicked(qint64 id);
    // A group row of the table view was focused or pressed: the preview is empty and the
    // commands that act on one item have nothing to act on.
    void groupRowFocused();
    // A left click on the Protected or Favorite cell of an item's row (column: colProtected
    // or colFavorite): the item's flag is to be turned over.
    void flagCellClicked(qint64 id, int column);
    // The item's "Reminder" cell in the table view was clicked, or Space pressed on it.
    void reminderCellClicked(qint64 id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The caption cell of every selected row of a view, in the selection's order.
    static QModelIndexList selectedRowsOf(const QAbstractItemView *view);
    void buildTable();
    void buildCards();
    void show(View view);
    bool focusFirstOf(QAbstractItemView *view);
    void onCurrentChanged();
    void onFilterOrGroupingChanged();
    bool isGroupRow(const QModelIndex &index) const;
    // A key of the shown view; true when it was handled.
    bool handleViewKey(QKeyEvent *event);
    // A click or Space on a cell that toggles something (a flag, the reminder); false for
    // any other column.
    bool toggleCell(qint64 id, int column);
    // Opens the editor of the focused item's Group or Notes.
    bool editFocusedCell(int column);
    // The editor open in a cell of the shown view's focused row, and that cell.
    std::pair<QWidget *, QModelIndex> openCellEditor() const;

    QString m_hotKeyText;
    ItemModel &m_model;
    ItemFilterModel &m_filter;
    SettingsStore &m_settings;
    std::function<bool()> m_saveSettings;
    QStackedWidget *m_stack;
    ColumnFilterModel *m_columnFilter;
    ItemGroupingModel *m_grouping;
    QWidget *m_tablePage;
    GroupByBar *m_groupBar;
    ItemTableView *m_table;
    TableFooter *m_footer;
    QListView *m_cards;
    CardDelegate *m_cardDelegate;
    QSortFilterProxyModel *m_newestFirst;
    View m_shown = View::Cards;
    bool m_anyShown = false;
    int m_previewedRow = -1;
    bool m_focusing = false; // the focus moves by program; the caller previews once
    bool m_userMovedFocus = false;
    bool m_applyingLayout = false;
};
