#pragma once

#include "online/wizard/TfrmWizard.h"

#include <QObject>
#include <QPointer>

#include <functional>

class HistorySession;
class ItemViews;
class MailSender;
class MainWindowFrame;
struct DesktopServices;

// The "Wizard" view of the main window: the welcome page over the list panel in place of
// the item views while the entry is chosen, freed when another view is chosen or the
// wizard hands a search over to the history.
class WizardHost : public QObject
{
    Q_OBJECT

public:
    struct Parts
    {
        HistorySession &session;
        const DesktopServices &services;
        MainWindowFrame &frame;
        ItemViews &views;
        // The settings dialog on one page without its navigation; true when closed with OK.
        std::function<bool(TfrmWizard::SettingsPage)> openSettings;
        std::function<MailSender &()> mailSender;
    };

    explicit WizardHost(Parts parts, QObject *parent = nullptr);

    // The entry "Wizard"; choosing it again changes nothing.
    void show();
    // Another view was chosen.
    void close();

    TfrmWizard *wizard() const { return m_wizard; }

private:
    void showHistory();

    Parts m_parts;
    QPointer<TfrmWizard> m_wizard;
};
