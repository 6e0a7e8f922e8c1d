#include "BenchItems.h"
#include "ItemModelParts.h"

#include "export/SheetFile.h"
#include "actions/GridExport.h"
#include "history/ItemViews.h"

#include <QFileInfo>

// "Export to Excel" of the table view with n items: the sheet taken from the view, then
// written as an XML workbook (0), a binary workbook (1) or text (2).
namespace {
using namespace BenchItems;

class ExportBench : public ItemModelParts
{
public:
    explicit ExportBench(int n)
    {
        fillWithTextItems(table, n);
        views.ShowResearchView(false);
    }

    ItemViews views{model, search, settings, {}};
};

void BM_ExportTableView(benchmark::State &state)
{
    static const char *const names[] = {"items.xlsx", "items.xls", "items.txt"};
    ExportBench bench(int(state.range(0)));
    const QString path = bench.dir.filePath(QLatin1String(names[state.range(1)]));
    for (auto _ : state)
        writeSheetFile(GridExport::sheetOfShownView(bench.views), path);
    state.counters["file_MB"] = QFileInfo(path).size() / 1e6;
    reportMemory(state);
}

} // namespace

BENCHMARK(BM_ExportTableView)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
