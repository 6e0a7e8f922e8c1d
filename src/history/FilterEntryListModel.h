#pragma once

#include "ColumnFilterModel.h"

#include <QAbstractListModel>
#include <QFont>
#include <QList>

// The entries of a filter list with their check boxes, as a list model: one row per entry,
// its text shown, special entries (blanks, periods) in italics. Holds nothing per row but
// the tick, so a list of a hundred thousand values opens at once.
class FilterEntryListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    FilterEntryListModel(const QList<FilterEntry> &entries, const QList<FilterEntry> &checked, const QFont &specialFont,
                         int rowHeight, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    bool isChecked(int row) const { return m_checked.at(row); }
    void setChecked(int row, bool checked);

private:
    QList<FilterEntry> m_entries;
    QList<bool> m_checked;
    QFont m_specialFont;
    int m_rowHeight;
};
