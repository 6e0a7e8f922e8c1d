/*
 * Delivers one mail over SMTP in a single blocking call and reports the result as a MailOutcome.
 * The mail is encoded into a temporary file before any connection is made, so an encoding failure
 * never reaches the server. A vmime transport is then configured, connected and logged in, the
 * file is streamed through it, and the session is closed. Failures while connecting become
 * LoginFailed, and failures before or after that become Refused with a text. The certificate
 * verifier is shared with the transport, which is how a refused certificate's fingerprint gets
 * back to the caller.
 */
#include "MailMessageBuilder.h"
#include "common/Logging.h"
#include "online/mail/MailEngine.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTemporaryFile>

#include <vmime/net/smtp/SMTPExceptions.hpp>
#include <vmime/platforms/posix/posixHandler.hpp>
#include <vmime/vmime.hpp>

#include <fstream>
#include <mutex>

namespace {

namespace cert = vmime::security::cert;

// vmime needs its platform handler before messages or sessions are made, so this runs first in the
// exchange. The once flag keeps simultaneous calls from installing it twice.
void setUpMailLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { vmime::platform::setHandler<vmime::platforms::posix::posixHandler>(); });
}

// Hashes the certificate's encoded bytes into 64 lower-case hex digits without separators. A
// stored fingerprint must have the same form to match; the verifier evens out only case and outer
// blanks.
QString sha256Fingerprint(const std::shared_ptr<cert::certificate> &certificate)
{
    const vmime::byteArray der = certificate->getEncoded();
    const QByteArray bytes(reinterpret_cast<const char *>(der.data()), qsizetype(der.size()));
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Imports the bundle block by block, skipping any text between blocks and any block that yields no
// certificate. An unreadable file gives an empty list, which leaves the verifier without roots but
// still able to accept the trusted fingerprint.
std::vector<std::shared_ptr<cert::X509Certificate>> loadAuthorities(const QString &pemFile)
{
    std::vector<std::shared_ptr<cert::X509Certificate>> authorities;
    QFile file(pemFile);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcOnline) << "The certificate authorities could not be read:" << file.errorString();
        return authorities;
    }
    const QByteArray all = file.readAll();
    static const QByteArray end("-----END CERTIFICATE-----");
    qsizetype from = 0;
    while (true) {
        const qsizetype begin = all.indexOf("-----BEGIN CERTIFICATE-----", from);
        // Searching from the block's own start keeps an earlier end marker from being paired with
        // it. A last block that is cut off has no end marker and finishes the loop.
        const qsizetype stop = begin < 0 ? -1 : all.indexOf(end, begin);
        if (stop < 0)
            break;
        from = stop + end.size();
        const QByteArray block = all.mid(begin, from - begin) + '\n';
        if (auto authority = cert::X509Certificate::import(reinterpret_cast<const vmime::byte_t *>(block.constData()),
                                                           size_t(block.size())))
            authorities.push_back(authority);
    }
    return authorities;
}

// The system's authorities, or the one certificate the user trusted by its fingerprint.
class AccountCertificateVerifier : public cert::certificateVerifier
{
public:
    AccountCertificateVerifier(const QString &trustedFingerprint, const QString &authoritiesFile)
        : m_trusted(trustedFingerprint.trimmed().toLower())
    {
        m_authorities.setX509RootCAs(loadAuthorities(authoritiesFile));
    }

    // Called by vmime during the TLS handshake; returning accepts the server and throwing makes
    // connect() fail. The user's trusted certificate is compared first and, on a match, replaces
    // the check of authorities and host name.
    void verify(std::shared_ptr<cert::certificateChain> chain, const vmime::string &hostname) override
    {
        // getAt(0), the server's own certificate, needs a chain that is not empty.
        if (chain->getCount() == 0)
            throw cert::unsupportedCertificateTypeException("none");
        const QString fingerprint = sha256Fingerprint(chain->getAt(0));
        if (!m_trusted.isEmpty() && fingerprint == m_trusted)
            return;
        try {
            m_authorities.verify(chain, hostname);
        } catch (const cert::certificateException &) {
            // Kept before rethrowing, because the exchange reads it after the failed connect to
            // tell the caller which certificate was turned down.
            refusedFingerprint = fingerprint;
            throw;
        }
    }

    QString refusedFingerprint;

private:
    QString m_trusted;
    cert::defaultCertificateVerifier m_authorities;
};

// Gives up once the server has been silent for the limit.
class SilenceLimit : public vmime::net::timeoutHandler
{
public:
    explicit SilenceLimit(std::chrono::seconds limit) : m_limit(limit) { m_clock.start(); }
    // Both sides are in milliseconds: a limit of 30 seconds expires at 30000.
    bool isTimeOut() override { return m_clock.elapsed() >= std::chrono::milliseconds(m_limit).count(); }
    // vmime calls this when data moves, so a long transfer may exceed the limit in total as long
    // as it never stalls for that long.
    void resetTimeOut() override { m_clock.restart(); }
    // False makes vmime abandon the operation instead of waiting for another period.
    bool handleTimeOut() override { return false; }

private:
    std::chrono::seconds m_limit;
    QElapsedTimer m_clock;
};

// Gives each handler vmime asks for a clock of its own, started on creation.
class SilenceLimitFactory : public vmime::net::timeoutHandlerFactory
{
public:
    explicit SilenceLimitFactory(std::chrono::seconds limit) : m_limit(limit) {}
    std::shared_ptr<vmime::net::timeoutHandler> create() override { return vmime::make_shared<SilenceLimit>(m_limit); }

private:
    std::chrono::seconds m_limit;
};

QString replyText(const vmime::string &reply)
{
    return QString::fromUtf8(reply).trimmed();
}

MailOutcome loginFailed()
{
    MailOutcome outcome;
    outcome.result = MailOutcome::Result::LoginFailed;
    return outcome;
}

// Also used for local failures, where the reply holds an error text instead of the server's words.
MailOutcome refused(const QString &reply)
{
    MailOutcome outcome;
    outcome.result = MailOutcome::Result::Refused;
    outcome.serverReply = reply;
    return outcome;
}

// The encoded message in a temporary file, so that a large attachment is not held in memory.
bool writeMessage(const MailMessage &message, QTemporaryFile &file)
{
    // Opening comes first because it creates the file and settles its name, which the output
    // stream below needs.
    if (!file.open())
        return false;
    std::ofstream out(QFile::encodeName(file.fileName()).toStdString(), std::ios::binary | std::ios::trunc);
    vmime::utility::outputStreamAdapter adapter(out);
    BuildMailMessage(message)->generate(adapter);
    // Flushed before the state is tested, so that a write error such as a full disk is noticed
    // here.
    out.flush();
    return bool(out);
}

} // namespace

extern "C" Q_DECL_EXPORT MailOutcome tucklo_mail_exchange_v1(const MailAccount &account, const MailMessage &message,
                                                             const SmtpMailSender::Options &options)
{
    setUpMailLibrary();
    // Lives until the function returns: its destructor removes the file, which is still read
    // during the send.
    QTemporaryFile encoded;
    try {
        if (!writeMessage(message, encoded)) {
            qCWarning(lcOnline) << "The mail could not be written to a temporary file";
            return refused(QObject::tr("The mail could not be prepared"));
        }
    } catch (const vmime::exception &error) {
        qCWarning(lcOnline) << "The mail could not be encoded:" << error.what();
        return refused(QString::fromUtf8(error.what()));
    }

    // TLS from the first byte is used only for port 465 with ssl set. With ssl and port 587 the
    // scheme is "smtp" and STARTTLS is required.
    const bool fromTheStart = account.ssl && account.port == 465;
    vmime::utility::url address(fromTheStart ? "smtps" : "smtp", account.server.trimmed().toStdString(), account.port);
    auto session = vmime::net::session::create();
    auto transport = session->getTransport(address);
    // STARTTLS whenever the server offers it, so that the password never travels in clear
    // where it need not; required when the account asks for TLS.
    transport->setProperty("connection.tls", true);
    transport->setProperty("connection.tls.required", account.ssl);
    transport->setProperty("options.need-authentication", true);
    // A failed SASL login ends the attempt instead of going on to another authentication method.
    transport->setProperty("options.sasl.fallback", false);
    transport->setProperty("auth.username", account.email.trimmed().toStdString());
    transport->setProperty("auth.password", account.password.toStdString());
    // One command at a time: a refused recipient ends the dialogue before the next is named.
    transport->setProperty("options.pipelining", false);
    transport->setProperty("options.chunking", false);
    auto verifier =
        vmime::make_shared<AccountCertificateVerifier>(account.trustedCertificate, options.certificateAuthorities);
    transport->setCertificateVerifier(verifier);
    transport->setTimeoutHandlerFactory(vmime::make_shared<SilenceLimitFactory>(options.silenceLimit));

    try {
        // Covers connection, TLS handshake and login, so an unreachable server is reported as
        // LoginFailed too.
        transport->connect();
    } catch (const vmime::exception &error) {
        qCWarning(lcOnline) << "Logging in to the mail server failed:" << error.name() << error.what();
        MailOutcome outcome = loginFailed();
        // Empty unless the authorities turned the certificate down, which sets that case apart
        // from a wrong password.
        outcome.untrustedCertificate = verifier->refusedFingerprint;
        // Closing may throw as well; that is dropped so that the login failure remains the
        // reported result.
        try {
            if (transport->isConnected())
                transport->disconnect();
        } catch (const vmime::exception &) {
        }
        return outcome;
    }

    // Returned as constructed when nothing below throws.
    MailOutcome outcome;
    try {
        vmime::mailboxList recipients;
        for (const QString &recipient : message.recipients)
            recipients.appendMailbox(
                vmime::make_shared<vmime::mailbox>(vmime::emailAddress(MailAddressPart(recipient).toStdString())));
        const vmime::mailbox from(vmime::emailAddress(MailAddressPart(message.senderText).toStdString()));
        std::ifstream in(QFile::encodeName(encoded.fileName()).toStdString(), std::ios::binary);
        // False leaves ownership with the local stream, which the adapter must not delete.
        vmime::utility::inputStreamPointerAdapter stream(&in, false);
        transport->send(from, recipients, stream, size_t(encoded.size()));
    } catch (const vmime::net::smtp::SMTPCommandError &error) {
        qCInfo(lcOnline) << "The mail server refused a command:" << error.statusCode();
        outcome = refused(QString::number(error.statusCode()) + QLatin1Char(' ') + replyText(error.response()));
    } catch (const vmime::exceptions::command_error &error) {
        qCInfo(lcOnline) << "The mail server refused a command";
        outcome = refused(replyText(error.response()));
    } catch (const vmime::exception &error) {
        qCWarning(lcOnline) << "Sending the mail failed:" << error.name() << error.what();
        outcome = refused(QString::fromUtf8(error.what()));
    }
    // The outcome is already settled, so a failed goodbye is only logged; reporting it as a
    // failure could lead the user to send the mail twice.
    try {
        transport->disconnect();
    } catch (const vmime::exception &error) {
        qCWarning(lcOnline) << "Ending the mail session failed:" << error.what();
    }
    return outcome;
}
