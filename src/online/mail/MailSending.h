#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class SettingsStore;

// The outgoing mail account of the "Email" settings section, read at the moment of use.
struct MailAccount
{
    QString name;  // the display name; "Sent By Tucklo" when the setting is missing
    QString email; // the sender's address and the login name at the server
    QString password;
    QString server;
    quint16 port = 25;
    bool ssl = false;
    // SHA-256 fingerprint (hex) of a server certificate the user chose to trust although no
    // authority vouches for it; empty when none.
    QString trustedCertificate;

    static MailAccount fromSettings(const SettingsStore &settings);
    // Address and server, trimmed, both non-empty.
    bool isComplete() const;
    // name + " <" + email + ">"
    QString senderText() const;
};

// What BuildMailMessage turns into a MIME message.
struct MailMessage
{
    QString subject;
    QString senderText; // "Name <address>"
    QStringList recipients;
    QString body;
    QString attachmentPath; // empty for none; a path whose file is gone is left out
};

struct MailOutcome
{
    enum class Result {
        Sent,
        LoginFailed, // no connection, no greeting, TLS refused or the login refused
        Refused,     // the sender, a recipient or the data refused: serverReply says why
    };
    Result result = Result::Sent;
    QString serverReply;
    // With LoginFailed: the SHA-256 fingerprint (hex) of the server certificate that could not
    // be verified, which the user may choose to trust; empty for any other failure.
    QString untrustedCertificate;
};

// Sends one message without blocking the caller's thread; `done` runs later on the thread
// of `context`, and not at all once `context` is destroyed.
class MailSender
{
public:
    virtual ~MailSender() = default;
    virtual void send(const MailAccount &account, const MailMessage &message, QObject *context,
                      std::function<void(const MailOutcome &)> done) = 0;
};
