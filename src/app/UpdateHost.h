#pragma once

#include "online/update/UpdateCheck.h"

#include <QObject>
#include <QPointer>

#include <functional>

class Prompter;
class TfrmMain;
class TfrmSettings;
class UpdateCommands;

// The main window's side of the update: the check at its first activation, the main
// menu's "Update", the settings dialog's "Check Version", and closing without the exit
// question once the update copy runs (after the settings dialog, when that is open).
class UpdateHost : public QObject
{
    Q_OBJECT

public:
    UpdateHost(TfrmMain &window, Prompter &prompter);

    // Where the update comes from, what it replaces and how the connection is judged: by
    // default the vendor's server, the running program and the system's network state.
    void setSource(UpdateCheck::Setup check, std::function<bool()> isConnected);

    void checkAtStartup();
    // Gives the dialog's "Check Version" its work; called for each settings dialog.
    void attachTo(TfrmSettings &dialog);

private:
    void closeForUpdate();

    TfrmMain &m_window;
    UpdateCommands *m_commands = nullptr;
    QPointer<TfrmSettings> m_dialog;
};
