/*
 * Tracks which reminders are still to come and which have fallen due, following the item table
 * through its signals. Waiting reminders are kept twice, ordered by moment for the timer and by ID
 * for lookups, and both must change together. One single-shot timer aims at the earliest moment;
 * when it fires, reached reminders move to the due set and are announced together. A due reminder
 * stays there until its row is deleted or its moment changes or is dropped, which is announced as
 * a withdrawal.
 */
#include "ReminderSchedule.h"

#include "common/DateTimeNumber.h"
#include "common/Logging.h"
#include "platform/Clock.h"
#include "store/ItemTable.h"

#include <algorithm>
#include <cmath>

namespace {

// Moments are numbers counted in days, so a difference times this gives milliseconds.
constexpr double msPerDay = 86400000.0;

double firstMoment()
{
    static const double first = DateTimeNumber::fromDateTime(QDateTime(QDate(100, 1, 1), QTime(0, 0)));
    return first;
}

double lastMoment()
{
    static const double last = DateTimeNumber::fromDateTime(QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)));
    return last;
}

} // namespace

ReminderSchedule::ReminderSchedule(const ItemTable &table, const Clock &clock, QObject *parent)
    : QObject(parent), m_table(table), m_clock(clock)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ReminderSchedule::checkNow);
    connect(&table, &ItemTable::rowAppended, this, &ReminderSchedule::onRowChanged);
    connect(&table, &ItemTable::rowChanged, this, &ReminderSchedule::onRowChanged);
    connect(&table, &ItemTable::rowDeleted, this, &ReminderSchedule::onRowDeleted);
    connect(&table, &ItemTable::tableReset, this, &ReminderSchedule::rebuild);
    // Takes in the rows already in the table. Moments that have passed are not announced from
    // here: the timer is started with 0 ms, so the announcement comes from the event loop, once
    // the creator can have connected to it.
    rebuild();
}

std::optional<double> ReminderSchedule::momentOf(const ItemRecord &record)
{
    if (record.withReminder != ReminderIsSet || !isUsableMoment(record.reminderDate))
        return std::nullopt;
    return record.reminderDate;
}

bool ReminderSchedule::isUsableMoment(double moment)
{
    // The range is checked here so that a moment let through can be turned back into a date
    // between the years 100 and 9999.
    return moment != 0 && std::isfinite(moment) && moment >= firstMoment() && moment <= lastMoment();
}

void ReminderSchedule::checkNow()
{
    const double now = DateTimeNumber::fromDateTime(m_clock.now());
    QList<qint64> fallen;
    while (!m_waiting.empty() && m_waiting.begin()->first <= now) {
        // The pair is copied, not referenced, because the next line destroys the set's own
        // element.
        const auto [moment, id] = *m_waiting.begin();
        m_waiting.erase(m_waiting.begin());
        m_waitingMoment.remove(id);
        m_due.insert(id, moment);
        fallen.append(id);
    }
    arm();
    // Listeners may act on a reminder at once (and change the table): the sets are settled.
    if (!fallen.isEmpty())
        emit remindersDue(fallen);
}

QList<qint64> ReminderSchedule::dueIds() const
{
    // The hash has no order, so the pairs are sorted by moment and then by ID. Items 7 and 3 at
    // 100.5 and item 9 at 100.2 come out as 9, 3, 7.
    std::vector<std::pair<double, qint64>> due;
    due.reserve(m_due.size());
    for (auto it = m_due.cbegin(); it != m_due.cend(); ++it)
        due.emplace_back(it.value(), it.key());
    std::sort(due.begin(), due.end());
    QList<qint64> ids;
    ids.reserve(qsizetype(due.size()));
    for (const auto &entry : due)
        ids.append(entry.second);
    return ids;
}

std::optional<double> ReminderSchedule::nextMoment() const
{
    if (m_waiting.empty())
        return std::nullopt;
    return m_waiting.begin()->first;
}

void ReminderSchedule::onRowChanged(qint64 id)
{
    // A row that is gone and a row without a usable reminder are handled alike: there is no
    // moment, and whatever was known of the ID is forgotten.
    const ItemRecord *record = m_table.findById(id);
    const std::optional<double> moment = record ? momentOf(*record) : std::nullopt;
    if (moment) {
        // An edit of the caption or the notes leaves a reminder where it was.
        const auto due = m_due.constFind(id);
        if (due != m_due.cend() && *due == *moment)
            return;
        const auto waiting = m_waitingMoment.constFind(id);
        if (waiting != m_waitingMoment.cend() && *waiting == *moment)
            return;
    }
    const bool known = m_due.contains(id) || m_waitingMoment.contains(id);
    if (!moment && !known) {
        if (record && record->withReminder == ReminderIsSet)
            qCDebug(lcQuick) << "The reminder of item" << id << "has no usable moment; it is left out";
        return;
    }
    // The moment is new, moved or gone. A due reminder that is postponed is withdrawn first and
    // then waits again. A new moment in the past also goes through the waiting set, so that
    // checkNow announces it like any other.
    forget(id);
    if (moment) {
        m_waiting.emplace(*moment, id);
        m_waitingMoment.insert(id, *moment);
    }
    arm();
}

void ReminderSchedule::onRowDeleted(qint64 id)
{
    if (!m_due.contains(id) && !m_waitingMoment.contains(id))
        return;
    forget(id);
    arm();
}

void ReminderSchedule::rebuild()
{
    m_waiting.clear();
    m_waitingMoment.clear();
    // The due set is left alone during the loop, as each row is compared with it. Only an
    // unchanged moment stays due; a changed one waits again.
    QHash<qint64, double> stillDue;
    for (const ItemRecord &record : m_table.rows()) {
        const std::optional<double> moment = momentOf(record);
        if (!moment) {
            if (record.withReminder == ReminderIsSet)
                qCDebug(lcQuick) << "The reminder of item" << record.id << "has no usable moment; it is left out";
            continue;
        }
        // A reload keeps what was presented already: it is not presented again.
        const auto due = m_due.constFind(record.id);
        if (due != m_due.cend() && *due == *moment) {
            stillDue.insert(record.id, *moment);
            continue;
        }
        m_waiting.emplace(*moment, record.id);
        m_waitingMoment.insert(record.id, *moment);
    }
    // The new set is in place before the signals go out, so a listener that asks for the due items
    // gets the current ones. Items deleted, cancelled or moved by the reload are the ones
    // withdrawn.
    const QList<qint64> before = m_due.keys();
    m_due = stillDue;
    for (qint64 id : before) {
        if (!m_due.contains(id))
            emit reminderWithdrawn(id);
    }
    arm();
}

// Removes an ID from wherever it is held. Only a due reminder is reported, since one still waiting
// was never announced. The timer is left as it was, so callers have to arm it afterwards.
void ReminderSchedule::forget(qint64 id)
{
    const auto waiting = m_waitingMoment.constFind(id);
    if (waiting != m_waitingMoment.cend()) {
        // The ordered entry goes first, because finding it needs the moment that the iterator
        // still points to.
        m_waiting.erase({*waiting, id});
        m_waitingMoment.erase(waiting);
    }
    if (m_due.remove(id))
        emit reminderWithdrawn(id);
}

void ReminderSchedule::arm()
{
    if (m_waiting.empty()) {
        m_timer.stop();
        return;
    }
    const double now = DateTimeNumber::fromDateTime(m_clock.now());
    const double ahead = m_waiting.begin()->first - now;
    // A moment not yet come is waited for at least 1 ms, so that rounding never spins.
    const double wait = ahead > 0 ? std::max(1.0, std::round(ahead * msPerDay)) : 0.0;
    // A moment 0.25 days ahead gives 21,600,000 ms, cut to RecheckMs if that is less. When the
    // timer fires early, checkNow finds nothing due and arms it again with a fresh reading of the
    // clock, so a clock that was set meanwhile is noticed. The cap also comes before the
    // conversion to int, which a moment months away would overflow.
    m_timer.start(int(std::min(wait, double(RecheckMs))));
}
