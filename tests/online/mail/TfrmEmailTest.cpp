/*
 * Drives the e-mail form as a user would, with a real sender and a local SMTP server behind it.
 * EmailFormFixture holds the settings, records notices and prompts, and replaces the settings
 * window and the file chooser with callbacks. A test usually stores an account, opens the form,
 * fills it and clicks Send, then compares the notices with what the server received. The account
 * has to be stored before open(), unless the test is about a missing one, because open() decides
 * from the settings whether it is complete.
 */
#include "LocalMailServer.h"

#include "online/mail/MailSettings.h"
#include "online/mail/SmtpMailSender.h"
#include "online/mail/TfrmEmail.h"
#include "platform/fake/ScriptedPrompter.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "support/CaseNames.h"
#include "support/RecordingNotices.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The form on a settings store, with the real sender and the status line and message boxes
// recorded.
class EmailFormFixture
{
public:
    // Tests that need another authority or a shorter silence limit pass their own options.
    explicit EmailFormFixture(const SmtpMailSender::Options &options = authorityOptions()) : m_sender(options) {}

    static SmtpMailSender::Options authorityOptions()
    {
        SmtpMailSender::Options options;
        options.certificateAuthorities = certificates().path("ca.pem");
        options.silenceLimit = 10s;
        return options;
    }

    // Writes the login that the test server accepts, with its current port. A test that wants a
    // wrong password overwrites Pass afterwards.
    void useAccountOf(const LocalMailServer &server)
    {
        settings.write(SettingKeys::Name, "Form Tester");
        settings.write(SettingKeys::Email, "sender@example.org");
        settings.write(SettingKeys::Pass, "secret");
        settings.write(SettingKeys::Server, "127.0.0.1");
        settings.write(SettingKeys::Port, server.port());
        settings.write(SettingKeys::SSL, true);
    }

    TfrmEmail *open(const QString &address)
    {
        // The callbacks capture this, so they read chosenFile and completeSettings when the form
        // calls them and not when it is opened. Both can still be set after open().
        TfrmEmail::Parts parts{settings,
                               [this] { return ++saves, true; },
                               notices,
                               prompter,
                               m_sender,
                               [this] {
                                   // Stands in for the settings window: it counts the visit, then
                                   // lets the test fill in the account. Calling an empty
                                   // std::function would throw, hence the check.
                                   ++settingsOpened;
                                   if (completeSettings)
                                       completeSettings();
                               },
                               [this](const QString &) { return chosenFile; }};
        // A form from an earlier call is deleted here, so pointers to its controls become invalid.
        form.reset(TfrmEmail::CreateEmail(parts, address, MailAccount::fromSettings(settings).isComplete()));
        form->show();
        return form.get();
    }

    template <typename Control>
    Control *control(const char *name) const
    {
        // Gives null when no child has both this object name and this type, so renaming a control
        // in the form breaks the tests that look it up.
        return form->findChild<Control *>(QLatin1String(name));
    }

    // Also replaces the address that open() has put into the To box.
    void fill(const QString &to, const QString &subject, const QString &message)
    {
        control<QLineEdit>("txtTo")->setText(to);
        control<QLineEdit>("txtSubject")->setText(subject);
        control<QPlainTextEdit>("mMessage")->setPlainText(message);
    }

    // Clicks Send and waits until the form is ready again.
    void send()
    {
        // When the form rejects its fields, no send starts and the wait ends at once. Otherwise it
        // lasts until the sender has answered.
        QTest::mouseClick(control<QPushButton>("btnSend"), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([this] { return !form->isSending(); }, 60000));
    }

    SettingsStore settings;
    RecordingNotices notices;
    ScriptedPrompter prompter;
    int saves = 0;
    int settingsOpened = 0;
    // Run when the form asks for the settings. Left empty, the request is only counted.
    std::function<void()> completeSettings;
    // The path that the file chooser returns when the form asks for one.
    QString chosenFile;
    std::unique_ptr<TfrmEmail> form;

private:
    SmtpMailSender m_sender;
};

// One set of field contents, the status text expected for it and what reaches the server.
struct CheckCase
{
    const char *name;
    const char *to;
    const char *subject;
    const char *message;
    const char *status;
    const char *toAfterSend; // what the To box shows afterwards
    QStringList delivered;   // the envelope recipients of the one mail sent, none when empty
};

// Blanks and line breaks alone count as an empty field. Each semicolon becomes one comma, so
// "a;;b" turns into "a,,b", whose empty middle entry makes the recipients invalid. The To box
// shows the commas even when the send is rejected.
const CheckCase checkCases[] = {
    {"SemicolonsBecomeCommasAndBothReceive",
     "a@example.org;b@example.org",
     "Hi",
     "Text",
     "Email was sent successfully",
     "a@example.org,b@example.org",
     {"a@example.org", "b@example.org"}},
    {"ASubjectOfBlanksIsEmpty",
     "a@example.org",
     "   ",
     "Text",
     "Please fill all relevant fields before sending",
     "a@example.org",
     {}},
    {"AnEmptyMessage",
     "a@example.org",
     "Hi",
     " \n ",
     "Please fill all relevant fields before sending",
     "a@example.org",
     {}},
    {"TheSecondEntryNoAddress",
     "a@example.org; nobody",
     "Hi",
     "Text",
     "Invalid recipients",
     "a@example.org, nobody",
     {}},
    {"AnEmptyEntryBetweenSemicolons",
     "a@example.org;;b@example.org",
     "Hi",
     "Text",
     "Invalid recipients",
     "a@example.org,,b@example.org",
     {}},
};

class EmailFormCheckTest : public ::testing::TestWithParam<CheckCase>
{};

TEST_P(EmailFormCheckTest, SendChecksTheFieldsAndTheRecipientsFirst)
{
    const CheckCase &c = GetParam();
    LocalMailServer server(startTls());
    EmailFormFixture fixture;
    fixture.useAccountOf(server);
    fixture.open("a@example.org");
    fixture.fill(QString::fromUtf8(c.to), QString::fromUtf8(c.subject), QString::fromUtf8(c.message));

    fixture.send();

    // Comparing the whole list also rules out a second notice.
    EXPECT_EQ(fixture.notices.told, QStringList{QString::fromUtf8(c.status)});
    EXPECT_EQ(fixture.control<QLineEdit>("txtTo")->text(), QString::fromUtf8(c.toAfterSend));
    if (c.delivered.isEmpty()) {
        // An empty log means that not even a login was tried, so the check came before the
        // sending.
        EXPECT_TRUE(server.dialogue().isEmpty()) << server.dialogue().join('\n').toStdString();
    } else {
        ASSERT_EQ(server.mails().size(), 1);
        EXPECT_EQ(server.envelopeRecipients(0), c.delivered);
    }
}

INSTANTIATE_TEST_SUITE_P(Checks, EmailFormCheckTest, ::testing::ValuesIn(checkCases), caseName);

TEST(EmailFormTest, TheChosenAttachmentAndTheAccountReachTheRecipient)
{
    LocalMailServer server(startTls());
    EmailFormFixture fixture;
    fixture.useAccountOf(server);
    QTemporaryDir dir;
    fixture.chosenFile = dir.filePath("notes.txt");
    QFile file(fixture.chosenFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("attached bytes");
    // Closing writes out the buffered bytes before the sender opens the file by its path.
    file.close();
    fixture.open("friend@example.org");
    EXPECT_EQ(fixture.control<QLineEdit>("txtFrom")->text(), "Form Tester <sender@example.org>");

    QTest::mouseClick(fixture.control<QToolButton>("beAttachmentButton"), Qt::LeftButton);
    EXPECT_EQ(fixture.control<QLineEdit>("beAttachment")->text(), fixture.chosenFile);
    fixture.fill("friend@example.org", "Notes", "See the file");
    fixture.send();

    EXPECT_EQ(fixture.notices.told, QStringList{"Email was sent successfully"});
    ASSERT_EQ(server.mails().size(), 1);
    const QJsonObject mail = server.readMail(0);
    // A mail program may put the display name in quotes, so they are removed before comparing.
    EXPECT_EQ(mail["decoded"].toObject()["from"].toString().remove('"'), "Form Tester <sender@example.org>");
    EXPECT_EQ(mail["contentType"].toString(), "multipart/mixed");
    EXPECT_EQ(mail["parts"].toArray()[1].toObject()["fileName"].toString(), "notes.txt");
    // The form stays filled for another attempt.
    EXPECT_EQ(fixture.control<QLineEdit>("txtSubject")->text(), "Notes");
    EXPECT_TRUE(fixture.control<QPushButton>("btnSend")->isEnabled());
}

TEST(EmailFormTest, WithoutAnAccountTheLinkLeadsToTheSettingsAndThenSendWorks)
{
    LocalMailServer server(startTls());
    EmailFormFixture fixture;
    // Runs later, inside the key press that follows the link, so the account does not exist yet
    // when the form opens.
    fixture.completeSettings = [&] { fixture.useAccountOf(server); };
    fixture.open("friend@example.org");
    auto *send = fixture.control<QPushButton>("btnSend");
    auto *link = fixture.control<QPushButton>("lblNoEmail");
    EXPECT_FALSE(send->isEnabled());
    EXPECT_TRUE(link->isVisible());
    EXPECT_EQ(fixture.control<QLineEdit>("txtFrom")->text(), "Sent By Tucklo <>");

    // From the keyboard: Tab from the message passes the disabled Send and lands on the link,
    // and Space follows it.
    fixture.form->activateWindow();
    // Keyboard focus belongs to the active window, so without this wait focusWidget() could be
    // null.
    ASSERT_TRUE(QTest::qWaitForWindowActive(fixture.form.get()));
    auto *message = fixture.control<QPlainTextEdit>("mMessage");
    message->setFocus(Qt::TabFocusReason);
    // A QPlainTextEdit inserts a tab character by default, so this also checks that Tab moves the
    // focus here.
    QTest::keyClick(message, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), link);
    QTest::keyClick(link, Qt::Key_Space);

    EXPECT_EQ(fixture.settingsOpened, 1);
    // The form has to look at the settings again after the callback, because its state from
    // opening said that there was no account.
    EXPECT_TRUE(send->isEnabled());
    EXPECT_FALSE(link->isVisible());
    EXPECT_EQ(fixture.control<QLineEdit>("txtFrom")->text(), "Form Tester <sender@example.org>");
    fixture.fill("friend@example.org", "Hi", "Text");
    fixture.send();
    EXPECT_EQ(server.mails().size(), 1);
}

// A failure the server can cause, and where the form is expected to report it.
struct OutcomeCase
{
    const char *name;
    QStringList refusedRecipients;
    const char *password;
    // Texts expected on the status line.
    QStringList status;
    // Texts expected in message boxes.
    QStringList messages;
};

// A refusal during the mail goes to a message box with the server's reply, while a failed login
// goes to the status line. The other list is empty in each case, so a report in both places fails.
const OutcomeCase outcomeCases[] = {
    {"ARefusedRecipientShowsTheServersReply",
     {"friend@example.org"},
     "secret",
     {},
     {"Error: 550 5.1.1 <friend@example.org>: Recipient unknown"}},
    {"AFailedLoginIsTold", {}, "wrong", {"Could not login to mail server"}, {}},
};

class EmailFormOutcomeTest : public ::testing::TestWithParam<OutcomeCase>
{};

TEST_P(EmailFormOutcomeTest, AFailureIsReportedAndTheFormStaysReady)
{
    const OutcomeCase &c = GetParam();
    LocalMailServer::Setup setup = startTls();
    setup.refusedRecipients = c.refusedRecipients;
    LocalMailServer server(setup);
    EmailFormFixture fixture;
    fixture.useAccountOf(server);
    // Comes after useAccountOf(), which has just stored the accepted password.
    fixture.settings.write(SettingKeys::Pass, QString::fromUtf8(c.password));
    fixture.open("friend@example.org");
    fixture.fill("friend@example.org", "Hi", "Text");

    fixture.send();

    EXPECT_EQ(fixture.notices.told, c.status);
    EXPECT_EQ(fixture.prompter.messages, c.messages);
    EXPECT_TRUE(server.mails().isEmpty());
    EXPECT_EQ(fixture.control<QLineEdit>("txtSubject")->text(), "Hi");
    EXPECT_TRUE(fixture.control<QPushButton>("btnSend")->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Outcomes, EmailFormOutcomeTest, ::testing::ValuesIn(outcomeCases), caseName);

// The user's answer to the certificate question and what follows from it.
struct TrustCase
{
    const char *name;
    Prompter::Button answer;
    // Both the number of mails expected and, as a condition, whether the fingerprint should have
    // been stored.
    int delivered;
    const char *status;
};

const TrustCase trustCases[] = {
    {"TrustedTheMailGoes", Prompter::Button::Yes, 1, "Email was sent successfully"},
    {"NotTrustedNothingGoes", Prompter::Button::No, 0, "Could not login to mail server"},
};

class EmailFormTrustTest : public ::testing::TestWithParam<TrustCase>
{};

TEST_P(EmailFormTrustTest, ASelfSignedServerAsksToTrustItsCertificate)
{
    const TrustCase &c = GetParam();
    LocalMailServer::Setup setup;
    setup.certificate = certificates().path("self.pem");
    setup.key = certificates().path("self.key");
    LocalMailServer server(setup);
    // No authority is named here, and the certificate is self-signed, so trust can only come from
    // the user's answer.
    SmtpMailSender::Options systemAuthorities;
    systemAuthorities.silenceLimit = 10s;
    EmailFormFixture fixture(systemAuthorities);
    fixture.useAccountOf(server);
    // Queued ahead because the question comes up while the send is running.
    fixture.prompter.answers.enqueue(c.answer);
    fixture.open("friend@example.org");
    fixture.fill("friend@example.org", "Hi", "Text");

    // The notice may come later than the end of the first attempt, so it is waited for separately.
    fixture.send();
    (void)QTest::qWaitFor([&] { return !fixture.notices.told.isEmpty(); }, 20000);

    ASSERT_EQ(fixture.prompter.questions.size(), 1);
    const QString fingerprint = certificates().fingerprint("self.pem");
    // remove() takes the colons out of the recorded question itself. With the case ignored as
    // well, "AB:CD" in the question matches "abcd" from fingerprint().
    EXPECT_TRUE(fixture.prompter.questions[0].remove(':').contains(fingerprint, Qt::CaseInsensitive));
    EXPECT_EQ(fixture.notices.told, QStringList{c.status});
    EXPECT_EQ(server.mails().size(), c.delivered);
    // The fingerprint is stored only after a Yes, so a No leaves nothing behind that would accept
    // the server next time.
    EXPECT_EQ(fixture.settings.read(MailSettings::TrustedCertificate), c.delivered ? fingerprint : QString());
}

INSTANTIATE_TEST_SUITE_P(Trust, EmailFormTrustTest, ::testing::ValuesIn(trustCases), caseName);

TEST(EmailFormTest, WhileTheServerIsSilentTheFormIsBusyAndComesBack)
{
    LocalMailServer::Setup setup;
    setup.silent = true;
    LocalMailServer server(setup);
    SmtpMailSender::Options options = EmailFormFixture::authorityOptions();
    // Short enough for the test, but long enough to look at the busy state before the send gives
    // up.
    options.silenceLimit = 2s;
    EmailFormFixture fixture(options);
    fixture.useAccountOf(server);
    fixture.open("friend@example.org");
    fixture.fill("friend@example.org", "Hi", "Text");
    auto *send = fixture.control<QPushButton>("btnSend");

    // Clicked directly, because the fixture's send() would return only after the busy state is
    // over.
    QTest::mouseClick(send, Qt::LeftButton);
    EXPECT_FALSE(send->isEnabled());
    // Null when no override cursor is set, so the test has to stop here before reading its shape.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // The window keeps working meanwhile.
    fixture.control<QLineEdit>("txtSubject")->setText("Still typing");

    // 15 seconds leave ample room above the 2-second limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return send->isEnabled(); }, 15000));
    // Qt keeps override cursors on a stack, so null shows that each one set was also restored.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(fixture.notices.told, QStringList{"Could not login to mail server"});
}

} // namespace
