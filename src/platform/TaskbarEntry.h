#pragma once

#include <QtGui/qwindowdefs.h>

// The button a top-level window has in the desktop's taskbar.
class TaskbarEntry
{
public:
    virtual ~TaskbarEntry() = default;

    // Shows or hides the window's taskbar button; the window may be mapped or not yet.
    virtual void setShown(WId window, bool shown) = 0;
};
