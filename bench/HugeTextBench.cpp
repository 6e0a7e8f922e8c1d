/*
 * Builds text items of a fixed huge length and times two uses of them: a preview pane switching to
 * one, and a start-up on an installation whose table was filled with two. The preview is timed up
 * to the end of event processing, while the start-up timing is left to StartupRun.
 */
#include "StartupRun.h"

#include "preview/PreviewContext.h"
#include "preview/PreviewPane.h"

#include <QTemporaryDir>

// Huge text items (50 million characters, a log or a data dump copied whole): the preview
// of one, and the start-up of a history that holds two.
namespace {
using namespace BenchItems;

constexpr qsizetype HugeChars = 50'000'000;

ItemRecord hugeTextItem(int n)
{
    QString text;
    // The spare 64 hold the last line's overshoot, so the text need not be reallocated: with a
    // one-digit n a line has 49 characters, and 1,020,409 lines make 50,000,041 before the cut to
    // 50,000,000.
    text.reserve(HugeChars + 64);
    for (int line = 0; text.size() < HugeChars; ++line)
        text +=
            QStringLiteral("log %1 line %2 of a long log, copied whole\r\n").arg(n).arg(line, 8, 10, QLatin1Char('0'));
    text.truncate(HugeChars);
    ItemRecord record = textItem(n);
    record.theContent = text;
    record.caption = text.section(QStringLiteral("\r\n"), 0, 0);
    record.itemSize = text.size() / 1024.0;
    return record;
}

void BM_PreviewOfHugeText(benchmark::State &state)
{
    QTemporaryDir folder;
    PreviewContext context;
    context.folders = DataFolders::local(folder.path() + QLatin1Char('/'));
    context.webEngine = false;
    ItemRecord huge = hugeTextItem(1);
    huge.id = 1;
    ItemRecord small = textItem(2);
    small.id = 2;
    PreviewPane pane;
    pane.resize(400, 600);
    pane.show();
    for (auto _ : state) {
        pane.BuildPreview(huge, context);
        QCoreApplication::processEvents(); // laid out and drawn
        // Showing the small item, untimed, makes each timed build a change to the huge text from
        // another item.
        state.PauseTiming();
        pane.BuildPreview(small, context);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_StartupWithTwoHugeTexts(benchmark::State &state)
{
    StartupRun::Installation installation([](ItemTable &table) {
        for (int n = 1; n <= 2; ++n)
            table.append(hugeTextItem(n));
    });
    StartupRun::measureStartToFirstRows(state, installation);
}

} // namespace

BENCHMARK(BM_PreviewOfHugeText)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StartupWithTwoHugeTexts)->Unit(benchmark::kMillisecond)->Iterations(3);
