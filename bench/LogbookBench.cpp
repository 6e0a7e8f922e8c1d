#include "BenchItems.h"
#include "StartupRun.h"

#include "common/DateTimeNumber.h"
#include "platform/fake/FakeClock.h"
#include "quick/LogbookDayModel.h"
#include "quick/LogbookDayView.h"
#include "quick/LogbookEvents.h"
#include "quick/TfrmCalendar.h"
#include "store/IconList.h"
#include "window/MainWindowFrame.h"
#include "window/NavigationPane.h"

#include <QApplication>

#include <optional>

// The logbook switched to another day of a history of n items used over two years, and
// the day laid out and painted as the event loop does next. The days asked for jump about,
// so that the navigator's months change too now and then.
namespace {
using namespace BenchItems;

constexpr int Days = 730;
const QDate firstDay(2025, 1, 1);

void fillOverTwoYears(ItemTable &table, int n)
{
    QVector<ItemRecord> rows;
    rows.reserve(n);
    const double start = DateTimeNumber::fromDateTime(QDateTime(firstDay, QTime(0, 0)));
    for (int i = 0; i < n; ++i) {
        rows.append(textItem(i));
        rows.back().id = i + 1;
        // Spread over the two years, at times of day that wander round the clock.
        rows.back().lastUsed = start + double(i) * Days / n + (i * 7919 % 1000) / 100000.0;
        rows.back().contentType = i % 7;
    }
    table.adopt(std::move(rows), n + 1);
}

const FakeClock clock(QDateTime(firstDay.addDays(Days / 2), QTime(12, 0)));

void BM_LogbookShowDay(benchmark::State &state)
{
    ItemTable table;
    fillOverTwoYears(table, int(state.range(0)));
    LogbookEvents events(table);
    IconList icons;
    TfrmCalendar *calendar = CreateCal(TfrmCalendar::Parts{events, icons, clock}, nullptr);
    calendar->setAttribute(Qt::WA_DontShowOnScreen);
    calendar->resize(900, 700);
    calendar->show();
    QApplication::processEvents();

    int step = 0;
    int shownEvents = 0;
    for (auto _ : state) {
        const QDate day = firstDay.addDays(step++ * 37 % Days);
        calendar->showDay(day);
        QApplication::processEvents();
        shownEvents += int(calendar->dayModel().events().size());
    }
    state.counters["events_per_day"] = double(shownEvents) / double(std::max(step, 1));
    delete calendar;
}

// The first opening of the logbook: its index of the n items made, today shown and painted.
void BM_LogbookFirstOpen(benchmark::State &state)
{
    ItemTable table;
    fillOverTwoYears(table, int(state.range(0)));
    IconList icons;
    for (auto _ : state) {
        LogbookEvents events(table);
        TfrmCalendar *calendar = CreateCal(TfrmCalendar::Parts{events, icons, clock}, nullptr);
        calendar->setAttribute(Qt::WA_DontShowOnScreen);
        calendar->resize(900, 700);
        calendar->show();
        QApplication::processEvents();
        state.PauseTiming();
        delete calendar;
        state.ResumeTiming();
    }
}

// A purge of the oldest tenth of n items without (0) and with (1) the logbook's index
// following the table.
void BM_LogbookFollowsPurge(benchmark::State &state)
{
    const int n = int(state.range(0));
    const bool indexed = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        ItemTable table;
        fillOverTwoYears(table, n);
        std::optional<LogbookEvents> events;
        if (indexed)
            events.emplace(table);
        QList<qint64> oldest;
        for (int id = 1; id <= n / 10; ++id)
            oldest << id;
        state.ResumeTiming();
        table.removeMany(oldest);
    }
}

// An event chosen in the logbook of the main window over n items, until the card view
// focuses its item and the preview shows it.
void BM_LogbookFollowEvent(benchmark::State &state)
{
    const int n = int(state.range(0));
    StartupRun::Installation installation([n](ItemTable &table) { fillOverTwoYears(table, n); });
    WindowUnderTest window(installation.programFolder(), installation.services());
    window->show();
    QApplication::processEvents();
    window->frame().navigation()->actions().logbook->trigger();
    TfrmCalendar *calendar = window->calendar();
    calendar->showDay(firstDay.addDays(Days / 2));
    QApplication::processEvents();
    const QList<LogbookEvent> events = calendar->dayModel().events();
    int next = 0;
    for (auto _ : state) {
        const qint64 id = events[next++ % events.size()].id;
        calendar->dayView()->selectEvent(id);
        while (window->views().focusedId() != id)
            QApplication::processEvents();
        QApplication::processEvents(); // the preview painted
    }
    window->closeForSessionEnd();
}

} // namespace

BENCHMARK(BM_LogbookShowDay)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogbookFirstOpen)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogbookFollowEvent)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogbookFollowsPurge)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);
