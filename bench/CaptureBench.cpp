#include "BenchItems.h"
#include "CaptureChain.h"

// One full text capture pass through the dispatcher, from the clipboard's change to the
// item being on disk, with n items already kept.
namespace {
using namespace BenchItems;

// The chain holding n items already.
class CaptureBench : public CaptureChain
{
public:
    explicit CaptureBench(int n)
    {
        fillWithTextItems(table, n);
        sources.ownerExecutable = QStringLiteral("editor");
    }
};

void BM_CapturePass(benchmark::State &state)
{
    const int n = int(state.range(0));
    CaptureBench bench(n);
    int next = n + 1;
    for (auto _ : state) {
        bench.clipboard.current = ClipboardSnapshot();
        bench.clipboard.current.hasText = true;
        bench.clipboard.current.text = itemText(next++);
        bench.dispatcher.HandleClipboardChange();
    }
    if (bench.table.count() != next - 1)
        state.SkipWithError("a pass kept nothing");
    reportMemory(state);
}
} // namespace

BENCHMARK(BM_CapturePass)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
