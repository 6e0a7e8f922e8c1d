#pragma once

#include "actions/SaveLocationChooser.h"
#include "app/DesktopServices.h"
#include "app/DialogParent.h"
#include "platform/fake/FakeClipboard.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeDataProtector.h"
#include "platform/fake/FakeDesktopLauncher.h"
#include "platform/fake/FakeDesktopNotifier.h"
#include "platform/fake/FakeFileTypeIcons.h"
#include "platform/fake/FakeGlobalHotKey.h"
#include "platform/fake/FakeKeyboardPaste.h"
#include "platform/fake/FakeShellChanges.h"
#include "platform/fake/FakeWindowGlass.h"
#include "platform/fake/FakeSourceApplications.h"
#include "platform/fake/FakeTaskbarEntry.h"
#include "platform/fake/FakeWindowStacking.h"
#include "platform/fake/ScriptedPrompter.h"

// "Save Item As..." answered with a file of the proposed name in a folder the test sets;
// cancelled while none is set.
class FakeSaveLocations final : public SaveLocationChooser
{
public:
    QString chooseFolder() override { return folder; }
    QString chooseFile(const QString &proposedName, const QString &) override
    {
        return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + proposedName;
    }

    QString folder;
};

// Dialogs under test are the scripted prompter's and the fake save locations': no window
// owns them.
class NoDialogParent final : public DialogParent
{
public:
    void setParentWindow(QWidget *) override {}
};

// The desktop of a main window under test: a fake for each service, the clock included.
struct FakeWindowServices
{
    DesktopServices services()
    {
        return DesktopServices{.clipboard = clipboard,
                               .sources = sources,
                               .windowStacking = windowStacking,
                               .taskbarEntry = taskbarEntry,
                               .launcher = launcher,
                               .dataProtector = protector,
                               .fileTypeIcons = icons,
                               .prompter = prompter,
                               .saveLocations = saveLocations,
                               .clock = clock,
                               .dialogParent = dialogParent,
                               .hotKey = hotKey,
                               .keyboardPaste = keyboardPaste,
                               .windowGlass = windowGlass,
                               .shellChanges = shellChanges,
                               .notifier = notifier};
    }

    ScriptedPrompter prompter;
    FakeDataProtector protector;
    FakeFileTypeIcons icons;
    FakeClipboard clipboard;
    FakeSourceApplications sources;
    FakeWindowStacking windowStacking;
    FakeTaskbarEntry taskbarEntry;
    FakeDesktopLauncher launcher;
    FakeSaveLocations saveLocations;
    FakeClock clock;
    NoDialogParent dialogParent;
    FakeGlobalHotKey hotKey;
    FakeKeyboardPaste keyboardPaste;
    FakeWindowGlass windowGlass;
    FakeShellChanges shellChanges;
    FakeDesktopNotifier notifier;
};
