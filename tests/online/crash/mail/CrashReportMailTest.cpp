/*
 * Runs a crash reporter against a local SMTP server and reads the delivered mail back. A scripted
 * query supplies the sender's address, a callback supplies the account, and a scripted prompter
 * records any message shown instead. Sending is asynchronous, so the test waits for either a mail
 * or a message before it looks at the result.
 */
#include "online/crash/CrashFakes.h"
#include "online/mail/LocalMailServer.h"

#include "online/crash/CrashReporter.h"
#include "online/mail/SmtpMailSender.h"
#include "platform/fake/ScriptedPrompter.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A report reaches the report address through a real SMTP server as a mail with
// "bugreport.txt" attached, and nothing is saved.
TEST(CrashReportMailTest, TheReportArrivesAsAnAttachmentAtTheReportAddress)
{
    LocalMailServer server(startTls());
    // The port stays 0 when the server script printed nothing in time.
    ASSERT_NE(server.port(), 0);
    const MailAccount account = server.account();

    QTemporaryDir settingsFolder;
    SettingsStore settings;
    settings.write(SettingKeys::Pass, account.password);
    ScriptedInputQuery query;
    // The expected text below is built with this same address, so the digests match only if the
    // answer reached the report.
    query.answers << QStringLiteral("ann@example.org");
    ScriptedPrompter prompter;
    SmtpMailSender::Options options;
    // The server's certificate is signed by the test authority, so the sender has to be told to
    // accept that authority.
    options.certificateAuthorities = certificates().path("ca.pem");
    SmtpMailSender sender(options);
    // Declared after the query, the prompter, the settings and the sender, so it is destroyed
    // before them.
    CrashReporter reporter(query, prompter);
    reporter.setReportAddress(QStringLiteral("reports@tucklo.test"));
    reporter.setMailSender(&sender, [account] { return account; });
    reporter.attachSettings(settings, {}, [&settingsFolder] { return settingsFolder.path(); });

    BugReport report;
    report.error = QStringLiteral("std::runtime_error escaped the handling of event Timer by QTimer");
    report.backtrace = QStringLiteral("frame one\nframe two");
    reporter.report(report);

    // A message ends the wait as well, so a failed send shows up at once with its text instead of
    // after 60 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.mails().isEmpty() || !prompter.messages.isEmpty(); }, 60000));
    ASSERT_EQ(server.mails().size(), 1) << prompter.messages.join('\n').toStdString();
    EXPECT_EQ(server.envelopeRecipients(0), QStringList{QStringLiteral("reports@tucklo.test")});
    const QJsonObject mail = server.readMail(0);
    EXPECT_EQ(mail["decoded"].toObject()["subject"].toString(), QStringLiteral("bug report"));
    const QJsonArray parts = mail["parts"].toArray();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_TRUE(parts[0].toObject()["text"].toString().contains(QStringLiteral("please find the bug report attached")));
    const QJsonObject attachment = parts[1].toObject();
    EXPECT_EQ(attachment["fileName"].toString(), QStringLiteral("bugreport.txt"));
    // The attachment is the report as it would have been saved, byte for byte.
    const QByteArray expected = BugReportText(report, QStringLiteral("ann@example.org")).toUtf8();
    // The mail reader hands over a digest and not the bytes, so the comparison is made on SHA-256
    // in lower-case hex.
    EXPECT_EQ(attachment["sha256"].toString(),
              QString::fromLatin1(QCryptographicHash::hash(expected, QCryptographicHash::Sha256).toHex()));
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_FALSE(QFile::exists(reporter.savedReportPath()));
}

} // namespace
