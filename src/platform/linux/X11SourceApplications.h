#pragma once

#include "platform/SourceApplications.h"

#include <memory>

class X11Connection;

// Source applications on an X11 desktop: the CLIPBOARD selection's owner, the window
// manager's active window, and /proc. Without an X server the X queries answer empty.
class X11SourceApplications final : public SourceApplications
{
public:
    X11SourceApplications();
    ~X11SourceApplications() override;

    QString clipboardOwnerExecutable() override;
    QString foregroundWindowCaption() override;
    QString foregroundApplicationExecutable() override;
    QStringList runningProcesses() override;

private:
    // The window manager's active window, or without one the top-level window that holds
    // the keyboard focus; XCB_WINDOW_NONE when there is none.
    quint32 activeWindow();
    quint32 focusedTopLevelWindow();
    // Process that holds the connection of the client that created the window (see
    // X11ClientProcesses); 0 when unknown.
    qint64 clientProcessId(quint32 window);

    std::unique_ptr<X11Connection> m_x;
};
