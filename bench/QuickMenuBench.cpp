#include "BenchItems.h"

#include "quick/QuickMenuContents.h"

// What the hot-key menu lists, found again from a stale state: the newest and most used few
// and the favourites of a history of n items, 100 of them favourites.
namespace {
using namespace BenchItems;

void BM_QuickMenuRebuild(benchmark::State &state)
{
    const int n = int(state.range(0));
    ItemTable table;
    fillWithTextItems(table, n);
    for (int i = 0; i < n; i += std::max(1, n / 100)) {
        ItemRecord record = table.at(i);
        record.favorite = true;
        record.timesUsed = 1 + i % 17;
        table.post(record);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(QuickMenuContentsOf(table, 10, 10));
}

} // namespace

BENCHMARK(BM_QuickMenuRebuild)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
