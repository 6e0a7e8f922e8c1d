#pragma once

#include "MailSending.h"

#include <chrono>

// Sends through the account's SMTP server: TLS from the first byte on port 465 when the
// account asks for TLS, STARTTLS on any other port: required when the account asks for TLS,
// used whenever the server offers it otherwise. The server's
// certificate must chain to an authority of the system's trust store and name the server,
// unless its SHA-256 fingerprint is the one the user trusted. Each send runs on a thread of
// its own.
class SmtpMailSender : public MailSender
{
public:
    struct Options
    {
        // How long the server may stay silent before the send is given up; a server may take
        // a while to accept a large mail after its last byte.
        std::chrono::seconds silenceLimit{60};
        // PEM file of the authorities that vouch for servers.
        QString certificateAuthorities = QStringLiteral("/etc/ssl/certs/ca-certificates.crt");
    };

    SmtpMailSender() = default;
    explicit SmtpMailSender(Options options) : m_options(std::move(options)) {}

    void send(const MailAccount &account, const MailMessage &message, QObject *context,
              std::function<void(const MailOutcome &)> done) override;

    // The whole exchange on the calling thread.
    static MailOutcome sendNow(const MailAccount &account, const MailMessage &message, const Options &options);

private:
    Options m_options;
};
