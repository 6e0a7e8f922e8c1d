/*
 * Counts dates as whole days and places them in groups and named periods around one fixed day. The
 * constructor works out every boundary once, and later lookups only compare integers or names. The
 * object does not follow the clock: after midnight a new one is needed.
 */
#include "RelativeDays.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Day 0. 1 January 1900 is therefore day 2, and earlier dates are negative.
const QDate epoch(1899, 12, 30);
// Half of the type's range still lies beyond each open end, so small sums with these bounds do not
// overflow.
constexpr qint64 farPast = std::numeric_limits<qint64>::min() / 2;
constexpr qint64 farFuture = std::numeric_limits<qint64>::max() / 2;
} // namespace

RelativeDays::RelativeDays(QDate today, Qt::DayOfWeek firstDayOfWeek)
{
    const QDate monthStart(today.year(), today.month(), 1);
    const QDate yearStart(today.year(), 1, 1);
    // Qt counts Monday as 1 and Sunday as 7; adding 7 keeps the remainder from going negative. On
    // a Wednesday with weeks starting on Sunday, (3 - 7 + 7) % 7 gives 3 days.
    const int sinceWeekStart = (today.dayOfWeek() - int(firstDayOfWeek) + 7) % 7;

    m_today = dayNumber(today);
    m_weekStart = m_today - sinceWeekStart;
    m_monthStart = dayNumber(monthStart);
    // Counting from the first of the month avoids shortened month ends. In January this lies in
    // the previous year, before m_yearStart.
    m_lastMonthStart = dayNumber(monthStart.addMonths(-1));
    m_yearStart = dayNumber(yearStart);
    const qint64 nextMonth = dayNumber(monthStart.addMonths(1));
    const qint64 nextYear = dayNumber(yearStart.addYears(1));
    const qint64 t = m_today;
    const qint64 w = m_weekStart;

    // The end day is excluded: "Last 7 days" runs from t - 6 to t + 1, seven days with today,
    // while "Next 7 days" starts tomorrow. Periods may overlap, and period() finds them by these
    // exact names.
    m_periods = {
        {QStringLiteral("Today"), false, t, t + 1},
        {QStringLiteral("Yesterday"), false, t - 1, t},
        {QStringLiteral("Tomorrow"), true, t + 1, t + 2},
        {QStringLiteral("Last 7 days"), false, t - 6, t + 1},
        {QStringLiteral("Next 7 days"), true, t + 1, t + 8},
        {QStringLiteral("This week"), false, w, w + 7},
        {QStringLiteral("Last week"), false, w - 7, w},
        {QStringLiteral("Next week"), true, w + 7, w + 14},
        {QStringLiteral("Last 14 days"), false, t - 13, t + 1},
        {QStringLiteral("Next 14 days"), true, t + 1, t + 15},
        {QStringLiteral("Last two weeks"), false, w - 14, w},
        {QStringLiteral("Next two weeks"), true, w + 7, w + 21},
        {QStringLiteral("Last 30 days"), false, t - 29, t + 1},
        {QStringLiteral("Next 30 days"), true, t + 1, t + 31},
        {QStringLiteral("This month"), false, m_monthStart, nextMonth},
        {QStringLiteral("Last month"), false, m_lastMonthStart, m_monthStart},
        {QStringLiteral("Next month"), true, nextMonth, dayNumber(monthStart.addMonths(2))},
        {QStringLiteral("This year"), false, m_yearStart, nextYear},
        {QStringLiteral("Last year"), false, dayNumber(yearStart.addYears(-1)), m_yearStart},
        {QStringLiteral("Next year"), true, nextYear, dayNumber(yearStart.addYears(2))},
        {QStringLiteral("Past"), false, farPast, t},
        {QStringLiteral("Future"), true, t + 1, farFuture},
    };
}

// The order of the tests decides, since the ranges overlap. With today 100, week start 98 and
// month start 95, day 98 is earlier this week, and day 95 is last week although it also lies in
// this month.
RelativeDays::Group RelativeDays::groupOfDay(qint64 day) const
{
    if (day > m_today)
        return Group::Future;
    if (day == m_today)
        return Group::Today;
    if (day == m_today - 1)
        return Group::Yesterday;
    if (day >= m_weekStart)
        return Group::EarlierThisWeek;
    if (day >= m_weekStart - 7)
        return Group::LastWeek;
    if (day >= m_monthStart)
        return Group::EarlierThisMonth;
    if (day >= m_lastMonthStart)
        return Group::LastMonth;
    if (day >= m_yearStart)
        return Group::EarlierThisYear;
    return Group::Older;
}

QString RelativeDays::groupName(Group group)
{
    switch (group) {
    case Group::Older:
        return QStringLiteral("Older");
    case Group::EarlierThisYear:
        return QStringLiteral("Earlier this year");
    case Group::LastMonth:
        return QStringLiteral("Last month");
    case Group::EarlierThisMonth:
        return QStringLiteral("Earlier this month");
    case Group::LastWeek:
        return QStringLiteral("Last week");
    case Group::EarlierThisWeek:
        return QStringLiteral("Earlier this week");
    case Group::Yesterday:
        return QStringLiteral("Yesterday");
    case Group::Today:
        return QStringLiteral("Today");
    case Group::Future:
        return QStringLiteral("Future");
    }
    // Reached only by a value outside the enumeration.
    return {};
}

// The match is exact and case-sensitive, on the untranslated name.
std::optional<RelativeDays::Period> RelativeDays::period(const QString &name) const
{
    for (const Period &period : m_periods) {
        if (period.name == name)
            return period;
    }
    return std::nullopt;
}

qint64 RelativeDays::dayNumber(double dateTimeNumber)
{
    // Converting NaN or infinity to an integer is undefined in C++, so both become day 0.
    if (!std::isfinite(dateTimeNumber))
        return 0;
    // Far beyond any real date; keeps the conversion defined for damaged values.
    constexpr double limit = 1e12;
    // Rounds down, not towards zero: 2.75 gives 2 and -0.25 gives -1, where a plain cast would
    // give 0.
    return qint64(std::clamp(std::floor(dateTimeNumber), -limit, limit));
}

// An invalid date gives 0, the same number as the epoch itself.
qint64 RelativeDays::dayNumber(QDate date)
{
    return epoch.daysTo(date);
}

QDate RelativeDays::date(qint64 day)
{
    return epoch.addDays(day);
}
