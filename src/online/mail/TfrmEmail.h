#pragma once

#include "MailSending.h"

#include <QWidget>

#include <functional>

class Prompter;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class SettingsStore;
class UserNotices;

// The compose form the preview shows for an e-mail address item: From (the account), To,
// Subject, one attachment and the message, sent through the account's mail server.
class TfrmEmail : public QWidget
{
    Q_OBJECT

public:
    struct Parts
    {
        SettingsStore &settings;
        std::function<bool()> saveSettings;
        UserNotices &notices; // the main window's status line
        Prompter &prompter;
        MailSender &sender;
        // Shows the settings dialog modally on its "Email/Facebook" page.
        std::function<void()> openEmailSettings;
        // Asks for the file to attach, starting at the given path; empty when the user cancels.
        // Without one, a file dialog asks.
        std::function<QString(const QString &)> chooseAttachment;
    };

    // A form without owner addressed to `email`; Send is available when `enabled` (the
    // account is filled in) and TLS works.
    static TfrmEmail *CreateEmail(Parts parts, const QString &email, bool enabled);

    explicit TfrmEmail(Parts parts, QWidget *parent = nullptr);
    ~TfrmEmail() override;

    // Shows the account as the sender; Send is enabled exactly when `enabled` and TLS works,
    // and the settings link is shown exactly when it is not.
    void UpdateSendState(bool enabled);
    bool isSending() const { return m_sending; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildForm();
    void chooseAttachment();
    void openSettings();
    void sendClicked();
    void startSending(const MailMessage &message);
    void sendingEnded(const MailMessage &message, const MailOutcome &outcome);
    bool trustCertificate(const QString &fingerprint);

    Parts m_parts;
    bool m_sendEnabled = false;
    bool m_sending = false;
    QLineEdit *m_from = nullptr;
    QLineEdit *m_to = nullptr;
    QLineEdit *m_subject = nullptr;
    QLineEdit *m_attachment = nullptr;
    QToolButton *m_browse = nullptr;
    QPlainTextEdit *m_message = nullptr;
    QPushButton *m_send = nullptr;
    QPushButton *m_noEmail = nullptr;
};
