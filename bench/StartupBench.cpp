#include "BenchItems.h"

#include "app/TfrmMain.h"
#include "history/ItemViews.h"
#include "store/ContainerStore.h"
#include "tests/app/FakeWindowServices.h"
#include "tests/app/PortableInstall.h"
#include "tests/app/WindowUnderTest.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDir>

// From an existing history of n items to the main window showing its first rows: the
// program's whole start-up (settings, container, icons, views) on the offscreen platform.
namespace {
using namespace BenchItems;

// A portable installation whose data folder holds n kept items.
class Installation : public FakeWindowServices, public PortableInstall
{
public:
    explicit Installation(int n)
    {
        QDir().mkpath(settingsFolder());
        ItemTable table;
        ContainerStore store(table, settingsFolder());
        store.load();
        fillWithTextItems(table, n);
    }
};

bool showsRows(TfrmMain &window)
{
    QAbstractItemView *view = window.views().shownItemView();
    return view && view->model() && view->model()->rowCount() > 0 && view->currentIndex().isValid();
}

void BM_StartupToFirstRows(benchmark::State &state)
{
    Installation installation(int(state.range(0)));
    for (auto _ : state) {
        WindowUnderTest window(installation.programFolder(), installation.services());
        window->show();
        while (!showsRows(*window))
            QCoreApplication::processEvents();
        QCoreApplication::processEvents(); // the first rows painted
        state.PauseTiming();
        reportMemory(state);
        window->closeForSessionEnd();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_StartupToFirstRows)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
