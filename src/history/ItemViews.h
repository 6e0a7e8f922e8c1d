#pragma once

#include <QWidget>
#include <functional>

class CardDelegate;
class ItemFilterModel;
class ItemModel;
class QAbstractItemView;
class QListView;
class QSortFilterProxyModel;
class QStackedWidget;
class QTreeView;
class SettingsStore;

// The two views of the item grid over one item model: the card view ("Default") and the
// table view ("Research"). Exactly one is shown. Both read the search filter; the card
// view stands newest first, the table view sorts by any column.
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
    int previewedRow() const { return m_previewedRow; }

    // The item of the focused row or card; 0 when none.
    qint64 focusedId() const;
    QList<qint64> selectedIds() const;
    // A group row of the table view is among the selected rows; never in the card view.
    bool groupRowSelected() const;

signals:
    // The preview should show this item; 0 empties it.
    void previewRequested(qint64 id);
    // The shown view changed (both entries enable the item commands).
    void viewShown(View view);
    // A mouse button went down on a view (the status label is emptied).
    void pressed();
    // The Delete key in a view; the key goes no further.
    void deleteRequested();
    // A right click (or the menu key) on a view with at least one row or card selected.
    void contextMenuRequested(const QPoint &globalPos);
    // A double-click on an item's row or card.
    void itemDoubleClicked(qint64 id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildTable();
    void buildCards();
    void show(View view);
    bool focusFirstOf(QAbstractItemView *view);
    void onCurrentChanged();

    ItemModel &m_model;
    ItemFilterModel &m_filter;
    SettingsStore &m_settings;
    std::function<bool()> m_saveSettings;
    QStackedWidget *m_stack;
    QTreeView *m_table;
    QListView *m_cards;
    CardDelegate *m_cardDelegate;
    QSortFilterProxyModel *m_newestFirst;
    View m_shown = View::Cards;
    bool m_anyShown = false;
    int m_previewedRow = -1;
    bool m_focusing = false; // the focus moves by program; the caller previews once
};
