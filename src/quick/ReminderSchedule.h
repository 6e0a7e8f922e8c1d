#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>
#include <optional>
#include <set>
#include <utility>

class Clock;
class ItemTable;
struct ItemRecord;

// The reminders of the item table that are still to come, in the order of their moments,
// and the ones whose moment has come (due) until the user acts on them. It follows the
// table row by row and waits on one timer for the next moment; nothing looks at the
// whole table except a load or a clear.
//
// The timer runs on the monotonic clock while moments are wall-clock times, so the wait
// is cut into stretches of at most RecheckMs: a clock set forward, or a machine waking
// from sleep, brings a moment on within that time, and a clock set back never brings
// one early. A reminder is presented once: it leaves the waiting set when it falls due and
// comes back only when its moment or its state changes.
class ReminderSchedule : public QObject
{
    Q_OBJECT

public:
    static constexpr int RecheckMs = 30000;
    // The item table's "reminder is set" value.
    static constexpr qint32 ReminderIsSet = 4;

    // Takes in the active reminders of the table; those already due are presented at
    // the next turn of the event loop, when the listeners are connected.
    ReminderSchedule(const ItemTable &table, const Clock &clock, QObject *parent = nullptr);

    // What the timer does: presents every reminder whose moment has come, then waits for
    // the next one.
    void checkNow();

    // The due reminders, oldest moment first.
    QList<qint64> dueIds() const;
    bool isDue(qint64 id) const { return m_due.contains(id); }
    // Active reminders still waiting for their moment.
    int waitingCount() const { return int(m_waiting.size()); }
    // The earliest waiting moment (a DateTimeNumber); none when nothing waits.
    std::optional<double> nextMoment() const;
    // How long the timer waits before it looks at the clock again; -1 when it does not run.
    int msecsToNextCheck() const { return m_timer.isActive() ? m_timer.interval() : -1; }

    // When a row's reminder falls due (a DateTimeNumber): none when the row has no active
    // reminder, or its moment is no date (0, not a number) or lies outside the years 100
    // to 9999.
    // A moment long past is a moment: such a reminder is due at once.
    static std::optional<double> momentOf(const ItemRecord &record);
    // A ReminderDate that names a moment: not 0, a number, from the year 100 to 9999.
    static bool isUsableMoment(double moment);

signals:
    // These reminders fell due, oldest moment first.
    void remindersDue(const QList<qint64> &ids);
    // A due reminder is no longer due: dismissed, snoozed, cancelled, or its item deleted.
    void reminderWithdrawn(qint64 id);

private:
    void onRowChanged(qint64 id);
    void onRowDeleted(qint64 id);
    void rebuild();
    void forget(qint64 id);
    void arm();

    const ItemTable &m_table;
    const Clock &m_clock;
    std::set<std::pair<double, qint64>> m_waiting; // (moment, ID)
    QHash<qint64, double> m_waitingMoment;
    QHash<qint64, double> m_due; // ID -> the moment it fell due for
    QTimer m_timer;
};
