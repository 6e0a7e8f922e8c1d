/*
 * Checks how secret settings are stored and read back. SaveSettings() passes secrets through a
 * DataProtector and writes them behind ProtectedValueMarker, while the store in memory keeps them
 * plain; loadSettingsInto() goes the other way. A secret whose key is foreign, absent or refused
 * reads as empty, and the tests follow what later saves then do to its stored form. The second
 * half covers the key file that KeyFileDataProtector relies on: how it is made, which files it
 * refuses and where it lies by default.
 */
#include "common/Crypt.h"
#include "platform/fake/FakeDataProtector.h"
#include "platform/fake/ScriptedPrompter.h"
#include "platform/linux/KeyFileDataProtector.h"
#include "settings/ProtectedValues.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include "SettingsTestSupport.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <sys/stat.h>

namespace {

class ProtectedValuesTest : public TemporaryFolderTest
{
protected:
    QString settingsFile() const { return folder() + "QuillonSettings.stm"; }
    // The lines as they stand in the file: no protector takes part, so secrets show in their
    // stored form.
    QStringList fileLines() const
    {
        QStringList lines;
        LoadSettingsFile(settingsFile(), lines);
        return lines;
    }
    // Returns the first line with this prefix, or an empty string. The match is case-sensitive,
    // and callers include the equals sign so that a longer key does not match.
    QString fileLine(const QString &prefix) const
    {
        for (const QString &line : fileLines()) {
            if (line.startsWith(prefix))
                return line;
        }
        return QString();
    }
    // Loads into a fresh store, so whatever is found there can only have come from the file.
    SettingsStore loadedWith(DataProtector &protection) const
    {
        SettingsStore store;
        loadSettingsInto(store, settingsFile(), protection);
        return store;
    }

    // The key lies below the test's own folder, which the base class has ready before this member
    // is built. The file itself is made by the first protect().
    KeyFileDataProtector protector{folder() + "config/tucklo/key"};
    ScriptedPrompter prompter;
};

TEST_F(ProtectedValuesTest, SecretsAreProtectedInTheFileAndPlainInTheStore)
{
    SettingsStore store;
    store.write(SettingKeys::Pass, "p\u00e4ss word=1");
    store.write(SettingKeys::AccessToken, "EAAB-token");
    store.write(SettingKeys::Server, "smtp.example.org");
    ASSERT_TRUE(SaveSettings(folder(), store, protector, prompter));

    // Saving must not replace the plain value in the store with its protected form.
    EXPECT_EQ(store.read(SettingKeys::Pass), "p\u00e4ss word=1");
    EXPECT_TRUE(fileLine("Pass=").startsWith("Pass=" + ProtectedValueMarker));
    EXPECT_TRUE(fileLine("AccessToken=").startsWith("AccessToken=" + ProtectedValueMarker));
    // The search is case-sensitive: the key AccessToken has a capital T, so only the plain value
    // EAAB-token could match.
    EXPECT_FALSE(fileLines().join('\n').contains("token"));
    EXPECT_EQ(fileLine("Server="), "Server=smtp.example.org");

    const SettingsStore loaded = loadedWith(protector);
    EXPECT_EQ(loaded.read(SettingKeys::Pass), "p\u00e4ss word=1");
    EXPECT_EQ(loaded.read(SettingKeys::AccessToken), "EAAB-token");
}

TEST_F(ProtectedValuesTest, AnOlderPlainPasswordIsReadAndSavedBackProtected)
{
    // Section and key are in lower case on purpose: they are still found as Email and Pass, and
    // the save must not respell them.
    WriteSettingsFile({"[email]", "pass=hunter2", "Port=25", ""}, settingsFile());

    SettingsStore store = loadedWith(protector);
    EXPECT_EQ(store.read(SettingKeys::Pass), "hunter2");
    ASSERT_TRUE(SaveSettings(folder(), store, protector, prompter));

    // The line keeps its place and its key spelling.
    const QStringList lines = fileLines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "[email]");
    EXPECT_TRUE(lines[1].startsWith("pass=" + ProtectedValueMarker)) << lines[1].toStdString();
    EXPECT_EQ(loadedWith(protector).read(SettingKeys::Pass), "hunter2");
}

TEST_F(ProtectedValuesTest, AValueProtectedUnderAnotherKeyReadsAsEmpty)
{
    SettingsStore store;
    store.write(SettingKeys::Pass, "secret");
    store.write(SettingKeys::Port, 465);
    ASSERT_TRUE(SaveSettings(folder(), store, protector, prompter));

    KeyFileDataProtector otherUser(folder() + "other/key");
    // A key is made by the first protect(), so this gives the other user a real key of its own,
    // unlike noKeyYet below.
    ASSERT_TRUE(otherUser.protect("make the key").has_value());
    const SettingsStore loaded = loadedWith(otherUser);
    // The result is the empty string and not the default, so an unreadable secret counts as
    // present but empty. The port, which is not a secret, is read as usual.
    EXPECT_EQ(loaded.readString("Email", "Pass", "default"), "");
    EXPECT_EQ(loaded.read(SettingKeys::Port), 465);

    KeyFileDataProtector noKeyYet(folder() + "nobody/key");
    EXPECT_EQ(loadedWith(noKeyYet).read(SettingKeys::Pass), "");
    EXPECT_FALSE(QFileInfo::exists(folder() + "nobody/key")) << "reading never makes a key";
}

// The key file is refused for a while (a careless chmod, a link put in its place): the
// secrets read as empty meanwhile, every save writes them back exactly as they were stored,
// and once the key is fine again they come back.
TEST_F(ProtectedValuesTest, ARefusedKeyNeverErasesAStoredSecret)
{
    const QString keyFile = folder() + "config/tucklo/key";
    const QString movedKey = folder() + "elsewhere/key";
    // Each case breaks access to the key without changing its bytes, so restoring the file is
    // enough to make the stored secrets readable again.
    const struct
    {
        const char *name;
        std::function<void()> refuse;
        std::function<void()> restore;
    } cases[] = {
        {"key file of mode 0644", [&] { ::chmod(QFile::encodeName(keyFile).constData(), 0644); },
         [&] { ::chmod(QFile::encodeName(keyFile).constData(), 0600); }},
        {"key file replaced by a link",
         [&] {
             // The link leads to the right key with the right mode, so it can only be refused for
             // being a link.
             QDir().mkpath(folder() + "elsewhere");
             QFile::rename(keyFile, movedKey);
             QFile::link(movedKey, keyFile);
         },
         [&] {
             QFile::remove(keyFile);
             QFile::rename(movedKey, keyFile);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SettingsStore store;
        store.write(SettingKeys::Pass, "hunter2");
        store.write(SettingKeys::AccessToken, "EAAB-token");
        store.write(SettingKeys::Port, 465);
        ASSERT_TRUE(SaveSettings(folder(), store, protector, prompter));
        // The whole stored lines are kept for comparison. Each protect() uses a fresh nonce, so a
        // secret protected anew would give a different line; an equal line means the stored text
        // was carried over.
        const QString storedPass = fileLine("Pass=");
        const QString storedToken = fileLine("AccessToken=");
        ASSERT_TRUE(storedPass.startsWith("Pass=" + ProtectedValueMarker));

        c.refuse();
        // Two rounds, because the second one loads the file that the first one saved without the
        // key. The port changes each time, which shows that the file was really rewritten.
        for (const int port : {587, 2525}) {
            KeyFileDataProtector refused(keyFile);
            SettingsStore loaded;
            const SettingsLoad load = loadSettingsInto(loaded, settingsFile(), refused);
            EXPECT_TRUE(load.secretsKeptSealed);
            EXPECT_EQ(loaded.read(SettingKeys::Pass), "");
            loaded.write(SettingKeys::Port, port);
            ASSERT_TRUE(SaveSettings(folder(), loaded, refused, prompter));
            EXPECT_EQ(fileLine("Pass="), storedPass);
            EXPECT_EQ(fileLine("AccessToken="), storedToken);
            EXPECT_EQ(fileLine("Port="), QStringLiteral("Port=%1").arg(port));
        }

        c.restore();
        // A new protector and a new store, so nothing remembered from the refused rounds can help.
        KeyFileDataProtector working(keyFile);
        SettingsStore loaded;
        EXPECT_FALSE(loadSettingsInto(loaded, settingsFile(), working).secretsKeptSealed);
        EXPECT_EQ(loaded.read(SettingKeys::Pass), "hunter2");
        EXPECT_EQ(loaded.read(SettingKeys::AccessToken), "EAAB-token");
    }
    EXPECT_TRUE(prompter.messages.isEmpty());
}

// What the user writes while the key is refused replaces the secret held back.
TEST_F(ProtectedValuesTest, ASecretWrittenWhileItIsHeldBackReplacesIt)
{
    SettingsStore store;
    store.write(SettingKeys::Pass, "old");
    ASSERT_TRUE(SaveSettings(folder(), store, protector, prompter));

    FakeDataProtector otherKey("other");
    SettingsStore loaded = loadedWith(otherKey);
    // The secret already reads as empty here, yet writing an empty value still counts as a change
    // by the user. If it did not, a password could not be cleared while its key is unavailable.
    loaded.write(SettingKeys::Pass, "");
    ASSERT_TRUE(SaveSettings(folder(), loaded, otherKey, prompter));
    EXPECT_EQ(fileLine("Pass="), "Pass=");
}

TEST_F(ProtectedValuesTest, StoredFormsThatAreNotProtectedValues)
{
    FakeDataProtector fake;
    EXPECT_EQ(unprotectedValue("", fake), "");
    // Without the complete marker the text counts as a plain value and comes back unchanged. With
    // the marker, a payload that cannot be decoded or is empty gives an empty value, so the stored
    // form is not mistaken for the secret.
    EXPECT_EQ(unprotectedValue("protected:1}x", fake), "protected:1}x");
    EXPECT_EQ(unprotectedValue(ProtectedValueMarker + "not base64!", fake), "");
    EXPECT_EQ(unprotectedValue(ProtectedValueMarker + "\u00e9", fake), "");
    EXPECT_EQ(unprotectedValue(ProtectedValueMarker, fake), "");
    // An empty secret is written as it is: there is nothing to hide.
    EXPECT_EQ(protectedValue("", fake), "");
}

// Permission bits of a file, or ~0u when it cannot be examined. That value lies outside the 07777
// mask, so a missing file does not pass for one with the expected mode.
unsigned modeOf(const QString &path)
{
    struct stat info
    {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : ~0u;
}

class KeyFileDataProtectorTest : public TemporaryFolderTest
{
protected:
    QString keyFile() const { return folder() + "config/tucklo/key"; }
};

TEST_F(KeyFileDataProtectorTest, MakesAPrivateKeyOnFirstUseAndKeepsUsingIt)
{
    KeyFileDataProtector first(keyFile());
    const auto a = first.protect("secret");
    const auto b = first.protect("secret");
    // Both results are dereferenced below, so the test has to stop here if either is empty.
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b) << "each value gets its own nonce";
    EXPECT_FALSE(a->contains("secret"));

    const QFileInfo key(keyFile());
    EXPECT_EQ(key.size(), 32);
    EXPECT_EQ(modeOf(keyFile()), 0600u);
    EXPECT_EQ(modeOf(folder() + "config/tucklo"), 0700u);
    // Hidden files are listed too, so a temporary file left over from making the key would show up
    // here.
    EXPECT_EQ(QDir(folder() + "config/tucklo").entryList(QDir::Files | QDir::Hidden), QStringList{"key"});

    // A second object on the same path stands for a later run of the program: it has to read the
    // existing key instead of making a new one.
    KeyFileDataProtector later(keyFile());
    EXPECT_EQ(later.unprotect(*a), QByteArray("secret"));
    EXPECT_EQ(later.unprotect(*b), QByteArray("secret"));
}

TEST_F(KeyFileDataProtectorTest, DamagedOrForeignDataIsRefused)
{
    KeyFileDataProtector protector(keyFile());
    const QByteArray sealed = *protector.protect("secret");
    // Flips one bit at the start, inside and at the very end, since a change at any of these
    // places has to be noticed.
    for (const int position : {0, 1, 13, int(sealed.size()) - 1}) {
        QByteArray damaged = sealed;
        damaged[position] = char(damaged[position] ^ 0x01);
        EXPECT_FALSE(protector.unprotect(damaged).has_value()) << "byte " << position;
    }
    EXPECT_FALSE(protector.unprotect(sealed.left(20)).has_value());
    EXPECT_FALSE(protector.unprotect(QByteArray()).has_value());
    // An empty secret is a valid one: it comes back as an empty array, whereas the empty input
    // above gives no value at all.
    EXPECT_EQ(protector.unprotect(*protector.protect(QByteArray())), QByteArray());
}

TEST_F(KeyFileDataProtectorTest, RefusesAKeyFileOthersMayReadOrOfTheWrongSize)
{
    // Each file is wrong in one respect only: the first two have the right size but too open a
    // mode, the others the right mode but not the 32 bytes of a key.
    const struct
    {
        const char *name;
        int size;
        QFileDevice::Permissions permissions;
    } cases[] = {
        {"readable by others", 32, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther},
        {"readable by the group", 32, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup},
        {"too short", 31, QFileDevice::ReadOwner | QFileDevice::WriteOwner},
        {"too long", 33, QFileDevice::ReadOwner | QFileDevice::WriteOwner},
        {"empty", 0, QFileDevice::ReadOwner | QFileDevice::WriteOwner},
    };
    for (const auto &c : cases) {
        const QByteArray content(c.size, 'k');
        TestEnvironment::writeFile(keyFile(), content);
        // Set after the file is written, so the mode is the one of the case whatever the file was
        // created with.
        QFile::setPermissions(keyFile(), c.permissions);

        KeyFileDataProtector protector(keyFile());
        EXPECT_FALSE(protector.protect("secret").has_value()) << c.name;
        EXPECT_FALSE(protector.errorString().isEmpty()) << c.name;
        // Replacing a refused key would make everything stored under it unreadable for good, so
        // the file has to keep its bytes.
        EXPECT_EQ(TestEnvironment::readFile(keyFile()), content) << c.name << ": the key file is left alone";
        QFile::remove(keyFile());
    }
}

TEST_F(KeyFileDataProtectorTest, RefusesASymbolicLinkAsKeyFile)
{
    // The target is a key the protector made itself, so its size and mode are in order and the
    // link is the only ground for refusal.
    KeyFileDataProtector original(keyFile());
    ASSERT_TRUE(original.protect("x"));
    const QString link = folder() + "link/key";
    QDir().mkpath(folder() + "link");
    ASSERT_TRUE(QFile::link(keyFile(), link));
    KeyFileDataProtector throughLink(link);
    EXPECT_FALSE(throughLink.protect("secret").has_value());
}

TEST(KeyFileDataProtectorPath, FollowsXdgConfigHomeElseHome)
{
    // This test has no fixture that restores the environment, so the value is kept here and put
    // back at the end.
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    const QString home = qEnvironmentVariable("HOME");

    qputenv("XDG_CONFIG_HOME", "/somewhere/config");
    EXPECT_EQ(KeyFileDataProtector::defaultKeyFilePath(), "/somewhere/config/tucklo/key");
    // A relative path is treated as if the variable were not set, and the default below HOME is
    // used.
    qputenv("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(KeyFileDataProtector::defaultKeyFilePath(), home + "/.config/tucklo/key");
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(KeyFileDataProtector::defaultKeyFilePath(), home + "/.config/tucklo/key");

    qputenv("XDG_CONFIG_HOME", savedConfig);
}

} // namespace
