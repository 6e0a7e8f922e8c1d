#pragma once

#include <QAbstractItemView>
#include <QItemSelection>
#include <QItemSelectionModel>

#include <functional>

// Selects in the view, in place of what was selected, the rows at any depth that `wanted`
// picks. Neighbouring picked rows make one range, as a shift-click does, so a long block
// costs the view no more than one drag would.
inline void selectRows(QAbstractItemView &view, const std::function<bool(const QModelIndex &)> &wanted)
{
    QAbstractItemModel &model = *view.model();
    QItemSelection selection;
    const std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        const int rows = model.rowCount(parent);
        int blockStart = -1;
        for (int row = 0; row < rows; ++row) {
            const QModelIndex index = model.index(row, 0, parent);
            if (wanted(index)) {
                if (blockStart < 0)
                    blockStart = row;
            } else if (blockStart >= 0) {
                selection.select(model.index(blockStart, 0, parent), model.index(row - 1, 0, parent));
                blockStart = -1;
            }
            walk(index);
        }
        if (blockStart >= 0)
            selection.select(model.index(blockStart, 0, parent), model.index(rows - 1, 0, parent));
    };
    walk({});
    view.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}
