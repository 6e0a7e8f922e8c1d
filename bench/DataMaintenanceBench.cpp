#include "BenchItems.h"

#include "capture/Recognition.h"
#include "platform/fake/FakeFileTypeIcons.h"
#include "platform/linux/FreedesktopTrash.h"
#include "store/ContainerStore.h"
#include "store/DataCheckJob.h"
#include "store/DataFolders.h"
#include "store/DataImportJob.h"
#include "store/ItemIcons.h"
#include "store/ItemTable.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

// "Check Data" and "Import Data" on a history of n items, as the program runs them: the disk
// work on a thread of its own while the event loop waits, the table changed on this one,
// every change journalled.
namespace {
using namespace BenchItems;

// A data folder with its history on the disk.
struct BenchHistory
{
    BenchHistory()
    {
        folders.dataFolder = dir.filePath(QStringLiteral("data/"));
        folders.settingsFolder = folders.dataFolder + DataFolders::settingsSubfolder();
        folders.versionsFolder = folders.settingsFolder + QStringLiteral("Versions/");
        QDir().mkpath(folders.versionsFolder);
        store = std::make_unique<ContainerStore>(table, folders.settingsFolder);
    }

    DataMaintenanceContext context()
    {
        return {table,
                icons,
                folders,
                trash,
                [this] { return store.get(); },
                [](const QString &text) { return IsLink(text) || IsEmailAddress(text); }};
    }

    template <typename Job>
    static void runToEnd(Job &job, const std::function<void()> &start)
    {
        QEventLoop loop;
        QObject::connect(&job, &Job::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(0, &job, start);
        loop.exec();
    }

    QTemporaryDir dir;
    DataFolders folders;
    ItemTable table;
    std::unique_ptr<ContainerStore> store;
    FakeFileTypeIcons fileTypes;
    ItemIcons icons{dir.filePath(QStringLiteral("data/QuillonSettings/Icons.stm")), fileTypes};
    FreedesktopTrash trash{dir.filePath(QStringLiteral("Trash"))};
};

// n file items, each with its stored copy and a version file; nothing is wrong, so every
// item, copy and version is looked at and kept.
void BM_CheckData(benchmark::State &state)
{
    const int n = int(state.range(0));
    BenchHistory history;
    QVector<ItemRecord> rows;
    for (int i = 0; i < n; ++i) {
        ItemRecord row = textItem(i);
        row.id = i + 1;
        row.caption = QStringLiteral("file %1.txt").arg(i);
        row.contentType = ctFile;
        rows.append(row);
        QFile(history.folders.dataFolder + row.caption).open(QIODevice::WriteOnly);
        QFile(history.folders.versionsFolder + QStringLiteral("0;") + row.caption).open(QIODevice::WriteOnly);
    }
    history.table.adopt(std::move(rows), n + 1);
    DataCheckJob job(history.context());
    for (auto _ : state) {
        BenchHistory::runToEnd(job, [&job] { job.start(false, 3); });
        if (job.report().problems != 0 || job.report().log.size() != 3 * n)
            state.SkipWithError("the check found something to fix");
    }
}
BENCHMARK(BM_CheckData)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// n text and link items of another data folder imported into an empty history.
void BM_ImportData(benchmark::State &state)
{
    const int n = int(state.range(0));
    BenchHistory other;
    for (int i = 0; i < n; ++i) {
        ItemRecord row = textItem(i);
        if (i % 4 == 0) {
            row.caption = QStringLiteral("https://example.org/page/%1").arg(i);
            row.theContent = row.caption;
            row.contentType = ctHTML;
        }
        other.table.append(row);
    }
    other.store->saveContainer();
    BenchHistory history;
    DataImportJob job(history.context());
    for (auto _ : state) {
        state.PauseTiming();
        history.table.clear();
        state.ResumeTiming();
        BenchHistory::runToEnd(job, [&] { job.start(other.folders.dataFolder); });
        if (job.report().imported != n)
            state.SkipWithError("not every item was imported");
    }
}
BENCHMARK(BM_ImportData)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
