/*
 * Presents the item table as a flat Qt table model with one row per item, in ascending order of
 * ID. The model keeps just the IDs and reads a cell's value from the table's record when it is
 * asked for. Signals of the table drive the list of IDs, and each change is passed on to the views
 * as the matching model signal. While appends are held, new IDs wait in a second list and reach
 * the views together when the last hold is released. Edits go the other way: setData posts a
 * changed copy, and the table's rowChanged then updates the views.
 */
#include "ItemModel.h"

#include "DateTimePattern.h"
#include "ItemSpeech.h"
#include "ReminderHint.h"
#include "platform/Clock.h"
#include "common/DateTimeNumber.h"
#include "common/Translate.h"
#include "settings/SettingsStore.h"
#include "store/ItemIcons.h"
#include "store/ItemTable.h"

#include <QPixmap>
#include <algorithm>

namespace {

// The table view's captions; columns it never shows have none.
QString columnCaption(int column)
{
    switch (column) {
    case colCaption:
        return QStringLiteral("Caption");
    case colLastUsed:
        return QStringLiteral("Last Used");
    case colCopiedFrom:
        return QStringLiteral("Copied From");
    case colGroup:
        return QStringLiteral("Group");
    case colContentType:
        return QStringLiteral("*");
    case colProtected:
        return QStringLiteral("Protected");
    case colFavorite:
        return QStringLiteral("Favorite");
    case colTimesUsed:
        return QStringLiteral("Times Copied");
    case colApplicationName:
        return QStringLiteral("Application Name");
    case colItemSize:
        return QStringLiteral("Size (KB)");
    case colWithReminder:
        return QStringLiteral("Reminder");
    case colNotes:
        return QStringLiteral("Notes");
    default:
        return {};
    }
}

constexpr int ReminderIsSet = 4;

} // namespace

ItemModel::ItemModel(ItemTable &table, const ItemIcons &icons, const SettingsStore &settings, QObject *parent)
    : QAbstractTableModel(parent), m_table(table), m_icons(icons), m_settings(settings)
{
    // The table's signals report later changes only, so the rows it already holds are read in
    // here.
    onTableReset();
    connect(&m_table, &ItemTable::rowAppended, this, &ItemModel::onRowAppended);
    connect(&m_table, &ItemTable::rowChanged, this, &ItemModel::onRowChanged);
    connect(&m_table, &ItemTable::rowDeleted, this, &ItemModel::onRowDeleted);
    connect(&m_table, &ItemTable::tableReset, this, &ItemModel::onTableReset);
}

int ItemModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_ids.size());
}

int ItemModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ItemColumnCount;
}

qint64 ItemModel::idAt(int row) const
{
    // 0 means that there is no such row.
    return row >= 0 && row < m_ids.size() ? m_ids[row] : 0;
}

int ItemModel::rowOfId(qint64 id) const
{
    // The binary search needs m_ids in ascending order, which every insertion below keeps. An ID
    // still held back has no row yet and gives -1.
    const auto it = std::lower_bound(m_ids.cbegin(), m_ids.cend(), id);
    return it != m_ids.cend() && *it == id ? int(it - m_ids.cbegin()) : -1;
}

const ItemRecord *ItemModel::recordAt(int row) const
{
    if (row < 0 || row >= m_ids.size())
        return nullptr;
    // Rows stand at the same positions as in the table except while a removal is announced.
    if (row < m_table.count() && m_table.at(row).id == m_ids[row])
        return &m_table.at(row);
    // Example: m_ids holds 3, 5, 9 and the table has already dropped 5. Row 1 meets ID 9 in the
    // table and row 2 lies past its end, so both are looked up by ID: 9 is still found, 5 is not.
    return m_table.findById(m_ids[row]);
}

QVariant ItemModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= ItemColumnCount)
        return {};
    if (role == IdRole) // known also while the row is being removed
        return idAt(index.row());
    const ItemRecord *record = recordAt(index.row());
    if (!record)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return displayValue(*record, index.column());
    case Qt::EditRole:
    case RawValueRole:
        return fieldValue(*record, index.column());
    case Qt::DecorationRole:
        return decorationValue(*record, index.column());
    case Qt::AccessibleTextRole:
        // The display text is empty for the columns shown as icons, so the record and the column
        // go along with it.
        return ItemSpeech::cellText(*record, index.column(), displayValue(*record, index.column()).toString());
    case Qt::ToolTipRole:
        if (index.column() == colWithReminder)
            return ReminderHint::text(*record, m_clock ? m_clock->now() : QDateTime::currentDateTime(), m_locale);
        return displayValue(*record, index.column());
    case Qt::TextAlignmentRole:
        if (index.column() == colItemSize || index.column() == colTimesUsed)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    case ContentTypeRole:
        return record->contentType;
    case LastUsedRole:
        return DateTimeNumber::toDateTime(record->lastUsed);
    default:
        return {};
    }
}

QVariant ItemModel::displayValue(const ItemRecord &record, int column) const
{
    switch (column) {
    case colLastUsed: {
        // Both formats are read at each request, so a changed setting shows as soon as the cell is
        // drawn again.
        const QString format =
            m_settings.read(SettingKeys::DateFormat) + QLatin1Char(' ') + m_settings.read(SettingKeys::TimeFormat);
        return m_locale.toString(DateTimeNumber::toDateTime(record.lastUsed),
                                 DateTimePattern::fromDisplayFormat(format));
    }
    case colItemSize:
        return sizeText(record.itemSize, m_locale);
    case colTimesUsed:
        return QString::number(record.timesUsed);
    case colProtected:
    case colFavorite:
    case colWithReminder:
    case colContentType:
        return {}; // shown as icons
    default:
        return fieldValue(record, column);
    }
}

QVariant ItemModel::decorationValue(const ItemRecord &record, int column) const
{
    switch (column) {
    case colContentType:
        return contentTypeIcon(record.contentType);
    case colProtected:
        return record.isProtected ? m_protectedIcon : QVariant();
    case colFavorite:
        return record.favorite ? m_favoriteIcon : QVariant();
    case colWithReminder:
        return record.withReminder == ReminderIsSet ? m_reminderIcon : QVariant();
    default:
        return {};
    }
}

QIcon ItemModel::contentTypeIcon(qint32 contentType) const
{
    const IconList &list = m_icons.iconList();
    // A content type outside the icon list, negative ones included, gets the icon of ctFile.
    const int index = contentType >= 0 && contentType < list.count() ? contentType : int(ctFile);
    // The cache has one slot per icon of the list and fills on first use. Only a different count
    // is noticed here; after pictures were exchanged in a list of the same length, refreshIcons
    // has to drop the cache.
    if (m_iconCache.size() != list.count())
        m_iconCache.resize(list.count());
    QIcon &icon = m_iconCache[index];
    if (icon.isNull())
        icon = QIcon(QPixmap::fromImage(list.icon(index)));
    return icon;
}

QVariant ItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers fall to Qt's default, which numbers the rows from 1.
    if (orientation != Qt::Horizontal || section < 0 || section >= ItemColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) {
        const QString caption = columnCaption(section);
        return caption.isEmpty() ? caption : TranslateText(caption);
    }
    if (role == Qt::AccessibleTextRole && section == colContentType) // its caption is only "*"
        return TranslateText(QStringLiteral("Type"));
    return {};
}

Qt::ItemFlags ItemModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    if (index.isValid() && (index.column() == colGroup || index.column() == colNotes))
        result |= Qt::ItemIsEditable;
    return result;
}

bool ItemModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Asking flags keeps the choice of editable columns in one place: a column opened there can be
    // edited here too.
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const ItemRecord *current = recordAt(index.row());
    if (!current)
        return false;
    ItemRecord record = *current;
    setFieldValue(record, index.column(), value);
    // An unchanged value counts as a successful edit, but nothing is posted and no signal follows.
    if (record == *current)
        return true;
    return m_table.post(record); // rowChanged brings the new value to the views
}

void ItemModel::setFlagIcons(const QIcon &protectedIcon, const QIcon &favoriteIcon, const QIcon &reminderIcon)
{
    m_protectedIcon = protectedIcon;
    m_favoriteIcon = favoriteIcon;
    m_reminderIcon = reminderIcon;
    // An empty model has no valid index to announce. The single range covers all three icon
    // columns as long as colFavorite stands between the other two in the column order.
    if (!m_ids.isEmpty())
        emit dataChanged(index(0, colProtected), index(rowCount() - 1, colWithReminder), {Qt::DecorationRole});
}

void ItemModel::setLocale(const QLocale &locale)
{
    m_locale = locale;
    if (!m_ids.isEmpty())
        emit dataChanged(index(0, colItemSize), index(rowCount() - 1, colItemSize), {Qt::DisplayRole});
}

void ItemModel::refreshIcons()
{
    m_iconCache.clear();
    if (!m_ids.isEmpty())
        emit dataChanged(index(0, colContentType), index(rowCount() - 1, colContentType), {Qt::DecorationRole});
}

QString ItemModel::sizeText(double kilobytes, const QLocale &locale)
{
    // Thousands are grouped even if the given locale omits the separator: 1234.5 becomes
    // "1,234.50" in US English. The caller's locale is left as it is, since the option is changed
    // on a copy.
    QLocale grouped = locale;
    grouped.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouped.toString(kilobytes, 'f', 2);
}

void ItemModel::releaseAppends()
{
    // Holds nest: after two holds the first release only counts down and the second shows the
    // rows. Each release must match an earlier hold.
    Q_ASSERT(m_appendHolds > 0);
    if (--m_appendHolds == 0)
        announceHeldRows();
}

void ItemModel::announceHeldRows()
{
    if (m_heldIds.isEmpty())
        return;
    // Held IDs are all above the last shown one, so appending them keeps the order and one
    // announcement is enough. With 10 rows shown and 3 held, the new rows are 10 to 12.
    beginInsertRows({}, int(m_ids.size()), int(m_ids.size() + m_heldIds.size() - 1));
    m_ids.append(m_heldIds);
    m_heldIds.clear();
    endInsertRows();
}

void ItemModel::onRowAppended(qint64 id)
{
    if (m_appendHolds > 0) {
        // Example: IDs up to 7 are shown, 8 and 9 are held. ID 10 is above 9 and joins the held
        // ones. ID 6 would break their order, so the held rows are shown first and 6 is then
        // inserted at its own place.
        const qint64 highest = !m_heldIds.isEmpty() ? m_heldIds.last() : !m_ids.isEmpty() ? m_ids.last() : 0;
        if (id > highest) {
            m_heldIds.append(id);
            return;
        }
        announceHeldRows();
    }
    // The table appends in ascending ID order; anything else is placed by its ID.
    const int row = int(std::lower_bound(m_ids.cbegin(), m_ids.cend(), id) - m_ids.cbegin());
    // An ID must stand in the list only once; a repeated announcement is ignored.
    if (row < m_ids.size() && m_ids[row] == id)
        return;
    beginInsertRows({}, row, row);
    m_ids.insert(row, id);
    endInsertRows();
}

void ItemModel::onRowChanged(qint64 id)
{
    // A held row gives -1 and needs no signal, because its values are read from the table once it
    // is shown.
    const int row = rowOfId(id);
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, ItemColumnCount - 1));
}

void ItemModel::onRowDeleted(qint64 id)
{
    // The views never heard of a held row, so it is dropped without a removal signal.
    if (const auto held = std::lower_bound(m_heldIds.begin(), m_heldIds.end(), id);
        held != m_heldIds.end() && *held == id) {
        m_heldIds.erase(held);
        return;
    }
    const int row = rowOfId(id);
    if (row < 0)
        return;
    // A batch deletion announces its rows one by one once all of them are gone; the first
    // announcement takes every vanished row out, so the views follow in a few steps.
    if (m_table.count() - m_heldIds.size() < m_ids.size() - 1) {
        // Example: 10 rows are shown, none is held and the table is down to 6. As 6 is less than
        // 9, all four rows go now, and the later announcements find no row and return above. After
        // a single deletion the table has 9, and the plain removal below is used. Held rows are
        // subtracted because the table counts them while m_ids does not.
        removeVanishedRows();
        return;
    }
    beginRemoveRows({}, row, row);
    m_ids.remove(row);
    endRemoveRows();
}

void ItemModel::removeVanishedRows()
{
    // Runs of neighbouring rows whose items left the table; both lists ascend by ID.
    QList<std::pair<int, int>> runs;
    const QVector<ItemRecord> &rows = m_table.rows();
    qsizetype next = 0;
    for (int row = 0; row < m_ids.size(); ++row) {
        // The position in the table only moves forward, so one pass over both lists is enough.
        // With IDs 1 to 6 shown and 1, 4, 6 left in the table, the runs are rows 1 to 2 and row 4.
        while (next < rows.size() && rows[next].id < m_ids[row])
            ++next;
        if (next < rows.size() && rows[next].id == m_ids[row])
            continue;
        if (!runs.isEmpty() && runs.last().second == row - 1)
            runs.last().second = row;
        else
            runs.append({row, row});
    }
    // Each removal costs the sorting views a pass over all rows: scattered rows are
    // cheaper to show anew.
    constexpr qsizetype ManyRuns = 32;
    if (runs.size() > ManyRuns) {
        // The reset reads all IDs from the table, so rows still held are shown by it as well.
        // Views lose their selection and current row.
        onTableReset();
        return;
    }
    // From the last run to the first, so that the row numbers of the runs still to come stay
    // right. Taking out rows 1 to 2 first would move row 4 to row 2.
    for (auto run = runs.crbegin(); run != runs.crend(); ++run) {
        beginRemoveRows({}, run->first, run->second);
        m_ids.remove(run->first, run->second - run->first + 1);
        endRemoveRows();
    }
}

void ItemModel::onTableReset()
{
    beginResetModel();
    m_ids.clear();
    // Held rows are already in the table and come in with the loop below; if they stayed here, the
    // next release would add them a second time. The number of holds is kept, so later appends
    // still wait.
    m_heldIds.clear();
    m_ids.reserve(m_table.count());
    for (const ItemRecord &record : m_table.rows())
        m_ids.append(record.id);
    m_iconCache.clear();
    endResetModel();
}
