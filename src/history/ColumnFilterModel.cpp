/*
 * Keeps one compiled condition for each filtered column and lets a row through when it satisfies
 * them all. A new filter goes from setColumnFilter() through compile(), which turns string keys
 * into sets and periods that are quick to test, into m_conditions; filterAcceptsRow() then has
 * acceptsRow() check each row. filterList() runs the same check without its own column to find the
 * choices to offer. The keys it writes must stay in the forms compile() reads. Relative periods
 * depend on the current date, so dayChanged() has to be called when the day turns.
 */
#include "ColumnFilterModel.h"
#include "common/FirstLine.h"

#include "ItemModel.h"
#include "ToolkitTexts.h"
#include "common/Translate.h"
#include "platform/Clock.h"
#include "store/ItemRecord.h"

#include <QHash>
#include <algorithm>

namespace {

constexpr int ReminderIsSet = 4;

QString yesNoKey(bool yes)
{
    return yes ? QStringLiteral("yes") : QStringLiteral("no");
}

// The reminder column holds a number and counts as yes solely at ReminderIsSet; other numbers, 0
// included, read as no.
bool yesNoValue(const QVariant &raw, int column)
{
    return column == colWithReminder ? raw.toInt() == ReminderIsSet : raw.toBool();
}

// Counts months in one unbroken line, so year and month compare as a single int: March 2024 gives
// 2024 * 12 + 3 - 1 = 24290, December 2024 gives 24299 and January 2025 gives 24300.
int monthNumber(QDate date)
{
    return date.year() * 12 + date.month() - 1;
}

} // namespace

// The kind picks the branch in matches() and filterList(), so a column added here must hold raw
// values that its branch can read.
ColumnFilterModel::ValueKind ColumnFilterModel::valueKindOf(int column)
{
    switch (column) {
    case colCaption:
    case colCopiedFrom:
    case colApplicationName:
    case colGroup:
    case colNotes:
        return ValueKind::Text;
    case colFavorite:
    case colWithReminder:
        return ValueKind::YesNo;
    case colLastUsed:
        return ValueKind::Date;
    default: // content type, Protected, size, times used and the columns never shown
        return ValueKind::None;
    }
}

ColumnFilterModel::ColumnFilterModel(QObject *parent) : QSortFilterProxyModel(parent), m_clock(&systemClock())
{
    setSortRole(ItemModel::RawValueRole);
    setSortCaseSensitivity(Qt::CaseInsensitive);
}

ColumnFilterModel::~ColumnFilterModel() = default;

// Keeps a pointer and not a copy, so the clock must outlive this model or be replaced first.
void ColumnFilterModel::setClock(const Clock &clock)
{
    m_clock = &clock;
    dayChanged();
}

void ColumnFilterModel::setLocale(const QLocale &locale)
{
    m_locale = locale;
    // The first day of the week can shift periods counted in weeks, so conditions with periods are
    // compiled again.
    dayChanged();
}

RelativeDays ColumnFilterModel::relativeDays() const
{
    return RelativeDays(m_clock->now().date(), m_locale.firstDayOfWeek());
}

bool ColumnFilterModel::setColumnFilter(int column, const QList<FilterEntry> &entries)
{
    if (!isFilterable(column))
        return false;
    // Finds the first condition whose column is not below the wanted one. With conditions on
    // columns 2 and 6, asking for 4 points at the one for 6: present is false, and inserting there
    // keeps the ascending order this search relies on.
    const auto at = std::lower_bound(m_conditions.begin(), m_conditions.end(), column,
                                     [](const Condition &c, int col) { return c.column < col; });
    const bool present = at != m_conditions.end() && at->column == column;
    if (entries.isEmpty()) {
        if (!present)
            return true;
        m_conditions.erase(at);
    } else if (present) {
        // The same entries in the same order cause no signals and no new filter pass. Entries
        // compare by kind and key, so a different shown text alone is no change.
        if (at->entries == entries)
            return true;
        *at = compile(column, entries, relativeDays());
    } else {
        m_conditions.insert(at, compile(column, entries, relativeDays()));
    }
    conditionsChanged();
    return true;
}

QList<FilterEntry> ColumnFilterModel::columnFilter(int column) const
{
    for (const Condition &condition : m_conditions) {
        if (condition.column == column)
            return condition.entries;
    }
    return {};
}

QList<int> ColumnFilterModel::filteredColumns() const
{
    QList<int> columns;
    for (const Condition &condition : m_conditions)
        columns << condition.column;
    return columns;
}

void ColumnFilterModel::clearColumnFilters()
{
    if (m_conditions.empty())
        return;
    m_conditions.clear();
    conditionsChanged();
}

// Periods are compiled for a given day, so conditions that have some are built again from the
// entries kept beside them. Days, months and years are absolute and need nothing. The filter
// signals are not sent, as the chosen entries stay the same.
void ColumnFilterModel::dayChanged()
{
    const RelativeDays days = relativeDays();
    bool anyPeriods = false;
    for (Condition &condition : m_conditions) {
        if (condition.periods.isEmpty())
            continue;
        condition = compile(condition.column, condition.entries, days);
        anyPeriods = true;
    }
    if (anyPeriods)
        invalidateFilter();
}

void ColumnFilterModel::conditionsChanged()
{
    // m_conditions has already changed here while the rows are still the old ones: a slot that
    // calls columnFilter() gets the new entries.
    emit columnFiltersAboutToChange();
    invalidateFilter();
    emit columnFiltersChanged();
}

ColumnFilterModel::Condition ColumnFilterModel::compile(int column, const QList<FilterEntry> &entries,
                                                        const RelativeDays &days) const
{
    // Keys that cannot be read are dropped silently, yet the condition stays: a text or date
    // filter with nothing readable left hides the rows instead of letting them through.
    Condition condition;
    condition.column = column;
    condition.entries = entries;
    for (const FilterEntry &entry : entries) {
        switch (entry.kind) {
        case FilterEntry::Kind::Blanks:
            condition.blanks = true;
            break;
        case FilterEntry::Kind::Value:
            condition.values.insert(entry.key.toCaseFolded());
            break;
        case FilterEntry::Kind::Period:
            if (const auto period = days.period(entry.key))
                condition.periods << *period;
            break;
        case FilterEntry::Kind::Day:
            if (const QDate date = QDate::fromString(entry.key, Qt::ISODate); date.isValid())
                condition.days.insert(RelativeDays::dayNumber(date));
            break;
        case FilterEntry::Kind::Month:
            // A key such as "2024-03" parses to the first of that month, since a missing day
            // defaults to 1.
            if (const QDate date = QDate::fromString(entry.key, QStringLiteral("yyyy-MM")); date.isValid())
                condition.months.insert(monthNumber(date));
            break;
        case FilterEntry::Kind::Year: {
            bool ok = false;
            const int year = entry.key.toInt(&ok);
            if (ok)
                condition.years.insert(year);
            break;
        }
        }
    }
    return condition;
}

// One fitting entry is enough. Blanks count for text columns only; a Blanks entry on a flag or
// date column matches nothing.
bool ColumnFilterModel::Condition::matches(const QVariant &raw, ValueKind kind) const
{
    switch (kind) {
    case ValueKind::Text: {
        const QString text = raw.toString();
        if (text.isEmpty())
            return blanks;
        // The empty check spares folding the text when the filter holds just Blanks.
        return !values.isEmpty() && values.contains(text.toCaseFolded());
    }
    case ValueKind::YesNo:
        return values.contains(yesNoKey(yesNoValue(raw, column)));
    case ValueKind::Date: {
        const qint64 day = RelativeDays::dayNumber(raw.toDouble());
        if (days.contains(day))
            return true;
        for (const RelativeDays::Period &period : periods) {
            if (period.contains(day))
                return true;
        }
        if (months.isEmpty() && years.isEmpty())
            return false;
        // The calendar date is worked out only when a month or year is asked for; day numbers
        // settle the cheaper cases above.
        const QDate date = RelativeDays::date(day);
        return months.contains(monthNumber(date)) || years.contains(date.year());
    }
    case ValueKind::None:
        break;
    }
    return true;
}

bool ColumnFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // Rows under a parent pass untested, because acceptsRow() builds its indexes for top-level
    // rows.
    if (m_conditions.empty() || sourceParent.isValid())
        return true;
    return acceptsRow(sourceRow, -1);
}

bool ColumnFilterModel::acceptsRow(int sourceRow, int exceptColumn) const
{
    const QAbstractItemModel *source = sourceModel();
    for (const Condition &condition : m_conditions) {
        if (condition.column == exceptColumn)
            continue;
        const QVariant raw = source->index(sourceRow, condition.column).data(ItemModel::RawValueRole);
        if (!condition.matches(raw, valueKindOf(condition.column)))
            return false;
    }
    return true;
}

QList<FilterEntry> ColumnFilterModel::filterList(int column) const
{
    const ValueKind kind = valueKindOf(column);
    const QAbstractItemModel *source = sourceModel();
    if (kind == ValueKind::None || !source)
        return {};

    bool blanks = false;
    QHash<QString, QString> texts; // folded -> first spelling met
    QSet<qint64> days;
    const int rows = source->rowCount();
    for (int row = 0; row < rows; ++row) {
        // The column's own filter is left out; otherwise ticking one value would shrink the list
        // to that value, and the others could not be chosen any more.
        if (!acceptsRow(row, column))
            continue;
        const QVariant raw = source->index(row, column).data(ItemModel::RawValueRole);
        if (kind == ValueKind::Date) {
            days.insert(RelativeDays::dayNumber(raw.toDouble()));
        } else if (kind == ValueKind::YesNo) {
            texts.insert(yesNoKey(yesNoValue(raw, column)), QString());
        } else if (const QString text = raw.toString(); text.isEmpty()) {
            blanks = true;
        } else if (const QString key = text.toCaseFolded(); !texts.contains(key)) {
            // The key keeps the whole folded text, as matches() compares it. "Report" and "REPORT"
            // share the key "report" and show the spelling met first.
            texts.insert(key, FirstLine(text));
        }
    }

    QList<FilterEntry> list;
    if (blanks)
        list << FilterEntry{FilterEntry::Kind::Blanks, QString(), ToolkitTexts::text(QStringLiteral("(Blanks)"))};
    if (kind == ValueKind::YesNo) {
        for (bool yes : {true, false}) {
            if (texts.contains(yesNoKey(yes)))
                list << FilterEntry{FilterEntry::Kind::Value, yesNoKey(yes),
                                    TranslateText(yes ? QStringLiteral("Yes") : QStringLiteral("No"))};
        }
        return list;
    }
    if (kind == ValueKind::Text) {
        QStringList keys = texts.keys();
        // Sorting folded keys keeps case from splitting the order; it goes by character code, not
        // by the locale's rules.
        std::sort(keys.begin(), keys.end());
        list.reserve(list.size() + keys.size());
        for (const QString &key : std::as_const(keys))
            list << FilterEntry{FilterEntry::Kind::Value, key, texts.value(key)};
        return list;
    }

    const RelativeDays relative = relativeDays();
    // Periods are offered whether or not a row falls into them.
    for (const RelativeDays::Period &period : relative.periods())
        list << FilterEntry{FilterEntry::Kind::Period, period.name, ToolkitTexts::text(period.name)};
    removeFuturePeriods(list, relative);

    QList<qint64> sortedDays(days.cbegin(), days.cend());
    // Newest first also puts equal years and months side by side, so comparing with last() is
    // enough to drop repeats: 2024-03-05, 2024-03-01 and 2023-12-31 give the years 2024, 2023 and
    // the months 2024-03, 2023-12.
    std::sort(sortedDays.begin(), sortedDays.end(), std::greater<>());
    QList<int> years;
    QList<QDate> months;
    for (qint64 day : std::as_const(sortedDays)) {
        const QDate date = RelativeDays::date(day);
        if (years.isEmpty() || years.last() != date.year())
            years << date.year();
        const QDate month(date.year(), date.month(), 1);
        if (months.isEmpty() || months.last() != month)
            months << month;
    }
    for (int year : std::as_const(years))
        list << FilterEntry{FilterEntry::Kind::Year, QString::number(year), QString::number(year)};
    // Only the label follows the locale; the key stays in the fixed form that compile() parses.
    for (const QDate &month : std::as_const(months))
        list << FilterEntry{FilterEntry::Kind::Month, month.toString(QStringLiteral("yyyy-MM")),
                            m_locale.toString(month, QStringLiteral("MMMM yyyy"))};
    const QString dayPattern = m_datePattern.isEmpty() ? m_locale.dateFormat(QLocale::ShortFormat) : m_datePattern;
    for (qint64 day : std::as_const(sortedDays)) {
        const QDate date = RelativeDays::date(day);
        list << FilterEntry{FilterEntry::Kind::Day, date.toString(Qt::ISODate), m_locale.toString(date, dayPattern)};
    }
    return list;
}

// Period names that days does not know are removed too. Entries of other kinds stay, so the list
// may already hold them.
void removeFuturePeriods(QList<FilterEntry> &list, const RelativeDays &days)
{
    list.removeIf([&days](const FilterEntry &entry) {
        if (entry.kind != FilterEntry::Kind::Period)
            return false;
        const auto period = days.period(entry.key);
        return !period || period->future;
    });
}
