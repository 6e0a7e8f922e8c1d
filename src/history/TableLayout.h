#pragma once

#include "ColumnFilterModel.h"

#include <QByteArray>
#include <QList>
#include <optional>

class ItemGroupingModel;
class QTreeView;

// The table view's layout as the user arranged it: the columns' order, widths and
// visibility, the sort order, the grouping column and the column filters. It travels as
// bytes (a small JSON document naming columns by their field names) so that "Save
// Layout" can keep it in "DataLayout.stm" and every load can apply it again.
//
// Bytes from a file are checked before anything is applied: anything but a layout of
// this kind is refused as a whole, and unknown columns, out-of-range widths or entries
// of the wrong type within a layout are left out or brought into range.
class TableLayout
{
public:
    struct Column
    {
        int column = -1;
        int width = 0;
        bool hidden = false;
    };
    struct ColumnFilter
    {
        int column = -1;
        QList<FilterEntry> entries;
    };

    static constexpr int MinimumWidth = 10;
    static constexpr int MaximumWidth = 4000;

    QList<Column> columns; // in the order they stand
    int sortColumn = -1;   // -1: unsorted, rows in the order they were kept
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
    int groupColumn = -1;
    QList<ColumnFilter> filters;

    static TableLayout capture(const QTreeView &view, const ItemGroupingModel &grouping,
                               const ColumnFilterModel &filters);
    // Applies the layout; columns the table never shows stay hidden whatever it says.
    void applyTo(QTreeView &view, ItemGroupingModel &grouping, ColumnFilterModel &filterModel) const;

    QByteArray toBytes() const;
    // nullopt for bytes that are no table layout.
    static std::optional<TableLayout> fromBytes(const QByteArray &bytes);
};
