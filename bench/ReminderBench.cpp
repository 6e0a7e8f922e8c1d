#include "BenchItems.h"

#include "common/DateTimeNumber.h"
#include "platform/Clock.h"
#include "quick/ReminderSchedule.h"

#include <QDateTime>

// One reminder moved (a snooze, a new moment from the dialog) in a history of n items with
// 1,000 active reminders spread over the coming year: the table posts the row and the
// schedule takes the reminder out of its order, puts it back and sets its timer again.
namespace {
using namespace BenchItems;

constexpr int ActiveReminders = 1000;

void BM_ReminderReschedule(benchmark::State &state)
{
    const int count = int(state.range(0));
    ItemTable table;
    fillWithTextItems(table, count);
    const double now = DateTimeNumber::fromDateTime(QDateTime::currentDateTime());
    const int step = count / ActiveReminders;
    for (int i = 0; i < ActiveReminders; ++i) {
        ItemRecord record = table.at(i * step);
        record.withReminder = ReminderSchedule::ReminderIsSet;
        record.reminderDate = now + 1 + (i * 365.0) / ActiveReminders;
        table.post(record);
    }
    ReminderSchedule schedule(table, systemClock());
    if (schedule.waitingCount() != ActiveReminders)
        state.SkipWithError("the reminders were not all taken in");

    int turn = 0;
    for (auto _ : state) {
        ItemRecord record = table.at((turn % ActiveReminders) * step);
        // Alternately to the front of the order and back to the far end.
        record.reminderDate = now + ((turn & 1) ? 0.5 : 400 + turn % 97);
        table.post(record);
        ++turn;
    }
    state.counters["waiting"] = schedule.waitingCount();
}

} // namespace

BENCHMARK(BM_ReminderReschedule)->Arg(100000)->Unit(benchmark::kMicrosecond);
