#pragma once

#include "platform/TaskbarEntry.h"

#include <memory>

class X11Connection;

// The taskbar button as the _NET_WM_STATE_SKIP_TASKBAR state of a window. While a window
// manager manages the window (it has a WM_STATE other than withdrawn) the state is asked
// for with a client message to the root window; otherwise the window's own _NET_WM_STATE
// is written, which the window manager reads when the window is mapped. Acts only on
// windows of Qt's own X connection.
class X11TaskbarEntry final : public TaskbarEntry
{
public:
    X11TaskbarEntry();
    ~X11TaskbarEntry() override;

    void setShown(WId window, bool shown) override;

private:
    bool isManaged(quint32 window);
    void askWindowManager(quint32 window, bool skip);
    void writeState(quint32 window, bool skip);

    std::unique_ptr<X11Connection> m_x;
};
