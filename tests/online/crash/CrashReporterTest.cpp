/*
 * Throws errors out of event handlers and checks what the crash reporter asks, saves and mails.
 * ReportingApplication catches the error and hands a BugReport to the installed handler, which
 * passes it to a CrashReporter. The reporter asks for an address through the scripted query, then
 * mails the report or saves it as bugreport.txt in the settings folder. The error handler belongs
 * to the application and outlives a single test, so the fixture installs it and takes it away
 * again.
 */
#include "CrashFakes.h"

#include "common/TuckloError.h"
#include "online/crash/CrashReporter.h"
#include "online/crash/ReportingApplication.h"
#include "platform/fake/FakeDataProtector.h"
#include "platform/fake/ScriptedPrompter.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include <QKeyEvent>
#include <QProgressDialog>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Used as the message of the thrown errors, so a report that quoted an error's message would
// contain it and fail expectNoPrivateData.
const QString ItemText = QStringLiteral("Dear Ann, the door code is 4711");
const QString Password = QStringLiteral("pa55-w0rd-never-shown");
const QString ServerName = QStringLiteral("mail.private-server.test");
const QString StoredAddress = QStringLiteral("stored@example.org");
// Finds the box among the application's top-level windows, since the reporter gives the test no
// pointer to it. Hidden boxes do not count, and the result is null when none is visible.
QProgressDialog *visibleProgressBox()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QProgressDialog *>(window); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// Compared in full with the prompt, so a change to the program's wording or its line break has to
// be made here too.
const QString Question = QStringLiteral(
    "Oops, an error occured. Do you want to send us the bug report?\r\nPlease enter your email so we can contact you");

// A program whose settings hold an address, a password and a server, with the crash
// reporter taking the errors that escape event handlers.
class CrashReportTest : public ::testing::Test
{
protected:
    // The folder is made and the settings are filled before the reporter is attached. The error
    // handler comes last, when the reporter has all it needs to deal with an error.
    CrashReportTest()
    {
        QDir().mkpath(settingsFolder());
        settings.write(SettingKeys::Email, StoredAddress);
        settings.write(SettingKeys::Pass, Password);
        settings.write(SettingKeys::Server, ServerName);
        // Passes the store, a function that saves it and one that names the folder. Tests that
        // build their own reporter pass an empty save function instead.
        reporter.attachSettings(
            settings, [this] { return SaveSettings(settingsFolder(), settings, protector, prompter); },
            [this] { return settingsFolder(); });
        application().setErrorHandler([this](const BugReport &report) { reporter.report(report); });
    }
    // The application lives on after the fixture, and the handler captures this, so it must go
    // before the members do. This also drops a handler that a test has put in its place.
    ~CrashReportTest() override { application().setErrorHandler({}); }

    // The cast is unchecked. It holds because this test program's own main creates a
    // ReportingApplication.
    static ReportingApplication &application() { return *static_cast<ReportingApplication *>(qApp); }

    QString settingsFolder() const { return m_folder.path() + QStringLiteral("/settings/"); }
    QString savedReport() const { return settingsFolder() + QStringLiteral("bugreport.txt"); }
    // A missing file gives an empty text, so the checks on its content fail with a message and
    // need no test for existence first.
    QString savedReportText() const
    {
        QFile file(savedReport());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Throws from a timer's slot, as a failing handler of the program would, and waits until
    // the event loop has passed it and still runs.
    template <typename Thrower>
    void throwFromEventHandler(Thrower thrower)
    {
        // The flag is set before thrower runs, because nothing after the throw is reached. The
        // second timer fires only if the event loop survived the error. A failing ASSERT leaves
        // just this helper, and the calling test goes on.
        bool thrown = false;
        QTimer::singleShot(0, qApp, [&thrown, thrower] {
            thrown = true;
            thrower();
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return thrown; }, 5000));
        bool goesOn = false;
        QTimer::singleShot(0, qApp, [&goesOn] { goesOn = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return goesOn; }, 5000)) << "the event loop stopped";
    }
    void throwItemText()
    {
        throwFromEventHandler([] { throw std::runtime_error(ItemText.toStdString()); });
    }

    // StoredAddress is not among the secrets, because the report carries the entered address in
    // its Email line.
    void expectNoPrivateData(const QString &text)
    {
        for (const QString &secret : {ItemText, Password, ServerName})
            EXPECT_FALSE(text.contains(secret)) << text.toStdString();
    }

    SettingsStore settings;
    FakeDataProtector protector;
    ScriptedPrompter prompter;
    ScriptedInputQuery query;
    // Declared after query and prompter because it is built from them. Members are destroyed in
    // reverse order, so both outlive it.
    CrashReporter reporter{query, prompter};

private:
    // A new folder for each test, removed with the fixture, so no saved report or settings file
    // carries over.
    QTemporaryDir m_folder;
};

// No mail sender is set, so the report can only be saved. The user is offered the stored address,
// and the message says that sending did not work.
TEST_F(CrashReportTest, AnErrorInAnEventHandlerIsAskedAboutAndSavedWithoutAnAccount)
{
    query.answers << StoredAddress;
    throwItemText();

    ASSERT_EQ(query.shown.size(), 1);
    EXPECT_EQ(query.shown[0].caption, QStringLiteral("Tucklo"));
    EXPECT_EQ(query.shown[0].prompt, Question);
    EXPECT_EQ(query.shown[0].value, StoredAddress);
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("Sorry, sending the bug report didn't work.")});

    // The version is spelled out here, so raising the program's version means changing this text
    // as well.
    const QString report = savedReportText();
    EXPECT_TRUE(report.startsWith(QStringLiteral("application version: 2.4.0 ") + QSysInfo::buildCpuArchitecture()
                                  + QStringLiteral("\nEmail: ") + StoredAddress + QLatin1Char('\n')))
        << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("error: std::runtime_error escaped the handling of event ")))
        << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("backtrace:\n"))) << report.toStdString();
    expectNoPrivateData(report);
}

// Covers a standard exception, the program's own class and a thrown int, which has no message at
// all. The type name must appear in the report, while the message and the path in it must not.
TEST_F(CrashReportTest, TheReportNamesTheKindOfErrorNeverItsMessage)
{
    const struct
    {
        const char *name;
        std::function<void()> thrower;
        QString kind;
    } cases[] = {
        {"runtime_error", [] { throw std::runtime_error(ItemText.toStdString()); }, "std::runtime_error"},
        {"program error", [] { throw TuckloError(QStringLiteral("Cannot copy /home/ann/") + ItemText); },
         "TuckloError"},
        {"no exception class", [] { throw 42; }, "int"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A reporter offers the same error only once, so each case gets its own and cannot be
        // silenced by an earlier one.
        CrashReporter fresh(query, prompter);
        fresh.attachSettings(settings, {}, [this] { return settingsFolder(); });
        application().setErrorHandler([&fresh](const BugReport &report) { fresh.report(report); });
        // With an empty queue the query would cancel, and no report would be saved to look at.
        query.answers << StoredAddress;
        // A report left by the case before could otherwise satisfy the checks of this one.
        QFile::remove(savedReport());

        throwFromEventHandler(c.thrower);

        const QString report = savedReportText();
        EXPECT_TRUE(report.contains(QStringLiteral("error: ") + c.kind + QStringLiteral(" escaped")))
            << report.toStdString();
        expectNoPrivateData(report);
    }
}

// A key press that fails, as a window's handler might.
class FailingKeys : public QWidget
{
protected:
    // The class has no Q_OBJECT, so Qt's meta object names it QWidget. That is why the report is
    // expected to say "KeyPress by QWidget".
    void keyPressEvent(QKeyEvent *) override { throw std::runtime_error(ItemText.toStdString()); }
};

TEST_F(CrashReportTest, ErrorsAreTakenFromEveryWayAnEventReachesAHandler)
{
    const struct
    {
        const char *name;
        std::function<void()> fail;
        QString event;
    } cases[] = {
        {"timer",
         [] {
             QTimer timer;
             timer.setSingleShot(true);
             QObject::connect(&timer, &QTimer::timeout, [] { throw std::runtime_error(ItemText.toStdString()); });
             timer.start(1);
             // Keeps the event loop running well past the 1 ms timeout, so the timer fires before
             // it goes out of scope.
             QTest::qWait(50);
         },
         "Timer by QTimer"},
        {"key press",
         [] {
             FailingKeys window;
             window.show();
             QTest::keyClick(&window, Qt::Key_A);
         },
         "KeyPress by QWidget"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CrashReporter fresh(query, prompter);
        fresh.attachSettings(settings, {}, [this] { return settingsFolder(); });
        application().setErrorHandler([&fresh](const BugReport &report) { fresh.report(report); });
        query.answers << StoredAddress;
        QFile::remove(savedReport());

        c.fail();

        const QString report = savedReportText();
        EXPECT_TRUE(report.contains(QStringLiteral("std::runtime_error escaped the handling of event ") + c.event))
            << report.toStdString();
        expectNoPrivateData(report);
    }
}

// The first answer is refused and comes back as the value of the second question, so the user can
// correct it rather than type it again. Only the second answer reaches the report.
TEST_F(CrashReportTest, AnEnteredTextThatIsNoAddressIsAskedAgainAsEntered)
{
    query.answers << QStringLiteral("ann at home") << QStringLiteral("ann@example.org");
    throwItemText();

    ASSERT_EQ(query.shown.size(), 2);
    EXPECT_EQ(query.shown[1].value, QStringLiteral("ann at home"));
    EXPECT_TRUE(savedReportText().contains(QStringLiteral("Email: ann@example.org\n")));
}

TEST_F(CrashReportTest, CancellingSavesAndSaysNothingAndTheProgramGoesOn)
{
    query.answers << std::nullopt;
    throwItemText(); // fails if the event loop stopped

    EXPECT_EQ(query.shown.size(), 1);
    EXPECT_FALSE(QFile::exists(savedReport()));
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_EQ(settings.read(SettingKeys::Email), StoredAddress);
}

// The repeated error uses up no answer, so two cancels are enough for three errors. The last error
// differs in type, message and place at once, so the test does not tell which of them makes it a
// new one.
TEST_F(CrashReportTest, TheSameErrorIsOfferedOnceAndAnotherOneAgain)
{
    query.answers << std::nullopt << std::nullopt;
    throwItemText();
    throwItemText();
    EXPECT_EQ(query.shown.size(), 1);

    throwFromEventHandler([] { throw std::logic_error("other"); });
    EXPECT_EQ(query.shown.size(), 2);
}

// Reads the address back from the settings file, not from the store in memory, so it passes only
// if the save function given to attachSettings has run. The address is expected under two keys,
// one for the reports and one in the mail section.
TEST_F(CrashReportTest, TheEnteredAddressIsKeptForTheNextReportAndForMail)
{
    query.answers << QStringLiteral("new@example.org") << std::nullopt;
    throwItemText();

    SettingsStore saved;
    loadSettingsInto(saved, settingsFolder() + QStringLiteral("QuillonSettings.stm"), protector);
    EXPECT_EQ(saved.read(SettingKeys::Email), QStringLiteral("new@example.org"));
    EXPECT_EQ(saved.readString(SettingSections::Email, QStringLiteral("email"), QString()),
              QStringLiteral("new@example.org"));

    // Has to be a different error, because the first one would not be offered a second time.
    throwFromEventHandler([] { throw std::logic_error("other"); });
    ASSERT_EQ(query.shown.size(), 2);
    EXPECT_EQ(query.shown[1].value, QStringLiteral("new@example.org"));
}

// Sent leaves no file and shows no message. LoginFailed and Refused both leave the saved report
// and show one message.
TEST_F(CrashReportTest, WithACompleteAccountTheReportIsMailedAndSavedOnlyWhenSendingFails)
{
    const struct
    {
        MailOutcome::Result outcome;
        bool saved;
    } cases[] = {{MailOutcome::Result::Sent, false},
                 {MailOutcome::Result::LoginFailed, true},
                 {MailOutcome::Result::Refused, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.outcome));
        // Declared before the reporter that gets its address, so it is destroyed after it.
        HeldMailSender sender;
        CrashReporter fresh(query, prompter);
        fresh.setReportAddress(QStringLiteral("reports@tucklo.test"));
        fresh.setMailSender(&sender, [] {
            MailAccount account;
            account.email = QStringLiteral("ann@example.org");
            account.server = QStringLiteral("127.0.0.1");
            account.name = QStringLiteral("Ann");
            return account;
        });
        fresh.attachSettings(settings, {}, [this] { return settingsFolder(); });
        application().setErrorHandler([&fresh](const BugReport &report) { fresh.report(report); });
        query.answers << StoredAddress;
        // The prompter is shared by all cases, and the message count at the end is meant for one
        // case alone.
        prompter.messages.clear();
        QFile::remove(savedReport());

        // Returns while the mail is still unanswered, since the sender only keeps the callback.
        // The checks that follow see the state during sending.
        throwItemText();

        ASSERT_EQ(sender.sent.size(), 1);
        const HeldMailSender::Sent &mail = sender.sent[0];
        EXPECT_EQ(mail.message.subject, QStringLiteral("bug report"));
        EXPECT_EQ(mail.message.body, QStringLiteral("please find the bug report attached"));
        EXPECT_EQ(mail.message.recipients, QStringList{QStringLiteral("reports@tucklo.test")});
        // The sender comes from the mail account, while the Email line in the attachment holds the
        // address entered in the query. The two differ here, so a mix-up would show.
        EXPECT_EQ(mail.message.senderText, QStringLiteral("Ann <ann@example.org>"));
        EXPECT_EQ(mail.attachmentName, QStringLiteral("bugreport.txt"));
        EXPECT_TRUE(mail.attachment.contains("Email: stored@example.org\n"));
        expectNoPrivateData(QString::fromUtf8(mail.attachment));

        const QProgressDialog *progress = visibleProgressBox();
        ASSERT_NE(progress, nullptr) << "no progress box while sending";
        EXPECT_EQ(progress->windowTitle(), QStringLiteral("Sending bug report..."));
        EXPECT_TRUE(prompter.messages.isEmpty());

        // Runs the kept callback at once with this outcome. The wait that follows gives the event
        // loop time to close the progress box.
        sender.answer(c.outcome);
        EXPECT_TRUE(QTest::qWaitFor([] { return visibleProgressBox() == nullptr; }));
        EXPECT_EQ(QFile::exists(savedReport()), c.saved);
        EXPECT_EQ(prompter.messages.size(), c.saved ? 1 : 0);
    }
}

} // namespace
