/*
 * Runs the main window over a portable installation and checks what creation, closing, file drops
 * and a damaged history do to the disk, the prompts and the item table. Each test first puts its
 * files or settings in place and then calls createWindow, because session and window take them up
 * while they are built. The services from FakeWindowServices stand in for the user: answers are
 * queued beforehand, and questions, errors and messages land in lists that the tests compare. A
 * failed creation does not throw; it leaves createdSuccessfully false and a session that can still
 * be asked for its table.
 */
#include "FakeWindowServices.h"
#include "PortableInstall.h"
#include "WindowUnderTest.h"

#include "app/TfrmMain.h"

#include "capture/CaptureDispatcher.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "store/ContainerStore.h"
#include "store/IconList.h"
#include "support/CaseNames.h"
#include "support/LogCapture.h"
#include "support/SmallFileSystem.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The main window of a portable installation.
class TfrmMainTest : public ::testing::Test, public FakeWindowServices, public PortableInstall
{
protected:
    // Builds a new session and window on the same program folder at every call, so a second call
    // sees what the first one left on disk. The returned object owns both and destroys the window
    // before the session.
    WindowUnderTest createWindow() { return WindowUnderTest(programFolder(), services()); }
};

TEST_F(TfrmMainTest, FirstStartBuildsTheTreeWritesSevenIconsAndRemovesLeftovers)
{
    for (const char *leftover : {"playable.html", "hItem.html", "hItem1.html"})
        TestEnvironment::writeFile(settingsFolder() + QLatin1String(leftover), "<html/>");
    // Sits two levels deep, so emptying Temp has to remove subfolders too, not just the files
    // directly inside it.
    TestEnvironment::writeFile(settingsFolder() + QStringLiteral("Temp/old/scratch.png"), "x");

    auto window = createWindow();
    ASSERT_TRUE(window->createdSuccessfully());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tucklo 2.4.0"));
    EXPECT_EQ(window->session().folders().dataFolder, dataFolder());

    for (const char *folder : {"Temp", "Versions", "unziptoclip"})
        EXPECT_TRUE(QFileInfo(settingsFolder() + QLatin1String(folder)).isDir()) << folder;
    for (const char *leftover : {"playable.html", "hItem.html", "hItem1.html"})
        EXPECT_FALSE(QFileInfo::exists(settingsFolder() + QLatin1String(leftover))) << leftover;
    // The folder itself must survive while its content goes: isDir held for Temp above, and here
    // nothing may be left of old/scratch.png.
    EXPECT_TRUE(QDir(settingsFolder() + QStringLiteral("Temp")).isEmpty());
    EXPECT_EQ(IconsFile::read(settingsFolder() + QStringLiteral("Icons.stm")).size(), 7);
    EXPECT_EQ(window->session().itemTable().count(), 0);
    // A normal first start has to be silent; clearing leftovers is no reason to bother the user.
    EXPECT_TRUE(prompter.messages.isEmpty());
}

struct FolderFailureCase
{
    const char *name;
    // Spoils the settings folder before the window is created; it gets the path with its trailing
    // slash.
    std::function<void(const QString &settingsFolder)> prepare;
    const char *message; // %1: the settings folder
};

class FolderFailureTest : public TfrmMainTest, public ::testing::WithParamInterface<FolderFailureCase>
{};

TEST_P(FolderFailureTest, EndsCreationWithAnErrorNamingThePathAndTheReason)
{
    // The order matters: the obstacle must exist and the log capture must be listening before
    // creation, since the error is raised inside createWindow.
    GetParam().prepare(settingsFolder());
    LogCapture log;
    auto window = createWindow();
    EXPECT_FALSE(window->createdSuccessfully());
    const QString expected = QString::fromLatin1(GetParam().message).arg(settingsFolder());
    // An error is recorded in both lists, so comparing each with a list of one also proves that
    // the user is told just once.
    EXPECT_EQ(prompter.errors, QStringList{expected});
    EXPECT_EQ(prompter.messages, QStringList{expected});
    EXPECT_EQ(window->session().itemTable().count(), 0);
    // Standard error and the log get it too.
    ASSERT_FALSE(log.messages().isEmpty());
    EXPECT_EQ(log.messages().last().type, QtCriticalMsg);
    // The log keeps the text on one line: "folders.\r\nTucklo cannot" becomes "folders. Tucklo
    // cannot". The second case has no line break and is compared unchanged.
    EXPECT_EQ(log.messages().last().text, QString(expected).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderFailureTest,
    ::testing::Values(FolderFailureCase{"settingsFolderIsAFile",
                                        [](const QString &settings) {
                                            // Dropping the trailing slash turns the folder's path
                                            // into a file name, so a plain file occupies the place
                                            // where the folder should be made.
                                            TestEnvironment::writeFile(settings.chopped(1), "not a folder");
                                        },
                                        "Error creating data folders.\r\nTucklo cannot create or write the folder %1: "
                                        "File exists."},
                      FolderFailureCase{"leftoverCannotBeDeleted",
                                        [](const QString &settings) {
                                            // Writing a file below hItem.html makes that name a
                                            // directory, which cannot be deleted the way a file
                                            // is.
                                            TestEnvironment::writeFile(settings + QStringLiteral("hItem.html/inside"),
                                                                       "x");
                                        },
                                        "Tucklo cannot delete %1hItem.html: Is a directory."}),
    caseName);

// A data folder that exists but cannot be written (even by root) is told as one that
// cannot be made, before anything is lost in it.
TEST_F(TfrmMainTest, ADataFolderOnAReadOnlyFileSystemEndsCreationWithTheSystemsReason)
{
    // The disk is a file system of its own, so it can be made read-only without touching the rest
    // of the installation. Where mounting is not permitted the test is skipped, not failed.
    SmallFileSystem disk(TestEnvironment::homeFolder());
    if (!disk.makeReadOnly())
        GTEST_SKIP() << "this process may not mount a read-only file system";
    // The real data folder has to go first, because QFile::link does not replace an existing
    // entry. The link's name is given without the trailing slash, and from then on the data
    // folder's path leads to the read-only disk.
    QDir(dataFolder()).removeRecursively();
    ASSERT_TRUE(QFile::link(disk.path(), dataFolder().chopped(1)));
    auto window = createWindow();
    EXPECT_FALSE(window->createdSuccessfully());
    // The message names the data folder as the program knows it, not the disk the link points to.
    EXPECT_EQ(prompter.errors,
              QStringList{QStringLiteral("Error creating data folders.\r\nTucklo cannot create or write the folder %1: "
                                         "Read-only file system.")
                              .arg(dataFolder())});
}

TEST_F(TfrmMainTest, ConfirmExitAsksExceptAtTheEndOfTheSession)
{
    // Without this setting in place before the start, the window would have no reason to ask when
    // closed.
    writeSettings({{QStringLiteral("ConfirmExit"), QStringLiteral("1")}});
    auto window = createWindow();
    window->show();

    // The answer is queued before close(), which asks and takes it within the same call. No makes
    // close() return false and leaves the window on screen.
    prompter.answers.enqueue(Prompter::Button::No);
    EXPECT_FALSE(window->close());
    EXPECT_EQ(prompter.questions, QStringList{QStringLiteral("Are you sure you want to exit?")});
    EXPECT_TRUE(window->isVisible());

    // No second answer is queued here: the count of questions has to stay at 1, because the end of
    // a session must not wait for a reply.
    window->closeForSessionEnd();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(prompter.questions.size(), 1);

    // Read back only after the window has closed. No position was stored beforehand, so the width
    // is the default of 1000.
    const SettingsStore saved = savedSettings();
    EXPECT_EQ(saved.readString(QStringLiteral("Application Position"), QStringLiteral("Width"), QString()),
              QStringLiteral("1000"));
    EXPECT_EQ(saved.readString(QStringLiteral("Application Position"), QStringLiteral("Maximized"), QString()),
              QStringLiteral("0"));
    EXPECT_TRUE(saved.read(SettingKeys::ConfirmExit)); // what was loaded is saved again
}

TEST_F(TfrmMainTest, SwitchesToAWorkingFolderOnlyWhenItHasASettingsFolder)
{
    QTemporaryDir working;
    const QString workingFolder = working.path() + QLatin1Char('/');
    // The setting lives in the local installation and points elsewhere; the temporary folder
    // exists but is still empty.
    writeSettings({{QStringLiteral("CurrentWorkingFolder"), workingFolder}});

    {
        // The block ends this window and its session before the folder is filled and a second
        // window is started on the same installation.
        auto window = createWindow();
        EXPECT_EQ(window->session().folders().dataFolder, dataFolder()) << "no settings folder there yet";
    }

    writeSettingsInto(workingFolder + QStringLiteral("QuillonSettings/"),
                      {{QStringLiteral("UserName"), QStringLiteral("Ada")}});
    {
        // The store is tied to the table before the record is appended, and both are gone at the
        // end of the block, so the window below finds a finished history that nobody else has
        // open.
        ItemTable table;
        ContainerStore store(table, workingFolder + QStringLiteral("QuillonSettings/"));
        ItemRecord record;
        record.caption = QStringLiteral("kept in the working folder");
        record.theContent = QStringLiteral("kept in the working folder\r\n");
        table.append(record);
    }

    auto window = createWindow();
    EXPECT_EQ(window->session().folders().dataFolder, workingFolder);
    EXPECT_EQ(window->session().folders().settingsFolder, workingFolder + QStringLiteral("QuillonSettings/"));
    // Only the data and settings folders move; the unzip folder stays with the local installation.
    EXPECT_EQ(window->session().folders().unzipFolder, settingsFolder() + QStringLiteral("unziptoclip/"));
    EXPECT_EQ(window->session().settings().read(SettingKeys::UserName), QStringLiteral("Ada"));
    ASSERT_EQ(window->session().itemTable().count(), 1);
    EXPECT_EQ(window->session().itemTable().at(0).caption, QStringLiteral("kept in the working folder"));
}

TEST_F(TfrmMainTest, ADamagedHistoryIsReportedWithWhereItNowLies)
{
    // 4000 equal bytes form no readable history, yet the start must succeed and keep them.
    const QByteArray garbage(4000, 'z');
    TestEnvironment::writeFile(settingsFolder() + QStringLiteral("ClipboardContainer.stm"), garbage);

    auto window = createWindow();
    ASSERT_TRUE(window->createdSuccessfully());
    ASSERT_EQ(prompter.messages.size(), 1);
    // The file gets a new name whose ending is not known here, so it is found by pattern. Exactly
    // one match is required before first() is used on the list.
    const QStringList moved = QDir(settingsFolder()).entryList({QStringLiteral("ClipboardContainer.stm.damaged-*")});
    ASSERT_EQ(moved.size(), 1);
    EXPECT_TRUE(prompter.messages.first().contains(settingsFolder() + moved.first()));
    // The bytes must be unchanged, so that the user can still try to rescue something from the
    // moved file.
    EXPECT_EQ(TestEnvironment::readFile(settingsFolder() + moved.first()), garbage);
}

TEST_F(TfrmMainTest, FilesDroppedOnTheWindowBecomeItemsWhateverTheSwitchSays)
{
    // Switches the program off, which must stop the recording of copies but not of drops.
    writeSettings({{QStringLiteral("QuillonActive"), QStringLiteral("0")}});
    QTemporaryDir source;
    TestEnvironment::writeFile(source.path() + QStringLiteral("/dropped.txt"), "dropped");
    auto window = createWindow();
    window->show();

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(source.path() + QStringLiteral("/dropped.txt"))});
    // Both events are sent straight to the window, without a real drag. Acceptance of the first is
    // checked separately because Qt offers a drop only to a widget that has accepted the drag.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &drop);

    // On failure the prompter's messages are printed, as they may tell why the file was turned
    // down.
    ASSERT_EQ(window->session().itemTable().count(), 1) << prompter.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(window->session().itemTable().at(0).caption, QStringLiteral("dropped.txt"));
    EXPECT_EQ(window->session().itemTable().at(0).timesUsed, 1);
    EXPECT_TRUE(QFile::exists(dataFolder() + QStringLiteral("dropped.txt")));

    // Proves that the switch was really off: the copy adds nothing and the count stays at the one
    // dropped file.
    clipboard.setText(QStringLiteral("copied while inactive"));
    EXPECT_EQ(window->session().itemTable().count(), 1);
}

} // namespace
