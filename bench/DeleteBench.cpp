#include "BenchItems.h"

#include "app/TfrmMain.h"
#include "history/ItemModel.h"
#include "history/ItemViews.h"
#include "window/MainWindowFrame.h"
#include "window/NavigationPane.h"
#include "tests/app/FakeWindowServices.h"
#include "tests/app/PortableInstall.h"
#include "tests/app/WindowUnderTest.h"
#include "tests/support/ViewSelection.h"

#include <QAction>
#include <QApplication>
#include <QFile>

// "Delete Selected" in the main window with n items kept, of which the newest `selected`
// are selected in the card view: from the command to the first remaining item shown.
// Kind 0 deletes text items, kind 1 file items with their stored copies, kind 2 every other
// text item (the selection scattered over the view).
namespace {
using namespace BenchItems;

class DeleteBench : public FakeWindowServices, public PortableInstall
{
public:
    DeleteBench()
    {
        writeSettings({{QStringLiteral("ConfirmDelete"), QStringLiteral("0")}}, true);
        window = WindowUnderTest(programFolder(), services());
        window->resize(1000, 800);
        window->show();
        QApplication::processEvents();
    }

    // The table as one load; the newest `selected` rows are files when asked.
    void fill(int n, int selected, bool files)
    {
        QVector<ItemRecord> rows;
        rows.reserve(n);
        for (int i = 0; i < n; ++i) {
            rows.append(textItem(i));
            rows.back().id = i + 1;
            if (files && i >= n - selected) {
                rows.back().caption = QStringLiteral("file%1.txt").arg(i);
                rows.back().contentType = ctFile;
                QFile stored(window->session().folders().dataFolder + rows.back().caption);
                stored.open(QIODevice::WriteOnly);
                stored.write("stored copy");
            }
        }
        window->session().itemTable().adopt(std::move(rows), n + 1);
        QApplication::processEvents();
    }

    // The newest `selected` cards, or every other card of the newest 2 x `selected`.
    void selectNewest(int selected, bool scattered)
    {
        selectRows(*window->views().shownItemView(), [=](const QModelIndex &index) {
            return scattered ? index.row() < 2 * selected && index.row() % 2 == 0 : index.row() < selected;
        });
    }

    void deleteSelected()
    {
        window->frame().navigation()->entry(QStringLiteral("dxNavBar1Delete"))->trigger();
        QApplication::processEvents();
    }

    WindowUnderTest window;
};

void BM_DeleteSelected(benchmark::State &state)
{
    const int n = int(state.range(0));
    const int selected = int(state.range(1));
    const bool files = state.range(2) == 1;
    const bool scattered = state.range(2) == 2;
    DeleteBench bench;
    for (auto _ : state) {
        state.PauseTiming();
        bench.fill(n, scattered ? 2 * selected : selected, files);
        bench.selectNewest(selected, scattered);
        state.ResumeTiming();
        bench.deleteSelected();
        if (bench.window->session().itemTable().count() != n - selected)
            state.SkipWithError("the selected items were not deleted");
    }
    reportMemory(state);
}

} // namespace

BENCHMARK(BM_DeleteSelected)
    ->Args({1000, 1000, 0})
    ->Args({10000, 10000, 0})
    ->Args({100000, 10000, 0})
    ->Args({10000, 10000, 1})
    ->Args({100000, 10000, 2})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
