#pragma once

#include <QtGlobal>

// Pastes into the window the user was typing in, as the user would: the focus goes back to
// that window and Ctrl+V is typed there.
class KeyboardPaste
{
public:
    // A window of the desktop; 0 stands for none known.
    using Window = quint64;

    virtual ~KeyboardPaste() = default;

    // The window that has the keyboard focus now; 0 when it cannot be told.
    virtual Window focusedWindow() = 0;
    // Gives the focus back to the window (none is given when it is 0 or gone) and types
    // Ctrl+V, with every other modifier the user may still hold let go first. False when
    // keys cannot be simulated on this desktop.
    virtual bool pasteInto(Window window) = 0;
};
