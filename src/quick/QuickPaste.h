#pragma once

#include "platform/KeyboardPaste.h"

#include <QObject>

#include <functional>

// What choosing an item of the hot-key menu does (QuickMenuItemClick): the item goes back to
// the clipboard as the quick menu copies it and is pasted into the window that had the
// focus before the menu opened.
class QuickPaste : public QObject
{
    Q_OBJECT

public:
    struct Steps
    {
        std::function<void()> clearSearch;
        // Copies the item back under the quick-menu mark (which also marks it used and
        // lists it under "Last copied:"); false when nothing was copied: the item is gone,
        // its stored copy is missing or the copy failed.
        std::function<bool(qint64 id)> copyToClipboard;
        std::function<void()> refreshPreview;
    };

    QuickPaste(KeyboardPaste &keyboard, Steps steps, QObject *parent = nullptr);

    // Just before the menu opens: the window the user is typing in.
    void rememberFocus();
    void QuickMenuItemClick(qint64 id);

private:
    KeyboardPaste &m_keyboard;
    Steps m_steps;
    KeyboardPaste::Window m_target = 0;
};
