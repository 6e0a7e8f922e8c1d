/*
 * Serves a fixed list of filter entries to a view and keeps a tick for each. The entries and the
 * ticks are two lists of equal length matched by row, and the entries don't change after
 * construction. Ticks set by the view through setData and by code through setChecked take the same
 * path, so both notify the views.
 */
#include "FilterEntryListModel.h"

#include <QSize>

FilterEntryListModel::FilterEntryListModel(const QList<FilterEntry> &entries, const QList<FilterEntry> &checked,
                                           const QFont &specialFont, int rowHeight, QObject *parent)
    : QAbstractListModel(parent), m_entries(entries), m_checked(entries.size(), false), m_specialFont(specialFont),
      m_rowHeight(rowHeight)
{
    for (const FilterEntry &entry : checked) {
        // Entries in `checked` that the list doesn't hold are passed over.
        const qsizetype at = m_entries.indexOf(entry);
        if (at >= 0)
            m_checked[at] = true;
    }
}

int FilterEntryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant FilterEntryListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const FilterEntry &entry = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return entry.text;
    case Qt::CheckStateRole:
        return m_checked.at(index.row()) ? Qt::Checked : Qt::Unchecked;
    case Qt::FontRole:
        if (entry.kind != FilterEntry::Kind::Value && entry.kind != FilterEntry::Kind::Day)
            return m_specialFont;
        return {};
    case Qt::SizeHintRole:
        // The same height for every row, with no text measured; the width of -1 leaves that side
        // unset.
        return QSize(-1, m_rowHeight);
    default:
        return {};
    }
}

bool FilterEntryListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= m_entries.size())
        return false;
    // Anything but a full tick, a partial one included, counts as unticked.
    setChecked(index.row(), value.value<Qt::CheckState>() == Qt::Checked);
    return true;
}

Qt::ItemFlags FilterEntryListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}

void FilterEntryListModel::setChecked(int row, bool checked)
{
    // An unchanged tick sends no signal. `row` must lie within the list, as it isn't checked here.
    if (m_checked.at(row) == checked)
        return;
    m_checked[row] = checked;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {Qt::CheckStateRole});
}
