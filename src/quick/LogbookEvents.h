#pragma once

#include "store/ItemRecord.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <set>
#include <utility>

class ItemTable;

// An item as the logbook shows it: an event at the moment the item was last used.
struct LogbookEvent
{
    qint64 id = 0;
    QString caption;
    QString location;     // where it was copied from
    double start = 0;     // LastUsed; every event is a moment, so it is also its finish
    qint32 eventType = 0; // drawn as a plain single event whatever it holds
    qint32 options = 0;   // WithReminder: 4 while a reminder is set
    double reminderDate = 0;
    qint32 resourceId = ctText; // ContentType, also the event's image in the item icon list

    // The event's start in the day: 0 for midnight up to 287 for 23:55 to 23:59.
    int fiveMinuteSlot() const;
};

// The item table seen as logbook events, with an index of the items ordered by LastUsed
// that follows the table's row notifications. A day's events and the days that have
// events are found through the index, never by a pass over the table.
//
// Moments are the table's date-time numbers: local wall-clock time, so a day is a span of
// one whole number and a day of a clock change holds its events at the times they show.
// A LastUsed of zero (never set), not a number, or outside the years 1900 to 9999 has no
// place in the logbook and is left out.
class LogbookEvents : public QObject
{
    Q_OBJECT

public:
    static constexpr int SlotsPerDay = 24 * 12;

    explicit LogbookEvents(const ItemTable &table, QObject *parent = nullptr);

    // The field mapping of one row.
    static LogbookEvent eventOf(const ItemRecord &record);
    // Whether a LastUsed puts the item into the logbook.
    static bool isShownMoment(double lastUsed);
    // The days the logbook can show.
    static QDate firstDay() { return QDate(1900, 1, 1); }
    static QDate lastDay() { return QDate(9999, 12, 31); }

    // The events of a day in the order of their moments (equal moments by ID).
    QList<LogbookEvent> eventsOn(QDate day) const;
    // How many items have a day, cheaper than eventsOn.
    int countOn(QDate day) const;
    // The days that have events from the first day of firstMonth for `months` months.
    QSet<QDate> daysWithEvents(QDate firstMonth, int months) const;
    // The day of the newest event; invalid when there is none.
    QDate newestDay() const;
    // The events indexed.
    int count() const { return int(m_index.size()); }

signals:
    // Events were added, removed or changed: the shown day and the bold days may be stale.
    void changed();

private:
    using Key = std::pair<double, qint64>; // LastUsed, ID

    void rebuild();
    void onAppended(qint64 id);
    void onChanged(qint64 id);
    void onDeleted(qint64 id);
    void insert(const Key &key);
    void erase(const Key &key);
    // The index range of the moments from `from` up to (not including) `to`.
    std::pair<std::set<Key>::const_iterator, std::set<Key>::const_iterator> range(double from, double to) const;

    const ItemTable &m_table;
    // Ascending. A tree rather than a sorted array: a purge deletes the oldest items one by
    // one, which would move the whole array each time.
    std::set<Key> m_index;
    QHash<qint64, double> m_moments; // ID -> the LastUsed it is indexed under
};
