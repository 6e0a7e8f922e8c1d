#pragma once

#include "platform/KeyboardPaste.h"

#include <QList>

// Reports the window a test names as focused and records where Ctrl+V was typed.
class FakeKeyboardPaste final : public KeyboardPaste
{
public:
    Window focusedWindow() override { return focused; }
    bool pasteInto(Window window) override
    {
        pastedInto.append(window);
        return canType;
    }

    Window focused = 0;
    bool canType = true;
    QList<Window> pastedInto;
};
