/*
 * Keeps an ordered index of moment and ID pairs in step with the item table and answers questions
 * about days from it. The constructor connects the table's signals and builds the index; after
 * that a row signal touches just that row's entry, while a table reset builds everything anew.
 * m_index and m_moments hold the same items and must change together: the second remembers the
 * moment an ID is filed under, which the table no longer knows once the row has changed.
 */
#include "LogbookEvents.h"

#include "store/ItemTable.h"

#include <algorithm>
#include <vector>
#include <cmath>
#include <limits>

namespace {

// Day 0 of the date-time numbers: the whole part counts days from here and the fraction is the
// time of day, so 2.5 is noon on 1 January 1900.
const QDate epoch(1899, 12, 30);
constexpr double msPerDay = 86400000.0;
// Moments are rounded to the millisecond as the table's date-times are read: a moment half
// a millisecond before midnight already belongs to the next day.
constexpr double halfMs = 0.5 / msPerDay;

double dayNumber(QDate day)
{
    return double(epoch.daysTo(day));
}

// These must stay below epoch, as dayNumber reads it while they are initialised, in the order of
// definition. The first bound is 2 less half a millisecond.
const double firstShown = dayNumber(LogbookEvents::firstDay()) - halfMs;
const double afterLastShown = dayNumber(LogbookEvents::lastDay()) + 1 - halfMs;

} // namespace

int LogbookEvent::fiveMinuteSlot() const
{
    const double whole = std::floor(start + halfMs);
    // For 45000.4 the fraction gives 576 minutes, and 576 / 5 = 115 is the slot of 09:35. The
    // added half millisecond also lifts a fraction stored a trace too low over its minute.
    const double minutes = std::floor((start + halfMs - whole) * 24 * 60);
    return std::clamp(int(minutes) / 5, 0, LogbookEvents::SlotsPerDay - 1);
}

// The table is held by reference and has to outlive this object.
LogbookEvents::LogbookEvents(const ItemTable &table, QObject *parent) : QObject(parent), m_table(table)
{
    connect(&table, &ItemTable::rowAppended, this, &LogbookEvents::onAppended);
    connect(&table, &ItemTable::rowChanged, this, &LogbookEvents::onChanged);
    connect(&table, &ItemTable::rowDeleted, this, &LogbookEvents::onDeleted);
    connect(&table, &ItemTable::tableReset, this, [this] {
        rebuild();
        emit changed();
    });
    rebuild();
}

LogbookEvent LogbookEvents::eventOf(const ItemRecord &record)
{
    LogbookEvent event;
    event.id = record.id;
    event.caption = record.caption;
    event.location = record.copiedFrom;
    event.start = record.lastUsed;
    event.eventType = record.eventType;
    event.options = record.withReminder;
    event.reminderDate = record.reminderDate;
    event.resourceId = record.contentType;
    return event;
}

bool LogbookEvents::isShownMoment(double lastUsed)
{
    // NaN fails both comparisons.
    return lastUsed != 0 && lastUsed >= firstShown && lastUsed < afterLastShown;
}

// Emits nothing; the reset handler does so once the index is complete.
void LogbookEvents::rebuild()
{
    m_moments.clear();
    m_moments.reserve(m_table.count());
    std::vector<Key> keys;
    keys.reserve(size_t(m_table.count()));
    for (const ItemRecord &record : m_table.rows()) {
        if (!isShownMoment(record.lastUsed))
            continue;
        keys.emplace_back(record.lastUsed, record.id);
        m_moments.insert(record.id, record.lastUsed);
    }
    // Pairs compare by moment and then by ID, which gives eventsOn its order.
    std::sort(keys.begin(), keys.end());
    m_index = std::set<Key>(keys.begin(), keys.end()); // sorted: filled in linear time
}

// The ID must not be indexed under another moment: the hash would forget the old one and its key
// would stay in the set for good. onChanged therefore erases first.
void LogbookEvents::insert(const Key &key)
{
    m_index.insert(key);
    m_moments.insert(key.second, key.first);
}

// The key needs the exact moment the item was filed under, so callers take it from m_moments and
// not from the table.
void LogbookEvents::erase(const Key &key)
{
    m_index.erase(key);
    m_moments.remove(key.second);
}

void LogbookEvents::onAppended(qint64 id)
{
    const ItemRecord *record = m_table.findById(id);
    if (!record || !isShownMoment(record->lastUsed))
        return;
    insert({record->lastUsed, id});
    emit changed();
}

void LogbookEvents::onChanged(qint64 id)
{
    const ItemRecord *record = m_table.findById(id);
    const auto indexed = m_moments.constFind(id);
    const bool wasShown = indexed != m_moments.constEnd();
    // With the same moment the entry keeps its place, and the index needs no work.
    if (wasShown && record && *indexed == record->lastUsed) {
        emit changed(); // the caption, icon or reminder of a shown event
        return;
    }
    if (wasShown)
        erase({*indexed, id});
    if (record && isShownMoment(record->lastUsed))
        insert({record->lastUsed, id});
    emit changed();
}

// Works from the ID alone, so the row need not be in the table any more.
void LogbookEvents::onDeleted(qint64 id)
{
    const auto indexed = m_moments.constFind(id);
    if (indexed == m_moments.constEnd())
        return;
    erase({*indexed, id});
    emit changed();
}

std::pair<std::set<LogbookEvents::Key>::const_iterator, std::set<LogbookEvents::Key>::const_iterator>
LogbookEvents::range(double from, double to) const
{
    // The lowest ID sorts before every entry of the same moment, so entries exactly at `from` are
    // included and those exactly at `to` are left out.
    const qint64 lowestId = std::numeric_limits<qint64>::min();
    return {m_index.lower_bound(Key{from, lowestId}), m_index.lower_bound(Key{to, lowestId})};
}

QList<LogbookEvent> LogbookEvents::eventsOn(QDate day) const
{
    QList<LogbookEvent> events;
    if (!day.isValid())
        return events;
    // The same half millisecond as in fiveMinuteSlot: a moment 0.3 ms before midnight is found on
    // the following day and falls into its slot 0.
    const double start = dayNumber(day) - halfMs;
    const auto [first, last] = range(start, start + 1);
    for (auto at = first; at != last; ++at) {
        if (const ItemRecord *record = m_table.findById(at->second))
            events.append(eventOf(*record));
    }
    return events;
}

int LogbookEvents::countOn(QDate day) const
{
    if (!day.isValid())
        return 0;
    const double start = dayNumber(day) - halfMs;
    const auto [first, last] = range(start, start + 1);
    // Steps through the day's entries, but looks up no records and copies no texts.
    return int(std::distance(first, last));
}

QSet<QDate> LogbookEvents::daysWithEvents(QDate firstMonth, int months) const
{
    QSet<QDate> days;
    if (!firstMonth.isValid() || months <= 0)
        return days;
    const QDate from(firstMonth.year(), firstMonth.month(), 1);
    const QDate to = from.addMonths(months);
    const double end = to.isValid() ? dayNumber(to) - halfMs : afterLastShown;
    auto [at, last] = range(dayNumber(from) - halfMs, end);
    // One step per day with events: each jumps past the rest of its day.
    while (at != last) {
        // With moments 45000.2, 45000.7 and 45001.1, the first adds day 45000, the search then
        // skips 45000.7 and lands on 45001.1.
        const double day = std::floor(at->first + halfMs);
        days.insert(epoch.addDays(qint64(day)));
        // The next day begins no later than the range ends: this never passes `last`.
        at = m_index.lower_bound(Key{day + 1 - halfMs, std::numeric_limits<qint64>::min()});
    }
    return days;
}

QDate LogbookEvents::newestDay() const
{
    if (m_index.empty())
        return {};
    return epoch.addDays(qint64(std::floor(m_index.rbegin()->first + halfMs)));
}
