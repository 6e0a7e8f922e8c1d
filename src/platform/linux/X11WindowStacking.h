#pragma once

#include "platform/WindowStacking.h"

#include <memory>

class X11Connection;

// The stacking order the window manager publishes in _NET_CLIENT_LIST_STACKING on the
// root window, with each window's bounds widened by its _NET_FRAME_EXTENTS. Only windows
// of Qt's own X connection are known; elsewhere (another platform, no X server, no
// window manager) the order is unknown.
class X11WindowStacking final : public WindowStacking
{
public:
    X11WindowStacking();
    ~X11WindowStacking() override;

    std::optional<Stack> windowsAbove(WId window) override;

private:
    bool isShown(quint32 window);
    QRect frameBounds(quint32 window);

    std::unique_ptr<X11Connection> m_x;
};
