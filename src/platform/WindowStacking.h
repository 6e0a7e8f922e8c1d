#pragma once

#include <QList>
#include <QRect>
#include <QtGui/qwindowdefs.h>

#include <optional>

// The order in which the window manager stacks the top-level windows, for telling
// whether a window is hidden behind others.
class WindowStacking
{
public:
    struct Stack
    {
        QRect window;       // the window's bounds, its frame included
        QList<QRect> above; // bounds of the visible windows stacked above it, topmost first
    };

    virtual ~WindowStacking() = default;

    // The window and what lies above it; nothing when the stacking order is unknown (no
    // window manager publishes it, or the window is not in it).
    virtual std::optional<Stack> windowsAbove(WId window) = 0;
};
