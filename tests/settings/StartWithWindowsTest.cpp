/*
 * Pins how StartWithWindows manages the desktop autostart entry that launches the program at
 * login, inside a scratch home folder. One function writes, queries and removes the entry, and the
 * tests judge it by its result, the bytes and files left on disk, and the messages the scripted
 * prompter collected. False alone is ambiguous, since it stands both for "no such entry" and for a
 * failed write or removal; a failure also leaves a message.
 */
#include "settings/StartWithWindows.h"

#include "ScratchDesktopHome.h"

#include "platform/fake/ScriptedPrompter.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

class AutostartEntry : public ScratchDesktopHome
{
protected:
    // The first two arguments choose the action: false and true ask, true and false write, and
    // false twice removes the entry.
    bool query(const QString &program) { return StartWithWindows(false, true, program, prompter); }
    bool set(const QString &program) { return StartWithWindows(true, false, program, prompter); }
    bool clear() { return StartWithWindows(false, false, QStringLiteral("/usr/bin/tucklo"), prompter); }

    QString entry() const { return path(QStringLiteral("home/.config/autostart/tucklo.desktop")); }
    QByteArray entryBytes() const { return TestEnvironment::readFile(entry()); }
    // Lists whatever lies below the autostart folder, so a leftover temporary file shows up beside
    // the entry.
    QStringList autostartFolder() const { return TestEnvironment::entriesBelow(QFileInfo(entry()).absolutePath()); }

    ScriptedPrompter prompter;
};

TEST_F(AutostartEntry, LivesInTheConfigFolderTheEnvironmentNames)
{
    EXPECT_EQ(autostartEntryPath(), entry());
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(autostartEntryPath(), home() + QStringLiteral("/.config/autostart/tucklo.desktop"));
    qputenv("XDG_CONFIG_HOME", "relative/config"); // not a usable value: the default applies
    EXPECT_EQ(autostartEntryPath(), home() + QStringLiteral("/.config/autostart/tucklo.desktop"));
}

TEST_F(AutostartEntry, SetEntryNamesTheProgramAndQueryFindsExactlyThatPath)
{
    struct Case
    {
        const char *name;
        QString program;
        QByteArray execLine; // as other desktop programs read it; empty: not pinned here
    };
    // Two layers of escaping apply to a quoted path. The quoting puts a backslash before $, and
    // the desktop file's string rules then double that backslash, so $ is stored behind two of
    // them. A backslash in the path becomes two and then four, which takes eight in the C++
    // literal. A percent sign is doubled because a single one starts a field code such as %f.
    const Case cases[] = {
        {"plain path", QStringLiteral("/usr/bin/tucklo"), "Exec=/usr/bin/tucklo\n"},
        {"blanks", QStringLiteral("/opt/My Apps/tucklo"), "Exec=\"/opt/My Apps/tucklo\"\n"},
        {"characters escaped inside quotes", QStringLiteral("/opt/a$b`c\"d\\e/tucklo"),
         "Exec=\"/opt/a\\\\$b\\\\`c\\\\\"d\\\\\\\\e/tucklo\"\n"},
        {"percent sign", QStringLiteral("/opt/100%/tucklo"), "Exec=/opt/100%%/tucklo\n"},
        {"shell characters", QStringLiteral("/home/u/it's (new); #1 & <x>/tucklo"), {}},
        {"leading blank in a folder name", QStringLiteral("/opt/ x/tucklo"), {}},
        {"non-ASCII", QStringLiteral("/home/zoë/Programme/tucklo"), "Exec=/home/zoë/Programme/tucklo\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(set(c.program));
        // Cases without a pinned line still go through the validator and the query below.
        if (!c.execLine.isEmpty()) {
            EXPECT_TRUE(entryBytes().contains(c.execLine)) << entryBytes().toStdString();
        }
        EXPECT_EQ(validatorComplaints(entry()), QString());
        EXPECT_TRUE(query(c.program));
        // A longer path and one with a folder in front must both fail, which rules out a query
        // that merely looks for one text inside the other.
        EXPECT_FALSE(query(c.program + QStringLiteral("2")));
        EXPECT_FALSE(query(QStringLiteral("/other") + c.program));
    }
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_EQ(autostartFolder(), QStringList{"tucklo.desktop"}) << "no temporary file left behind";

    // The entry now holds the last case, as each write replaced the one before. Icon= is checked
    // without a line end because its value is left open.
    const QByteArray text = entryBytes();
    for (const char *line : {"[Desktop Entry]\n", "Type=Application\n", "Name=Tucklo\n", "Terminal=false\n",
                             "X-GNOME-Autostart-enabled=true\n", "Icon="})
        EXPECT_TRUE(text.contains(line)) << line;
}

// The query compares the whole program path, so an entry left by a program in another folder
// counts as not set. Writing again replaces the path, and the old one stops matching.
TEST_F(AutostartEntry, AMovedProgramIsNotStartedUntilTheEntryIsWrittenAgain)
{
    ASSERT_TRUE(set(QStringLiteral("/opt/tucklo-2.3/tucklo")));
    const QString moved = QStringLiteral("/opt/tucklo-2.4/tucklo");
    EXPECT_FALSE(query(moved));
    ASSERT_TRUE(set(moved));
    EXPECT_TRUE(query(moved));
    EXPECT_FALSE(query(QStringLiteral("/opt/tucklo-2.3/tucklo")));
}

TEST_F(AutostartEntry, EntriesTheDesktopWouldNotStartCountAsAbsent)
{
    struct Case
    {
        const char *name;
        QByteArray text;
        bool named;
    };
    // The first entry shows that a minimal file not written by the program is accepted. Each later
    // one fails for a single reason, though the path appears in all but the empty file.
    const Case cases[] = {
        {"written by hand", "[Desktop Entry]\nType=Application\nName=Tucklo\nExec=/usr/bin/tucklo\n", true},
        {"hidden", "[Desktop Entry]\nType=Application\nExec=/usr/bin/tucklo\nHidden=true\n", false},
        {"switched off", "[Desktop Entry]\nType=Application\nExec=/usr/bin/tucklo\nX-GNOME-Autostart-enabled=false\n",
         false},
        {"not an application", "[Desktop Entry]\nType=Link\nURL=file:///usr/bin/tucklo\n", false},
        {"unclosed quote", "[Desktop Entry]\nType=Application\nExec=\"/usr/bin/tucklo\n", false},
        {"empty file", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestEnvironment::writeFile(entry(), c.text);
        EXPECT_EQ(query(QStringLiteral("/usr/bin/tucklo")), c.named);
    }
}

// The other entry starts the same program and must survive, so the entry to remove is known by its
// file name and not by its Exec line.
TEST_F(AutostartEntry, ClearRemovesOnlyOurEntryAndOnlyWhenPresent)
{
    const QString otherEntry = QFileInfo(entry()).absolutePath() + QStringLiteral("/other.desktop");
    TestEnvironment::writeFile(otherEntry, "[Desktop Entry]\nType=Application\nExec=/usr/bin/tucklo\n");
    ASSERT_TRUE(set(QStringLiteral("/usr/bin/tucklo")));

    EXPECT_TRUE(clear());
    EXPECT_FALSE(QFileInfo::exists(entry()));
    EXPECT_FALSE(query(QStringLiteral("/usr/bin/tucklo")));
    // True means that an entry was really removed; a second call finds none and reports false
    // without a message.
    EXPECT_FALSE(clear()) << "nothing left to clear";
    EXPECT_EQ(autostartFolder(), QStringList{"other.desktop"});
    EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(AutostartEntry, ClearingWhenThereIsNoEntryCreatesNothing)
{
    EXPECT_FALSE(clear());
    // Not even the parent folder may appear, so clearing must not prepare the path the way writing
    // does.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("home/.config"))));
    EXPECT_FALSE(query(QStringLiteral("/usr/bin/tucklo")));
    EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(AutostartEntry, AFolderThatCannotBeMadeGivesTheFailureMessage)
{
    // A file where the autostart folder belongs: even root cannot make the folder.
    write(QStringLiteral("home/.config/autostart"), "not a folder");
    EXPECT_FALSE(set(QStringLiteral("/usr/bin/tucklo")));
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_TRUE(
        prompter.messages[0].startsWith(QStringLiteral("Failed. Check that you may write to the folder \"%1\"\r\n")
                                            .arg(QFileInfo(entry()).absolutePath())))
        << prompter.messages[0].toStdString();
    // The file in the way must be left untouched by the failed attempt.
    EXPECT_EQ(TestEnvironment::readFile(path(QStringLiteral("home/.config/autostart"))), "not a folder");
}

TEST_F(AutostartEntry, AReadOnlyFolderKeepsTheOldEntryAndSaysWhy)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const QString folder = QFileInfo(entry()).absolutePath();
    ASSERT_TRUE(set(QStringLiteral("/opt/old/tucklo")));
    const QByteArray old = entryBytes();
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner)); // mode 0500

    // Without write permission on the folder no file in it can be created, renamed or deleted, so
    // both calls fail and each adds one message.
    EXPECT_FALSE(set(QStringLiteral("/opt/new/tucklo")));
    EXPECT_FALSE(clear());
    // Write permission returns before the assertions, because a failing ASSERT leaves the test at
    // once and the folder's contents could then not be deleted.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    ASSERT_EQ(prompter.messages.size(), 2);
    for (const QString &message : prompter.messages) {
        const QString start = QStringLiteral("Failed. Check that you may write to the folder \"%1\"\r\n").arg(folder);
        EXPECT_TRUE(message.startsWith(start)) << message.toStdString();
        EXPECT_GT(message.size(), start.size()) << "the system's reason follows";
    }
    // The old entry is complete, not emptied or half written, and no temporary file remains beside
    // it.
    EXPECT_EQ(entryBytes(), old);
    EXPECT_EQ(autostartFolder(), QStringList{"tucklo.desktop"});
}

} // namespace
