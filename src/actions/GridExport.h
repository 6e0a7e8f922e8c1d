#pragma once

#include "export/Sheet.h"

class ItemViews;
class QAbstractItemView;
class QTreeView;

// What "Export to Excel" writes: the grid's shown view as a sheet, with all its rows (not
// only the selected ones) in the view's order, every group expanded, and the columns the
// view shows, in its order and with its captions. Values keep their native form: sizes
// and counts as numbers, the last-used time as a date-time, flags and the reminder as
// booleans.
//
// The views' models keep the item model's columns (ItemColumn). A row with children is a
// group row: it becomes a label row with its text, and its rows follow it.
namespace GridExport {

Sheet sheetOfShownView(const ItemViews &views);
// The table view: its shown columns in their shown order, with the header's captions.
Sheet sheetOfTableView(const QTreeView &view);
// The card view: the fields a card has, with the cards' captions.
Sheet sheetOfCardView(const QAbstractItemView &view);

} // namespace GridExport
