#include "QuickPaste.h"

#include <QTimer>

QuickPaste::QuickPaste(KeyboardPaste &keyboard, Steps steps, QObject *parent)
    : QObject(parent), m_keyboard(keyboard), m_steps(std::move(steps))
{
}

void QuickPaste::rememberFocus()
{
    m_target = m_keyboard.focusedWindow();
}

void QuickPaste::QuickMenuItemClick(qint64 id)
{
    m_steps.clearSearch();
    if (!m_steps.copyToClipboard(id))
        return;
    // The keys follow once the menu has closed and let the keyboard go, from the event
    // loop, which also answers the application when it asks for the clipboard.
    const KeyboardPaste::Window target = m_target;
    QTimer::singleShot(0, this, [this, target] {
        m_keyboard.pasteInto(target);
        m_steps.refreshPreview();
    });
}
