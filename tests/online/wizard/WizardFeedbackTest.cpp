/*
 * Tests the wizard's feedback box on its own, with the mail server, the settings dialog and the
 * message boxes replaced by recorders. A test types into the box and clicks Send; the wizard hands
 * account and message to HeldMailSender, which stores them and keeps the callback until the test
 * calls answer(). Between the two the sending state can be looked at: Send is off and the busy
 * cursor is on. wizard() makes the window at its first use, so settings it should start with are
 * written before that.
 */
#include "online/mail/MailSending.h"
#include "online/wizard/TfrmWizard.h"

#include "platform/fake/ScriptedPrompter.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "support/CaseNames.h"
#include "support/RecordingNotices.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Keeps each message with its account and answers when the test says so, as a server
// far away would: the wizard waits meanwhile.
class HeldMailSender final : public MailSender
{
public:
    struct Sent
    {
        MailAccount account;
        MailMessage message;
    };

    // Only the newest callback is kept, so each send has to be answered before the next. The
    // context object is ignored: nothing here drops the callback when the wizard goes, and the
    // test that closes the wizard does not answer.
    void send(const MailAccount &account, const MailMessage &message, QObject *,
              std::function<void(const MailOutcome &)> done) override
    {
        sent.append({account, message});
        m_done = std::move(done);
    }

    void answer(MailOutcome::Result result, const QString &reply = QString())
    {
        ASSERT_TRUE(m_done) << "nothing was sent";
        MailOutcome outcome;
        outcome.result = result;
        outcome.serverReply = reply;
        // m_done is emptied before the call, so a callback that sends again can store a new one,
        // and a second answer() without a send fails at the assertion.
        std::exchange(m_done, nullptr)(outcome);
    }

    QList<Sent> sent;

private:
    std::function<void(const MailOutcome &)> m_done;
};

// The wizard alone, with an account in its settings unless a test removes it; the settings
// dialog it opens is a function that may fill the account in, as the user would.
class WizardFeedbackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Name, address and server are enough for the wizard to send; a test breaks the account by
        // blanking one of them.
        settings.write(SettingKeys::Name, QStringLiteral("Ann Lee"));
        settings.write(SettingKeys::Email, QStringLiteral("ann@example.org"));
        settings.write(SettingKeys::Server, QStringLiteral("mail.example.org"));
    }

    TfrmWizard &wizard()
    {
        if (!m_wizard) {
            m_wizard.reset(CreateWiz(TfrmWizard::Parts{.settings = settings,
                                                       .saveSettings = [] { return true; },
                                                       .followShellSource = [] {},
                                                       .openSettings =
                                                           [this](TfrmWizard::SettingsPage page) {
                                                               pagesOpened << page;
                                                               // Runs while the wizard still waits for openSettings
                                                               // to return, so what it writes is there when the
                                                               // wizard goes on.
                                                               if (whileSettingsOpen)
                                                                   whileSettingsOpen();
                                                               return true;
                                                           },
                                                       .itemCount = 3,
                                                       .search = [](const QString &) {},
                                                       .mailSender = sender,
                                                       .notices = notices,
                                                       .prompter = prompter,
                                                       .supportAddress = QStringLiteral("support@tucklo.test")},
                                     nullptr));
            m_wizard->show();
        }
        return *m_wizard;
    }
    // Any later call of wizard(), feedback() or send() would make a new window.
    void closeWizard() { m_wizard.reset(); }
    QPlainTextEdit *feedback() { return wizard().findChild<QPlainTextEdit *>(QStringLiteral("mFeedback")); }
    QPushButton *send() { return wizard().findChild<QPushButton *>(QStringLiteral("btnSend")); }

    void typeFeedback(const QString &text)
    {
        feedback()->setFocus();
        QTest::keyClicks(feedback(), text);
    }

    SettingsStore settings;
    HeldMailSender sender;
    RecordingNotices notices;
    ScriptedPrompter prompter;
    QList<TfrmWizard::SettingsPage> pagesOpened;
    std::function<void()> whileSettingsOpen;

private:
    // Declared last and so destroyed first, while the settings, sender, notices and prompter given
    // to the wizard still exist.
    std::unique_ptr<TfrmWizard> m_wizard;
};

TEST_F(WizardFeedbackTest, SendIsOnExactlyWhileTheBoxHoldsText)
{
    EXPECT_FALSE(send()->isEnabled());
    typeFeedback(QStringLiteral("ok"));
    EXPECT_TRUE(send()->isEnabled());
    // One of the two letters is left, so Send stays on; the next Backspace empties the box.
    QTest::keyClick(feedback(), Qt::Key_Backspace);
    EXPECT_TRUE(send()->isEnabled());
    QTest::keyClick(feedback(), Qt::Key_Backspace);
    EXPECT_FALSE(send()->isEnabled());
}

TEST_F(WizardFeedbackTest, TheMailGoesFromTheAccountToTheSupportAddressWithTheTextAndABusyCursor)
{
    typeFeedback(QStringLiteral("Great tool."));
    // Return becomes a line break in the box and "\n" in the mail's body.
    QTest::keyClick(feedback(), Qt::Key_Return);
    QTest::keyClicks(feedback(), QStringLiteral("Thanks"));
    send()->click();

    ASSERT_EQ(sender.sent.size(), 1);
    const MailMessage &message = sender.sent.first().message;
    EXPECT_EQ(message.subject, QStringLiteral("Feedback from Tucklo"));
    EXPECT_EQ(message.senderText, QStringLiteral("Ann Lee <ann@example.org>"));
    EXPECT_EQ(message.recipients, QStringList{QStringLiteral("support@tucklo.test")});
    EXPECT_EQ(message.body, QStringLiteral("Great tool.\nThanks"));
    EXPECT_TRUE(message.attachmentPath.isEmpty());
    EXPECT_EQ(sender.sent.first().account.server, QStringLiteral("mail.example.org"));
    EXPECT_TRUE(pagesOpened.isEmpty()) << "a complete account needs no settings";

    EXPECT_FALSE(send()->isEnabled()) << "one send at a time";
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    sender.answer(MailOutcome::Result::Sent);
    // Override cursors form a stack, and nullptr means that it is empty: whatever was set has been
    // restored.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// An empty status or message means that nothing may be told in that place; reply is what the
// server is made to say.
struct OutcomeCase
{
    const char *name;
    MailOutcome::Result result;
    QString reply;
    QString status;  // on the status line
    QString message; // in a message box
    bool textKept;
};

// Only the failed login keeps the text. A refused mail empties the box as a sent one does, and its
// reply "550 no such user" is shown after "Error: ".
const OutcomeCase outcomeCases[] = {
    {"SentEmptiesTheBox", MailOutcome::Result::Sent, {}, QStringLiteral("Email was sent successfully"), {}, false},
    {"AFailedLoginKeepsTheText",
     MailOutcome::Result::LoginFailed,
     {},
     QStringLiteral("Could not login to mail server"),
     {},
     true},
    {"ARefusalShowsTheServersReply",
     MailOutcome::Result::Refused,
     QStringLiteral("550 no such user"),
     {},
     QStringLiteral("Error: 550 no such user"),
     false},
};

// GoogleTest finds this function by the argument's type, so it has to stand in the same namespace
// as OutcomeCase; without it a failing case would be printed as raw bytes.
void PrintTo(const OutcomeCase &c, std::ostream *out)
{
    *out << c.name;
}

// WithParamInterface adds only the parameter; TestWithParam would bring in a second Test base
// beside the fixture's.
class WizardFeedbackOutcomeTest : public WizardFeedbackTest, public ::testing::WithParamInterface<OutcomeCase>
{};

TEST_P(WizardFeedbackOutcomeTest, IsToldAndTheBoxFollows)
{
    const OutcomeCase &c = GetParam();
    typeFeedback(QStringLiteral("hello"));
    send()->click();
    sender.answer(c.result, c.reply);

    EXPECT_EQ(notices.told, c.status.isEmpty() ? QStringList() : QStringList{c.status});
    EXPECT_EQ(prompter.messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
    EXPECT_EQ(feedback()->toPlainText(), c.textKept ? QStringLiteral("hello") : QString());
    EXPECT_EQ(send()->isEnabled(), c.textKept) << "Send follows the box again";
}

INSTANTIATE_TEST_SUITE_P(Outcomes, WizardFeedbackOutcomeTest, ::testing::ValuesIn(outcomeCases), caseName);

TEST_F(WizardFeedbackTest, WithoutAnAccountTheEmailSettingsComeFirstAndNothingGoesWhenTheyStayEmpty)
{
    // Spaces alone count as no server.
    settings.write(SettingKeys::Server, QStringLiteral("  "));
    typeFeedback(QStringLiteral("hello"));
    send()->click();

    EXPECT_EQ(pagesOpened, QList{TfrmWizard::SettingsPage::Email});
    EXPECT_TRUE(sender.sent.isEmpty());
    EXPECT_FALSE(send()->isEnabled()) << "off until the next key";
    EXPECT_EQ(feedback()->toPlainText(), QStringLiteral("hello"));
    // End changes no text, so it is the key itself that switches Send on again.
    QTest::keyClick(feedback(), Qt::Key_End);
    EXPECT_TRUE(send()->isEnabled());
}

TEST_F(WizardFeedbackTest, AnAccountFilledInOnTheEmailPageSendsAtOnce)
{
    settings.write(SettingKeys::Email, QString());
    // The account is read again after the dialog, so the mail carries the new address without a
    // second click.
    whileSettingsOpen = [this] { settings.write(SettingKeys::Email, QStringLiteral("new@example.org")); };
    typeFeedback(QStringLiteral("hello"));
    send()->click();

    EXPECT_EQ(pagesOpened, QList{TfrmWizard::SettingsPage::Email});
    ASSERT_EQ(sender.sent.size(), 1);
    EXPECT_EQ(sender.sent.first().message.senderText, QStringLiteral("Ann Lee <new@example.org>"));
}

TEST_F(WizardFeedbackTest, AWizardClosedWhileSendingLeavesNoBusyCursor)
{
    typeFeedback(QStringLiteral("hello"));
    send()->click();
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    // The override cursor belongs to the whole application, so one left behind would stay on after
    // the wizard is gone.
    closeWizard(); // another view was chosen before the server answered
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
