#pragma once

#include "platform/WindowGlass.h"

#include <memory>

class X11Connection;

// Compositing is told by the owner of the _NET_WM_CM_S<screen> selection, which a
// compositing manager must hold. The blur is the _KDE_NET_WM_BLUR_BEHIND_REGION property,
// written only where the desktop knows that atom.
class X11WindowGlass final : public WindowGlass
{
public:
    X11WindowGlass();
    ~X11WindowGlass() override;

    bool compositing() override;
    void setBlurBehind(WId window, const QRect &region) override;

private:
    std::unique_ptr<X11Connection> m_x;
};
