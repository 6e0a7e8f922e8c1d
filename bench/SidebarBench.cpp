#include "BenchItems.h"

#include "quick/SidebarGeometry.h"
#include "quick/TfrmSideBar.h"
#include "settings/SettingsStore.h"
#include "store/IconList.h"

#include <QApplication>

// The side bar's three lists refilled after a capture in a history of n items, 100 of them
// favourites, the open bar laid out again as the event loop does next.
namespace {
using namespace BenchItems;

void BM_SidebarRefresh(benchmark::State &state)
{
    ItemTable table;
    fillWithTextItems(table, int(state.range(0)));
    markFavourites(table, 100);
    IconList icons;
    SettingsStore settings;
    TfrmSideBar bar(TfrmSideBar::Parts{table, icons, settings, {}, {}});
    bar.setAttribute(Qt::WA_DontShowOnScreen);
    bar.setAttribute(Qt::WA_DeleteOnClose, false);
    bar.setPanelTop(SidebarGeometry::OpenTop);
    bar.show();
    QApplication::processEvents();
    for (auto _ : state) {
        bar.RefreshSidebarLists();
        QApplication::processEvents();
    }
}

} // namespace

BENCHMARK(BM_SidebarRefresh)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
