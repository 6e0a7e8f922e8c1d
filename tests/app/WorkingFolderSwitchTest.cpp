/*
 * Checks moving a running window between the local data folder and a working folder, and refusing
 * to move when that folder is locked or read-only. The fixture prepares a working folder with its
 * own user name and one item, so that settings and history both reveal which folder is in use. The
 * switch goes through the real settings dialog, driven by a timer while the dialog is open. The
 * lock test needs a second process, for which this test program is started again with a single
 * test chosen.
 */
#include "FakeWindowServices.h"
#include "PortableInstall.h"
#include "WindowUnderTest.h"
#include "support/LockHolderProcess.h"

#include "app/TfrmMain.h"
#include "history/ItemViews.h"
#include "quick/MainMenu.h"
#include "settings/DataFolderLock.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "settings/WorkingFolders.h"
#include "settingsdialog/DataFoldersPage.h"
#include "settingsdialog/TfrmSettings.h"
#include "store/ContainerStore.h"
#include "window/MainWindowFrame.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/mount.h>

namespace {

// Runs only as the child of the lock test below: another program on the working folder.
TEST(WorkingFolderHolder, HoldsUntilKilled)
{
    // In an ordinary run nobody asks for the lock, so the test is skipped at once instead of
    // blocking the whole run.
    if (!LockHolderProcess::holdIfAsked())
        GTEST_SKIP() << "runs only as the child of WorkingFolderSwitchTest";
}

// Every text the shown item view offers, groups and rows, at any depth.
QStringList shownTexts(const QAbstractItemModel &model, const QModelIndex &parent = {})
{
    QStringList texts;
    // An invalid parent stands for the top level. A row's own cells come first, then its children,
    // which Qt models keep under column 0; the recursion ends where rowCount is 0.
    for (int row = 0; row < model.rowCount(parent); ++row) {
        for (int column = 0; column < model.columnCount(parent); ++column)
            texts << model.index(row, column, parent).data().toString();
        texts << shownTexts(model, model.index(row, 0, parent));
    }
    return texts;
}

class WorkingFolderSwitchTest : public ::testing::Test, public FakeWindowServices, public PortableInstall
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_working.isValid());
        // The trailing slash is needed because folder names are appended directly, and because the
        // session's data folder is compared with this text.
        working = m_working.path() + QLatin1Char('/');
        writeSettings({}, true);
        writeSettingsInto(working + "QuillonSettings/", {{"UserName", "Working Ada"}}, true);
        ItemTable table;
        // Tied to the table before the append, so that the record reaches the disk. Both locals
        // end with SetUp, before a test opens the folder.
        ContainerStore store(table, working + "QuillonSettings/");
        ItemRecord record;
        record.caption = QStringLiteral("kept in the working folder");
        record.theContent = record.caption + QStringLiteral("\r\n");
        table.append(record);
    }

    // Chooses the folder in the list as current and presses OK, as the user does.
    void chooseInSettings(TfrmMain &window, const QString &folder)
    {
        bool seen = false;
        // Must be queued before the action is triggered, since trigger() returns only when the
        // dialog has closed. For the same reason the captured references are still valid when the
        // callback runs.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<TfrmSettings *>(QApplication::activeModalWidget());
            // Without the dialog there is nothing to operate; seen stays false and the check at
            // the end reports it.
            if (!dialog)
                return;
            seen = true;
            auto *page = dialog->findChild<DataFoldersPage *>();
            page->addWorkingFolder(folder);
            auto *list = dialog->findChild<QAbstractItemView *>("lbFolders");
            // The page works on the focused row, so the folder's row has to be made current before
            // it is set as the working folder.
            for (int row = 0; row < list->model()->rowCount(); ++row) {
                if (list->model()->index(row, 0).data().toString() == folder)
                    list->setCurrentIndex(list->model()->index(row, 0));
            }
            page->setFocusedAsCurrentWorkingFolder();
            dialog->findChild<QAbstractButton *>("btnOK")->click();
        });
        window.frame().mainMenu()->settings()->trigger();
        EXPECT_TRUE(seen) << "no settings dialog was shown";
    }

    // Asks for the view and its model anew at each call, so no pointer from before a switch is
    // used.
    QStringList shown(TfrmMain &window) { return shownTexts(*window.views().shownItemView()->model()); }

    QString working;

private:
    QTemporaryDir m_working;
};

// Over the settings dialog to a folder another installation left, and back: the history,
// the settings and the views follow, and each folder keeps its own.
TEST_F(WorkingFolderSwitchTest, TheWindowMovesToTheChosenFolderAndBack)
{
    WindowUnderTest window(programFolder(), services());
    ASSERT_TRUE(window->createdSuccessfully());
    // Recorded in the local history; its presence or absence later tells which history is shown.
    clipboard.setText(QStringLiteral("kept locally"));
    ASSERT_TRUE(shown(*window).contains("kept locally"));

    chooseInSettings(*window, working);
    EXPECT_EQ(window->session().folders().dataFolder, working);
    EXPECT_EQ(window->session().settings().read(SettingKeys::UserName), "Working Ada");
    EXPECT_TRUE(shown(*window).contains("kept in the working folder"));
    EXPECT_FALSE(shown(*window).contains("kept locally"));
    // The choice is kept in the local installation, which is why it is looked up from there even
    // while the working folder is in use.
    EXPECT_EQ(GetCurrentWorkingFolder(dataFolder()), working);
    clipboard.setText(QStringLiteral("copied into the working folder"));

    // Going back means choosing the local data folder itself, just like another folder.
    chooseInSettings(*window, dataFolder());
    EXPECT_EQ(window->session().folders().dataFolder, dataFolder());
    EXPECT_TRUE(shown(*window).contains("kept locally"));
    EXPECT_FALSE(shown(*window).contains("kept in the working folder"));
    EXPECT_EQ(GetCurrentWorkingFolder(dataFolder()), dataFolder());
    // Window and session are ended first, so the history read below is what they left on disk.
    window.reset();

    QStringList workingCaptions;
    for (const ItemRecord &row : readStoredTable(working + "QuillonSettings/").rows)
        workingCaptions << row.caption;
    // The copy made after the switch follows the older item, and "kept locally" must not have
    // strayed into this folder.
    EXPECT_EQ(workingCaptions, (QStringList{"kept in the working folder", "copied into the working folder"}));
}

// Another program on the working folder: this one is told and stays where it is, at the
// start and after the settings dialog alike, until the other has gone.
TEST_F(WorkingFolderSwitchTest, AFolderAnotherProgramUsesIsNotSwitchedTo)
{
    QProcess holder;
    // The name must match the holder test above, as it selects what the child runs. A failure
    // inside the helper stops this test too.
    ASSERT_NO_FATAL_FAILURE(LockHolderProcess::start(holder, working, "WorkingFolderHolder.HoldsUntilKilled"));

    // The local settings already name the locked folder, so the first refusal comes at the start,
    // before any dialog.
    writeSettings({{"CurrentWorkingFolder", working}}, true);
    WindowUnderTest window(programFolder(), services());
    ASSERT_TRUE(window->createdSuccessfully());
    EXPECT_EQ(window->session().folders().dataFolder, dataFolder());
    ASSERT_EQ(prompter.messages.size(), 1);
    // The message must name the process holding the folder, so that the user can find it.
    EXPECT_TRUE(prompter.messages.first().contains(
        QStringLiteral("another Tucklo uses it (process %1").arg(holder.processId())))
        << prompter.messages.first().toStdString();

    chooseInSettings(*window, working);
    EXPECT_EQ(window->session().folders().dataFolder, dataFolder());
    // The second refusal adds its own message, 1 + 1 = 2; the switch does not fail silently.
    EXPECT_EQ(prompter.messages.size(), 2);

    holder.kill();
    // Waits until the process is really gone, because only then is its hold on the folder over.
    holder.waitForFinished();
    chooseInSettings(*window, working);
    EXPECT_EQ(window->session().folders().dataFolder, working);
}

TEST_F(WorkingFolderSwitchTest, AReadOnlyFolderIsNotSwitchedToAndNothingIsLost)
{
    const QString mounted = working + "readonly";
    QDir().mkpath(mounted);
    // Mounted writable at first, since the settings and the history still have to be put on it.
    if (::mount("tmpfs", QFile::encodeName(mounted).constData(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "a read-only file system needs the right to mount";
    const QString readOnly = mounted + QLatin1Char('/');
    writeSettingsInto(readOnly + "QuillonSettings/", {});
    {
        // The store must be closed by the end of this block: a file system with files open for
        // writing cannot be remounted read-only.
        ItemTable table;
        ContainerStore store(table, readOnly + "QuillonSettings/");
        ItemRecord record;
        record.caption = QStringLiteral("on the read-only disk");
        record.theContent = record.caption;
        table.append(record);
    }
    ::mount(nullptr, QFile::encodeName(mounted).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr);
    writeSettings({{"CurrentWorkingFolder", readOnly}}, true);

    {
        WindowUnderTest window(programFolder(), services());
        ASSERT_TRUE(window->createdSuccessfully());
        EXPECT_EQ(window->session().folders().dataFolder, dataFolder());
        ASSERT_EQ(prompter.messages.size(), 1);
        // The folder's own name is "readonly" without a hyphen, so the path alone cannot satisfy
        // this check; the reason has to be stated.
        EXPECT_TRUE(prompter.messages.first().contains("read-only")) << prompter.messages.first().toStdString();
    }
    // Read while the disk is still mounted; after the unmount below the path would lead to the
    // empty folder beneath it.
    EXPECT_EQ(readStoredTable(readOnly + "QuillonSettings/").rows.size(), 1);
    ::umount2(QFile::encodeName(mounted).constData(), MNT_DETACH);
}

} // namespace
