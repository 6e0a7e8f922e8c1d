/*
 * Measures two spans in the life of a modal dialog, its opening and its closing with OK. Both
 * benchmarks go through runDialog, which performs the full open-and-confirm cycle each round and
 * reports only the span that Measure selects. Triggering the entry blocks until the dialog closes,
 * so a timer queued beforehand does its work from inside the dialog's event loop: it takes the
 * times and clicks OK.
 */
#include "StartupRun.h"

#include "quick/MainMenu.h"
#include "settingsdialog/TfrmSettings.h"
#include "window/MainWindowFrame.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

// The settings dialog of a running program with n items and 1,000 watched extensions:
// from the "Settings" entry to the dialog shown with every page loaded, and from OK to the
// window having applied the settings again.
namespace {
using namespace BenchItems;

QString thousandExtensions()
{
    QStringList extensions;
    // The number is padded to four digits, so 7 becomes ".x0007" and 999 becomes ".x0999".
    for (int number = 0; number < 1000; ++number)
        extensions << QStringLiteral(".x%1").arg(number, 4, 10, QLatin1Char('0'));
    return extensions.join(QLatin1Char(','));
}

enum class Measure { Opening, Ok };

void runDialog(benchmark::State &state, Measure measure)
{
    StartupRun::Installation installation([&](ItemTable &table) { fillWithTextItems(table, int(state.range(0))); });
    installation.writeSettings({{QStringLiteral("ExtensionsList"), thousandExtensions()},
                                {QStringLiteral("ShellAsSource"), QStringLiteral("1")}},
                               true);
    WindowUnderTest window(installation.programFolder(), installation.services());
    window->show();
    // Waits for the first rows, so that loading them does not fall into the first measured round.
    while (!StartupRun::showsRows(*window))
        QCoreApplication::processEvents();
    QAction *entry = window->frame().mainMenu()->settings();

    for (auto _ : state) {
        QElapsedTimer clock;
        qint64 openedAfter = 0;
        qint64 okAt = 0;
        // Queued before trigger(), since nothing after that call runs until the dialog has closed.
        // The captured locals are still alive when the callback runs inside it.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<TfrmSettings *>(QApplication::activeModalWidget());
            openedAfter = clock.nsecsElapsed();
            okAt = clock.nsecsElapsed();
            dialog->findChild<QAbstractButton *>(QStringLiteral("btnOK"))->click();
        });
        clock.start();
        entry->trigger();
        const qint64 closedAt = clock.nsecsElapsed();
        // The iteration time is given in seconds. With the dialog up at 80 ms and trigger() back
        // at 200 ms, Opening reports 0.08 and Ok about 0.12.
        state.SetIterationTime(double(measure == Measure::Opening ? openedAfter : closedAt - okAt) / 1e9);
    }
}

void BM_SettingsDialogOpen(benchmark::State &state)
{
    runDialog(state, Measure::Opening);
}

void BM_SettingsDialogOk(benchmark::State &state)
{
    runDialog(state, Measure::Ok);
}

} // namespace

BENCHMARK(BM_SettingsDialogOpen)
    ->Arg(1000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_SettingsDialogOk)->Arg(1000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
