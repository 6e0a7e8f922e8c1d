#include "StartupRun.h"

// From an existing history of n items to the main window showing its first rows.
namespace {

void BM_StartupToFirstRows(benchmark::State &state)
{
    const int n = int(state.range(0));
    StartupRun::Installation installation([n](ItemTable &table) { BenchItems::fillWithTextItems(table, n); });
    StartupRun::measureStartToFirstRows(state, installation);
}

} // namespace

BENCHMARK(BM_StartupToFirstRows)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
