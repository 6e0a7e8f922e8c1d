#include "CaptureChain.h"

#include "capture/SHChangeNotify.h"
#include "capture/WatchedFileCapture.h"
#include "platform/linux/InotifyShellChanges.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

// The watched-folder capture on this machine's inotify: setting up the watches of a tree
// of N folders, and a saved file's way from its close to its item in the table.
namespace {

// Runs the event loop until done() holds or ten seconds passed; false on the time-out.
bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 10000)
            return false;
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// N folders below root, ten to a parent, made once per size.
QString folderTree(int n)
{
    static QHash<int, std::shared_ptr<QTemporaryDir>> trees;
    auto &tree = trees[n];
    if (!tree) {
        tree = std::make_shared<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tucklo-bench-tree-XXXXXX"));
        QStringList paths{tree->path()};
        for (int i = 1; i < n; ++i) {
            paths.append(paths[(i - 1) / 10] + QStringLiteral("/f%1").arg(i));
            QDir().mkdir(paths.back());
        }
    }
    return tree->path();
}

void BM_WatchTreeSetup(benchmark::State &state)
{
    const int n = int(state.range(0));
    const QString root = folderTree(n);
    InotifyShellChanges changes;
    int watched = 0;
    QObject::connect(&changes, &ShellChangeSource::watchesReady, [&](int folders) { watched = folders; });
    double startCallMs = 0;
    for (auto _ : state) {
        watched = 0;
        QElapsedTimer call;
        call.start();
        changes.start(ShellWatch{.eventMask = ShellEvent::Create | ShellEvent::UpdateItem | ShellEvent::RenameItem,
                                 .roots = {root}});
        startCallMs += call.nsecsElapsed() / 1e6;
        if (!waitFor([&] { return watched != 0; })) {
            state.SkipWithError("the watches were never ready");
            break;
        }
        changes.stop();
    }
    if (watched != 0 && watched != n)
        state.SkipWithError("not every folder was watched");
    // The part the user-interface thread waits for; the rest runs on the watch's thread.
    state.counters["ui_thread_ms"] = benchmark::Counter(startCallMs / double(state.iterations()));
}

// The capture chain on a temporary data folder, watching one ticked folder.
class SaveBench : public CaptureChain
{
public:
    SaveBench() : watchedFiles(context, WatchedFileCapture::Parts{dispatcher, files, sound}), cn(shellChanges)
    {
        QDir().mkpath(watched());
        settings.write(SettingKeys::ShellAsSource, true);
        settings.write(SettingKeys::SelectedFolders, QStringList{watched()});
        cn.HardDriveOnly = false;
        cn.Roots = {watched()};
        watchedFiles.listenTo(cn);
        bool ready = false;
        QObject::connect(&cn, &TSHChangeNotify::watchesReady, [&ready] { ready = true; });
        cn.Execute();
        waitFor([&ready] { return ready; });
    }

    QString watched() const { return m_dir.path() + QStringLiteral("/watched/"); }

    WatchedFileCapture watchedFiles;
    InotifyShellChanges shellChanges;
    TSHChangeNotify cn;
};

// A new 100 KB file written in place: from its close to its item in the table, on disk.
void BM_SaveToItem(benchmark::State &state)
{
    SaveBench bench;
    const QByteArray content(int(state.range(0)) * 1024, 'x');
    int saved = 0;
    for (auto _ : state) {
        QFile file(bench.watched() + QStringLiteral("save%1.txt").arg(saved++));
        file.open(QIODevice::WriteOnly);
        file.write(content);
        file.close();
        QElapsedTimer sinceClose;
        sinceClose.start();
        if (!waitFor([&] { return bench.table.count() == saved; })) {
            state.SkipWithError("the saved file never became an item");
            break;
        }
        state.SetIterationTime(sinceClose.nsecsElapsed() / 1e9);
    }
}

} // namespace

BENCHMARK(BM_WatchTreeSetup)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SaveToItem)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
