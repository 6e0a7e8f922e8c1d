#include "BenchItems.h"

#include "app/TfrmMain.h"
#include "history/ItemViews.h"
#include "platform/fake/FakeClipboard.h"
#include "platform/fake/FakeDataProtector.h"
#include "platform/fake/FakeFileTypeIcons.h"
#include "platform/fake/FakeSourceApplications.h"
#include "platform/fake/ScriptedPrompter.h"
#include "store/ContainerStore.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <optional>

// From an existing history of n items to the main window showing its first rows: the
// program's whole start-up (settings, container, icons, views) on the offscreen platform.
namespace {
using namespace BenchItems;

// A portable installation whose data folder holds n kept items.
class Installation
{
public:
    explicit Installation(int n)
    {
        const QString settingsFolder = programFolder() + QStringLiteral("data/QuillonSettings/");
        QDir().mkpath(settingsFolder);
        ItemTable table;
        ContainerStore store(table, settingsFolder);
        store.load();
        fillWithTextItems(table, n);
    }

    QString programFolder() const { return m_dir.path() + QLatin1Char('/'); }

    MainWindowServices services()
    {
        return MainWindowServices{programFolder(), &prompter, &protector, &icons, &clipboard, &sources};
    }

private:
    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/tucklo-bench-XXXXXX")};
    ScriptedPrompter prompter;
    FakeDataProtector protector;
    FakeFileTypeIcons icons;
    FakeClipboard clipboard;
    FakeSourceApplications sources;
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
        std::optional<TfrmMain> window;
        window.emplace(installation.services());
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
