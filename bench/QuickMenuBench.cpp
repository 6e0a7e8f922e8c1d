#include "BenchItems.h"

#include "quick/QuickMenu.h"
#include "quick/QuickMenuContents.h"
#include "settings/SettingsStore.h"
#include "store/IconList.h"

#include <QMenu>

// The hot-key menu rebuilt from a stale state over a history of n items, 100 of them
// favourites: finding what it lists, and the whole rebuild of its three submenus.
namespace {
using namespace BenchItems;

void fillWithFavourites(ItemTable &table, int n)
{
    fillWithTextItems(table, n);
    markFavourites(table, 100);
}

void BM_QuickMenuContents(benchmark::State &state)
{
    ItemTable table;
    fillWithFavourites(table, int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(QuickMenuContentsOf(table, 10, 10));
}

void BM_QuickMenuRebuild(benchmark::State &state)
{
    ItemTable table;
    fillWithFavourites(table, int(state.range(0)));
    IconList icons;
    SettingsStore settings;
    QuickMenu menu(table, icons, settings);
    for (auto _ : state) {
        menu.markHotKeyMenuStale();
        menu.prepare();
        benchmark::DoNotOptimize(menu.favorites()->actions().size());
    }
}

} // namespace

BENCHMARK(BM_QuickMenuContents)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickMenuRebuild)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
