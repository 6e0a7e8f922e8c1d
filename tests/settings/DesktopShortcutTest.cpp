#include "settings/DesktopShortcut.h"

#include "ScratchDesktopHome.h"

#include "platform/linux/DesktopEntry.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <optional>

#include <sys/stat.h>

namespace {

class DesktopLauncher : public ScratchDesktopHome
{
protected:
    // The scratch home points XDG_CONFIG_HOME at home/.config, so this is the file that
    // desktopFolder() reads.
    void userDirs(const QByteArray &text) const { write(QStringLiteral("home/.config/user-dirs.dirs"), text); }

    // The raw value of key in a launcher file.
    static QString value(const QString &file, const QString &key)
    {
        QFile launcher(file);
        if (!launcher.open(QIODevice::ReadOnly))
            return {};
        while (!launcher.atEnd()) {
            // readLine() keeps the line break, which chopped(1) takes off.
            const QString line = QString::fromUtf8(launcher.readLine()).chopped(1);
            // The equals sign belongs to the match, so Path does not also find a longer key that
            // begins with it. The first match wins, and an absent key gives an empty string.
            if (line.startsWith(key + u'='))
                return line.mid(key.size() + 1);
        }
        return {};
    }
};

TEST_F(DesktopLauncher, TheDesktopFolderIsTheOneUserDirsNames)
{
    struct Case
    {
        const char *name;
        std::optional<QByteArray> userDirs; // none: no file
        QString folderBelowHome;            // relative to home; starting with "/": absolute
    };
    // The file uses shell quoting: the escaped quotes around Desk have to come out as bare ones,
    // and $HOME and ${HOME} both stand for the home folder. A missing file, a relative path and a
    // key that merely begins with the right name all fall back to Desktop below home.
    const Case cases[] = {
        {"no file", std::nullopt, QStringLiteral("/Desktop")},
        {"the usual line", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", QStringLiteral("/Schreibtisch")},
        {"the home folder itself", "XDG_DESKTOP_DIR=\"$HOME\"\n", QString()},
        {"braced name, trailing slash", "XDG_DESKTOP_DIR=\"${HOME}/Bureau/\"\n", QStringLiteral("/Bureau")},
        {"absolute path", "XDG_DESKTOP_DIR=\"/srv/desk top\"\n", QStringLiteral("abs:/srv/desk top")},
        {"escaped quote", "XDG_DESKTOP_DIR=\"$HOME/My \\\"Desk\\\"\"\n", QStringLiteral("/My \"Desk\"")},
        {"comments and other folders",
         "# XDG_DESKTOP_DIR=\"$HOME/No\"\nXDG_DOWNLOAD_DIR=\"$HOME/Dl\"\n"
         "XDG_DESKTOP_DIR=\"$HOME/Yes\"\n",
         QStringLiteral("/Yes")},
        {"the last line wins", "XDG_DESKTOP_DIR=\"$HOME/First\"\nXDG_DESKTOP_DIR=\"$HOME/Second\"\n",
         QStringLiteral("/Second")},
        {"a relative path is not allowed", "XDG_DESKTOP_DIR=\"Desktop2\"\n", QStringLiteral("/Desktop")},
        {"a longer key is another key", "XDG_DESKTOP_DIR_OLD=\"$HOME/Old\"\n", QStringLiteral("/Desktop")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a case that wants no file would read the one left by the case before it.
        QFile::remove(path(QStringLiteral("home/.config/user-dirs.dirs")));
        if (c.userDirs)
            userDirs(*c.userDirs);
        // An expected folder marked abs: is compared without the mark, so abs:/srv/desk top means
        // /srv/desk top. Any other is appended to home: /Bureau becomes the Bureau folder in it,
        // and an empty one is home itself.
        const QString expected = c.folderBelowHome.startsWith(QStringLiteral("abs:")) ? c.folderBelowHome.mid(4)
                                                                                      : home() + c.folderBelowHome;
        EXPECT_EQ(desktopFolder(), expected);
    }
}

TEST_F(DesktopLauncher, IsAnExecutableLauncherThatStartsTheProgramInItsFolder)
{
    // gio stands for the desktop's metadata store: it records its arguments and fails,
    // which must not cost the launcher.
    write(QStringLiteral("bin/gio"), "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/gio.args\"\nexit 1\n");
    // The script has to be executable to be found as gio; its folder comes first on the PATH of
    // the scratch home.
    QFile::setPermissions(path(QStringLiteral("bin/gio")), QFile::ReadOwner | QFile::ExeOwner);
    // The blank in the folder name is there to test the quoting of the command line.
    const QString program = QStringLiteral("/opt/Tucklo Apps/tucklo");

    ASSERT_TRUE(CreateDesktopShortcut(program)) << "~/Desktop is made when it is missing";
    const QString launcher = home() + QStringLiteral("/Desktop/tucklo.desktop");
    ASSERT_TRUE(QFileInfo(launcher).isFile());

    struct stat status
    {};
    ASSERT_EQ(::stat(QFile::encodeName(launcher).constData(), &status), 0);
    // The mask keeps the permission bits together with set-user-id, set-group-id and sticky, so
    // this also says that none of those three is set.
    EXPECT_EQ(status.st_mode & 07777, 0755u);
    EXPECT_EQ(validatorComplaints(launcher), QString());
    const std::optional<DesktopEntry> entry = DesktopEntry::read(launcher);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, QStringLiteral("Tucklo"));
    EXPECT_FALSE(entry->terminal);
    // The path comes back as one argument although it holds a blank, so it must have been quoted
    // in the launcher.
    EXPECT_EQ(entry->commandLine({}), QStringList{program});
    EXPECT_EQ(value(launcher, QStringLiteral("Path")), QStringLiteral("/opt/Tucklo Apps"));
    // The script prints one argument per line, which gives four lines: set, the launcher, the
    // attribute name and its value. They are read straight after the call, so gio has to have
    // finished by the time CreateDesktopShortcut() returns.
    EXPECT_EQ(TestEnvironment::readFile(path(QStringLiteral("bin/gio.args"))),
              "set\n" + launcher.toUtf8() + "\nmetadata::trusted\ntrue\n");

    // Not installed: the icon is drawn for it.
    EXPECT_TRUE(entry->icon.startsWith(home() + QStringLiteral("/.local/share/icons/"))) << entry->icon.toStdString();
    // An image that cannot be loaded has the size 0 x 0, so this also proves that the icon file
    // exists and can be decoded.
    EXPECT_EQ(QImage(entry->icon).size(), QSize(128, 128));
}

TEST_F(DesktopLauncher, AnExistingLauncherIsNeverOverwritten)
{
    ASSERT_TRUE(CreateDesktopShortcut(QStringLiteral("/usr/bin/tucklo")));
    const QString launcher = home() + QStringLiteral("/Desktop/tucklo.desktop");
    TestEnvironment::writeFile(launcher, "edited by the user");

    EXPECT_FALSE(CreateDesktopShortcut(QStringLiteral("/opt/other/tucklo")));
    EXPECT_EQ(TestEnvironment::readFile(launcher), "edited by the user");

    // Nor is a link in its place, even a dangling one.
    const QString second = home() + QStringLiteral("/Desktop/tucklo-beta.desktop");
    // A plain existence check follows links and reports a dangling one as missing. Writing through
    // it would then create its target, which is why the target is looked for below.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("nowhere")), second));
    EXPECT_FALSE(CreateDesktopShortcut(QStringLiteral("/usr/bin/tucklo-beta")));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("nowhere"))));
    EXPECT_EQ(TestEnvironment::entriesBelow(home() + QStringLiteral("/Desktop")),
              (QStringList{"tucklo-beta.desktop", "tucklo.desktop"}));
}

TEST_F(DesktopLauncher, AMissingFolderThatUserDirsNamesIsNotCreated)
{
    // Only the default Desktop folder is made on demand. A folder that the user named but that is
    // absent may be on a disk not mounted yet, so the call fails and creates no part of the path.
    userDirs("XDG_DESKTOP_DIR=\"$HOME/Unmounted/Desk\"\n");
    EXPECT_FALSE(CreateDesktopShortcut(QStringLiteral("/usr/bin/tucklo")));
    EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral("/Unmounted")));

    // Home itself exists, so the launcher is put straight into it.
    userDirs("XDG_DESKTOP_DIR=\"$HOME\"\n");
    EXPECT_TRUE(CreateDesktopShortcut(QStringLiteral("/usr/bin/tucklo")));
    EXPECT_TRUE(QFileInfo(home() + QStringLiteral("/tucklo.desktop")).isFile());
}

TEST_F(DesktopLauncher, AnInstalledProgramUsesItsThemeIconWhereTheDesktopLooks)
{
    // Both icons lie in the share folder next to their program's bin folder, but XDG_DATA_DIRS
    // holds only usr/share. The first is therefore found by its theme name, while the second needs
    // its full path.
    write(QStringLiteral("usr/share/icons/hicolor/scalable/apps/tucklo.svg"), "<svg/>");
    write(QStringLiteral("opt/share/icons/hicolor/scalable/apps/tucklo.svg"), "<svg/>");
    struct Case
    {
        const char *name;
        QString program;
        QString icon; // empty: a drawn PNG
    };
    const Case cases[] = {
        {"installed where XDG_DATA_DIRS looks", path(QStringLiteral("usr/bin/tucklo")), QStringLiteral("tucklo")},
        {"installed elsewhere", path(QStringLiteral("opt/bin/tucklo")),
         path(QStringLiteral("opt/share/icons/hicolor/scalable/apps/tucklo.svg"))},
        {"a build folder", path(QStringLiteral("build/bin/tucklo")), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString icon = LauncherText::iconValue(c.program);
        // The build folder has no share folder beside it, so only the end of the path is checked:
        // that of the PNG drawn at 128 x 128.
        if (c.icon.isEmpty()) {
            EXPECT_TRUE(icon.endsWith(QStringLiteral("/icons/hicolor/128x128/apps/tucklo.png"))) << icon.toStdString();
        } else {
            EXPECT_EQ(icon, c.icon);
        }
    }
}

} // namespace
