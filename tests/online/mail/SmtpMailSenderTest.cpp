/*
 * Sends mails through the asynchronous sender to a local SMTP server and checks what arrived, what
 * was said on the way and which outcome came back. Each test sets up a server, adjusts the account
 * or the message from plainMessage(), and calls sendAndWait(), which turns the callback into a
 * return value. The server's folder then gives the mails, the envelope recipients and the command
 * log. The tests cover message layout, refusals, certificates, TLS, silence and large input.
 */
#include "LocalMailServer.h"

#include "online/mail/SmtpMailSender.h"
#include "support/CaseNames.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace std::chrono_literals;

// Options under which server.pem is accepted, since ca.pem signed it. They are returned by value,
// so a test can change the silence limit for itself. The first call in the program also makes the
// certificates.
SmtpMailSender::Options trustingTheTestAuthority()
{
    SmtpMailSender::Options options;
    options.certificateAuthorities = certificates().path("ca.pem");
    options.silenceLimit = 10s;
    return options;
}

// The baseline that tests copy, so that each one changes only the fields it is about.
MailMessage plainMessage()
{
    MailMessage message;
    message.subject = "Hello";
    message.senderText = "Tucklo Tester <sender@example.org>";
    message.recipients = {"first@example.org"};
    message.body = "One line";
    return message;
}

// Sends through the asynchronous interface and waits for its answer.
MailOutcome sendAndWait(const MailAccount &account, const MailMessage &message,
                        const SmtpMailSender::Options &options = trustingTheTestAuthority())
{
    SmtpMailSender sender(options);
    QObject context;
    // Empty until the callback has run, which tells "no answer yet" apart from every real outcome.
    std::optional<MailOutcome> outcome;
    sender.send(account, message, &context, [&](const MailOutcome &o) { outcome = o; });
    // Ten minutes is far above the silence limits used here, so a stalled send should end through
    // the sender's own limit first.
    EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 600000));
    // A missing answer becomes a Refused outcome with its own text, so callers get a value to
    // compare even after the wait has failed.
    return outcome.value_or(MailOutcome{MailOutcome::Result::Refused, "no answer", {}});
}

// The file is flushed and closed when the function returns, so the bytes are on disk before a
// sender opens the path.
QString writeAttachment(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// The most memory this process has held at once (VmHWM).
qint64 peakMemoryKilobytes()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Files under /proc report a size of 0, so the content is read in one go and split afterwards.
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The prefix is 6 characters long. "VmHWM:   123456 kB" is cut to "123456 kB", and the
        // part before the blank gives 123456.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

QString sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

TEST(MailMessageTest, TheRecipientReadsTheHeadersAndTheTextPartAsSent)
{
    LocalMailServer server(startTls());
    MailMessage message = plainMessage();
    message.subject = "Grüße aus Köln und Bonn";
    message.senderText = "Jürgen Tester <sender@example.org>";
    message.recipients = {"first@example.org", "second@example.org"};
    // A line holding only a dot would end the message in SMTP, and a leading dot is removed by the
    // receiver unless the sender doubles it. The text also mixes \n with \r\n.
    message.body = "Zeile eins\n.\n.versteckt\r\nletzte Zeile äöü";

    ASSERT_EQ(sendAndWait(server.account(), message).result, MailOutcome::Result::Sent);

    ASSERT_EQ(server.mails().size(), 1);
    const QJsonObject mail = server.readMail(0);
    const QJsonObject raw = mail["raw"].toObject();
    const QJsonObject decoded = mail["decoded"].toObject();
    EXPECT_EQ(decoded["subject"].toString(), "Grüße aus Köln und Bonn");
    // Header text outside ASCII has to travel as an encoded word, so the raw header is checked
    // next to the decoded one.
    EXPECT_TRUE(raw["subject"].toString().contains("=?utf-8?", Qt::CaseInsensitive))
        << raw["subject"].toString().toStdString();
    EXPECT_EQ(decoded["from"].toString(), "Jürgen Tester <sender@example.org>");
    EXPECT_EQ(decoded["reply-to"].toString(), "Jürgen Tester <sender@example.org>");
    EXPECT_TRUE(raw["from"].toString().contains("=?utf-8?", Qt::CaseInsensitive));
    // A long header may be folded over several lines, so blanks and line breaks are dropped before
    // comparing.
    EXPECT_EQ(decoded["to"].toString().remove(' ').remove('\r').remove('\n'), "first@example.org,second@example.org");
    EXPECT_EQ(raw["return-path"].toString(), "<sender@example.org>");
    EXPECT_EQ(raw["x-mailer"].toString(), "Tucklo");
    EXPECT_TRUE(raw["x-priority"].toString().startsWith("3"));
    // The 36 characters are a UUID: 32 hex digits and 4 hyphens, in braces inside the angle
    // brackets.
    EXPECT_TRUE(QRegularExpression("^<\\{[0-9a-f-]{36}\\}>$").match(raw["message-id"].toString()).hasMatch())
        << raw["message-id"].toString().toStdString();
    EXPECT_EQ(server.envelopeRecipients(0), QStringList({"first@example.org", "second@example.org"}));

    EXPECT_EQ(mail["contentType"].toString(), "multipart/alternative");
    const QJsonArray parts = mail["parts"].toArray();
    ASSERT_EQ(parts.size(), 1);
    const QJsonObject text = parts[0].toObject();
    EXPECT_EQ(text["contentType"].toString(), "text/plain");
    EXPECT_EQ(text["charset"].toString(), "utf-8");
    EXPECT_EQ(text["encoding"].toString(), "quoted-printable");
    EXPECT_EQ(text["disposition"].toString(), "inline");
    EXPECT_EQ(text["description"].toString(), "plain text");
    EXPECT_TRUE(text["startsWithBom"].toBool());
    // The text arrives with a byte order mark in front, with each line break as \r\n and with one
    // more break at the end. Both dot lines are unchanged.
    EXPECT_EQ(text["text"].toString(),
              QString(QChar(0xFEFF)) + "Zeile eins\r\n.\r\n.versteckt\r\nletzte Zeile äöü\r\n");
}

// One message shape and the MIME structure expected for it.
struct LayoutCase
{
    const char *name;
    const char *fileName; // null: no attachment
    bool deletedBeforeSending;
    const char *contentType;
    // Counts the text part too, so 2 means the text and one attachment.
    int parts;
};

const LayoutCase layoutCases[] = {
    {"TextOnlyIsAlternative", nullptr, false, "multipart/alternative", 1},
    {"AnAttachmentMakesItMixed", "Bericht März.bin", false, "multipart/mixed", 2},
    {"AnAsciiFileName", "report.pdf", false, "multipart/mixed", 2},
    {"AnAttachmentDeletedMeanwhileIsLeftOut", "gone.txt", true, "multipart/alternative", 1},
};

class MailLayoutTest : public ::testing::TestWithParam<LayoutCase>
{};

TEST_P(MailLayoutTest, TheBodyHasTheTextAndTheAttachmentWhenItsFileIsThere)
{
    const LayoutCase &c = GetParam();
    LocalMailServer server(startTls());
    QTemporaryDir dir;
    QByteArray bytes;
    // 7 and 256 share no factor, so the pattern runs through all 256 byte values (0, 7, 14 ...
    // 252, 3 ...) before it repeats. Control bytes and line breaks in the data would expose an
    // encoding that alters them.
    for (int i = 0; i < 70000; ++i)
        bytes += char(i * 7 % 256);
    MailMessage message = plainMessage();
    if (c.fileName) {
        // The path stays set in the message even when the file is removed next, so the sender
        // meets a name with no file behind it.
        message.attachmentPath = writeAttachment(dir, QString::fromUtf8(c.fileName), bytes);
        if (c.deletedBeforeSending)
            QFile::remove(message.attachmentPath);
    }

    ASSERT_EQ(sendAndWait(server.account(), message).result, MailOutcome::Result::Sent);

    const QJsonObject mail = server.readMail(0);
    EXPECT_EQ(mail["contentType"].toString(), c.contentType);
    const QJsonArray parts = mail["parts"].toArray();
    ASSERT_EQ(parts.size(), c.parts);
    EXPECT_EQ(parts[0].toObject()["contentType"].toString(), "text/plain");
    if (c.parts == 2) {
        const QJsonObject attachment = parts[1].toObject();
        EXPECT_EQ(attachment["encoding"].toString(), "base64");
        EXPECT_EQ(attachment["disposition"].toString(), "attachment");
        EXPECT_EQ(attachment["fileName"].toString(), QString::fromUtf8(c.fileName));
        EXPECT_EQ(attachment["sha256"].toString(), sha256(bytes));
    }
}

// A TEST_P body runs only for the cases instantiated here.
INSTANTIATE_TEST_SUITE_P(Layouts, MailLayoutTest, ::testing::ValuesIn(layoutCases), caseName);

TEST(MailMessageTest, LineBreaksInTheSubjectOrNameCannotAddAHeader)
{
    LocalMailServer server(startTls());
    MailMessage message = plainMessage();
    // Written out unchanged, each line break would start a new header line, such as a Bcc of its
    // own.
    message.subject = "Offer\r\nBcc: victim@example.org\nX-Injected: yes";
    message.senderText = "Evil\r\nCc: other@example.org <sender@example.org>";

    ASSERT_EQ(sendAndWait(server.account(), message).result, MailOutcome::Result::Sent);

    const QJsonObject mail = server.readMail(0);
    QStringList names;
    for (const QJsonValue &name : mail["headerNames"].toArray())
        names << name.toString().toLower();
    EXPECT_FALSE(names.contains("bcc"));
    EXPECT_FALSE(names.contains("cc"));
    EXPECT_FALSE(names.contains("x-injected"));
    // simplified() turns each run of white space into one blank, so the test leaves open what
    // replaces the line breaks.
    EXPECT_EQ(mail["decoded"].toObject()["subject"].toString().simplified(),
              "Offer Bcc: victim@example.org X-Injected: yes");
    EXPECT_EQ(server.envelopeRecipients(0), QStringList({"first@example.org"}));
}

// What the server refuses, which password is used, and the outcome and command log expected from
// that.
struct DialogueCase
{
    const char *name;
    QStringList refusedRecipients;
    bool refuseSender;
    bool refuseData;
    QString password;
    MailOutcome::Result result;
    const char *reply; // the server's reply that the outcome carries
    QStringList dialogue;
};

const DialogueCase dialogueCases[] = {
    {"AllAccepted",
     {},
     false,
     false,
     "secret",
     MailOutcome::Result::Sent,
     "",
     {"AUTH accepted", "MAIL sender@example.org", "RCPT a@example.org", "RCPT b@example.org", "RCPT c@example.org",
      "DATA", "QUIT"}},
    {"TheFirstRefusedRecipientEndsIt",
     {"b@example.org"},
     false,
     false,
     "secret",
     MailOutcome::Result::Refused,
     "550 5.1.1 <b@example.org>: Recipient unknown",
     {"AUTH accepted", "MAIL sender@example.org", "RCPT a@example.org", "RCPT b@example.org", "QUIT"}},
    {"TheSenderRefused",
     {},
     true,
     false,
     "secret",
     MailOutcome::Result::Refused,
     "550 5.7.1 Sender refused here",
     {"AUTH accepted", "MAIL sender@example.org", "QUIT"}},
    {"TheDataRefused",
     {},
     false,
     true,
     "secret",
     MailOutcome::Result::Refused,
     "554 5.6.0 Message content rejected",
     {"AUTH accepted", "MAIL sender@example.org", "RCPT a@example.org", "RCPT b@example.org", "RCPT c@example.org",
      "DATA", "QUIT"}},
    {"AWrongPasswordIsALoginFailure",
     {},
     false,
     false,
     "wrong",
     MailOutcome::Result::LoginFailed,
     "",
     {"AUTH refused"}},
};

class SmtpDialogueTest : public ::testing::TestWithParam<DialogueCase>
{};

TEST_P(SmtpDialogueTest, CommandsGoInOrderAndARefusalCarriesTheServersReply)
{
    const DialogueCase &c = GetParam();
    LocalMailServer::Setup setup = startTls();
    setup.refusedRecipients = c.refusedRecipients;
    setup.refuseSender = c.refuseSender;
    setup.refuseData = c.refuseData;
    LocalMailServer server(setup);
    MailAccount account = server.account();
    account.password = c.password;
    MailMessage message = plainMessage();
    // Three recipients let the middle one be refused, which shows whether the third is still
    // tried.
    message.recipients = {"a@example.org", "b@example.org", "c@example.org"};

    const MailOutcome outcome = sendAndWait(account, message);

    EXPECT_EQ(outcome.result, c.result);
    EXPECT_EQ(outcome.serverReply, QLatin1String(c.reply));
    QStringList dialogue = server.dialogue();
    // The server may log the closing command after the client has gone.
    (void)QTest::qWaitFor([&] { return (dialogue = server.dialogue()).size() >= c.dialogue.size(); }, 2000);
    // Compares only as many entries as the case lists. Where the list ends in QUIT, that covers
    // the whole conversation.
    EXPECT_EQ(dialogue.mid(0, c.dialogue.size()), c.dialogue);
    // The wrong password is the one case without QUIT. The comparison above would miss later
    // commands there, so this makes sure that no mail was begun.
    if (c.dialogue.last() != "QUIT") {
        EXPECT_FALSE(dialogue.contains("MAIL sender@example.org"));
    }
    // A mail refused at DATA must not be kept either.
    EXPECT_EQ(server.mails().size(), c.result == MailOutcome::Result::Sent ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Dialogues, SmtpDialogueTest, ::testing::ValuesIn(dialogueCases), caseName);

TEST(SmtpCertificateTest, ASelfSignedServerIsRefusedUntilItsFingerprintIsTrusted)
{
    LocalMailServer::Setup setup;
    setup.certificate = certificates().path("self.pem");
    setup.key = certificates().path("self.key");
    LocalMailServer server(setup);
    // No authority is named here, so the test authority plays no part in the decision.
    SmtpMailSender::Options systemAuthorities;
    systemAuthorities.silenceLimit = 10s;

    const MailOutcome refused = sendAndWait(server.account(), plainMessage(), systemAuthorities);
    EXPECT_EQ(refused.result, MailOutcome::Result::LoginFailed);
    // Both sides are lower-case hex without colons: fingerprint() turns "AB:CD" into "abcd".
    EXPECT_EQ(refused.untrustedCertificate, certificates().fingerprint("self.pem"));
    // The login, and with it the password, must not go out before the certificate is accepted.
    EXPECT_FALSE(server.dialogue().join(' ').contains("AUTH"));

    MailAccount trusting = server.account();
    // The value reported by the failed attempt is handed back unchanged, so the two formats have
    // to stay the same.
    trusting.trustedCertificate = refused.untrustedCertificate;
    EXPECT_EQ(sendAndWait(trusting, plainMessage(), systemAuthorities).result, MailOutcome::Result::Sent);
    EXPECT_EQ(server.mails().size(), 1);
}

TEST(SmtpCertificateTest, AnotherCertificatesFingerprintDoesNotOpenTheDoor)
{
    LocalMailServer::Setup setup;
    setup.certificate = certificates().path("self.pem");
    setup.key = certificates().path("self.key");
    LocalMailServer server(setup);
    MailAccount account = server.account();
    // This fingerprint belongs to server.pem while the server shows self.pem. The default options
    // name an authority that did not sign self.pem, so neither way of trusting it applies.
    account.trustedCertificate = certificates().fingerprint("server.pem");

    EXPECT_EQ(sendAndWait(account, plainMessage()).result, MailOutcome::Result::LoginFailed);
    EXPECT_TRUE(server.mails().isEmpty());
}

TEST(SmtpTlsTest, WithoutTheTlsSettingAnOfferedStartTlsIsStillUsed)
{
    // The test server refuses the login before STARTTLS.
    LocalMailServer server(startTls());
    MailAccount account = server.account();
    // Since the server takes no login in the clear, a sent mail proves that the connection was
    // upgraded.
    account.ssl = false;

    EXPECT_EQ(sendAndWait(account, plainMessage()).result, MailOutcome::Result::Sent);
    EXPECT_EQ(server.mails().size(), 1);
}

TEST(SmtpTlsTest, WithoutTheTlsSettingAServerWithoutTlsStillGetsTheMail)
{
    LocalMailServer::Setup plain;
    // No certificate is set, so the server runs without TLS, and it takes a login only with this
    // flag.
    plain.plainLogin = true;
    LocalMailServer server(plain);
    MailAccount account = server.account();
    account.ssl = false;

    EXPECT_EQ(sendAndWait(account, plainMessage()).result, MailOutcome::Result::Sent);
    EXPECT_EQ(server.mails().size(), 1);
}

TEST(SmtpTlsTest, WithTheTlsSettingAServerWithoutTlsIsRefused)
{
    LocalMailServer::Setup plain;
    plain.plainLogin = true;
    LocalMailServer server(plain);

    // account() has ssl switched on, which makes TLS a requirement here.
    EXPECT_EQ(sendAndWait(server.account(), plainMessage()).result, MailOutcome::Result::LoginFailed);
    // An empty log means that no login was tried on the unencrypted connection. A log file that
    // was never created reads as empty too.
    EXPECT_TRUE(server.dialogue().isEmpty());
}

TEST(SmtpTimeoutTest, AServerThatNeverAnswersEndsTheSendInBoundedTime)
{
    LocalMailServer::Setup setup;
    setup.silent = true;
    LocalMailServer server(setup);
    SmtpMailSender::Options options = trustingTheTestAuthority();
    // Replaces the helper's 10 seconds. A sender that kept to those would not pass the check
    // below, which allows less than 10000 ms.
    options.silenceLimit = 2s;
    QElapsedTimer clock;
    clock.start();

    const MailOutcome outcome = sendAndWait(server.account(), plainMessage(), options);

    EXPECT_EQ(outcome.result, MailOutcome::Result::LoginFailed);
    EXPECT_LT(clock.elapsed(), 10000);
}

TEST(SmtpBadInputTest, AThousandRecipientsAllReceiveTheMail)
{
    LocalMailServer server(startTls());
    MailMessage message = plainMessage();
    message.recipients.clear();
    for (int i = 0; i < 1000; ++i)
        message.recipients << QString("r%1@example.org").arg(i);

    ASSERT_EQ(sendAndWait(server.account(), message).result, MailOutcome::Result::Sent);

    // Compares the full list from r0 to r999, so a lost, doubled or reordered recipient fails.
    EXPECT_EQ(server.envelopeRecipients(0), message.recipients);
}

TEST(SmtpBadInputTest, AnAttachmentOf200MegabytesArrivesWhole)
{
    LocalMailServer server(startTls());
    QTemporaryDir dir;
    const QString path = dir.filePath("large.bin");
    {
        // The inner block closes the file before the sender reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(200LL * 1024 * 1024)); // sparse: zeros
    }
    MailMessage message = plainMessage();
    message.attachmentPath = path;
    // The test server takes its time over 280 MB of Base64 on a busy machine.
    SmtpMailSender::Options patient = trustingTheTestAuthority();
    patient.silenceLimit = 150s;

    ASSERT_EQ(sendAndWait(server.account(), message, patient).result, MailOutcome::Result::Sent);
    // The encoded mail goes through a file: this process never held the attachment whole.
    EXPECT_LT(peakMemoryKilobytes(), 200 * 1024);

    const QJsonObject attachment = server.readMail(0)["parts"].toArray()[1].toObject();
    // The size is worked out by the reader script, which runs as a process of its own.
    EXPECT_EQ(attachment["size"].toInteger(), 200LL * 1024 * 1024);
    EXPECT_EQ(attachment["fileName"].toString(), "large.bin");
}

} // namespace
