/*
 * Sets up a capture on real folders below a temporary root, with fakes in place of the clock, the
 * prompter, the source applications and the file type icons. The members build on one another:
 * folders come from root, the store from the table and the folders, the context from nearly
 * everything, and the recorder from the context. Tests act through the recorder or parts of their
 * own and read the outcome from the table, the disk and RecordingViews.
 */
#pragma once

#include "capture/CaptureContext.h"
#include "capture/CaptureViews.h"
#include "capture/ItemRecorder.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeFileTypeIcons.h"
#include "platform/fake/FakeSourceApplications.h"
#include "platform/fake/ScriptedPrompter.h"
#include "settings/SettingsStore.h"
#include "store/ContainerStore.h"
#include "store/DataFolders.h"
#include "store/ItemIcons.h"
#include "store/ItemTable.h"
#include "support/RecordingNotices.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <functional>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Views that remember what the capture asked of them.
class RecordingViews final : public CaptureViews
{
public:
    void refreshAfterRecord(bool refreshPreview) override { refreshes.append(refreshPreview); }
    void showLastCopied(qint64 id) override { lastCopied.append(id); }
    void showNotice(const QString &text, int displayMs) override
    {
        notices.append(text);
        noticeTimes.append(displayMs);
        // Called after the notice is recorded, so the hook already finds it in the lists.
        if (onNotice)
            onNotice();
    }

    QList<bool> refreshes; // one entry per refresh: whether the preview was rebuilt
    QList<qint64> lastCopied;
    QStringList notices;
    QList<int> noticeTimes;
    std::function<void()> onNotice; // lets a test act while a notice shows
};

// A program folder with its data and settings folders in a temporary folder, and every
// part a capture works with, kept on disk there.
class CaptureFixture : public ::testing::Test
{
protected:
    CaptureFixture()
    {
        store.load();
        (void)icons.LoadItemIcons();
        icons.setFillPictureColumns([this] { ++pictureColumnFills; });
        // A default source application, so captures have a program and a window title to record.
        sources.ownerExecutable = QStringLiteral("editor");
        sources.caption = QStringLiteral("Notes - Editor");
    }

    static DataFolders makeFolders(const QString &programFolder)
    {
        DataFolders folders;
        QDir().mkpath(programFolder + QStringLiteral("/data"));
        folders = DataFolders::local(programFolder);
        QDir().mkpath(folders.tempFolder);
        return folders;
    }

    // Returns an empty record for an unknown id, so a test reports the failure and goes on without
    // using a null pointer.
    const ItemRecord &row(qint64 id) const
    {
        const ItemRecord *found = table.findById(id);
        EXPECT_NE(found, nullptr) << "no item " << id;
        static const ItemRecord none;
        return found ? *found : none;
    }

    QVector<ItemRecord> rowsOnDisk() const { return readStoredTable(folders.settingsFolder).rows; }

    QTemporaryDir root{TestEnvironment::homeFolder() + QStringLiteral("/capture-XXXXXX")};
    // Members are built in the order they stand here, so an entry may use just those above it;
    // moving one above what it uses would hand on an unbuilt object.
    DataFolders folders = makeFolders(root.path());
    ItemTable table;
    ContainerStore store{table, folders.settingsFolder};
    SettingsStore settings;
    FakeFileTypeIcons fileTypes;
    ItemIcons icons{folders.iconsFile(), fileTypes};
    FakeClock clock;
    ScriptedPrompter prompter;
    FakeSourceApplications sources;
    RecordingViews views;
    RecordingNotices notices;
    CaptureContext context{table, settings, folders, icons, clock, prompter, sources, views, notices, &store};
    ItemRecorder recorder{context};
    int pictureColumnFills = 0;
};
