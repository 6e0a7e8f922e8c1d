/*
 * Takes the columns, sorting, grouping and filters of a table into a value, puts such a value
 * back, and converts it to JSON and back. Columns are numbers in memory but field names in JSON,
 * and -1 stands for no sorting or grouping. fromBytes refuses a document that is not of this
 * format and version, but within an accepted one it skips single unusable entries and keeps the
 * rest. applyTo checks the column, sort and group numbers again, since the header it is given may
 * differ.
 */
#include "TableLayout.h"

#include "ItemGroupingModel.h"
#include "ItemTableView.h"
#include "store/ItemRecord.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTreeView>
#include <algorithm>

namespace {

const QString formatName = QStringLiteral("Tucklo table layout");
// fromBytes accepts this number only, so raising it makes layouts saved before unreadable.
constexpr int formatVersion = 1;

const QList<std::pair<FilterEntry::Kind, QString>> &kindNames()
{
    // Read in both directions: toBytes looks up the name, fromBytes the kind. After a name is
    // changed, fromBytes drops the entries saved under the old one.
    static const QList<std::pair<FilterEntry::Kind, QString>> names = {
        {FilterEntry::Kind::Blanks, QStringLiteral("blanks")}, {FilterEntry::Kind::Value, QStringLiteral("value")},
        {FilterEntry::Kind::Period, QStringLiteral("period")}, {FilterEntry::Kind::Day, QStringLiteral("day")},
        {FilterEntry::Kind::Month, QStringLiteral("month")},   {FilterEntry::Kind::Year, QStringLiteral("year")},
    };
    return names;
}

QString fieldName(int column)
{
    // The column has to be a valid index here, which is why toBytes leaves out a sort or group
    // column of -1.
    return itemTableFields().at(column).name;
}

// The column of a field name; -1 for anything else.
int columnOf(const QJsonValue &field)
{
    return field.isString() ? itemColumnByName(field.toString()) : -1;
}

} // namespace

TableLayout TableLayout::capture(const QTreeView &view, const ItemGroupingModel &grouping,
                                 const ColumnFilterModel &filters)
{
    TableLayout layout;
    const QHeaderView *header = view.header();
    // Goes by visual position, so the order of the list itself records the order of the columns.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        layout.columns.append({logical, header->sectionSize(logical), header->isSectionHidden(logical)});
    }
    layout.sortColumn = grouping.sortColumn();
    layout.sortOrder = grouping.sortOrder();
    layout.groupColumn = grouping.groupColumn();
    for (int column : filters.filteredColumns())
        layout.filters.append({column, filters.columnFilter(column)});
    return layout;
}

void TableLayout::applyTo(QTreeView &view, ItemGroupingModel &grouping, ColumnFilterModel &filterModel) const
{
    QHeaderView *header = view.header();
    for (int visual = 0; visual < columns.size(); ++visual) {
        const Column &column = columns[visual];
        if (column.column < 0 || column.column >= header->count())
            continue;
        // With no column skipped or repeated, places fill from left to right and later moves leave
        // the filled ones alone: to get C, A, B from A, B, C, moving C from 2 to 0 is enough. The
        // limit matters when the layout has more columns than the header.
        header->moveSection(header->visualIndex(column.column), std::min(visual, header->count() - 1));
        header->resizeSection(column.column, std::clamp(column.width, MinimumWidth, MaximumWidth));
        view.setColumnHidden(column.column, column.hidden || !ItemTableView::isOfferedColumn(column.column));
    }
    // The arrow and the rows get the same column; one the header lacks becomes -1 for both.
    const bool sortable = sortColumn >= 0 && sortColumn < header->count();
    header->setSortIndicator(sortable ? sortColumn : -1, sortOrder);
    grouping.sort(sortable ? sortColumn : -1, sortOrder);

    grouping.setGroupColumn(ItemGroupingModel::canGroupBy(groupColumn) ? groupColumn : -1);
    view.collapseAll();

    // The loop below reaches only columns named in the layout, so an earlier filter on another
    // column would stay without this.
    filterModel.clearColumnFilters();
    for (const ColumnFilter &filter : filters)
        filterModel.setColumnFilter(filter.column, filter.entries);
}

QByteArray TableLayout::toBytes() const
{
    QJsonArray shownColumns;
    for (const Column &column : columns) {
        shownColumns.append(QJsonObject{{QStringLiteral("field"), fieldName(column.column)},
                                        {QStringLiteral("width"), column.width},
                                        {QStringLiteral("hidden"), column.hidden}});
    }
    QJsonArray columnFilters;
    for (const ColumnFilter &filter : filters) {
        QJsonArray entries;
        for (const FilterEntry &entry : filter.entries) {
            // The result is used without a check, so each kind a filter can hold needs its line in
            // kindNames.
            const auto kind = std::find_if(kindNames().cbegin(), kindNames().cend(),
                                           [&entry](const auto &name) { return name.first == entry.kind; });
            entries.append(QJsonObject{{QStringLiteral("kind"), kind->second},
                                       {QStringLiteral("key"), entry.key},
                                       {QStringLiteral("text"), entry.text}});
        }
        columnFilters.append(
            QJsonObject{{QStringLiteral("field"), fieldName(filter.column)}, {QStringLiteral("entries"), entries}});
    }
    QJsonObject document{
        {QStringLiteral("format"), formatName},
        {QStringLiteral("version"), formatVersion},
        {QStringLiteral("columns"), shownColumns},
        {QStringLiteral("sortOrder"),
         sortOrder == Qt::DescendingOrder ? QStringLiteral("descending") : QStringLiteral("ascending")},
        {QStringLiteral("filters"), columnFilters},
    };
    // A missing field stands for no sorting; fromBytes reads it back as -1.
    if (sortColumn >= 0)
        document.insert(QStringLiteral("sortField"), fieldName(sortColumn));
    if (groupColumn >= 0)
        document.insert(QStringLiteral("groupField"), fieldName(groupColumn));
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

std::optional<TableLayout> TableLayout::fromBytes(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    // A missing or non-numeric version reads as 0 and is refused too.
    if (root.value(QStringLiteral("format")).toString() != formatName
        || root.value(QStringLiteral("version")).toInt() != formatVersion)
        return std::nullopt;

    TableLayout layout;
    QSet<int> placed;
    for (const QJsonValue &value : root.value(QStringLiteral("columns")).toArray()) {
        const QJsonObject column = value.toObject();
        const int logical = columnOf(column.value(QStringLiteral("field")));
        // The first mention of a column wins, so that no column is placed twice.
        if (logical < 0 || placed.contains(logical))
            continue;
        placed.insert(logical);
        // A missing width counts as 0 before the clamp. The clamp works on doubles and comes
        // before the conversion, because a number such as 1e300 does not fit in an int.
        const double width = column.value(QStringLiteral("width")).toDouble(0);
        layout.columns.append({logical, int(std::clamp(width, double(MinimumWidth), double(MaximumWidth))),
                               column.value(QStringLiteral("hidden")).toBool(false)});
    }
    layout.sortColumn = columnOf(root.value(QStringLiteral("sortField")));
    // Anything but the exact word gives ascending order, a missing value included.
    layout.sortOrder = root.value(QStringLiteral("sortOrder")).toString() == QStringLiteral("descending")
        ? Qt::DescendingOrder
        : Qt::AscendingOrder;
    const int group = columnOf(root.value(QStringLiteral("groupField")));
    layout.groupColumn = ItemGroupingModel::canGroupBy(group) ? group : -1;

    QSet<int> filtered;
    for (const QJsonValue &value : root.value(QStringLiteral("filters")).toArray()) {
        const QJsonObject filter = value.toObject();
        const int column = columnOf(filter.value(QStringLiteral("field")));
        if (!ColumnFilterModel::isFilterable(column) || filtered.contains(column))
            continue;
        ColumnFilter read{column, {}};
        // Kind and key together identify an entry, so the same key may stand under two kinds; of
        // two equal entries the first stays, with its text.
        QSet<std::pair<int, QString>> seen;
        for (const QJsonValue &entryValue : filter.value(QStringLiteral("entries")).toArray()) {
            const QJsonObject entry = entryValue.toObject();
            const QString kindName = entry.value(QStringLiteral("kind")).toString();
            const auto kind = std::find_if(kindNames().cbegin(), kindNames().cend(),
                                           [&kindName](const auto &name) { return name.second == kindName; });
            // An entry needs a known kind and a key that is a string, though that string may be
            // empty; a missing text is read as empty.
            if (kind == kindNames().cend() || !entry.value(QStringLiteral("key")).isString())
                continue;
            const FilterEntry filterEntry{kind->first, entry.value(QStringLiteral("key")).toString(),
                                          entry.value(QStringLiteral("text")).toString()};
            if (!seen.contains({int(filterEntry.kind), filterEntry.key})) {
                seen.insert({int(filterEntry.kind), filterEntry.key});
                read.entries.append(filterEntry);
            }
        }
        // A column is marked only once a filter with entries is kept, so a later filter for it
        // still counts when the first held nothing usable.
        if (!read.entries.isEmpty()) {
            filtered.insert(column);
            layout.filters.append(read);
        }
    }
    return layout;
}
