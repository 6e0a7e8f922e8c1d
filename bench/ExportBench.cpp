#include "BenchItems.h"

#include "export/SheetFile.h"
#include "history/GridExport.h"
#include "history/ItemModel.h"
#include "history/ItemSearch.h"
#include "history/ItemViews.h"
#include "platform/fake/FakeFileTypeIcons.h"
#include "settings/SettingsStore.h"
#include "store/ItemIcons.h"
#include "store/ItemTable.h"

#include <QFileInfo>
#include <QTemporaryDir>

// "Export to Excel" of the table view with n items: the sheet taken from the view, then
// written as an XML workbook (0), a binary workbook (1) or text (2).
namespace {
using namespace BenchItems;

class ExportBench
{
public:
    explicit ExportBench(int n)
    {
        fillWithTextItems(table, n);
        views.ShowResearchView(false);
    }

    QTemporaryDir dir;
    FakeFileTypeIcons fileTypeIcons;
    ItemIcons icons{dir.filePath(QStringLiteral("Icons.stm")), fileTypeIcons};
    SettingsStore settings;
    ItemTable table;
    ItemModel model{table, icons, settings};
    ItemFilterModel filter;
    // The views take their columns from the filter's source, so it comes first.
    bool filterHasSource = (filter.setSourceModel(&model), true);
    ItemViews views{model, filter, settings, {}};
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
