#pragma once

#include <QString>
#include <QStringList>

// Which program a copy came from and what runs on the desktop.
class SourceApplications
{
public:
    virtual ~SourceApplications() = default;

    // File name of the executable of the process that owns the clipboard; empty when the
    // clipboard has no owner or the owner's process cannot be found.
    virtual QString clipboardOwnerExecutable() = 0;
    // Title of the window in front; empty when none.
    virtual QString foregroundWindowCaption() = 0;
    // File name of the executable of the process that owns the window in front; empty
    // when there is no such window or its process cannot be found.
    virtual QString foregroundApplicationExecutable() = 0;
    // File names of the executables of all running processes.
    virtual QStringList runningProcesses() = 0;
};
