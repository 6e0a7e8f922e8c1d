/*
 * Builds one back end for each desktop service and hands them out together as a DesktopServices.
 * The constructor makes them all at once, and services() fills the bundle from the objects held
 * here, so this object has to outlive whatever uses the bundle. It also passes itself as the
 * dialog parent: setParentWindow() then gives the main window to both the message boxes and the
 * file dialogs.
 */
#include "LinuxDesktopServices.h"

#include "MessageBoxPrompter.h"

#include "actions/FileDialogSaveLocations.h"
#include "platform/Clock.h"
#include "platform/linux/DesktopFileTypeIcons.h"
#include "platform/linux/dbus/FreedesktopNotifier.h"
#include "platform/linux/InotifyShellChanges.h"
#include "platform/linux/KeyFileDataProtector.h"
#include "platform/linux/X11Clipboard.h"
#include "platform/linux/X11GlobalHotKey.h"
#include "platform/linux/X11KeyboardPaste.h"
#include "platform/linux/X11WindowGlass.h"
#include "platform/linux/X11SourceApplications.h"
#include "platform/linux/X11TaskbarEntry.h"
#include "platform/linux/X11WindowStacking.h"
#include "platform/linux/XdgDesktopLauncher.h"

// "Save Item As..." through the desktop's file dialogs over the window named last. The
// parent is named once the main window exists, before anything is saved, so the folder
// chosen last is kept for the whole run.
class WindowFileDialogs final : public SaveLocationChooser
{
public:
    // Makes a new dialogs object on each call, so whatever the earlier one remembered, such as the
    // folder chosen last, is dropped with it.
    void setParentWindow(QWidget *window) { m_dialogs = std::make_unique<FileDialogSaveLocations>(window); }

    QString chooseFolder() override { return dialogs().chooseFolder(); }
    QString chooseFile(const QString &proposedName, const QString &defaultExtension) override
    {
        return dialogs().chooseFile(proposedName, defaultExtension);
    }

private:
    FileDialogSaveLocations &dialogs()
    {
        // When no window has been named, the dialogs are made on first use without a parent; a
        // later setParentWindow() replaces them.
        if (!m_dialogs)
            setParentWindow(nullptr);
        return *m_dialogs;
    }

    std::unique_ptr<FileDialogSaveLocations> m_dialogs;
};

LinuxDesktopServices::LinuxDesktopServices()
    : m_clipboard(std::make_unique<X11Clipboard>()), m_sources(std::make_unique<X11SourceApplications>()),
      m_windowStacking(std::make_unique<X11WindowStacking>()), m_taskbarEntry(std::make_unique<X11TaskbarEntry>()),
      m_launcher(std::make_unique<XdgDesktopLauncher>()), m_dataProtector(std::make_unique<KeyFileDataProtector>()),
      m_fileTypeIcons(std::make_unique<DesktopFileTypeIcons>()), m_prompter(std::make_unique<MessageBoxPrompter>()),
      m_saveLocations(std::make_unique<WindowFileDialogs>()), m_clock(std::make_unique<SystemClock>()),
      m_hotKey(std::make_unique<X11GlobalHotKey>()), m_keyboardPaste(std::make_unique<X11KeyboardPaste>()),
      m_windowGlass(std::make_unique<X11WindowGlass>()), m_shellChanges(std::make_unique<InotifyShellChanges>()),
      m_notifier(std::make_unique<FreedesktopNotifier>())
{
}

// Defaulted here and not in the header, because the unique_ptr members can only delete complete
// types and WindowFileDialogs is defined in this file alone.
LinuxDesktopServices::~LinuxDesktopServices() = default;

DesktopServices LinuxDesktopServices::services()
{
    return DesktopServices{.clipboard = *m_clipboard,
                           .sources = *m_sources,
                           .windowStacking = *m_windowStacking,
                           .taskbarEntry = *m_taskbarEntry,
                           .launcher = *m_launcher,
                           .dataProtector = *m_dataProtector,
                           .fileTypeIcons = *m_fileTypeIcons,
                           .prompter = *m_prompter,
                           .saveLocations = *m_saveLocations,
                           .clock = *m_clock,
                           .dialogParent = *this,
                           .hotKey = *m_hotKey,
                           .keyboardPaste = *m_keyboardPaste,
                           .windowGlass = *m_windowGlass,
                           .shellChanges = *m_shellChanges,
                           .notifier = *m_notifier};
}

// The prompter and the save locations are held as their concrete types so that the window can be
// named to them here; a null window leaves the file dialogs without a parent.
void LinuxDesktopServices::setParentWindow(QWidget *window)
{
    m_prompter->setOwner(window);
    m_saveLocations->setParentWindow(window);
}

std::unique_ptr<LinuxDesktopServices> makeLinuxDesktopServices()
{
    return std::make_unique<LinuxDesktopServices>();
}
