/*
 * Ties one update checker to the places that start a check: program start, the main menu and the
 * settings dialog. setSource() makes the checker and can be called again to replace it, so the
 * handlers look up m_commands only when they run. attachTo() remembers the open dialog, and
 * closeForUpdate() relies on that to let the dialog end before the window closes.
 */
#include "UpdateHost.h"

#include "HistorySession.h"
#include "TfrmMain.h"

#include "online/update/InternetReachability.h"
#include "online/update/UpdateCommands.h"
#include "quick/MainMenu.h"
#include "settings/SettingsStore.h"
#include "settingsdialog/IntegrityPage.h"
#include "settingsdialog/TfrmSettings.h"
#include "window/MainWindowFrame.h"
#include "window/TopStrip.h"

#include <QAction>
#include <QCoreApplication>
#include <QTimer>

UpdateHost::UpdateHost(TfrmMain &window, Prompter &prompter) : QObject(&window), m_window(window)
{
    setSource(UpdateCheck::Setup{UpdateCheck::defaultServerUrl(), QCoreApplication::applicationFilePath(),
                                 ReleaseVerifier::publisher(), &prompter},
              IsOnline);
    connect(window.frame().mainMenu()->update(), &QAction::triggered, this, [this] {
        m_commands->checkFromMenu([this] {
            if (m_window.isMinimized())
                m_window.bringToFront();
        });
    });
}

void UpdateHost::setSource(UpdateCheck::Setup check, std::function<bool()> isConnected)
{
    TopStrip *strip = m_window.frame().topStrip();
    // Null on the first call, which comes from the constructor. Later the old checker goes
    // together with its signal connection, so one update cannot close the window through two
    // checkers.
    delete m_commands;
    m_commands = new UpdateCommands(UpdateCommands::Parts{std::move(check),
                                                          [strip](const QString &text) { strip->setStatus(text); },
                                                          std::move(isConnected)},
                                    this);
    connect(m_commands, &UpdateCommands::closeForUpdate, this, &UpdateHost::closeForUpdate);
}

void UpdateHost::checkAtStartup()
{
    m_commands->checkAtStartup(m_window.session().settings().read(SettingKeys::CheckVersionStartup));
}

void UpdateHost::attachTo(TfrmSettings &dialog)
{
    // Remembered before the page is looked up, so that an update ends the dialog first even when
    // it has no such page.
    m_dialog = &dialog;
    auto *page = dialog.findChild<IntegrityPage *>();
    if (!page)
        return;
    page->setVersionCheck(IntegrityPage::VersionCheck{
        [this] { return m_commands->isConnected(); },
        [this](const std::function<void(bool)> &done) { m_commands->checkFromDialog(done); }});
}

void UpdateHost::closeForUpdate()
{
    if (!m_dialog)
        return m_window.closeForSessionEnd();
    // The window closes once the dialog's own event loop has returned and the dialog is gone.
    connect(m_dialog, &QObject::destroyed, &m_window,
            [window = &m_window] { QTimer::singleShot(0, window, &TfrmMain::closeForSessionEnd); });
    // Comes after the connection is made, so the dialog cannot be destroyed unnoticed.
    m_dialog->reject();
}
