#include "BenchItems.h"

#include "capture/CaptureDispatcher.h"
#include "capture/CaptureSound.h"
#include "capture/CaptureViews.h"
#include "capture/FileCapture.h"
#include "capture/ItemRecorder.h"
#include "capture/PictureCapture.h"
#include "platform/fake/FakeClipboard.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeFileTypeIcons.h"
#include "platform/fake/FakeSourceApplications.h"
#include "platform/fake/ScriptedPrompter.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "store/ContainerStore.h"
#include "store/DataFolders.h"
#include "store/ItemIcons.h"
#include "tests/support/RecordingNotices.h"

#include <QDir>
#include <QTemporaryDir>

// One full text capture pass through the dispatcher, from the clipboard's change to the
// item being on disk, with n items already kept.
namespace {
using namespace BenchItems;

class SilentSound final : public CaptureSound
{
public:
    void PlayCaptureSound(const QString &) override {}
};

class CaptureBench
{
public:
    explicit CaptureBench(int n)
        : folders(DataFolders::local(m_dir.path()).switchedTo(m_dir.path() + QStringLiteral("/data"))),
          icons(folders.iconsFile(), fileTypeIcons), context{table,    settings, folders, icons,  clock,
                                                             prompter, sources,  views,   notices},
          recorder(context), pictures(context, recorder), files(context, recorder),
          dispatcher(context, CaptureDispatcher::Parts{clipboard, recorder, pictures, files, sound})
    {
        QDir().mkpath(folders.tempFolder);
        store = std::make_unique<ContainerStore>(table, folders.settingsFolder);
        store->load();
        context.containerStore = store.get();
        fillWithTextItems(table, n);
        settings.write(SettingKeys::FAQAdded, true);
        sources.ownerExecutable = QStringLiteral("editor");
    }

    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/tucklo-bench-XXXXXX")};
    DataFolders folders;
    ItemTable table;
    SettingsStore settings;
    FakeFileTypeIcons fileTypeIcons;
    ItemIcons icons;
    FakeClock clock;
    ScriptedPrompter prompter;
    FakeSourceApplications sources;
    CaptureViews views;
    RecordingNotices notices;
    CaptureContext context;
    std::unique_ptr<ContainerStore> store;
    ItemRecorder recorder;
    PictureCapture pictures;
    FileCapture files;
    FakeClipboard clipboard;
    SilentSound sound;
    CaptureDispatcher dispatcher;
};

void BM_CapturePass(benchmark::State &state)
{
    const int n = int(state.range(0));
    CaptureBench bench(n);
    int next = n + 1;
    for (auto _ : state) {
        bench.clipboard.current = ClipboardSnapshot();
        bench.clipboard.current.hasText = true;
        bench.clipboard.current.text = itemText(next++);
        bench.dispatcher.HandleClipboardChange();
    }
    if (bench.table.count() != next - 1)
        state.SkipWithError("a pass kept nothing");
    reportMemory(state);
}
} // namespace

BENCHMARK(BM_CapturePass)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
