/*
 * Switches the main window between shown and minimised and keeps its taskbar button in agreement.
 * A tray click enters at toggleFromTray(), which looks at visibility, minimising and cover before
 * it chooses. The event filter on the window reports each change of state to applyTaskbarEntry(),
 * which passes on what taskbarEntryWanted() answers. The window, stacking, taskbar and settings
 * are held by reference and must outlive their use here.
 */
#include "TrayResidence.h"

#include "WindowCover.h"
#include "platform/TaskbarEntry.h"
#include "platform/WindowStacking.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include <QEvent>
#include <QWidget>

TrayResidence::TrayResidence(QWidget &window, WindowStacking &stacking, TaskbarEntry &taskbar,
                             const SettingsStore &settings, std::function<bool()> trayAvailable, QObject *parent)
    : QObject(parent), m_window(window), m_stacking(stacking), m_taskbar(taskbar), m_settings(settings),
      m_trayAvailable(std::move(trayAvailable))
{
    m_window.installEventFilter(this);
}

void TrayResidence::toggleFromTray()
{
    if (!m_window.isVisible() || m_window.isMinimized() || isEntirelyCovered())
        showWindow();
    else
        m_window.showMinimized();
}

void TrayResidence::showWindow()
{
    // Only the minimised bit is cleared, so a maximised window comes back maximised.
    if (m_window.isMinimized())
        m_window.setWindowState(m_window.windowState() & ~Qt::WindowMinimized);
    m_window.show();
    m_window.raise();
    m_window.activateWindow();
    applyTaskbarEntry();
}

bool TrayResidence::taskbarEntryWanted() const
{
    // An empty function counts as no tray.
    if (!m_trayAvailable || !m_trayAvailable())
        return true;
    return !m_window.isMinimized() && m_settings.read(SettingKeys::ShowTaskbarEntry);
}

void TrayResidence::applyTaskbarEntry()
{
    // Before its first show the window has no native window yet; the first activation
    // applies the state then.
    if (m_window.internalWinId() == 0)
        return;
    m_taskbar.setShown(m_window.internalWinId(), taskbarEntryWanted());
}

bool TrayResidence::isEntirelyCovered() const
{
    if (m_window.internalWinId() == 0)
        return false;
    const std::optional<WindowStacking::Stack> stack = m_stacking.windowsAbove(m_window.internalWinId());
    // An unknown stacking order counts as not covered, so a tray click then minimises a visible
    // window.
    return stack && IsEntirelyCovered(stack->window, stack->above);
}

bool TrayResidence::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window && event->type() == QEvent::WindowStateChange)
        applyTaskbarEntry();
    return QObject::eventFilter(watched, event);
}
