/*
 * Sends one feedback mail from end to end, with the main window and its wizard on one side and a
 * local mail server on the other. The server comes first, since its account and certificate
 * fingerprint go into the window's settings before the wizard is opened. The test then types and
 * sends as a user would, waits for the status line and reads the received mail back from the
 * server, both its envelope and its decoded headers and text.
 */
#include "app/FakeWindowServices.h"
#include "app/PortableInstall.h"
#include "app/WindowUnderTest.h"
#include "online/mail/LocalMailServer.h"

#include "BuildConfig.h"
#include "online/mail/MailSettings.h"
#include "online/wizard/TfrmWizard.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "window/MainWindowFrame.h"
#include "window/NavigationPane.h"
#include "window/TopStrip.h"

#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The feedback of the main window's wizard reaches a local mail server through the
// program's own sender: STARTTLS with a certificate the user trusted, and a login.
TEST(FeedbackDeliveryTest, TheFeedbackArrivesAtTheSupportAddressAndTheBoxEmpties)
{
    const TestCertificates certificates;
    LocalMailServer::Setup setup;
    setup.certificate = certificates.path("self.pem");
    setup.key = certificates.path("self.key");
    LocalMailServer server(setup);
    ASSERT_NE(server.port(), 0);

    FakeWindowServices desktop;
    PortableInstall install;
    install.writeSettings({}, true);
    WindowUnderTest window(install.programFolder(), desktop.services());
    ASSERT_TRUE(window->createdSuccessfully());
    SettingsStore &settings = window->session().settings();
    const MailAccount account = server.account();
    settings.write(SettingKeys::Name, account.name);
    settings.write(SettingKeys::Email, account.email);
    settings.write(SettingKeys::Pass, account.password);
    settings.write(SettingKeys::Server, account.server);
    settings.write(SettingKeys::Port, account.port);
    settings.write(SettingKeys::SSL, true);
    // The fingerprint has to belong to the certificate the server was given above, since that is
    // the one the sender meets when it connects.
    settings.write(MailSettings::TrustedCertificate, certificates.fingerprint("self.pem"));
    window->show();

    window->frame().navigation()->actions().wizard->trigger();
    ASSERT_NE(window->wizard(), nullptr);
    auto *feedback = window->wizard()->findChild<QPlainTextEdit *>(QStringLiteral("mFeedback"));
    feedback->setFocus();
    // Send is off while the box is empty, so the text has to be typed before the click.
    QTest::keyClicks(feedback, QStringLiteral("Works well for me"));
    window->wizard()->findChild<QPushButton *>(QStringLiteral("btnSend"))->click();

    const QLabel *status = window->frame().topStrip()->statusLabel();
    // Any text ends the wait, a failure's too, and the next comparison then shows which one came.
    // The event loop turns meanwhile, which the sending needs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !status->text().isEmpty(); }, 60000));
    EXPECT_EQ(status->text(), QStringLiteral("Email was sent successfully"));
    EXPECT_TRUE(feedback->toPlainText().isEmpty());
    ASSERT_EQ(server.mails().size(), 1);
    // The envelope decides where a mail is delivered and the To header is only what is displayed,
    // so both are compared.
    EXPECT_EQ(server.envelopeRecipients(0), QStringList{QString::fromUtf8(BuildConfig::SupportEmail)});
    const QJsonObject mail = server.readMail(0);
    const QJsonObject headers = mail.value(QStringLiteral("decoded")).toObject();
    EXPECT_EQ(headers.value(QStringLiteral("subject")).toString(), QStringLiteral("Feedback from Tucklo"));
    const QString from = headers.value(QStringLiteral("from")).toString();
    // The name may stand in quotes, so only its presence and the address at the end are checked.
    EXPECT_TRUE(from.contains(QStringLiteral("Tucklo Tester"))
                && from.endsWith(QStringLiteral(" <sender@example.org>")))
        << from.toStdString();
    EXPECT_EQ(headers.value(QStringLiteral("to")).toString(), QString::fromUtf8(BuildConfig::SupportEmail));
    const QJsonArray parts = mail.value(QStringLiteral("parts")).toArray();
    ASSERT_FALSE(parts.isEmpty());
    // The text part may open with a byte-order mark, which mail programs do not show.
    EXPECT_EQ(parts.first().toObject().value(QStringLiteral("text")).toString().remove(QChar(0xFEFF)).trimmed(),
              QStringLiteral("Works well for me"));
}

} // namespace
