#pragma once

#include "DesktopServices.h"
#include "DialogParent.h"

#include <memory>

class DesktopNotifier;
class GlobalHotKey;
class KeyboardPaste;
class MessageBoxPrompter;
class ShellChangeSource;
class WindowGlass;
class WindowFileDialogs;

// The real back ends on an X11 desktop, kept for the whole run: the X clipboard and window
// manager, /proc, xdg-open with the desktop's MIME lists, the per-user key file, the icon
// theme, message boxes, file dialogs, the system clock and the desktop's notification service.
class LinuxDesktopServices final : public DialogParent
{
public:
    LinuxDesktopServices();
    ~LinuxDesktopServices() override;

    DesktopServices services();
    void setParentWindow(QWidget *window) override;

private:
    std::unique_ptr<Clipboard> m_clipboard;
    std::unique_ptr<SourceApplications> m_sources;
    std::unique_ptr<WindowStacking> m_windowStacking;
    std::unique_ptr<TaskbarEntry> m_taskbarEntry;
    std::unique_ptr<DesktopLauncher> m_launcher;
    std::unique_ptr<DataProtector> m_dataProtector;
    std::unique_ptr<FileTypeIcons> m_fileTypeIcons;
    std::unique_ptr<MessageBoxPrompter> m_prompter;
    std::unique_ptr<WindowFileDialogs> m_saveLocations;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<GlobalHotKey> m_hotKey;
    std::unique_ptr<KeyboardPaste> m_keyboardPaste;
    std::unique_ptr<WindowGlass> m_windowGlass;
    std::unique_ptr<ShellChangeSource> m_shellChanges;
    std::unique_ptr<DesktopNotifier> m_notifier;
};

// Builds the desktop services of this machine; the QApplication must exist.
std::unique_ptr<LinuxDesktopServices> makeLinuxDesktopServices();
