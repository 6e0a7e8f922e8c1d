#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// Days seen from one day, "today": the groups the last-used column forms in the table
// view and the relative periods its filter list offers. Days are counted as whole days
// of the item table's date-time numbers, so no time zone arithmetic is involved.
class RelativeDays
{
public:
    // Groups of the last-used column, from the oldest to the newest. A day falls into the
    // first group, newest first, whose start it reaches: on a Monday yesterday is
    // "Yesterday", not "Last week"; at the start of a month "Earlier this month" may be
    // empty because "Earlier this week" and "Last week" reach further back.
    enum class Group {
        Older,
        EarlierThisYear,
        LastMonth,
        EarlierThisMonth,
        LastWeek,
        EarlierThisWeek,
        Yesterday,
        Today,
        Future, // after today: the clock was set back since the item was used
    };

    // A relative period of the filter list: days from `from` up to, not including, `to`.
    struct Period
    {
        QString name; // English, translated for display
        bool future;  // points past today
        qint64 from;
        qint64 to;

        bool contains(qint64 day) const { return day >= from && day < to; }
    };

    RelativeDays(QDate today, Qt::DayOfWeek firstDayOfWeek);

    Group groupOf(double dateTimeNumber) const { return groupOfDay(dayNumber(dateTimeNumber)); }
    Group groupOfDay(qint64 day) const;
    static QString groupName(Group group);

    // Every relative period, past and future, in the order the filter list shows them.
    const QList<Period> &periods() const { return m_periods; }
    std::optional<Period> period(const QString &name) const;

    qint64 today() const { return m_today; }

    // The whole day of an item table date-time number, and back.
    static qint64 dayNumber(double dateTimeNumber);
    static qint64 dayNumber(QDate date);
    static QDate date(qint64 day);

private:
    qint64 m_today;
    qint64 m_weekStart;
    qint64 m_monthStart;
    qint64 m_lastMonthStart;
    qint64 m_yearStart;
    QList<Period> m_periods;
};
