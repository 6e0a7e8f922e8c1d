#pragma once

#include <QObject>
#include <functional>

class QWidget;
class SettingsStore;
class TaskbarEntry;
class WindowStacking;

// The main window lives in the tray between uses. A left click on the tray icon brings
// the window up when it is not shown or lies entirely behind other windows, and sends it
// away otherwise. A window sent away (minimised by any means) keeps no taskbar button; a
// shown one keeps it only when ShowTaskbarEntry asks for it. Without a tray the button
// always stays, so that a minimised window can still be found.
class TrayResidence : public QObject
{
    Q_OBJECT

public:
    TrayResidence(QWidget &window, WindowStacking &stacking, TaskbarEntry &taskbar, const SettingsStore &settings,
                  std::function<bool()> trayAvailable, QObject *parent = nullptr);

    // The tray icon's left click.
    void toggleFromTray();
    // Restores the window, brings it to the front and gives it the focus.
    void showWindow();
    // Shows or hides the taskbar button as the tray, the setting and the window's state ask.
    void applyTaskbarEntry();
    bool taskbarEntryWanted() const;
    // No part of the window is visible because other windows lie above all of it.
    bool isEntirelyCovered() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &m_window;
    WindowStacking &m_stacking;
    TaskbarEntry &m_taskbar;
    const SettingsStore &m_settings;
    std::function<bool()> m_trayAvailable;
};
