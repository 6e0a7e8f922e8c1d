/*
 * Feeds file paths to the watched-file capture and reads the outcome from the item table, the
 * stored copy in the data folder and the versions folder. The first fixture calls
 * CaptureWatchedFile directly, with a fake clipboard and a recording sound player, and a table of
 * cases varies what decides whether a file is kept. The last fixture puts the real inotify monitor
 * in front of the same chain, so files written to disk arrive as notifications. There, folders and
 * settings are set first, startWatching comes before the writes, and settle comes between a write
 * and its checks.
 */
#include "capture/WatchedFileCapture.h"

#include "CaptureFixture.h"

#include "capture/CaptureDispatcher.h"
#include "capture/CaptureSound.h"
#include "capture/FileCapture.h"
#include "capture/PictureCapture.h"
#include "capture/SHChangeNotify.h"
#include "common/XdgFolders.h"
#include "platform/fake/FakeClipboard.h"
#include "platform/linux/InotifyShellChanges.h"
#include "settings/SettingsKeys.h"
#include "support/CaseNames.h"
#include "support/LogCapture.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using TestEnvironment::readFile;
using TestEnvironment::writeFile;

// Notes the paths instead of playing them, so a test can check both how often a sound was asked
// for and which file it was.
class PlayedSounds final : public CaptureSound
{
public:
    void PlayCaptureSound(const QString &path) override { played.append(path); }
    QStringList played;
};

// The capture chain on a temporary data folder, with a watched folder beside it that
// holds "notes.txt".
class WatchedFileCaptureTest : public CaptureFixture
{
public:
    // The members declared below are already built when this body runs, so the dispatcher can be
    // adjusted here.
    WatchedFileCaptureTest()
    {
        QDir().mkpath(folders.versionsFolder);
        QDir().mkpath(watched());
        settings.write(SettingKeys::FAQAdded, true);
        // With this setting off nothing is kept, as the ShellChangesNoSource case shows, so the
        // cases that expect a file to be kept rest on it.
        settings.write(SettingKeys::ShellAsSource, true);
        // A failed clipboard read is tried again without delay; the test of a save during a
        // clipboard pass raises this to keep the dispatcher busy.
        dispatcher.setRetryDelayMs(0);
        // The version test later looks for exactly these words as the replaced content.
        writeFile(notes(), "first words");
    }

    QString scratch() const { return root.path(); }
    QString watched() const { return scratch() + QStringLiteral("/watched/"); }
    QString notes() const { return watched() + QStringLiteral("notes.txt"); }

    // The order of these members matters: C++ builds them as declared, and the dispatcher is made
    // from the four above it, the watched-file capture from the dispatcher.
    PictureCapture pictures{context, recorder};
    FileCapture files{context, recorder};
    FakeClipboard clipboard;
    PlayedSounds sound;
    CaptureDispatcher dispatcher{context, CaptureDispatcher::Parts{clipboard, recorder, pictures, files, sound}};
    // Shares the file capture and the sound player with the dispatcher, so what it stores and
    // plays shows up in the same places.
    WatchedFileCapture watchedFiles{context, WatchedFileCapture::Parts{dispatcher, files, sound}};
};

struct QualifyCase
{
    const char *name;
    // Prepares the case in the fixture; returns the path reported.
    std::function<QString(WatchedFileCaptureTest &, CaptureDispatcher &, SettingsStore &, const DataFolders &)> setUp;
    // True stands for one new row and one captured signal, false for neither.
    bool kept;
};

// Googletest builds a new fixture for each row, so a setting or switch changed by one case does
// not reach the next.
class WatchedFileQualifies : public WatchedFileCaptureTest, public ::testing::WithParamInterface<QualifyCase>
{};

// The two parts are simply joined, so the folder has to end with a slash. The path returned is the
// one the test reports as changed.
QString fileIn(const QString &folder, const QString &name)
{
    writeFile(folder + name, "words");
    return folder + name;
}

using T = WatchedFileCaptureTest;
using D = CaptureDispatcher;
using S = SettingsStore;
using F = DataFolders;

// A row starts from the fixture's state, with no folder or extension ticked by the test, and
// changes what its name tells. The rejected rows mostly use a ".txt" name, which is kept
// elsewhere, so that the extension is not the reason for the rejection.
const QualifyCase qualifyCases[] = {
    {"AFileAnywhereWhenNoFolderIsTicked",
     [](T &t, D &, S &, const F &) { return fileIn(t.scratch() + "/x/", "a.txt"); }, true},
    {"TheActiveSwitchOff",
     [](T &t, D &d, S &, const F &) {
         // The switch belongs to the dispatcher, so this case shows that watched files obey it as
         // well as the clipboard.
         d.setActive(false);
         return t.notes();
     },
     false},
    {"ShellChangesNoSource",
     [](T &t, D &, S &s, const F &) {
         s.write(SettingKeys::ShellAsSource, false);
         return t.notes();
     },
     false},
    {"BlanksAndControlsOnly", [](T &, D &, S &, const F &) { return QStringLiteral(" \t\r\n"); }, false},
    {"PathWithBlanksAroundIt", [](T &t, D &, S &, const F &) { return QStringLiteral("  ") + t.notes() + "\n"; }, true},
    {"TheDataFolder", [](T &, D &, S &, const F &f) { return fileIn(f.dataFolder, "own.txt"); }, false},
    {"TheSettingsFolder", [](T &, D &, S &, const F &f) { return fileIn(f.settingsFolder, "own.ini"); }, false},
    {"TheVersionsFolder", [](T &, D &, S &, const F &f) { return fileIn(f.versionsFolder, "0;own.txt"); }, false},
    {"TheTemporaryFolder", [](T &, D &, S &, const F &f) { return fileIn(f.tempFolder, "own.txt"); }, false},
    {"AFolderNamedLikeAFile",
     [](T &t, D &, S &, const F &) {
         // The name would pass as a text file; what rules it out is that it is a folder.
         QDir().mkpath(t.watched() + "folder.txt");
         return t.watched() + "folder.txt";
     },
     false},
    {"AFileThatIsGone", [](T &t, D &, S &, const F &) { return t.watched() + "gone.txt"; }, false},
    {"APipe",
     [](T &t, D &, S &, const F &) {
         const QString pipe = t.watched() + "pipe.txt";
         // Opening a pipe for reading blocks until someone writes to it, so a capture that tried
         // to read this one would hang. It has to be turned away by its kind first.
         EXPECT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
         return pipe;
     },
     false},
    {"TheRecycleBin", [](T &t, D &, S &, const F &) { return fileIn(t.scratch() + "/$Recycle.Bin/", "a.txt"); }, false},
    {"TheUsersTrash",
     [](T &, D &, S &, const F &) {
         // The user's trash lies under XDG_DATA_HOME, or under ".local/share" in the home folder
         // when that is not set.
         return fileIn(XdgBaseFolder("XDG_DATA_HOME", "/.local/share") + "/Trash/files/", "a.txt");
     },
     false},
    {"TheTrashOfAnotherMount",
     [](T &t, D &, S &, const F &) {
         // On other mounts the trash folder carries the user's number: for user 1000 this is
         // "/.Trash-1000/files/".
         return fileIn(t.scratch() + QStringLiteral("/.Trash-%1/files/").arg(::getuid()), "a.txt");
     },
     false},
    {"TheSharedTrashOfAnotherMount",
     [](T &t, D &, S &, const F &) { return fileIn(t.scratch() + "/.Trash/1000/files/", "a.txt"); }, false},
    {"TheTickedFolder",
     [](T &t, D &, S &s, const F &) {
         // The matching folder stands second, so a check that looked at the first entry alone
         // would fail here.
         s.write(SettingKeys::SelectedFolders, QStringList{t.scratch() + "/other/", t.watched()});
         return t.notes();
     },
     true},
    {"ASubFolderOfTheTickedFolder",
     [](T &t, D &, S &s, const F &) {
         // The file's own folder has to be the ticked one: "/watched/sub/" begins with "/watched/"
         // but does not count.
         s.write(SettingKeys::SelectedFolders, QStringList{t.watched()});
         return fileIn(t.watched() + "sub/", "a.txt");
     },
     false},
    {"AnExtensionOutsideTheBuiltInList", [](T &t, D &, S &, const F &) { return fileIn(t.watched(), "a.odt"); }, false},
    {"ATickedExtension",
     [](T &t, D &, S &s, const F &) {
         s.write(SettingKeys::SelectedExtensions, QStringList{".docx"});
         return fileIn(t.watched(), "a.docx");
     },
     true},
    {"AnExtensionNotTicked",
     [](T &t, D &, S &s, const F &) {
         // ".doc" is the beginning of ".docx", so this row fails if extensions are compared by
         // prefix instead of as a whole.
         s.write(SettingKeys::SelectedExtensions, QStringList{".docx"});
         return fileIn(t.watched(), "a.doc");
     },
     false},
    {"AnUpperCaseExtension", [](T &t, D &, S &, const F &) { return fileIn(t.watched(), "NOTES.TXT"); }, true},
    {"NoExtension", [](T &t, D &, S &, const F &) { return fileIn(t.watched(), "notes"); }, false},
    {"AnEditorsBackupName", [](T &t, D &, S &, const F &) { return fileIn(t.watched(), "notes.txt~"); }, false},
    {"AnEditorsSwapName", [](T &t, D &, S &, const F &) { return fileIn(t.watched(), ".notes.txt.swp"); }, false},
};

TEST_P(WatchedFileQualifies, KeepsOnlyWhatQualifies)
{
    // The preparation runs before the capture is called, since it changes the settings and creates
    // the file that the call looks at.
    const QString path = GetParam().setUp(*this, dispatcher, settings, folders);
    QSignalSpy captured(&watchedFiles, &WatchedFileCapture::captured);
    watchedFiles.CaptureWatchedFile(path);
    // The row and the signal are checked together: a rejected file must not announce a capture,
    // and a kept one must announce it once.
    EXPECT_EQ(table.count(), GetParam().kept ? 1 : 0);
    EXPECT_EQ(captured.size(), GetParam().kept ? 1 : 0);
}

// Googletest needs the names that caseName returns to be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, WatchedFileQualifies, ::testing::ValuesIn(qualifyCases), caseName);

TEST_F(WatchedFileCaptureTest, BadInputIsLoggedAndLeftOut)
{
    LogCapture log;
    const QString pipe = watched() + QStringLiteral("pipe.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    watchedFiles.CaptureWatchedFile(pipe);
    watchedFiles.CaptureWatchedFile(watched() + QStringLiteral("gone.txt"));
    EXPECT_EQ(table.count(), 0);
    // One message for each of the two paths. It is an assertion because the loop below would pass
    // without checking anything on an empty list.
    ASSERT_EQ(log.messages().size(), 2);
    for (const LogCapture::Message &message : log.messages()) {
        EXPECT_EQ(message.category, QStringLiteral("tucklo.capture"));
        EXPECT_FALSE(message.text.contains(QLatin1String("pipe.txt"))
                     || message.text.contains(QLatin1String("gone.txt")))
            << "the log names no file";
    }
}

TEST_F(WatchedFileCaptureTest, AFileThatCannotBeReadIsLeftOut)
{
    // File permissions do not stop the superuser from reading, so the failure this test needs
    // could not be produced.
    if (::geteuid() == 0)
        GTEST_SKIP() << "every file can be read by the superuser";
    // With the write permission alone the file still exists, is regular and has a good name, so
    // the capture gets as far as reading it and fails there.
    QFile::setPermissions(notes(), QFile::WriteOwner);
    LogCapture log;
    watchedFiles.CaptureWatchedFile(notes());
    EXPECT_EQ(table.count(), 0);
    EXPECT_EQ(log.messages().size(), 1);
}

TEST_F(WatchedFileCaptureTest, ASaveAgainReplacesTheStoredCopyAndKeepsTheOldContentAsVersion)
{
    settings.write(SettingKeys::FileVersionsToKeep, 2);
    settings.write(SettingKeys::PlaySound, true);
    settings.write(SettingKeys::SoundFile, QStringLiteral("ding.wav"));
    watchedFiles.CaptureWatchedFile(notes());
    ASSERT_EQ(table.count(), 1);
    // Kept to show below that the second save updates this same row instead of putting a new one
    // in its place.
    const qint64 id = table.rows().first().id;

    clock.advanceSecs(60);
    writeFile(notes(), "second words");
    watchedFiles.CaptureWatchedFile(notes());
    ASSERT_EQ(table.count(), 1);
    EXPECT_EQ(readFile(folders.dataFolder + QStringLiteral("notes.txt")), "second words");
    // The number before the semicolon counts back from the newest replaced content, so 0 is what
    // the stored copy held just before this save.
    EXPECT_EQ(readFile(folders.versionsFolder + QStringLiteral("0;notes.txt")), "first words");

    // Each capture plays the sound and marks the item as used, without "Last copied:".
    EXPECT_EQ(sound.played, QStringList(2, folders.settingsFolder + QStringLiteral("ding.wav")));
    // The first capture counts as a use too, so two saves give 2.
    EXPECT_EQ(row(id).timesUsed, 2);
    EXPECT_TRUE(views.lastCopied.isEmpty());
}

TEST_F(WatchedFileCaptureTest, AFileSavedDuringAClipboardPassIsKeptAfterIt)
{
    clipboard.current.hasText = true;
    clipboard.current.text = QStringLiteral("copied words");
    // The first read of the clipboard fails and the retry succeeds. Together with the delay of 100
    // ms this leaves the dispatcher in the middle of a pass when the file is saved.
    clipboard.failingSnapshots = 1;
    dispatcher.setRetryDelayMs(100);
    dispatcher.HandleClipboardChange();
    // If the dispatcher were idle here, the save would be taken at once and the test would say
    // nothing about waiting.
    ASSERT_TRUE(dispatcher.isBusy());

    watchedFiles.CaptureWatchedFile(notes());
    EXPECT_EQ(table.count(), 0);
    // Waiting runs the event loop, which the retry needs. The two rows are the copied text and the
    // saved file.
    ASSERT_TRUE(QTest::qWaitFor([this] { return table.count() == 2; }, 5000));
    EXPECT_NE(table.findByCaption(QStringLiteral("notes.txt"), Qt::CaseSensitive), 0);
}

TEST_F(WatchedFileCaptureTest, AFileSavedWhileADropWaitsForTheUsersAnswerIsKeptAfterIt)
{
    // A dropped file above the size warning asks the user first; a save comes meanwhile.
    settings.write(SettingKeys::WarnLimit, 1);
    const QString dropped = scratch() + QStringLiteral("/big.bin");
    // Two mebibytes, to be above the warning limit of 1 set before.
    writeFile(dropped, QByteArray(2 * 1024 * 1024, 'b'));
    // This runs from inside HandleDroppedFiles, at the moment of the question, so the save arrives
    // while the drop is unfinished.
    prompter.whenAsked = [this] { watchedFiles.CaptureWatchedFile(notes()); };
    dispatcher.HandleDroppedFiles({dropped});
    EXPECT_EQ(table.count(), 1) << "the save waits while the drop runs";
    EXPECT_TRUE(QTest::qWaitFor([this] { return table.count() == 2; }, 5000));
}

// The real notifications of this machine through the monitor, wired as the main window
// wires it, on a ticked folder.
class WatchedFolderSavesTest : public WatchedFileCaptureTest
{
protected:
    WatchedFolderSavesTest()
    {
        // The base fixture has already written this file; here the tests start without it and
        // create it while the folder is being watched.
        QFile::remove(notes());
        cn.HardDriveOnly = false;
        watchedFiles.listenTo(cn);
        // Storing a copy is itself a write to disk. Leaving out the data folder keeps the
        // capture's own writes from coming back as changes.
        cn.ExcludedFolders = {folders.dataFolder};
    }

    // Inotify reports just what happens after a watch is in place, so a file written before
    // watchesReady could go unnoticed.
    void startWatching()
    {
        QSignalSpy ready(&cn, &TSHChangeNotify::watchesReady);
        cn.Execute();
        ASSERT_TRUE(ready.wait(5000));
    }

    // Lets the notifications arrive until none came for a while.
    void settle()
    {
        QSignalSpy heard(&shellChanges, &ShellChangeSource::changed);
        // No size is negative, so the loop waits at least once. If three notices come in the first
        // 200 ms, 0 differs from 3 and it waits again; when the count is still 3 after that, it
        // ends.
        qsizetype count = -1;
        while (count != heard.size()) {
            count = heard.size();
            QTest::qWait(200);
        }
    }

    QByteArray stored(const QString &name) const { return readFile(folders.dataFolder + name); }

    // Declared before the monitor, which is built on it and so has to be destroyed first.
    InotifyShellChanges shellChanges;
    TSHChangeNotify cn{shellChanges};
};

TEST_F(WatchedFolderSavesTest, EachWayEditorsSaveGivesOneItemWithVersions)
{
    settings.write(SettingKeys::SelectedFolders, QStringList{watched()});
    settings.write(SettingKeys::FileVersionsToKeep, 2);
    // The monitor does not get its folders from the settings by itself here; they are handed over
    // before Execute starts the watches.
    cn.Roots = settings.read(SettingKeys::SelectedFolders);
    startWatching();

    writeFile(notes(), "written in place");
    settle();
    ASSERT_EQ(table.count(), 1);
    EXPECT_EQ(stored("notes.txt"), "written in place");

    // A temporary file renamed over the saved one: kept once, under the saved name.
    writeFile(watched() + QStringLiteral(".notes.txt.tmp"), "saved through a rename");
    // A rename within one folder replaces the target in one step, so notes.txt is never opened for
    // writing. The monitor has to take the arrival of the new name as a save.
    ASSERT_EQ(::rename(QFile::encodeName(watched() + ".notes.txt.tmp"), QFile::encodeName(notes())), 0);
    settle();
    EXPECT_EQ(table.count(), 1);
    EXPECT_EQ(stored("notes.txt"), "saved through a rename");
    EXPECT_EQ(readFile(folders.versionsFolder + QStringLiteral("0;notes.txt")), "written in place");

    writeFile(notes(), "changed in place");
    settle();
    EXPECT_EQ(table.count(), 1);
    EXPECT_EQ(stored("notes.txt"), "changed in place");
    EXPECT_EQ(readFile(folders.versionsFolder + QStringLiteral("0;notes.txt")), "saved through a rename");
    // With 2 versions to keep, three saves leave the stored copy and one older content; "written
    // in place" is gone.
    EXPECT_FALSE(QFile::exists(folders.versionsFolder + QStringLiteral("1;notes.txt")));

    writeFile(watched() + QStringLiteral("NOTES.TXT"), "shouted");
    writeFile(watched() + QStringLiteral("sub/deeper.txt"), "not the ticked folder itself");
    settle();
    // The upper-case name is a separate file on a case-sensitive file system and makes the second
    // item. The file in "sub" adds none.
    EXPECT_EQ(table.count(), 2);

    // Files off: at once, with the monitor still running.
    settings.write(SettingKeys::ShellAsSource, false);
    writeFile(watched() + QStringLiteral("later.txt"), "not kept");
    settle();
    EXPECT_EQ(table.count(), 2);
}

TEST_F(WatchedFolderSavesTest, EverywhereIsTheHomeTreeWithoutHiddenFoldersAndNeverTheDataFolder)
{
    const QString home = QDir::homePath();
    // No roots are set in this test, so the home tree is watched; the temporary folder has to lie
    // inside it for notes.txt to be noticed.
    ASSERT_TRUE(root.path().startsWith(home));
    startWatching();

    writeFile(home + QStringLiteral("/.cache/app/cached.txt"), "cache");
    writeFile(folders.dataFolder + QStringLiteral("planted.txt"), "own");
    writeFile(folders.dataFolder + QStringLiteral("Deeper/planted.txt"), "own");
    settle();
    EXPECT_EQ(table.count(), 0);
    EXPECT_TRUE(notices.told.isEmpty()) << "the data folder is not even watched";

    writeFile(notes(), "kept from anywhere");
    settle();
    ASSERT_EQ(table.count(), 1);

    // To the trash: gone from the watched tree, and never kept from there.
    const QString trash =
        XdgBaseFolder("XDG_DATA_HOME", QStringLiteral("/.local/share")) + QStringLiteral("/Trash/files/");
    QDir().mkpath(trash);
    ASSERT_EQ(::rename(QFile::encodeName(notes()), QFile::encodeName(trash + "notes.txt")), 0);
    settle();
    // The stored item stays when its original is moved away, and the file's arrival in the trash
    // adds no second one.
    EXPECT_EQ(table.count(), 1);
}

} // namespace
