#pragma once

#include "ColumnFilterModel.h"

#include <QFrame>

class FilterEntryListModel;

class QLineEdit;
class QListView;
class QSortFilterProxyModel;

// The drop-down filter list of a column header: the column's values and special entries
// with check boxes, a box that narrows the list while typing, and "Clear Filter", "OK"
// and "Cancel". OK filters by the ticked entries (none ticked removes the filter); a
// double-click filters by that one entry at once.
class ColumnFilterPopup : public QFrame
{
    Q_OBJECT

public:
    ColumnFilterPopup(const QString &columnCaption, QList<FilterEntry> offered, const QList<FilterEntry> &chosen,
                      QWidget *parent = nullptr);

    // Shows the list below the header section (global coordinates).
    void popUpBelow(const QRect &section);

    const QList<FilterEntry> &entries() const { return m_entries; }
    QList<FilterEntry> checkedEntries() const;
    void setChecked(const FilterEntry &entry, bool checked);
    QLineEdit *findBox() const { return m_find; }
    QListView *list() const { return m_list; }

    // The OK button.
    void apply();

signals:
    // The column's new filter; empty removes it.
    void applied(const QList<FilterEntry> &entries);

private:
    void applyOnly(const QModelIndex &shownIndex);

    QList<FilterEntry> m_entries;
    FilterEntryListModel *m_items;
    QSortFilterProxyModel *m_shown;
    QLineEdit *m_find;
    QListView *m_list;
};
