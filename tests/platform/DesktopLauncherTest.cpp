/*
 * Checks how files and addresses are handed to other programs on Linux: how an Exec line becomes a
 * command, how the default application is chosen, and how xdg-open, an application or an editor is
 * started. The fixture builds a small desktop in a temporary folder and points the XDG variables
 * and PATH to it. Shell scripts on that PATH stand for the programs; they either log their
 * arguments or end with a chosen exit status. A test can so compare what was started, and what the
 * launcher reports through its callback.
 */
#include "platform/linux/DesktopEntry.h"
#include "platform/linux/MimeApplications.h"
#include "platform/linux/XdgDesktopLauncher.h"

#include "support/TestEnvironment.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>
#include <optional>

#include <gtest/gtest.h>

namespace {

// An Exec line and the command it should give. No value means that the line is refused, which is
// different from a command with an empty argument list.
struct ExecCase
{
    const char *name;
    QString exec;
    std::optional<QStringList> command; // for the targets below
};

TEST(DesktopEntry, ExecBecomesProgramAndArguments)
{
    DesktopEntry entry;
    entry.name = QStringLiteral("Editor");
    entry.icon = QStringLiteral("accessories-text-editor");
    entry.path = QStringLiteral("/usr/share/applications/editor.desktop");
    // The folder has a space in its name, so the cases also show that a target stays a single
    // argument. In the URL form the space becomes %20.
    const QString file = QStringLiteral("/tmp/a b/notes.log");
    const QString fileUrl = QStringLiteral("file:///tmp/a%20b/notes.log");
    // In the case with escapes the line reads sh -c "echo \"\$HOME\"" %f once C++ has taken its
    // own backslashes, and the quoted part becomes the one argument echo "$HOME". %i gives two
    // arguments, --icon and the icon's name, while the deprecated %d gives none and %% a single
    // percent sign.
    const ExecCase cases[] = {
        {"file code", QStringLiteral("kate -b %f"), QStringList{"kate", "-b", file}},
        {"url code gives a file URL", QStringLiteral("gedit %U"), QStringList{"gedit", fileUrl}},
        {"no code: the target is appended", QStringLiteral("mousepad"), QStringList{"mousepad", file}},
        {"quoted program", QStringLiteral("\"/opt/My Editor/edit\" --new %F"),
         QStringList{"/opt/My Editor/edit", "--new", file}},
        {"escapes inside quotes", QStringLiteral("sh -c \"echo \\\"\\$HOME\\\"\" %f"),
         QStringList{"sh", "-c", "echo \"$HOME\"", file}},
        {"icon, name and file", QStringLiteral("app %i %c %k %f"),
         QStringList{"app", "--icon", "accessories-text-editor", "Editor", "/usr/share/applications/editor.desktop",
                     file}},
        {"percent and deprecated codes", QStringLiteral("app --rate=100%% %d %f"),
         QStringList{"app", "--rate=100%", file}},
        {"unclosed quote", QStringLiteral("app \"%f"), std::nullopt},
        {"empty", QString(), std::nullopt},
    };
    for (const ExecCase &c : cases) {
        SCOPED_TRACE(c.name);
        entry.exec = c.exec;
        EXPECT_EQ(entry.commandLine({file}), c.command);
    }
}

// XDG folders, PATH and the desktop's name of the test's own; restored afterwards.
class DesktopFixture : public ::testing::Test
{
protected:
    DesktopFixture()
    {
        // The old values are taken before the first qputenv() below; later the test's own values
        // would be saved and restored instead.
        for (const char *name : variables)
            m_saved.append({name, qgetenv(name)});
        qputenv("XDG_CONFIG_HOME", path("config").toUtf8());
        qputenv("XDG_CONFIG_DIRS", path("etc-xdg").toUtf8());
        qputenv("XDG_DATA_HOME", path("data").toUtf8());
        // The system's MIME database stays in sight, its applications do not.
        QDir().mkpath(path("system"));
        QFile::link(QStringLiteral("/usr/share/mime"), path("system/mime"));
        qputenv("XDG_DATA_DIRS", (path("usr-share") + QLatin1Char(':') + path("system")).toUtf8());
        // The name of the desktop's own list is made from an entry of this variable in lower case:
        // Test leads to test-mimeapps.list, which a test below writes.
        qputenv("XDG_CURRENT_DESKTOP", "Test:Other");
        // The test's folder comes first, so that its scripts win over installed programs of the
        // same name. The system folders have to follow, because the scripts call mv and sleep.
        qputenv("PATH", (path("bin") + ":/usr/bin:/bin").toUtf8());
    }
    ~DesktopFixture() override
    {
        // qgetenv() gives a null value for a variable that was not set. Such a variable is removed
        // again, since an empty one could mean something else to the tests that follow.
        for (const auto &[name, value] : m_saved)
            value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }

    QString path(const QString &relative) const { return m_root.path() + QLatin1Char('/') + relative; }

    void write(const QString &relative, const QByteArray &bytes) const
    {
        TestEnvironment::writeFile(path(relative), bytes);
    }

    // Writes a minimal desktop file whose file name is the application's id. `extra` lands in the
    // same group after the Exec line, so it has to consist of whole lines such as
    // "Terminal=true\n".
    void application(const QString &folder, const QString &id, const QByteArray &exec,
                     const QByteArray &extra = {}) const
    {
        write(folder + QStringLiteral("/applications/") + id,
              "[Desktop Entry]\nType=Application\nName=" + id.toUtf8() + "\nExec=" + exec + "\n" + extra);
    }

    // A program on PATH that writes its arguments, one a line, to a log of its own name.
    QString recordingProgram(const QString &name) const
    {
        const QString log = path(name + QStringLiteral(".log"));
        // The arguments go to a .part file that gets its final name only when it is complete.
        // argumentsIn() waits for the final name and so cannot read a log that is half written.
        write(QStringLiteral("bin/") + name,
              "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + log.toUtf8() + ".part' && mv '" + log.toUtf8() + ".part' '"
                  + log.toUtf8() + "'\n");
        // Without the execute permission the script could not be started from PATH.
        QFile::setPermissions(path(QStringLiteral("bin/") + name),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return log;
    }

    // A program on PATH that answers after a pause with this exit status.
    void answeringProgram(const QString &name, int exitStatus) const
    {
        // The pause of 300 ms is longer than the 250 ms which the exit status test allows for the
        // call itself, so a launcher that waited for the program would be noticed.
        write(QStringLiteral("bin/") + name, "#!/bin/sh\nsleep 0.3\nexit " + QByteArray::number(exitStatus) + "\n");
        QFile::setPermissions(path(QStringLiteral("bin/") + name),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Starts an opening and waits, through the event loop, for the launcher's answer.
    static std::optional<bool> answerOf(const std::function<void(DesktopLauncher::Outcome)> &opening)
    {
        // The callback shares the ownership, so an answer that comes after the deadline still
        // finds valid memory although this function has returned.
        const auto answer = std::make_shared<std::optional<bool>>();
        opening([answer](bool opened) {
            EXPECT_FALSE(answer->has_value()) << "answered twice";
            *answer = opened;
        });
        QDeadlineTimer deadline(5000);
        while (!answer->has_value() && !deadline.hasExpired())
            QTest::qWait(10);
        // Without an answer within five seconds this has no value. It then equals neither true nor
        // false in the comparisons, so a missing answer is not taken for a reported failure.
        return *answer;
    }

    // The log comes from another process, so sleeping is enough and no event loop is needed. The
    // last newline is cut off before the split, as it would add an empty argument: "a\nb\n" gives
    // a and b. An argument that itself contains a newline would appear as two.
    static QStringList argumentsIn(const QString &log)
    {
        QDeadlineTimer deadline(5000);
        while (!QFileInfo::exists(log) && !deadline.hasExpired())
            QThread::msleep(10);
        QString text = QString::fromUtf8(TestEnvironment::readFile(log));
        text.chop(1);
        return text.split(QLatin1Char('\n'));
    }

    // The variables to be restored. One that the constructor sets but that is not listed here
    // would keep its test value for the rest of the process.
    static constexpr const char *variables[] = {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS",     "XDG_DATA_HOME",
                                                "XDG_DATA_DIRS",   "XDG_CURRENT_DESKTOP", "PATH"};
    // Members are initialised before the constructor's body runs, so path() can already be used
    // there. The folder is removed together with the fixture.
    QTemporaryDir m_root{TestEnvironment::homeFolder() + QStringLiteral("/desktop-XXXXXX")};
    QList<std::pair<const char *, QByteArray>> m_saved;
};

TEST_F(DesktopFixture, TheDefaultApplicationFollowsTheMimeappsListsInTheirOrder)
{
    // The same object answers all the questions below while the lists change on disk, so every
    // question has to see their present state.
    const MimeApplications applications;
    application("usr-share", "system-editor.desktop", "sysedit %f", "MimeType=text/plain;text/x-log;\n");
    application("usr-share", "viewer.desktop", "viewer %f", "MimeType=image/png;\n");
    // "data" is the user's folder and "usr-share" the system's. The two editors here declare no
    // type, so they can be found only where a list names them.
    application("data", "user-editor.desktop", "useredit %f");
    application("data", "desktop-editor.desktop", "deskedit %f");

    // Nothing named anywhere: an application that declares the type.
    EXPECT_EQ(applications.defaultApplication("text/plain"), path("usr-share/applications/system-editor.desktop"));
    EXPECT_EQ(applications.defaultApplication("application/pdf"), QString());

    // The user's list names one, the system's another: the user's wins; one that is not
    // installed is passed over.
    write("usr-share/applications/mimeapps.list", "[Default Applications]\ntext/plain=viewer.desktop\n");
    write("config/mimeapps.list", "[Default Applications]\ntext/plain=missing.desktop;user-editor.desktop;\n");
    EXPECT_EQ(applications.defaultApplication("text/plain"), path("data/applications/user-editor.desktop"));

    // The current desktop's own list comes first.
    write("config/test-mimeapps.list", "[Default Applications]\ntext/plain=desktop-editor.desktop\n");
    EXPECT_EQ(applications.defaultApplication("text/plain"), path("data/applications/desktop-editor.desktop"));

    // A removed association is not a fallback; a cache replaces the scan of its folder.
    write("config/test-mimeapps.list", "[Removed Associations]\ntext/x-log=system-editor.desktop\n");
    // No other application declares text/x-log, so nothing is left once this association is
    // removed.
    EXPECT_EQ(applications.defaultApplication("text/x-log"), QString());
    write("usr-share/applications/mimeinfo.cache", "[MIME Cache]\nimage/png=viewer.desktop;\n");
    EXPECT_EQ(applications.defaultApplication("image/png"), path("usr-share/applications/viewer.desktop"));
    // The desktop's own list was overwritten above and no longer names a default, so the user's
    // list decides again.
    EXPECT_EQ(applications.defaultApplication("text/plain"), path("data/applications/user-editor.desktop"));
}

TEST_F(DesktopFixture, LauncherStartsXdgOpenTheDefaultApplicationOrAnEditor)
{
    XdgDesktopLauncher launcher;
    application("usr-share", "logs.desktop", "logview %f", "MimeType=text/x-log;\n");
    // logs.desktop is the only application so far and declares text/x-log alone. That gives .log a
    // command, but not .txt, an unknown extension or an empty one.
    EXPECT_TRUE(launcher.hasOpenCommand(QStringLiteral(".log")));
    EXPECT_FALSE(launcher.hasOpenCommand(QStringLiteral(".txt")));
    EXPECT_FALSE(launcher.hasOpenCommand(QStringLiteral(".no-such-extension")));
    EXPECT_FALSE(launcher.hasOpenCommand(QString()));

    // Without a default editor and with a terminal-only one: a well-known editor on PATH.
    application("usr-share", "vi.desktop", "vi %F", "Terminal=true\nMimeType=text/plain;\n");
    const QString mousepad = recordingProgram(QStringLiteral("mousepad"));
    ASSERT_EQ(answerOf([&](auto outcome) { launcher.openInTextEditor(QStringLiteral("/tmp/x y.log"), outcome); }),
              true);
    // The path with its space must arrive as one argument.
    EXPECT_EQ(argumentsIn(mousepad), QStringList{"/tmp/x y.log"});

    // The default application of text/plain, started from its Exec line.
    const QString editor = recordingProgram(QStringLiteral("my-editor"));
    application("data", "my-editor.desktop", "my-editor --new-window %U");
    write("config/mimeapps.list", "[Default Applications]\ntext/plain=my-editor.desktop\n");
    ASSERT_EQ(answerOf([&](auto outcome) { launcher.openInTextEditor(QStringLiteral("/tmp/x y.log"), outcome); }),
              true);
    EXPECT_EQ(argumentsIn(editor), QStringList({"--new-window", "file:///tmp/x%20y.log"}));

    // xdg-open, when installed, opens files and addresses.
    const QString xdgOpen = recordingProgram(QStringLiteral("xdg-open"));
    ASSERT_EQ(
        answerOf([&](auto outcome) { launcher.open(QUrl::fromLocalFile(QStringLiteral("/tmp/a b.pdf")), outcome); }),
        true);
    EXPECT_EQ(argumentsIn(xdgOpen), QStringList{"/tmp/a b.pdf"});
    // argumentsIn() only waits for the log to exist. If the old one stayed, it would be read at
    // once and show the arguments of the previous call.
    QFile::remove(xdgOpen);
    ASSERT_EQ(
        answerOf([&](auto outcome) { launcher.open(QUrl(QStringLiteral("mailto:Ann <ann@example.org>")), outcome); }),
        true);
    // The address is passed on in its encoded form: the space as %20 and the angle brackets as %3C
    // and %3E, while the @ stays as it is.
    EXPECT_EQ(argumentsIn(xdgOpen), QStringList{"mailto:Ann%20%3Cann@example.org%3E"});
}

// What the desktop's opener says counts: its exit status decides, and the launcher waits
// for it without blocking the caller.
TEST_F(DesktopFixture, TheOpenersExitStatusTellsWhetherTheOpeningWorked)
{
    // Only status 0 counts as opened; each other status in the table must be reported as a
    // failure.
    const struct
    {
        int exitStatus;
        bool opened;
    } cases[] = {{0, true}, {1, false}, {3, false}, {4, false}};
    XdgDesktopLauncher launcher;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.exitStatus);
        answeringProgram(QStringLiteral("xdg-open"), c.exitStatus);
        QElapsedTimer call;
        const std::optional<bool> answer = answerOf([&](auto outcome) {
            // Started directly before open(), so that the limit applies to the call alone and not
            // to the wait for the answer in answerOf().
            call.start();
            launcher.open(QUrl(QStringLiteral("https://example.org/faq.html")), outcome);
            EXPECT_LT(call.elapsed(), 250) << "the caller waited for the opener";
        });
        EXPECT_EQ(answer, c.opened);
    }
    // A text file without an editor goes to the opener too, and its failure is told.
    answeringProgram(QStringLiteral("xdg-open"), 4);
    EXPECT_EQ(answerOf([&](auto outcome) { launcher.openInTextEditor(QStringLiteral("/tmp/notes.log"), outcome); }),
              false);
}

} // namespace
