#pragma once

#include "platform/KeyboardPaste.h"

#include <memory>

class X11Connection;

// Focus through the X server (and the window manager, when one runs), keys through the
// XTest extension, on Qt's own connection: the requests reach the server after whatever Qt
// sent before them, so a menu's keyboard grab is gone when the keys arrive.
class X11KeyboardPaste final : public KeyboardPaste
{
public:
    X11KeyboardPaste();
    ~X11KeyboardPaste() override;

    Window focusedWindow() override;
    bool pasteInto(Window window) override;

private:
    void giveFocusTo(quint32 window);
    void releaseHeldModifiers();
    void typeKey(quint8 keycode, bool press);
    quint8 keycodeOf(quint32 keySymbol);

    std::unique_ptr<X11Connection> m_x;
};
