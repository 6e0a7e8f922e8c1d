#include "BenchItems.h"
#include "InstallationWriter.h"

#include "store/ContainerStore.h"

#include "common/EmbeddedBrowserSetup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// Item-store figures at 1k, 10k and 100k text items of about 300 characters.
namespace {
using namespace BenchItems;

// A settings folder holding n items: a container plus a journal of recent changes.
class Fixture
{
public:
    explicit Fixture(int n)
    {
        ItemTable table;
        ContainerStore store(table, folder());
        store.load();
        fillWithTextItems(table, n); // one full save
        for (int i = 0; i < 50; ++i)
            table.append(textItem(n + i + 1)); // journalled
    }
    QString folder() const { return m_dir.path() + QLatin1Char('/'); }
    QString journal() const { return folder() + QStringLiteral("ClipboardContainer.journal"); }

private:
    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/tucklo-bench-XXXXXX")};
};

void BM_LoadContainer(benchmark::State &state)
{
    Fixture fixture(int(state.range(0)));
    const QString journal = fixture.journal();
    QFile::copy(journal, journal + QStringLiteral(".keep"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(journal);
        QFile::copy(journal + QStringLiteral(".keep"), journal);
        auto table = std::make_unique<ItemTable>();
        ContainerStore store(*table, fixture.folder());
        state.ResumeTiming();
        store.load(); // container + journal, folded in
        benchmark::DoNotOptimize(table->count());
        state.PauseTiming();
        reportMemory(state);
        table.reset();
        state.ResumeTiming();
    }
}

void BM_PersistOneChange(benchmark::State &state)
{
    Fixture fixture(int(state.range(0)));
    ItemTable table;
    ContainerStore store(table, fixture.folder());
    store.load();
    int n = int(state.range(0)) + 1000;
    for (auto _ : state) {
        table.append(textItem(++n));       // durable when it returns
        QCoreApplication::processEvents(); // the idle fold, when one is due
    }
    reportMemory(state);
}

// Loads a stored table of state.range(0) items and times probe(table, row) on rows spread
// over the whole table.
template <typename Probe>
void probeRows(benchmark::State &state, Probe probe)
{
    Fixture fixture(int(state.range(0)));
    ItemTable table;
    ContainerStore store(table, fixture.folder());
    store.load();
    const int n = int(state.range(0));
    int row = 0;
    for (auto _ : state) {
        probe(table, row);
        row = (row + 7919) % n;
    }
    reportMemory(state);
}

// The content is read back from the disk first, as a capture's candidate is.
void BM_FindDuplicateContent(benchmark::State &state)
{
    probeRows(state, [](const ItemTable &table, int row) {
        const QString wanted = table.at(row).theContent;
        benchmark::DoNotOptimize(table.findByContent(wanted));
    });
}

// What the preview of a focused item pays to get its content back from the disk.
void BM_ReadKeptContent(benchmark::State &state)
{
    probeRows(state,
              [](const ItemTable &table, int row) { benchmark::DoNotOptimize(table.at(row).theContent.toString()); });
}

} // namespace

BENCHMARK(BM_ReadKeptContent)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadContainer)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PersistOneChange)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindDuplicateContent)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // The window benchmarks need widgets; no screen is needed for them.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareEmbeddedBrowser();
    QApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--write-history") == 0)
        return InstallationWriter::writeHistory(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
