#pragma once

#include "RelativeDays.h"

#include <QList>
#include <QLocale>
#include <QSet>
#include <QSortFilterProxyModel>

#include <vector>

class Clock;

// One entry of a column's filter list.
struct FilterEntry
{
    enum class Kind : quint8 { Blanks, Value, Period, Day, Month, Year };

    Kind kind = Kind::Value;
    // What rows are compared with: a value folded to lower case ("yes"/"no" for flags), a
    // period's English name, a day "yyyy-MM-dd", a month "yyyy-MM" or a year "yyyy".
    QString key;
    QString text; // what the list shows

    friend bool operator==(const FilterEntry &a, const FilterEntry &b) { return a.kind == b.kind && a.key == b.key; }
};

// The table view's column filters and its sort order, between the search filter and the
// grouping. A column's filter keeps the rows whose value matches any of its entries; the
// filters of several columns all apply, on top of the search. Values are compared
// without regard to case, and an empty value is a blank whether it was ever set or not.
class ColumnFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    // How a column's values are filtered; None: the column offers no filter list.
    enum class ValueKind { None, Text, YesNo, Date };
    static ValueKind valueKindOf(int column);
    static bool isFilterable(int column) { return valueKindOf(column) != ValueKind::None; }

    explicit ColumnFilterModel(QObject *parent = nullptr);
    ~ColumnFilterModel() override;

    void setClock(const Clock &clock);
    // The first day of the week and the month names of the filter list.
    void setLocale(const QLocale &locale);
    // The Qt date pattern of the day entries of the last-used filter list.
    void setDatePattern(const QString &pattern) { m_datePattern = pattern; }

    // Filters the column by the entries; no entries removes its filter. False for a
    // column without a filter list. Unknown keys match nothing.
    bool setColumnFilter(int column, const QList<FilterEntry> &entries);
    QList<FilterEntry> columnFilter(int column) const;
    QList<int> filteredColumns() const;
    bool hasColumnFilters() const { return !m_conditions.empty(); }
    void clearColumnFilters();
    // Relative periods ("Today", "Last week") move on with the new day.
    void dayChanged();

    // The filter list of the column, from the rows that pass the search and the other
    // columns' filters: "(Blanks)" when some are empty, then for the last-used column the
    // relative periods (none pointing into the future), years, months and days, newest
    // first; for other columns the distinct values, without regard to case.
    QList<FilterEntry> filterList(int column) const;

    RelativeDays relativeDays() const;

signals:
    // Around a change of the filters: rows come and go in between.
    void columnFiltersAboutToChange();
    void columnFiltersChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    struct Condition
    {
        int column = -1;
        QList<FilterEntry> entries;
        bool blanks = false;
        QSet<QString> values;
        QList<RelativeDays::Period> periods;
        QSet<qint64> days;
        QSet<int> months; // year * 12 + month - 1
        QSet<int> years;

        bool matches(const QVariant &raw, ValueKind kind) const;
    };

    Condition compile(int column, const QList<FilterEntry> &entries, const RelativeDays &days) const;
    bool acceptsRow(int sourceRow, int exceptColumn) const;
    void conditionsChanged();

    const Clock *m_clock;
    QLocale m_locale;
    QString m_datePattern;
    std::vector<Condition> m_conditions; // by column, ascending
};

// Removes the relative periods that point into the future ("Tomorrow", "Next week", ...):
// an item cannot have been used then.
void removeFuturePeriods(QList<FilterEntry> &list, const RelativeDays &days);
