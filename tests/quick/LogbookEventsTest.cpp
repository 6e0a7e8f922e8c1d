/*
 * Checks how LogbookEvents sorts the items of an ItemTable into calendar days by their lastUsed
 * moment. Each test fills a table, puts a LogbookEvents over it and compares its answers on days,
 * counts and months with the ids the table returned. Some tests build the index over a filled
 * table and others change the table afterwards, so both the first reading and the following of
 * changes are covered. The cases lie mostly on borders: midnight, month ends, clock changes and
 * numbers that are no usable date.
 */
#include "quick/LogbookEvents.h"

#include "common/DateTimeNumber.h"
#include "store/ItemTable.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>

namespace {

// Gives the number form in which a record keeps its moment. The QDateTime is built in local time,
// which is why the test of clock changes sets the time zone before it calls this.
double at(QDate day, QTime time)
{
    return DateTimeNumber::fromDateTime(QDateTime(day, time));
}

qint64 addItem(ItemTable &table, double lastUsed, const QString &caption = QStringLiteral("item"))
{
    ItemRecord record;
    record.caption = caption;
    record.theContent = caption;
    record.lastUsed = lastUsed;
    return table.append(record);
}

// Keeps the order of eventsOn, so comparing these lists checks the sequence of the events as well
// as which ones are there.
QList<qint64> idsOn(const LogbookEvents &events, QDate day)
{
    QList<qint64> ids;
    for (const LogbookEvent &event : events.eventsOn(day))
        ids << event.id;
    return ids;
}

const QDate friday(2026, 12, 18);

TEST(LogbookEventsTest, ADayHoldsItsEventsFromMidnightToTheLastMillisecondInTheOrderOfTheirMoments)
{
    ItemTable table;
    // The rows go in out of time order, evening before midnight, so the expected list cannot come
    // from insertion order. Only noon and sameMoment tie, and those keep the order in which they
    // were added.
    const qint64 lastOfDayBefore = addItem(table, at(friday.addDays(-1), QTime(23, 59, 59, 999)));
    const qint64 evening = addItem(table, at(friday, QTime(23, 59, 59, 999)));
    const qint64 midnight = addItem(table, at(friday, QTime(0, 0)));
    const qint64 noon = addItem(table, at(friday, QTime(12, 4, 59)));
    const qint64 sameMoment = addItem(table, at(friday, QTime(12, 4, 59)));
    const qint64 nextMidnight = addItem(table, at(friday.addDays(1), QTime(0, 0)));
    LogbookEvents events(table);

    EXPECT_EQ(idsOn(events, friday), (QList<qint64>{midnight, noon, sameMoment, evening}));
    EXPECT_EQ(idsOn(events, friday.addDays(-1)), QList<qint64>{lastOfDayBefore});
    EXPECT_EQ(idsOn(events, friday.addDays(1)), QList<qint64>{nextMidnight});
    EXPECT_EQ(events.countOn(friday), 4);

    const QList<LogbookEvent> day = events.eventsOn(friday);
    EXPECT_EQ(day[0].fiveMinuteSlot(), 0);
    EXPECT_EQ(day[1].fiveMinuteSlot(), 12 * 12); // 12:04 lies in the slot of 12:00
    // 23:59 lies in slot 23 * 12 + 11 = 287, the last of 288. The seconds and milliseconds after
    // it must not round it up into a slot that does not exist.
    EXPECT_EQ(day[3].fiveMinuteSlot(), LogbookEvents::SlotsPerDay - 1);
    EXPECT_EQ(events.newestDay(), friday.addDays(1));
}

TEST(LogbookEventsTest, AnEventCarriesTheItemsFieldsAsTheLogbookMapsThem)
{
    ItemTable table;
    ItemRecord record;
    record.caption = QStringLiteral("https://example.org/");
    record.copiedFrom = QStringLiteral("Browser");
    record.lastUsed = at(friday, QTime(9, 30));
    record.contentType = ctLink;
    record.withReminder = 4;
    record.reminderDate = at(friday, QTime(10, 0));
    record.eventType = 3;
    const qint64 id = table.append(record);
    LogbookEvents events(table);

    const QList<LogbookEvent> day = events.eventsOn(friday);
    ASSERT_EQ(day.size(), 1);
    EXPECT_EQ(day[0].id, id);
    EXPECT_EQ(day[0].caption, record.caption);
    EXPECT_EQ(day[0].location, record.copiedFrom);
    EXPECT_EQ(day[0].start, record.lastUsed);
    EXPECT_EQ(day[0].resourceId, ctLink);
    EXPECT_EQ(day[0].options, 4);
    EXPECT_EQ(day[0].reminderDate, record.reminderDate);
}

// The table's moments are wall-clock times: a day on which the clocks go forward or back
// keeps its events at the times they show, in the day they show.
TEST(LogbookEventsTest, DaysOfAClockChangeHoldTheirEventsAtTheirWallClockTimes)
{
    const QByteArray oldZone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    // The C library keeps its own copy of the zone, so it has to be told to read TZ again, here
    // and once more after the old value is put back.
    tzset();
    const QDate forward(2026, 3, 29); // 02:00 becomes 03:00
    const QDate back(2026, 10, 25);   // 03:00 becomes 02:00: 25 hours
    ItemTable table;
    const qint64 beforeJump = addItem(table, at(forward, QTime(1, 59)));
    const qint64 afterJump = addItem(table, at(forward, QTime(3, 0)));
    const qint64 lateForward = addItem(table, at(forward, QTime(23, 58)));
    const qint64 lateBack = addItem(table, at(back, QTime(23, 30)));
    const qint64 nextMorning = addItem(table, at(back.addDays(1), QTime(0, 10)));
    LogbookEvents events(table);

    EXPECT_EQ(idsOn(events, forward), (QList<qint64>{beforeJump, afterJump, lateForward}));
    const QList<LogbookEvent> day = events.eventsOn(forward);
    EXPECT_EQ(day[0].fiveMinuteSlot(), 1 * 12 + 11);
    EXPECT_EQ(day[1].fiveMinuteSlot(), 3 * 12);
    EXPECT_EQ(day[2].fiveMinuteSlot(), 23 * 12 + 11);
    EXPECT_EQ(idsOn(events, back), QList<qint64>{lateBack});
    // Read from the clock, 23:30 gives 23 * 12 + 6 = 282. Counted as time elapsed since midnight
    // it would be 24.5 hours on this day, slot 294, past the end of the day.
    EXPECT_EQ(events.eventsOn(back).first().fiveMinuteSlot(), 23 * 12 + 6);
    EXPECT_EQ(idsOn(events, back.addDays(1)), QList<qint64>{nextMorning});
    EXPECT_EQ(events.daysWithEvents(QDate(2026, 3, 1), 8), (QSet<QDate>{forward, back, back.addDays(1)}));

    // An unset variable reads as a null array, one set to nothing as an empty array; keeping them
    // apart restores the environment as it was for later tests in this process.
    if (oldZone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldZone);
    tzset();
}

TEST(LogbookEventsTest, MomentsThatAreNeverSetOrOutOfAllReasonStayOutOfTheLogbook)
{
    const double absurd[] = {0,
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             1e300,
                             -1e300,
                             -5,                                       // 1899
                             at(QDate(9999, 12, 31), QTime(0, 0)) + 1, // the year 10000
                             std::numeric_limits<double>::max()};
    ItemTable table;
    for (const double lastUsed : absurd)
        addItem(table, lastUsed);
    // These two are edges that still count. Together with the absurd values they fix the accepted
    // days as 1 January 1900 to 31 December 9999, both included.
    const qint64 lastDay = addItem(table, at(QDate(9999, 12, 31), QTime(23, 59)));
    const qint64 firstDay = addItem(table, at(QDate(1900, 1, 1), QTime(0, 0)));
    LogbookEvents events(table);

    EXPECT_EQ(events.count(), 2);
    EXPECT_EQ(idsOn(events, QDate(9999, 12, 31)), QList<qint64>{lastDay});
    EXPECT_EQ(idsOn(events, QDate(1900, 1, 1)), QList<qint64>{firstDay});
    EXPECT_TRUE(events.eventsOn(QDate(1899, 12, 30)).isEmpty());
    EXPECT_TRUE(events.eventsOn(QDate()).isEmpty());
    // Three months from November 9999 would run into the year 10000; the query must still find the
    // last day.
    EXPECT_EQ(events.daysWithEvents(QDate(9999, 11, 1), 3), QSet<QDate>{QDate(9999, 12, 31)});
    EXPECT_EQ(events.daysWithEvents(QDate(1899, 12, 1), 3), QSet<QDate>{QDate(1900, 1, 1)});
    EXPECT_TRUE(events.daysWithEvents(QDate(), 3).isEmpty());
    EXPECT_EQ(events.newestDay(), QDate(9999, 12, 31));

    // A shown item whose moment turns absurd leaves; one whose moment becomes sensible comes.
    ItemRecord record = *table.findById(lastDay);
    record.lastUsed = std::numeric_limits<double>::quiet_NaN();
    table.post(record);
    record = table.at(0);
    record.lastUsed = at(friday, QTime(8, 0));
    table.post(record);
    EXPECT_TRUE(events.eventsOn(QDate(9999, 12, 31)).isEmpty());
    EXPECT_EQ(idsOn(events, friday), QList<qint64>{record.id});
    EXPECT_EQ(events.count(), 2);
}

TEST(LogbookEventsTest, TheIndexFollowsAddsChangesDeletesAndLoads)
{
    ItemTable table;
    LogbookEvents events(table);
    // The table is empty when the index is made, so what follows reaches it through the table's
    // changes alone.
    QSignalSpy changed(&events, &LogbookEvents::changed);

    const qint64 first = addItem(table, at(friday, QTime(9, 0)));
    const qint64 second = addItem(table, at(friday, QTime(8, 0)));
    EXPECT_EQ(idsOn(events, friday), (QList<qint64>{second, first}));
    EXPECT_EQ(changed.size(), 2);

    // Used again: it moves to its new moment, the next day.
    ItemRecord used = *table.findById(second);
    used.lastUsed = at(friday.addDays(1), QTime(7, 0));
    table.post(used);
    EXPECT_EQ(idsOn(events, friday), QList<qint64>{first});
    EXPECT_EQ(idsOn(events, friday.addDays(1)), QList<qint64>{second});

    // A change of its caption alone keeps its place and is still told.
    ItemRecord renamed = *table.findById(first);
    renamed.caption = QStringLiteral("renamed");
    changed.clear();
    table.post(renamed);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(events.eventsOn(friday).first().caption, QStringLiteral("renamed"));

    table.remove(first);
    EXPECT_TRUE(events.eventsOn(friday).isEmpty());
    const qint64 third = addItem(table, at(friday, QTime(10, 0)));
    EXPECT_EQ(table.removeMany({second, third}), 2);
    EXPECT_EQ(events.count(), 0);

    // Loaded rows bring their own ids. The row with the higher id has the earlier moment, so 9
    // before 7 shows that time decides, not the id or the place in the vector.
    QVector<ItemRecord> loaded(2);
    loaded[0].id = 7;
    loaded[0].lastUsed = at(friday, QTime(15, 0));
    loaded[1].id = 9;
    loaded[1].lastUsed = at(friday, QTime(14, 0));
    table.adopt(loaded, 10);
    EXPECT_EQ(idsOn(events, friday), (QList<qint64>{9, 7}));
    table.clear();
    EXPECT_EQ(events.count(), 0);
}

TEST(LogbookEventsTest, TheDaysWithEventsAreThoseOfTheAskedMonthsOnly)
{
    ItemTable table;
    // 31 October and 1 February lie one day outside the three months asked for below, and 1
    // November appears twice, to be reported as one day.
    for (const QDate day : {QDate(2026, 10, 31), QDate(2026, 11, 1), QDate(2026, 11, 1), QDate(2026, 12, 18),
                            QDate(2027, 1, 31), QDate(2027, 2, 1)})
        addItem(table, at(day, QTime(23, 59, 59)));
    LogbookEvents events(table);

    // The date only names the month: asked from 20 November, the answer still holds 1 November.
    EXPECT_EQ(events.daysWithEvents(QDate(2026, 11, 20), 3),
              (QSet<QDate>{QDate(2026, 11, 1), QDate(2026, 12, 18), QDate(2027, 1, 31)}));
    EXPECT_EQ(events.daysWithEvents(QDate(2026, 10, 1), 1), QSet<QDate>{QDate(2026, 10, 31)});
    EXPECT_TRUE(events.daysWithEvents(QDate(2026, 11, 1), 0).isEmpty());
}

} // namespace
