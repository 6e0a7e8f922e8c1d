/*
 * Reads the rows of a view's model into a Sheet. Each view first yields a list of columns with
 * captions, taken from the header for the table and from a fixed list for the cards. sheetOf()
 * then writes the headers and addRows() walks the model depth first, turning rows into typed cells
 * or group labels. It reads live views and models, so it belongs on the user-interface thread.
 */
#include "GridExport.h"

#include "history/ItemModel.h"
#include "history/ItemViews.h"
#include "common/Translate.h"
#include "store/ItemRecord.h"

#include <QHeaderView>
#include <QListView>
#include <QTreeView>

namespace {

constexpr qint32 ReminderIsSet = 4;

struct ExportColumn
{
    int column;
    QString caption;
};

// One cell in its native form, by what the column holds.
SheetCell cellOf(const QModelIndex &index)
{
    const QVariant value = index.data(ItemModel::RawValueRole);
    if (!value.isValid())
        return {};
    switch (index.column()) {
    case colLastUsed:
    case colReminderDate: {
        const double days = value.toDouble();
        // Zero stands for no date here and gives an empty cell instead of a date at the start of
        // the day count.
        return days != 0 ? SheetCell::dateTimeCell(days) : SheetCell();
    }
    case colItemSize:
        return SheetCell::decimalCell(value.toDouble());
    case colID:
    case colContentType:
    case colTimesUsed:
    case colEventType:
        return SheetCell::integerCell(value.toLongLong());
    case colProtected:
    case colFavorite:
        return SheetCell::booleanCell(value.toBool());
    case colWithReminder:
        // Just this one state exports as true; other reminder values export as false.
        return SheetCell::booleanCell(value.toInt() == ReminderIsSet);
    default:
        return SheetCell::textCell(value.toString());
    }
}

// The text a group row shows, from the first column that has one.
QString groupLabel(const QAbstractItemModel &model, const QModelIndex &group, const QList<ExportColumn> &columns)
{
    for (const ExportColumn &column : columns) {
        const QString text = model.index(group.row(), column.column, group.parent()).data().toString();
        if (!text.isEmpty())
            return text;
    }
    // The exported columns may all be blank for a group, for instance when its text sits in a
    // hidden column, so the remaining columns are searched as well.
    for (int column = 0; column < model.columnCount(group.parent()); ++column) {
        const QString text = model.index(group.row(), column, group.parent()).data().toString();
        if (!text.isEmpty())
            return text;
    }
    return {};
}

void addRows(const QAbstractItemModel &model, const QModelIndex &parent, const QList<ExportColumn> &columns,
             Sheet &sheet)
{
    const int rows = model.rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex first = model.index(row, 0, parent);
        SheetRow sheetRow;
        // Having children is what marks a group, so a group without rows would be written as an
        // ordinary item. A group with two items gives three sheet rows: its label, then the items.
        // Groups inside groups work the same way through the recursion.
        if (model.hasChildren(first)) {
            sheetRow.isGroupLabel = true;
            sheetRow.cells.append(SheetCell::textCell(groupLabel(model, first, columns)));
            sheet.rows.append(std::move(sheetRow));
            addRows(model, first, columns, sheet);
            continue;
        }
        sheetRow.cells.reserve(columns.size());
        // Empty cells are appended too, which keeps each value under its own header.
        for (const ExportColumn &column : columns)
            sheetRow.cells.append(cellOf(model.index(row, column.column, parent)));
        sheet.rows.append(std::move(sheetRow));
    }
}

Sheet sheetOf(const QAbstractItemModel &model, const QList<ExportColumn> &columns)
{
    Sheet sheet;
    sheet.name = TranslateText(QStringLiteral("Items"));
    for (const ExportColumn &column : columns)
        sheet.headers.append(column.caption);
    sheet.rows.reserve(model.rowCount());
    addRows(model, {}, columns, sheet);
    return sheet;
}

} // namespace

Sheet GridExport::sheetOfShownView(const ItemViews &views)
{
    return views.shownView() == ItemViews::View::Table ? sheetOfTableView(*views.tableView())
                                                       : sheetOfCardView(*views.cardView());
}

Sheet GridExport::sheetOfTableView(const QTreeView &view)
{
    const QAbstractItemModel &model = *view.model();
    const QHeaderView &header = *view.header();
    QList<ExportColumn> columns;
    for (int visual = 0; visual < header.count(); ++visual) {
        // The loop runs over screen positions, while the model needs logical columns. If the user
        // dragged column 5 to the front, position 0 yields 5 and that column is exported first.
        const int logical = header.logicalIndex(visual);
        if (!header.isSectionHidden(logical))
            columns.append({logical, model.headerData(logical, Qt::Horizontal).toString()});
    }
    return sheetOf(model, columns);
}

Sheet GridExport::sheetOfCardView(const QAbstractItemView &view)
{
    // The order of this list is the order of the columns in the sheet. The captions stay
    // untranslated here, because the list is built once, and are translated on each export.
    static const QPair<int, const char *> fields[] = {
        {colFavorite, "Favorite"}, {colProtected, "Protected"}, {colItemSize, "Size (KB)"},
        {colCaption, "Caption"},   {colCopiedFrom, "From"},     {colApplicationName, "Appl'"},
        {colLastUsed, "When"},     {colGroup, "Group"},         {colNotes, "Notes"},
    };
    QList<ExportColumn> columns;
    for (const auto &[column, caption] : fields)
        columns.append({column, TranslateText(QLatin1String(caption))});
    return sheetOf(*view.model(), columns);
}
