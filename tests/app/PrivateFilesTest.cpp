/*
 * Checks that what the program stores can be read by its own user alone: folders 0700 and files
 * 0600 throughout the data folder. The tests run real sessions under a usual umask, feed them
 * through the fake clipboard and then walk the resulting tree. They cover a first start, plain and
 * zipped copies, and an installation whose modes were opened up beforehand. A session must join
 * the clipboard chain before anything is offered to it. The user's source files are checked as
 * well, since tightening the copies must not touch them.
 */
#include "FakeWindowServices.h"
#include "PortableInstall.h"

#include "app/HistorySession.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "support/CaseNames.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using TestEnvironment::writeFile;

namespace {

// lstat reports on a link itself, not on its target. The mask keeps setuid, setgid and sticky next
// to the permission bits, so a stray one fails the comparison. A missing path is recorded as a
// failure and yields 0, which matches neither expected mode.
unsigned modeOf(const QString &path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        ADD_FAILURE() << "missing: " << qPrintable(path);
        return 0;
    }
    return info.st_mode & 07777;
}

// Returns void so that ASSERT can be used; a failure leaves this helper, not the calling test.
void setMode(const QString &path, unsigned mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << qPrintable(path);
}

// The folder itself and everything below it, as absolute paths.
QStringList treeOf(const QString &folder)
{
    QStringList paths{QDir::cleanPath(folder)};
    for (const QString &entry : TestEnvironment::entriesBelow(folder))
        paths << QDir(folder).filePath(entry);
    return paths;
}

// Folders 0700, files 0600, everywhere in the tree.
void expectPrivateTree(const QString &folder)
{
    for (const QString &path : treeOf(folder))
        EXPECT_EQ(modeOf(path), QFileInfo(path).isDir() ? 0700u : 0600u) << qPrintable(path);
}

// Files and folders get what a usual umask leaves: 0644 and 0755.
class PrivateFilesTest : public ::testing::Test, public FakeWindowServices
{
protected:
    // The umask belongs to the whole process, so the old one is kept and put back by the
    // destructor. In the derived fixtures this base is constructed before PortableInstall, whose
    // data folder is therefore made under 022 as well and starts out open to others.
    PrivateFilesTest() : m_umask(::umask(022)) {}
    ~PrivateFilesTest() override { ::umask(m_umask); }

    QString scratch(const QString &relative) const { return m_scratch.path() + QLatin1Char('/') + relative; }

    // Source files of the user's, readable by all as usual, one of them a program.
    void writeSources()
    {
        writeFile(scratch(QStringLiteral("sources/notes.txt")), "notes");
        writeFile(scratch(QStringLiteral("sources/tree/a.txt")), "a");
        writeFile(scratch(QStringLiteral("sources/tree/sub/b.txt")), "b");
        writeFile(scratch(QStringLiteral("sources/tree/run.sh")), "#!/bin/sh\n");
        // writeFile leaves 0644, so the executable bits are added by hand.
        setMode(scratch(QStringLiteral("sources/tree/run.sh")), 0755);
    }

    void expectSourcesUntouched()
    {
        EXPECT_EQ(modeOf(scratch(QStringLiteral("sources/notes.txt"))), 0644u);
        EXPECT_EQ(modeOf(scratch(QStringLiteral("sources/tree"))), 0755u);
        EXPECT_EQ(modeOf(scratch(QStringLiteral("sources/tree/run.sh"))), 0755u);
    }

    // Puts a file list on the fake clipboard, as a file manager's copy would; paths are relative
    // to the sources folder.
    void offerFiles(const QStringList &relativePaths)
    {
        ClipboardSnapshot files;
        files.hasFileList = true;
        for (const QString &relative : relativePaths)
            files.filePaths << scratch(QStringLiteral("sources/") + relative);
        files.offeredTypes = {QStringLiteral("text/uri-list")};
        clipboard.set(files);
    }

    // The captures that leave every kind of stored copy: a file, a folder tree, a version.
    void captureEveryKind()
    {
        // The order matters: notes.txt is stored once, then changed on disk and offered again, so
        // that the second capture finds a differing copy and leaves a version behind.
        offerFiles({QStringLiteral("notes.txt"), QStringLiteral("tree")});
        clipboard.setText(QStringLiteral("between"));
        writeFile(scratch(QStringLiteral("sources/notes.txt")), "notes, changed");
        offerFiles({QStringLiteral("notes.txt")});
    }

private:
    mode_t m_umask;
    QTemporaryDir m_scratch;
};

TEST_F(PrivateFilesTest, AFreshStartMakesItsFoldersAndFilesForTheUserAlone)
{
    // Points the user's data folder into the scratch folder while the session opens. The program
    // folder has no "data/" of its own here, so the session is expected to use share/tucklo/.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(scratch(QStringLiteral("share"))));
    const QString programFolder = scratch(QStringLiteral("program"));
    ASSERT_TRUE(QDir().mkpath(programFolder));
    {
        HistorySession session(programFolder, services());
        const bool opened = session.open();
        // Put back before the ASSERT, so that a failed open does not leave the variable changed
        // for later tests.
        qputenv("XDG_DATA_HOME", dataHome);
        ASSERT_TRUE(opened);
        session.LoadData(true);
        session.joinClipboardViewerChain();
        clipboard.setText(QStringLiteral("a copied text"));
        session.close();
    }

    const QString data = scratch(QStringLiteral("share/tucklo/"));
    const QString settings = data + QStringLiteral("QuillonSettings/");
    // Existence is checked first because expectPrivateTree judges just what it finds and would
    // pass over a missing file.
    ASSERT_TRUE(QFileInfo::exists(settings + QStringLiteral("ClipboardContainer.stm")));
    ASSERT_TRUE(QFileInfo::exists(settings + QStringLiteral("QuillonSettings.stm")));
    expectPrivateTree(data);
    for (const char *folder : {"Temp", "Versions", "unziptoclip"})
        EXPECT_TRUE(QFileInfo(settings + QLatin1String(folder)).isDir()) << folder;
}

struct StorageCase
{
    const char *name;
    bool zipped;
    QStringList storedCopies; // relative to the data folder
};

class PrivateCopiesTest : public PrivateFilesTest,
                          public PortableInstall,
                          public ::testing::WithParamInterface<StorageCase>
{};

TEST_P(PrivateCopiesTest, CapturedCopiesAndVersionsAreTheUsersAlone)
{
    // ZipFolder decides between plain and zipped copies, and keeping two versions makes the
    // changed notes.txt leave one. The final true marks the help item as added already.
    writeSettings({{QStringLiteral("ZipFolder"), GetParam().zipped ? QStringLiteral("1") : QStringLiteral("0")},
                   {QStringLiteral("FileVersionsToKeep"), QStringLiteral("2")}},
                  true);
    writeSources();
    HistorySession session(programFolder(), services());
    ASSERT_TRUE(session.open());
    session.LoadData(true);
    session.joinClipboardViewerChain();

    captureEveryKind();

    for (const QString &copy : GetParam().storedCopies)
        EXPECT_TRUE(QFileInfo::exists(dataFolder() + copy)) << qPrintable(copy);
    EXPECT_TRUE(QFileInfo::exists(settingsFolder() + QStringLiteral("Versions/0;notes.txt")));
    // The copies are tightened while the originals keep their modes: tree/run.sh is 0755 among the
    // sources, but its plain copy must be 0600.
    expectPrivateTree(dataFolder());
    expectSourcesUntouched();
    session.close();
}

INSTANTIATE_TEST_SUITE_P(Storage, PrivateCopiesTest,
                         ::testing::Values(StorageCase{"Plain", false,
                                                       QStringList{QStringLiteral("notes.txt"),
                                                                   QStringLiteral("tree/run.sh"),
                                                                   QStringLiteral("tree/sub/b.txt")}},
                                           StorageCase{"Zipped", true,
                                                       QStringList{QStringLiteral("notes.txt-File.zip"),
                                                                   QStringLiteral("tree-Folder.zip")}}),
                         caseName);

class OldInstallationTest : public PrivateFilesTest, public PortableInstall
{};

// An installation from before, whose folders were 0755 and files 0644: the next start
// closes the data folder, its history files and its stored copies to other users.
TEST_F(OldInstallationTest, AStartClosesWhatEarlierVersionsLeftOpen)
{
    writeSettings({{QStringLiteral("FileVersionsToKeep"), QStringLiteral("2")}}, true);
    writeSources();
    writeFile(scratch(QStringLiteral("sources/packed.txt")), "packed");
    {
        HistorySession session(programFolder(), services());
        ASSERT_TRUE(session.open());
        session.LoadData(true);
        session.joinClipboardViewerChain();
        captureEveryKind();
        // Switched on in the running session, so that packed.txt is stored zipped beside the
        // earlier plain copies and one data folder holds both kinds.
        session.settings().write(SettingKeys::ZipFolder, true);
        offerFiles({QStringLiteral("packed.txt")});
        session.close();
    }
    ASSERT_TRUE(QFileInfo::exists(dataFolder() + QStringLiteral("packed.txt-File.zip")));
    ASSERT_TRUE(QFileInfo::exists(dataFolder() + QStringLiteral("tree/sub/b.txt")));
    // Opens the whole tree to others again, starting with the data folder itself, so any private
    // mode seen later comes from the second start.
    for (const QString &path : treeOf(dataFolder()))
        setMode(path, QFileInfo(path).isDir() ? 0755 : 0644);

    // This session captures nothing; opening and loading alone must close the tree.
    HistorySession session(programFolder(), services());
    ASSERT_TRUE(session.open());
    session.LoadData(true);

    expectPrivateTree(dataFolder());
    expectSourcesUntouched();
    session.close();
}

} // namespace
