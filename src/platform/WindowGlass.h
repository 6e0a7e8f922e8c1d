#pragma once

#include <QRect>
#include <QtGui/qwindowdefs.h>

// See-through parts of a window. A window can show the desktop behind it only where a
// compositing manager draws the screen; some desktops also blur what shows through.
class WindowGlass
{
public:
    virtual ~WindowGlass() = default;

    // Whether a compositing manager runs on the window's screen now.
    virtual bool compositing() = 0;
    // Asks the desktop to blur what lies behind the region (window coordinates) of the
    // window; an empty region asks for no blur. Desktops without the hint ignore it.
    virtual void setBlurBehind(WId window, const QRect &region) = 0;
};
