#pragma once

#include "BugReport.h"

#include "online/mail/MailSending.h"

#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>

class InputQuery;
class Prompter;
class QProgressDialog;
class SettingsStore;

// Takes the errors nothing else handled: asks the user whether to send a report and for an
// address to answer to, then mails the report through the user's outgoing account. A report
// that cannot be sent is saved as "bugreport.txt" in the settings folder. The program goes on
// running in every case, and an error is offered once per run.
class CrashReporter : public QObject
{
    Q_OBJECT

public:
    CrashReporter(InputQuery &query, Prompter &prompter, QObject *parent = nullptr);
    ~CrashReporter() override;

    // Where reports are mailed to (the build's report address unless changed).
    void setReportAddress(const QString &address) { m_reportAddress = address; }
    // How reports are mailed, and the account to mail them with, read at each report.
    // Without a sender every report is saved.
    void setMailSender(MailSender *sender, std::function<MailAccount()> account);
    // The user's settings, once read: the address offered and kept, and the folder that
    // receives unsent reports. Before, the address starts empty and reports go to the
    // fallback folder.
    void attachSettings(SettingsStore &settings, std::function<bool()> saveSettings,
                        std::function<QString()> settingsFolder);
    // The settings are going: later reports start empty and go to the fallback folder.
    void detachSettings();
    void setFallbackFolder(const QString &folder) { m_fallbackFolder = folder; }

    // The handler for one error.
    void report(const BugReport &report);

    // The file an unsent report is saved to.
    QString savedReportPath() const;

private:
    std::optional<QString> askForAddress();
    void keepAddress(const QString &address);
    void send(const QString &reportText);
    void sendingFailed(const QString &reportText);
    void showProgress();
    void hideProgress();

    InputQuery &m_query;
    Prompter &m_prompter;
    QString m_reportAddress;
    MailSender *m_sender = nullptr;
    std::function<MailAccount()> m_account;
    SettingsStore *m_settings = nullptr;
    std::function<bool()> m_saveSettings;
    std::function<QString()> m_settingsFolder;
    QString m_fallbackFolder;

    QSet<QString> m_reportedErrors;
    bool m_asking = false;
    int m_sending = 0;
    QPointer<QProgressDialog> m_progress;
};
