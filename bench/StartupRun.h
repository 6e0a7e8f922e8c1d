#pragma once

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

#include <functional>

// The program's whole start-up (settings, container, icons, views) on the offscreen
// platform, from an installation whose history a benchmark fills.
namespace StartupRun {

// A portable installation whose data folder holds what fill puts in its table.
class Installation : public FakeWindowServices, public PortableInstall
{
public:
    explicit Installation(const std::function<void(ItemTable &)> &fill)
    {
        QDir().mkpath(settingsFolder());
        ItemTable table;
        ContainerStore store(table, settingsFolder());
        store.load();
        fill(table);
        store.saveContainer();
    }
};

inline bool showsRows(TfrmMain &window)
{
    QAbstractItemView *view = window.views().shownItemView();
    return view && view->model() && view->model()->rowCount() > 0 && view->currentIndex().isValid();
}

// Times each start from the window's creation to its first rows painted, and reports the
// memory the started program holds.
inline void measureStartToFirstRows(benchmark::State &state, Installation &installation)
{
    for (auto _ : state) {
        WindowUnderTest window(installation.programFolder(), installation.services());
        window->show();
        while (!showsRows(*window))
            QCoreApplication::processEvents();
        QCoreApplication::processEvents(); // the first rows (and the preview) painted
        state.PauseTiming();
        BenchItems::reportMemory(state);
        window->closeForSessionEnd();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

} // namespace StartupRun
