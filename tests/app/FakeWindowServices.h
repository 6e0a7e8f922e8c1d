#pragma once

#include "app/TfrmMain.h"
#include "platform/fake/FakeClipboard.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeDataProtector.h"
#include "platform/fake/FakeFileTypeIcons.h"
#include "platform/fake/FakeSourceApplications.h"
#include "platform/fake/ScriptedPrompter.h"

// The desktop of a main window under test: a fake for each service, the clock included.
struct FakeWindowServices
{
    MainWindowServices services(const QString &programFolder)
    {
        return MainWindowServices{.programFolder = programFolder, .prompter = &prompter, .dataProtector = &protector,
                                  .fileTypeIcons = &icons, .clipboard = &clipboard, .sources = &sources,
                                  .clock = &clock};
    }

    ScriptedPrompter prompter;
    FakeDataProtector protector;
    FakeFileTypeIcons icons;
    FakeClipboard clipboard;
    FakeSourceApplications sources;
    FakeClock clock;
};
