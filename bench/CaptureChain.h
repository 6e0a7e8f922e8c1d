/*
 * Joins the capture classes to fakes for the clipboard, clock, prompter and source applications,
 * so that a benchmark can put a snapshot in the clipboard, call the dispatcher and time the pass
 * without a desktop. The recorder, the picture and file captures and the dispatcher are built on
 * one context, while the table and its store stand behind them.
 */
#pragma once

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

#include <memory>

// The capture chain of the program, from the clipboard's change or a saved file to the item
// on disk, on a temporary data folder with the help item counted as added.
class SilentSound final : public CaptureSound
{
public:
    void PlayCaptureSound(const QString &) override {}
};

class CaptureChain
{
public:
    CaptureChain()
        : folders(DataFolders::local(m_dir.path()).switchedTo(m_dir.path() + QStringLiteral("/data"))),
          icons(folders.iconsFile(), fileTypeIcons), context{table,    settings, folders, icons,  clock,
                                                             prompter, sources,  views,   notices},
          recorder(context), pictures(context, recorder), files(context, recorder),
          dispatcher(context, CaptureDispatcher::Parts{clipboard, recorder, pictures, files, sound})
    {
        QDir().mkpath(folders.tempFolder);
        store = std::make_unique<ContainerStore>(table, folders.settingsFolder);
        // Loaded before a derived constructor fills the table, so the benchmark's items come after
        // the load.
        store->load();
        // A plain pointer: the unique_ptr member keeps ownership. It is set here because the
        // recorder and the captures are built from the context before the store exists.
        context.containerStore = store.get();
        settings.write(SettingKeys::FAQAdded, true);
    }

    // Members are built in declaration order and destroyed in reverse, so the folder is there
    // before anything uses it and is removed last, after the store has gone.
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
