#include "BenchItems.h"
#include "ItemModelParts.h"

#include "history/ColumnFilterModel.h"
#include "history/ColumnFilterPopup.h"
#include "history/ItemGroupingModel.h"
#include "preview/PreviewPane.h"
#include "preview/PreviewWebView.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>

#include <optional>

// A search typed into the search box: from the text to the first matching row of the
// filtered view, sorted newest first as the card view is, with n items kept.
namespace {
using namespace BenchItems;

class SearchBench : public ItemModelParts
{
public:
    explicit SearchBench(int n)
    {
        fillWithTextItems(table, n, 0);
        search.setSortRole(ItemModel::RawValueRole);
        search.sort(colLastUsed, Qt::DescendingOrder);
    }
};

void BM_Search(benchmark::State &state)
{
    SearchBench bench(int(state.range(0)));
    // A plain text and a wildcard text, each matching a few items among many.
    const QString searches[] = {QStringLiteral("NOTES 42"), QStringLiteral("notes 9_9%agreed")};
    // The search index is built once, at the first search (BM_SearchFirst times that); the
    // loop times the keystrokes after it.
    bench.search.RunSearch(searches[1]);
    int turn = 0;
    for (auto _ : state) {
        bench.search.RunSearch(searches[turn++ % 2]);
        const QString first = bench.search.index(0, colCaption).data().toString();
        if (first.isEmpty())
            state.SkipWithError("no item found");
        benchmark::DoNotOptimize(first);
    }
    state.counters["shown"] = bench.search.rowCount();
    state.counters["index_MB"] = double(bench.search.searchIndexBytes()) / (1024.0 * 1024.0);
    reportMemory(state);
}

// The first search after start, which also builds the search index.
void BM_SearchFirst(benchmark::State &state)
{
    std::optional<SearchBench> bench;
    for (auto _ : state) {
        state.PauseTiming();
        bench.reset();
        bench.emplace(int(state.range(0)));
        state.ResumeTiming();
        bench->search.RunSearch(QStringLiteral("NOTES 42"));
        benchmark::DoNotOptimize(bench->search.rowCount());
    }
}

// The first keystroke from the whole list (the search was cleared), and the clearing:
// every row leaves the filtered view, or comes back.
void BM_SearchFromWholeList(benchmark::State &state)
{
    SearchBench bench(int(state.range(0)));
    const bool timeClearing = state.range(1) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        if (timeClearing)
            bench.search.RunSearch(QStringLiteral("NOTES 42"));
        else
            bench.search.ClearSearch();
        state.ResumeTiming();
        if (timeClearing)
            bench.search.ClearSearch();
        else
            bench.search.RunSearch(QStringLiteral("NOTES 42"));
        benchmark::DoNotOptimize(bench.search.index(0, colCaption).data());
    }
    state.counters["shown"] = bench.search.rowCount();
}

// The search as the window's views follow it: the search filter unsorted, with the card
// view's newest-first order and the table view's column filter over it. Arg 1: 0 one
// keystroke to the next, 1 from the whole list, 2 back to the whole list.
void BM_SearchThroughViews(benchmark::State &state)
{
    ItemModelParts parts;
    fillWithTextItems(parts.table, int(state.range(0)), 0);
    QSortFilterProxyModel newestFirst;
    newestFirst.setSourceModel(&parts.search);
    newestFirst.setSortRole(ItemModel::RawValueRole);
    newestFirst.setDynamicSortFilter(true);
    newestFirst.sort(colLastUsed, Qt::DescendingOrder);
    ColumnFilterModel columnFilter;
    columnFilter.setSourceModel(&parts.search);
    columnFilter.sort(-1);
    const QString searches[] = {QStringLiteral("NOTES 42"), QStringLiteral("notes 9_9%agreed")};
    const int mode = int(state.range(1));
    parts.search.RunSearch(searches[1]);
    int turn = 0;
    for (auto _ : state) {
        if (mode != 0) {
            state.PauseTiming();
            if (mode == 1)
                parts.search.ClearSearch();
            else
                parts.search.RunSearch(searches[0]);
            state.ResumeTiming();
        }
        if (mode == 2)
            parts.search.ClearSearch();
        else
            parts.search.RunSearch(searches[turn++ % 2]);
        benchmark::DoNotOptimize(newestFirst.index(0, colCaption).data());
        benchmark::DoNotOptimize(columnFilter.index(0, colCaption).data());
    }
    state.counters["shown"] = newestFirst.rowCount();
}

// Moving the focus from one item to another: the preview is rebuilt for the other item and
// drawn. Kinds: 0 text of about 300 characters, 1 text of 100 KB, 2 an HTML item, 3 a
// rich-text item.
class PreviewBench
{
public:
    explicit PreviewBench(int kind)
    {
        context.folders = DataFolders::local(dir.path() + QLatin1Char('/'));
        QDir().mkpath(context.folders.dataFolder);
        QDir().mkpath(context.folders.tempFolder);
        for (int n = 0; n < 2; ++n)
            items[n] = item(kind, n);
        pane.resize(500, 600);
        pane.show();
        QApplication::processEvents();
    }

    static ItemRecord item(int kind, int n)
    {
        ItemRecord record = textItem(n);
        record.id = n + 1;
        switch (kind) {
        case 1: {
            QString text = record.theContent;
            while (text.size() < 100 * 1024)
                text += itemText(n + text.size());
            record.theContent = text;
            break;
        }
        case 2: {
            const QString body =
                QStringLiteral("<html><body><!--StartFragment--><p><b>%1</b> %2</p><!--EndFragment--></body></html>")
                    .arg(record.caption.toHtmlEscaped(), record.theContent.toString().toHtmlEscaped());
            record.theContent = QStringLiteral("Version:0.9\r\nStartHTML:-1\r\nEndHTML:-1\r\n") + body;
            record.contentType = ctHTML;
            break;
        }
        case 3:
            record.theContent =
                QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 {\\b %1}\\par %2\\par}")
                    .arg(record.caption,
                         QString(record.theContent).replace(QStringLiteral("\r\n"), QStringLiteral("\\par ")));
            record.contentType = ctRichText;
            break;
        default:
            break;
        }
        return record;
    }

    QTemporaryDir dir;
    PreviewContext context;
    PreviewPane pane;
    ItemRecord items[2];
};

void BM_PreviewRebuild(benchmark::State &state)
{
    PreviewBench bench(int(state.range(0)));
    int turn = 0;
    for (auto _ : state) {
        bench.pane.BuildPreview(bench.items[turn++ % 2], bench.context);
        if (bench.pane.visibleViewer() == PreviewPane::Viewer::Web) {
            // The web engine loads and draws the page in its own processes: until loaded.
            QEventLoop loop;
            QObject::connect(bench.pane.findChild<PreviewWebView *>(), &PreviewWebView::loadFinished, &loop,
                             &QEventLoop::quit);
            loop.exec();
        }
        bench.pane.repaint();
        QApplication::processEvents();
    }
    state.counters["chars"] = double(bench.items[0].theContent.size());
}

} // namespace

BENCHMARK(BM_PreviewRebuild)
    ->DenseRange(0, 3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchFirst)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SearchFromWholeList)->ArgsProduct({{100000}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_SearchThroughViews)->ArgsProduct({{100000}, {0, 1, 2}})->Unit(benchmark::kMillisecond)->Iterations(10);

// The table view grouped by a column, as the model chain of the main window builds it:
// search filter, column filters and sort order, grouping.
namespace {

class GroupingBench : public ItemModelParts
{
public:
    explicit GroupingBench(int n)
    {
        QVector<ItemRecord> rows;
        rows.reserve(n);
        for (int i = 0; i < n; ++i) {
            rows.append(BenchItems::textItem(i));
            rows.back().id = i + 1;
            rows.back().group = QStringLiteral("Group %1").arg(i % 25);
        }
        table.adopt(std::move(rows), n + 1);
        filters.setSourceModel(&search);
        grouping.setSourceModel(&filters);
    }

    ColumnFilterModel filters;
    ItemGroupingModel grouping;
};

// Grouping n items from scratch: the user picks a column to group by.
void BM_GroupBy(benchmark::State &state)
{
    GroupingBench bench(int(state.range(0)));
    int turn = 0;
    for (auto _ : state) {
        bench.grouping.setGroupColumn(turn++ % 2 ? colLastUsed : colGroup);
        benchmark::DoNotOptimize(bench.grouping.rowCount());
    }
    state.counters["groups"] = bench.grouping.rowCount();
    reportMemory(state);
}

// One capture into a table of n items grouped by Group: the new row arrives, then is
// touched (last used, times copied), as the capture dispatcher does. With a second
// argument of 1 the table is also sorted by Last Used, so the touch moves the row.
void BM_GroupByCapture(benchmark::State &state)
{
    GroupingBench bench(int(state.range(0)));
    bench.grouping.setGroupColumn(colGroup);
    if (state.range(1))
        bench.grouping.sort(colLastUsed, Qt::DescendingOrder);
    int n = 0;
    for (auto _ : state) {
        ItemRecord record = BenchItems::textItem(1000000 + n);
        record.group = QStringLiteral("Group %1").arg(n++ % 30); // now and then a new group
        const qint64 id = bench.table.append(record);
        record = *bench.table.findById(id);
        record.timesUsed = 1;
        record.lastUsed += 0.001;
        bench.table.post(record);
        state.PauseTiming();
        bench.table.remove(id);
        state.ResumeTiming();
    }
    state.counters["groups"] = bench.grouping.rowCount();
}

} // namespace

// Opening the filter list of the Caption column, where every item has a caption of its
// own: the distinct values are gathered and (second argument 1) the pop-up's list is filled.
void BM_CaptionFilterList(benchmark::State &state)
{
    GroupingBench bench(int(state.range(0)));
    for (auto _ : state) {
        QList<FilterEntry> entries = bench.filters.filterList(colCaption);
        if (state.range(1) == 0) {
            benchmark::DoNotOptimize(entries.size());
            continue;
        }
        ColumnFilterPopup popup(QStringLiteral("Caption"), std::move(entries), {});
        benchmark::DoNotOptimize(popup.entries().size());
    }
    reportMemory(state);
}

BENCHMARK(BM_GroupBy)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaptionFilterList)->ArgsProduct({{1000, 10000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupByCapture)->ArgsProduct({{1000, 10000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond);
