#include "BenchItems.h"

#include "history/ItemModel.h"
#include "history/ItemSearch.h"
#include "platform/fake/FakeFileTypeIcons.h"
#include "settings/SettingsStore.h"
#include "store/ItemIcons.h"
#include "store/ItemTable.h"

#include <QTemporaryDir>

// A search typed into the search box: from the text to the first matching row of the
// filtered view, sorted newest first as the card view is, with n items kept.
namespace {
using namespace BenchItems;

class SearchBench
{
public:
    explicit SearchBench(int n)
    {
        fillWithTextItems(table, n, 0);
        filter.setSourceModel(&model);
        filter.setSortRole(ItemModel::RawValueRole);
        filter.sort(colLastUsed, Qt::DescendingOrder);
    }

    QTemporaryDir dir;
    FakeFileTypeIcons fileTypeIcons;
    ItemIcons icons{dir.filePath(QStringLiteral("Icons.stm")), fileTypeIcons};
    SettingsStore settings;
    ItemTable table;
    ItemModel model{table, icons, settings};
    ItemFilterModel filter;
};

void BM_Search(benchmark::State &state)
{
    SearchBench bench(int(state.range(0)));
    // A plain text and a wildcard text, each matching a few items among many.
    const QString searches[] = {QStringLiteral("NOTES 42"), QStringLiteral("notes 9_9%agreed")};
    int turn = 0;
    for (auto _ : state) {
        bench.filter.RunSearch(searches[turn++ % 2]);
        const QString first = bench.filter.index(0, colCaption).data().toString();
        if (first.isEmpty())
            state.SkipWithError("no item found");
        benchmark::DoNotOptimize(first);
    }
    state.counters["shown"] = bench.filter.rowCount();
    reportMemory(state);
}

} // namespace

BENCHMARK(BM_Search)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
